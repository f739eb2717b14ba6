#pragma once

#include <gui/components/Slider.h>
#include <gui/components/ToggleButton.h>

namespace torvane::panels
{
/** Wheel-mod: the mod wheel sends a mix of LFO and noise to the chosen destinations. */
class WheelModPanel : public juce::Component
{
public:
    explicit WheelModPanel (Parameters& parameters);
    ~WheelModPanel() override;

    void resized() override;

    components::Slider sourceMix;
    components::ToggleButton frequency1;
    components::ToggleButton frequency2;
    components::ToggleButton pulseWidth1;
    components::ToggleButton pulseWidth2;
    components::ToggleButton filter;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WheelModPanel)
};
} // namespace torvane::panels
