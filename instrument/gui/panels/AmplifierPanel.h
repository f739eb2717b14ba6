/*
 * A component that holds its four envelope sliders by value, built from the shared parameters and
 * open to direct access from the code around it.
 */
#pragma once

#include <gui/components/Slider.h>

namespace torvane::panels
{
/** The amplifier envelope. */
class AmplifierPanel : public juce::Component
{
public:
    explicit AmplifierPanel (Parameters& parameters);
    ~AmplifierPanel() override;

    void resized() override;

    components::Slider attack;
    components::Slider decay;
    components::Slider sustain;
    components::Slider release;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmplifierPanel)
};
} // namespace torvane::panels
