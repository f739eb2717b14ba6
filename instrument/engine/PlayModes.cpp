/*
 * Turns key events into voice starts, glides and stops, by a poly mode read afresh on each event.
 * Poly takes a free voice per key, while Mono and Legato play one shared set of voices and return
 * to the newest key still held. The held-key list is changed by its own calls, and noteOn must run
 * before the new key is added, because an empty list marks the start of a phrase. Voice changes
 * are made under the synthesiser's lock, which is re-entrant, so these methods can call each other
 * while holding it.
 */
#include "PlayModes.h"

#include "ExpressionFront.h"
#include "Voice.h"
#include "VoicePool.h"

#include <parameters/Parameters.h>

#include <algorithm>

namespace torvane::synth
{
namespace
{
    constexpr float fullStopVelocity = 1.0f;
}

PlayModes::PlayModes (VoicePool& voicePool, ExpressionFront& front, VoiceControl& voiceControl,
                      const juce::CriticalSection& lockToUse)
    : voices (voicePool),
      expressionFront (front),
      control (voiceControl),
      lock (lockToUse)
{
    heldNotes.reserve (maximumHeldNotes);
    heldNotesCopy.reserve (maximumHeldNotes);
}

void PlayModes::noteOn (int channel, int note, float velocity)
{
    const auto mode = voices.getPolyMode();

    if (mode == Parameters::Enums::Mono)
    {
        noteOnMono (channel, note, velocity);
        return;
    }

    if (mode == Parameters::Enums::Legato)
    {
        noteOnLegato (channel, note, velocity);
        return;
    }

    const juce::ScopedLock sl (lock);

    const auto mpeNote = expressionFront.findNote (channel, note);
    const auto voicesInUse = voices.inUse();

    // A repeated key first stops its own earlier voice with a tail, so the same note does not pile
    // up. This comes before findFree, which then sees those voices as already stopped.
    for (int i = 0; i < voicesInUse; ++i)
    {
        auto* voice = voices.get (i);

        if (voice != nullptr && voice->mpeNoteId == mpeNote.noteID && voice->isVoiceActive()
            && voice->getLastStartedNote() == note)
        {
            voice->retrigger = true;
            control.stop (*voice, fullStopVelocity, true);
        }
    }

    auto* sound = control.getLayerSound();

    if (auto* voice = voices.findFree (sound, note, true))
    {
        control.start (*voice, sound, channel, note, velocity);
        expressionFront.passNote (*voice, mpeNote);
        voices.markMostRecentlyStarted (voice);
    }
}

template <typename Play>
void PlayModes::playUnison (const juce::MPENote& mpeNote, Play&& play)
{
    const auto count = voices.isUnison() ? voices.inUse() : 1;

    for (int i = 0; i < count; ++i)
    {
        auto* voice = voices.get (i);

        if (voice == nullptr)
            continue;

        play (*voice);
        expressionFront.passNote (*voice, mpeNote);

        if (i == 0)
            voices.markMostRecentlyStarted (voice);
    }
}

void PlayModes::noteOnMono (int channel, int note, float velocity)
{
    const juce::ScopedLock sl (lock);

    const auto mpeNote = expressionFront.findNote (channel, note);
    auto* sound = control.getLayerSound();

    playUnison (mpeNote,
                [&] (Voice& voice)
                {
                    // Mono restarts the voice for each key. With legato glide, the first key of a
                    // phrase jumps the glide to its own pitch; later keys, and held keys replayed
                    // by noteOff, find the list filled and skip the jump.
                    voice.retrigger = true;

                    if (voices.isLegatoGlide() && heldNotes.empty())
                        voice.jumpGlideTo (note);

                    control.start (voice, sound, channel, note, velocity);
                });
}

void PlayModes::noteOnLegato (int channel, int note, float velocity)
{
    const juce::ScopedLock sl (lock);

    const auto mpeNote = expressionFront.findNote (channel, note);

    // A new phrase starts every voice afresh.
    if (heldNotes.empty())
        stopSoundingVoices (fullStopVelocity, false);

    auto* sound = control.getLayerSound();

    playUnison (mpeNote,
                [&] (Voice& voice)
                {
                    // A voice whose key is still down only changes pitch and is not started again;
                    // one that was released or is idle gets a real start.
                    if (voice.getCurrentlyPlayingNote() >= 0 && voice.isKeyDown())
                    {
                        if (voices.isLegatoGlide() && heldNotes.empty())
                            voice.jumpGlideTo (note);
                        else
                            voice.glideTo (note, channel);
                    }
                    else
                    {
                        control.start (voice, sound, channel, note, velocity);
                    }
                });
}

void PlayModes::noteOff (int channel, int note, float velocity, bool allowTailOff)
{
    const auto mode = voices.getPolyMode();

    if (mode == Parameters::Enums::Legato)
    {
        // The key leaves the list first, so back() is the newest of the keys that remain. With 60
        // then 64 held, releasing 64 glides back to 60.
        removeHeldNote (channel, note);

        const juce::ScopedLock sl (lock);

        if (heldNotes.empty())
        {
            stopSoundingVoices (velocity, allowTailOff);
        }
        else
        {
            const auto last = heldNotes.back();
            noteOnLegato (last.channel, last.note, last.velocity);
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

        // Copied before the removal, to tell whether the released key was the newest. With 60, 64
        // and 67 held, releasing 67 restarts 64, while releasing 60 leaves 67 sounding untouched.
        const auto last = heldNotes.back();
        removeHeldNote (channel, note);

        if (heldNotes.empty())
            stopSoundingVoices (velocity, allowTailOff);
        else if (last.note == note && last.channel == channel)
            noteOnMono (heldNotes.back().channel, heldNotes.back().note, heldNotes.back().velocity);

        return;
    }

    {
        // A voice answers to the key it sounds: after Legato it may have moved on from the one it started on.
        const juce::ScopedLock sl (lock);

        // Runs over size(), not inUse() as the starting loops do, so a voice beyond the number now
        // in use is still released.
        for (int i = 0; i < voices.size(); ++i)
        {
            auto* voice = voices.get (i);

            if (voice == nullptr || ! voice->soundsKey (channel, note))
                continue;

            // The key counts as up even while a pedal holds the voice; the pedals only keep back
            // the stop.
            voice->setKeyDown (false);

            if (! (voice->isSustainPedalDown() || voice->isSostenutoPedalDown()))
                control.stop (*voice, velocity, allowTailOff);
        }
    }

    removeHeldNote (channel, note);
}

void PlayModes::stopSoundingVoices (float velocity, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < voices.size(); ++i)
    {
        if (auto* voice = voices.get (i); voice != nullptr && voice->isVoiceActive())
        {
            // Clearing the key is also what makes noteOnLegato start this voice afresh instead of
            // gliding it.
            voice->setKeyDown (false);
            control.stop (*voice, velocity, allowTailOff);
        }
    }
}

void PlayModes::addHeldNote (int channel, int note, float velocity)
{
    const auto found =
        std::find_if (heldNotes.begin(), heldNotes.end(),
                      [channel, note] (const midi::Note& held) { return held.note == note && held.channel == channel; });

    // A key already held keeps its place and first velocity. A full list drops the key, since
    // growing it would allocate.
    if (found == heldNotes.end() && heldNotes.size() < heldNotes.capacity())
        heldNotes.push_back ({ note, velocity, channel });
}

bool PlayModes::removeHeldNote (int channel, int note)
{
    const auto found =
        std::find_if (heldNotes.begin(), heldNotes.end(),
                      [channel, note] (const midi::Note& held) { return held.note == note && held.channel == channel; });

    if (found == heldNotes.end())
        return false;

    // Erasing keeps the others in the order they went down, on which back() relies.
    heldNotes.erase (found);
    return true;
}

const std::vector<midi::Note>& PlayModes::copyHeldNotes()
{
    // Reuses the reserved storage; the next call overwrites what the returned reference shows.
    heldNotesCopy.assign (heldNotes.begin(), heldNotes.end());
    return heldNotesCopy;
}
} // namespace torvane::synth
