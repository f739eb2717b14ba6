#pragma once

#include "KV_GlobalLookAndFeel.h"

namespace kelvra::gui
{
/** The header and footer bars' flatter look: medium grey, off-white text and outlines, "Sintony" text,
    icon buttons framed only when pointed at, pressed or toggled on, and rotary sliders drawn as a number
    with up and down arrows. */
class HeaderComponent_LookAndFeel : public GlobalLookAndFeel
{
public:
    HeaderComponent_LookAndFeel();
    ~HeaderComponent_LookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted,
                               bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position, float startAngle, float endAngle,
                           juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderComponent_LookAndFeel)
};
} // namespace kelvra::gui
