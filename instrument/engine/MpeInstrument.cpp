#include "MpeInstrument.h"

#include <KV_Shared_Lib/midi/KV_MidiNumbers.h>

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
    // 0..64 scale onto 0..8192 by 128; 64..127 stretch onto the upper half so 127 reaches the top.
    constexpr int centre = (kelvra::midi::dataMaximum + 1) / 2;
    constexpr int scale = kelvra::midi::fourteenBitCentre / centre;
    constexpr auto upperSpan = static_cast<float> (kelvra::midi::fourteenBitMaximum - kelvra::midi::fourteenBitCentre);
    constexpr auto upperSteps = static_cast<float> (kelvra::midi::dataMaximum - centre);

    if (value <= centre)
        return value * scale;

    return static_cast<int> (static_cast<float> (value - centre) * upperSpan / upperSteps) + kelvra::midi::fourteenBitCentre;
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
