/*
 * Renders one synthesiser voice: two oscillators and noise are mixed into a mono buffer, filtered
 * in place by one of two ladder models, shaped by the amplifier envelope and gain, then panned
 * into the output. A block runs in stages: prepareBlock reads modulation, settings and pitch,
 * renderFromSources fills the mix and begins the filter, the ladder runs outside those stages, and
 * renderFromLadder finishes. Both filter models are kept up to date although one sounds, so the
 * choice can change during a note. A voice with no note whose state has stopped moving goes
 * dormant and only counts samples, and calls that change its state wake it first so that it
 * catches up.
 */
#include "Voice.h"

#include "NoiseGenerator.h"
#include "Sound.h"
#include "Vintage.h"
#include "WheelMod.h"
#include <dsp/Glider.h>

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <KV_Shared_Lib/midi/KV_MidiNumbers.h>
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBool.h>
#include <constants/Settings.h>
#include <parameters/ParameterBase.h>
#include <parameters/Parameters.h>
#include <parameters/XmoddedParameter.h>

#include <cmath>

namespace torvane::synth
{
namespace
{
    // The destinations a voice evaluates itself; the layer evaluates LFO amount, LFO frequency and source mix.
    constexpr int voiceDestinations[] = { ModDestination::Osc1PulseWidth,     ModDestination::Osc2PulseWidth,
                                          ModDestination::Osc1Level,          ModDestination::Osc2Level,
                                          ModDestination::NoiseLevel,         ModDestination::FilterCutoff,
                                          ModDestination::FilterResonance,    ModDestination::FilterEnvelopeAmount,
                                          ModDestination::AmpEnvelopeRelease, ModDestination::PolyModFiltEnvAmount,
                                          ModDestination::PolyModOsc2Amount,  ModDestination::Amp };

    constexpr float semitonesPerOctave = 12.0f;
    constexpr float keyboardTop = 127.0f;
    // Scales the square that renderPitch adds to the pitch: with depth 2 the ends of the range, 0
    // and 127, are raised by 2 x 0.5 x 0.5 = 0.5 semitone, and 63.5 is left alone.
    constexpr float pitchCurveDepth = 2.0f;
    constexpr auto fourteenBitMaximum = static_cast<float> (kelvra::midi::fourteenBitMaximum);

    float unit (float x) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, x);
    }
    bool isOn (float x) noexcept
    {
        return kelvra::ProcessorParameterBool::isOn (x);
    }
} // namespace

//======================================================================================================
Voice::Voice (int index, Parameters& parametersToUse, dsp::WheelMod& wheelModToUse, InstanceSettings& instanceSettings,
              dsp::NoiseGenerator& noiseToUse, const ModulationDestinations& destinations, int layerToUse)
    : parameters (parametersToUse),
      voiceIndex (index),
      layer (layerToUse),
      oscillator1 (0, index),
      oscillator2 (1, index),
      wheelMod (wheelModToUse),
      noise (noiseToUse),
      panner (index),
      polyBindings (resolveBindings<XmoddedParameterPoly> (parametersToUse, polyBindingRows, layerToUse)),
      bindings (resolveBindings<ParameterBase> (parametersToUse, bindingRows, layerToUse)),
      expression (destinations, instanceSettings, parametersToUse, layerToUse)
{
    rev12Filter.setVoiceIndex (index);
    rev3Filter.setVoiceIndex (index);

    oscillator1Gain.setGainDecibels (oscillatorGainDecibels);
    oscillator2Gain.setGainDecibels (oscillatorGainDecibels);
    noiseGain.setGainDecibels (noiseGainDecibels);

    // One ramp time for the four gains keeps level changes from clicking; handleGainModulation
    // skips the ramp on the first block of a fresh note.
    for (auto* gain : { &oscillator1Gain, &oscillator2Gain, &noiseGain, &amplifierGain })
        gain->setRampDurationSeconds (mixerRampTime);

    mpeSwitch.referTo (instanceSettings.getTree(), InstanceSettings::EnableMpe, nullptr, false);

    if (parameters.mainState != nullptr)
        releaseSwitch = parameters.mainState->getRawParameterValue (parameter::ids::global::Release);

    unisonDetuneFactor = unisonDetuneFor (voiceIndex, unisonActive);

    // Layers count from 1 and the array from 0. A layer outside the range gets no slot, so the
    // code that publishes values tests the pointer first.
    if (layer >= 1 && layer <= Parameters::numLayers)
        publishedValues = &parameters.midiModValues[static_cast<size_t> (layer - 1)];
}

// The envelopes must leave the vintage before they are destroyed, or it could still call them when
// its amount changes.
Voice::~Voice()
{
    detachVintage();
}

//======================================================================================================
void Voice::setSound (const Sound* newSound)
{
    // startNote passes the result of a dynamic_cast, which is null for a foreign sound; the voice
    // then keeps the sound it had.
    if (newSound == nullptr)
        return;

    // A layer's voices play only its own sound; the bindings were resolved for that layer.
    jassert (newSound->getLayer() == layer);
    sound = newSound;
}

// Reads this voice's own slot of a parameter that holds one value per voice. The relaxed load
// makes the single value whole but gives no order between parameters, so two read in one block may
// come from different updates.
inline float Voice::perVoice (PolyBinding binding) const noexcept
{
    return polyBindings[static_cast<size_t> (binding)]->voiceValues[static_cast<size_t> (voiceIndex)].load (
        std::memory_order_relaxed);
}

// Reads a parameter whose one value serves the whole layer, unlike perVoice.
inline float Voice::value (Binding binding) const noexcept
{
    return bindings[static_cast<size_t> (binding)]->getEngineValue();
}

// Accepts a Sound of whichever layer; that the layer matches is only asserted, in setSound.
bool Voice::canPlaySound (juce::SynthesiserSound* soundToTest)
{
    return dynamic_cast<Sound*> (soundToTest) != nullptr;
}

// Spreads the voices in pairs, with growing distance and alternating sign: voices 0 and 1 give 0,
// 2 and 3 give +0.25, 4 and 5 about -0.417, 6 and 7 about +0.583, 8 and 9 -0.75. renderPitch
// multiplies the factor by the detune setting.
float Voice::unisonDetuneFor (int index, bool unisonOn) noexcept
{
    if (! unisonOn || index < 2)
        return 0.0f;

    // The integer division gives both voices of a pair the same step, and bit 1 of the index gives
    // them the same sign. For index 5: 5 / 2 - 1 = 1, so 0.25 + 1/6, negated because 5 & 2 is 0.
    const auto factor = 0.25f + static_cast<float> (index / 2 - 1) / 6.0f;
    return (index & 2) == 0 ? -factor : factor;
}

//======================================================================================================
void Voice::prepare (double newSampleRate, int newMaxBlockSize)
{
    // Samples slept through were counted at the old rate, so the backlog is dropped here rather
    // than caught up by wake.
    dormant = false;
    dormantSamples = 0;
    sampleRate = newSampleRate;
    // At least one sample, so the buffers below are never empty.
    maxBlockSize = juce::jmax (1, newMaxBlockSize);
    setCurrentPlaybackSampleRate (sampleRate);
    // A glide under way counts its remaining samples at the old rate, so it is ended at its target
    // instead of being carried over.
    glide.jumpTo (glide.target);

    mixStorage = std::make_unique<float[]> (static_cast<size_t> (maxBlockSize));
    mix = mixStorage.get();
    std::fill (mix, mix + maxBlockSize, 0.0f);

    const auto rate = static_cast<float> (sampleRate);
    oscillator1.prepare (rate, maxBlockSize);
    oscillator2.prepare (rate, maxBlockSize);
    // Oscillator 1 follows oscillator 2 through a pointer to its phase record, a member of this
    // voice, which ties the link to the voice's address.
    oscillator1.syncSource = &oscillator2.phaseRecord;
    oscillator1.recordsPhase = false; // nothing follows oscillator 1
    oscillator1.polyModSource = &polyModSource;
    oscillator1.wheelMod = &wheelMod;
    oscillator2.wheelMod = &wheelMod;

    const juce::dsp::ProcessSpec monoSpec { sampleRate, static_cast<juce::uint32> (maxBlockSize), 1 };
    oscillator1Gain.prepare (monoSpec);
    oscillator2Gain.prepare (monoSpec);
    noiseGain.prepare (monoSpec);

    rev12Filter.prepare (rate, maxBlockSize);
    rev3Filter.prepare (rate, maxBlockSize);

    for (dsp::VcfBase* model : { static_cast<dsp::VcfBase*> (&rev12Filter), static_cast<dsp::VcfBase*> (&rev3Filter) })
    {
        model->setPolyModSource (&polyModSource);
        model->setWheelMod (&wheelMod);
    }

    amplifierEnvelope.prepare (rate);

    // Read after the oscillators and filters are prepared, because their buffers may have been
    // replaced; pointers taken earlier could dangle.
    polyModSource.oscillator2Buffer = oscillator2.modulationBuffer.get();
    polyModSource.envelopeBuffer = filterChoiceRev12 ? rev12Filter.getEnvelopeBuffer() : rev3Filter.getEnvelopeBuffer();

    panner.prepare (sampleRate, maxBlockSize);
    amplifierGain.prepare (monoSpec);
    // From here on handleGainModulation may reset the gains; earlier calls only set their targets.
    gainsPrepared = true;

    expression.prepare (sampleRate);
}

// Hands the vintage to the parts that read it, then registers the three envelopes for its changes.
// The order matters: registerWithVintage takes no argument, so the envelope must already hold the
// pointer.
void Voice::attachVintage (dsp::Vintage& vintage)
{
    oscillator1.vintage = &vintage;
    oscillator2.vintage = &vintage;
    rev12Filter.setVintage (&vintage);
    rev3Filter.setVintage (&vintage);
    amplifierEnvelope.setVintage (&vintage, voiceIndex);

    rev12Filter.getEnvelope().registerWithVintage();
    rev3Filter.getEnvelope().registerWithVintage();
    amplifierEnvelope.registerWithVintage();
}

// Undoes attachVintage in the opposite order: the filter envelopes leave the vintage while they
// still hold the pointer to it, and only then is the pointer cleared.
void Voice::detachVintage()
{
    rev12Filter.getEnvelope().detachFromVintage();
    rev3Filter.getEnvelope().detachFromVintage();
    amplifierEnvelope.detachFromVintage();
    rev12Filter.setVintage (nullptr);
    rev3Filter.setVintage (nullptr);
    oscillator1.vintage = nullptr;
    oscillator2.vintage = nullptr;
}

//======================================================================================================
void Voice::startNote (int note, float velocity, juce::SynthesiserSound* soundToPlay, int)
{
    // Wakes before anything changes, so the samples slept through are caught up with the old note
    // and glide and not with the new ones.
    wake();
    if (soundToPlay != sound)
        setSound (dynamic_cast<const Sound*> (soundToPlay));

    // The octave goes into the filters' key note only. The glide works on the untransposed note,
    // and renderPitch adds the octave afterwards, so changing the octave does not start a glide.
    const auto octave = static_cast<int> (value (OctaveTranspose));
    const auto keyNote = note + 12 * octave;
    lastStartedNote = note;
    // Zero means that the note started in the ordinary way, and soundsKey then asks the
    // synthesiser for its channel.
    legatoChannel = 0;

    // Glide from wherever the previous glide has got to; the first note of a voice never glides.
    const auto target = static_cast<float> (note);

    if (glideInitialised)
    {
        glideDistance = std::abs (target - glide.current);
        // The time grows with the distance, glideRate being seconds per octave. With a rate of 0.5
        // and 6 semitones to go the glide takes 0.25 s, which is 12000 samples at 48 kHz.
        glideTime = glideRate / semitonesPerOctave * glideDistance;
        const auto length = static_cast<int> (std::floor (glideTime * sampleRate));
        // Stops the previous glide where it stands. Should the new note already be at this pitch,
        // no new glide starts, and the old one would otherwise carry on to its old target.
        glide.target = glide.current;
        glide.remaining = 0;

        if (! kelvra::approximatelyEqual (target, glide.current))
            glide.headFor (target, length);
    }
    else
    {
        glide.jumpTo (target);
        glideInitialised = true;
    }

    // Both models' envelopes start, not just the one in use, so a change of filter during the note
    // finds the other envelope in step.
    rev12Filter.getEnvelope().startAttack();
    rev3Filter.getEnvelope().startAttack();
    rev12Filter.setKeyboard (keyNote, rev12Filter.getKeyboardAmount());
    rev3Filter.setKeyboard (keyNote, rev3Filter.getKeyboardAmount());

    if (! retrigger)
    {
        rev12Filter.resetCutoffSmoothing();
        rev3Filter.resetCutoffSmoothing();
    }

    amplifierEnvelope.startAttack();

    expression.velocity.clear();
    expression.releaseVelocity.clear();

    // A retriggered voice may still be sounding, so its velocity moves towards the new value; a
    // fresh note takes it at once and does not ramp from the note before.
    if (retrigger)
        expression.velocity.setTarget (velocity);
    else
        expression.velocity.jumpTo (velocity);

    // The bend of the previous note must not carry over, so the offset is worked out again from
    // the wheel alone.
    mpeNoteBend = 0.0f;
    applyPitchOffset();

    panner.smoothingReset = ! retrigger;

    // The next renderSettings then puts the gains straight on their targets, and the first
    // pressure value jumps instead of being smoothed.
    if (! retrigger)
    {
        firstBlock = true;
        firstExpression = true;
    }

    // The flag holds for one note start and has to be set again before the next start that should
    // count as a retrigger.
    retrigger = false;

    callListeners ([this, note, velocity] (Listener& l) { l.noteOn (voiceIndex, note, velocity); });
}

// With a tail the voice keeps its note while the envelopes run down, and renderFromLadder ends it
// once all three are idle. Without one the envelopes go idle and the voice stops within this call.
void Voice::stopNote (float velocity, bool allowTailOff)
{
    expression.releaseVelocity.setTarget (velocity);

    if (allowTailOff)
    {
        // With the release switch off the envelopes fade out quickly instead of running their set
        // release; the switch is read at the moment the key is let go.
        if (releaseSwitch != nullptr && ! isOn (releaseSwitch->load()))
        {
            rev12Filter.getEnvelope().startFastFade();
            rev3Filter.getEnvelope().startFastFade();
            amplifierEnvelope.startFastFade();
        }
        else
        {
            rev12Filter.getEnvelope().startRelease();
            rev3Filter.getEnvelope().startRelease();
            amplifierEnvelope.startRelease();
        }

        callListeners ([this] (Listener& l) { l.noteOff (voiceIndex); });
        return;
    }

    rev12Filter.getEnvelope().setSegment (dsp::AnalogEnvelope::Segment::idle);
    rev3Filter.getEnvelope().setSegment (dsp::AnalogEnvelope::Segment::idle);
    amplifierEnvelope.setSegment (dsp::AnalogEnvelope::Segment::idle);
    voiceStopped();
}

// The single place where a sounding note ends, whether by tail, cut or reset. The note is cleared
// before the listeners are told, so they find the voice already free.
void Voice::voiceStopped()
{
    // Only the voice that last published modulation values clears them, so an older voice running
    // out does not wipe those of a newer one.
    if (mostRecentlyStarted.load() && sound != nullptr)
    {
        if (publishedValues != nullptr)
            for (auto d : voiceDestinations)
                (*publishedValues)[static_cast<size_t> (d)].store (0.0f);

        mostRecentlyStarted.exchange (false);
    }

    clearCurrentNote();
    callListeners ([this] (Listener& l) { l.voiceStopped (voiceIndex); });
}

void Voice::resetSilently() noexcept
{
    wake();
    // Kept for the end of the method, which chooses between a full stop with listener calls and
    // just clearing the note.
    const auto wasSounding = isVoiceActive();

    // The next note then starts at its own pitch instead of gliding from the one before the reset.
    glideInitialised = false;
    rev12Filter.clearState();
    rev3Filter.clearState();
    amplifierEnvelope.reset();
    retrigger = false;
    mpeNoteBend = 0.0f;

    // A note cut by the reset still ends for the listeners, or per-voice modulators would run on.
    if (wasSounding)
        voiceStopped();
    else
        clearCurrentNote();
}

// Ends the note with no tail, as stopNote does without one, and with full release velocity.
// renderUpToSources uses it for a voice that Mono leaves out.
void Voice::silenceAtOnce() noexcept
{
    wake();
    expression.releaseVelocity.setTarget (1.0f);
    amplifierEnvelope.setSegment (dsp::AnalogEnvelope::Segment::idle);
    rev12Filter.getEnvelope().setSegment (dsp::AnalogEnvelope::Segment::idle);
    rev3Filter.getEnvelope().setSegment (dsp::AnalogEnvelope::Segment::idle);
    voiceStopped();
}

void Voice::pitchWheelMoved (int newValue)
{
    // Measures the wheel from its centre, so a wheel at rest gives 0. The value is only stored
    // here; renderPitch applies it through applyPitchOffset in the next block.
    wheelBend = static_cast<float> (newValue - kelvra::midi::fourteenBitCentre) * pitchWheelScale;

    if (! mpeSwitch.get())
        mpeNoteBend = 0.0f;
}

void Voice::applyPitchOffset() noexcept
{
    // Upward bends use the upper range, downward bends the lower one. A wheel at -0.5 with a lower
    // range of 12 gives -6, to which the note's own bend is added.
    const auto range = static_cast<float> (wheelBend > 0.0f ? bendRanges[0] : bendRanges[1]);
    oscillator1.pitchOffset = oscillator2.pitchOffset = range * wheelBend + mpeNoteBend;
}

void Voice::notePressureChanged (const juce::MPENote& note)
{
    const auto p = static_cast<float> (note.pressure.as14BitInt()) / fourteenBitMaximum;

    // Without MPE the pressure acts as aftertouch; with it, the value feeds the separate pressure
    // input. In both cases the first value of a fresh note is taken at once, so nothing slides up
    // from the previous note's pressure.
    if (! mpeSwitch.get())
    {
        if (firstExpression)
            expression.aftertouch.jumpTo (p);
        else
            expression.aftertouch.setTarget (p);

        return;
    }

    expression.pressureInput = p;

    if (firstExpression)
        expression.setPressureAtOnce (p);
}

void Voice::globalTuningInfoChanged (GlobalTuningProvider::Info info)
{
    oscillator1.referenceTuning = info.frequency;
    oscillator2.referenceTuning = info.frequency;
}

// Sets a gain's target to base plus modulation, held within 0..1: a base of 0.8 with 0.5 of
// modulation gives 1, not 1.3. The gain then ramps to it, except on a note's first block, where
// reset puts it there directly.
void Voice::handleGainModulation (juce::dsp::Gain<float>& gain, float modulationAmount, float base) const
{
    gain.setGainLinear (unit (modulationAmount + base));

    if (firstBlock && gainsPrepared)
        gain.reset();
}

//======================================================================================================
void Voice::jumpGlideTo (int note) noexcept
{
    // The backlog has to run before the glide is moved, as it would otherwise be caught up at the
    // new pitch.
    wake();
    lastStartedNote = note;
    glide.jumpTo (static_cast<float> (note));
    glideInitialised = true;
}

// Compares the last started note rather than the synthesiser's current one, because glideTo moves
// the voice to another key without a new note start. After such a move the channel to match is the
// one glideTo stored.
bool Voice::soundsKey (int channel, int note) const noexcept
{
    return isVoiceActive() && lastStartedNote == note
        && (legatoChannel == 0 ? isPlayingChannel (channel) : legatoChannel == channel);
}

// Moves a sounding voice to another key without touching its envelopes or telling the listeners.
// The filters' key note follows in the next renderPitch, which derives it from lastStartedNote.
void Voice::glideTo (int note, int channel) noexcept
{
    wake();
    lastStartedNote = note;
    legatoChannel = channel;
    const auto target = static_cast<float> (note);

    if (! glideInitialised)
    {
        glide.jumpTo (target);
        glideInitialised = true;
        return;
    }

    if (kelvra::approximatelyEqual (target, glide.current))
        return;

    glideDistance = std::abs (target - glide.current);
    glideTime = glideRate / semitonesPerOctave * glideDistance;
    glide.headFor (target, static_cast<int> (std::floor (glideTime * sampleRate)));
}

// Fits the glide to a changed rate. With 3000 of 12000 samples left and a new full length of 8000,
// a quarter of the path remains, so it finishes in 2000 samples.
void Voice::updateGlideTiming() noexcept
{
    const auto time = glideRate / semitonesPerOctave * glideDistance;

    // Runs in each settings pass, so an unchanged time must leave here; otherwise the glide would
    // be headed anew in every block.
    if (kelvra::approximatelyEqual (time, glideTime))
        return;

    glideTime = time;
    auto length = static_cast<int> (std::floor (time * sampleRate));

    // A glide under way keeps the share of its path it has left.
    if (glide.length > 0)
        length = static_cast<int> (
            std::floor (static_cast<float> (glide.remaining) / static_cast<float> (glide.length) * static_cast<float> (length)));

    glide.headFor (glide.target, length);
}

//======================================================================================================
float Voice::envelopeFactorFor (const dsp::VcfBase& model) const noexcept
{
    // Tells the models apart by address, since each has its own table of offsets per voice.
    const auto& offsets = &model == &rev12Filter ? dsp::Rev12Vcf::envAmountOffsets : dsp::Rev3Vcf::envAmountOffsets;
    return offsets[static_cast<size_t> (voiceIndex)];
}

// Takes a block's settings: the modulation sums come first because the render methods below add
// them to the parameters. Destinations that the voice does not evaluate stay at 0 in the array.
void Voice::renderSettings()
{
    ModValues m {};
    std::array<float, std::size (voiceDestinations)> sums;
    expression.amounts (voiceDestinations, static_cast<int> (sums.size()), sums.data());

    for (size_t i = 0; i < sums.size(); ++i)
        m[static_cast<size_t> (voiceDestinations[i])] = sums[i];

    // Several voices share one set of published values, so only the most recently started voice
    // writes them.
    if (mostRecentlyStarted.load (std::memory_order_relaxed) && publishedValues != nullptr)
        for (auto d : voiceDestinations)
            (*publishedValues)[static_cast<size_t> (d)].store (m[static_cast<size_t> (d)]);

    renderOscillatorSettings (m);
    renderVoicingSettings();
    // The noise level is squared, so half the level gives a quarter of the gain, and the result is
    // kept at or above minimumNoiseGain before modulation is added.
    const auto noiseLevel = unit (perVoice (MixerNoiseLevel) * levelScale);
    handleGainModulation (noiseGain, m[ModDestination::NoiseLevel], juce::jmax (minimumNoiseGain, noiseLevel * noiseLevel));

    renderFilterSettings (m);
    renderPolyModSettings (m);
    renderGlideSettings();
    handleGainModulation (amplifierGain, m[ModDestination::Amp], perVoice (LayerVolume));
    // Cleared last, because the four handleGainModulation calls above all look at the flag.
    firstBlock = false;
}

void Voice::renderOscillatorSettings (const ModValues& m)
{
    // Oscillator 1.
    oscillator1.frequencyKnob = perVoice (Osc1Freq);
    // Parameter and modulation are summed before the clamp, so strong modulation stops at the ends
    // of the pulse width range.
    oscillator1.pulseWidth = oscillator1.pulseWidthRange.getStart()
        + oscillator1.pulseWidthRange.getLength()
            * unit ((perVoice (Osc1PulseWidth) + m[ModDestination::Osc1PulseWidth]) * levelScale);
    oscillator1.sawOn = isOn (value (Osc1Sawtooth));
    oscillator1.pulseOn = isOn (value (Osc1Square));
    oscillator1.sync = isOn (value (Osc1Sync));
    // Oscillator 2 records its phase only while oscillator 1 syncs to it. The flag must be set
    // before the block is generated, since oscillator 2 runs first.
    oscillator2.recordsPhase = oscillator1.sync;
    handleGainModulation (oscillator1Gain, m[ModDestination::Osc1Level], unit (perVoice (MixerOsc1Level) * levelScale));

    // Oscillator 2.
    oscillator2.frequencyKnob = perVoice (Osc2Freq);
    oscillator2.fineTune = perVoice (Osc2Fine);
    oscillator2.pulseWidth = oscillator2.pulseWidthRange.getStart()
        + oscillator2.pulseWidthRange.getLength()
            * unit ((perVoice (Osc2PulseWidth) + m[ModDestination::Osc2PulseWidth]) * levelScale);
    oscillator2.sawOn = isOn (value (Osc2Sawtooth));
    oscillator2.pulseOn = isOn (value (Osc2Square));
    oscillator2.triangleOn = isOn (value (Osc2Triangle));
    oscillator2.lowFrequency = isOn (value (Osc2LowFreq));
    oscillator2.keyboardTracking = isOn (value (Osc2KeyboardTracking));
    handleGainModulation (oscillator2Gain, m[ModDestination::Osc2Level], unit (perVoice (MixerOsc2Level) * levelScale));
}

void Voice::renderVoicingSettings()
{
    // Detune, unison and the panner's inputs.
    detune = value (ControlsDetune);
    const auto polyMode = static_cast<int> (value (ControlsPolyMode));
    // The unison switch has no effect while the poly mode is Poly.
    const auto unisonNow = isOn (value (ControlsUnison)) && polyMode != Parameters::Enums::Poly;
    const auto panMode = static_cast<int> (value (PanMode));

    // The panner is marked dirty only on a real change, so its gains are not worked out afresh for
    // every block.
    if (panMode != panner.mode)
    {
        panner.mode = panMode;
        panner.dirty = true;
    }

    panner.spread = value (PanSpread);
    panner.layerPan = value (layer == 1 ? LayersPanA : LayersPanB);

    if (unisonNow != panner.unison)
    {
        panner.unison = unisonNow;
        panner.dirty = true;
    }

    if (unisonNow != unisonActive)
    {
        unisonActive = unisonNow;
        unisonDetuneFactor = unisonDetuneFor (voiceIndex, unisonActive);
    }

    // Filter choice: the poly-mod record reads the envelope of the model in use.
    const auto rev12Now = ! isOn (value (FilterRev));

    // The record must follow the choice before the sources are rendered, or poly-mod would go on
    // reading the envelope of the model no longer in use.
    if (rev12Now != filterChoiceRev12)
    {
        filterChoiceRev12 = rev12Now;
        polyModSource.envelopeBuffer = filterChoiceRev12 ? rev12Filter.getEnvelopeBuffer() : rev3Filter.getEnvelopeBuffer();
    }
}

void Voice::renderFilterSettings (const ModValues& m)
{
    // Both filter models and their envelopes.
    const auto cutoff = unit (perVoice (FilterCutoff) + m[ModDestination::FilterCutoff]);
    const auto resonance = unit (perVoice (FilterResonance) + m[ModDestination::FilterResonance]);
    const auto keyboardAmount = perVoice (FilterKeyboard);
    const auto envelopeAmount = unit ((perVoice (FilterEnvAmount) + m[ModDestination::FilterEnvelopeAmount]) * levelScale);
    const auto qCompMode = static_cast<int> (value (FilterQComp));

    rev12Filter.setResonanceControl (resonance);
    rev3Filter.setResonanceControl (resonance);

    // Both models get the settings, so the idle one's smoothing heads for the same cutoff and the
    // filter can be switched without a jump from old values.
    for (dsp::VcfBase* model : { static_cast<dsp::VcfBase*> (&rev12Filter), static_cast<dsp::VcfBase*> (&rev3Filter) })
    {
        model->setCutoffControl (cutoff);
        // Only the amount is new here; the key note is passed back unchanged, as renderPitch sets
        // it later in the block.
        model->setKeyboard (model->getKeyNote(), keyboardAmount);
        model->setEnvelopeAmount (envelopeAmount * envelopeFactorFor (*model));
        model->setQCompMode (qCompMode);
    }

    for (dsp::AnalogEnvelope* envelope : { static_cast<dsp::AnalogEnvelope*> (&rev12Filter.getEnvelope()),
                                           static_cast<dsp::AnalogEnvelope*> (&rev3Filter.getEnvelope()) })
    {
        envelope->setAttack (perVoice (FilterAttack), false);
        envelope->setDecay (perVoice (FilterDecay), false);
        envelope->setSustain (perVoice (FilterSustain));
        envelope->setRelease (perVoice (FilterRelease), false);
    }

    amplifierEnvelope.setAttack (perVoice (AmplifierAttack), false);
    amplifierEnvelope.setDecay (perVoice (AmplifierDecay), false);
    amplifierEnvelope.setSustain (perVoice (AmplifierSustain));
    amplifierEnvelope.setRelease (perVoice (AmplifierRelease) + m[ModDestination::AmpEnvelopeRelease], false);
}

void Voice::renderPolyModSettings (const ModValues& m)
{
    // Poly-mod.
    polyModSource.filter = isOn (value (PolyModFilter));
    polyModSource.frequency1 = isOn (value (PolyModFreq1));
    polyModSource.pulseWidth1 = isOn (value (PolyModPulseWidth1));
    // The minimum is added to the sum and also bounds it from below: with parameter and modulation
    // at 0 the amount is exactly the minimum, and negative modulation cannot take it lower.
    const auto polyEnvelope =
        perVoice (PolyModVolume) + m[ModDestination::PolyModFiltEnvAmount] + dsp::PolyModSource::minimumFilterEnvelopeAmount;
    polyModSource.filterEnvelopeAmount = polyEnvelope < dsp::PolyModSource::minimumFilterEnvelopeAmount
        ? dsp::PolyModSource::minimumFilterEnvelopeAmount
        : juce::jmin (1.0f, polyEnvelope);
    polyModSource.oscillator2Amount =
        unit ((perVoice (PolyModOsc2Amount) + m[ModDestination::PolyModOsc2Amount] - 7.0f / 127.0f) * levelScale);
}

void Voice::renderGlideSettings()
{
    // Glide.
    glideMode = static_cast<int> (value (ControlsPortaGliss));
    // The clamp keeps the table position within 0..127. The rate has to be set before
    // updateGlideTiming, which compares times computed from it.
    glideRate = Glider::m_lookupTable (keyboardTop * unit (value (ControlsGlide)));
    updateGlideTiming();
}

// Moves a filter that renders no audio on by the block's length, so that its envelope and
// smoothing stay in time with the voice. The model's state is cleared first unless it resonates
// enough to ring on.
void Voice::advanceIdleFilter (dsp::VcfBase& model, int numSamples) noexcept
{
    model.clearIfQuiet();

    if (&model == &rev12Filter)
        rev12Filter.skipResonanceRamp (numSamples);

    model.skipSamples (numSamples);
}

// Feeds zeros through the gains only to step their ramps, and stops as soon as none is ramping, so
// a long backlog costs no more than the longest ramp.
void Voice::advanceGains (int numSamples) noexcept
{
    // A gain that is not ramping has nothing to advance.
    for (int i = 0; i < numSamples && gainsSmoothing(); ++i)
    {
        oscillator1Gain.processSample (0.0f);
        oscillator2Gain.processSample (0.0f);
        noiseGain.processSample (0.0f);
        amplifierGain.processSample (0.0f);
    }
}

bool Voice::gainsSmoothing() const noexcept
{
    return oscillator1Gain.isSmoothing() || oscillator2Gain.isSmoothing() || noiseGain.isSmoothing()
        || amplifierGain.isSmoothing();
}

void Voice::renderSilentPanner (int numSamples) noexcept
{
    panner.update();

    // Silence through the panner only moves its gain ramps, and only until they arrive.
    if (panner.isSettled())
        return;

    auto& stereo = panner.stereo;

    if (! stereo.hasBeenCleared())
        stereo.clear();

    juce::dsp::AudioBlock<float> block (stereo);

    // A backlog can be longer than the stereo buffer, so it goes through in pieces: 1200 samples
    // with a buffer of 512 run as 512, 512 and 176, fewer if the ramps arrive earlier.
    for (int done = 0; done < numSamples && ! panner.isSettled();)
    {
        const auto length = juce::jmin (numSamples - done, static_cast<int> (block.getNumSamples()));
        auto region = block.getSubBlock (0, static_cast<size_t> (length));
        panner.panner.process (juce::dsp::ProcessContextReplacing<float> (region));
        panner.advance (length);
        done += length;
    }
}

void Voice::renderPanner (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    // Comes before the settled gains are asked for, so changes marked dirty earlier in this block
    // already count.
    panner.update();

    auto& stereo = panner.stereo;

    if (float gains[2]; numSamples > 0 && output.getNumChannels() > 1 && panner.getSettledGains (gains[0], gains[1]))
    {
        // The panner's products added straight into the output, as the buffer's own add would: into a
        // buffer still marked clear its first channel is copied, which unmarks it.
        const auto* in = mix + startSample;
        // Read before getWritePointer, which takes the clear mark off the buffer. The second
        // channel is then added to, which is equally right, as a buffer marked clear holds zeros.
        auto intoClear = output.hasBeenCleared();

        for (int channel = 0; channel < 2; ++channel)
        {
            auto* out = output.getWritePointer (channel, startSample);
            const auto gain = gains[channel];

            if (intoClear)
                for (int i = 0; i < numSamples; ++i)
                    out[i] = in[i] * gain;
            else
                for (int i = 0; i < numSamples; ++i)
                    out[i] += in[i] * gain;

            intoClear = false;
        }

        panner.advance (numSamples);
        return;
    }

    if (output.getNumChannels() > 1)
    {
        stereo.copyFrom (0, startSample, mix + startSample, numSamples);
        stereo.copyFrom (1, startSample, mix + startSample, numSamples);

        juce::dsp::AudioBlock<float> block (stereo);
        auto region = block.getSubBlock (static_cast<size_t> (startSample), static_cast<size_t> (numSamples));
        panner.panner.process (juce::dsp::ProcessContextReplacing<float> (region));
        panner.advance (numSamples);
    }
    else
    {
        // With a single output channel there is nothing to pan, so the mix goes through unchanged.
        stereo.copyFrom (0, startSample, mix + startSample, numSamples);
    }

    for (int channel = 0; channel < juce::jmin (2, output.getNumChannels()); ++channel)
        output.addFrom (channel, startSample, stereo, channel, startSample, numSamples);
}

// Renders the voice on its own, running its ladder with the scalar routine between the two halves.
// In the afterLadder case there is no ladder to run, but the second half is still needed to finish
// the filter block, apply the envelope and write the output.
void Voice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    switch (renderUpToLadder (output, startSample, numSamples))
    {
        case Stage::done: return;
        case Stage::rev12Ladder:
            dsp::lanes::processScalar (rev12Filter.getLadderRun(), numSamples, rev12Filter.getDcCoefficient());
            break;
        case Stage::rev3Ladder:
            dsp::lanes::processScalar (rev3Filter.getLadderRun(), numSamples, rev3Filter.getDcCoefficient());
            break;
        case Stage::afterLadder: break;
    }

    renderFromLadder (output, startSample, numSamples);
}

// Brings modulation, settings and pitch to the end of the block. Expression moves first, because
// renderSettings reads its sums, and the bend ranges are read before renderPitch uses them. A
// voice that has had no sound yet skips its settings.
void Voice::prepareBlock (int numSamples)
{
    expression.skip (numSamples);
    bendRanges[0] = static_cast<int> (value (PitchBendUpper));
    bendRanges[1] = static_cast<int> (value (PitchBendLower));

    if (sound != nullptr)
        renderSettings();

    renderPitch (numSamples);
}

void Voice::renderPitch (int numSamples) noexcept
{
    const auto octave = static_cast<int> (value (OctaveTranspose));
    // Pitch is fixed once per block, at the value the glide reaches at the block's end.
    glide.skip (numSamples);
    auto g = glide.current;

    // These two modes step in whole semitones: the glide itself runs on smoothly, but 60.4 sounds
    // as 60 and 60.6 as 61.
    if (glideMode == 2 || glideMode == 3)
        g = std::round (g);

    auto p = semitonesPerOctave * static_cast<float> (octave) + g;

    // The panner gets the note before detune is added, so detuning does not shift the position.
    // The note matters only in centre mode, so other modes need no update.
    if (! kelvra::approximatelyEqual (p, panner.note))
    {
        panner.note = p;

        if (panner.mode == dsp::VoicePanner::centre)
            panner.dirty = true;
    }

    p += unisonDetuneFactor * detune;
    // A gentle stretch towards both ends of the keyboard: note 127 gives 0.5 here and adds 2 x
    // 0.25 = 0.5 semitone, while note 60 moves by only about 0.0015.
    const auto curve = p / keyboardTop - 0.5f;
    oscillator1.notePitch = oscillator2.notePitch = p + pitchCurveDepth * curve * curve;
    applyPitchOffset();

    // Key tracking takes the key being headed for at once and does not follow the glide.
    const auto keyNote = lastStartedNote + 12 * octave;
    rev12Filter.setKeyboard (keyNote, rev12Filter.getKeyboardAmount());
    rev3Filter.setKeyboard (keyNote, rev3Filter.getKeyboardAmount());
}

void Voice::advanceIdle (int numSamples) noexcept
{
    advanceIdleFilter (rev12Filter, numSamples);
    advanceIdleFilter (rev3Filter, numSamples);
    advanceGains (numSamples);
}

// True once nothing that an idle block advances is still moving, which is what lets the voice skip
// idle blocks without changing its later sound. A part given new idle-time movement must be added
// here as well.
bool Voice::isStill() const noexcept
{
    return amplifierEnvelope.isIdle() && rev12Filter.isStill() && rev3Filter.isStill() && ! gainsSmoothing()
        && glide.remaining == 0 && expression.isStill() && panner.isSettled();
}

void Voice::wake()
{
    if (! dormant)
        return;

    // The flag and the count are taken back before catching up, so the same samples cannot be
    // caught up twice.
    dormant = false;
    const auto numSamples = dormantSamples;
    dormantSamples = 0;

    // The idle blocks slept through, at once: every step below is exact for a run of blocks or stops
    // early once nothing moves.
    if (numSamples > 0)
    {
        // The same three steps, in the same order, as an idle block in renderUpToSources, so
        // sleeping and then waking ends where separate blocks would have. None of them writes the
        // mix, so the length may exceed the maximum block size.
        prepareBlock (numSamples);
        advanceIdle (numSamples);
        renderSilentPanner (numSamples);
    }
}

Voice::Stage Voice::renderUpToLadder (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    juce::ignoreUnused (output);

    if (! renderUpToSources (numSamples))
        return Stage::done;

    std::array<dsp::oscillatorLanes::Run, 2> runs;
    // Oscillators that can run as held blocks are generated together here; renderSources then
    // generates only those that could not.
    dsp::oscillatorLanes::generateSideBySide (runs.data(), beginHeldOscillators (runs.data(), startSample, numSamples),
                                              numSamples);
    return renderFromSources (startSample, numSamples);
}

// Mono keeps voice 0 alone, unless unison is on, which needs the others too.
bool Voice::isExcludedByMono() const noexcept
{
    return static_cast<int> (value (ControlsPolyMode)) == Parameters::Enums::Mono && ! (value (ControlsUnison) > 0.0f)
        && voiceIndex > 0;
}

// Tells whether the voice has nothing to render. One that Mono leaves out does not count as
// resting while it still sounds, because renderUpToSources has yet to end its note.
bool Voice::isResting() const noexcept
{
    if (voiceIndex >= static_cast<int> (value (ControlsPoly)))
        return true;

    if (isExcludedByMono())
        return ! isVoiceActive();

    return dormant && getCurrentlyPlayingNote() < 0;
}

bool Voice::renderUpToSources (int numSamples)
{
    // Voices beyond the polyphony setting leave before any state advances; with a setting of 4,
    // voices 4 and up return here.
    if (voiceIndex >= static_cast<int> (value (ControlsPoly)))
        return false;

    if (isExcludedByMono())
    {
        // Mono plays voice 0 alone; a voice left sounding from another mode ends here rather than hang.
        if (isVoiceActive())
            silenceAtOnce();

        return false;
    }

    if (dormant)
    {
        // A still voice with no note does nothing; what its settings changed meanwhile it catches up
        // when it is next needed.
        if (getCurrentlyPlayingNote() < 0)
        {
            // The cap keeps a long sleep from overflowing the count and bounds the work of waking.
            dormantSamples = juce::jmin (maximumDormantSamples, dormantSamples + numSamples);
            return false;
        }

        wake();
    }

    prepareBlock (numSamples);

    if (getCurrentlyPlayingNote() < 0)
    {
        advanceIdle (numSamples);
        renderSilentPanner (numSamples);
        // Checked after the block has advanced, so a voice falls asleep only when its ramps and
        // envelopes have really arrived; the next idle block then merely counts.
        dormant = isStill();
        return false;
    }

    return true;
}

// Collects the oscillators that accept a held block and notes them for renderSources. Runs are
// packed from the front: a refused slot is reused because the count does not move, so if only
// oscillator 1 accepts, its run is in slot 0 and the result is 1.
int Voice::beginHeldOscillators (dsp::oscillatorLanes::Run* runs, int startSample, int numSamples) noexcept
{
    int count = 0;
    oscillatorHeld[1] = oscillator2.beginHeldBlock (startSample, numSamples, runs[count]);
    count += oscillatorHeld[1] ? 1 : 0;
    oscillatorHeld[0] = oscillator1.beginHeldBlock (startSample, numSamples, runs[count]);
    count += oscillatorHeld[0] ? 1 : 0;
    return count;
}

Voice::Stage Voice::renderFromSources (int startSample, int numSamples)
{
    // Must come first, since the filter works in place on the mix that this fills.
    renderSources (startSample, numSamples);

    // The model in use prepares its ladder run; the layer runs the ladders of several voices at once.
    if (filterChoiceRev12)
    {
        const auto ready = rev12Filter.beginBlock (mix, startSample, numSamples);
        // The model not in use moves on by the same number of samples, ready to take over in a
        // later block.
        advanceIdleFilter (rev3Filter, numSamples);
        return ready ? Stage::rev12Ladder : Stage::afterLadder;
    }

    const auto ready = rev3Filter.beginBlock (mix, startSample, numSamples);
    advanceIdleFilter (rev12Filter, numSamples);
    return ready ? Stage::rev3Ladder : Stage::afterLadder;
}

void Voice::renderSources (int startSample, int numSamples)
{
    // Oscillator 2 before oscillator 1, which may follow its phase or take its output as poly-mod.
    if (! oscillatorHeld[1])
        oscillator2.generateBlock (startSample, numSamples);

    if (! oscillatorHeld[0])
        oscillator1.generateBlock (startSample, numSamples);

    // The marks hold for one block only; left set, they would make the next block skip generating
    // its oscillators.
    oscillatorHeld = {};

    const auto* osc1 = oscillator1.outputBuffer.get() + startSample;
    const auto* osc2 = oscillator2.outputBuffer.get() + startSample;
    const auto* noiseSamples = noise.getBlockData(); // every voice reads the block from its start
    auto* out = mix + startSample;

    // If one of the three gains ramps, they all go through the per-sample path, which steps the
    // ramps; a gain that holds gives its constant value there.
    if (oscillator1Gain.isSmoothing() || oscillator2Gain.isSmoothing() || noiseGain.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = oscillator1Gain.processSample (osc1[i]) + oscillator2Gain.processSample (osc2[i]);

        for (int i = 0; i < numSamples; ++i)
            out[i] += noiseGain.processSample (noiseSamples[i]);

        return;
    }

    // Held gains: the same products and sums, in one loop the compiler can vectorise.
    const auto gain1 = oscillator1Gain.getGainLinear();
    const auto gain2 = oscillator2Gain.getGainLinear();
    const auto noiseLevel = noiseGain.getGainLinear();

    // The brackets keep the order of additions of the ramped path, so the rounding does not change
    // when a ramp ends.
    for (int i = 0; i < numSamples; ++i)
        out[i] = (osc1[i] * gain1 + osc2[i] * gain2) + noiseSamples[i] * noiseLevel;
}

// Finishes a block after its ladder has run: the filter closes its block on the mix before the
// amplifier envelope, gain and panner work on the same samples.
void Voice::renderFromLadder (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (filterChoiceRev12)
        rev12Filter.endBlock();
    else
        rev3Filter.endBlock();

    amplifierEnvelope.applyTo (mix + startSample, numSamples);

    if (amplifierGain.isSmoothing())
    {
        float* channels[] = { mix + startSample };
        juce::dsp::AudioBlock<float> mixBlock (channels, 1, static_cast<size_t> (numSamples));
        amplifierGain.process (juce::dsp::ProcessContextReplacing<float> (mixBlock));
    }
    else
    {
        // JUCE's mono gain steps its smoother per sample even when it holds; the same products at once.
        juce::FloatVectorOperations::multiply (mix + startSample, amplifierGain.getGainLinear(), numSamples);
    }

    renderPanner (output, startSample, numSamples);

    // Checked after the output is written, so the block in which the last envelope ends is still
    // heard. The voice stays active until all three are idle, so a filter envelope that outlasts
    // the amplifier's keeps it going.
    if (amplifierEnvelope.isIdle() && rev12Filter.getEnvelope().isIdle() && rev3Filter.getEnvelope().isIdle())
    {
        voiceStopped();
    }
    else if (amplifierEnvelope.isReleasing() && releaseSwitch != nullptr && ! isOn (releaseSwitch->load()))
    {
        // Turning the release switch off during a release cuts it short here, where stopNote
        // looked at the switch only when the key was let go.
        amplifierEnvelope.startFastFade();
    }
}
} // namespace torvane::synth
