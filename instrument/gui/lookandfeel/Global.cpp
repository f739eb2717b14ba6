/*
 * Gives the interface its common look: a constructor that fills the colour table, and drawing
 * overrides that mostly read it back through findColour. Menus and tooltips share one bubble shape
 * and derive their text sizes from getTipHeight, so a change to that height moves both. Tooltips
 * are measured and drawn through the same text layout, with paddings that must agree. Slider text
 * boxes are built here as EditableLabel objects, styled by the kind of slider that asks.
 */
#include "Global.h"

#include "Fonts.h"

#include <gui/lookandfeel/EditableLabel.h>

#include <KV_Shared_Lib/gui/KV_EmbeddedTypeface.h>
#include <KV_Shared_Lib/gui/KV_FocusCaret.h>
#include <KV_Shared_Lib/gui/KV_GlobalLookAndFeel.h>
#include <constants/Colours.h>

namespace torvane::lookandfeel
{
namespace
{
    // Menu rows take this height directly, and text sizes follow from it: 23 for menu items (half)
    // and 20.7 for tooltips (0.45 of it).
    constexpr int tipHeight = 46;
    constexpr float bubbleCorner = 16.0f;
    constexpr float tooltipMaxWidth = 400.0f;
} // namespace

Global::Global()
{
    kelvra::gui::EmbeddedTypeface::install();

    // Must come before the setColour calls, because setting a scheme makes JUCE reassign its
    // standard colour IDs and would overwrite them. The second entry later fills the title bar and
    // the fifth is the fallback for its text.
    setColourScheme ({ colours::DarkGrey, colours::DarkGrey, colours::DarkGrey, colours::Grey, juce::Colours::white,
                       colours::DarkGrey, juce::Colours::black, colours::Grey, juce::Colours::black });

    setColour (juce::Slider::thumbColourId, colours::White);
    setColour (juce::Slider::backgroundColourId, juce::Colours::black);
    setColour (juce::Slider::trackColourId, juce::Colours::black);
    setColour (juce::Slider::rotarySliderFillColourId, colours::White);
    setColour (juce::Slider::rotarySliderOutlineColourId, colours::MidGrey);
    setColour (juce::Slider::textBoxTextColourId, colours::Grey);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxHighlightColourId, colours::Grey.withAlpha (juce::uint8 (0x40)));
    setColour (juce::Slider::textBoxOutlineColourId, colours::Grey);
    setColour (juce::TextButton::buttonColourId, colours::DarkGrey);
    setColour (juce::TextButton::textColourOnId, colours::White);
    setColour (juce::TextButton::textColourOffId, colours::White);
    setColour (juce::TooltipWindow::backgroundColourId, colours::DarkGrey);
    setColour (juce::TooltipWindow::outlineColourId, colours::White);
    setColour (juce::TooltipWindow::textColourId, colours::White);
    // Fully transparent, so menu windows are not opaque and the bubble's corners show through.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentWhite);
    setColour (juce::PopupMenu::textColourId, colours::White);
    setColour (juce::PopupMenu::highlightedTextColourId, colours::White);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, colours::DarkGrey.brighter (0.75f));
    setColour (juce::PopupMenu::headerTextColourId, colours::White);
}

Global::~Global() = default;

juce::Font Global::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // Buttons in an alert window get larger text with a floor: a height of 30 gives 20, a height
    // of 60 gives 30. Others have a ceiling instead: 20 gives 12, 40 gives 15. A button without a
    // parent fails the cast and takes the second rule.
    if (dynamic_cast<juce::AlertWindow*> (button.getParentComponent()) != nullptr)
        return kelvra::gui::EmbeddedTypeface::createFamilyFont ("Sintony", juce::jmax (20.0f, 0.5f * float (buttonHeight)));
    return juce::Font (juce::jmin (15.0f, 0.6f * float (buttonHeight)));
}

void Global::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto colour = editor.findColour (editor.hasKeyboardFocus (true) ? juce::TextEditor::focusedOutlineColourId
                                                                          : juce::TextEditor::outlineColourId);
    // A transparent outline colour means no frame, which is how EditableLabel's editor goes
    // without one while unfocused.
    if (colour.getAlpha() == 0)
        return;

    g.setColour (colour);
    // The stroke is centred on its path, so an inset of 1.375 with a width of 2.5 leaves the outer
    // edge 0.125 inside the component and nothing is cut off.
    g.drawRoundedRectangle (1.375f, 1.375f, float (width) - 2.75f, float (height) - 2.75f, 4.0f, 2.5f);
}

void Global::drawTooltipBackground (juce::Graphics& g, juce::Rectangle<float> area, float)
{
    // Half of the 3-pixel stroke lies outside the path, so this inset puts its outer edge exactly
    // on the area's border. The unnamed corner argument is not used; bubbleCorner applies whatever
    // is passed.
    const auto bubble = area.reduced (1.5f);
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bubble, bubbleCorner);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (bubble, bubbleCorner, 3.0f);
}

int Global::getTipHeight()
{
    return tipHeight;
}

void Global::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    drawTooltipBackground (g, juce::Rectangle<int> (width, height).toFloat(), bubbleCorner);
}

juce::Font Global::getItemFont()
{
    return getPopupMenuFont().withHeight (float (juce::roundToInt (0.5 * getTipHeight())));
}

// Works by cutting pieces off r: the icon or tick square from the left, the submenu arrow from the
// right, and the text gets what remains. The order matters, since each piece is placed in the
// space left by the one before.
void Global::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour)
{
    auto r = area.reduced (2, 0);

    if (isSeparator)
    {
        auto line = r.reduced (5, 0);
        // Centres a one-pixel line: in an 11-pixel row, 5 pixels are removed and the line fills
        // the sixth.
        line.removeFromTop (juce::roundToInt (0.5 * area.getHeight() - 0.5));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (juce::uint8 (76)));
        g.fillRect (line.removeFromTop (1));
        return;
    }

    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    // An inactive item gets no highlight under the pointer; it takes the other branch and is drawn
    // at half opacity.
    if (isActive && isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle (r.reduced (6).toFloat(), 10.0f);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }
    else
    {
        colour = colour.withMultipliedAlpha (isActive ? 1.0f : 0.5f);
    }

    const auto font = getItemFont();
    g.setFont (font);

    const auto height = area.getHeight();
    // The square is as wide as the row is high, but never wider than what is left. At a height of
    // 46 it is reduced by 17 on each side, leaving a 12-pixel dot or icon. The space is taken even
    // without either, so item texts line up.
    const auto iconArea = r.removeFromLeft (juce::jmin (r.getWidth(), height)).reduced (int (0.38 * height)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::jmin (juce::roundToInt (0.5f * font.getHeight()), r.getWidth()));
    }
    else if (isTicked)
    {
        // Reached only without an icon, so an icon takes the tick's place.
        g.setColour (colours::Accent);
        g.fillEllipse (iconArea);
        colour = juce::Colours::white;
    }

    g.setColour (colour);

    if (hasSubMenu)
    {
        const auto arrowSize = 0.6f * getPopupMenuFont().getAscent();
        // The strip is capped at the remaining width, so a narrow row cannot push the arrow past
        // its left edge. Removing it from r also keeps the text off the arrow.
        const auto x = float (r.removeFromRight (juce::jmin (int (arrowSize), r.getWidth())).getX());
        const auto centreY = float (area.getY() + height / 2);

        // The path is left open and stroked, not filled, which gives a chevron instead of a
        // triangle.
        juce::Path arrow;
        arrow.startNewSubPath (x, centreY - arrowSize / 2.0f);
        arrow.lineTo (x + 0.6f * arrowSize, centreY);
        arrow.lineTo (x, centreY + arrowSize / 2.0f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);
    kelvra::gui::drawPopupMenuShortcut (g, font, shortcutKeyText, r);
}

void Global::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardItemHeight, int& idealWidth,
                                        int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // Integer division: a standard height of 46 gives a 4-pixel separator, while zero or less
        // falls back to 10.
        idealHeight = standardItemHeight > 0 ? standardItemHeight / 10 : 10;
        return;
    }

    auto font = getItemFont();
    // Limits only the font used for measuring: a standard height of 26 caps it at 20, below the
    // usual 23.
    if (standardItemHeight > 0 && font.getHeight() > float (standardItemHeight) / 1.3f)
        font.setHeight (float (standardItemHeight) / 1.3f);

    // Items keep the tip's height whatever the menu asks for; only their width follows the smaller font.
    idealHeight = getTipHeight();
    // The text width is rounded up so that no fraction is lost. At a tip height of 46 the addition
    // is 92 pixels, half of it for the square drawPopupMenuItem takes on the left.
    idealWidth = int (std::ceil (font.getStringWidthFloat (text))) + 2 * idealHeight;
}

// Used for both measuring and drawing. Line breaks depend on the font and maximum width set here,
// so two separate layouts could disagree and the text would not fit its bubble.
juce::TextLayout Global::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.setWordWrap (juce::AttributedString::byWord);
    string.append (text, juce::Font (0.45f * float (getTipHeight())), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, tooltipMaxWidth);
    return layout;
}

juce::Rectangle<int> Global::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                               juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText (text, juce::Colours::black);
    // The added 36 and 20 are the side and top paddings drawTooltip takes off again (18 and 10 on
    // each side). The smallest tip is therefore 160 by 46, and the widest text gives about 436.
    const auto width = juce::jmax (124, juce::roundToInt (layout.getWidth())) + 36;
    const auto height = juce::jmax (26, juce::roundToInt (layout.getHeight())) + 20;

    // Open away from the parent's centre, so the tip stays beside the pointer.
    const auto x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2 ? screenPos.x - (width + 12) : screenPos.x + 24;
    // With a tip 46 high in a parent from 0 to 800, a pointer at 700 gives 648, so the tip ends 6
    // above it; a pointer at 100 gives 106.
    const auto y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - (height + 6) : screenPos.y + 6;
    // Near an edge the tip is shifted back into the parent area, which may bring it closer to the
    // pointer than the gaps above.
    return juce::Rectangle<int> (x, y, width, height).constrainedWithin (parentArea);
}

void Global::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    drawTooltipBackground (g, juce::Rectangle<int> (width, height).toFloat(), bubbleCorner);
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<int> (18, 10, width - 36, height - 20).toFloat());
}

void Global::drawResizableWindowBorder (juce::Graphics& g, int, int, const juce::BorderSize<int>&, juce::ResizableWindow&)
{
    g.fillAll (colours::DarkGrey.darker (0.25f));
}

void Global::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int width, int height, int titleSpaceX,
                                         int titleSpaceWidth, const juce::Image* icon, bool drawTitleTextOnLeft)
{
    if (width * height == 0)
        return;

    g.fillAll (getCurrentColourScheme().getUIColour (ColourScheme::UIColour::widgetBackground));

    const auto font = kelvra::gui::EmbeddedTypeface::createFamilyFont ("Sintony", 0.75f * float (height));
    g.setFont (font);

    const auto title = window.getName();
    int iconWidth = 0;
    int iconHeight = 0;
    // The height test also guards the division below against an empty image.
    if (icon != nullptr && icon->getHeight() > 0)
    {
        iconHeight = int (font.getHeight());
        // Keeps the icon's proportions at the font's height, plus 4 pixels as a gap. Multiplying
        // first matters in integers: a 20 by 32 icon at height 30 gives 18, while dividing first
        // would give 0.
        iconWidth = icon->getWidth() * iconHeight / icon->getHeight() + 4;
    }

    auto textWidth = juce::jmin (titleSpaceWidth, font.getStringWidth (title) + iconWidth);
    // Centring is relative to the whole window, not to the title space, so the result may
    // overshoot that space on the right. The next line pulls it back: with a width of 300, a space
    // of 100 starting at 10 and a text of 80, 110 becomes 30.
    auto textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (width - textWidth) / 2);
    textX = juce::jmin (textX, titleSpaceX + titleSpaceWidth - textWidth);

    if (icon != nullptr && iconWidth > 0)
    {
        g.setOpacity (window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (height - iconHeight) / 2, iconWidth, iconHeight, juce::RectanglePlacement::centred,
                           false);
        // The icon was counted in textWidth, so both values move on by its width and the title
        // starts after it.
        textX += iconWidth;
        textWidth -= iconWidth;
    }

    // The colour is looked up only if the window or this look sets it, because findColour on an ID
    // nobody registered does not fall back to the scheme.
    const auto textColour =
        window.isColourSpecified (juce::DocumentWindow::textColourId) || isColourSpecified (juce::DocumentWindow::textColourId)
        ? window.findColour (juce::DocumentWindow::textColourId)
        : getCurrentColourScheme().getUIColour (ColourScheme::UIColour::defaultText);
    g.setColour (textColour);
    g.drawText (title, textX, 0, textWidth, height, juce::Justification::centredLeft, true);
}
juce::CaretComponent* Global::createCaretComponent (juce::Component* keyFocusOwner)
{
    return new kelvra::gui::FocusCaret (keyFocusOwner);
}

// The slider takes ownership of the returned label. Defaults are set first and the style branches
// then overwrite them, so a slider that is not a TextBoxStyled keeps the plain look and full value
// names.
juce::Label* Global::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new lookandfeel::EditableLabel();
    // JUCE's click-to-edit stays off: the label decides by its own slow click.
    label->setEditable (false, false, false);

    const auto position = slider.getTextBoxPosition();
    // Text beside the knob is aligned to the box's outer side: a box on the left reads from its
    // left edge, one on the right ends at its right edge.
    label->setJustificationType (position == juce::Slider::TextBoxLeft        ? juce::Justification::centredLeft
                                     : position == juce::Slider::TextBoxRight ? juce::Justification::centredRight
                                                                              : juce::Justification::centred);
    label->setFont (fonts::Label());
    label->setColour (juce::Label::textColourId, colours::LightGrey);

    // Text dropdowns: the effect selector reads as a title, the compressor ratio in the accent colour;
    // the three wide-text kinds show short forms of long value names.
    if (const auto* styled = dynamic_cast<const TextBoxStyled*> (&slider))
    {
        using Style = TextBoxStyled::TextBoxStyle;
        const auto style = styled->getTextBoxStyle();
        if (style == Style::title)
        {
            label->setFont (fonts::Title());
            label->setColour (juce::Label::textColourId, colours::White);
        }
        else if (style == Style::accent)
        {
            label->setFont (fonts::BoldLabel());
            label->setColour (juce::Label::textColourId, colours::Accent);
        }
        // Set before the label is returned, because textWasChanged checks the flag only when text
        // arrives; a text written earlier would stay long.
        label->abbreviate = style != Style::plain;
    }
    return label;
}
} // namespace torvane::lookandfeel
