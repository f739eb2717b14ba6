/*
 * Tracks which notes are held, as one mask of channel bits per note, and queues the notes played
 * through noteOn and noteOff until a block takes them. Playing a note queues its bytes and changes
 * the state under one lock. processNextMidiBuffer takes the same lock, reads the block's own
 * messages into the state and only then merges the queue, since queued notes changed the state
 * when they were played. Both routes end in noteOnInternal and noteOffInternal, which tell the
 * listeners only when a bit changes.
 */
#include "KV_MidiKeyboardState.h"

#include "KV_MidiNumbers.h"

namespace kelvra
{
namespace
{
    constexpr std::uint8_t noteOnStatus = midi::status::noteOn;
    constexpr std::uint8_t noteOffStatus = midi::status::noteOff;
    constexpr int maximumDataByte = midi::dataMaximum;
    constexpr int allNotesOffController = midi::controllers::allNotesOff;
    constexpr int initialQueueBytes = 4096;
    constexpr int maximumShortMessageBytes = 3;

    // Channels 1 to 16 become the low four bits: a note-on for channel 3 gives 0x90 | 2 = 0x92.
    // The limit keeps other channels from spilling into the kind bits.
    std::uint8_t statusFor (std::uint8_t kind, int midiChannel) noexcept
    {
        return static_cast<std::uint8_t> (kind | juce::jlimit (0, 15, midiChannel - 1));
    }

    std::uint8_t velocityByte (float velocity) noexcept
    {
        return static_cast<std::uint8_t> (
            juce::jlimit (0, maximumDataByte, juce::roundToInt (velocity * static_cast<float> (maximumDataByte))));
    }
} // namespace

MidiKeyboardState::MidiKeyboardState()
{
    // Keeps ordinary playing from growing the queue while the audio thread may wait for the lock.
    eventsToAdd.ensureSize (initialQueueBytes);
}

// Channel 1 is bit 0 and channel 16 is 0x8000. Callers check the range first, because a shift by a
// negative count is undefined.
std::uint16_t MidiKeyboardState::channelBit (int midiChannel) noexcept
{
    return static_cast<std::uint16_t> (1u << static_cast<unsigned> (midiChannel - 1));
}

bool MidiKeyboardState::isNoteOn (int midiChannel, int midiNoteNumber) const noexcept
{
    return juce::isPositiveAndNotGreaterThan (midiChannel - 1, numChannels - 1)
        && isNoteOnForChannels (channelBit (midiChannel), midiNoteNumber);
}

bool MidiKeyboardState::isNoteOnForChannels (int midiChannelMask, int midiNoteNumber) const noexcept
{
    return juce::isPositiveAndBelow (midiNoteNumber, numNotes)
        && (noteStates[static_cast<size_t> (midiNoteNumber)].load() & midiChannelMask) != 0;
}

void MidiKeyboardState::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    noteOnAt (midiChannel, midiNoteNumber, velocity, juce::Time::getMillisecondCounter());
}

void MidiKeyboardState::noteOff (int midiChannel, int midiNoteNumber, float velocity)
{
    noteOffAt (midiChannel, midiNoteNumber, velocity, juce::Time::getMillisecondCounter());
}

void MidiKeyboardState::noteOnAt (int midiChannel, int midiNoteNumber, float velocity, juce::uint32 timeMs)
{
    if (! juce::isPositiveAndBelow (midiNoteNumber, numNotes))
        return;

    // The state follows the channel the message goes out on, so the matching note-off is found.
    midiChannel = juce::jlimit (1, numChannels, midiChannel);

    const juce::ScopedLock sl (lock);
    const std::uint8_t bytes[] = { statusFor (noteOnStatus, midiChannel), static_cast<std::uint8_t> (midiNoteNumber),
                                   velocityByte (velocity) };
    queueEvent (bytes, 3, timeMs);
    noteOnInternal (midiChannel, midiNoteNumber, velocity);
}

void MidiKeyboardState::noteOffAt (int midiChannel, int midiNoteNumber, float velocity, juce::uint32 timeMs)
{
    midiChannel = juce::jlimit (1, numChannels, midiChannel);

    const juce::ScopedLock sl (lock);

    // Tested under the lock, so a block being merged cannot release the note between the test and
    // the queueing. It also turns away note numbers out of range.
    if (! isNoteOn (midiChannel, midiNoteNumber))
        return;

    // The message carries release velocity 0; the velocity given reaches only the listeners.
    const std::uint8_t bytes[] = { statusFor (noteOffStatus, midiChannel), static_cast<std::uint8_t> (midiNoteNumber), 0 };
    queueEvent (bytes, 3, timeMs);
    noteOffInternal (midiChannel, midiNoteNumber, velocity);
}

void MidiKeyboardState::queueEvent (const juce::uint8* bytes, int numBytes, juce::uint32 timeMs)
{
    // Stamps count from the queue's first event, so they stay small whatever the counter reads.
    if (eventsToAdd.isEmpty())
        queueStartMs = timeMs;

    // Unsigned subtraction survives the counter's wrap: a start of 0xFFFFFFF0 and a time of 0x10
    // give 32.
    const auto stamp = static_cast<int> (timeMs - queueStartMs);
    eventsToAdd.addEvent (bytes, numBytes, stamp);

    // With a first stamp of 0 and a new one of 800, stamps 0 to 299 go and 300 stays. queueStartMs
    // does not move, so the remaining stamps keep their meaning.
    const auto oldestKept = stamp - maximumQueueAgeMs;
    const auto first = eventsToAdd.getFirstEventTime();
    if (first < oldestKept)
        eventsToAdd.clear (first, oldestKept - first);
}

// GCC 12 mistakes the list's stack-linked iterator for a dangling pointer.
#if defined(__GNUC__) && ! defined(__clang__)
    #pragma GCC diagnostic push
    #pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

void MidiKeyboardState::noteOnInternal (int midiChannel, int midiNoteNumber, float velocity)
{
    if (! juce::isPositiveAndBelow (midiNoteNumber, numNotes)
        || ! juce::isPositiveAndNotGreaterThan (midiChannel - 1, numChannels - 1))
        return;

    auto& state = noteStates[static_cast<size_t> (midiNoteNumber)];
    const auto bit = channelBit (midiChannel);
    if ((state.load() & bit) != 0)
        return;

    // Set before the listeners are called, so isNoteOn already answers true inside handleNoteOn.
    state.fetch_or (bit);
    listeners.call ([&] (Listener& l) { l.handleNoteOn (this, midiChannel, midiNoteNumber, velocity); });
}

void MidiKeyboardState::noteOffInternal (int midiChannel, int midiNoteNumber, float velocity)
{
    if (! isNoteOn (midiChannel, midiNoteNumber))
        return;

    noteStates[static_cast<size_t> (midiNoteNumber)].fetch_and (static_cast<std::uint16_t> (~channelBit (midiChannel)));
    listeners.call ([&] (Listener& l) { l.handleNoteOff (this, midiChannel, midiNoteNumber, velocity); });
}

#if defined(__GNUC__) && ! defined(__clang__)
    #pragma GCC diagnostic pop
#endif

void MidiKeyboardState::processNextMidiEvent (const juce::MidiMessage& message)
{
    if (midiInputBlocked)
        return;

    const auto channel = message.getChannel(); // 0 for system messages

    // JUCE reports a note-on with velocity 0 as a note-off, so it releases the key here.
    // All-notes-off tries the 128 notes on its channel, and noteOffInternal passes over those not
    // held.
    if (message.isNoteOn())
        noteOnInternal (channel, message.getNoteNumber(), message.getFloatVelocity());
    else if (message.isNoteOff())
        noteOffInternal (channel, message.getNoteNumber(), message.getFloatVelocity());
    else if (message.isControllerOfType (allNotesOffController))
        for (int note = 0; note < numNotes; ++note)
            noteOffInternal (channel, note, 0.0f);
}

void MidiKeyboardState::processNextMidiBuffer (juce::MidiBuffer& buffer, int startSample, int numSamples,
                                               bool injectIndirectEvents)
{
    const juce::ScopedLock sl (lock);

    for (const auto metadata : buffer)
    {
        // Only short messages can change the state; a system-exclusive message would allocate
        // when turned into a MidiMessage, which the audio thread must not do.
        if (metadata.numBytes <= maximumShortMessageBytes)
            processNextMidiEvent (metadata.getMessage());
    }

    if (numSamples <= 0)
        return;

    if (injectIndirectEvents && ! eventsToAdd.isEmpty())
    {
        const auto first = eventsToAdd.getFirstEventTime();
        // The + 1 keeps the divisor above zero for a lone event, which lands at position 0. Stamps
        // 0, 10 and 19 in a block of 512 give a scale of 25.6 and positions 0, 256 and 486.
        const auto scale = numSamples / static_cast<double> (eventsToAdd.getLastEventTime() - first + 1);

        for (const auto metadata : eventsToAdd)
        {
            // Rounding can reach the block's end: stamp 199 of a 200 ms span in 64 samples gives
            // 63.68, rounded to 64 and held to 63.
            const auto position = juce::jlimit (0, numSamples - 1, juce::roundToInt ((metadata.samplePosition - first) * scale));
            buffer.addEvent (metadata.data, metadata.numBytes, startSample + position);
        }
    }

    // Also reached when injection is off, so the queued notes are then dropped, not played later.
    eventsToAdd.clear();
}

void MidiKeyboardState::addListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.add (listener);
}

void MidiKeyboardState::removeListener (Listener* listener)
{
    // Waits for a block being merged on another thread, so its callbacks are over before the
    // listener is taken out.
    const juce::ScopedLock sl (lock);
    listeners.remove (listener);
}
} // namespace kelvra
