#pragma once

#include "EngineBinding.h"
#include "GeneratedNoteTracker.h"

#include <constants/ParameterIds.h>
#include <midi/Note.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace torvane::midi
{
/** A layer's chord generator. While it is on, every key becomes a chord of one of 18 types built on it,
    optionally strummed (its notes spread in time, upwards or downwards), and releasing the key releases
    the chord.

    Every emitted note is logged with the key that produced it, and each key's sounding chord is kept, so
    that the layer can give chord notes the key's expression. Audio thread only, apart from construction
    and prepare; nothing allocates while at most `reservedEvents` strummed notes wait. */
class Chords : public GeneratedNoteTracker<1024>
{
public:
    static constexpr int maximumChordNotes = 7;
    static constexpr int reservedEvents = 1024;
    static constexpr int midiBytesPerSample = 64;
    static constexpr int numKeys = 128;
    static constexpr juce::uint8 switchReleaseVelocity = 64;

    /** Intervals above the key of each chord type, in the order an upward strum plays them. */
    static const std::array<std::vector<int>, 18> ChordIntervals;

    /** A strummed note waiting for its time. */
    struct ScheduledEvent
    {
        int note = 0;
        juce::uint8 velocity = 0;
        int channel = 1;
        /** Sample position, relative to the start of the current sub-block. */
        int position = 0;
        /** The key whose chord the note belongs to, with its velocity (0 to 1) and channel. */
        Note source;
    };

    /** The chord a key is sounding. */
    struct SoundingChord
    {
        std::array<int, maximumChordNotes> notes {};
        int count = 0;
        int sourceNote = 0;
        float sourceVelocity = 0.0f;
        int channel = 1;
    };

    Chords (Parameters& parameters, int layer);

    /** Message thread, while no block renders: drops the waiting notes and releases every chord. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Replaces `midi` with the generator's output for one sub-block. */
    void renderNextBlock (juce::MidiBuffer& midi, int numSamples);

    /** Ends the chord of a key: its waiting notes are cancelled, its sounding notes get note-offs at the
        position (on the channel the chord plays on). Outside a render call the note-offs go out at the
        start of the next one. */
    void stopChord (int key, juce::uint8 velocity, int samplePosition);

    /** Drops every waiting note and ends every sounding chord, for the layer's switches. */
    void stopAllChords();

    const SoundingChord& getSoundingChord (int key) const noexcept { return soundingChords[static_cast<size_t> (key)]; }
    /** The first sounding chord on the channel holding the note, or null. */
    const SoundingChord* findChordHolding (int note, int channel) const noexcept;
    int getNumPendingEvents() const noexcept { return static_cast<int> (pending.size()); }
    /** No chord sounds or waits and nothing is left to send: a block without MIDI changes nothing. */
    bool isQuiet() const noexcept { return soundingCount == 0 && pending.empty() && output.isEmpty(); }

private:
    enum Binding
    {
        Enable,
        Mode,
        Strum,
        Position,
        ArpEnable,
        numBindings
    };

    inline static const std::array<synth::BindingRow, numBindings> bindingRows { {
        { Enable, parameter::ids::chords::Enable },
        { Mode, parameter::ids::chords::Mode },
        { Strum, parameter::ids::chords::Strum },
        { Position, parameter::ids::chords::Position },
        { ArpEnable, parameter::ids::arp::Enable },
    } };

    float value (Binding binding) const noexcept { return bindings[static_cast<size_t> (binding)]->getEngineValue(); }
    bool hasSoundingChord() const noexcept { return soundingCount > 0; }
    void startChord (const juce::MidiMessage& message, int position, float strum);
    /** Emits the waiting notes due before `limit` and moves the others up. */
    void emitPending (int limit);

    Parameters& parameters;
    juce::MidiBuffer output;
    std::vector<ScheduledEvent> pending;
    std::vector<int> chord;
    std::array<SoundingChord, numKeys> soundingChords {};
    int soundingCount = 0; // keys whose chord sounds, so that a silent layer need not search them
    float sampleRate = 44100.0f;
    int layer;
    const std::array<ParameterBase*, numBindings> bindings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Chords)
};
} // namespace torvane::midi
