#pragma once

#include <gui/components/DropButton.h>
#include <gui/components/IncButton.h>
#include <gui/components/Slider.h>

namespace torvane::panels
{
/** The filter: model, cutoff, resonance, envelope and keyboard amounts, its envelope and Q compensation. */
class FilterPanel : public juce::Component
{
public:
    explicit FilterPanel (Parameters& parameters);
    ~FilterPanel() override;

    void resized() override;

    components::IncButton model;
    components::Slider cutoff;
    components::Slider resonance;
    components::Slider envelopeAmount;
    components::Slider keyboardAmount;
    components::Slider attack;
    components::Slider decay;
    components::Slider sustain;
    components::Slider release;
    components::DropButton qCompensation;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterPanel)
};
} // namespace torvane::panels
