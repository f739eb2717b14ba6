/*
 * Renders the browser's look and feel into off-screen images and compares single pixels, or the
 * brightness range of a region, with the expected palette. No window is needed: a small helper
 * hands a painter to a transparent image, and others collect the pixels of an area. Fonts, row
 * heights and text shortening are checked directly through their return values. Sizes depend on a
 * public scale that tests change before measuring.
 */
#include <KV_Shared_Lib/vorn/views/KV_VORN_LookAndFeel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using kelvra::vorn::LookAndFeel;

const juce::Colour accent { 0xfffe5000 };

// The image starts fully transparent, so a pixel with alpha 0 afterwards is one that the painter
// left alone.
juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

/** Every pixel of a region, to find the colours text was drawn in. */
juce::Array<juce::Colour> pixelsIn (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Array<juce::Colour> pixels;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            pixels.add (image.getPixelAt (x, y));
    return pixels;
}

// The rows and texts measured with this are greys, where red equals green and blue, so the red
// channel alone gives the brightness. An empty list gives 0.
int highestRed (const juce::Array<juce::Colour>& pixels)
{
    int highest = 0;
    for (auto colour : pixels)
        highest = juce::jmax (highest, (int) colour.getRed());
    return highest;
}

// Counterpart for dark text on a light ground. It starts from 255, so an empty list gives 255.
int lowestRed (const juce::Array<juce::Colour>& pixels)
{
    int lowest = 255;
    for (auto colour : pixels)
        lowest = juce::jmin (lowest, (int) colour.getRed());
    return lowest;
}

class BrowserLookAndFeel : public ::testing::Test
{
protected:
    // Declared before the look and feel, so JUCE is initialised before it is built and shut down
    // only after it is destroyed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    LookAndFeel lookAndFeel;
};
} // namespace

TEST_F (BrowserLookAndFeel, FontsAndRowsFollowTheBrowserScale)
{
    struct Case
    {
        float scale;
        float regular, header;
        int row;
    };
    // The sizes are proportional to the scale: at 1.5 the regular font goes from 30 to 45, the
    // header font from 40 to 60 and the row from 36 to 54.
    for (const auto& c : { Case { 1.0f, 30.0f, 40.0f, 36 }, Case { 1.5f, 45.0f, 60.0f, 54 } })
    {
        lookAndFeel.scale = c.scale;
        EXPECT_FLOAT_EQ (lookAndFeel.getRegularFont().getHeight(), c.regular) << c.scale;
        EXPECT_FLOAT_EQ (lookAndFeel.getBoldFont().getHeight(), c.regular) << c.scale;
        EXPECT_TRUE (lookAndFeel.getBoldFont().isBold());
        EXPECT_FLOAT_EQ (lookAndFeel.getOswaldFont().getHeight(), c.header) << c.scale;
        EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), c.regular) << c.scale;
        EXPECT_EQ (lookAndFeel.getListRowHeight(), c.row) << c.scale;
    }
    EXPECT_EQ (lookAndFeel.getRegularFont().getTypefaceName(), "Sintony");
    EXPECT_EQ (lookAndFeel.getOswaldFont().getTypefaceName(), "Oswald");

    // A button's font never outgrows the button.
    juce::TextButton button;
    button.setSize (100, 20);
    lookAndFeel.scale = 1.0f;
    // The height passed in is 50, but the button is only 20 high, and that limits the font to 20.
    // With 20 passed in, the font takes 16, leaving a margin.
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 50).getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 20).getHeight(), 16.0f);
}

TEST_F (BrowserLookAndFeel, SetsTheBrowserPalette)
{
    struct Case
    {
        int id;
        juce::uint32 argb;
    };
    // The values include alpha: the list box and the drawable buttons are transparent, so whatever
    // lies beneath them shows through.
    const Case cases[] {
        { juce::ListBox::textColourId, 0xffffffff },
        { juce::ListBox::outlineColourId, 0xfffe5000 },
        { juce::ListBox::backgroundColourId, 0x00ffffff },
        { juce::Label::textColourId, 0xffffffff },
        { juce::TextButton::buttonColourId, 0xff2b2b2b },
        { juce::ScrollBar::thumbColourId, 0xfffe5000 },
        { juce::ScrollBar::backgroundColourId, 0xff2b2b2b },
        { juce::ResizableWindow::backgroundColourId, 0xff2b2b2b },
        { juce::TextEditor::backgroundColourId, 0xff676767 },
        { juce::PopupMenu::backgroundColourId, 0xff2b2b2b },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff858585 },
        { juce::ProgressBar::backgroundColourId, 0xff383838 },
        { juce::CaretComponent::caretColourId, 0xfffe5000 },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, 0xff858585 },
        { juce::DrawableButton::backgroundColourId, 0x00000000 },
        { juce::DrawableButton::backgroundOnColourId, 0x00000000 },
    };
    // The colour id is printed in hexadecimal on a failure, the form in which JUCE declares these
    // ids.
    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;

    EXPECT_EQ (lookAndFeel.getMainAccentColour(), accent);
    EXPECT_EQ (lookAndFeel.getButtonColour().getARGB(), 0xffe8e2d8u);
    EXPECT_EQ (lookAndFeel.getLightBackgroundColour().getARGB(), 0xffe3e3e3u);
}

TEST_F (BrowserLookAndFeel, AComponentEightHighGetsAFaceFourHigh)
{
    juce::TextButton button;
    button.setSize (100, 8);
    const auto image =
        render (100, 8, [&] (juce::Graphics& g) { lookAndFeel.drawComponentBackground (g, button, false, false); });

    // Of the eight pixel rows, 2 to 5 are opaque, which is the face four high. Two rows stay clear
    // above and below it.
    EXPECT_EQ (image.getPixelAt (50, 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 2).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (50, 5).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (50, 6).getAlpha(), 0);

    // The pressed face is solid, darker than the hover face.
    button.setSize (100, 60);
    // The two flags are hover and press. A pressed button is also under the mouse, so the pressed
    // state is drawn with both set.
    const auto down = render (100, 60, [&] (juce::Graphics& g) { lookAndFeel.drawComponentBackground (g, button, true, true); });
    const auto over = render (100, 60, [&] (juce::Graphics& g) { lookAndFeel.drawComponentBackground (g, button, true, false); });
    EXPECT_EQ (down.getPixelAt (50, 30).getARGB(), 0xff1a1a1au);
    EXPECT_EQ (over.getPixelAt (50, 30).getARGB(), 0xff4c4c4cu);
    EXPECT_EQ (over.getPixelAt (50, 4), accent); // the outline
}

TEST_F (BrowserLookAndFeel, DrawsListRowsEvenOddAndSelected)
{
    struct Case
    {
        int row;
        bool selected;
        juce::uint32 background;
    };
    // Even and odd rows differ in both states. Row 2 repeats the colour of row 0 when selected,
    // which shows that only the parity of the row number counts.
    for (const auto& c : { Case { 0, false, 0xff383838 }, Case { 1, false, 0xff2b2b2b }, Case { 0, true, 0xff8d8d8d },
                           Case { 1, true, 0xff858585 }, Case { 2, true, 0xff8d8d8d } })
    {
        const auto image =
            render (400, 36, [&] (juce::Graphics& g) { lookAndFeel.drawListboxRow (c.row, g, 400, 36, {}, c.selected, false); });
        EXPECT_EQ (image.getPixelAt (200, 18).getARGB(), c.background) << c.row << c.selected;
        EXPECT_EQ (image.getPixelAt (395, 18).getARGB(), 0xff2b2b2bu) << "scroll strip";
        EXPECT_EQ (image.getPixelAt (390, 18).getARGB(), c.background) << "strip is 10 wide from 391";
    }

    // The marked collection row: an accent wedge in the bottom-right corner, left of the strip.
    const auto marked =
        render (400, 36, [&] (juce::Graphics& g) { lookAndFeel.drawListboxRow (0, g, 400, 36, {}, false, true); });
    // The first point lies close to the corner and inside the wedge. The second is further left
    // and higher up, and keeps the row's own colour.
    EXPECT_EQ (marked.getPixelAt (388, 34), accent);
    EXPECT_NE (marked.getPixelAt (375, 20), accent);

    const auto withText =
        render (400, 36, [&] (juce::Graphics& g) { lookAndFeel.drawListboxRow (0, g, 400, 36, "Basses", false, false); });
    // 0x38 is the background of an even row, so a higher value in the first six pixels would mean
    // that text had spilled into the margin.
    EXPECT_EQ (highestRed (pixelsIn (withText, { 0, 0, 6, 36 })), 0x38) << "the text starts at the margin";
    EXPECT_EQ (highestRed (pixelsIn (withText, { 6, 0, 150, 36 })), 0xff);
}

TEST_F (BrowserLookAndFeel, AnEmptyProgramChangeSlotIsDimmed)
{
    for (const auto selected : { false, true })
    {
        const auto image = render (
            400, 36, [&] (juce::Graphics& g) { lookAndFeel.drawProgChangeListboxRow (0, g, 400, 36, "Empty", "127", selected); });
        const auto name = pixelsIn (image, { 0, 0, 200, 36 });
        const auto label = pixelsIn (image, { 300, 0, 100, 36 });
        if (selected)
        {
            // Darker text on the brightened row.
            EXPECT_TRUE (name.contains (juce::Colour (0xff828282)));
            EXPECT_EQ (highestRed (name), 0x8d) << "nothing brighter than the row";
        }
        else
        {
            // On the dark row the dimmed name is the brightest thing in its area, and it stops at
            // 0xb6 instead of white.
            EXPECT_EQ (highestRed (name), 0xb6);
            EXPECT_TRUE (name.contains (juce::Colour (0xffb6b6b6)));
        }
        EXPECT_TRUE (label.contains (juce::Colours::white)) << "the slot label stays white";
    }

    const auto assigned = render (
        400, 36, [&] (juce::Graphics& g) { lookAndFeel.drawProgChangeListboxRow (0, g, 400, 36, "Warm Pad", "1", false); });
    // Any name other than the empty one is drawn in full white.
    EXPECT_TRUE (pixelsIn (assigned, { 0, 0, 200, 36 }).contains (juce::Colours::white));

    const auto target = render (100, 36,
                                [&] (juce::Graphics& g) {
                                    lookAndFeel.drawProgChangeListboxComponent (g, true, { 10, 10, 20, 10 });
                                });
    // The mark reaches one pixel outside the given rectangle: (9, 9) is tinted at a quarter
    // opacity, while (8, 8) is untouched.
    EXPECT_EQ (target.getPixelAt (9, 9).getAlpha(), 0x40);
    EXPECT_EQ (target.getPixelAt (8, 8).getAlpha(), 0);
}

TEST_F (BrowserLookAndFeel, ASelectedPatchRowIsAWhitePillWithBlackText)
{
    const auto image =
        render (400, 36, [&] (juce::Graphics& g) { lookAndFeel.drawPatchListboxRow (1, g, 400, 36, 300, "Lead", true); });
    // The centre of the row lies to the right of the short name, so it shows the pill itself.
    EXPECT_EQ (image.getPixelAt (200, 18), juce::Colours::white);
    EXPECT_EQ (lowestRed (pixelsIn (image, { 6, 0, 150, 36 })), 0) << "black text";
    EXPECT_EQ (image.getPixelAt (395, 18).getARGB(), 0xff2b2b2bu) << "scroll strip";

    // Unselected: a diagonal gradient, lightest at the top left.
    const auto plain =
        render (400, 36, [&] (juce::Graphics& g) { lookAndFeel.drawPatchListboxRow (0, g, 400, 36, 300, {}, false); });
    // Drawn without a name, so that no glyph can fall on the two sampled points.
    EXPECT_GT (plain.getPixelAt (20, 5).getRed(), plain.getPixelAt (370, 30).getRed());
}

TEST_F (BrowserLookAndFeel, AMissingDirectoryIsRed)
{
    const auto red = juce::Colour (0xffff0000);
    // The last flag marks the directory as missing. The search covers the whole image, since an
    // exact red needs just one pixel that a glyph covers completely.
    const auto missing = render (600, 36,
                                 [&] (juce::Graphics& g)
                                 { lookAndFeel.drawDirectoryMenuListboxRow (0, g, 600, 36, "Extra|  /nowhere", false, true); });
    const auto present = render (600, 36,
                                 [&] (juce::Graphics& g)
                                 { lookAndFeel.drawDirectoryMenuListboxRow (0, g, 600, 36, "Extra|  /tmp", false, false); });
    EXPECT_TRUE (pixelsIn (missing, missing.getBounds()).contains (red));
    EXPECT_FALSE (pixelsIn (present, present.getBounds()).contains (red));
    EXPECT_TRUE (pixelsIn (present, present.getBounds()).contains (juce::Colours::white));
}

TEST_F (BrowserLookAndFeel, ATextBarCountsItsCharactersOnlyWhenLimited)
{
    juce::TextEditor editor;
    editor.setSize (300, 80);
    editor.setText ("twelve chars");
    // The bottom-left corner of the bar, x from 5 to 74 and y from 45 to 74, where the counter is
    // drawn when there is a limit.
    const auto counterArea = juce::Rectangle<int> (5, 45, 70, 30);
    const auto background = juce::Colour (0xff676767);

    const auto unlimited = render (300, 80,
                                   [&] (juce::Graphics& g) {
                                       lookAndFeel.fillTextBarBackground (g, editor, { 0, 0, 300, 80 }, false, {}, 0);
                                   });
    EXPECT_EQ (unlimited.getPixelAt (150, 40), background);
    // ASSERT stops at the first wrong pixel. With EXPECT a single mistake could print about two
    // thousand failures.
    for (auto colour : pixelsIn (unlimited, counterArea))
        ASSERT_EQ (colour, background);

    const auto limited = render (300, 80,
                                 [&] (juce::Graphics& g) {
                                     // The last argument is the character limit. 0 means none, and
                                     // 50 makes the bar show "12/50" for the twelve characters
                                     // typed above.
                                     lookAndFeel.fillTextBarBackground (g, editor, { 0, 0, 300, 80 }, false, {}, 50);
                                 });
    EXPECT_GT (highestRed (pixelsIn (limited, counterArea)), background.getRed()) << "12/50 in the bottom-left corner";

    const auto placeholder = render (300, 80,
                                     [&] (juce::Graphics& g) {
                                         lookAndFeel.fillTextBarBackground (g, editor, { 0, 0, 300, 80 }, true, "Search...", 0);
                                     });
    // The placeholder is lighter than the bar, so any brighter pixel in the left half shows that
    // it was drawn.
    EXPECT_GT (highestRed (pixelsIn (placeholder, { 5, 5, 150, 70 })), background.getRed());
}

TEST_F (BrowserLookAndFeel, InfoLabelsCutLongTextByTheAverageCharacterWidth)
{
    struct Case
    {
        int characters;
        float textWidth;
        int labelWidth;
        const char* expected;
    };
    // The limit is the label width divided by the average character width, rounded down, and three
    // of those places go to the dots. For 300 pixels over 30 characters the average is 10, so a
    // label of 100 holds 10 characters: 7 letters and "...". In the last case the average is 0.6,
    // and 2 / 0.6 gives 3 places, all of them used by the dots.
    const Case cases[] {
        { 30, 300.0f, 100, "abcdefg..." }, // average 10: 10 fit, 7 and the dots
        { 30, 870.0f, 100, "..." }, // average 29: 3 fit, too few for any character
        { 30, 300.0f, 300, "abcdefghijklmnopqrstuvwxyzabcd" }, // fits
        { 5, 3.0f, 2, "..." }, // narrower in pixels than in characters
    };
    const juce::String alphabet ("abcdefghijklmnopqrstuvwxyzabcdefghij");
    for (const auto& c : cases)
        EXPECT_EQ (LookAndFeel::shortenToWidth (alphabet.substring (0, c.characters), c.textWidth, c.labelWidth), c.expected);
}

TEST_F (BrowserLookAndFeel, InfoLabelsMeasureTheirTextInTheFontSizeTheyAreDrawnIn)
{
    // The label's own font stays at 100 %, as the metadata display sets it.
    const juce::String text ("Warm Analog Pad");
    juce::Label label;
    label.setFont (lookAndFeel.getRegularFont());
    label.setText (text, juce::dontSendNotification);

    for (const auto scale : { 1.0f, 1.5f })
    {
        lookAndFeel.scale = scale;
        // Rounded up to the first whole pixel width that holds the text. One pixel less is then
        // sure to be too narrow, so the two checks meet exactly at the boundary.
        const auto fitting = (int) std::ceil (lookAndFeel.getRegularFont().getStringWidthFloat (text));

        label.setSize (fitting, 30);
        // At 1.5 this fails if the text is measured in the label's own font, which was set at
        // scale 1.
        EXPECT_EQ (lookAndFeel.getShortenedInfoText (label), text) << scale;

        label.setSize (fitting - 1, 30);
        const auto shortened = lookAndFeel.getShortenedInfoText (label);
        EXPECT_TRUE (shortened.endsWith ("...")) << scale;
        // Without the three dots the rest must be an unchanged beginning of the text. Where
        // exactly it is cut depends on the font and is left open.
        EXPECT_TRUE (text.startsWith (shortened.dropLastCharacters (3))) << scale << ": " << shortened;
    }
}

TEST_F (BrowserLookAndFeel, InfoLabelsDrawABarAsWideAsAsked)
{
    juce::Label label;
    label.setSize (200, 40);
    label.setText ("Warm Pad", juce::dontSendNotification);
    const auto bar = juce::Colour (0xff4a4a4a);

    const auto image = render (200, 40, [&] (juce::Graphics& g) { lookAndFeel.drawInfoLabel (g, label, 60.0f, false, true); });
    // The bar is asked to be 60 wide, so x = 59 is its last full column and 61 lies beyond it.
    // Column 60 is not checked because the edge may be blended there.
    EXPECT_EQ (image.getPixelAt (59, 20), bar);
    EXPECT_EQ (image.getPixelAt (61, 20).getAlpha(), 0);
    // In a label 40 high, 70 % is 28 pixels, so the bar runs from about y = 6 to y = 34 and y = 3
    // is above it.
    EXPECT_EQ (image.getPixelAt (30, 3).getAlpha(), 0) << "the bar spans the middle 70 %";

    juce::Label empty;
    empty.setSize (200, 40);
    // With neither text nor width the label must leave the image fully transparent, without even a
    // thin bar.
    const auto nothing = render (200, 40, [&] (juce::Graphics& g) { lookAndFeel.drawInfoLabel (g, empty, 0.0f, false, false); });
    for (auto colour : pixelsIn (nothing, nothing.getBounds()))
        ASSERT_EQ (colour.getAlpha(), 0);
}

TEST_F (BrowserLookAndFeel, PopupItemsTickWithAnAccentDot)
{
    const juce::Rectangle<int> area (0, 0, 300, 50);
    // The flags after the area are separator, active, highlighted, ticked and submenu, so this
    // item is active and ticked but not highlighted.
    const auto ticked =
        render (300, 50,
                [&] (juce::Graphics& g)
                { lookAndFeel.drawPopupMenuItem (g, area, false, true, false, true, false, "Name", {}, nullptr, nullptr); });
    // The dot is centred in the square at the left end of the item, which is 50 by 50 here.
    EXPECT_EQ (ticked.getPixelAt (25, 25), accent);

    // Highlighted but inactive: still the highlight fill.
    const auto inactive =
        render (300, 50,
                [&] (juce::Graphics& g)
                { lookAndFeel.drawPopupMenuItem (g, area, false, false, true, false, false, {}, {}, nullptr, nullptr); });
    EXPECT_EQ (inactive.getPixelAt (150, 3).getARGB(), 0xff858585u);
}
