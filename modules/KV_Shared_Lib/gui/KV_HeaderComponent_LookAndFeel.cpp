/*
 * Paints buttons, menu items, labels and number sliders in a flat style, through overrides that
 * JUCE calls while it lays out and draws components using this look. The constructor fills the
 * colour table that the menu and slider drawing later read with findColour. Button, label and
 * slider text is sized as a fraction of a height, while menu text starts from one fixed size that
 * is reduced for low items. No drawing method keeps state between calls.
 */
#include "KV_HeaderComponent_LookAndFeel.h"

#include "KV_EmbeddedTypeface.h"
#include "KV_GlobalStyleSheet.h"

namespace kelvra::gui
{
namespace Style = GlobalStyleSheet;

HeaderComponent_LookAndFeel::HeaderComponent_LookAndFeel()
{
    // Re-applying a scheme replaces every colour the base set.
    setColourScheme ({ Style::MediumGrey, Style::MediumGrey, Style::MediumGrey, Style::OffWhite, Style::OffWhite,
                       Style::MediumGrey, Style::OffWhite, Style::OffWhite, Style::OffWhite });

    // Single colours are set after the scheme, which would otherwise overwrite them; a new one
    // belongs below that call too.
    setColour (juce::Slider::thumbColourId, Style::OffWhite);
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentWhite);
    setColour (juce::Slider::textBoxTextColourId, Style::OffWhite);
    setColour (juce::ComboBox::backgroundColourId, Style::MediumGrey.darker (0.1f));
    setColour (juce::PopupMenu::backgroundColourId, Style::MediumGrey.darker (0.1f));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Style::MediumGrey.brighter (0.1f));
}

HeaderComponent_LookAndFeel::~HeaderComponent_LookAndFeel() = default;

void HeaderComponent_LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                        bool highlighted, bool down)
{
    // An idle button gets no background at all, so whatever lies behind it shows through.
    if (! (highlighted || down || button.getToggleState()))
        return;

    g.setColour (juce::Colours::white);
    // The frame sits 3 pixels in from each edge: a 30 by 20 button gets one of 24 by 14. Below 6
    // pixels the size stops at 0 instead of going negative.
    g.drawRect (juce::Rectangle<float> (3.0f, 3.0f, juce::jmax (0.0f, float (button.getWidth() - 6)),
                                        juce::jmax (0.0f, float (button.getHeight() - 6))),
                1.0f);
}

juce::Font HeaderComponent_LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return EmbeddedTypeface::createFamilyFont ("Sintony", 0.8f * float (buttonHeight));
}

juce::Font HeaderComponent_LookAndFeel::getPopupMenuFont()
{
    return EmbeddedTypeface::createFamilyFont ("Sintony", 25.0f);
}

juce::Font HeaderComponent_LookAndFeel::getLabelFont (juce::Label& label)
{
    return EmbeddedTypeface::createFamilyFont ("Sintony", 0.65f * float (label.getHeight()));
}

void HeaderComponent_LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                     const juce::String& text, const juce::String& shortcutKeyText,
                                                     const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        drawEngravedSeparator (g, area);
        return;
    }

    const auto x = area.getX();
    const auto y = area.getY();
    const auto innerWidth = area.getWidth() - 2;
    const auto innerHeight = area.getHeight() - 2;
    const auto side = juce::jmin (innerWidth, innerHeight);
    // Sizes the tick and icon spot. In an item 200 by 27, the inner area is 198 by 25, side is 25
    // and inset 10, which leaves a 5 by 5 spot; the text starts 26 pixels from the left.
    const auto inset = int (innerHeight / 2.5);
    const juce::Rectangle<float> iconArea (float (x + 1 + inset), float (y + 1 + inset), float (side - 2 * inset),
                                           float (innerHeight - 2 * inset));
    juce::Rectangle<int> textArea (x + 1 + side, y + 1, juce::jmax (0, innerWidth - side), juce::jmax (0, innerHeight));

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (x + 1, y + 1, innerWidth, innerHeight);
    }

    if (icon != nullptr)
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    if (isTicked)
    {
        // The tick fills the icon's own spot, so on a ticked item it covers the icon drawn before
        // it.
        g.setColour (juce::Colours::orange);
        g.fillEllipse (iconArea);
    }

    // A colour passed by the caller wins over highlighting, and highlighting over the inactive
    // state. Only an inactive item with neither is faded, to 0x33 of 255, a fifth of full opacity.
    auto itemColour = findColour (juce::PopupMenu::textColourId);
    if (textColour != nullptr)
        itemColour = *textColour;
    else if (isHighlighted)
        itemColour = findColour (juce::PopupMenu::highlightedTextColourId);
    else if (! isActive)
        itemColour = itemColour.withAlpha (juce::uint8 (0x33));

    // The 25 high menu font shrinks to fit low items: one 26 high allows 20, while one 39 high
    // allows 30 and keeps 25.
    auto font = getPopupMenuFont();
    const auto maxFontHeight = float (area.getHeight()) / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);
    g.setColour (itemColour);

    if (hasSubMenu)
    {
        // Taken from the unshrunk menu font, so the arrow does not get smaller with the text. Its
        // strip is cut off textArea first, which keeps the text and shortcut clear of it.
        const auto arrowSize = 0.6f * getPopupMenuFont().getAscent();
        const auto arrowX = float (textArea.removeFromRight (juce::jmin (int (arrowSize), textArea.getWidth())).getX());
        const auto centreY = float (y + 1 + innerHeight / 2);

        juce::Path arrow;
        arrow.addTriangle (arrowX, centreY - arrowSize / 2.0f, arrowX, centreY + arrowSize / 2.0f, arrowX + 0.6f * arrowSize,
                           centreY);
        g.fillPath (arrow);
    }

    textArea.removeFromRight (juce::jmin (3, textArea.getWidth()));
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);
    drawPopupMenuShortcut (g, font, shortcutKeyText, textArea);
}

// Measures the slider itself and ignores the rotary position and angles; of the passed bounds it
// uses just the height, for the font.
void HeaderComponent_LookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int height, float, float, float,
                                                    juce::Slider& slider)
{
    const auto w = float (slider.getWidth());
    const auto h = float (slider.getHeight());
    const auto columnWidth = juce::jmin (w, 20.0f);
    const auto arrowX = w - columnWidth + 5.0f;
    const auto arrowWidth = columnWidth - 10.0f;
    const auto columnHeight = h - 16.0f;

    g.setColour (findColour (juce::Slider::thumbColourId));

    if (slider.isEnabled())
    {
        // For a slider 60 by 30, columnHeight is 14 and each arrow 5 high: the upper spans 9 to
        // 14, the lower 16 to 21, with 2 pixels between them. A disabled slider shows its number
        // without arrows.
        const auto arrowHeight = columnHeight / 2.0f - 2.0f;
        const auto lowerTop = 9.0f + columnHeight / 2.0f;
        juce::Path arrows;
        arrows.addTriangle (arrowX, 9.0f + arrowHeight, arrowX + arrowWidth / 2.0f, 9.0f, arrowX + arrowWidth,
                            9.0f + arrowHeight);
        arrows.addTriangle (arrowX, lowerTop, arrowX + arrowWidth / 2.0f, lowerTop + arrowHeight, arrowX + arrowWidth, lowerTop);
        g.fillPath (arrows);
    }

    // Whole numbers only, truncated toward zero: -0.4 shows as 0.
    const juce::String text (int (slider.getValue()));
    const auto font = EmbeddedTypeface::createFamilyFont ("Sintony", 0.8f * float (height));
    const auto room = w - columnWidth;
    // The box ends where the arrow column begins, so short numbers sit against the arrows. A
    // number wider than the room starts at 0 and is cut with an ellipsis.
    const auto textWidth = juce::jmin (room, font.getStringWidthFloat (text));

    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> (room - textWidth, 0.0f, textWidth, h), juce::Justification::left, true);
}
} // namespace kelvra::gui
