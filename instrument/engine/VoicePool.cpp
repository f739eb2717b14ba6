/*
 * Chooses the voice for a new note and keeps the voicing settings that steer the choice. Poly mode
 * and unison arrive through parameter attachments, polyphony and glide through watchers that run
 * in pollWatchers(). findFree() searches only the voices in use and falls back on findToSteal()
 * when allowed; it and applyPolyphony() hold the synthesiser's lock, because both touch the
 * round-robin index. A clash between Poly and unison is only noted in the callbacks and resolved
 * later by applyVoicingExclusion().
 */
#include "VoicePool.h"

#include "Voice.h"

#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <parameters/Parameters.h>

#include <algorithm>

namespace torvane::synth
{
VoicePool::VoicePool (Parameters& parameters, UserSettings& userSettings, int layer, const juce::CriticalSection& lockToUse)
    : lock (lockToUse)
{
    if (auto* polyModeParameter = parameters.get (parameter::ids::voicing::PolyMode, layer))
        polyModeAttachment = std::make_unique<juce::ParameterAttachment> (
            *polyModeParameter, [this] (float v) { polyModeChanged (v); }, nullptr);

    if (auto* unisonParameter = parameters.get (parameter::ids::voicing::Unison, layer))
        unisonAttachment = std::make_unique<juce::ParameterAttachment> (
            *unisonParameter, [this] (float v) { unisonChanged (v); }, nullptr);

    const auto rawValue = [&parameters, layer] (const juce::String& id) -> std::atomic<float>*
    {
        return parameters.mainState != nullptr
            ? parameters.mainState->getRawParameterValue (parameters.getLayeredParamId (id, layer))
            : nullptr;
    };

    polyphonyWatcher = { rawValue (parameter::ids::voicing::Polyphony), [this] (float v) { applyPolyphony (v); } };
    portaGlissWatcher = { rawValue (parameter::ids::voicing::PortaGliss),
                          [this] (float v) { portaGliss.store (static_cast<int> (v)); } };

    // Both attachments exist by now. Poly mode goes first, while unison is still false, so a
    // starting pair of Poly and unison is caught in unisonChanged() and resolved to Legato.
    if (polyModeAttachment != nullptr)
        polyModeAttachment->sendInitialUpdate();

    if (unisonAttachment != nullptr)
        unisonAttachment->sendInitialUpdate();

    roundRobinAllocation.referTo (userSettings.getTree(), UserSettings::VoiceAllocationMode, nullptr, false);
    // Room for every voice up front, so that collecting candidates during a steal does not
    // allocate.
    stealCandidates.ensureStorageAllocated (numVoices);
}

// Members go in reverse order: the attachments, whose callbacks can trigger voicingExclusion, are
// gone before it cancels its pending update.
VoicePool::~VoicePool() = default;

void VoicePool::add (Voice* voice) noexcept
{
    jassert (numAdded < numVoices);

    if (numAdded < numVoices)
        voices[static_cast<size_t> (numAdded++)] = voice;
}

Voice* VoicePool::get (int index) const noexcept
{
    // The voices are fixed at construction; juce::Synthesiser::getVoice would take the lock and a cast per call.
    return juce::isPositiveAndBelow (index, numAdded) ? voices[static_cast<size_t> (index)] : nullptr;
}

Voice* VoicePool::findFree (juce::SynthesiserSound* sound, int note, bool stealIfAllBusy) const
{
    const juce::ScopedLock sl (lock);

    const auto voicesInUse = inUse();

    // Polyphony is at least 1, so this means no voice was added; it also keeps the modulo below
    // from dividing by zero.
    if (voicesInUse <= 0)
        return nullptr;

    // Normal allocation gives a note back the voice that played it last, whatever that voice is doing.
    if (! roundRobinAllocation.get())
        for (int i = 0; i < voicesInUse; ++i)
            if (auto* voice = get (i); voice != nullptr && voice->getLastStartedNote() == note)
                return voice;

    // With 5 voices in use and the index at 3, the order is 3, 4, 0, 1, 2; if voice 4 is taken,
    // the next search starts at 0.
    for (int k = 0; k < voicesInUse; ++k)
    {
        const auto index = (roundRobinIndex + k) % voicesInUse;
        auto* voice = get (index);

        if (voice != nullptr && ! voice->isVoiceActive() && voice->canPlaySound (sound))
        {
            roundRobinIndex = (index + 1) % voicesInUse;
            return voice;
        }
    }

    if (stealIfAllBusy)
    {
        if (auto* voice = findToSteal (sound, note))
        {
            // Marks a stolen voice only; one given back for its own note above returns without the
            // flag.
            voice->retrigger = true;
            return voice;
        }
    }

    return nullptr;
}

Voice* VoicePool::findToSteal (juce::SynthesiserSound* sound, int note) const
{
    const juce::ScopedLock sl (stealLock);

    stealCandidates.clearQuick();
    const auto voicesInUse = inUse();

    for (int i = 0; i < voicesInUse; ++i)
        if (auto* voice = get (i); voice != nullptr && voice->canPlaySound (sound))
            stealCandidates.add (voice);

    // Oldest first, so the first match in each pass below is also the oldest.
    std::sort (stealCandidates.begin(), stealCandidates.end(),
               [] (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b) { return a->wasStartedBefore (*b); });

    const auto chosen = [this, note]() -> juce::SynthesiserVoice*
    {
        for (auto* voice : stealCandidates)
            if (static_cast<const Voice*> (voice)->getLastStartedNote() == note)
                return voice;

        for (auto* voice : stealCandidates)
            if (voice->isPlayingButReleased())
                return voice;

        // Reaches keys that are up but held by a pedal, which isPlayingButReleased() leaves out.
        for (auto* voice : stealCandidates)
            if (! voice->isKeyDown())
                return voice;

        return stealCandidates.isEmpty() ? nullptr : stealCandidates.getFirst();
    }();

    return static_cast<Voice*> (chosen);
}

void VoicePool::markMostRecentlyStarted (const Voice* started)
{
    // Covers all added voices, not just those in use, so no voice beyond the polyphony keeps an
    // old mark.
    for (int i = 0; i < numAdded; ++i)
        if (auto* voice = get (i))
            voice->mostRecentlyStarted.exchange (voice == started);
}

void VoicePool::pollWatchers()
{
    portaGlissWatcher.check();
    polyphonyWatcher.check();
}

bool VoicePool::wouldWatchersFire() const noexcept
{
    return portaGlissWatcher.wouldFire() || polyphonyWatcher.wouldFire();
}

bool VoicePool::isLegatoGlide() const noexcept
{
    const auto mode = portaGliss.load();
    return (mode == 1 || mode == 3) && polyMode.load() != Parameters::Enums::Poly;
}

void VoicePool::applyPolyphony (float newValue)
{
    const auto count = juce::jlimit (1, numVoices, static_cast<int> (newValue));
    polyphony.store (count);

    const juce::ScopedLock sl (lock);

    // Going from 8 voices to 3 silences voices 3 to 7, which the searches no longer reach.
    for (int i = count; i < numAdded; ++i)
        if (auto* voice = get (i); voice != nullptr && voice->isVoiceActive())
            voice->silenceAtOnce();

    // An old index of 7 with 3 voices would start the next search at 7 % 3 = 1; this starts it at
    // 0.
    if (roundRobinIndex >= count)
        roundRobinIndex = 0;
}

void VoicePool::polyModeChanged (float newValue)
{
    const auto mode = static_cast<int> (newValue);
    polyMode.store (mode);

    if (mode == Parameters::Enums::Poly && unison.load())
    {
        // Stored before the trigger so that the message finds it; a second change before the
        // message runs replaces it.
        pendingVoicingCorrection.store (VoicingCorrection::clearUnison);
        voicingExclusion.triggerAsyncUpdate();
    }
}

void VoicePool::unisonChanged (float newValue)
{
    const auto on = ! juce::approximatelyEqual (newValue, 0.0f);
    unison.store (on);

    if (on && polyMode.load() == Parameters::Enums::Poly)
    {
        pendingVoicingCorrection.store (VoicingCorrection::setLegato);
        voicingExclusion.triggerAsyncUpdate();
    }
}

void VoicePool::applyVoicingExclusion()
{
    const auto correction = pendingVoicingCorrection.exchange (VoicingCorrection::none);
    // The clash may have ended before the message arrived. Setting a parameter below calls back
    // into unisonChanged() or polyModeChanged(), but the pair no longer clashes then, so no
    // further correction follows.
    if (! (unison.load() && polyMode.load() == Parameters::Enums::Poly))
        return;

    // The later of the two changes wins.
    if (correction == VoicingCorrection::clearUnison && unisonAttachment != nullptr)
        unisonAttachment->setValueAsCompleteGesture (0.0f);
    else if (correction == VoicingCorrection::setLegato && polyModeAttachment != nullptr)
        polyModeAttachment->setValueAsCompleteGesture (static_cast<float> (Parameters::Enums::Legato));
}
} // namespace torvane::synth
