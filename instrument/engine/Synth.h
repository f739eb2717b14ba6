#pragma once

#include "Arpeggiator.h"
#include "ChordGenerator.h"
#include "EngineBinding.h"
#include "FilterLanes.h"
#include "LayerLadders.h"
#include "ModulationDestinations.h"
#include "ModulationSource.h"
#include "MpeInstrument.h"
#include "NoiseGenerator.h"
#include "OscillatorLanes.h"
#include "PatchListener.h"
#include "Vintage.h"
#include "WheelMod.h"
#include "fx/Chorus.h"
#include "fx/Compressor.h"
#include "fx/Delay.h"
#include "fx/Distortion.h"
#include "fx/FilterFx.h"
#include "fx/PhaserFx.h"
#include "fx/Reverb.h"
#include "fx/Tremolo.h"

#include <KV_Shared_Lib/utils/KV_AtomicWrapper.h>
#include <constants/ParameterIds.h>
#include <dsp/ControlLaws.h>
#include <midi/Note.h>
#include <parameters/Parameters.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class GlobalTuningProvider;

namespace torvane
{
class InstanceSettings;
class UserSettings;
class ParameterBase;

namespace dsp
{
    class DawSyncHandler;
}
} // namespace torvane

namespace torvane::synth
{
class Sound;
class Voice;

/** One sound layer: ten voices with their note handling (Poly, Mono and Legato, unison, voice search and
    stealing), the layer's modulation sources (LFO, wheel modulation, noise, vintage spread, expression),
    the layer gain that solos, the fades around patch loads, and the effect chain. The processor builds
    one for layer A and one for layer B and renders them into the same output. */
class Synth : public juce::Synthesiser, public MpeInstrument::Listener, public PatchListener
{
public:
    static constexpr int numVoices = 10;
    static constexpr int initialPolyphony = 5;
    static constexpr double layerGainRampTime = 0.05;
    static constexpr double fadeOutTime = 0.013;
    static constexpr double fadeInTime = 0.5;
    static constexpr float levelScale = dsp::levelTravelScale;
    static constexpr int midiCopyBytes = 2048;
    static constexpr int minimumRenderSubdivision = 32;
    /** Held notes are unique by note and channel, so this many never reallocate. */
    static constexpr size_t maximumHeldNotes = 128 * 16;

    enum class FadeState
    {
        Idle,
        FadingOut,
        Silent,
        FadingIn
    };

    static constexpr std::uint8_t fadeOutRequest = 1;
    static constexpr std::uint8_t fadeInRequest = 2;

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
    void updateMpeMode();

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

    void handleNoteOnMono (int channel, int note, float velocity);
    void handleNoteOnLegato (int channel, int note, float velocity);
    void clearHeldNotes();

    /** The played key (note, channel) whose expression a note reaching the voices carries: a note of
        the arpeggiator or the chord generator maps back through them, in the order they run, to the key
        that produced it; any other note is its own key. */
    std::pair<int, int> resolveExpressionSourceNote (int channel, int note, bool isNoteOn);
    /** Rewrites a note of the arpeggiator's output into the note that drove it. */
    void mapExpressionSourceFromArp (midi::Note& note, bool isNoteOn);

    // MPE callbacks.
    void notePressureChanged (juce::MPENote note) override;
    void notePitchbendChanged (juce::MPENote note) override;
    void noteTimbreChanged (juce::MPENote note) override;

    //==================================================================================================
    // State, for the processor's neighbours and for tests.
    int getLayerNumber() const noexcept { return layerNumber; }
    int getPolyphony() const noexcept { return polyphony.load(); }
    int getPolyMode() const noexcept { return polyMode.load(); }
    bool isUnison() const noexcept { return unison.load(); }
    int getPortaGliss() const noexcept { return portaGliss.load(); }
    int getRoundRobinIndex() const noexcept { return roundRobinIndex; }
    const std::vector<midi::Note>& getHeldNotes() const noexcept { return heldNotes; }
    FadeState getFadeState() const noexcept { return fadeState; }
    /** A load's fade is asked for or still running (audio thread). */
    bool isFading() const noexcept { return fadeState != FadeState::Idle || fadeRequests.load() != 0; }
    float getFadeGain() const noexcept { return fadeGain; }
    bool isResetRequested() const noexcept { return resetRequest.load(); }
    Voice* getTorvaneVoice (int index) const;

    dsp::Vintage& getVintage() noexcept { return vintage; }
    dsp::WheelMod& getWheelMod() noexcept { return wheelMod; }
    MpeInstrument& getMpeInstrument() noexcept { return mpeInstrument; }
    ModulationSource& getExpression() noexcept { return expression; }
    midi::Arp& getArp() noexcept { return arp; }
    midi::Chords& getChords() noexcept { return chords; }
    const juce::AudioBuffer<float>& getVoiceBuffer() const noexcept { return voiceBuffer; }
    /** Whether a block in which nothing sounds or moves may skip the work that would change nothing (on by
        default); tests turn it off to compare with the full path. */
    void setSkipsSilentBlocks (bool shouldSkip) noexcept { skipsSilentBlocks = shouldSkip; }
    /** True when the last block left the layer with nothing to sound: the next ones skip their work until
        MIDI, a setting or a request comes. */
    bool isResting() const noexcept { return resting; }
    /** The unit a slot value selects (1 chorus .. 6 compressor), or null for none. */
    dsp::MasterFxBase* getSlotEffect (int type) noexcept;
    dsp::FilterFx& getFilterFx() noexcept { return filterFx; }
    dsp::Delay& getDelay() noexcept { return delay; }
    /** Its preset guard is set by whoever restores a whole state. */
    dsp::Reverb& getReverb() noexcept { return reverb; }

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
    /** juce::Synthesiser's split of a block at its MIDI events, up to the ladders of the last stretch. */
    void renderUpToLastLadders (const juce::MidiBuffer& midi, int numSamples);
    /** renderVoices' halves: up to the ladders (filling ladderWork), and from them on. */
    void renderVoicesUpToLadders (int startSample, int numSamples);
    void renderVoicesFromLadders (juce::AudioBuffer<float>& output, int startSample, int numSamples);

    /** Calls `fn` with each of the first `count` voices that plays the MPE note `noteID`. */
    template <typename Fn>
    void forEachVoiceOfNote (std::uint16_t noteID, int count, Fn&& fn) const;

    /** Reads a parameter's raw value once per block and calls its function when the value moved. */
    struct Watcher
    {
        std::atomic<float>* raw = nullptr;
        std::function<void (float)> function;
        float lastValue = 0.0f;

        bool wouldFire() const noexcept;
        void check();
    };

    enum Binding
    {
        LayerMode,
        VintageAmount,
        Polyphony,
        PortaGliss,
        Slot1Type,
        Slot1Switch,
        Slot2Type,
        Slot2Switch,
        DelaySwitch,
        ReverbSwitch,
        ChordPosition,
        SourceMix,
        WheelFreq1,
        WheelFreq2,
        WheelPulseWidth1,
        WheelPulseWidth2,
        WheelFilter,
        LfoInitialAmount,
        LfoFrequency,
        LfoSawtooth,
        LfoTriangle,
        LfoSquare,
        LfoSampleAndHold,
        LfoSampleAndHoldRate,
        LfoSync,
        numBindings
    };

    // Resolved once for the layer; the effect switches exist once per layer under two IDs.
    inline static const std::array<BindingRow, numBindings> bindingRows { {
        { LayerMode, parameter::ids::layers::Mode },
        { VintageAmount, parameter::ids::voicing::Vintage },
        { Polyphony, parameter::ids::voicing::Polyphony },
        { PortaGliss, parameter::ids::voicing::PortaGliss },
        { Slot1Type, parameter::ids::fx::Slot1 },
        { Slot1Switch, parameter::ids::fx::Slot1EnableA, &parameter::ids::fx::Slot1EnableB },
        { Slot2Type, parameter::ids::fx::Slot2 },
        { Slot2Switch, parameter::ids::fx::Slot2EnableA, &parameter::ids::fx::Slot2EnableB },
        { DelaySwitch, parameter::ids::fx::DelayEnableA, &parameter::ids::fx::DelayEnableB },
        { ReverbSwitch, parameter::ids::fx::ReverbEnableA, &parameter::ids::fx::ReverbEnableB },
        { ChordPosition, parameter::ids::chords::Position },
        { SourceMix, parameter::ids::wheelmod::SourceMix },
        { WheelFreq1, parameter::ids::wheelmod::Freq1 },
        { WheelFreq2, parameter::ids::wheelmod::Freq2 },
        { WheelPulseWidth1, parameter::ids::wheelmod::PulseWidth1 },
        { WheelPulseWidth2, parameter::ids::wheelmod::PulseWidth2 },
        { WheelFilter, parameter::ids::wheelmod::Filter },
        { LfoInitialAmount, parameter::ids::lfo::InitialAmount },
        { LfoFrequency, parameter::ids::lfo::Frequency },
        { LfoSawtooth, parameter::ids::lfo::Sawtooth },
        { LfoTriangle, parameter::ids::lfo::Triangle },
        { LfoSquare, parameter::ids::lfo::Square },
        { LfoSampleAndHold, parameter::ids::lfo::SampleAndHold },
        { LfoSampleAndHoldRate, parameter::ids::lfo::SampleAndHoldRate },
        { LfoSync, parameter::ids::lfo::Sync },
    } };

    float value (Binding binding) const noexcept;
    juce::SynthesiserSound* getLayerSound() const;
    juce::MPENote findMpeNote (int channel, int note);
    void passMpeNote (Voice& voice, const juce::MPENote& note);
    void markMostRecentlyStarted (const Voice* started);
    void addHeldNote (int channel, int note, float velocity);
    /** Removes the first entry of the note on the channel; false when there was none. */
    bool removeHeldNote (int channel, int note);
    /** Stops every sounding voice; idle voices are already stopped and get no second notice. */
    void stopSoundingVoices (float velocity, bool allowTailOff);
    bool isLegatoGlide() const noexcept;

    void applyPolyphony (float newValue);
    void pollWatchers();
    void resetLayer();
    void updateLayerModulation();
    void feedMpeInstrument (bool noteOffs);
    void processEffects (int numSamples);
    void applyFade (int numSamples);
    float snapFade (float gain) const noexcept;
    /** The fade's gain and state one block on. */
    void stepFade (int numSamples) noexcept;

    /** Takes a block of a resting layer that no MIDI, setting or request disturbs: only the free-running
        clocks move, as the full path would move them. False (and the voices count the samples they slept
        meanwhile) when the block must run in full. */
    bool skipSilentBlock (const juce::MidiBuffer& midi, int numSamples);
    /** After a full block: would the next one, undisturbed, leave everything but the clocks as it is? */
    bool computeResting();
    bool isUndisturbed() const noexcept;
    void countSilentSamples();

    void mapExpressionSourceFromChords (midi::Note& note, bool isNoteOn);
    /** For the position and chord switches: the arpeggiator starts afresh and every chord ends. */
    void resetNoteGenerators();
    bool chordsBeforeArp() const noexcept;

    void polyModeChanged (float newValue);
    void unisonChanged (float newValue);
    void applyVoicingExclusion();
    void releaseRequestedMpeNotes();

    /** Poly mode and unison exclude each other, but each attachment is called inside its own parameter's
        listener lock: setting the other parameter there would take the two locks in opposite orders. The
        correction is made from a message of its own instead. */
    struct VoicingExclusion : juce::AsyncUpdater
    {
        explicit VoicingExclusion (Synth& owner) : synth (owner) {}
        ~VoicingExclusion() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { synth.applyVoicingExclusion(); }
        Synth& synth;
    };
    enum class VoicingCorrection
    {
        none,
        clearUnison,
        setLegato
    };

    Parameters& parameters;
    std::atomic<bool> resetRequest { false };
    GlobalTuningProvider& tuningProvider;
    juce::CachedValue<kelvra::AtomicWrapper<int>> soloedLayer;
    midi::Arp arp;
    midi::Chords chords;
    std::vector<midi::Note> heldNotes;
    std::vector<midi::Note> heldNotesCopy;
    dsp::Vintage vintage;
    int layerNumber;
    MpeInstrument mpeInstrument;
    juce::AudioBuffer<float> voiceBuffer;
    int maxBlockSize = 0;
    juce::dsp::Gain<float> layerGain;
    juce::CriticalSection stealLock;
    mutable juce::Array<juce::SynthesiserVoice*> stealCandidates;
    std::array<Voice*, numVoices> torvaneVoices {}; // owned by juce::Synthesiser, typed once

    // renderVoices' lists of runs, kept here: built on its stack they were set up anew every sub-block.
    std::array<dsp::oscillatorLanes::Run, dsp::oscillatorLanes::maximumRuns> oscillatorRuns;
    std::array<dsp::lanes::Rev12Run, numVoices> rev12Runs;
    std::array<dsp::lanes::Rev3Run, numVoices> rev3Runs;
    std::array<bool, numVoices> voicesAtLadders {};
    LadderWork ladderWork;

    // Between beginBlock and finishBlock: the sub-block, whether its last stretch waits on the ladders,
    // and the events to handle after it.
    bool blockOpen = false;
    bool lastStretchWaits = false;
    int blockStart = 0;
    int blockLength = 0;
    juce::MidiBufferIterator eventsLeft;
    juce::MidiBufferIterator eventsEnd;

    mutable int roundRobinIndex = 0;
    std::atomic<int> polyMode { 0 };
    std::atomic<int> polyphony { initialPolyphony };
    std::atomic<bool> unison { false };
    std::atomic<int> portaGliss { 0 };

    dsp::WheelMod wheelMod;
    dsp::NoiseGenerator noise;
    ModulationSource expression;
    const ModulationDestinations& modulationDestinations;
    std::array<std::atomic<float>, Parameters::numModDestinations>* publishedValues = nullptr;

    std::atomic<VoicingCorrection> pendingVoicingCorrection { VoicingCorrection::none };
    VoicingExclusion voicingExclusion { *this };
    std::unique_ptr<juce::ParameterAttachment> polyModeAttachment;
    std::unique_ptr<juce::ParameterAttachment> unisonAttachment;
    // Set where the synthesiser's lock is held; the MPE instrument's lock is taken first when rendering, so
    // its notes are released at the next render, outside that lock.
    std::atomic<bool> mpeReleaseRequest { false };
    Watcher portaGlissWatcher;
    Watcher polyphonyWatcher;
    Watcher arpEnableWatcher;
    Watcher chordsEnableWatcher;
    Watcher chordsPositionWatcher;
    juce::CachedValue<kelvra::AtomicWrapper<bool>> mpeSwitch;
    juce::CachedValue<kelvra::AtomicWrapper<bool>> roundRobinAllocation;

    dsp::Chorus chorus;
    dsp::PhaserFx phaser;
    dsp::FilterFx filterFx;
    dsp::Distortion distortion;
    dsp::Compressor compressor;
    dsp::Tremolo tremolo;
    dsp::Delay delay;
    dsp::Reverb reverb;

    std::atomic<std::uint8_t> fadeRequests { 0 };
    FadeState fadeState = FadeState::Idle;
    float fadeGain = 1.0f;
    float fadeStep = 0.0f;
    double fadeSampleRate = 44100.0;

    juce::MidiBuffer midiCopy;
    const std::array<ParameterBase*, numBindings> bindings;

    /** The last arpeggiated note-on and its key, kept for the note-off that may come in a later block. */
    struct ArpMapping
    {
        midi::Note generated;
        midi::Note source;
        int useCount = 0;
        bool valid = false;
    };

    ArpMapping arpMapping;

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
