/*
 * Gives the program's widgets their dark grey and orange look and lays out the text of its alerts.
 * The constructor installs the embedded typeface and fills the colour table, which the menu and
 * progress bar drawing reads back; other methods use the style sheet's colours directly. Most
 * sizes are derived from the widget's width or height, so the drawing scales with it. The three
 * alert styles share one base method that differs in the areas it is given, and its message goes
 * through a layout step that shrinks and then shortens the text.
 */
#include "KV_GlobalLookAndFeel.h"

#include "KV_EmbeddedTypeface.h"
#include "KV_FocusCaret.h"
#include "KV_GlobalStyleSheet.h"

#include <BinaryData.h>

namespace kelvra::gui
{
namespace Style = GlobalStyleSheet;

namespace
{
    const juce::Colour windowGrey { 0xFF2B2929 };
    const juce::Colour buttonFace { Style::DarkGrey.darker (0.4f) };
    constexpr int alertMessageMaximumLines = 6;
    constexpr float alertMessageShrinkStep = 0.9f;

    /** A part of an alert's bounds, given as fractions of its size. */
    juce::Rectangle<int> alertArea (juce::Rectangle<int> bounds, float left, float top, float width, float height)
    {
        // Offsets count from the bounds' own corner: for 400 by 200 at the origin, the fractions
        // 0.25, 0.05, 0.5 and 0.15 give x 100, y 10, width 200 and height 30.
        const auto w = float (bounds.getWidth());
        const auto h = float (bounds.getHeight());
        return { juce::roundToInt (float (bounds.getX()) + left * w), juce::roundToInt (float (bounds.getY()) + top * h),
                 juce::roundToInt (width * w), juce::roundToInt (height * h) };
    }
} // namespace

void drawPopupMenuShortcut (juce::Graphics& g, const juce::Font& itemFont, const juce::String& shortcut,
                            juce::Rectangle<int> area)
{
    if (shortcut.isEmpty())
        return;

    // Works on a copy, since the item's font is const; a 14 point item gets a 10.5 point shortcut.
    auto font = itemFont;
    font.setHeight (itemFont.getHeight() * 0.75f);
    font.setHorizontalScale (0.95f);
    g.setFont (font);
    g.drawText (shortcut, area, juce::Justification::centredRight, true);
}

GlobalLookAndFeel::GlobalLookAndFeel()
{
    // The base constructor has just reset JUCE's typeface hook, so it has to be installed again
    // for each instance, after the base is built.
    EmbeddedTypeface::install();

    // Only drawing that reads the scheme sees this grey (the stand-alone window's title bar); the colour
    // table keeps the dark scheme's entry.
    getCurrentColourScheme().setUIColour (juce::LookAndFeel_V4::ColourScheme::UIColour::widgetBackground, windowGrey);
    // Kept separately for drawResizableWindowBorder, which fills with it.
    windowBorderColour = windowGrey;

    setColour (juce::ComboBox::backgroundColourId, Style::DarkGrey);
    setColour (juce::ComboBox::buttonColourId, Style::DarkGrey);
    setColour (juce::ListBox::backgroundColourId, Style::DarkGrey);
    setColour (juce::PopupMenu::backgroundColourId, Style::DarkGrey.brighter (0.03f));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Style::DarkGrey.brighter (0.3f));
    setColour (juce::PopupMenu::textColourId, Style::White);
    setColour (juce::PopupMenu::highlightedTextColourId, Style::White);
    setColour (juce::PopupMenu::headerTextColourId, Style::White);
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    setColour (juce::TextButton::buttonColourId, Style::DarkGrey.brighter (0.03f));
    setColour (juce::ScrollBar::thumbColourId, Style::Orange);
    setColour (juce::ProgressBar::backgroundColourId, Style::DarkGrey);
    setColour (juce::ProgressBar::foregroundColourId, Style::Orange);
}

GlobalLookAndFeel::~GlobalLookAndFeel() = default;

void GlobalLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                              bool down)
{
    const auto width = float (button.getWidth());
    const auto height = float (button.getHeight());
    // The 2% takes over above a width of 200: at 100 the value stays 4, at 300 it is 6. Half of it
    // shows as the orange edge on each side, because the face is inset by rim / 2.
    const auto rim = juce::jmax (4.0f, 0.02f * width);

    g.setColour (Style::Orange);
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, rim / 2.0f);

    // A pressed button is usually highlighted too, so down is tested first. The colour passed in
    // by JUCE is not used.
    auto face = buttonFace;
    if (down)
        face = Style::DarkGrey.withBrightness (0.1f);
    else if (highlighted)
        face = Style::DarkGrey.withBrightness (0.2f);

    g.setColour (face);
    g.fillRoundedRectangle (rim / 2.0f, rim / 2.0f, width - rim, height - rim, rim);
}

juce::Font GlobalLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return EmbeddedTypeface::createFamilyFont ("Oswald", 0.5f * float (buttonHeight));
}

void GlobalLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                                         const juce::String& text)
{
    // Square bars keep the base class's drawing; the capsule below is for oblong ones.
    if (width == height)
    {
        juce::LookAndFeel_V4::drawProgressBar (g, bar, width, height, progress, text);
        return;
    }

    const auto w = float (width);
    const auto h = float (height);
    const auto line = 0.05f * h;
    const auto corner = h / 2.0f;
    const auto foreground = bar.findColour (juce::ProgressBar::foregroundColourId);

    g.setColour (bar.findColour (juce::ProgressBar::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

    g.setColour (foreground);
    g.drawRoundedRectangle (line, line, w - 2.0f * line, h - 2.0f * line, corner, line);

    {
        // A narrow fill has tighter corners than the capsule and would stick out at its rounded
        // end, so the fill is clipped. The clip ends with this block and does not affect the text.
        const juce::Graphics::ScopedSaveState clipped (g);
        juce::Path capsule;
        capsule.addRoundedRectangle (0.0f, 0.0f, w, h, corner);
        g.reduceClipRegion (capsule);

        // Takes off the outline on both sides: a 200 by 20 bar has a line of 1, so half progress
        // fills 98 and full progress 198. Zero progress, and the negative values of an
        // indeterminate bar, clamp to no fill.
        const auto filled = juce::jmax (0.0f, float (progress) * w - 2.0f * line);
        if (filled > 0.0f)
            g.fillRoundedRectangle (line, line, filled, juce::jmax (0.0f, h - 2.0f * line), corner);
    }

    if (text.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont (EmbeddedTypeface::createFamilyFont ("Sintony", 0.6f * h));
        g.drawText (text, juce::Rectangle<int> (width, height), juce::Justification::centred, false);
    }
}

void GlobalLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    const auto w = float (width);
    const auto h = float (height);

    g.setColour (Style::Orange);
    // The edge depends on the width alone, also at top and bottom, which keeps it even: a 400 wide
    // editor has an edge of 2 all round.
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.005f * w);
    g.setColour (buttonFace);
    g.fillRoundedRectangle (0.005f * w, 0.005f * w, w - 0.01f * w, h - 0.01f * w, 0.01f * w);
}

void GlobalLookAndFeel::drawEngravedSeparator (juce::Graphics& g, juce::Rectangle<int> area)
{
    auto line = area.reduced (5, 0);
    // Centres the pair of lines: in a height of 10, four rows are skipped, the dark line takes the
    // fifth and the light one the sixth. When just one row is left, the light line gets an empty
    // area.
    line.removeFromTop (juce::jmax (0, line.getHeight() / 2 - 1));
    g.setColour (juce::Colour (0x33000000));
    g.fillRect (line.removeFromTop (1));
    g.setColour (juce::Colour (0x66FFFFFF));
    g.fillRect (line.removeFromTop (1));
}

void GlobalLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                           const juce::Colour* textColour)
{
    if (isSeparator)
    {
        drawEngravedSeparator (g, area);
        return;
    }

    auto itemColour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        // The highlight colour also replaces a colour given for the item.
        itemColour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    // Comes after the highlight so that the fading applies to whichever colour was chosen.
    if (! isActive)
        itemColour = itemColour.withAlpha (0.3f);

    auto font = getPopupMenuFont();
    // The 14 point menu font is shrunk in rows lower than about 18 pixels; a height of 13 allows
    // 10.
    const auto maxFontHeight = float (area.getHeight()) / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    const auto innerHeight = r.getHeight();
    // Takes a square off the left whether or not anything is drawn in it, so the texts of all
    // items line up. A 24 high row leaves 22 inside, and taking 9 from each side makes a 4 by 4
    // dot.
    const auto iconArea =
        r.removeFromLeft (juce::jmin (r.getWidth(), innerHeight)).reduced (juce::roundToInt (innerHeight / 2.5)).toFloat();

    auto arrowColour = itemColour;
    // An icon takes the place of the tick, and then the submenu arrow keeps the item's colour too.
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        g.setColour (Style::Orange);
        g.fillEllipse (iconArea);
        arrowColour = Style::Orange;
    }

    if (hasSubMenu)
    {
        // Uses the full-size menu font, not the shrunk copy, so the arrow does not follow the
        // row's height limit. Its strip is removed from r to keep the text clear of it.
        const auto arrowSize = 0.6f * getPopupMenuFont().getAscent();
        const auto x = float (r.removeFromRight (juce::jmin (int (arrowSize), r.getWidth())).getX());
        const auto centreY = float (area.getY() + 1 + innerHeight / 2);

        juce::Path arrow;
        arrow.addTriangle (x, centreY - arrowSize / 2.0f, x, centreY + arrowSize / 2.0f, x + 0.6f * arrowSize, centreY);
        g.setColour (arrowColour);
        g.fillPath (arrow);
    }

    r.removeFromRight (juce::jmin (3, r.getWidth()));
    g.setColour (itemColour);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    // Drawn in the item's colour, which is still set, and scaled from the font after any
    // shrinking.
    drawPopupMenuShortcut (g, font, shortcutKeyText, r);
}

juce::Font GlobalLookAndFeel::getPopupMenuFont()
{
    return EmbeddedTypeface::createFamilyFont ("Sintony", 14.0f);
}

juce::Font GlobalLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return EmbeddedTypeface::createFamilyFont ("Oswald", float (box.getHeight()));
}

juce::Font GlobalLookAndFeel::getLabelFont (juce::Label& label)
{
    return EmbeddedTypeface::createFamilyFont ("Oswald", 0.4f * float (label.getHeight()));
}

juce::CaretComponent* GlobalLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // The caller takes ownership of the caret.
    return new FocusCaret (keyFocusOwner);
}

void GlobalLookAndFeel::drawResizableWindowBorder (juce::Graphics& g, int, int, const juce::BorderSize<int>&,
                                                   juce::ResizableWindow&)
{
    // Fills the whole clip area, so the border sizes passed in do not matter.
    g.fillAll (windowBorderColour);
}

void GlobalLookAndFeel::drawAlertComponentBase (juce::Graphics& g, juce::Rectangle<int> bounds, juce::String title,
                                                juce::String message, juce::Rectangle<int> titleArea,
                                                juce::Rectangle<int> messageArea)
{
    g.setColour (Style::DarkGrey);
    g.fillRect (bounds);

    const auto logo = juce::ImageCache::getFromMemory (BinaryData::KVwhite_png, BinaryData::KVwhite_pngSize);
    if (logo.isValid())
    {
        // In an alert 200 high the logo is 40 high and, with a quotient of 2, 100 wide.
        const auto logoHeight = 0.2f * float (bounds.getHeight());
        // The width follows the logo's whole-number aspect quotient (2 for our logo), widened by a quarter.
        const auto aspect = float (logo.getWidth() / logo.getHeight());
        g.drawImage (logo, bounds.toFloat().translated (15.0f, 15.0f).withSize (aspect * 1.25f * logoHeight, logoHeight));
    }

    g.setColour (Style::Orange);
    g.drawRect (bounds.toFloat(), 2.0f);
    g.setColour (juce::Colours::white);

    // An empty area asks for the default place. Callers that pass one also change the text size,
    // because both fonts follow the title area's height: 30 gives a 24 point title and a 15 point
    // message.
    if (titleArea.isEmpty())
        titleArea = alertArea (bounds, 0.25f, 0.05f, 0.5f, 0.15f);
    const auto titleHeight = float (titleArea.getHeight());

    g.setFont (EmbeddedTypeface::createFamilyFont ("Oswald", 0.8f * titleHeight));
    g.drawFittedText (title, titleArea, juce::Justification::centred, 1);

    if (messageArea.isEmpty())
        messageArea = alertArea (bounds, 0.2f, 0.3f, 0.6f, 0.35f);

    const auto area = messageArea.toFloat();
    const auto layout = layoutAlertMessage (message, EmbeddedTypeface::createFamilyFont ("Sintony", 0.5f * titleHeight), area,
                                            juce::Colours::white);
    // Centres the text block vertically within the message area.
    layout.draw (g, area.withSizeKeepingCentre (area.getWidth(), layout.getHeight()));
}

juce::TextLayout GlobalLookAndFeel::layoutAlertMessage (const juce::String& message, juce::Font font, juce::Rectangle<float> area,
                                                        juce::Colour colour)
{
    const auto layOut = [&] (const juce::String& text, const juce::Font& withFont)
    {
        juce::AttributedString string;
        string.setJustification (juce::Justification::horizontallyCentred);
        string.setWordWrap (juce::AttributedString::byWord);
        string.append (text, withFont, colour);
        juce::TextLayout layout;
        layout.createLayout (string, area.getWidth());
        return layout;
    };
    // The width is checked as well because a single word wider than the area cannot be wrapped and
    // would overhang its line.
    const auto fits = [&area] (const juce::TextLayout& layout)
    {
        if (layout.getHeight() > area.getHeight())
            return false;
        for (int i = 0; i < layout.getNumLines(); ++i)
            if (layout.getLine (i).getLineBoundsX().getLength() > area.getWidth())
                return false;
        return true;
    };

    // The lines break only between words: the font shrinks until the message fits, down to six lines'
    // height; what still does not fit is cut after the last whole line that does, and ends in an ellipsis.
    const auto smallest = juce::jmin (font.getHeight(), area.getHeight() / float (alertMessageMaximumLines));
    auto layout = layOut (message, font);
    // The clamp to smallest ends the loop. In an area 60 high the limit is 10, so a font of 15
    // goes through 13.5, 12.15 and about 10.9 to exactly 10.
    while (! fits (layout) && font.getHeight() > smallest)
    {
        font.setHeight (juce::jmax (smallest, font.getHeight() * alertMessageShrinkStep));
        layout = layOut (message, font);
    }

    // Only the height counts now: a word still too wide at the smallest size is returned as it is,
    // not cut.
    if (layout.getHeight() <= area.getHeight())
        return layout;

    auto shownLines = 0;
    for (int i = 0; i < layout.getNumLines(); ++i)
        if (layout.getLine (i).getLineBoundsY().getEnd() <= area.getHeight())
            shownLines = i + 1;

    // The last shown line gives up whole words until the ellipsis fits behind it.
    const auto end = shownLines > 0 ? layout.getLine (shownLines - 1).stringRange.getEnd() : 0;
    auto kept = message.substring (0, end).trimEnd();
    for (;;)
    {
        auto cut = layOut (kept + "...", font);
        // At least one line is allowed even when no whole line fits the height, and an empty text
        // ends the loop with the bare ellipsis.
        if (cut.getNumLines() <= juce::jmax (1, shownLines) || kept.isEmpty())
            return cut;
        // Each pass drops the last word, so "one two three" becomes "one two". With no white space
        // left the index is -1, which the clamp turns into an empty text for the last pass.
        kept = kept.substring (0, juce::jmax (0, kept.trimEnd().lastIndexOfAnyOf (" \t\n"))).trimEnd();
    }
}

void GlobalLookAndFeel::drawAlertWithTextbox (juce::Graphics& g, juce::Rectangle<int> bounds, juce::String title,
                                              juce::String message, juce::Rectangle<int>, juce::Rectangle<int>)
{
    // Ignores the areas passed in and ends the message at half the height, where the plain alert's
    // default ends at 0.65.
    drawAlertComponentBase (g, bounds, title, message, {}, alertArea (bounds, 0.2f, 0.3f, 0.6f, 0.2f));
}

void GlobalLookAndFeel::drawNotificationAlert (juce::Graphics& g, juce::Rectangle<int> bounds, juce::String title,
                                               juce::String message, juce::Rectangle<int>, juce::Rectangle<int>)
{
    // The taller title area enlarges both fonts: in an alert 200 high it is 80, so the title
    // starts at 64 points and the message at 40, before any shrinking. The message area starts
    // below it, at 0.55.
    drawAlertComponentBase (g, bounds, title, message, alertArea (bounds, 0.25f, 0.05f, 0.5f, 0.4f),
                            alertArea (bounds, 0.2f, 0.55f, 0.6f, 0.35f));
}
} // namespace kelvra::gui
