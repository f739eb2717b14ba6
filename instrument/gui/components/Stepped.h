/*
 * Puts a slider between two arrow buttons that step it by one. A click calls increment() or
 * decrement(), which read the slider's current value and hand the next one to its
 * applyUserStepValue(), so no value is kept here. The constructor sizes the control, and resized()
 * shares that width out.
 */
#pragma once

#include "Button.h"
#include "Slider.h"

#include <gui/helpers/GlobalPosition.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane::components
{
/** A value control between a minus and a plus arrow: each arrow steps the value by 1 in real units,
    wrapping from one end of the range to the other; each step is one user gesture. */
template <class SliderType>
class Stepped : public juce::Component, public helpers::GlobalPosition<Stepped<SliderType>>
{
public:
    // This is the width of the whole control: the constructor copies it from the slider, and
    // resized() then narrows the slider by both arrows.
    static constexpr int sliderWidth = 114;

    Stepped (const juce::String& paramId, int type, Parameters& parameters)
        : slider (paramId, type, parameters),
          decButton ("dec_button", Button::ArrowLeft),
          incButton ("inc_button", Button::ArrowRight)
    {
        slider.setSize (sliderWidth, slider.getHeight());
        setSize (slider.getWidth(), slider.getHeight());

        decButton.onClick = [this] { decrement(); };
        incButton.onClick = [this] { increment(); };

        addAndMakeVisible (slider);
        addAndMakeVisible (decButton);
        addAndMakeVisible (incButton);
    }

    void increment()
    {
        const auto value = slider.getValue();
        // In a range of 0 to 7, 6 becomes 7 and 7 becomes 0.
        slider.applyUserStepValue (value >= slider.getMaximum() ? slider.getMinimum() : value + 1.0);
    }

    void decrement()
    {
        const auto value = slider.getValue();
        slider.applyUserStepValue (slider.getMinimum() >= value ? slider.getMaximum() : value - 1.0);
    }

    void resized() override
    {
        auto area = getLocalBounds();
        const auto place = [&area] (Button& button, bool left)
        {
            // The limit stops an arrow from taking more than the width still left, and the slider
            // gets what remains.
            const auto width = juce::jmin (area.getWidth(), button.filmStrip.getFrameWidth());
            const auto height = button.filmStrip.getFrameHeight();
            const auto column = left ? area.removeFromLeft (width) : area.removeFromRight (width);
            button.setBounds (column.withSizeKeepingCentre (width, height));
        };

        place (decButton, true);
        place (incButton, false);
        slider.setBounds (area);
    }

    SliderType slider;
    Button decButton;
    Button incButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Stepped)
};
} // namespace torvane::components
