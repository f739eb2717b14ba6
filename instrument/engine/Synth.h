#pragma once

#include "ExpressionFront.h"
#include "LayerEffects.h"
#include "LayerFade.h"
#include "LayerLadders.h"
#include "LayerModulation.h"
#include "LayerRender.h"
#include "MpeInstrument.h"
#include "NoteGenerators.h"
#include "ParameterWatcher.h"
#include "PatchListener.h"
#include "PlayModes.h"
#include "VoicePool.h"

#include <KV_Shared_Lib/utils/KV_AtomicWrapper.h>
#include <midi/Note.h>
#include <parameters/Parameters.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

class GlobalTuningProvider;

namespace torvane
{
class InstanceSettings;
class UserSettings;

namespace dsp
{
    class DawSyncHandler;
}
} // namespace torvane

namespace torvane::synth
{
class Sound;
class Voice;

/** One sound layer, as the processor sees it: the juce::Synthesiser that owns the voices, wired to the
    parts that do the work - the voice pool and its allocation (VoicePool), the play modes over the held
    keys (PlayModes), the modulation sources (LayerModulation), the expression and MPE front
    (ExpressionFront), the arpeggiator and chord generator (NoteGenerators), the render around the
    shared filter ladders (LayerRender), the effect chain (LayerEffects) and the fades around patch loads
    (LayerFade). The layer gain that solos and the silent path that skips a resting layer's blocks are
    its own. The processor builds one for layer A and one for layer B and renders them into the same
    output. */
class Synth : public juce::Synthesiser, public MpeInstrument::Listener, public PatchListener
{
public:
    static constexpr int numVoices = VoicePool::numVoices;
    static constexpr int initialPolyphony = VoicePool::initialPolyphony;
    static constexpr double layerGainRampTime = 0.05;
    static constexpr double fadeOutTime = LayerFade::fadeOutTime;
    static constexpr double fadeInTime = LayerFade::fadeInTime;
    static constexpr int minimumRenderSubdivision = LayerRender::minimumRenderSubdivision;

    using FadeState = LayerFade::State;

    Synth (Parameters& parameters, dsp::DawSyncHandler& dawSyncHandler, InstanceSettings& instanceSettings,
           UserSettings& userSettings, const ModulationDestinations& modulationDestinations, Parameters::Enums::Layer layer,
           GlobalTuningProvider& tuningProvider);
    ~Synth() override;

    //==================================================================================================
    // Processor-facing calls.
    void prepare (const juce::dsp::ProcessSpec& spec);
    /** Renders one sub-block of this layer's MIDI and adds it into output from startSample on. */
    void renderNextBlock (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, int startSample, int numSamples);
    /** renderNextBlock in two halves around the voices' filter ladders of the sub-block's last stretch, so
        that the processor can run both layers' ladders in one pass. beginBlock does all the work before
        them and returns the runs that wait; once those have run, finishBlock does the rest and adds the
        layer's sound into output. The layer's lock is held from one to the other, so no other thread
        sees a voice halfway, and `midi` must stay as it is until then. The caller keeps the FPU's
        denormal mode across both, as the processor's block does. */
    const LadderWork& beginBlock (juce::MidiBuffer& midi, int startSample, int numSamples);
    void finishBlock (juce::AudioBuffer<float>& output);
    /** Follows the instance's MPE setting; the processor calls it once per sub-block. */
    void updateMpeMode() { expressionFront.updateMpeMode(); }

    /** A patch load starts: fade out (message thread). */
    void prePatchChange (kelvra::vorn::PatchManager*) override;
    /** A layer was loaded: reset and fade in when it is this one (message thread). */
    void layerPatchChanged (int layer) override;
    /** The patch is current: a layer the patch held no node for fades back in as it was. */
    void patchChanged (kelvra::vorn::PatchManager*) override;

    //==================================================================================================
    // Note handling (audio thread, under the synthesiser's lock).
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    void allNotesOff (int midiChannel, bool allowTailOff) override;
    void handlePitchWheel (int midiChannel, int wheelValue) override;
    void handleController (int midiChannel, int controllerNumber, int controllerValue) override;
    void handleChannelPressure (int midiChannel, int channelPressureValue) override;

    void handleNoteOnMono (int channel, int note, float velocity) { playModes.noteOnMono (channel, note, velocity); }
    void handleNoteOnLegato (int channel, int note, float velocity) { playModes.noteOnLegato (channel, note, velocity); }
    void clearHeldNotes();

    /** The played key (note, channel) whose expression a note reaching the voices carries: a note of
        the arpeggiator or the chord generator maps back through them, in the order they run, to the key
        that produced it; any other note is its own key. */
    std::pair<int, int> resolveExpressionSourceNote (int channel, int note, bool isNoteOn)
    {
        return generators.resolveSourceNote (channel, note, isNoteOn);
    }
    /** Rewrites a note of the arpeggiator's output into the note that drove it. */
    void mapExpressionSourceFromArp (midi::Note& note, bool isNoteOn) { generators.mapSourceFromArp (note, isNoteOn); }

    // MPE callbacks.
    void notePressureChanged (juce::MPENote note) override { expressionFront.notePressureChanged (note); }
    void notePitchbendChanged (juce::MPENote note) override { expressionFront.notePitchbendChanged (note); }
    void noteTimbreChanged (juce::MPENote note) override { expressionFront.noteTimbreChanged (note); }

    //==================================================================================================
    // State, for the processor's neighbours and for tests.
    int getLayerNumber() const noexcept { return layerNumber; }
    int getPolyphony() const noexcept { return voicePool.getPolyphony(); }
    int getPolyMode() const noexcept { return voicePool.getPolyMode(); }
    bool isUnison() const noexcept { return voicePool.isUnison(); }
    int getRoundRobinIndex() const noexcept { return voicePool.getRoundRobinIndex(); }
    const std::vector<midi::Note>& getHeldNotes() const noexcept { return playModes.getHeldNotes(); }
    FadeState getFadeState() const noexcept { return fade.getState(); }
    /** A load's fade is asked for or still running (audio thread). */
    bool isFading() const noexcept { return fade.getState() != FadeState::Idle || fade.hasRequests(); }
    float getFadeGain() const noexcept { return fade.getGain(); }
    bool isResetRequested() const noexcept { return resetRequest.load(); }
    Voice* getTorvaneVoice (int index) const { return voicePool.get (index); }

    dsp::Vintage& getVintage() noexcept { return modulation.getVintage(); }
    dsp::WheelMod& getWheelMod() noexcept { return modulation.getWheelMod(); }
    MpeInstrument& getMpeInstrument() noexcept { return expressionFront.getMpeInstrument(); }
    ModulationSource& getExpression() noexcept { return modulation.getExpression(); }
    midi::Arp& getArp() noexcept { return generators.getArp(); }
    midi::Chords& getChords() noexcept { return generators.getChords(); }
    const juce::AudioBuffer<float>& getVoiceBuffer() const noexcept { return voiceBuffer; }
    /** Whether a block in which nothing sounds or moves may skip the work that would change nothing (on by
        default); tests turn it off to compare with the full path. */
    void setSkipsSilentBlocks (bool shouldSkip) noexcept { skipsSilentBlocks = shouldSkip; }
    /** True when the last block left the layer with nothing to sound: the next ones skip their work until
        MIDI, a setting or a request comes. */
    bool isResting() const noexcept { return resting; }
    dsp::FilterFx& getFilterFx() noexcept { return effects.getFilterFx(); }
    /** Its preset guard is set by whoever restores a whole state. */
    dsp::Reverb& getReverb() noexcept { return effects.getReverb(); }

protected:
    juce::SynthesiserVoice* findFreeVoice (juce::SynthesiserSound* sound, int midiChannel, int midiNoteNumber,
                                           bool stealIfAllBusy) const override;
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* sound, int midiChannel, int midiNoteNumber) const override;
    void handleMidiEvent (const juce::MidiMessage& message) override;
    /** Every voice's work before its filter ladder, then the ladders of the layer's voices side by side,
        then every voice's work after it. */
    void renderVoices (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

private:
    /** What the parts ask of the synthesiser: starting and stopping its voices, and its MIDI handling
        between the stretches of a block. */
    struct Host : PlayModes::VoiceControl, LayerRender::EventHandler
    {
        explicit Host (Synth& owner) : synth (owner) {}
        juce::SynthesiserSound* getLayerSound() const override;
        void start (Voice& voice, juce::SynthesiserSound* sound, int channel, int note, float velocity) override;
        void stop (Voice& voice, float velocity, bool allowTailOff) override;
        void handleEvent (const juce::MidiMessage& message) override { synth.handleMidiEvent (message); }
        Synth& synth;
    };

    void pollWatchers();
    void resetLayer();
    /** Ends every held key and sounding voice, for controllers 120 and 123 and a panic. */
    void stopEverything (bool allowTailOff);

    /** Takes a block of a resting layer that no MIDI, setting or request disturbs: only the free-running
        clocks move, as the full path would move them. False (and the voices count the samples they slept
        meanwhile) when the block must run in full. */
    bool skipSilentBlock (const juce::MidiBuffer& midi, int numSamples);
    /** After a full block: would the next one, undisturbed, leave everything but the clocks as it is? */
    bool computeResting();
    bool isUndisturbed() const noexcept;
    void countSilentSamples();
    float soloGain() const noexcept;

    Parameters& parameters;
    GlobalTuningProvider& tuningProvider;
    const int layerNumber;
    std::atomic<bool> resetRequest { false };
    juce::CachedValue<kelvra::AtomicWrapper<int>> soloedLayer;

    NoteGenerators generators;
    LayerModulation modulation;
    VoicePool voicePool;
    ExpressionFront expressionFront;
    Host host { *this };
    PlayModes playModes;
    LayerRender layerRender;
    LayerEffects effects;
    LayerFade fade;

    juce::AudioBuffer<float> voiceBuffer;
    int maxBlockSize = 0;
    juce::dsp::Gain<float> layerGain;

    // Between beginBlock and finishBlock.
    bool blockOpen = false;
    int blockStart = 0;
    int blockLength = 0;

    // The arpeggiator and the chord generator take over the held keys.
    ParameterWatcher arpEnableWatcher;
    ParameterWatcher chordsEnableWatcher;
    ParameterWatcher chordsPositionWatcher;

    // The silent path: whether the layer rests, what it saw when it came to rest, and the samples its voices
    // slept through since then without counting them.
    static constexpr int maximumSilentSamples = 1 << 30;
    bool skipsSilentBlocks = true;
    bool resting = false;
    std::uint64_t restingChangeCount = 0;
    bool restingMpe = false;
    int silentSamples = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Synth)
};
} // namespace torvane::synth
