/*
 * Turns the keys held on a layer into a stream of single, stepped notes. renderNextBlock first
 * gathers the key changes of the whole sub-block, then runSteps moves through its samples from
 * event to event, and step picks a key wherever the pattern and the chance let one through. All
 * timing sits in state as countdowns in samples, so a step, a swung start or a gate carries over
 * into the next block. One note sounds at a time, and currentNote must stay unchanged until its
 * note-off is out. prepare has to run first: it sets the sample rate and reserves the output
 * buffer.
 */
#include "Arpeggiator.h"

#include <KV_Shared_Lib/dsp/KV_Random.h>
#include <parameters/Parameters.h>

#include <algorithm>
#include <cmath>

namespace torvane::midi
{
namespace
{
    constexpr float switchThreshold = 0.5f;
    constexpr float maximumDataValue = 127.0f;
    constexpr int semitonesPerOctave = 12;

    bool endsEveryNote (const juce::MidiMessage& message) noexcept
    {
        return message.isAllNotesOff() || message.isAllSoundOff();
    }
} // namespace

Arp::Arp (Parameters& parametersToUse, dsp::DawSyncHandler& handler, int layerToUse)
    : parameters (parametersToUse),
      dawSyncHandler (handler),
      layer (layerToUse),
      bindings (synth::resolveBindings<ParameterBase> (parametersToUse, bindingRows, layerToUse))
{
    dawSyncHandler.addListener (this);
    // The reserve equals the cap that renderNextBlock puts on the held keys, so neither list
    // allocates while rendering.
    state.heldKeys.reserve (reservedKeys);
    state.sortedKeys.reserve (reservedKeys);
}

Arp::~Arp()
{
    dawSyncHandler.removeListener (this);
}

bool Arp::isEnabled() const noexcept
{
    return value (Enable) > switchThreshold;
}

void Arp::prepare (double newSampleRate, int maximumBlockSize)
{
    // Reserved here so that adding events on the audio thread need not allocate; a block of 512
    // samples reserves 32768 bytes.
    output.ensureSize (static_cast<size_t> (juce::jmax (1, maximumBlockSize) * midiBytesPerSample));
    output.clear();
    sampleRate = static_cast<float> (newSampleRate);
    reset();
}

void Arp::reset()
{
    state.heldKeys.clear();
    state.sortedKeys.clear();
    clearRunningState();
}

// Leaves the next step due at once (0 samples to go), on the beat rather than swung, and with no
// gate running. For samplesToNoteOff, -1 means no gate, while 0 means a note-off is due now.
// Nothing is sent from here, so a sounding note must be ended first, while currentNote still names
// it.
void Arp::clearRunningState()
{
    state.step = 0;
    state.patternPosition = 0;
    state.swingDelayRemaining = 0;
    state.samplesToNextStep = 0;
    state.samplesToNoteOff = -1;
    state.currentNote = { -1, 0.0f, 1 };
    state.sourceNote = { -1, 0.0f, 1 };
    state.swingToggle = false;
    state.noteSounding = false;
    state.delayedNoteOnPending = false;
}

// Matches the channel as well as the note, so the same key held on two channels counts as two
// keys.
void Arp::removeKey (int note, int channel)
{
    auto& keys = state.heldKeys;
    keys.erase (std::remove_if (keys.begin(), keys.end(),
                                [note, channel] (const Note& key) { return key.note == note && key.channel == channel; }),
                keys.end());
}

void Arp::updateHeldNotes()
{
    // Assigning into the reserved storage keeps the capacity, where building a new vector would
    // allocate.
    state.sortedKeys.assign (state.heldKeys.begin(), state.heldKeys.end());
    // std::sort works in place; a stable sort would want a buffer.
    std::sort (state.sortedKeys.begin(), state.sortedKeys.end(),
               [] (const Note& a, const Note& b) { return a.note != b.note ? a.note < b.note : a.channel < b.channel; });

    if (! state.heldKeys.empty())
    {
        // Folds the step into the new number of keys, which also returns the run to its first
        // octave: step 5 with three keys left becomes 2, the third position of the unshifted
        // octave.
        state.step %= static_cast<int> (state.heldKeys.size());
        return;
    }

    if (state.noteSounding)
        emitNoteOff (0);

    clearRunningState();
}

//======================================================================================================
void Arp::renderNextBlock (juce::MidiBuffer& midi, int numSamples)
{
    clearLogs();

    if (isEnabled())
    {
        output.clear();

        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();

            // A note-on with velocity 0 is a release in MIDI: it is refused here and taken by the
            // note-off branch below.
            if (message.isNoteOn (false))
            {
                // A repeated note-on replaces the old entry, so a key is held only once and moves
                // to the end of the press order that Assign plays.
                removeKey (message.getNoteNumber(), message.getChannel());
                if (state.heldKeys.size() < reservedKeys) // beyond the reserve a key would allocate
                    state.heldKeys.push_back ({ message.getNoteNumber(),
                                                static_cast<float> (message.getVelocity()) / maximumDataValue,
                                                message.getChannel() });
                updateHeldNotes();
            }
            else if (message.isNoteOff (true))
            {
                removeKey (message.getNoteNumber(), message.getChannel());
                updateHeldNotes();
            }
            else if (metadata.numBytes > 0 && metadata.data[0] >= 0xA0)
            {
                // The layer stops its voices on these, so the keys go too: nothing would ever release them.
                if (endsEveryNote (message))
                {
                    state.heldKeys.clear();
                    updateHeldNotes();
                }

                // Statuses below 0xA0 are the note messages, which the steps replace. Everything
                // else passes at its own position.
                output.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
            }
        }

        // step divides by the number of keys, so it must not run with none held.
        if (! state.heldKeys.empty() && numSamples > 0)
            runSteps (numSamples);
    }
    else
    {
        // Without held keys no note can be sounding either, since updateHeldNotes ended it, so the
        // MIDI can pass untouched.
        if (state.heldKeys.empty())
            return;

        // Switched off with keys held: the keys are released at the first note message, which then
        // passes through unchanged with everything else.
        output.clear();
        auto released = false;

        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();

            if (! released && (message.isNoteOn (true) || message.isNoteOff (true) || endsEveryNote (message)))
            {
                // Position 0 puts these releases ahead of the message that triggered them, or at
                // least no later than it.
                for (const auto& key : state.heldKeys)
                {
                    output.addEvent (
                        juce::MidiMessage::noteOff (clampChannel (key.channel), key.note, static_cast<juce::uint8> (0)), 0);
                    noteOffLog.add ({ key.note, key.velocity, key.channel, key.note, key.velocity, key.channel });
                }

                state.heldKeys.clear();
                // With the list now empty, this also ends the note the arpeggiator itself had
                // sounding and rewinds the run.
                updateHeldNotes();
                released = true;
            }

            output.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
        }
    }

    midi.swapWith (output);
    output.clear();
}

// Works in samples from here on. At 48000 Hz and 120 BPM a rate of 0.25 beats gives 48000 * 0.25 *
// 60 / 120 = 6000 samples a step. A swing of 0.25 then delays every second note by 1500, and a
// gate of 0.5 lasts 3000 samples.
void Arp::runSteps (int numSamples)
{
    const auto rateIndex = juce::jlimit (0, static_cast<int> (ArpRateValues.size()) - 1, static_cast<int> (value (Rate)));
    const auto tempo = dsp::DawSyncHandler::sanitiseTempo (getTempo(), dsp::DawSyncHandler::DefaultTempo);
    // At least one sample, or an extreme tempo would never leave the loop below.
    const auto stepLength = juce::jmax (
        1, static_cast<int> (static_cast<double> (sampleRate) * ArpRateValues[static_cast<size_t> (rateIndex)] * 60.0 / tempo));
    const auto swing = juce::jlimit (0.0f, 1.0f, value (Swing));
    const auto gateLength = juce::jlimit (0.0f, 1.0f, value (GateLength));
    StepTiming timing;
    timing.stepLength = stepLength;
    timing.swingDelay = static_cast<int> (static_cast<float> (stepLength) * swing);
    timing.gate = static_cast<int> (static_cast<float> (stepLength) * gateLength);
    // A swung note has only the rest of its step to fill: with the numbers above (6000 - 1500) *
    // 0.5 = 2250, so it ends 3750 samples into the step.
    timing.swungGate = static_cast<int> (static_cast<float> (stepLength - timing.swingDelay) * gateLength);
    // The sign gives only the direction: 2 and -2 both span three octaves, the played one
    // included.
    timing.octaves = std::abs (static_cast<int> (value (Octave))) + 1;

    // Waits for a sounding note, so the gate of a swung note that has not started cannot run out
    // early.
    const auto endOfGate = [this] (int position)
    {
        if (state.noteSounding && state.samplesToNoteOff == 0)
        {
            emitNoteOff (position);
            state.samplesToNoteOff = -1;
        }
    };

    // The order inside one position matters: an ended gate first, then the step, then a swung
    // start. Note-offs thus come before the note-on that shares their sample.
    for (int position = 0; position < numSamples;)
    {
        endOfGate (position);

        if (state.samplesToNextStep <= 0)
            step (position, timing);

        if (state.delayedNoteOnPending && state.swingDelayRemaining <= 0)
        {
            state.delayedNoteOnPending = false;
            emitNoteOn (position);
        }

        // Second check for a gate of length 0, whose note starts and ends on the same sample;
        // without it the note would sound until the next step.
        endOfGate (position);

        // Advance to whichever comes first: the block end, the next step, the swung note-on or the gate end.
        auto chunk = juce::jmin (numSamples - position, state.samplesToNextStep);

        if (state.delayedNoteOnPending)
            chunk = juce::jmin (chunk, state.swingDelayRemaining);
        else if (state.noteSounding && state.samplesToNoteOff > 0)
            chunk = juce::jmin (chunk, state.samplesToNoteOff);

        chunk = juce::jmax (1, chunk);
        position += chunk;
        state.samplesToNextStep -= chunk;

        // Has to test the same conditions as the choice of chunk above. While a swung note waits,
        // only its delay counts down; its gate starts after the note-on.
        if (state.delayedNoteOnPending)
            state.swingDelayRemaining -= chunk;
        else if (state.noteSounding && state.samplesToNoteOff > 0)
            state.samplesToNoteOff -= chunk;
    }
}

void Arp::step (int position, const StepTiming& timing)
{
    // Sent before currentNote is overwritten below, as the note-off takes its note and channel
    // from there.
    if (state.noteSounding)
        emitNoteOff (position);

    // A swung note still waiting for its start is dropped unplayed.
    state.delayedNoteOnPending = false;
    state.samplesToNoteOff = -1;
    state.currentNote = { -1, 0.0f, 1 };

    const auto numKeys = static_cast<int> (state.sortedKeys.size());
    const auto mode = static_cast<int> (value (ArpMode));
    // Up and down again without repeating the ends: three keys give four positions, played 0, 1,
    // 2, 1. A single key would give 0 positions by that formula, hence the exception.
    const auto positions = mode == UpDown && numKeys > 1 ? 2 * numKeys - 2 : numKeys;
    const auto cycle = timing.octaves * positions;
    // The setting counts patterns from 1, the list from 0.
    const auto& pattern = Patterns[static_cast<size_t> (
        juce::jlimit (1, static_cast<int> (Patterns.size()), static_cast<int> (value (Pattern))) - 1)];
    const auto patternLength = static_cast<int> (pattern.size());
    // The pattern may have changed to a shorter one since the last step.
    state.patternPosition %= patternLength;

    if (pattern[static_cast<size_t> (state.patternPosition)] == 1)
    {
        // Splits the step into a key and an octave. Three keys in Up over two octaves make a cycle
        // of 6: step 4 gives index 1 and octave 1, the second key 12 semitones higher.
        const auto inCycle = state.step % cycle;
        const auto index = inCycle % positions;
        const auto octaveSetting = static_cast<int> (value (Octave));
        const auto octave = octaveSetting > 0 ? inCycle / positions : (octaveSetting < 0 ? -(inCycle / positions) : 0);
        const auto draw = kelvra::random::getFloat();

        if (value (Chance) > draw)
        {
            const auto& key = chooseKey (index);
            // A note beyond the MIDI range is held at its edge, not folded back an octave.
            // sourceNote keeps the key as played, which is what the logs refer to.
            state.currentNote = { juce::jlimit (0, 127, key.note + semitonesPerOctave * octave), key.velocity, key.channel };
            state.sourceNote = key;

            if (state.swingToggle)
            {
                state.delayedNoteOnPending = true;
                state.swingDelayRemaining = timing.swingDelay;
                state.samplesToNoteOff = timing.swungGate;
            }
            else
            {
                state.samplesToNoteOff = timing.gate;
                emitNoteOn (position);
            }
        }
    }

    // Rests and notes lost to the chance advance the counters too, so a silent step uses up its
    // key and the swing stays tied to the grid.
    state.step = (state.step + 1) % cycle;
    state.patternPosition = (state.patternPosition + 1) % patternLength;
    state.samplesToNextStep += timing.stepLength;
    state.swingToggle = ! state.swingToggle;
}

// Returns a reference into the key lists, valid until they next change; step copies it at once.
const Note& Arp::chooseKey (int index) const
{
    const auto& sorted = state.sortedKeys;
    const auto numKeys = static_cast<int> (sorted.size());
    const auto wrapped = index % numKeys;

    switch (static_cast<int> (value (ArpMode)))
    {
        case Down: return sorted[static_cast<size_t> (numKeys - 1 - wrapped)];

        case UpDown:
        {
            // With one key the modulus below would be 0.
            if (numKeys == 1)
                return sorted[static_cast<size_t> (0)];

            const auto j = index % (2 * numKeys - 2);
            return sorted[static_cast<size_t> (j < numKeys ? j : 2 * numKeys - 2 - j)];
        }

        // The range reaches half a unit past both ends so that rounding gives each key an equal
        // share: three keys draw from -0.5 to 2.5.
        case Random:
        {
            // A draw of exactly -0.5 rounds away from zero to -1: keep the index on the keys.
            const auto drawn =
                static_cast<int> (std::round (kelvra::random::getFloat (-0.5f, static_cast<float> (numKeys) - 0.5f)));
            return sorted[static_cast<size_t> (juce::jlimit (0, numKeys - 1, drawn))];
        }

        case Assign: return state.heldKeys[static_cast<size_t> (wrapped)];

        case Up:
        default: return sorted[static_cast<size_t> (wrapped)];
    }
}

void Arp::emitNoteOn (int position)
{
    const auto& note = state.currentNote;
    // Velocity 0 would turn the note-on into a note-off, so a very soft key is raised to 1.
    const auto velocity = juce::jlimit (1, 127, juce::roundToInt (note.velocity * maximumDataValue));
    output.addEvent (juce::MidiMessage::noteOn (clampChannel (note.channel), note.note, static_cast<juce::uint8> (velocity)),
                     position);
    noteOnLog.add (
        { note.note, note.velocity, note.channel, state.sourceNote.note, state.sourceNote.velocity, state.sourceNote.channel });
    state.noteSounding = true;
}

// Must follow an emitNoteOn with currentNote and sourceNote untouched, so that both the message
// and the log entry match the note that started.
void Arp::emitNoteOff (int position)
{
    const auto& note = state.currentNote;
    output.addEvent (juce::MidiMessage::noteOff (clampChannel (note.channel), note.note, static_cast<juce::uint8> (0)), position);
    noteOffLog.add (
        { note.note, note.velocity, note.channel, state.sourceNote.note, state.sourceNote.velocity, state.sourceNote.channel });
    state.noteSounding = false;
}
} // namespace torvane::midi
