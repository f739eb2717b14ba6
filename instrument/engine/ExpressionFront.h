#pragma once

#include "MpeInstrument.h"

#include <KV_Shared_Lib/utils/KV_AtomicWrapper.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace torvane
{
class InstanceSettings;
}

namespace torvane::synth
{
class ModulationSource;
class NoteGenerators;
class Voice;
class VoicePool;

/** Where the layer's expression comes in: the MPE note tracking fed from the block's MIDI, per-note
    pressure, bend and timbre handed to the voices that play the note, channel pressure, and the layer's
    expression sources they move. */
class ExpressionFront
{
public:
    static constexpr int midiCopyBytes = 2048;

    /** `lock` is the synthesiser's, under which the voices change. */
    ExpressionFront (InstanceSettings& instanceSettings, VoicePool& voices, ModulationSource& expression,
                     NoteGenerators& generators, const juce::CriticalSection& lock);

    /** Follows the instance's MPE setting. */
    void updateMpeMode();
    bool isMpeOn() const noexcept { return mpeSwitch.get(); }

    /** Keeps the block's incoming MIDI, which the generators are about to rewrite, for the MPE tracking. */
    void takeMidi (const juce::MidiBuffer& midi, int numSamples);
    /** Feeds the kept MIDI to the MPE tracking: everything but the note-offs before the voices render,
        the note-offs after them. */
    void feed (bool noteOffs);

    /** Asked where the synthesiser's lock is held; the MPE tracking takes its own lock first when
        rendering, so its notes are released at the next render, outside that lock. */
    void requestRelease() noexcept { mpeReleaseRequest.store (true); }
    bool isReleaseRequested() const noexcept { return mpeReleaseRequest.load(); }
    void releaseRequestedNotes();

    /** Channel-wide pressure and bend only count from an MPE zone's master channel. */
    bool accepts (const juce::MidiMessage& message) const;

    /** The tracked note of the key a note reaching the voices comes from. */
    juce::MPENote findNote (int channel, int note);
    /** Hands a newly started voice its note's expression. */
    void passNote (Voice& voice, const juce::MPENote& note);

    void channelPressureChanged (int channel, int channelPressureValue);
    void notePressureChanged (const juce::MPENote& note);
    void notePitchbendChanged (const juce::MPENote& note);
    void noteTimbreChanged (const juce::MPENote& note);

    MpeInstrument& getMpeInstrument() noexcept { return mpeInstrument; }

private:
    /** Calls `fn` with each of the first `count` voices that plays the MPE note `noteID`. */
    template <typename Fn>
    void forEachVoiceOfNote (std::uint16_t noteID, int count, Fn&& fn) const;

    VoicePool& voices;
    ModulationSource& expression;
    NoteGenerators& generators;
    const juce::CriticalSection& lock;

    MpeInstrument mpeInstrument;
    juce::CachedValue<kelvra::AtomicWrapper<bool>> mpeSwitch;
    std::atomic<bool> mpeReleaseRequest { false };
    juce::MidiBuffer midiCopy;
};
} // namespace torvane::synth
