#include "MpeInstrument.h"

namespace torvane::synth
{
MpeInstrument::MpeInstrument()
{
    juce::MPEZoneLayout layout;
    layout.setLowerZone (memberChannels, notePitchbendRange, masterPitchbendRange);
    setZoneLayout (layout);
    setMpeEnabled (false);
}

void MpeInstrument::setMpeEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled)
    {
        juce::MPEZoneLayout layout;
        layout.setLowerZone (memberChannels, notePitchbendRange, masterPitchbendRange);
        setZoneLayout (layout);
        setPressureTrackingMode (lastNotePlayedOnChannel);
    }
    else
    {
        enableLegacyMode (legacyPitchbendRange, juce::Range<int> (1, 17));
        setPressureTrackingMode (allNotesOnChannel);
    }
}

int MpeInstrument::widenPolyPressure (int value) noexcept
{
    if (value <= 64)
        return value * 128;

    return static_cast<int> (static_cast<float> (value - 64) * 8191.0f / 63.0f) + 8192;
}

void MpeInstrument::processNextMidiEvent (const juce::MidiMessage& message)
{
    if (isLegacyModeEnabled() && message.isAftertouch())
    {
        polyAftertouch (message.getChannel(), message.getNoteNumber(),
                        juce::MPEValue::from14BitInt (widenPolyPressure (message.getAfterTouchValue())));
        return;
    }

    juce::MPEInstrument::processNextMidiEvent (message);
}

void MpeInstrument::noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue midiNoteOffVelocity)
{
    juce::MPEInstrument::noteOff (midiChannel, midiNoteNumber, midiNoteOffVelocity);

    if (! isLegacyModeEnabled() || midiChannel < 1 || midiChannel > 16)
        return;

    for (int i = 0; i < getNumPlayingNotes(); ++i)
    {
        const auto note = getNote (i);

        if (note.midiChannel == midiChannel
            && (note.keyState == juce::MPENote::keyDown || note.keyState == juce::MPENote::keyDownAndSustained))
            return;
    }

    pressure (midiChannel, juce::MPEValue::minValue());
}
} // namespace torvane::synth
