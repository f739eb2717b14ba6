#pragma once

#include <PatchManager.h>
#include <engine/LayerLadders.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <functional>
#include <memory>

namespace torvane::synth
{
class MpeInstrument;
}

namespace torvane
{
/** What the processor asks of one layer's synthesiser. The processor owns one per layer and calls
    them on the audio thread once per sub-block; prepare runs on the message thread while no block
    is processed. */
class LayerSynth
{
public:
    virtual ~LayerSynth() = default;

    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;

    /** Adds the layer's sound for samples start .. start + numSamples - 1 of `output`. */
    virtual void renderNextBlock (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, int startSample, int numSamples) = 0;

    /** renderNextBlock in two halves around the filter ladders the layer's voices wait on, so that the
        processor can run both layers' ladders together: beginBlock returns the runs that wait, the caller
        runs them, then finishBlock adds the layer's sound into `output`. `midi` stays as it is in between,
        and the FPU's denormal mode is the caller's. A layer without ladders renders it all at once. */
    virtual const synth::LadderWork& beginBlock (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, int startSample,
                                                 int numSamples)
    {
        renderNextBlock (output, midi, startSample, numSamples);
        static const synth::LadderWork nothingWaits;
        return nothingWaits;
    }

    virtual void finishBlock (juce::AudioBuffer<float>&) {}

    /** Stops every note of the layer, whatever its channel. */
    virtual void allNotesOff (int midiChannel, bool allowTailOff) = 0;

    virtual void updateMpeMode() = 0;

    /** The voices the X-Mod parameters listen to; null while the layer has none. */
    virtual juce::Synthesiser* getVoiceHost() noexcept { return nullptr; }

    /** The layer's MPE note tracking, which tells whether MPE is on; null when the layer has none. */
    virtual const synth::MpeInstrument* getMpeInstrument() noexcept { return nullptr; }

    /** A patch load's fade is asked for or still running (audio thread): a new audition note waits. */
    virtual bool isFading() const noexcept { return false; }

    /** What hears patch loads (fades and layer resets); null when the layer does not follow them. */
    virtual PatchManager::Listener* getPatchListener() noexcept { return nullptr; }

    /** While set, a "reverbPreset" change does not load the preset's values (the editor re-sends the
        settings at opening without overwriting the patch's reverb). Message thread. */
    virtual void setIgnoreReverbPresetChange (bool) noexcept {}
};

/** Builds the synthesiser of one layer (1 = A, 2 = B). */
using LayerSynthFactory = std::function<std::unique_ptr<LayerSynth> (int layer)>;
} // namespace torvane
