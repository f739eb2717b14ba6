/*
 * Takes a layer's incoming expression from MIDI to voices. takeMidi copies the block, feed runs
 * that copy through the MPE tracker in two passes, and the note callbacks write pressure, bend and
 * timbre to the voices whose mpeNoteId matches the tracked note. That link is made in passNote, so
 * a new voice must go through it before note changes can find it. The code that touches voices or
 * the layer's expression sources runs under the lock shared with the synthesiser.
 */
#include "ExpressionFront.h"

#include "ModulationSource.h"
#include "NoteGenerators.h"
#include "Voice.h"
#include "VoicePool.h"

#include <KV_Shared_Lib/midi/KV_MidiNumbers.h>
#include <constants/Settings.h>

namespace torvane::synth
{
namespace
{
    constexpr auto dataMaximum = static_cast<float> (kelvra::midi::dataMaximum);
    constexpr auto fourteenBitMaximum = static_cast<float> (kelvra::midi::fourteenBitMaximum);

    // A note-on with velocity 0 counts as a note-off too, so both forms land in the same pass of
    // feed.
    bool isNoteOffMessage (const juce::MidiMessage& message) noexcept
    {
        return message.isNoteOff (true);
    }
} // namespace

ExpressionFront::ExpressionFront (InstanceSettings& instanceSettings, VoicePool& voicePool, ModulationSource& layerExpression,
                                  NoteGenerators& noteGenerators, const juce::CriticalSection& lockToUse)
    : voices (voicePool),
      expression (layerExpression),
      generators (noteGenerators),
      lock (lockToUse)
{
    mpeSwitch.referTo (instanceSettings.getTree(), InstanceSettings::EnableMpe, nullptr, false);
    // Sized ahead so that copying a block of ordinary length needs no allocation while rendering.
    midiCopy.ensureSize (midiCopyBytes);
}

void ExpressionFront::updateMpeMode()
{
    const auto mpe = static_cast<bool> (mpeSwitch.get());

    // The two flags are opposites, so equal values mean the tracker is in the wrong mode: with the
    // setting on and legacy mode still on, true == true and the mode is switched.
    if (mpe == mpeInstrument.isLegacyModeEnabled())
        mpeInstrument.setMpeEnabled (mpe);
}

void ExpressionFront::takeMidi (const juce::MidiBuffer& midi, int numSamples)
{
    midiCopy.clear();
    midiCopy.addEvents (midi, 0, numSamples, 0);
}

void ExpressionFront::feed (bool noteOffs)
{
    // The copy is left intact, so it can be walked twice per block; each message passes in exactly
    // one of the two walks.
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

void ExpressionFront::releaseRequestedNotes()
{
    // Reading and clearing in one atomic step keeps a request that arrives during the release for
    // the next call.
    if (mpeReleaseRequest.exchange (false))
        mpeInstrument.releaseAllNotes();
}

bool ExpressionFront::accepts (const juce::MidiMessage& message) const
{
    if (mpeInstrument.isLegacyModeEnabled())
        return true;

    const auto layout = mpeInstrument.getZoneLayout();
    const auto channel = message.getChannel();
    const auto lower = layout.getLowerZone();
    const auto upper = layout.getUpperZone();
    const auto onLowerMaster = lower.isActive() && channel == lower.getMasterChannel();

    // Only channel pressure and pitch wheel are restricted; other messages pass on any channel.
    // With just the lower zone active, a wheel on channel 1 passes and one on channel 2 is
    // refused.
    return onLowerMaster || ! (message.isChannelPressure() || message.isPitchWheel())
        || (upper.isActive() && channel == upper.getMasterChannel());
}

juce::MPENote ExpressionFront::findNote (int channel, int note)
{
    // The tracker saw the keys as they came in, before the generators rewrote them, so a generated
    // note has to be traced back to its key first.
    const auto [sourceNote, sourceChannel] = generators.resolveSourceNote (channel, note, true);
    return mpeInstrument.getNote (sourceChannel, sourceNote);
}

void ExpressionFront::passNote (Voice& voice, const juce::MPENote& note)
{
    if (! note.isValid())
        return;

    const juce::ScopedLock sl (lock);

    // Voices started from the same key share this ID, so one change to the key's expression
    // reaches them all.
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

        // A voice's first timbre is set at once, so it doesn't glide from whatever value the ramp
        // held before; later ones move smoothly.
        if (voice.firstExpression)
            ramp.jumpTo (timbre);
        else
            ramp.setTarget (timbre);
    }

    voice.firstExpression = false;
}

template <typename Fn>
void ExpressionFront::forEachVoiceOfNote (std::uint16_t noteID, int count, Fn&& fn) const
{
    for (int i = 0; i < count; ++i)
        if (auto* voice = voices.get (i); voice != nullptr && voice->mpeNoteId == noteID)
            fn (*voice);
}

void ExpressionFront::channelPressureChanged (int channel, int channelPressureValue)
{
    const juce::ScopedLock sl (lock);

    // Scaled to 0 to 1 here, then up to the 14-bit range below, so a full channel value becomes a
    // full note pressure.
    const auto p = static_cast<float> (channelPressureValue) / dataMaximum;

    if (mpeSwitch.get())
        expression.pressureInput = p;
    else
        expression.aftertouch.setTarget (p);

    // A stand-alone note that only carries the pressure: bend and timbre are centred, and voices
    // are matched by channel instead of note ID.
    juce::MPENote note;
    note.midiChannel = static_cast<juce::uint8> (channel);
    note.pressure = juce::MPEValue::from14BitInt (juce::roundToInt (p * fourteenBitMaximum));
    note.pitchbend = juce::MPEValue::centreValue();
    note.timbre = juce::MPEValue::centreValue();

    const auto voicesInUse = voices.inUse();

    for (int i = 0; i < voicesInUse; ++i)
        if (auto* voice = voices.get (i); voice != nullptr && voice->isPlayingChannel (channel))
            voice->notePressureChanged (note);
}

void ExpressionFront::notePressureChanged (const juce::MPENote& note)
{
    const juce::ScopedLock sl (lock);

    const auto p = static_cast<float> (note.pressure.as14BitInt()) / fourteenBitMaximum;

    // The layer has one pressure value, so the note that changed last sets it, while each voice
    // keeps to its own note.
    if (mpeSwitch.get())
        expression.pressureInput = p;
    else
        expression.aftertouch.setTarget (p);

    forEachVoiceOfNote (note.noteID, voices.inUse(), [&note] (Voice& voice) { voice.notePressureChanged (note); });
}

void ExpressionFront::notePitchbendChanged (const juce::MPENote& note)
{
    const juce::ScopedLock sl (lock);

    // Bend and timbre search the whole pool, whereas pressure stops at the inUse() count.
    forEachVoiceOfNote (note.noteID, voices.size(),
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

void ExpressionFront::noteTimbreChanged (const juce::MPENote& note)
{
    const juce::ScopedLock sl (lock);

    const auto timbre = note.timbre.asUnsignedFloat();
    // The layer's own timbre follows the latest change from any note, whether or not a voice
    // matches it.
    expression.timbre.setTarget (timbre);

    forEachVoiceOfNote (note.noteID, voices.size(),
                        [timbre] (Voice& voice)
                        {
                            if (voice.firstExpression)
                                voice.getExpression().timbre.jumpTo (timbre);
                            else
                                voice.getExpression().timbre.setTarget (timbre);
                        });
}
} // namespace torvane::synth
