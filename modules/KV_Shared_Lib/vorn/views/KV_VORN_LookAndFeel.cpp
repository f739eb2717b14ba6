/*
 * Supplies the browser's colours, fonts and sizes and paints its controls and list rows. The
 * constructor copies the colour getters into JUCE's colour table; the painting code then reads
 * some colours from the table and others straight from the getters, so a changed colour has to
 * reach both. Fonts and the row height are multiplied by the same scale, which keeps text and rows
 * in proportion. The row painters work back to front, background first, then text and marks, as
 * later drawing covers earlier.
 */
#include "KV_VORN_LookAndFeel.h"

#include <KV_Shared_Lib/gui/KV_GlobalStyleSheet.h>
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <cmath>

namespace kelvra::vorn
{
namespace
{
    constexpr auto regularFamily = "Sintony";
    constexpr auto headerFamily = "Oswald";
    constexpr float rowHeightPerFontHeight = 1.2f;
    constexpr float selectedRowBrightening = 0.75f;
    constexpr float scrollStripFraction = 0.025f;
    constexpr float emptySlotDarkening = 0.4f;
    constexpr float textEditorBrightening = 0.4f;
    constexpr float buttonFontFraction = 0.8f;
    const juce::String emptySlotText = Identifiers::emptySlotID.toString();
    const juce::Colour placeholderColour { 0x80ffffff };
    const juce::Colour missingDirectoryColour { 0xffff0000 };
    const juce::Colour focusOutlineColour { 0xffcccccc };

    int truncated (float value)
    {
        return static_cast<int> (value);
    }

    // Insets can exceed a small component, and this stops the size at 0: a width of 6 with 8 taken
    // off gives 0, not -2.
    juce::Rectangle<float> sizeAtLeastZero (float x, float y, float w, float h)
    {
        return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
    }

    /** A point on an ellipse at an angle measured clockwise from straight up. */
    juce::Point<float> pointAt (float cx, float cy, float rx, float ry, float angle)
    {
        // Screen y grows downwards, hence the minus: an angle of 0 gives (cx, cy - ry), and a
        // quarter turn gives (cx + rx, cy).
        return { cx + rx * std::sin (angle), cy - ry * std::cos (angle) };
    }

    /** Outline of a save-panel text bar: a rounded frame inside the bar. */
    struct TextBarWindowProperties final : juce::FocusOutline::OutlineWindowProperties
    {
        explicit TextBarWindowProperties (float corner) : cornerSize (corner) {}

        juce::Rectangle<int> getOutlineBounds (juce::Component& component) override { return component.getScreenBounds(); }

        void drawOutline (juce::Graphics& g, int width, int height) override
        {
            g.setColour (focusOutlineColour);
            // The 3 pixel stroke is centred on a frame inset by 3, so it covers 1.5 to 4.5 pixels
            // from the edge and is not clipped.
            g.drawRoundedRectangle (
                sizeAtLeastZero (3.0f, 3.0f, static_cast<float> (width) - 6.0f, static_cast<float> (height) - 6.0f), cornerSize,
                3.0f);
        }

        float cornerSize;
    };

    /** Outline of every other component: a white bar along its top edge. */
    struct WindowProperties final : juce::FocusOutline::OutlineWindowProperties
    {
        juce::Rectangle<int> getOutlineBounds (juce::Component& component) override { return component.getScreenBounds(); }

        void drawOutline (juce::Graphics& g, int width, int) override
        {
            g.setColour (juce::Colours::white);
            // Centred on y = 0, so the upper half of the 5 pixel line is clipped and 2.5 pixels
            // show.
            g.drawLine (0.0f, 0.0f, static_cast<float> (width), 0.0f, 5.0f);
        }
    };
} // namespace

LookAndFeel::LookAndFeel()
{
    initColours();
}

void LookAndFeel::initColours()
{
    const auto dark = getDarkBackgroundColour();
    const auto text = getTextColour();
    const auto accent = getMainAccentColour();
    // The same brightening of the same colour as rowBackground() gives a selected odd row, so menu
    // highlights match the lists.
    const auto highlight = dark.brighter (selectedRowBrightening);

    setColour (juce::ListBox::textColourId, text);
    setColour (juce::ListBox::outlineColourId, accent);
    // Fully transparent, so whatever lies behind a list shows wherever no row is painted.
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentWhite);
    setColour (juce::Label::textColourId, text);
    setColour (juce::TextButton::textColourOnId, text);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::buttonColourId, dark);
    setColour (juce::ScrollBar::thumbColourId, accent);
    setColour (juce::ScrollBar::backgroundColourId, dark);
    setColour (juce::ResizableWindow::backgroundColourId, dark);
    setColour (juce::TextEditor::backgroundColourId, dark.brighter (textEditorBrightening));
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::PopupMenu::backgroundColourId, dark);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, highlight);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedTextColourId, text);
    setColour (juce::PopupMenu::headerTextColourId, text);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentWhite);
    setColour (juce::ProgressBar::backgroundColourId, getBackgroundColour());
    setColour (juce::ProgressBar::foregroundColourId, accent);
    setColour (juce::CaretComponent::caretColourId, accent);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, highlight);
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, text);
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, text);
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
}

juce::Colour LookAndFeel::getMainAccentColour()
{
    return gui::GlobalStyleSheet::Orange;
}
juce::Colour LookAndFeel::getDarkBackgroundColour()
{
    return gui::GlobalStyleSheet::MediumGrey;
}
juce::Colour LookAndFeel::getBackgroundColour()
{
    return backgroundColour;
}
juce::Colour LookAndFeel::getLightBackgroundColour()
{
    return lightBackgroundColour;
}
juce::Colour LookAndFeel::getTextColour()
{
    return juce::Colours::white;
}
juce::Colour LookAndFeel::getButtonColour()
{
    return gui::GlobalStyleSheet::OffWhite;
}

juce::Font LookAndFeel::getRegularFont()
{
    return { regularFamily, getListRowFontHeight() * scale, juce::Font::plain };
}
juce::Font LookAndFeel::getBoldFont()
{
    return { regularFamily, getListRowFontHeight() * scale, juce::Font::bold };
}
juce::Font LookAndFeel::getOswaldFont()
{
    return { headerFamily, getHeaderFontHeight() * scale, juce::Font::plain };
}

int LookAndFeel::getListRowHeight()
{
    // A row is a fifth taller than its font: 30 x 1.2 gives 36 at a scale of 1 and 54 at 1.5.
    return juce::roundToInt (getListRowFontHeight() * rowHeightPerFontHeight * scale);
}
float LookAndFeel::getListRowFontHeight()
{
    // Without the scale: the font getters and getListRowHeight() multiply by it themselves, and
    // including it here would apply it twice.
    return 30.0f;
}
float LookAndFeel::getHeaderFontHeight()
{
    return 40.0f;
}
float LookAndFeel::getComponentCornerSize()
{
    return 8.0f;
}
float LookAndFeel::getMetadataDisplayLabelPadding()
{
    return 15.0f;
}

void LookAndFeel::drawComponentBackground (juce::Graphics& g, juce::Component& component, bool isMouseOver, bool isMouseDown)
{
    const auto w = static_cast<float> (component.getWidth());
    const auto h = static_cast<float> (component.getHeight());
    const auto face = sizeAtLeastZero (2.0f, 2.0f, w - 4.0f, h - 4.0f);
    const auto background = getBackgroundColour();

    // Pressed is tested before hovered, because a pressed button is normally under the mouse as
    // well and would otherwise keep the hover shade.
    if (isMouseDown)
        g.setColour (background.withBrightness (0.1f));
    else if (isMouseOver)
        g.setColour (background.withBrightness (0.3f));
    else
        g.setGradientFill (juce::ColourGradient (background.withBrightness (0.22f), 2.0f, 0.0f, background.darker (0.4f), 2.0f,
                                                 face.getBottom(), false));

    const auto corner = getComponentCornerSize();
    g.fillRoundedRectangle (face, corner);
    g.setColour (getMainAccentColour());
    // A 2 pixel stroke centred 4 pixels in covers 3 to 5, while the face starts at 2, so a thin
    // rim of the face stays visible outside the accent frame.
    g.drawRoundedRectangle (sizeAtLeastZero (4.0f, 4.0f, w - 8.0f, h - 8.0f), corner, 2.0f);
}

juce::Font LookAndFeel::getComponentFont (juce::Component& component, int height)
{
    auto font = getOswaldFont();
    // Rounded before scaling and then capped at the component's height: a height of 30 gives 24,
    // which a scale of 1.5 makes 36, and a component 30 high brings it back to 30.
    font.setHeight (
        juce::jmin (static_cast<float> (component.getHeight()),
                    static_cast<float> (juce::roundToInt (static_cast<float> (height) * buttonFontFraction)) * scale));
    return font;
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    return getComponentFont (button, buttonHeight);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The colour JUCE passes in is ignored, so setting a button's own colour does not change its
    // face; hover and press alone do.
    drawComponentBackground (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                    bool shouldDrawButtonAsDown)
{
    const auto isOn = button.getToggleState();
    drawButtonBackground (g, button,
                          button.findColour (isOn ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId),
                          shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    // The background is the same for on and off, so the tick is what shows the state.
    if (! isOn)
        return;

    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto ix = juce::roundToInt (static_cast<float> (w) * 0.25f);
    const auto iy = juce::roundToInt (static_cast<float> (h) * 0.25f);
    const auto area = sizeAtLeastZero (static_cast<float> (ix), static_cast<float> (iy), static_cast<float> (w - 2 * ix),
                                       static_cast<float> (h - 2 * iy));

    g.setColour (button.findColour (juce::ToggleButton::tickColourId));
    const auto tick = getTickShape (0.75f);
    // The false lets the tick stretch to the area's shape instead of keeping its proportions: in a
    // 100 x 40 button it fills 50 x 20.
    g.fillPath (tick, tick.getTransformToScaleToFit (area, false));
}

// The empty body replaces the stock outline, so a text editor gets no border, focused or not.
void LookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}

void LookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int, int width, int, bool,
                                 int thumbStartPosition, int thumbSize, bool isMouseOver, bool)
{
    // No track; the thumb runs along the vertical axis whatever the bar's orientation.
    auto colour = bar.findColour (juce::ScrollBar::thumbColourId);
    if (isMouseOver)
        colour = colour.brighter (0.25f);
    g.setColour (colour);
    // One pixel is left free on every side; a thumb 2 pixels long or shorter shrinks to nothing
    // instead of getting a negative size.
    g.fillRoundedRectangle (sizeAtLeastZero (static_cast<float> (x) + 1.0f, static_cast<float> (thumbStartPosition) + 1.0f,
                                             static_cast<float> (width) - 2.0f, static_cast<float> (thumbSize) - 2.0f),
                            8.0f);
}

std::unique_ptr<juce::FocusOutline> LookAndFeel::createFocusOutlineForComponent (juce::Component& component)
{
    // The component's name picks the outline, so renaming a text bar would give it the plain bar
    // along the top.
    if (component.getName() == "textbar")
        return std::make_unique<juce::FocusOutline> (std::make_unique<TextBarWindowProperties> (getComponentCornerSize()));
    return std::make_unique<juce::FocusOutline> (std::make_unique<WindowProperties>());
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return getRegularFont();
}
juce::Font LookAndFeel::getLabelFont (juce::Label&)
{
    return getRegularFont();
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                     bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                     const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                     const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        drawEngravedSeparator (g, area);
        return;
    }

    // One factor dims icon, tick, arrow and text alike in an inactive item.
    const auto opacity = isActive ? 1.0f : 0.3f;
    const auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    auto colour = textColour;
    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    auto font = getPopupMenuFont();
    // Keeps the text inside items lower than the font needs: an item 26 high allows a font height
    // of 20 at most.
    const auto maxFontHeight = static_cast<float> (area.getHeight()) / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // A square at the left is set aside for the icon or tick whether or not there is one, so the
    // texts of all items line up. An item of 200 x 42 has a square of 40 with an inset of 16,
    // which leaves an 8 x 8 mark.
    const auto side = juce::jmin (r.getWidth(), r.getHeight());
    const auto inset = juce::roundToInt (static_cast<float> (r.getHeight()) / 2.5f);
    const auto iconArea = sizeAtLeastZero (static_cast<float> (r.getX() + inset), static_cast<float> (r.getY() + inset),
                                           static_cast<float> (side - 2 * inset), static_cast<float> (r.getHeight() - 2 * inset));
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, opacity);
    }
    else if (isTicked)
    {
        // This assignment also reaches the sub-menu arrow below, which is then drawn in the accent
        // colour; the item's text keeps textColour.
        colour = getMainAccentColour();
        g.setColour (colour.withMultipliedAlpha (opacity));
        g.fillEllipse (iconArea);
    }

    auto textArea = juce::Rectangle<int> (r.getX() + side, r.getY(), r.getWidth() - side, r.getHeight());

    if (hasSubMenu)
    {
        const auto arrowHeight = 0.6f * getPopupMenuFont().getAscent();
        const auto arrowWidth = juce::jmin (static_cast<int> (arrowHeight), textArea.getWidth());
        const auto x = static_cast<float> (textArea.getRight() - arrowWidth);
        const auto centreY = static_cast<float> (r.getY() + r.getHeight() / 2);
        // Taken off the text's area, so a long text ends before the arrow.
        textArea.removeFromRight (arrowWidth);

        juce::Path arrow;
        arrow.addTriangle (x, centreY - arrowHeight * 0.5f, x, centreY + arrowHeight * 0.5f, x + arrowHeight * 0.6f, centreY);
        g.setColour (colour.withMultipliedAlpha (opacity));
        g.fillPath (arrow);
    }

    textArea.removeFromRight (juce::jmin (3, textArea.getWidth()));
    g.setColour (textColour.withMultipliedAlpha (opacity));
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
                                    juce::Slider& slider)
{
    // The knob always sweeps 270 degrees, whatever angles the slider was given.
    const auto startAngle = juce::degreesToRadians (-135.0f);
    const auto endAngle = juce::degreesToRadians (135.0f);
    const auto cx = static_cast<float> (x) + static_cast<float> (width) * 0.5f;
    const auto cy = static_cast<float> (y) + static_cast<float> (height) * 0.5f;
    // The track runs 12 pixels inside the area's edge, with the half size truncated: a width of
    // 100 or 101 gives a radius of 38.
    const auto rx = static_cast<float> (width / 2 - 12);
    const auto ry = static_cast<float> (height / 2 - 12);
    const auto background = getBackgroundColour();
    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    // The smallest size with a positive radius: 26 / 2 - 12 is 1, while 25 and 24 give 0. Below it
    // the track is left as a bare starting point.
    constexpr int smallestTrackSize = 26;
    constexpr float trackStep = 0.05f;

    juce::Path track;
    track.startNewSubPath (pointAt (cx, cy, rx, ry, startAngle));
    if (width >= smallestTrackSize && height >= smallestTrackSize)
    {
        // Each angle is computed from k instead of being added up, so rounding errors do not build
        // up. 270 degrees are about 4.71 radians, which takes k from 0 to 94; the line after the
        // loop then closes the last short gap to the exact end.
        for (int k = 0;; ++k)
        {
            const auto angle = startAngle + static_cast<float> (k) * trackStep;
            if (angle >= endAngle)
                break;
            track.lineTo (pointAt (cx, cy, rx, ry, angle));
        }
        track.lineTo (pointAt (cx, cy, rx, ry, endAngle));
    }
    g.setColour (background.withBrightness (0.28f));
    g.strokePath (track, stroke);

    juce::Path arc;
    arc.startNewSubPath (pointAt (cx, cy, rx, ry, startAngle));
    // A position of 0 ends at -135 degrees and draws no length, 0.5 ends straight up at 0, and 1
    // ends at 135.
    arc.addCentredArc (cx, cy, rx, ry, 0.0f, startAngle, juce::degreesToRadians (270.0f * sliderPos - 135.0f), false);
    g.setColour (getMainAccentColour());
    g.strokePath (arc, stroke);

    // Measured from the slider's full bounds, whereas the track uses the area passed in; the two
    // have to coincide for body and track to share a centre.
    const auto body = sizeAtLeastZero (20.0f, 20.0f, static_cast<float> (slider.getWidth()) - 40.0f,
                                       static_cast<float> (slider.getHeight()) - 40.0f);
    g.setColour (background.withBrightness (0.18f));
    g.fillEllipse (body);
    g.setColour (juce::Colours::black);
    g.drawEllipse (body, 2.0f);

    // Starts 15 pixels inside the body on every side: a slider of 100 has a body of 60 and a cap
    // of 30.
    const auto cap = sizeAtLeastZero (35.0f, 35.0f, body.getWidth() - 30.0f, body.getHeight() - 30.0f);
    g.setGradientFill (juce::ColourGradient (background.withBrightness (0.28f), 0.0f, cap.getY(),
                                             background.withBrightness (0.22f), 0.0f, cap.getBottom(), false));
    g.fillEllipse (cap);
    g.setColour (juce::Colours::black);
    g.drawEllipse (cap, 2.0f);

    // Puts the dot in the middle of the ring between cap and body: at a width of 100 the cap's
    // radius is 15 and the body's 30, and 50 - 27.5 gives 22.5. Changing the insets above means
    // changing this number too.
    const auto pointerRadius = static_cast<float> (width) * 0.5f - 27.5f;
    // Measured from straight down, unlike the angles given to pointAt(), as the cosine is added
    // here. Position 0 gives -45 degrees, down and left; 0.5 gives -180, the top; 1 gives -315,
    // down and right. The dot so stays level with the arc's end.
    const auto pointerAngle = juce::degreesToRadians (-270.0f * sliderPos - 45.0f);
    const auto dotX = cx + pointerRadius * std::sin (pointerAngle);
    const auto dotY = cy + pointerRadius * std::cos (pointerAngle);
    constexpr float dotRadius = 4.0f;
    juce::Path dot;
    dot.startNewSubPath (dotX, dotY - dotRadius);
    for (auto angle = trackStep; angle < juce::MathConstants<float>::twoPi; angle += trackStep)
        dot.lineTo (pointAt (dotX, dotY, dotRadius, dotRadius, angle));
    dot.closeSubPath();
    g.setColour (getMainAccentColour());
    g.fillPath (dot);
}

juce::Colour LookAndFeel::rowBackground (int rowNumber, bool isSelected)
{
    // Even rows, the first included, take the normal background and odd rows the dark one.
    const auto base = rowNumber % 2 == 0 ? getBackgroundColour() : getDarkBackgroundColour();
    return isSelected ? base.brighter (selectedRowBrightening) : base;
}

void LookAndFeel::drawListboxRow (int rowNumber, juce::Graphics& g, int w, int h, const juce::String& text, bool isSelected,
                                  bool isMarked)
{
    // Two more than the row, because the fill starts at -1 and reaches one pixel past every edge.
    const auto w2 = juce::jmax (0, w + 2);
    const auto h2 = juce::jmax (0, h + 2);

    g.setColour (rowBackground (rowNumber, isSelected));
    g.fillRect (-1, -1, w2, h2);

    // A row 398 wide has a w2 of 400 and a strip of 10, drawn from x = 389 up to 399, where the
    // background ends.
    const auto strip = juce::jmin (w2, truncated (static_cast<float> (w2) * scrollStripFraction));
    g.setColour (findColour (juce::ScrollBar::backgroundColourId));
    g.fillRect (w + 1 - strip, -1, strip, h2);

    g.setColour (findColour (juce::ListBox::textColourId));
    g.setFont (getRegularFont());
    g.drawText (text,
                juce::Rectangle<float> (static_cast<float> (juce::roundToInt (textMargin * static_cast<float> (w))), 0.0f,
                                        static_cast<float> (juce::roundToInt ((1.0f - textMargin) * static_cast<float> (w))),
                                        static_cast<float> (h)),
                juce::Justification::centredLeft, true);

    if (! isMarked)
        return;

    // A wedge in the bottom-right corner, left of the scroll strip.
    const auto right = static_cast<float> (w2 - strip - 1);
    const auto bottom = static_cast<float> (h2 - 1);
    // The width is a tenth of the row but at most half its height, so wide rows get no long flat
    // wedge: 390 left of the strip and a height of 40 allow 39 and 20, and 20 is taken.
    const auto markWidth =
        juce::jmin (w2 - strip, truncated (static_cast<float> (w2 - strip) * 0.1f), truncated (static_cast<float> (h2) * 0.5f));
    const auto markHeight = truncated (static_cast<float> (h2) * 0.5f);
    juce::Path wedge;
    wedge.addTriangle (right, bottom, right - static_cast<float> (markWidth), bottom, right,
                       bottom - static_cast<float> (markHeight));
    g.setColour (getMainAccentColour());
    g.fillPath (wedge);
}

void LookAndFeel::drawProgChangeListboxRow (int rowNumber, juce::Graphics& g, int w, int h, const juce::String& patchText,
                                            const juce::String& slotLabel, bool isSelected)
{
    const auto labelColour = findColour (juce::ListBox::textColourId);
    // Recognised by the text alone, so the caller has to pass the identifier's exact text for a
    // slot to be drawn as empty.
    const auto isEmptySlot = patchText == emptySlotText;
    auto textColour = isEmptySlot ? labelColour.darker (emptySlotDarkening) : labelColour;

    g.setColour (rowBackground (rowNumber, isSelected));
    g.fillRect (-1, -1, juce::jmax (0, w + 2), juce::jmax (0, h + 2));
    // Darkened a second time, since the selected row's background is itself brighter; the slot
    // label keeps its full colour.
    if (isSelected && isEmptySlot)
        textColour = textColour.darker (emptySlotDarkening);

    const auto font = getRegularFont();
    g.setFont (font);
    const auto labelWidth = std::ceil (font.getStringWidthFloat (slotLabel));
    const auto textX = juce::roundToInt (textMargin * static_cast<float> (w));

    g.setColour (textColour);
    // Gives up 1.2 times the slot label's width on the right, so a label 50 wide keeps 60 pixels
    // clear of the patch name, which is fitted into the rest.
    g.drawFittedText (patchText, textX, 0, juce::roundToInt ((1.0f - textMargin) * static_cast<float> (w) - 1.2f * labelWidth), h,
                      juce::Justification::centredLeft, 1);

    g.setColour (labelColour);
    // With a margin taken off both sides, the right-aligned label ends as far from the right edge
    // as the name starts from the left.
    g.drawText (slotLabel, textX, 0, juce::roundToInt ((1.0f - 2.0f * textMargin) * static_cast<float> (w)), h,
                juce::Justification::centredRight, true);
}

void LookAndFeel::drawProgChangeListboxComponent (juce::Graphics& g, bool isDragTarget, juce::Rectangle<int> bounds)
{
    if (! isDragTarget)
        return;
    // The cast picks the overload that takes alpha from 0 to 255, so 0x40 is about a quarter; the
    // float overload expects 0 to 1. The row drawn beneath stays readable.
    g.setColour (getMainAccentColour().withAlpha (static_cast<juce::uint8> (0x40)));
    g.fillRect (bounds.expanded (1));
}

void LookAndFeel::drawPatchListboxRow (int rowNumber, juce::Graphics& g, int w, int h, int textWidth, const juce::String& text,
                                       bool isSelected)
{
    const auto w2 = static_cast<float> (juce::jmax (0, w + 2));
    const auto h2 = static_cast<float> (juce::jmax (0, h + 2));
    const auto isEven = rowNumber % 2 == 0;
    const auto base = isEven ? getBackgroundColour() : getDarkBackgroundColour();
    // The amount is the share of the base colour: even rows start from 30 % white and odd rows
    // from 10 %, both fading to the plain base at the bottom right.
    const auto top = juce::Colours::white.interpolatedWith (base, isEven ? 0.7f : 0.9f);
    // Leaves a twentieth of the height free above and below, and the last 2.5 % of the width for
    // the scroll strip: an h2 of 40 gives a pill 36 high from y = 2.
    const auto pill = juce::Rectangle<float> (-1.0f, 0.05f * h2, 0.975f * w2, 0.9f * h2);
    const auto corner = getComponentCornerSize();

    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, base, static_cast<float> (w), static_cast<float> (h), false));
    g.fillRoundedRectangle (pill, corner);
    if (isSelected)
    {
        // Solid white covers the gradient, which is why the text of a selected row is switched to
        // black further down.
        g.setColour (juce::Colours::white);
        g.fillRoundedRectangle (pill, corner);
    }

    g.setColour (findColour (juce::ScrollBar::backgroundColourId));
    g.fillRect (truncated (0.975f * w2), -1, truncated (scrollStripFraction * w2), static_cast<int> (h2));

    g.setColour (isSelected ? juce::Colours::black : findColour (juce::ListBox::textColourId));
    g.setFont (getRegularFont());
    // Text is laid out in textWidth, not in the row's width, so the caller can keep part of the
    // row free for other content.
    g.drawText (
        text,
        juce::Rectangle<float> (static_cast<float> (juce::roundToInt (textMargin * static_cast<float> (textWidth))), 0.0f,
                                static_cast<float> (juce::roundToInt ((1.0f - textMargin) * static_cast<float> (textWidth))),
                                static_cast<float> (h)),
        juce::Justification::centredLeft, true);
}

void LookAndFeel::drawPatchListboxComponent (juce::Graphics& g, int w, int h, bool drawName, bool isSelected,
                                             const juce::String& text, juce::Rectangle<int>)
{
    // Set before the early return, so this colour is in force for further drawing with the same
    // context even when no name is drawn.
    g.setColour (isSelected ? juce::Colours::black : findColour (juce::ListBox::textColourId));
    if (! drawName)
        return;
    g.setFont (getRegularFont());
    // Another fifth of the width stays free at the right: 80 pixels in a component 400 wide.
    g.drawFittedText (text, juce::roundToInt (textMargin * static_cast<float> (w)), 0,
                      juce::roundToInt ((1.0f - textMargin - 0.2f) * static_cast<float> (w)), h, juce::Justification::centredLeft,
                      1);
}

void LookAndFeel::drawDirectoryMenuListboxRow (int rowNumber, juce::Graphics& g, int w, int h, const juce::String& text,
                                               bool isSelected, bool isMissing)
{
    const auto w2 = juce::jmax (0, w + 2);
    const auto h2 = juce::jmax (0, h + 2);

    g.setColour (rowBackground (rowNumber, isSelected));
    g.fillRect (-1, -1, w2, h2);
    g.setColour (findColour (juce::ScrollBar::backgroundColourId));
    g.fillRect (truncated (0.975f * static_cast<float> (w2)), -1, truncated (scrollStripFraction * static_cast<float> (w2)), h2);

    const auto font = getRegularFont();
    g.setColour (isMissing ? missingDirectoryColour : findColour (juce::ListBox::textColourId));
    g.setFont (font);

    // A w2 of 430 leaves 400 after the indent. A label narrower than 50, an eighth of that, still
    // gets 50, then come a gap of 20 and 330 for the path. Each part is capped by what the ones
    // before it left, so a narrow row gives no negative width.
    const auto indent = juce::jmin (w2, 30);
    const auto rest = w2 - indent;
    // Both halves keep the bar: "A|B" gives "A|" and "|B". A text without one becomes the label
    // whole and leaves the path empty.
    const auto label = text.upToFirstOccurrenceOf ("|", true, false);
    const auto path = text.fromFirstOccurrenceOf ("|", true, false);
    const auto labelWidth = juce::jmin (rest,
                                        juce::jmax (truncated (static_cast<float> (rest) * 0.125f),
                                                    static_cast<int> (std::ceil (font.getStringWidthFloat (label)))));
    const auto gap = juce::jmin (rest - labelWidth, 20);

    g.drawText (label, indent - 1, -1, labelWidth, h2, juce::Justification::centredLeft, true);
    g.drawText (path, indent - 1 + labelWidth + gap, -1, rest - labelWidth - gap, h2, juce::Justification::centredLeft, true);
}

void LookAndFeel::fillTextBarBackground (juce::Graphics& g, juce::TextEditor& editor, juce::Rectangle<int> bounds,
                                         bool showPlaceholder, const juce::String& placeholder, int maxLength)
{
    g.setColour (findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), getComponentCornerSize());

    const auto innerWidth = juce::jmax (bounds.getWidth() - 10, 0);
    const auto innerHeight = juce::jmax (bounds.getHeight() - 10, 0);
    auto font = getRegularFont();
    g.setFont (font);
    g.setColour (placeholderColour);

    if (showPlaceholder)
        g.drawText (placeholder, bounds.getX() + 5, bounds.getY() + 5, innerWidth, innerHeight, editor.getJustificationType(),
                    true);

    // A limit of 0 or less means there is no counter to show.
    if (maxLength <= 0)
        return;

    // The smaller of a quarter of the editor's height and three quarters of the browser font: an
    // editor 60 high with a font of 30 gives 15, not 22.5.
    font.setHeight (juce::jmin (static_cast<float> (editor.getHeight()) * 0.25f, font.getHeight() * 0.75f));
    g.setFont (font);
    const auto counter = juce::String (editor.getTotalNumChars()) + "/" + juce::String (maxLength);
    const auto counterHeight = juce::jmin (innerHeight, juce::roundToInt (font.getHeight()));
    const auto counterWidth = juce::jmin (innerWidth, juce::roundToInt (static_cast<float> (innerWidth) * 0.25f));
    // Sits at the bottom left of the area inset by 5 pixels and is never taller or wider than that
    // area.
    g.drawText (counter, bounds.getX() + 5, bounds.getY() + 5 + innerHeight - counterHeight, counterWidth, counterHeight,
                juce::Justification::topLeft, false);
}

juce::String LookAndFeel::shortenToWidth (const juce::String& text, float textWidth, int labelWidth)
{
    const auto neededWidth = static_cast<int> (std::ceil (textWidth));
    const auto length = text.length();
    if (labelWidth >= neededWidth || length == 0)
        return text;

    // A text narrower in pixels than in characters would make the average 0.
    const auto averageWidth = juce::jmax (1, neededWidth / length);
    // The cut is estimated from the average character width, not measured. A text of 20 characters
    // and 200 pixels averages 10, so a label of 100 has room for 10: 7 characters and the dots. A
    // label of 30 has room for 3, which the dots alone take up.
    const auto keep = juce::roundToInt (static_cast<float> (labelWidth) / static_cast<float> (averageWidth));
    constexpr int ellipsisLength = 3;
    if (keep < ellipsisLength + 1)
        return "...";
    return text.substring (0, keep - ellipsisLength) + "...";
}

juce::String LookAndFeel::getShortenedInfoText (juce::Label& label)
{
    // Measured in the font drawn: the label's own font stays at 100 % whatever the browser font size.
    const auto& text = label.getText();
    return shortenToWidth (text, getRegularFont().getStringWidthFloat (text), label.getWidth());
}

void LookAndFeel::drawInfoLabel (juce::Graphics& g, juce::Label& label, float width, bool fullText, bool barOnly)
{
    const auto w = label.getWidth();
    const auto h = label.getHeight();

    g.setColour (getBackgroundColour().brighter (0.1f));
    // The bar covers 15 % to 85 % of the height and stops at least 10 pixels before the right
    // edge, however large the width asked for.
    g.fillRect (sizeAtLeastZero (0.0f, 0.15f * static_cast<float> (h), juce::jmin (static_cast<float> (w - 10), width),
                                 0.7f * static_cast<float> (h)));
    if (barOnly)
        return;

    const auto font = getRegularFont();
    g.setFont (font);
    g.setColour (findColour (juce::Label::textColourId));

    const auto border = label.getBorderSize();
    // Whole lines that fit, but at least one: an area 70 high with a font height of 30 takes two.
    const auto lineLimit = [&font] (int areaHeight)
    { return juce::jmax (1, truncated (static_cast<float> (areaHeight) / font.getHeight())); };

    if (fullText)
    {
        // The text is set against the bottom so that it starts level with the bar: a label 100
        // high gives a text height of 85, and the area begins at 15 plus the top border.
        const auto textHeight = juce::jmin (h, juce::roundToInt (0.85f * static_cast<float> (h)));
        const auto area = juce::Rectangle<int> (border.getLeft(), h - textHeight + border.getTop(), w - border.getLeftAndRight(),
                                                textHeight - border.getTopAndBottom());
        g.drawFittedText (label.getText(), area, label.getJustificationType(), lineLimit (area.getHeight()), 1.0f);
    }
    else
    {
        const auto text = getShortenedInfoText (label);
        const auto area =
            juce::Rectangle<int> (border.getLeft(), border.getTop(), w - border.getLeftAndRight(), h - border.getTopAndBottom());
        // The final 1.0 is the smallest horizontal scale allowed, so letters are not squeezed to
        // fit; the text was shortened beforehand instead.
        g.drawFittedText (text, area, label.getJustificationType(), lineLimit (area.getHeight()), 1.0f);
    }

    g.setColour (findColour (juce::Label::outlineColourId));
    g.drawRect (0, 0, w, h, 1);
}
} // namespace kelvra::vorn
