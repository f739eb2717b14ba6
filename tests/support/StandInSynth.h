#pragma once

#include <xmod/VoiceListener.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <vector>

namespace torvane::test
{
/** A silent voice that reports note events as a layer's voices do. */
class StandInVoice : public juce::SynthesiserVoice, public synth::VoiceEventSource
{
public:
    explicit StandInVoice (int indexInLayer) : index (indexInLayer) { listeners.reserve (maximumListeners); }

    void addListener (synth::VoiceListener* listener) override
    {
        if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
            listeners.push_back (listener);
    }

    void removeListener (synth::VoiceListener* listener) override
    {
        listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
    }

    int getNumListeners() const noexcept { return static_cast<int> (listeners.size()); }

    void fireNoteOn (int midiNote, float velocity)
    {
        for (auto* listener : listeners)
            listener->noteOn (index, midiNote, velocity);
    }

    void fireNoteOff()
    {
        for (auto* listener : listeners)
            listener->noteOff (index);
    }

    void fireVoiceStopped()
    {
        for (auto* listener : listeners)
            listener->voiceStopped (index);
    }

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int midiNote, float velocity, juce::SynthesiserSound*, int) override { fireNoteOn (midiNote, velocity); }

    void stopNote (float, bool allowTailOff) override
    {
        if (allowTailOff)
        {
            fireNoteOff();
        }
        else
        {
            fireVoiceStopped();
            clearCurrentNote();
        }
    }

    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}

private:
    /** Room for every X-Mod parameter of the instrument, so adding never reallocates. */
    static constexpr size_t maximumListeners = 128;

    int index;
    std::vector<synth::VoiceListener*> listeners;
};

/** A layer synthesiser of ten stand-in voices whose note events the tests fire by voice slot. */
class StandInSynth : public juce::Synthesiser
{
public:
    static constexpr int numVoiceSlots = 10;

    StandInSynth()
    {
        for (int i = 0; i < numVoiceSlots; ++i)
            slots[static_cast<size_t> (i)] = static_cast<StandInVoice*> (addVoice (new StandInVoice (i)));
    }

    StandInVoice& voice (int slot) const { return *slots[static_cast<size_t> (slot)]; }

    /** The events of the voice in a slot, without the synthesiser's voice allocation. */
    void startSlot (int slot, int midiNote = 60, float velocity = 1.0f) { voice (slot).fireNoteOn (midiNote, velocity); }
    void releaseSlot (int slot) { voice (slot).fireNoteOff(); }
    void stopSlot (int slot) { voice (slot).fireVoiceStopped(); }

private:
    std::array<StandInVoice*, numVoiceSlots> slots {};
};
} // namespace torvane::test
