#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvra::vorn
{
/** `font`, its height scaled down where `text` would not fit `availableWidth` on one line. */
juce::Font fitFontToWidth (juce::Font font, const juce::String& text, float availableWidth);

/** A button whose text shrinks until it fits on one line: the look and feel's button font follows the
    button's height alone, which narrow buttons such as "Prev", "Next" and the and/or toggles cannot hold. */
class FittedTextButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    /** The look and feel's button font, smaller where the text would not fit between the side insets. */
    juce::Font getFittedFont();
    juce::Rectangle<int> getTextArea();

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
} // namespace kelvra::vorn
