/*
 * Turns each played key into a chord, sent at once or strummed over time. A note-on goes to
 * startChord, which only schedules notes in pending; emitPending sends those that are due and
 * records them in soundingChords under the played key. stopChord releases from that record, so
 * changing the chord mode while a key is held cannot leave notes behind. Positions in pending
 * count from the start of the current block and are moved back by its length at the end, which
 * lets a strum run across blocks.
 */
#include "ChordGenerator.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <parameters/Parameters.h>

#include <algorithm>
#include <cmath>

namespace torvane::midi
{
namespace
{
    constexpr float switchThreshold = 0.5f;
    constexpr float maximumDataValue = 127.0f;
    constexpr int highestNote = 127;
    // The longest chord below has seven notes, so building one never outgrows this reserve.
    constexpr int reservedChordNotes = 16;
    constexpr double millisecondsPerSecond = 1000.0;
} // namespace

// Semitones above the played key, indexed by the Mode setting, so the order of the rows is fixed
// by that parameter's choices. Each row ascends, which startChord relies on for the strum
// direction.
const std::array<std::vector<int>, 18> Chords::ChordIntervals { {
    { 0, 4, 7 }, // Major
    { 0, 3, 7 }, // Minor
    { 0, 2, 7 }, // Suspended 2nd
    { 0, 5, 7 }, // Suspended 4th
    { 0, 4, 8 }, // Augmented
    { 0, 3, 6, 9 }, // Diminished 7th
    { 0, 3, 6, 10 }, // Half-diminished 7th
    { 0, 4, 7, 10 }, // Dominant 7th
    { 0, 4, 7, 11 }, // Major 7th
    { 0, 3, 7, 10 }, // Minor 7th
    { 0, 4, 7, 9 }, // Major 6th
    { 0, 3, 7, 9 }, // Minor 6th
    { 0, 4, 7, 10, 14 }, // Dominant 9th
    { 0, 4, 7, 11, 14 }, // Major 9th
    { 0, 3, 7, 10, 14 }, // Minor 9th
    { 0, 4, 7, 10, 14, 17 }, // 11th
    { 0, 4, 7, 10, 14, 17, 21 }, // 13th
    { 0, 12 }, // Octave
} };

Chords::Chords (Parameters& parametersToUse, int layerToUse)
    : parameters (parametersToUse),
      layer (layerToUse),
      bindings (synth::resolveBindings<ParameterBase> (parametersToUse, bindingRows, layerToUse))
{
    pending.reserve (static_cast<size_t> (reservedEvents));
    chord.reserve (static_cast<size_t> (reservedChordNotes));
}

void Chords::prepare (double newSampleRate, int maximumBlockSize)
{
    output.ensureSize (static_cast<size_t> (juce::jmax (1, maximumBlockSize) * midiBytesPerSample));
    output.clear();
    sampleRate = static_cast<float> (newSampleRate);
    // Comes after output.clear() on purpose: the note-offs for chords still sounding stay in
    // output and leave with the next rendered block.
    stopAllChords();
}

// Finds the chord that a sounding note belongs to, or nullptr. If several chords on the channel
// hold the note, the lowest played key wins. The pointer leads into live state that the next start
// or stop of that chord changes.
const Chords::SoundingChord* Chords::findChordHolding (int note, int channel) const noexcept
{
    for (const auto& sounding : soundingChords)
    {
        if (sounding.count <= 0 || sounding.channel != channel)
            continue;

        // Only the first count entries are current; stopChord resets the count and leaves old
        // notes behind it.
        const auto end = sounding.notes.begin() + sounding.count;

        if (std::find (sounding.notes.begin(), end, note) != end)
            return &sounding;
    }

    return nullptr;
}

//======================================================================================================
void Chords::renderNextBlock (juce::MidiBuffer& midi, int numSamples)
{
    clearLogs();

    const auto enabled = value (Enable) > switchThreshold;

    if (! enabled)
    {
        // Switching off releases the chords at the start of the block, ahead of the notes that now
        // pass through unchanged.
        if (hasSoundingChord())
            for (int key = 0; key < numKeys; ++key)
                stopChord (key, switchReleaseVelocity, 0);

        // output is not cleared on entry, as it can hold note-offs from stopAllChords. Only when
        // it is empty and nothing is scheduled can the MIDI be left as it is.
        if (output.isEmpty() && pending.empty())
            return;
    }

    // Before the arpeggiator, the arpeggiator does the timing.
    const auto arpFollows = value (ArpEnable) > switchThreshold && kelvra::approximatelyEqual (value (Position), 0.0f);
    const auto strum = arpFollows ? 0.0f : value (Strum);

    for (const auto metadata : midi)
    {
        // Strummed notes due before this event have sounded by then; a release cancels only later ones.
        emitPending (metadata.samplePosition);
        const auto message = metadata.getMessage();

        if (message.isAllNotesOff() || message.isAllSoundOff())
        {
            // The layer stops its voices on these: strummed notes still to come would never be released.
            pending.clear();

            for (int key = 0; key < numKeys; ++key)
                stopChord (key, switchReleaseVelocity, metadata.samplePosition);

            output.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
        }
        else if (enabled && message.isNoteOn (false))
            startChord (message, metadata.samplePosition, strum);
        else if (enabled && message.isNoteOff (true))
            stopChord (message.getNoteNumber(), message.getVelocity(), metadata.samplePosition);
        else
            output.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }

    // Sends what falls after the last event but still inside this block.
    emitPending (numSamples);

    // A note due at 600 in a block of 512 samples becomes due at 88 in the next.
    for (auto& event : pending)
        event.position -= numSamples;

    midi.swapWith (output);
    output.clear();
}

void Chords::startChord (const juce::MidiMessage& message, int position, float strum)
{
    const auto key = message.getNoteNumber();
    const auto channel = message.getChannel();
    const auto velocity = message.getVelocity();
    const auto mode = static_cast<int> (value (Mode));

    chord.clear();

    if (juce::isPositiveAndBelow (mode, static_cast<int> (ChordIntervals.size())))
    {
        // Notes above the keyboard are left out of the chord altogether, so every note-on sent has its
        // note-off.
        for (const auto interval : ChordIntervals[static_cast<size_t> (mode)])
            if (key + interval <= highestNote)
                chord.push_back (key + interval);
    }
    else
    {
        chord.push_back (key);
    }

    // A negative strum runs from the top note down; its size alone sets the spacing below.
    if (strum < 0.0f)
        std::reverse (chord.begin(), chord.end());

    // Must come before the new notes are scheduled, because stopChord also drops everything
    // pending for this key. Playing a key again thus replaces its chord.
    stopChord (key, velocity, position);

    const Note source { key, static_cast<float> (velocity) / maximumDataValue, channel };
    // Strum is the time between neighbouring notes in milliseconds: 20 at 48000 Hz is 960 samples,
    // so a triad starts at 0, 960 and 1920 after the key. With 0 all notes share one position.
    const auto spacing = std::abs (static_cast<double> (strum)) * static_cast<double> (sampleRate) / millisecondsPerSecond;

    for (size_t i = 0; i < chord.size(); ++i)
        pending.push_back (
            { chord[i], velocity, channel, position + static_cast<int> (spacing * static_cast<double> (i)), source });
}

// Sends the events before limit and closes the gaps in place: kept never overtakes the read
// position, so no unread event is overwritten. The whole list is scanned because overlapping
// strums leave it unsorted.
void Chords::emitPending (int limit)
{
    size_t kept = 0;

    for (const auto& event : pending)
    {
        // An event exactly at limit stays. At the end of a block that makes it position 0 of the
        // next one.
        if (event.position >= limit)
        {
            pending[kept++] = event;
            continue;
        }

        auto& sounding = soundingChords[static_cast<size_t> (event.source.note)];

        // A note the chord cannot track would never get its note-off: it is not sent.
        if (sounding.count >= maximumChordNotes)
            continue;

        // soundingCount counts keys with a sounding chord, not notes, so it moves only with a
        // key's first note.
        if (sounding.count == 0)
            ++soundingCount;

        sounding.notes[static_cast<size_t> (sounding.count++)] = event.note;
        sounding.sourceNote = event.source.note;
        sounding.sourceVelocity = event.source.velocity;
        sounding.channel = event.source.channel;

        const auto velocity = static_cast<juce::uint8> (juce::jlimit (1, 127, static_cast<int> (event.velocity)));
        output.addEvent (juce::MidiMessage::noteOn (clampChannel (event.channel), event.note, velocity), event.position);
        noteOnLog.add ({ event.note, static_cast<float> (velocity) / maximumDataValue, event.channel, event.source.note,
                         event.source.velocity, event.source.channel });
    }

    pending.resize (kept);
}

// Drops the key's notes still to come and releases those already sent. The velocity goes only into
// the log, while the note-offs carry 0. Chords are filed by key number alone, so the channel plays
// no part in the choice.
void Chords::stopChord (int key, juce::uint8 velocity, int samplePosition)
{
    if (! juce::isPositiveAndBelow (key, numKeys))
        return;

    pending.erase (
        std::remove_if (pending.begin(), pending.end(), [key] (const ScheduledEvent& e) { return e.source.note == key; }),
        pending.end());

    auto& sounding = soundingChords[static_cast<size_t> (key)];

    for (int i = 0; i < sounding.count; ++i)
    {
        const auto note = sounding.notes[static_cast<size_t> (i)];
        output.addEvent (juce::MidiMessage::noteOff (clampChannel (sounding.channel), note, static_cast<juce::uint8> (0)),
                         juce::jmax (0, samplePosition));
        noteOffLog.add ({ note, static_cast<float> (velocity) / maximumDataValue, sounding.channel, sounding.sourceNote,
                          sounding.sourceVelocity, sounding.channel });
    }

    // Keeps soundingCount right when a key without a chord is stopped, as the loops over all keys
    // do.
    if (sounding.count > 0)
        --soundingCount;

    sounding.count = 0;
}

// Pending notes go first, so nothing scheduled can start after the releases.
void Chords::stopAllChords()
{
    pending.clear();

    for (int key = 0; key < numKeys; ++key)
        stopChord (key, switchReleaseVelocity, 0);
}
} // namespace torvane::midi
