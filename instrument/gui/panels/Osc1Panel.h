#pragma once

#include <gui/components/Slider.h>
#include <gui/components/ToggleButton.h>

namespace torvane::panels
{
/** Oscillator 1: frequency on semitone notches, waveforms, pulse width and sync. */
class Osc1Panel : public juce::Component
{
public:
    /** Frequency knob positions: four octaves in semitones. */
    static constexpr int numFrequencyNotches = 49;

    explicit Osc1Panel (Parameters& parameters);
    ~Osc1Panel() override;

    void resized() override;

    components::Slider frequency;
    components::ToggleButton sawtooth;
    components::ToggleButton square;
    components::Slider pulseWidth;
    components::ToggleButton sync;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Osc1Panel)
};

/** `count` evenly spaced knob positions from 0 to 1. */
std::vector<float> makeNotches (int count);
} // namespace torvane::panels
