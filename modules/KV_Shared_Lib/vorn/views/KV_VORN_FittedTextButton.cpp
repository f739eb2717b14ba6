/*
 * Measures a button's text against the room between its insets and shrinks the look and feel's
 * font to match, with `getTextArea` supplying the same area for both measuring and drawing.
 */
#include "KV_VORN_FittedTextButton.h"

namespace kelvra::vorn
{
juce::Font fitFontToWidth (juce::Font font, const juce::String& text, float availableWidth)
{
    const auto needed = font.getStringWidthFloat (text);
    // Scales in proportion: a 20 high font whose text needs 100 in a width of 50 becomes 10 high.
    // Text without width is left alone, which also avoids dividing by zero.
    if (needed > availableWidth && needed > 0.0f)
        font.setHeight (font.getHeight() * juce::jmax (0.0f, availableWidth) / needed);
    return font;
}

juce::Rectangle<int> FittedTextButton::getTextArea()
{
    // The insets of JUCE's own button text, so a text that fits looks as it always did.
    static constexpr float indentFraction = 0.6f;
    const auto font = getLookAndFeel().getTextButtonFont (*this, getHeight());
    // With a 16 high font on a 60 by 30 button, the top inset is 4 and the side inset the smaller
    // of 10 and 9, leaving 42 by 22.
    const auto yIndent = juce::jmin (4, proportionOfHeight (0.3f));
    const auto cornerSize = juce::jmin (getHeight(), getWidth()) / 2;
    const auto sideIndent = juce::jmin (juce::roundToInt (font.getHeight() * indentFraction), 2 + cornerSize / 2);
    return getLocalBounds().reduced (sideIndent, yIndent);
}

juce::Font FittedTextButton::getFittedFont()
{
    return fitFontToWidth (getLookAndFeel().getTextButtonFont (*this, getHeight()), getButtonText(),
                           static_cast<float> (getTextArea().getWidth()));
}

void FittedTextButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto& lookAndFeel = getLookAndFeel();
    const auto on = getToggleState();
    lookAndFeel.drawButtonBackground (g, *this, findColour (on ? buttonOnColourId : buttonColourId),
                                      shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    const auto area = getTextArea();
    if (area.isEmpty())
        return;
    g.setFont (getFittedFont());
    g.setColour (findColour (on ? textColourOnId : textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.drawText (getButtonText(), area, juce::Justification::centred, false);
}
} // namespace kelvra::vorn
