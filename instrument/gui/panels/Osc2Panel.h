#pragma once

#include <gui/components/Slider.h>
#include <gui/components/ToggleButton.h>

#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>

#include <array>
#include <vector>

namespace torvane::panels
{
/** Oscillator 2: its frequency knob stops on 49 semitones while it tracks the keyboard, and on the 108
    positions of its free range otherwise, by the edited layer's switch. */
class Osc2Panel : public juce::Component
{
public:
    static constexpr int numFreeNotches = 108;
    static constexpr int numTrackingNotches = 49;

    explicit Osc2Panel (Parameters& parameters);
    ~Osc2Panel() override;

    void resized() override;

    /** Installs the notch list for these switch states; the knob's value stays. */
    void updateOscFrequencyRange (bool lowFrequency, bool keyboardTracking);

    bool isLowFrequency() const noexcept { return lowFrequency; }
    bool isKeyboardTracking() const noexcept { return keyboardTracking; }

private:
    void evaluateNotches();

    Parameters& parameters;

public:
    components::Slider frequency;
    components::Slider fine;
    components::ToggleButton sawtooth;
    components::ToggleButton triangle;
    components::ToggleButton square;
    components::Slider pulseWidth;
    components::ToggleButton lowFrequencySwitch;
    components::ToggleButton keyboardTrackingSwitch;

private:
    // Low frequency of layers A and B, then keyboard tracking of layers A and B.
    std::array<kelvra::AsyncAudioParameterListener, 4> switchListeners;
    const std::vector<float> freeNotches;
    const std::vector<float> trackingNotches;
    bool lowFrequency = false;
    bool keyboardTracking = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Osc2Panel)
};
} // namespace torvane::panels
