#pragma once

#include "EngineBinding.h"
#include "GeneratedNoteTracker.h"
#include <dsp/DawSyncHandler.h>

#include <constants/ArpPatterns.h>
#include <constants/ParameterIds.h>

#include <midi/Note.h>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace torvane::midi
{
/** A layer's arpeggiator. While it is on it takes the note messages out of the layer's MIDI, keeps the
    keys that are held and writes in their place single notes stepped at a tempo-synced rate, ordered by
    mode, spread over octaves, gated by a rhythm pattern and a chance, with swing and gate length.

    Every emitted note is logged with the key that produced it (the tracker base), so that the layer can
    give the note that key's expression. Audio thread only, apart from construction and prepare. */
class Arp : public dsp::DawSyncHandler::Listener, public GeneratedNoteTracker<2048>
{
public:
    enum Mode
    {
        Up,
        Down,
        UpDown,
        Random,
        Assign
    };

    /** Beats per step of each rate choice, "1/1" to "1/32". */
    static constexpr std::array<float, 16> ArpRateValues { 4.0f,  3.0f,    8.0f / 3.0f, 2.0f,  1.5f,   4.0f / 3.0f,
                                                           1.0f,  0.75f,   2.0f / 3.0f, 0.5f,  0.375f, 1.0f / 3.0f,
                                                           0.25f, 0.1875f, 1.0f / 6.0f, 0.125f };

    /** The rhythm patterns live with the shared constants: the pattern texts read them too. */
    inline static const std::vector<std::vector<int>>& Patterns = utils::mappings::arp::Patterns;

    static constexpr size_t reservedKeys = 200;
    static constexpr int midiBytesPerSample = 64;

    struct State
    {
        int step = 0;
        int patternPosition = 0;
        int swingDelayRemaining = 0;
        int samplesToNextStep = 0;
        int samplesToNoteOff = -1;
        Note currentNote { -1, 0.0f, 1 };
        Note sourceNote { -1, 0.0f, 1 };
        bool swingToggle = false;
        bool noteSounding = false;
        bool delayedNoteOnPending = false;
        /** Held keys in press order, and the same keys by ascending note. */
        std::vector<Note> heldKeys; // std::vector: juce::Array frees its reserve on removal
        std::vector<Note> sortedKeys;
    };

    Arp (Parameters& parameters, dsp::DawSyncHandler& dawSyncHandler, int layer);
    ~Arp() override;

    /** Message thread, while no block renders. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Forgets the held keys and the running step without sending any note-off: the caller releases
        the voices itself. */
    void reset();

    /** Replaces `midi` with the arpeggiator's output for one sub-block. */
    void renderNextBlock (juce::MidiBuffer& midi, int numSamples);

    /** Rebuilds the sorted keys after the held keys changed; ends the sounding note once none remain. */
    void updateHeldNotes();

    const State& getState() const noexcept { return state; }
    bool isEnabled() const noexcept;

private:
    enum Binding
    {
        Enable,
        Rate,
        Octave,
        Swing,
        GateLength,
        ArpMode,
        Pattern,
        Chance,
        numBindings
    };

    inline static const std::array<synth::BindingRow, numBindings> bindingRows { {
        { Enable, parameter::ids::arp::Enable },
        { Rate, parameter::ids::arp::Rate },
        { Octave, parameter::ids::arp::Octave },
        { Swing, parameter::ids::arp::Swing },
        { GateLength, parameter::ids::arp::GateLength },
        { ArpMode, parameter::ids::arp::Mode },
        { Pattern, parameter::ids::arp::Pattern },
        { Chance, parameter::ids::arp::Chance },
    } };

    float value (Binding binding) const noexcept { return bindings[static_cast<size_t> (binding)]->getEngineValue(); }
    void removeKey (int note, int channel);
    void clearRunningState();
    void runSteps (int numSamples);
    struct StepTiming
    {
        int stepLength = 1;
        int swingDelay = 0;
        int gate = 0;
        int swungGate = 0;
        int octaves = 1;
    };

    void step (int position, const StepTiming& timing);
    const Note& chooseKey (int index) const;
    void emitNoteOn (int position);
    void emitNoteOff (int position);

    Parameters& parameters;
    dsp::DawSyncHandler& dawSyncHandler;
    State state;
    juce::MidiBuffer output;
    float sampleRate = 44100.0f;
    int layer;
    const std::array<ParameterBase*, numBindings> bindings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Arp)
};
} // namespace torvane::midi
