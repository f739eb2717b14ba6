#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace kelvra
{
/** The note state behind the on-screen keyboard.

    The keyboard plays notes into a queue on the message thread; the audio callback merges the
    queue into its next block and, in the same pass, lets every incoming note update the state so
    that notes from MIDI devices light up the keys. A note-on for a note already held on that
    channel is still queued, but changes no state and tells no listener.

    The queue is guarded by a priority-inheriting lock that the audio thread takes for the merge;
    the message thread holds it only to append a message or change the listeners. The held-key
    bits are atomics and may be read without the lock. */
class MidiKeyboardState
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Called under the state's lock, on the message thread or the audio thread: store and return. */
        virtual void handleNoteOn (MidiKeyboardState* source, int midiChannel, int midiNoteNumber, float velocity) = 0;
        virtual void handleNoteOff (MidiKeyboardState* source, int midiChannel, int midiNoteNumber, float velocity) = 0;
    };

    static constexpr int numNotes = 128;
    static constexpr int numChannels = 16;
    /** Played notes older than this before the latest one are dropped when no block takes them. */
    static constexpr int maximumQueueAgeMs = 500;

    MidiKeyboardState();
    virtual ~MidiKeyboardState() = default;

    /** Message thread: plays a note into the queue and the state. Channels outside 1 to 16 are
        taken as the nearest valid channel; notes outside 0 to 127 are ignored. */
    virtual void noteOn (int midiChannel, int midiNoteNumber, float velocity);

    /** Message thread: releases a held note. A note that is not held queues nothing. */
    virtual void noteOff (int midiChannel, int midiNoteNumber, float velocity);

    /** Updates the state from one incoming message (notes and all-notes-off; the rest is ignored). */
    virtual void processNextMidiEvent (const juce::MidiMessage&);

    /** Audio thread, once per block: lets the block's messages update the state, then adds the
        queued notes to `buffer` spread over the block in the proportions of their timing. The
        caller reserves the buffer's storage; nothing here allocates. An empty block keeps the
        queue for the next one, so no note-off is lost. */
    virtual void processNextMidiBuffer (juce::MidiBuffer& buffer, int startSample, int numSamples, bool injectIndirectEvents);

    bool isNoteOn (int midiChannel, int midiNoteNumber) const noexcept;
    /** True when the note is held on any channel of the mask (bit c - 1 for channel c). */
    bool isNoteOnForChannels (int midiChannelMask, int midiNoteNumber) const noexcept;

    void addListener (Listener*);
    void removeListener (Listener*);

protected:
    /** Change the state and tell the listeners; a note-on for a held note does neither. */
    virtual void noteOnInternal (int midiChannel, int midiNoteNumber, float velocity);
    virtual void noteOffInternal (int midiChannel, int midiNoteNumber, float velocity);

    /** The bodies of noteOn/noteOff with the time given on JUCE's millisecond counter. */
    void noteOnAt (int midiChannel, int midiNoteNumber, float velocity, juce::uint32 timeMs);
    void noteOffAt (int midiChannel, int midiNoteNumber, float velocity, juce::uint32 timeMs);

private:
    void queueEvent (const juce::uint8* bytes, int numBytes, juce::uint32 timeMs);

    static std::uint16_t channelBit (int midiChannel) noexcept;

    juce::CriticalSection lock;
    std::array<std::atomic<std::uint16_t>, numNotes> noteStates {};
    juce::MidiBuffer eventsToAdd; // time-stamped in ms since queueStartMs
    juce::uint32 queueStartMs = 0; // counter time of the queue's first event; keeps stamps small and positive
    juce::ListenerList<Listener> listeners;
    bool midiInputBlocked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiKeyboardState)
};
} // namespace kelvra
