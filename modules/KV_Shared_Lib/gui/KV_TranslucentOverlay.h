#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvra::gui
{
/** A black panel at an opacity that dims what lies below it, such as the instrument behind the patch
    browser. */
class TranslucentOverlay : public juce::Component
{
public:
    TranslucentOverlay() = default;

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::black.withAlpha (opacity));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);
    }

    float opacity = 0.4f;
    float cornerRadius = 33.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TranslucentOverlay)
};
} // namespace kelvra::gui
