/*
 * Renders one sound layer block by block in two halves. beginBlock takes up pending requests and
 * settings, passes the MIDI through the expression front and the note generators, and renders the
 * voices up to their last ladders; finishBlock completes the voices, applies solo gain, effects
 * and fade, and mixes into the output. The synthesiser's lock stays held between the halves of an
 * open block, so both must run on the same thread, in that order. Patch callbacks only leave
 * requests for a later block. Once finishBlock finds the layer at rest, blocks are skipped until
 * something disturbs it, and the voices catch up on the slept samples first.
 */
#include "Synth.h"

#include "GlobalTuningProvider.h"
#include "ScopedNoDenormals.h"
#include "Sound.h"
#include "Voice.h"

#include <KV_Shared_Lib/midi/KV_MidiNumbers.h>
#include <constants/Settings.h>
#include <dsp/DawSyncHandler.h>

namespace torvane::synth
{
namespace
{
    constexpr int modWheelController = kelvra::midi::controllers::modWheel;
    constexpr int allSoundOffController = kelvra::midi::controllers::allSoundOff;
    constexpr int allNotesOffController = kelvra::midi::controllers::allNotesOff;
    constexpr auto dataMaximum = static_cast<float> (kelvra::midi::dataMaximum);
    constexpr float fullStopVelocity = 1.0f;
} // namespace

//======================================================================================================
Synth::Synth (Parameters& parametersToUse, dsp::DawSyncHandler& dawSyncHandler, InstanceSettings& instanceSettings,
              UserSettings& userSettings, const ModulationDestinations& destinations, Parameters::Enums::Layer layer,
              GlobalTuningProvider& tuningProviderToUse)
    : parameters (parametersToUse),
      tuningProvider (tuningProviderToUse),
      layerNumber (static_cast<int> (layer)),
      generators (parametersToUse, dawSyncHandler, layerNumber),
      modulation (parametersToUse, dawSyncHandler, instanceSettings, destinations, layerNumber),
      voicePool (parametersToUse, userSettings, layerNumber, lock),
      expressionFront (instanceSettings, voicePool, modulation.getExpression(), generators, lock),
      playModes (voicePool, expressionFront, host, lock),
      layerRender (voicePool),
      effects (parametersToUse, dawSyncHandler, instanceSettings, layerNumber)
{
    // Looks up this layer's own copy of a parameter. Without a mainState the watchers are handed a
    // null pointer instead of a value to follow.
    const auto rawValue = [this] (const juce::String& id) -> std::atomic<float>*
    {
        return parameters.mainState != nullptr
            ? parameters.mainState->getRawParameterValue (parameters.getLayeredParamId (id, layerNumber))
            : nullptr;
    };

    // The arpeggiator and the chord generator take over the held keys: switching either releases the
    // voices, and a switch that changes what feeds the arpeggiator also starts both afresh.
    arpEnableWatcher = { rawValue (parameter::ids::arp::Enable),
                         [this] (float)
                         {
                             clearHeldNotes();

                             // Chords after the arpeggiator change keys: those sounding now would miss
                             // their key's release.
                             if (! generators.chordsBeforeArp())
                                 generators.getChords().stopAllChords();
                         } };
    chordsEnableWatcher = { rawValue (parameter::ids::chords::Enable),
                            [this] (float)
                            {
                                clearHeldNotes();

                                if (generators.chordsBeforeArp())
                                    generators.reset();
                            } };
    chordsPositionWatcher = { rawValue (parameter::ids::chords::Position),
                              [this] (float)
                              {
                                  clearHeldNotes();
                                  generators.reset();
                              } };

    // addSound takes a counted reference, so the synthesiser owns the sound and the raw pointer
    // stays valid for the voices below.
    auto* sound = new Sound (parameters, layerNumber);
    addSound (sound);

    // addVoice takes ownership and returns the same pointer, which is why the cast back to Voice
    // holds. The pool gets the pointers in index order.
    for (int i = 0; i < numVoices; ++i)
        voicePool.add (static_cast<Voice*> (addVoice (new Voice (i, parameters, modulation.getWheelMod(), instanceSettings,
                                                                 modulation.getNoise(), destinations, layerNumber))));

    // A second pass, because getTorvaneVoice reads from the pool that the loop above fills. What
    // is attached and registered here has to be undone in the destructor.
    for (int i = 0; i < numVoices; ++i)
    {
        auto* voice = getTorvaneVoice (i);
        voice->setSound (sound);
        voice->attachVintage (modulation.getVintage());
        tuningProvider.addListener (voice);
    }

    // The layer gain starts silent and rises on the first block.
    layerGain.setRampDurationSeconds (layerGainRampTime);
    layerGain.setGainLinear (0.0f);

    getMpeInstrument().addListener (this);
    // The default of 0 means that no layer is soloed, see soloGain.
    soloedLayer.referTo (instanceSettings.getTree(), InstanceSettings::SoloedLayer, nullptr, 0);
    setMinimumRenderingSubdivisionSize (minimumRenderSubdivision, false);
}

Synth::~Synth()
{
    // The voices belong to the base class, which is destroyed after this class's members. They
    // must let go of the vintage model here, since it lives in the modulation member and is gone
    // before they are.
    for (int i = 0; i < getNumVoices(); ++i)
    {
        if (auto* voice = getTorvaneVoice (i))
        {
            tuningProvider.removeListener (voice);
            voice->detachVintage();
        }
    }

    getMpeInstrument().removeListener (this);
}

juce::SynthesiserSound* Synth::Host::getLayerSound() const
{
    return synth.getNumSounds() > 0 ? synth.getSound (0).get() : nullptr;
}

void Synth::Host::start (Voice& voice, juce::SynthesiserSound* sound, int channel, int note, float velocity)
{
    // startVoice and stopVoice are protected in juce::Synthesiser; as a nested type, Host can
    // reach them on behalf of the play modes.
    synth.startVoice (&voice, sound, channel, note, velocity);
}

void Synth::Host::stop (Voice& voice, float velocity, bool allowTailOff)
{
    synth.stopVoice (&voice, velocity, allowTailOff);
}

//======================================================================================================
void Synth::prepare (const juce::dsp::ProcessSpec& spec)
{
    // When the rate differs from the last one, JUCE calls allNotesOff without tails from in here.
    // That lands in stopEverything, so a reset request is left for the next block.
    setCurrentPlaybackSampleRate (spec.sampleRate);
    fade.prepare (spec.sampleRate);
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

    generators.prepare (spec.sampleRate, maxBlockSize);
    layerGain.prepare (spec);
    modulation.prepare (spec.sampleRate, maxBlockSize);

    const auto channels = static_cast<int> (spec.numChannels);

    // beginBlock shrinks the buffer to the length of each block, so it may be shorter than the
    // maximum here. Growing it back now gives the audio thread the memory it needs in advance.
    if (voiceBuffer.getNumChannels() != channels || voiceBuffer.getNumSamples() != maxBlockSize)
    {
        voiceBuffer.setSize (channels, maxBlockSize);
        voiceBuffer.clear();
    }

    effects.prepare ({ spec.sampleRate, static_cast<juce::uint32> (maxBlockSize), spec.numChannels });
}

void Synth::prePatchChange (kelvra::vorn::PatchManager*)
{
    fade.requestFadeOut();
}

void Synth::layerPatchChanged (int layer)
{
    if (layer != layerNumber)
        return;

    // Only flagged here, on the message thread; the next beginBlock does the reset before it
    // renders. Setting the flag before asking for the fade-in means the layer is not told to rise
    // while its reset is still unannounced.
    resetRequest.exchange (true);
    fade.requestFadeIn();
}

void Synth::patchChanged (kelvra::vorn::PatchManager*)
{
    // A fade-in on a layer that never faded out ends at once, so asking every time is harmless.
    fade.requestFadeIn();
}

//======================================================================================================
void Synth::renderNextBlock (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, int startSample, int numSamples)
{
    // Once a block rather than at every sub-block: switching the FPU's mode is not free, even when all is idle.
    const dsp::ScopedNoDenormals noDenormals;

    // This path has no second layer to share a pass with, so the waiting ladders run at once,
    // between the two halves.
    beginBlock (midi, startSample, numSamples).runAlone();
    finishBlock (output);
}

const LadderWork& Synth::beginBlock (juce::MidiBuffer& midi, int startSample, int numSamples)
{
    jassert (! blockOpen);
    const auto& nothingWaits = layerRender.startBlock();

    jassert (numSamples <= maxBlockSize);
    // Buffers are sized for maxBlockSize, so a longer request is cut in a release build: with a
    // maximum of 256, a call for 300 renders 256.
    numSamples = juce::jmin (numSamples, maxBlockSize);

    // Both early exits leave blockOpen false and the lock free, which finishBlock relies on to do
    // nothing.
    if (numSamples <= 0 || skipSilentBlock (midi, numSamples))
        return nothingWaits;

    blockOpen = true;
    blockStart = startSample;
    blockLength = numSamples;

    // The exchange consumes the request, so one load causes one reset, and a request arriving
    // after this point waits for the next block.
    if (resetRequest.exchange (false))
        resetLayer();

    modulation.update (numSamples);
    // Polled before this block's MIDI is taken, so a switch of the arpeggiator or chords releases
    // the keys held so far and not those about to arrive.
    pollWatchers();
    modulation.process (numSamples);

    expressionFront.takeMidi (midi, numSamples);
    expressionFront.releaseRequestedNotes();
    expressionFront.feed (false);
    // Works on the same buffer that is rendered below, so the generators must run before the
    // voices see any event.
    generators.process (midi, numSamples);
    modulation.updateVintage();

    // The last argument keeps the existing allocation. As prepare made room for maxBlockSize and
    // numSamples is capped to it, no memory is allocated here.
    if (voiceBuffer.getNumSamples() != numSamples)
        voiceBuffer.setSize (voiceBuffer.getNumChannels(), numSamples, false, false, true);

    if (! voiceBuffer.hasBeenCleared())
        voiceBuffer.clear();

    // Released in finishBlock: the voices wait on their ladders in between.
    lock.enter();
    jassert (! juce::approximatelyEqual (getSampleRate(), 0.0));
    // Event handlers called while rendering take the lock again; that works because
    // juce::CriticalSection is re-entrant on the thread that holds it.
    return layerRender.renderUpToLastLadders (midi, voiceBuffer, numSamples, host);
}

void Synth::finishBlock (juce::AudioBuffer<float>& output)
{
    // Nothing was begun: the block was empty or skipped as silent. The output stays untouched and
    // there is no lock to release.
    if (! blockOpen)
        return;

    blockOpen = false;
    layerRender.finishBlock (voiceBuffer, host);

    lock.exit();
    expressionFront.releaseRequestedNotes(); // controllers 120 and 123 of this block

    // Sets a target that the gain reaches over layerGainRampTime, 50 ms, so soloing the other
    // layer fades this one instead of cutting it.
    layerGain.setGainLinear (soloGain());
    {
        juce::dsp::AudioBlock<float> block (voiceBuffer);
        layerGain.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    // The order matters: the solo gain acts only on what enters the effects, while the fade acts
    // on what leaves them and so takes their tails down too.
    effects.process (voiceBuffer, blockLength);
    fade.apply (voiceBuffer, blockLength);

    // The cleared flag survives only if nothing wrote to the buffer, in which case there is
    // nothing to add. The output is added to, not overwritten, because the layers share it.
    if (! voiceBuffer.hasBeenCleared())
        for (int channel = 0; channel < juce::jmin (output.getNumChannels(), voiceBuffer.getNumChannels()); ++channel)
            output.addFrom (channel, blockStart, voiceBuffer, channel, 0, blockLength);

    expressionFront.feed (true);

    resting = skipsSilentBlocks && computeResting();
    // The change count and MPE state are noted as they stand at rest; isUndisturbed compares
    // against them to tell whether the next block may be skipped.
    restingChangeCount = parameters.getChangeQueue().getEngineChangeCount();
    restingMpe = expressionFront.isMpeOn();
}

void Synth::renderVoices (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    layerRender.renderStretch (output, startSample, numSamples);
}

float Synth::soloGain() const noexcept
{
    // With solo at 0 both layers get 1. With solo at 2, the layer numbered 2 gets 1 and the layer
    // numbered 1 gets 0.
    const auto solo = static_cast<int> (soloedLayer.get());
    return solo == 0 || solo == layerNumber ? 1.0f : 0.0f;
}

bool Synth::skipSilentBlock (const juce::MidiBuffer& midi, int numSamples)
{
    if (resting && midi.isEmpty() && isUndisturbed())
    {
        // What the full path would still move: the noise tables, the LFO's clocks (and its smoothing, if a
        // waveform is on), a fade's gain and the voices' count of the samples they slept.
        modulation.skip (numSamples);
        effects.skip (numSamples);
        fade.skip (numSamples);
        // Capped so that a long silence cannot overflow the int: the cap is 2^30, and adding a
        // block to it stays below 2^31. At 48 kHz it is reached after roughly six hours, and the
        // count then stands still.
        silentSamples = juce::jmin (maximumSilentSamples, silentSamples + numSamples);

        // Leaves a silent buffer of this block's length for whoever reads getVoiceBuffer.
        if (voiceBuffer.getNumSamples() != numSamples)
            voiceBuffer.setSize (voiceBuffer.getNumChannels(), numSamples, false, false, true);

        if (! voiceBuffer.hasBeenCleared())
            voiceBuffer.clear();

        return true;
    }

    resting = false;
    // The voices must catch up before the full block renders them, or their clocks would lag by
    // the time they slept.
    countSilentSamples();
    return false;
}

bool Synth::isUndisturbed() const noexcept
{
    // Only looks: the reset flag is loaded, not exchanged, and the watchers are asked whether they
    // would fire. Whatever is found stays pending for the full block to act on.
    if (parameters.getChangeQueue().getEngineChangeCount() != restingChangeCount || resetRequest.load() || fade.hasRequests()
        || expressionFront.isReleaseRequested() || expressionFront.isMpeOn() != restingMpe)
        return false;

    if (voicePool.wouldWatchersFire())
        return false;

    for (const auto* watcher : { &arpEnableWatcher, &chordsEnableWatcher, &chordsPositionWatcher })
        if (watcher->wouldFire())
            return false;

    // getGainLinear returns the gain's target, which finishBlock set from soloGain, so the exact
    // comparison fails only when the solo setting has changed since.
    return layerGain.getGainLinear() == soloGain();
}

bool Synth::computeResting()
{
    // Each condition stands for something that could still sound or move without new input: a held
    // key, a generator, a gliding expression value, the gain ramp or an effect's tail. The voices
    // are asked last, one by one.
    if (! playModes.getHeldNotes().empty() || ! generators.isQuiet() || ! getExpression().isStill() || layerGain.isSmoothing()
        || ! effects.isResting())
        return false;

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

    // Skipping 100 blocks of 256 gives a single call with 25600, far above the block size the
    // voices were prepared for. The isResting test is what permits it, so it must stay.
    for (int i = 0; i < numVoices; ++i)
        if (auto* voice = getTorvaneVoice (i); voice != nullptr && voice->isResting())
            voice->renderUpToSources (silentSamples);

    silentSamples = 0;
}

void Synth::resetLayer()
{
    // Runs at the start of a block, before beginBlock takes the lock; the voices are reset under a
    // lock of their own below.
    effects.reset();

    const juce::ScopedLock sl (lock);

    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* voice = getTorvaneVoice (i))
            voice->resetSilently();
}

void Synth::pollWatchers()
{
    // A watcher added here needs its counterpart in isUndisturbed, or a resting layer would sleep
    // through the change.
    voicePool.pollWatchers();
    arpEnableWatcher.check();
    chordsEnableWatcher.check();
    chordsPositionWatcher.check();
}

//======================================================================================================
void Synth::noteOn (int channel, int note, float velocity)
{
    // Runs before addHeldNote below, so the play modes decide with the keys held before this one.
    playModes.noteOn (channel, note, velocity);

    // These are single values for the whole layer, so the latest note sets them for all voices.
    getExpression().velocity.jumpTo (velocity);
    getExpression().releaseVelocity.jumpTo (0.0f);
    getFilterFx().lastNote = static_cast<float> (note);
    playModes.addHeldNote (channel, note, velocity);
}

void Synth::noteOff (int channel, int note, float velocity, bool allowTailOff)
{
    resolveExpressionSourceNote (channel, note, false);
    playModes.noteOff (channel, note, velocity, allowTailOff);
}

void Synth::clearHeldNotes()
{
    // Walks a copy, since a release can change the list of held keys. Each key's stored velocity
    // doubles as its release velocity.
    for (const auto& held : playModes.copyHeldNotes())
        noteOff (held.channel, held.note, held.velocity, true);

    playModes.forgetHeldNotes();
}

void Synth::stopEverything (bool allowTailOff)
{
    // May be entered with the lock already held, as when controller 120 or 123 arrives in
    // mid-render.
    const juce::ScopedLock sl (lock);

    clearHeldNotes();
    // Catches voices that sound without a held key, which the releases above do not reach.
    playModes.stopSoundingVoices (fullStopVelocity, allowTailOff);

    // A hard stop must also silence effect tails. The flag is read at the start of a block, so the
    // reset comes with the next one, not within the block being rendered.
    if (! allowTailOff)
        resetRequest.exchange (true);

    // Only requested here; beginBlock and finishBlock carry it out while they do not hold the
    // lock.
    expressionFront.requestRelease();
}

void Synth::allNotesOff (int, bool allowTailOff)
{
    // The channel is ignored: the whole layer stops.
    stopEverything (allowTailOff);
}

void Synth::handleMidiEvent (const juce::MidiMessage& message)
{
    if (message.isController())
    {
        const auto controller = message.getControllerNumber();

        // Caught before the base class, which would allow tails for both controllers. Here 123
        // lets the voices ring out, while 120 passes false and cuts them.
        if (controller == allNotesOffController || controller == allSoundOffController)
        {
            stopEverything (controller != allSoundOffController);
            return;
        }
    }

    if (expressionFront.accepts (message))
        juce::Synthesiser::handleMidiEvent (message);
}

void Synth::handlePitchWheel (int, int wheelValue)
{
    const juce::ScopedLock sl (lock);

    // Reaches all voices whatever the channel, unlike the base class, which picks those playing on
    // the message's channel.
    for (auto* voice : voices)
        voice->pitchWheelMoved (wheelValue);
}

void Synth::handleController (int, int controllerNumber, int controllerValue)
{
    // Scaled to a fraction: 0 gives 0 and the largest data value gives 1. The amount is kept once
    // per layer, and the voices are still told of the controller below.
    if (controllerNumber == modWheelController)
        getWheelMod().modWheelAmount = static_cast<float> (controllerValue) / dataMaximum;

    const juce::ScopedLock sl (lock);

    for (auto* voice : voices)
        voice->controllerMoved (controllerNumber, controllerValue);
}

void Synth::handleChannelPressure (int channel, int channelPressureValue)
{
    expressionFront.channelPressureChanged (channel, channelPressureValue);
}

juce::SynthesiserVoice* Synth::findFreeVoice (juce::SynthesiserSound* sound, int, int note, bool stealIfAllBusy) const
{
    // Replaces JUCE's own choice of voice with the pool's, which does not look at the channel. The
    // same holds for stealing below.
    return voicePool.findFree (sound, note, stealIfAllBusy);
}

juce::SynthesiserVoice* Synth::findVoiceToSteal (juce::SynthesiserSound* sound, int, int note) const
{
    return voicePool.findToSteal (sound, note);
}
} // namespace torvane::synth
