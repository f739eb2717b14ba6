#pragma once

#include <gui/components/Slider.h>
#include <gui/components/ToggleButton.h>

namespace torvane::panels
{
/** Poly-mod: the filter envelope and oscillator 2 modulate oscillator 1's frequency and pulse width and the
    filter. */
class PolyModPanel : public juce::Component
{
public:
    explicit PolyModPanel (Parameters& parameters);
    ~PolyModPanel() override;

    void resized() override;

    components::Slider filterEnvelopeAmount;
    components::Slider osc2Amount;
    components::ToggleButton frequency1;
    components::ToggleButton pulseWidth1;
    components::ToggleButton filter;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolyModPanel)
};
} // namespace torvane::panels
