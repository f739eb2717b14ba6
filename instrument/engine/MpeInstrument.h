#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace torvane::synth
{
/** A layer's MPE instrument: JUCE's note tracking, in legacy mode until the instance turns MPE on. In
    legacy mode polyphonic key pressure drives the pressed note's pressure, and a channel's pressure
    drops to 0 once its last key is up, so the next note there starts without pressure. */
class MpeInstrument : public juce::MPEInstrument
{
public:
    static constexpr int memberChannels = 15;
    static constexpr int notePitchbendRange = 48;
    static constexpr int masterPitchbendRange = 2;
    static constexpr int legacyPitchbendRange = 2;

    MpeInstrument();

    void processNextMidiEvent (const juce::MidiMessage& message) override;
    void noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue midiNoteOffVelocity) override;

    /** Zone layout with a lower zone of 15 member channels (MPE on), or legacy mode over channels 1-16. */
    void setMpeEnabled (bool shouldBeEnabled);

    /** A 7-bit key-pressure value widened to 14 bits, centre 64 to 8192, 127 to 16383. */
    static int widenPolyPressure (int value) noexcept;
};
} // namespace torvane::synth
