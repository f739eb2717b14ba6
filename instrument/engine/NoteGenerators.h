#pragma once

#include "Arpeggiator.h"
#include "ChordGenerator.h"
#include "EngineBinding.h"

#include <constants/ParameterIds.h>
#include <midi/Note.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <utility>

namespace torvane
{
class Parameters;
class ParameterBase;

namespace dsp
{
    class DawSyncHandler;
}
} // namespace torvane

namespace torvane::synth
{
/** The arpeggiator and the chord generator in the order the chord position sets, rewriting the layer's
    MIDI before the voices hear it, and the way back from a note they made to the key that made it. */
class NoteGenerators
{
public:
    NoteGenerators (Parameters& parameters, dsp::DawSyncHandler& dawSyncHandler, int layer);

    void prepare (double sampleRate, int maximumBlockSize);
    /** Rewrites the block's MIDI through both generators. */
    void process (juce::MidiBuffer& midi, int numSamples);
    /** The arpeggiator starts afresh and every chord ends. */
    void reset();
    bool chordsBeforeArp() const noexcept;
    /** Neither generator holds a key or has a note to send. */
    bool isQuiet() const noexcept;

    /** The played key (note, channel) a note reaching the voices comes from: a note of the arpeggiator or
        the chord generator maps back through them, in the order they run, to the key that produced it;
        any other note is its own key. */
    std::pair<int, int> resolveSourceNote (int channel, int note, bool isNoteOn);
    /** Rewrites a note of the arpeggiator's output into the note that drove it. */
    void mapSourceFromArp (midi::Note& note, bool isNoteOn);

    midi::Arp& getArp() noexcept { return arp; }
    midi::Chords& getChords() noexcept { return chords; }

private:
    void mapSourceFromChords (midi::Note& note, bool isNoteOn);

    enum Binding
    {
        ChordPosition,
        numBindings
    };

    inline static const std::array<BindingRow, numBindings> bindingRows { {
        { ChordPosition, parameter::ids::chords::Position },
    } };

    /** The last arpeggiated note-on and its key, kept for the note-off that may come in a later block. */
    struct ArpMapping
    {
        midi::Note generated;
        midi::Note source;
        int useCount = 0;
        bool valid = false;
    };

    midi::Arp arp;
    midi::Chords chords;
    ArpMapping arpMapping;
    const std::array<ParameterBase*, numBindings> bindings;
};
} // namespace torvane::synth
