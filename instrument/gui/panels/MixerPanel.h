#pragma once

#include <gui/components/Slider.h>

namespace torvane::panels
{
/** The mixer: levels of the two oscillators and the noise. */
class MixerPanel : public juce::Component
{
public:
    explicit MixerPanel (Parameters& parameters);
    ~MixerPanel() override;

    void resized() override;

    components::Slider osc1Level;
    components::Slider osc2Level;
    components::Slider noiseLevel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerPanel)
};
} // namespace torvane::panels
