#pragma once

#include "EngineBinding.h"
#include "ModulationSource.h"
#include "OscTorvane.h"
#include "PolyModSource.h"
#include "Rev12Vcf.h"
#include "Rev3Vcf.h"
#include "VcaTorvane.h"
#include "VoicePanner.h"
#include <xmod/VoiceListener.h>

#include "GlobalTuningProvider.h"
#include <KV_Shared_Lib/midi/KV_MidiNumbers.h>
#include <KV_Shared_Lib/utils/KV_AtomicWrapper.h>
#include <constants/ParameterIds.h>
#include <dsp/ControlLaws.h>
#include <dsp/LinearRamp.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace torvane
{
class InstanceSettings;
class Parameters;
class ParameterBase;
class XmoddedParameterPoly;

namespace dsp
{
    class NoiseGenerator;
    struct WheelMod;
    class Vintage;
} // namespace dsp
} // namespace torvane

namespace torvane::synth
{
class Sound;
class Synth;

/** One of a layer's ten voices: two oscillators, the layer's noise, a three-input mixer, one of two filter
    models with its envelope, the amplifier envelope and gain, glide, unison detune and a stereo panner.
    Reads its settings once per render call, each per-voice X-Mod parameter from its own voice slot, and
    adds its stereo output into the layer's voice buffer. */
class Voice : public juce::SynthesiserVoice, public GlobalTuningProvider::Listener, public VoiceEventSource
{
public:
    /** Told when a voice starts a note, releases it with a tail, and stops sounding. */
    using Listener = VoiceListener;

    using ListenerListType = juce::ListenerList<Listener, juce::Array<Listener*, juce::DummyCriticalSection>>;

    static constexpr int numVoices = 10;
    static constexpr float levelScale = dsp::levelTravelScale;
    static constexpr float mixerRampTime = 0.0005f;
    static constexpr float oscillatorGainDecibels = -3.0f;
    static constexpr float noiseGainDecibels = -6.0f;
    static constexpr float minimumNoiseGain = 0.001f;
    static constexpr float pitchWheelScale = 1.0f / kelvra::midi::fourteenBitCentre;
    static constexpr int defaultBendRange = 12;
    /** Below this resonance an idle model's state is cleared: Rev1/2 compares its control, Rev3 its
        curved value. */
    static constexpr float rev12ClearResonance = 0.64f;
    static constexpr float rev3ClearResonance = 0.62f;

    Voice (int voiceIndex, Parameters& parameters, dsp::WheelMod& wheelMod, InstanceSettings& instanceSettings,
           dsp::NoiseGenerator& noise, const ModulationDestinations& destinations, int layer);
    ~Voice() override;

    //==================================================================================================
    /** Binds the parameters of the sound's layer; a null sound changes nothing. */
    void setSound (const Sound* sound);

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newValue) override;
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** Where renderUpToLadder left a voice: done for this block, or waiting for its filter ladder
        (which the layer runs for several voices side by side), or with no ladder to run. */
    enum class Stage
    {
        done,
        rev12Ladder,
        rev3Ladder,
        afterLadder
    };

    /** renderNextBlock in two halves around the filter ladder. Run in voice order, the halves keep
        every voice's order of work and of calls into the shared wheel modulation and noise. */
    Stage renderUpToLadder (juce::AudioBuffer<float>& output, int startSample, int numSamples);
    void renderFromLadder (juce::AudioBuffer<float>& output, int startSample, int numSamples);

    /** renderUpToLadder in two parts around the oscillators whose pitch and width hold for the block,
        which the layer runs for several voices side by side. renderUpToSources prepares the block and
        tells whether the voice's sources sound in it; beginHeldOscillators then writes the held
        oscillators' runs (at most two) and returns their count; once they have run, renderFromSources
        generates the other oscillators and goes on to the ladder. The held oscillators make no call
        into the shared wheel modulation or noise, so running them early keeps every voice's order. */
    bool renderUpToSources (int numSamples);
    int beginHeldOscillators (dsp::oscillatorLanes::Run* runs, int startSample, int numSamples) noexcept;
    Stage renderFromSources (int startSample, int numSamples);
    /** True when renderUpToSources would change nothing but the count of samples slept: no note, and the
        voice asleep or out of use. Such blocks may then be counted in one call of any length. */
    bool isResting() const noexcept;

    /** Ends the note: clears the published values this voice wrote last, the note and tells the listeners. */
    void voiceStopped();

    void notePressureChanged (const juce::MPENote& note);

    /** Sets a gain to the clamped sum of a destination's expression modulation and base. */
    void handleGainModulation (juce::dsp::Gain<float>& gain, float modulationAmount, float base) const;

    void globalTuningInfoChanged (GlobalTuningProvider::Info info) override;

    //==================================================================================================
    /** Sizes every part for a rate and largest block (the layer's prepare). */
    void prepare (double sampleRate, int maxBlockSize);

    /** Layer reset: silent and free at once; the next note does not glide. A voice that was sounding
        tells its listeners it stopped. */
    void resetSilently() noexcept;

    /** Polyphony cut (and a voice Mono leaves out): envelopes idle and the voice stopped, with its notices. */
    void silenceAtOnce() noexcept;

    /** Gives the layer's vintage to every part that spreads with it and joins the envelopes to it. */
    void attachVintage (dsp::Vintage& vintage);
    void detachVintage();

    //==================================================================================================
    // Note-handling state (the layer synthesiser reads and writes these).
    int getVoiceIndex() const noexcept { return voiceIndex; }
    int getLastStartedNote() const noexcept { return lastStartedNote; }
    void setLastStartedNote (int note) noexcept { lastStartedNote = note; }

    bool retrigger = false;
    bool firstBlock = false;
    bool firstExpression = false;
    std::atomic<bool> mostRecentlyStarted { false };
    std::uint16_t mpeNoteId = 0;
    float mpeNoteBend = 0.0f;
    float wheelBend = 0.0f;
    std::array<int, 2> bendRanges { defaultBendRange, defaultBendRange }; // upper, lower

    bool isMpeEnabled() const noexcept { return mpeSwitch.get(); }
    /** Both oscillators' pitch offset from the wheel bend and the MPE note bend. */
    void applyPitchOffset() noexcept;

    /** Jumps the glide to a note: no glide, last started note := note. */
    void jumpGlideTo (int note) noexcept;
    /** Moves a sounding voice to the key (note, channel) without restart (legato): glides at the current
        rate. The voice then answers to that key's release, not to the one it started on. */
    void glideTo (int note, int channel) noexcept;
    /** True while the voice sounds the key: the one it started on, or the one a legato move took it to. */
    bool soundsKey (int channel, int note) const noexcept;
    bool isGlideInitialised() const noexcept { return glideInitialised; }
    float getGlidePitch() const noexcept { return glide.current; }
    float getGlideTarget() const noexcept { return glide.target; }

    ModulationSource& getExpression() noexcept { return expression; }

    /** Adding a listener that is already there changes nothing. Not while a block renders. */
    void addListener (Listener* listener) override { listeners.add (listener); }
    void removeListener (Listener* listener) override { listeners.remove (listener); }
    const ListenerListType& getListeners() const noexcept { return listeners; }

    //==================================================================================================
    // The voice's building blocks, reachable for tests and the layer.
    dsp::Oscillator& getOscillator (int index) noexcept { return index == 0 ? oscillator1 : oscillator2; }
    dsp::Rev12Vcf& getRev12Filter() noexcept { return rev12Filter; }
    dsp::Rev3Vcf& getRev3Filter() noexcept { return rev3Filter; }
    dsp::Vca& getAmplifierEnvelope() noexcept { return amplifierEnvelope; }
    const dsp::PolyModSource& getPolyModSource() const noexcept { return polyModSource; }
    dsp::VoicePanner& getPanner() noexcept { return panner; }
    float getUnisonDetuneFactor() const noexcept { return unisonDetuneFactor; }
    bool isUsingRev12Filter() const noexcept { return filterChoiceRev12; }
    float getGlideTime() const noexcept { return glideTime; }

    /** The unison detune factor of a voice index: 0 for voices 0 and 1, then +-0.25 .. +-0.75. */
    static float unisonDetuneFor (int voiceIndex, bool unisonActive) noexcept;

private:
    /** The glided note's ramp. */
    using GlideRamp = dsp::LinearRamp;

    enum PolyBinding
    {
        Osc1Freq,
        Osc1PulseWidth,
        MixerOsc1Level,
        Osc2Freq,
        Osc2Fine,
        Osc2PulseWidth,
        MixerOsc2Level,
        MixerNoiseLevel,
        FilterCutoff,
        FilterResonance,
        FilterKeyboard,
        FilterAttack,
        FilterDecay,
        FilterSustain,
        FilterRelease,
        FilterEnvAmount,
        PolyModVolume,
        PolyModOsc2Amount,
        AmplifierAttack,
        AmplifierDecay,
        AmplifierSustain,
        AmplifierRelease,
        LayerVolume,
        numPolyBindings
    };

    // Resolved once for the voice's layer; a row out of place or an ID that does not resolve throws.
    inline static const std::array<BindingRow, numPolyBindings> polyBindingRows { {
        { Osc1Freq, parameter::ids::osc1::Frequency },
        { Osc1PulseWidth, parameter::ids::osc1::PulseWidth },
        { MixerOsc1Level, parameter::ids::mixer::Osc1Level },
        { Osc2Freq, parameter::ids::osc2::Frequency },
        { Osc2Fine, parameter::ids::osc2::Fine },
        { Osc2PulseWidth, parameter::ids::osc2::PulseWidth },
        { MixerOsc2Level, parameter::ids::mixer::Osc2Level },
        { MixerNoiseLevel, parameter::ids::mixer::NoiseLevel },
        { FilterCutoff, parameter::ids::filter::Cutoff },
        { FilterResonance, parameter::ids::filter::Resonance },
        { FilterKeyboard, parameter::ids::filter::Keyboard },
        { FilterAttack, parameter::ids::filter::Attack },
        { FilterDecay, parameter::ids::filter::Decay },
        { FilterSustain, parameter::ids::filter::Sustain },
        { FilterRelease, parameter::ids::filter::Release },
        { FilterEnvAmount, parameter::ids::filter::EnvelopeAmount },
        { PolyModVolume, parameter::ids::polymod::FiltEnvAmount },
        { PolyModOsc2Amount, parameter::ids::polymod::Osc2Amount },
        { AmplifierAttack, parameter::ids::amplifier::Attack },
        { AmplifierDecay, parameter::ids::amplifier::Decay },
        { AmplifierSustain, parameter::ids::amplifier::Sustain },
        { AmplifierRelease, parameter::ids::amplifier::Release },
        { LayerVolume, parameter::ids::controls::Volume },
    } };

    enum Binding
    {
        LayersPanA,
        LayersPanB,
        PanMode,
        PanSpread,
        OctaveTranspose,
        PitchBendLower,
        PitchBendUpper,
        Osc1Sawtooth,
        Osc1Square,
        Osc1Sync,
        Osc2Sawtooth,
        Osc2Square,
        Osc2Triangle,
        Osc2LowFreq,
        Osc2KeyboardTracking,
        ControlsDetune,
        ControlsGlide,
        FilterRev,
        PolyModFilter,
        PolyModFreq1,
        PolyModPulseWidth1,
        ControlsUnison,
        ControlsPolyMode,
        ControlsPoly,
        ControlsPortaGliss,
        FilterQComp,
        numBindings
    };

    // Resolved once for the voice's layer; a row out of place or an ID that does not resolve throws.
    inline static const std::array<BindingRow, numBindings> bindingRows { {
        { LayersPanA, parameter::ids::layers::PanA },
        { LayersPanB, parameter::ids::layers::PanB },
        { PanMode, parameter::ids::controls::PanMode },
        { PanSpread, parameter::ids::controls::PanSpread },
        { OctaveTranspose, parameter::ids::controls::OctaveTranspose },
        { PitchBendLower, parameter::ids::controls::PitchBendLower },
        { PitchBendUpper, parameter::ids::controls::PitchBendUpper },
        { Osc1Sawtooth, parameter::ids::osc1::Sawtooth },
        { Osc1Square, parameter::ids::osc1::Square },
        { Osc1Sync, parameter::ids::osc1::Sync },
        { Osc2Sawtooth, parameter::ids::osc2::Sawtooth },
        { Osc2Square, parameter::ids::osc2::Square },
        { Osc2Triangle, parameter::ids::osc2::Triangle },
        { Osc2LowFreq, parameter::ids::osc2::LowFrequency },
        { Osc2KeyboardTracking, parameter::ids::osc2::KeyboardTracking },
        { ControlsDetune, parameter::ids::voicing::Detune },
        { ControlsGlide, parameter::ids::voicing::Glide },
        { FilterRev, parameter::ids::filter::Rev },
        { PolyModFilter, parameter::ids::polymod::Filter },
        { PolyModFreq1, parameter::ids::polymod::Freq1 },
        { PolyModPulseWidth1, parameter::ids::polymod::PulseWidth1 },
        { ControlsUnison, parameter::ids::voicing::Unison },
        { ControlsPolyMode, parameter::ids::voicing::PolyMode },
        { ControlsPoly, parameter::ids::voicing::Polyphony },
        { ControlsPortaGliss, parameter::ids::voicing::PortaGliss },
        { FilterQComp, parameter::ids::filter::QComp },
    } };

    /** Calls the listeners first to last without copying the list; a listener may remove itself. */
    template <typename Callback>
    void callListeners (Callback&& callback)
    {
        const auto& list = listeners.getListeners();

        for (int i = 0; i < list.size();)
        {
            auto* listener = list.getUnchecked (i);
            callback (*listener);

            if (i < list.size() && list.getUnchecked (i) == listener)
                ++i;
        }
    }

    float perVoice (PolyBinding binding) const noexcept;
    float value (Binding binding) const noexcept;

    void renderSettings();

    // The sections of renderSettings, in the order it runs them.
    using ModValues = std::array<float, numModDestinations>;
    void renderOscillatorSettings (const ModValues& m);
    void renderVoicingSettings();
    void renderFilterSettings (const ModValues& m);
    void renderPolyModSettings (const ModValues& m);
    void renderGlideSettings();
    void updateGlideTiming() noexcept;
    void advanceIdleFilter (dsp::VcfBase& model, int numSamples) noexcept;
    void advanceGains (int numSamples) noexcept;
    bool gainsSmoothing() const noexcept;
    void renderPanner (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;
    /** A voice without a note: the panner's ramps run on silence. */
    void renderSilentPanner (int numSamples) noexcept;

    /** The settings, expression, glide and pitch a block starts with. */
    void prepareBlock (int numSamples);
    /** The block's note pitch (octave, glide, unison detune, keyboard curve) into the oscillators, the
        panner and the filters' keyboard tracking. */
    void renderPitch (int numSamples) noexcept;
    /** Oscillators (those not already run held) and noise through their mixer gains into `mix`. */
    void renderSources (int startSample, int numSamples);
    /** What a voice without a note advances: the filter models' envelopes and cutoff smoothing, the gains. */
    void advanceIdle (int numSamples) noexcept;
    /** Without a note, nothing would move if the settings stayed: envelopes idle, every ramp arrived. */
    bool isStill() const noexcept;
    /** Leaves dormancy: the skipped idle blocks are caught up at once. */
    void wake();
    /** Mono without unison plays voice 0 alone. */
    bool isExcludedByMono() const noexcept;
    float envelopeFactorFor (const dsp::VcfBase& model) const noexcept;

    Parameters& parameters;
    int voiceIndex;
    int layer;
    int lastStartedNote = -1;
    int legatoChannel = 0; // 0 while the voice sounds the channel it started on

    std::unique_ptr<float[]> mixStorage;
    float* mix = nullptr;
    int maxBlockSize = 0;

    dsp::Oscillator oscillator1;
    dsp::Oscillator oscillator2;
    std::array<bool, 2> oscillatorHeld {}; // run by the lanes this block: 1, 2
    dsp::Rev12Vcf rev12Filter;
    dsp::Rev3Vcf rev3Filter;
    dsp::Vca amplifierEnvelope;
    dsp::PolyModSource polyModSource;
    dsp::WheelMod& wheelMod;
    dsp::NoiseGenerator& noise;
    juce::dsp::Gain<float> oscillator1Gain;
    juce::dsp::Gain<float> oscillator2Gain;
    juce::dsp::Gain<float> noiseGain;
    dsp::VoicePanner panner;
    juce::dsp::Gain<float> amplifierGain;
    bool gainsPrepared = false;
    bool dormant = false;
    int dormantSamples = 0; // idle samples slept through, up to maximumDormantSamples
    static constexpr int maximumDormantSamples = 1 << 24; // minutes: far beyond the longest ramp

    bool filterChoiceRev12 = true;
    int glideMode = 0;
    float glideRate = 0.0f;
    float glideDistance = 0.0f;
    GlideRamp glide;
    bool glideInitialised = false;
    float glideTime = 0.0f;
    double sampleRate = 44100.0;

    float detune = 0.0f;
    float unisonDetuneFactor = 0.0f;
    bool unisonActive = false;

    std::atomic<float>* releaseSwitch = nullptr;
    const Sound* sound = nullptr;
    const std::array<XmoddedParameterPoly*, numPolyBindings> polyBindings;
    const std::array<ParameterBase*, numBindings> bindings;

    ListenerListType listeners;
    ModulationSource expression;
    std::array<std::atomic<float>, 15>* publishedValues = nullptr;
    juce::CachedValue<kelvra::AtomicWrapper<bool>> mpeSwitch;

    JUCE_DECLARE_NON_COPYABLE (Voice)
};
} // namespace torvane::synth
