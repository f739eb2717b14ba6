#include "Synth.h"

#include "Sound.h"
#include "Voice.h"
#include <dsp/DawSyncHandler.h>

#include "GlobalTuningProvider.h"
#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <KV_Shared_Lib/midi/KV_MidiNumbers.h>
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBool.h>
#include <constants/Settings.h>
#include <parameters/ParameterBase.h>

#include <algorithm>
#include <cmath>

namespace torvane::synth
{
namespace
{
    constexpr float maximumVintage = 127.0f;
    constexpr int modWheelController = kelvra::midi::controllers::modWheel;
    constexpr int allSoundOffController = kelvra::midi::controllers::allSoundOff;
    constexpr int allNotesOffController = kelvra::midi::controllers::allNotesOff;
    constexpr auto dataMaximum = static_cast<float> (kelvra::midi::dataMaximum);
    constexpr auto fourteenBitMaximum = static_cast<float> (kelvra::midi::fourteenBitMaximum);
    constexpr float fullStopVelocity = 1.0f;

    float unit (float x) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, x);
    }
    bool isOn (float x) noexcept
    {
        return kelvra::ProcessorParameterBool::isOn (x);
    }

    bool isNoteOffMessage (const juce::MidiMessage& message) noexcept
    {
        return message.isNoteOff (true);
    }

    /** Whether the rest of a voice's block may end its note. It ends once all three envelopes are idle;
        the filter envelopes have already run for the block, and the amplifier envelope can only reach idle
        where it is already idle, releasing or fading out (notes are released by events alone). */
    bool mayEndAfterLadder (Voice& voice) noexcept
    {
        using Segment = dsp::AnalogEnvelope::Segment;
        const auto segment = voice.getAmplifierEnvelope().getSegment();
        const auto amplifierMayEnd = segment == Segment::idle || segment == Segment::releaseLinear
            || segment == Segment::releaseExponential || segment == Segment::fastFade;

        return amplifierMayEnd && voice.getRev12Filter().getEnvelope().isIdle() && voice.getRev3Filter().getEnvelope().isIdle();
    }
} // namespace

bool Synth::Watcher::wouldFire() const noexcept
{
    if (raw == nullptr)
        return false;

    const auto current = raw->load (std::memory_order_relaxed);
    return current != lastValue && ! kelvra::approximatelyEqual (current, lastValue);
}

void Synth::Watcher::check()
{
    if (raw == nullptr)
        return;

    const auto current = raw->load (std::memory_order_relaxed);

    if (kelvra::approximatelyEqual (current, lastValue))
        return;

    lastValue = current;

    if (function)
        function (current);
}

//======================================================================================================
Synth::Synth (Parameters& parametersToUse, dsp::DawSyncHandler& dawSyncHandler, InstanceSettings& instanceSettings,
              UserSettings& userSettings, const ModulationDestinations& destinations, Parameters::Enums::Layer layer,
              GlobalTuningProvider& tuningProviderToUse)
    : parameters (parametersToUse),
      tuningProvider (tuningProviderToUse),
      arp (parametersToUse, dawSyncHandler, static_cast<int> (layer)),
      chords (parametersToUse, static_cast<int> (layer)),
      layerNumber (static_cast<int> (layer)),
      wheelMod (dawSyncHandler),
      expression (destinations, instanceSettings, parametersToUse, static_cast<int> (layer)),
      modulationDestinations (destinations),
      chorus (parametersToUse),
      phaser (parametersToUse, dawSyncHandler),
      filterFx (parametersToUse),
      distortion (parametersToUse),
      compressor (parametersToUse),
      tremolo (parametersToUse, dawSyncHandler),
      delay (parametersToUse, dawSyncHandler),
      reverb (parametersToUse, instanceSettings),
      bindings (resolveBindings<ParameterBase> (parametersToUse, bindingRows, static_cast<int> (layer)))
{
    if (layerNumber >= 1 && layerNumber <= Parameters::numLayers)
        publishedValues = &parameters.midiModValues[static_cast<size_t> (layerNumber - 1)];

    const auto layeredId = [this] (const juce::String& id) { return parameters.getLayeredParamId (id, layerNumber); };

    if (auto* polyModeParameter = parameters.get (parameter::ids::voicing::PolyMode, layerNumber))
        polyModeAttachment = std::make_unique<juce::ParameterAttachment> (
            *polyModeParameter, [this] (float v) { polyModeChanged (v); }, nullptr);

    if (auto* unisonParameter = parameters.get (parameter::ids::voicing::Unison, layerNumber))
        unisonAttachment = std::make_unique<juce::ParameterAttachment> (
            *unisonParameter, [this] (float v) { unisonChanged (v); }, nullptr);

    const auto rawValue = [this, &layeredId] (const juce::String& id) -> std::atomic<float>*
    { return parameters.mainState != nullptr ? parameters.mainState->getRawParameterValue (layeredId (id)) : nullptr; };

    polyphonyWatcher = { rawValue (parameter::ids::voicing::Polyphony), [this] (float v) { applyPolyphony (v); } };
    portaGlissWatcher = { rawValue (parameter::ids::voicing::PortaGliss),
                          [this] (float v) { portaGliss.store (static_cast<int> (v)); } };
    // The arpeggiator and the chord generator take over the held keys: switching either releases the
    // voices, and a switch that changes what feeds the arpeggiator also starts both afresh.
    arpEnableWatcher = { rawValue (parameter::ids::arp::Enable),
                         [this] (float)
                         {
                             clearHeldNotes();

                             // Chords after the arpeggiator change keys: those sounding now would miss
                             // their key's release.
                             if (! chordsBeforeArp())
                                 chords.stopAllChords();
                         } };
    chordsEnableWatcher = { rawValue (parameter::ids::chords::Enable),
                            [this] (float)
                            {
                                clearHeldNotes();

                                if (chordsBeforeArp())
                                    resetNoteGenerators();
                            } };
    chordsPositionWatcher = { rawValue (parameter::ids::chords::Position),
                              [this] (float)
                              {
                                  clearHeldNotes();
                                  resetNoteGenerators();
                              } };

    if (polyModeAttachment != nullptr)
        polyModeAttachment->sendInitialUpdate();

    if (unisonAttachment != nullptr)
        unisonAttachment->sendInitialUpdate();

    midiCopy.ensureSize (midiCopyBytes);

    // 1. The sound.
    auto* sound = new Sound (parameters, layerNumber);
    addSound (sound);

    // 2. The voices.
    for (int i = 0; i < numVoices; ++i)
        torvaneVoices[static_cast<size_t> (i)] = static_cast<Voice*> (
            addVoice (new Voice (i, parameters, wheelMod, instanceSettings, noise, destinations, layerNumber)));

    // 3. Sound, vintage and tuning for every voice.
    for (int i = 0; i < numVoices; ++i)
    {
        auto* voice = getTorvaneVoice (i);
        voice->setSound (sound);
        voice->attachVintage (vintage);
        tuningProvider.addListener (voice);
    }

    // 4. The layer gain starts silent and rises on the first block.
    layerGain.setRampDurationSeconds (layerGainRampTime);
    layerGain.setGainLinear (0.0f);

    // 5. Listen to the MPE instrument.
    mpeInstrument.addListener (this);

    // 6.-8. Settings.
    soloedLayer.referTo (instanceSettings.getTree(), InstanceSettings::SoloedLayer, nullptr, 0);
    heldNotes.reserve (maximumHeldNotes);
    heldNotesCopy.reserve (maximumHeldNotes);
    mpeSwitch.referTo (instanceSettings.getTree(), InstanceSettings::EnableMpe, nullptr, false);
    roundRobinAllocation.referTo (userSettings.getTree(), UserSettings::VoiceAllocationMode, nullptr, false);

    stealCandidates.ensureStorageAllocated (numVoices);
    setMinimumRenderingSubdivisionSize (minimumRenderSubdivision, false);
}

Synth::~Synth()
{
    for (int i = 0; i < getNumVoices(); ++i)
    {
        if (auto* voice = getTorvaneVoice (i))
        {
            tuningProvider.removeListener (voice);
            voice->detachVintage();
        }
    }

    mpeInstrument.removeListener (this);
}

Voice* Synth::getTorvaneVoice (int index) const
{
    // The voices are fixed at construction; juce::Synthesiser::getVoice would take the lock and a cast per call.
    return juce::isPositiveAndBelow (index, numVoices) ? torvaneVoices[static_cast<size_t> (index)] : nullptr;
}

juce::SynthesiserSound* Synth::getLayerSound() const
{
    return getNumSounds() > 0 ? getSound (0).get() : nullptr;
}

float Synth::value (Binding binding) const noexcept
{
    return bindings[static_cast<size_t> (binding)]->getEngineValue();
}

//======================================================================================================
void Synth::prepare (const juce::dsp::ProcessSpec& spec)
{
    setCurrentPlaybackSampleRate (spec.sampleRate);
    fadeSampleRate = spec.sampleRate;
    maxBlockSize = static_cast<int> (spec.maximumBlockSize);

    // The voices start afresh: the samples they slept need no counting.
    resting = false;
    silentSamples = 0;

    {
        const juce::ScopedLock sl (lock);

        for (int i = 0; i < getNumVoices(); ++i)
            if (auto* voice = getTorvaneVoice (i))
                voice->prepare (spec.sampleRate, maxBlockSize);
    }

    arp.prepare (spec.sampleRate, maxBlockSize);
    chords.prepare (spec.sampleRate, maxBlockSize);
    layerGain.prepare (spec);
    noise.prepare (maxBlockSize);
    expression.prepare (spec.sampleRate);
    wheelMod.lfo.prepare (static_cast<float> (spec.sampleRate), maxBlockSize);

    const auto channels = static_cast<int> (spec.numChannels);

    if (voiceBuffer.getNumChannels() != channels || voiceBuffer.getNumSamples() != maxBlockSize)
    {
        voiceBuffer.setSize (channels, maxBlockSize);
        voiceBuffer.clear();
    }

    const juce::dsp::ProcessSpec effectSpec { spec.sampleRate, static_cast<juce::uint32> (maxBlockSize), spec.numChannels };

    for (auto* unit :
         std::initializer_list<dsp::MasterFxBase*> { &chorus, &phaser, &filterFx, &distortion, &compressor, &tremolo })
        unit->prepare (effectSpec);

    delay.prepare (effectSpec);
    reverb.prepare (effectSpec);
}

void Synth::prePatchChange (kelvra::vorn::PatchManager*)
{
    fadeRequests.fetch_or (fadeOutRequest);
}

void Synth::layerPatchChanged (int layer)
{
    if (layer != layerNumber)
        return;

    resetRequest.exchange (true);
    fadeRequests.fetch_or (fadeInRequest);
}

void Synth::patchChanged (kelvra::vorn::PatchManager*)
{
    // A fade-in on a layer that never faded out ends at once, so asking every time is harmless.
    fadeRequests.fetch_or (fadeInRequest);
}

//======================================================================================================
void Synth::renderNextBlock (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, int startSample, int numSamples)
{
    // Once a block rather than at every sub-block: switching the FPU's mode is not free, even when all is idle.
    const juce::ScopedNoDenormals noDenormals;

    beginBlock (midi, startSample, numSamples).runAlone();
    finishBlock (output);
}

const LadderWork& Synth::beginBlock (juce::MidiBuffer& midi, int startSample, int numSamples)
{
    jassert (! blockOpen);
    ladderWork = {};
    lastStretchWaits = false;

    jassert (numSamples <= maxBlockSize);
    numSamples = juce::jmin (numSamples, maxBlockSize);

    if (numSamples <= 0)
        return ladderWork;

    if (skipSilentBlock (midi, numSamples))
        return ladderWork;

    blockOpen = true;
    blockStart = startSample;
    blockLength = numSamples;

    if (resetRequest.exchange (false))
        resetLayer();

    expression.skip (numSamples);
    updateLayerModulation();
    pollWatchers();

    noise.process (numSamples);
    wheelMod.lfo.process (numSamples);

    midiCopy.clear();
    midiCopy.addEvents (midi, 0, numSamples, 0);
    releaseRequestedMpeNotes();
    feedMpeInstrument (false);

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

    vintage.setAmount (value (VintageAmount) * maximumVintage);
    vintage.stacked = (static_cast<int> (value (LayerMode)) & ~1) == Parameters::Enums::Stack;

    if (voiceBuffer.getNumSamples() != numSamples)
        voiceBuffer.setSize (voiceBuffer.getNumChannels(), numSamples, false, false, true);

    if (! voiceBuffer.hasBeenCleared())
        voiceBuffer.clear();

    // Released in finishBlock: the voices wait on their ladders in between.
    lock.enter();
    renderUpToLastLadders (midi, numSamples);

    if (! lastStretchWaits)
        ladderWork = {};

    // An event after the last stretch may start or end a note.
    if (eventsLeft != eventsEnd)
        ladderWork.finishMayReachListeners = true;

    return ladderWork;
}

void Synth::finishBlock (juce::AudioBuffer<float>& output)
{
    if (! blockOpen)
        return;

    blockOpen = false;

    if (lastStretchWaits)
        renderVoicesFromLadders (voiceBuffer, ladderWork.startSample, ladderWork.numSamples);

    for (; eventsLeft != eventsEnd; ++eventsLeft)
        handleMidiEvent ((*eventsLeft).getMessage());

    lock.exit();
    releaseRequestedMpeNotes(); // controllers 120 and 123 of this block

    const auto solo = static_cast<int> (soloedLayer.get());
    layerGain.setGainLinear (solo == 0 || solo == layerNumber ? 1.0f : 0.0f);
    {
        juce::dsp::AudioBlock<float> block (voiceBuffer);
        layerGain.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    processEffects (blockLength);
    applyFade (blockLength);

    if (! voiceBuffer.hasBeenCleared())
        for (int channel = 0; channel < juce::jmin (output.getNumChannels(), voiceBuffer.getNumChannels()); ++channel)
            output.addFrom (channel, blockStart, voiceBuffer, channel, 0, blockLength);

    feedMpeInstrument (true);

    resting = skipsSilentBlocks && computeResting();
    restingChangeCount = parameters.getChangeQueue().getEngineChangeCount();
    restingMpe = mpeSwitch.get();
}

void Synth::renderUpToLastLadders (const juce::MidiBuffer& midi, int numSamples)
{
    // juce::Synthesiser's split: a stretch ends at an event at least minimumRenderSubdivision samples on
    // (the first event at any distance), and events at or past the end follow the last stretch. The one
    // difference: the first event past the end is handled once, not twice.
    jassert (! juce::approximatelyEqual (getSampleRate(), 0.0));
    const auto renders = voiceBuffer.getNumChannels() > 0;
    auto event = midi.findNextSamplePosition (0);
    eventsEnd = midi.cend();
    auto firstEvent = true;
    int start = 0;

    for (; numSamples > 0; ++event)
    {
        const auto toEvent = event == eventsEnd ? numSamples : (*event).samplePosition - start;

        if (toEvent >= numSamples)
        {
            if (renders)
                renderVoicesUpToLadders (start, numSamples);

            eventsLeft = event;
            return;
        }

        const auto message = (*event).getMessage();

        if (toEvent < (firstEvent ? 1 : minimumRenderSubdivision))
        {
            handleMidiEvent (message);
            continue;
        }

        firstEvent = false;

        if (renders)
            renderVoices (voiceBuffer, start, toEvent);

        handleMidiEvent (message);
        start += toEvent;
        numSamples -= toEvent;
    }

    eventsLeft = event;
}

void Synth::renderVoices (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    renderVoicesUpToLadders (startSample, numSamples);
    ladderWork.runAlone();
    renderVoicesFromLadders (output, startSample, numSamples);
}

void Synth::renderVoicesUpToLadders (int startSample, int numSamples)
{
    ladderWork = {};
    ladderWork.startSample = startSample;
    ladderWork.numSamples = numSamples;
    ladderWork.rev12Runs = rev12Runs.data();
    ladderWork.rev3Runs = rev3Runs.data();
    lastStretchWaits = true;

    const auto count = juce::jmin (getNumVoices(), numVoices);

    // The oscillators that hold their pitch for the block run side by side, between the voices' settings
    // and the rest of their sources.
    std::array<bool, numVoices> sounding {};
    static_assert (dsp::oscillatorLanes::maximumRuns >= 2 * numVoices);
    int numOscillatorRuns = 0;

    for (int i = 0; i < count; ++i)
    {
        auto* voice = getTorvaneVoice (i);

        if (voice != nullptr && voice->renderUpToSources (numSamples))
        {
            sounding[static_cast<size_t> (i)] = true;
            numOscillatorRuns += voice->beginHeldOscillators (oscillatorRuns.data() + numOscillatorRuns, startSample, numSamples);
        }
    }

    dsp::oscillatorLanes::generateSideBySide (oscillatorRuns.data(), numOscillatorRuns, numSamples);

    for (int i = 0; i < count; ++i)
    {
        auto* voice = getTorvaneVoice (i);
        const auto stage =
            sounding[static_cast<size_t> (i)] ? voice->renderFromSources (startSample, numSamples) : Voice::Stage::done;
        voicesAtLadders[static_cast<size_t> (i)] = stage != Voice::Stage::done;

        if (stage == Voice::Stage::rev12Ladder)
        {
            rev12Runs[static_cast<size_t> (ladderWork.numRev12++)] = voice->getRev12Filter().getLadderRun();
            ladderWork.rev12Dc = voice->getRev12Filter().getDcCoefficient();
        }
        else if (stage == Voice::Stage::rev3Ladder)
        {
            rev3Runs[static_cast<size_t> (ladderWork.numRev3++)] = voice->getRev3Filter().getLadderRun();
            ladderWork.rev3Dc = voice->getRev3Filter().getDcCoefficient();
        }

        if (stage != Voice::Stage::done && mayEndAfterLadder (*voice))
            ladderWork.finishMayReachListeners = true;
    }
}

void Synth::renderVoicesFromLadders (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    lastStretchWaits = false;
    const auto count = juce::jmin (getNumVoices(), numVoices);

    for (int i = 0; i < count; ++i)
        if (voicesAtLadders[static_cast<size_t> (i)])
            getTorvaneVoice (i)->renderFromLadder (output, startSample, numSamples);
}

bool Synth::skipSilentBlock (const juce::MidiBuffer& midi, int numSamples)
{
    if (resting && midi.isEmpty() && isUndisturbed())
    {
        // What the full path would still move: the noise tables, the LFO's clocks (and its smoothing, if a
        // waveform is on), a fade's gain and the voices' count of the samples they slept.
        noise.skip (numSamples);
        wheelMod.lfo.skip (numSamples);

        if (fadeState == FadeState::FadingIn || fadeState == FadeState::FadingOut)
            stepFade (numSamples);
        silentSamples = juce::jmin (maximumSilentSamples, silentSamples + numSamples);

        if (voiceBuffer.getNumSamples() != numSamples)
            voiceBuffer.setSize (voiceBuffer.getNumChannels(), numSamples, false, false, true);

        if (! voiceBuffer.hasBeenCleared())
            voiceBuffer.clear();

        return true;
    }

    resting = false;
    countSilentSamples();
    return false;
}

bool Synth::isUndisturbed() const noexcept
{
    if (parameters.getChangeQueue().getEngineChangeCount() != restingChangeCount || resetRequest.load()
        || fadeRequests.load() != 0 || mpeReleaseRequest.load() || static_cast<bool> (mpeSwitch.get()) != restingMpe)
        return false;

    for (const auto* watcher :
         { &portaGlissWatcher, &polyphonyWatcher, &arpEnableWatcher, &chordsEnableWatcher, &chordsPositionWatcher })
        if (watcher->wouldFire())
            return false;

    const auto solo = static_cast<int> (soloedLayer.get());
    return layerGain.getGainLinear() == (solo == 0 || solo == layerNumber ? 1.0f : 0.0f);
}

bool Synth::computeResting()
{
    if (! heldNotes.empty() || ! arp.getState().heldKeys.empty() || ! chords.isQuiet() || ! expression.isStill()
        || layerGain.isSmoothing() || ! delay.isIdle() || ! reverb.isIdle())
        return false;

    for (const auto& [type, onSwitch] : { std::pair { Slot1Type, Slot1Switch }, std::pair { Slot2Type, Slot2Switch } })
    {
        juce::ignoreUnused (onSwitch);

        if (auto* unit = getSlotEffect (static_cast<int> (value (type))); unit != nullptr && ! unit->isResting())
            return false;
    }

    for (int i = 0; i < numVoices; ++i)
        if (auto* voice = getTorvaneVoice (i); voice != nullptr && ! voice->isResting())
            return false;

    return true;
}

void Synth::countSilentSamples()
{
    if (silentSamples <= 0)
        return;

    // A resting voice only counts the samples it slept, so one call takes the whole silence.
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < numVoices; ++i)
        if (auto* voice = getTorvaneVoice (i); voice != nullptr && voice->isResting())
            voice->renderUpToSources (silentSamples);

    silentSamples = 0;
}

void Synth::resetLayer()
{
    chorus.reset();
    distortion.reset();
    filterFx.reset();
    tremolo.resetPhase();
    compressor.reset();
    delay.reset();
    reverb.reset();

    const juce::ScopedLock sl (lock);

    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* voice = getTorvaneVoice (i))
            voice->resetSilently();
}

void Synth::updateLayerModulation()
{
    const auto sourceMixModulation = expression.amount (ModDestination::SourceMix);
    const auto lfoAmountModulation = expression.amount (ModDestination::LfoAmount);
    const auto lfoFrequencyModulation = expression.amount (ModDestination::LfoFrequency);

    if (publishedValues != nullptr)
    {
        (*publishedValues)[ModDestination::SourceMix].store (sourceMixModulation);
        (*publishedValues)[ModDestination::LfoAmount].store (lfoAmountModulation);
        (*publishedValues)[ModDestination::LfoFrequency].store (lfoFrequencyModulation);
    }

    wheelMod.sourceMix = unit ((sourceMixModulation + value (SourceMix)) * levelScale);
    wheelMod.frequency1 = isOn (value (WheelFreq1));
    wheelMod.frequency2 = isOn (value (WheelFreq2));
    wheelMod.pulseWidth1 = isOn (value (WheelPulseWidth1));
    wheelMod.pulseWidth2 = isOn (value (WheelPulseWidth2));
    wheelMod.filter = isOn (value (WheelFilter));
    wheelMod.lfoAmount = unit ((lfoAmountModulation + value (LfoInitialAmount)) * levelScale);

    auto& lfo = wheelMod.lfo;
    lfo.setRate (lfoFrequencyModulation + value (LfoFrequency), false);
    lfo.setSawtoothMode (static_cast<int> (value (LfoSawtooth)));
    lfo.setTriangle (isOn (value (LfoTriangle)));
    lfo.setSquare (isOn (value (LfoSquare)));
    lfo.setSampleAndHold (isOn (value (LfoSampleAndHold)));
    lfo.setSampleHoldRate (value (LfoSampleAndHoldRate), false);

    const auto sync = isOn (value (LfoSync));

    if (sync != lfo.isSynced())
        lfo.setSync (sync);
}

void Synth::pollWatchers()
{
    portaGlissWatcher.check();
    polyphonyWatcher.check();
    arpEnableWatcher.check();
    chordsEnableWatcher.check();
    chordsPositionWatcher.check();
}

void Synth::feedMpeInstrument (bool noteOffs)
{
    for (const auto metadata : midiCopy)
    {
        const auto message = metadata.getMessage();

        if (isNoteOffMessage (message) != noteOffs)
            continue;

        if (! noteOffs && message.isPitchWheel())
        {
            // Outside an MPE zone, and on a zone's master channel, the wheel reaches the voices as the
            // ordinary pitch wheel.
            if (mpeInstrument.isLegacyModeEnabled())
                continue;

            const auto layout = mpeInstrument.getZoneLayout();
            const auto channel = message.getChannel();

            if ((layout.getLowerZone().isActive() && channel == 1) || (layout.getUpperZone().isActive() && channel == 16))
                continue;
        }

        mpeInstrument.processNextMidiEvent (message);
    }
}

dsp::MasterFxBase* Synth::getSlotEffect (int type) noexcept
{
    switch (type)
    {
        case 1: return &chorus;
        case 2: return &phaser;
        case 3: return &distortion;
        case 4: return &filterFx;
        case 5: return &tremolo;
        case 6: return &compressor;
        default: return nullptr;
    }
}

void Synth::processEffects (int numSamples)
{
    // A slot unit runs every block while its slot selects it, switched on or not, so it can fade out; when
    // both slots select one unit it runs twice, with each slot's switch.
    for (const auto& [type, onSwitch] : { std::pair { Slot1Type, Slot1Switch }, std::pair { Slot2Type, Slot2Switch } })
    {
        if (auto* unit = getSlotEffect (static_cast<int> (value (type))))
        {
            unit->setSwitch (value (onSwitch) != 0.0f);
            juce::dsp::AudioBlock<float> block (voiceBuffer);
            unit->process (juce::dsp::ProcessContextReplacing<float> (block));
        }
    }

    delay.process (voiceBuffer, 0, numSamples, value (DelaySwitch));
    reverb.process (voiceBuffer, 0, numSamples, value (ReverbSwitch));
}

void Synth::applyFade (int numSamples)
{
    const auto requests = fadeRequests.exchange (0);

    if ((requests & fadeOutRequest) != 0)
    {
        const auto length = juce::jmax (1, static_cast<int> (fadeOutTime * fadeSampleRate));
        fadeStep = -1.0f / static_cast<float> (length);
        fadeState = FadeState::FadingOut;

        if ((requests & fadeInRequest) != 0)
            fadeRequests.fetch_or (fadeInRequest);
    }
    else if ((requests & fadeInRequest) != 0)
    {
        if (fadeState == FadeState::FadingOut)
        {
            fadeRequests.fetch_or (fadeInRequest);
        }
        else
        {
            const auto length = juce::jmax (1, static_cast<int> (fadeInTime * fadeSampleRate));
            fadeStep = 1.0f / static_cast<float> (length);
            fadeState = FadeState::FadingIn;
        }
    }

    switch (fadeState)
    {
        case FadeState::Idle: return;

        case FadeState::Silent:
            if (! voiceBuffer.hasBeenCleared())
                voiceBuffer.clear();
            return;

        case FadeState::FadingOut:
        case FadeState::FadingIn: break;
    }

    const auto g0 = fadeGain;
    stepFade (numSamples);
    const auto g1 = fadeGain;

    if (kelvra::approximatelyEqual (g0, g1))
    {
        if (g0 <= 0.0f)
            voiceBuffer.clear();
        else if (g0 < 1.0f)
            voiceBuffer.applyGain (g0);
    }
    else if (! voiceBuffer.hasBeenCleared())
    {
        // Sample i takes the gain the ramp has reached after it, so the last sample of the fade is at
        // the end value.
        for (int channel = 0; channel < voiceBuffer.getNumChannels(); ++channel)
        {
            auto* samples = voiceBuffer.getWritePointer (channel);

            for (int i = 0; i < numSamples; ++i)
                samples[i] *= snapFade (unit (g0 + fadeStep * static_cast<float> (i + 1)));
        }
    }
}

float Synth::snapFade (float gain) const noexcept
{
    // A ramp within half a step of its end has arrived: the fade ends on exactly 0 or 1.
    const auto tolerance = 0.5f * std::abs (fadeStep);

    if (gain <= tolerance)
        return 0.0f;

    if (gain >= 1.0f - tolerance)
        return 1.0f;

    return gain;
}

void Synth::stepFade (int numSamples) noexcept
{
    fadeGain = snapFade (unit (fadeGain + fadeStep * static_cast<float> (numSamples)));

    if (fadeState == FadeState::FadingOut && fadeGain <= 0.0f)
        fadeState = FadeState::Silent;
    else if (fadeState == FadeState::FadingIn && fadeGain >= 1.0f)
        fadeState = FadeState::Idle;
}

//======================================================================================================
bool Synth::isLegatoGlide() const noexcept
{
    const auto mode = portaGliss.load();
    return (mode == 1 || mode == 3) && polyMode.load() != Parameters::Enums::Poly;
}

bool Synth::chordsBeforeArp() const noexcept
{
    return kelvra::approximatelyEqual (value (ChordPosition), 0.0f);
}

void Synth::resetNoteGenerators()
{
    arp.reset();
    chords.stopAllChords();
}

std::pair<int, int> Synth::resolveExpressionSourceNote (int channel, int note, bool isNoteOn)
{
    midi::Note record { note, 0.0f, channel };

    // Undo the generators in the reverse order of their run.
    if (chordsBeforeArp())
    {
        mapExpressionSourceFromArp (record, isNoteOn);
        mapExpressionSourceFromChords (record, isNoteOn);
    }
    else
    {
        mapExpressionSourceFromChords (record, isNoteOn);
        mapExpressionSourceFromArp (record, isNoteOn);
    }

    return { record.note, record.channel };
}

void Synth::mapExpressionSourceFromChords (midi::Note& record, bool isNoteOn)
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

void Synth::mapExpressionSourceFromArp (midi::Note& record, bool isNoteOn)
{
    const auto matchesCache = [this] (const midi::Note& r)
    { return arpMapping.valid && arpMapping.generated.note == r.note && arpMapping.generated.channel == r.channel; };

    const auto releaseCache = [this]
    {
        if (arpMapping.useCount <= 1)
            arpMapping.valid = false;

        --arpMapping.useCount;
    };

    if (const auto* logged = arp.getLog (isNoteOn).take (record.note, record.channel))
    {
        const auto searched = record;
        record = { logged->sourceNote, logged->sourceVelocity, logged->sourceChannel };

        if (isNoteOn)
        {
            arpMapping = { { logged->note, logged->velocity, searched.channel }, record, 1, true };
        }
        else if (matchesCache (searched))
        {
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

juce::MPENote Synth::findMpeNote (int channel, int note)
{
    const auto [sourceNote, sourceChannel] = resolveExpressionSourceNote (channel, note, true);
    return mpeInstrument.getNote (sourceChannel, sourceNote);
}

void Synth::passMpeNote (Voice& voice, const juce::MPENote& note)
{
    if (! note.isValid())
        return;

    const juce::ScopedLock sl (lock);

    voice.mpeNoteId = note.noteID;
    voice.notePressureChanged (note);

    if (mpeSwitch.get())
    {
        if (voice.isMpeEnabled())
        {
            voice.mpeNoteBend = static_cast<float> (note.totalPitchbendInSemitones);
            voice.applyPitchOffset();
        }
        else
        {
            voice.mpeNoteBend = 0.0f;
        }

        const auto timbre = note.timbre.asUnsignedFloat();
        auto& ramp = voice.getExpression().timbre;

        if (voice.firstExpression)
            ramp.jumpTo (timbre);
        else
            ramp.setTarget (timbre);
    }

    voice.firstExpression = false;
}

void Synth::markMostRecentlyStarted (const Voice* started)
{
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* voice = getTorvaneVoice (i))
            voice->mostRecentlyStarted.exchange (voice == started);
}

void Synth::addHeldNote (int channel, int note, float velocity)
{
    const auto found =
        std::find_if (heldNotes.begin(), heldNotes.end(),
                      [channel, note] (const midi::Note& held) { return held.note == note && held.channel == channel; });

    if (found == heldNotes.end() && heldNotes.size() < heldNotes.capacity())
        heldNotes.push_back ({ note, velocity, channel });
}

bool Synth::removeHeldNote (int channel, int note)
{
    const auto found =
        std::find_if (heldNotes.begin(), heldNotes.end(),
                      [channel, note] (const midi::Note& held) { return held.note == note && held.channel == channel; });

    if (found == heldNotes.end())
        return false;

    heldNotes.erase (found);
    return true;
}

void Synth::stopSoundingVoices (float velocity, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < getNumVoices(); ++i)
    {
        if (auto* voice = getTorvaneVoice (i); voice != nullptr && voice->isVoiceActive())
        {
            voice->setKeyDown (false);
            stopVoice (voice, velocity, allowTailOff);
        }
    }
}

//======================================================================================================
void Synth::noteOn (int channel, int note, float velocity)
{
    const auto mode = polyMode.load();

    if (mode == Parameters::Enums::Mono)
    {
        handleNoteOnMono (channel, note, velocity);
    }
    else if (mode == Parameters::Enums::Legato)
    {
        handleNoteOnLegato (channel, note, velocity);
    }
    else
    {
        const juce::ScopedLock sl (lock);

        const auto mpeNote = findMpeNote (channel, note);
        const auto voicesInUse = juce::jmin (polyphony.load(), getNumVoices());

        for (int i = 0; i < voicesInUse; ++i)
        {
            auto* voice = getTorvaneVoice (i);

            if (voice != nullptr && voice->mpeNoteId == mpeNote.noteID && voice->isVoiceActive()
                && voice->getLastStartedNote() == note)
            {
                voice->retrigger = true;
                stopVoice (voice, fullStopVelocity, true);
            }
        }

        auto* sound = getLayerSound();

        if (auto* voice = dynamic_cast<Voice*> (findFreeVoice (sound, channel, note, true)))
        {
            startVoice (voice, sound, channel, note, velocity);
            passMpeNote (*voice, mpeNote);
            markMostRecentlyStarted (voice);
        }
    }

    expression.velocity.jumpTo (velocity);
    expression.releaseVelocity.jumpTo (0.0f);
    filterFx.lastNote = static_cast<float> (note);
    addHeldNote (channel, note, velocity);
}

void Synth::handleNoteOnMono (int channel, int note, float velocity)
{
    const juce::ScopedLock sl (lock);

    const auto mpeNote = findMpeNote (channel, note);
    auto* sound = getLayerSound();
    const auto count = unison.load() ? juce::jmin (polyphony.load(), getNumVoices()) : 1;

    for (int i = 0; i < count; ++i)
    {
        auto* voice = getTorvaneVoice (i);

        if (voice == nullptr)
            continue;

        voice->retrigger = true;

        if (isLegatoGlide() && heldNotes.empty())
            voice->jumpGlideTo (note);

        startVoice (voice, sound, channel, note, velocity);
        passMpeNote (*voice, mpeNote);

        if (i == 0)
            markMostRecentlyStarted (voice);
    }
}

void Synth::handleNoteOnLegato (int channel, int note, float velocity)
{
    const juce::ScopedLock sl (lock);

    const auto mpeNote = findMpeNote (channel, note);

    // A new phrase starts every voice afresh.
    if (heldNotes.empty())
        stopSoundingVoices (fullStopVelocity, false);

    auto* sound = getLayerSound();
    const auto count = unison.load() ? juce::jmin (polyphony.load(), getNumVoices()) : 1;

    for (int i = 0; i < count; ++i)
    {
        auto* voice = getTorvaneVoice (i);

        if (voice == nullptr)
            continue;

        if (voice->getCurrentlyPlayingNote() >= 0 && voice->isKeyDown())
        {
            if (isLegatoGlide() && heldNotes.empty())
                voice->jumpGlideTo (note);
            else
                voice->glideTo (note, channel);
        }
        else
        {
            startVoice (voice, sound, channel, note, velocity);
        }

        passMpeNote (*voice, mpeNote);

        if (i == 0)
            markMostRecentlyStarted (voice);
    }
}

void Synth::noteOff (int channel, int note, float velocity, bool allowTailOff)
{
    resolveExpressionSourceNote (channel, note, false);

    const auto mode = polyMode.load();

    if (mode == Parameters::Enums::Legato)
    {
        removeHeldNote (channel, note);

        const juce::ScopedLock sl (lock);

        if (heldNotes.empty())
        {
            stopSoundingVoices (velocity, allowTailOff);
        }
        else
        {
            const auto last = heldNotes.back();
            handleNoteOnLegato (last.channel, last.note, last.velocity);
        }

        return;
    }

    if (mode == Parameters::Enums::Mono)
    {
        const juce::ScopedLock sl (lock);

        if (heldNotes.empty())
        {
            stopSoundingVoices (velocity, allowTailOff);
            return;
        }

        const auto last = heldNotes.back();
        removeHeldNote (channel, note);

        if (heldNotes.empty())
            stopSoundingVoices (velocity, allowTailOff);
        else if (last.note == note && last.channel == channel)
            handleNoteOnMono (heldNotes.back().channel, heldNotes.back().note, heldNotes.back().velocity);

        return;
    }

    {
        // A voice answers to the key it sounds: after Legato it may have moved on from the one it started on.
        const juce::ScopedLock sl (lock);

        for (int i = 0; i < getNumVoices(); ++i)
        {
            auto* voice = getTorvaneVoice (i);

            if (voice == nullptr || ! voice->soundsKey (channel, note))
                continue;

            voice->setKeyDown (false);

            if (! (voice->isSustainPedalDown() || voice->isSostenutoPedalDown()))
                stopVoice (voice, velocity, allowTailOff);
        }
    }

    removeHeldNote (channel, note);
}

void Synth::clearHeldNotes()
{
    heldNotesCopy.assign (heldNotes.begin(), heldNotes.end());

    for (const auto& held : heldNotesCopy)
        noteOff (held.channel, held.note, held.velocity, true);

    heldNotes.clear();
}

void Synth::allNotesOff (int, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);

    clearHeldNotes();
    stopSoundingVoices (fullStopVelocity, allowTailOff);

    if (! allowTailOff)
        resetRequest.exchange (true);

    mpeReleaseRequest.store (true);
}

void Synth::releaseRequestedMpeNotes()
{
    if (mpeReleaseRequest.exchange (false))
        mpeInstrument.releaseAllNotes();
}

void Synth::handleMidiEvent (const juce::MidiMessage& message)
{
    if (message.isController())
    {
        const auto controller = message.getControllerNumber();

        if (controller == allNotesOffController || controller == allSoundOffController)
        {
            const juce::ScopedLock sl (lock);
            const auto cut = controller == allSoundOffController;

            clearHeldNotes();
            stopSoundingVoices (fullStopVelocity, ! cut);

            if (cut)
                resetRequest.exchange (true);

            mpeReleaseRequest.store (true);
            return;
        }
    }

    if (! mpeInstrument.isLegacyModeEnabled())
    {
        const auto layout = mpeInstrument.getZoneLayout();
        const auto channel = message.getChannel();
        const auto lower = layout.getLowerZone();
        const auto upper = layout.getUpperZone();
        const auto onLowerMaster = lower.isActive() && channel == lower.getMasterChannel();

        // Channel-wide pressure and bend only count from a zone's master channel.
        if (! onLowerMaster && (message.isChannelPressure() || message.isPitchWheel())
            && ! (upper.isActive() && channel == upper.getMasterChannel()))
            return;
    }

    juce::Synthesiser::handleMidiEvent (message);
}

void Synth::handlePitchWheel (int, int wheelValue)
{
    const juce::ScopedLock sl (lock);

    for (auto* voice : voices)
        voice->pitchWheelMoved (wheelValue);
}

void Synth::handleController (int, int controllerNumber, int controllerValue)
{
    if (controllerNumber == modWheelController)
        wheelMod.modWheelAmount = static_cast<float> (controllerValue) / dataMaximum;

    const juce::ScopedLock sl (lock);

    for (auto* voice : voices)
        voice->controllerMoved (controllerNumber, controllerValue);
}

void Synth::handleChannelPressure (int channel, int channelPressureValue)
{
    const juce::ScopedLock sl (lock);

    const auto p = static_cast<float> (channelPressureValue) / dataMaximum;

    if (mpeSwitch.get())
        expression.pressureInput = p;
    else
        expression.aftertouch.setTarget (p);

    juce::MPENote note;
    note.midiChannel = static_cast<juce::uint8> (channel);
    note.pressure = juce::MPEValue::from14BitInt (juce::roundToInt (p * fourteenBitMaximum));
    note.pitchbend = juce::MPEValue::centreValue();
    note.timbre = juce::MPEValue::centreValue();

    const auto voicesInUse = juce::jmin (polyphony.load(), getNumVoices());

    for (int i = 0; i < voicesInUse; ++i)
        if (auto* voice = getTorvaneVoice (i); voice != nullptr && voice->isPlayingChannel (channel))
            voice->notePressureChanged (note);
}

//======================================================================================================
juce::SynthesiserVoice* Synth::findFreeVoice (juce::SynthesiserSound* sound, int, int note, bool stealIfAllBusy) const
{
    const juce::ScopedLock sl (lock);

    const auto voicesInUse = juce::jmin (polyphony.load(), getNumVoices());

    if (voicesInUse <= 0)
        return nullptr;

    // Normal allocation gives a note back the voice that played it last, whatever that voice is doing.
    if (! roundRobinAllocation.get())
        for (int i = 0; i < voicesInUse; ++i)
            if (auto* voice = getTorvaneVoice (i); voice != nullptr && voice->getLastStartedNote() == note)
                return voice;

    for (int k = 0; k < voicesInUse; ++k)
    {
        const auto index = (roundRobinIndex + k) % voicesInUse;
        auto* voice = getVoice (index);

        if (voice != nullptr && ! voice->isVoiceActive() && voice->canPlaySound (sound))
        {
            roundRobinIndex = (index + 1) % voicesInUse;
            return voice;
        }
    }

    if (stealIfAllBusy)
    {
        if (auto* voice = dynamic_cast<Voice*> (findVoiceToSteal (sound, 0, note)))
        {
            voice->retrigger = true;
            return voice;
        }
    }

    return nullptr;
}

juce::SynthesiserVoice* Synth::findVoiceToSteal (juce::SynthesiserSound* sound, int, int note) const
{
    const juce::ScopedLock sl (stealLock);

    stealCandidates.clearQuick();
    const auto voicesInUse = juce::jmin (polyphony.load(), getNumVoices());

    for (int i = 0; i < voicesInUse; ++i)
        if (auto* voice = getVoice (i); voice != nullptr && voice->canPlaySound (sound))
            stealCandidates.add (voice);

    std::sort (stealCandidates.begin(), stealCandidates.end(),
               [] (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b) { return a->wasStartedBefore (*b); });

    for (auto* voice : stealCandidates)
        if (static_cast<const Voice*> (voice)->getLastStartedNote() == note)
            return voice;

    for (auto* voice : stealCandidates)
        if (voice->isPlayingButReleased())
            return voice;

    for (auto* voice : stealCandidates)
        if (! voice->isKeyDown())
            return voice;

    return stealCandidates.isEmpty() ? nullptr : stealCandidates.getFirst();
}

//======================================================================================================
void Synth::applyPolyphony (float newValue)
{
    const auto count = juce::jlimit (1, numVoices, static_cast<int> (newValue));
    polyphony.store (count);

    const juce::ScopedLock sl (lock);

    for (int i = count; i < getNumVoices(); ++i)
        if (auto* voice = getTorvaneVoice (i); voice != nullptr && voice->isVoiceActive())
            voice->silenceAtOnce();

    if (roundRobinIndex >= count)
        roundRobinIndex = 0;
}

void Synth::polyModeChanged (float newValue)
{
    const auto mode = static_cast<int> (newValue);
    polyMode.store (mode);

    if (mode == Parameters::Enums::Poly && unison.load())
    {
        pendingVoicingCorrection.store (VoicingCorrection::clearUnison);
        voicingExclusion.triggerAsyncUpdate();
    }
}

void Synth::unisonChanged (float newValue)
{
    const auto on = ! juce::approximatelyEqual (newValue, 0.0f);
    unison.store (on);

    if (on && polyMode.load() == Parameters::Enums::Poly)
    {
        pendingVoicingCorrection.store (VoicingCorrection::setLegato);
        voicingExclusion.triggerAsyncUpdate();
    }
}

void Synth::applyVoicingExclusion()
{
    const auto correction = pendingVoicingCorrection.exchange (VoicingCorrection::none);
    if (! (unison.load() && polyMode.load() == Parameters::Enums::Poly))
        return;

    // The later of the two changes wins.
    if (correction == VoicingCorrection::clearUnison && unisonAttachment != nullptr)
        unisonAttachment->setValueAsCompleteGesture (0.0f);
    else if (correction == VoicingCorrection::setLegato && polyModeAttachment != nullptr)
        polyModeAttachment->setValueAsCompleteGesture (static_cast<float> (Parameters::Enums::Legato));
}

//======================================================================================================
void Synth::updateMpeMode()
{
    const auto mpe = static_cast<bool> (mpeSwitch.get());

    if (mpe == mpeInstrument.isLegacyModeEnabled())
        mpeInstrument.setMpeEnabled (mpe);
}

template <typename Fn>
void Synth::forEachVoiceOfNote (std::uint16_t noteID, int count, Fn&& fn) const
{
    for (int i = 0; i < count; ++i)
        if (auto* voice = getTorvaneVoice (i); voice != nullptr && voice->mpeNoteId == noteID)
            fn (*voice);
}

void Synth::notePressureChanged (juce::MPENote note)
{
    const juce::ScopedLock sl (lock);

    const auto p = static_cast<float> (note.pressure.as14BitInt()) / fourteenBitMaximum;

    if (mpeSwitch.get())
        expression.pressureInput = p;
    else
        expression.aftertouch.setTarget (p);

    const auto voicesInUse = juce::jmin (polyphony.load(), getNumVoices());

    forEachVoiceOfNote (note.noteID, voicesInUse, [&note] (Voice& voice) { voice.notePressureChanged (note); });
}

void Synth::notePitchbendChanged (juce::MPENote note)
{
    const juce::ScopedLock sl (lock);

    forEachVoiceOfNote (note.noteID, getNumVoices(),
                        [&note] (Voice& voice)
                        {
                            if (voice.isMpeEnabled())
                            {
                                voice.mpeNoteBend = static_cast<float> (note.totalPitchbendInSemitones);
                                voice.applyPitchOffset();
                            }
                            else
                            {
                                voice.mpeNoteBend = 0.0f;
                            }
                        });
}

void Synth::noteTimbreChanged (juce::MPENote note)
{
    const juce::ScopedLock sl (lock);

    const auto timbre = note.timbre.asUnsignedFloat();
    expression.timbre.setTarget (timbre);

    forEachVoiceOfNote (note.noteID, getNumVoices(),
                        [timbre] (Voice& voice)
                        {
                            if (voice.firstExpression)
                                voice.getExpression().timbre.jumpTo (timbre);
                            else
                                voice.getExpression().timbre.setTarget (timbre);
                        });
}
} // namespace torvane::synth
