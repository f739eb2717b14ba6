/*
 * Runs the arpeggiator and the chord generator one after the other over the same MIDI buffer, and
 * traces a note that comes out back to the key behind it. Tracing undoes the later generator
 * first, using the logs the generators keep and, for arpeggiated notes, a mapping held here
 * between calls. Both directions read the chord position afresh, so it has to be the same for a
 * block and for the tracing of its notes.
 */
#include "NoteGenerators.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <parameters/ParameterBase.h>

namespace torvane::synth
{
NoteGenerators::NoteGenerators (Parameters& parameters, dsp::DawSyncHandler& dawSyncHandler, int layer)
    : arp (parameters, dawSyncHandler, layer),
      chords (parameters, layer),
      bindings (resolveBindings<ParameterBase> (parameters, bindingRows, layer))
{
}

void NoteGenerators::prepare (double sampleRate, int maximumBlockSize)
{
    arp.prepare (sampleRate, maximumBlockSize);
    chords.prepare (sampleRate, maximumBlockSize);
}

void NoteGenerators::process (juce::MidiBuffer& midi, int numSamples)
{
    // The second generator reads what the first one wrote into midi, so the order decides whether
    // chords are arpeggiated or arpeggio notes become chords.
    if (chordsBeforeArp())
    {
        chords.renderNextBlock (midi, numSamples);
        arp.renderNextBlock (midi, numSamples);
    }
    else
    {
        arp.renderNextBlock (midi, numSamples);
        chords.renderNextBlock (midi, numSamples);
    }
}

void NoteGenerators::reset()
{
    arp.reset();
    chords.stopAllChords();
}

bool NoteGenerators::chordsBeforeArp() const noexcept
{
    return kelvra::approximatelyEqual (bindings[ChordPosition]->getEngineValue(), 0.0f);
}

bool NoteGenerators::isQuiet() const noexcept
{
    return arp.getState().heldKeys.empty() && chords.isQuiet();
}

std::pair<int, int> NoteGenerators::resolveSourceNote (int channel, int note, bool isNoteOn)
{
    // If key 60 made the chord 60, 64, 67 and the arpeggiator then played 64, the first step finds
    // the chord's 64 and the second finds key 60. The velocity starts at 0 and is not returned.
    midi::Note record { note, 0.0f, channel };

    // Undo the generators in the reverse order of their run.
    if (chordsBeforeArp())
    {
        mapSourceFromArp (record, isNoteOn);
        mapSourceFromChords (record, isNoteOn);
    }
    else
    {
        mapSourceFromChords (record, isNoteOn);
        mapSourceFromArp (record, isNoteOn);
    }

    return { record.note, record.channel };
}

void NoteGenerators::mapSourceFromChords (midi::Note& record, bool isNoteOn)
{
    if (const auto* logged = chords.getLog (isNoteOn).take (record.note, record.channel))
    {
        record = { logged->sourceNote, logged->sourceVelocity, logged->sourceChannel };
        return;
    }

    // A chord note from an earlier block: the chord sounding it names its key.
    if (const auto* sounding = chords.findChordHolding (record.note, record.channel))
        record = { sounding->sourceNote, sounding->sourceVelocity, record.channel };
}

void NoteGenerators::mapSourceFromArp (midi::Note& record, bool isNoteOn)
{
    const auto matchesCache = [this] (const midi::Note& r)
    { return arpMapping.valid && arpMapping.generated.note == r.note && arpMapping.generated.channel == r.channel; };

    const auto releaseCache = [this]
    {
        // Tested before the decrement: a count of 1 means this is the last use, so the mapping
        // ends as the count reaches 0.
        if (arpMapping.useCount <= 1)
            arpMapping.valid = false;

        --arpMapping.useCount;
    };

    if (const auto* logged = arp.getLog (isNoteOn).take (record.note, record.channel))
    {
        // The cache is matched against the generated note, which the next line overwrites in
        // record.
        const auto searched = record;
        record = { logged->sourceNote, logged->sourceVelocity, logged->sourceChannel };

        if (isNoteOn)
        {
            // A logged note-on replaces the mapping held so far and starts at one use. A further
            // matching note-on without a log entry makes it 2, and it then takes two note-offs to
            // end it.
            arpMapping = { { logged->note, logged->velocity, searched.channel }, record, 1, true };
        }
        else if (matchesCache (searched))
        {
            // The key stored at the note-on takes precedence over the one logged with the
            // note-off.
            record = arpMapping.source;
            releaseCache();
        }

        return;
    }

    if (! matchesCache (record))
        return;

    record = arpMapping.source;

    if (isNoteOn)
        ++arpMapping.useCount;
    else
        releaseCache();
}
} // namespace torvane::synth
