/*
 * Tests the header's look-and-feel by drawing single controls into transparent images and reading
 * pixels back. Since the background starts out empty, a pixel of alpha 0 proves that nothing was
 * drawn there, and several checks rest on that. Sliders go through drawSlider in the fixture,
 * buttons and menu items through a lambda in their own test. The slider's number is compared with
 * a reference rendered in the expected font, so the check holds for whatever glyphs that font has,
 * while the last test reads colours and the menu font without drawing.
 */
#include <KV_Shared_Lib/gui/KV_EmbeddedTypeface.h>
#include <KV_Shared_Lib/gui/KV_GlobalStyleSheet.h>
#include <KV_Shared_Lib/gui/KV_HeaderComponent_LookAndFeel.h>
#include <gui/support/Rendering.h>

namespace Style = kelvra::gui::GlobalStyleSheet;
using torvane::test::countDrawn;
using torvane::test::isNear;
using torvane::test::renderImage;

class HeaderLookAndFeelTest : public torvane::test::GuiTest
{
protected:
    // Position and angles are the same in every call, so a number that differs between sliders
    // must come from the slider's own value.
    juce::Image drawSlider (juce::Slider& slider)
    {
        return renderImage (
            slider.getWidth(), slider.getHeight(),
            [&] (juce::Graphics& g)
            { lookAndFeel.drawRotarySlider (g, 0, 0, slider.getWidth(), slider.getHeight(), 0.5f, 0.0f, 1.0f, slider); });
    }

    kelvra::gui::HeaderComponent_LookAndFeel lookAndFeel;
};

TEST_F (HeaderLookAndFeelTest, ButtonsAreFramedOnlyWhenPointedAtPressedOrOn)
{
    juce::TextButton button;
    button.setSize (40, 30);
    const auto draw = [&] (bool highlighted, bool down)
    {
        return renderImage (40, 30,
                            [&] (juce::Graphics& g)
                            { lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, highlighted, down); });
    };

    EXPECT_EQ (countDrawn (draw (false, false), { 0, 0, 40, 30 }), 0);

    button.setToggleState (true, juce::dontSendNotification);
    for (const auto& image : { draw (false, false), draw (true, false), draw (false, true) })
    {
        // A one-pixel white frame three pixels inside the bounds.
        EXPECT_TRUE (isNear (image.getPixelAt (20, 3), juce::Colours::white, 20));
        EXPECT_TRUE (isNear (image.getPixelAt (3, 15), juce::Colours::white, 20));
        EXPECT_TRUE (isNear (image.getPixelAt (36, 15), juce::Colours::white, 20));
        // Row 2 lies outside the frame and row 15 inside it; both stay empty, so the red passed in
        // is not used as a fill here.
        EXPECT_EQ (image.getPixelAt (20, 2).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (20, 15).getAlpha(), 0);
    }
}

TEST_F (HeaderLookAndFeelTest, RotarySlidersShowTheirValueTruncatedTowardZero)
{
    // Flooring would give -4 for -3.5, and -0.4 must lose its sign as well as its fraction.
    for (const auto& [value, shown] : { std::pair { 12.7, "12" }, { -3.5, "-3" }, { -0.4, "0" } })
    {
        juce::Slider slider;
        // Negative values need this, because a new slider runs from 0 to 10 and would clamp them
        // to 0.
        slider.setRange (-100.0, 100.0);
        slider.setValue (value, juce::dontSendNotification);
        slider.setSize (80, 40);

        const auto font = kelvra::gui::EmbeddedTypeface::createFamilyFont ("Sintony", 32.0f);
        const auto width = font.getStringWidthFloat (shown);
        // The number ends at x 60, leaving the last 20 of 80 pixels to the arrows. For that the
        // text is put, left-aligned, in a rectangle exactly as wide as itself.
        const auto expected = renderImage (80, 40,
                                           [&] (juce::Graphics& g)
                                           {
                                               g.setColour (Style::OffWhite);
                                               g.setFont (font);
                                               g.drawText (shown, juce::Rectangle<float> (60.0f - width, 0.0f, width, 40.0f),
                                                           juce::Justification::left, true);
                                           });
        const auto drawn = drawSlider (slider);

        int differing = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                differing += drawn.getPixelAt (x, y) == expected.getPixelAt (x, y) ? 0 : 1;
        EXPECT_EQ (differing, 0) << shown;
        EXPECT_GT (countDrawn (drawn, { 0, 0, 60, 40 }), 20) << shown;
    }
}

TEST_F (HeaderLookAndFeelTest, ArrowsShowOnlyOnEnabledSlidersAndTakeNarrowOnesWhole)
{
    juce::Slider slider;
    slider.setValue (7.0, juce::dontSendNotification);
    slider.setSize (80, 40);

    const auto enabled = drawSlider (slider);
    // Up arrow in the upper half of the 20-pixel column, down arrow in the lower half.
    EXPECT_GT (countDrawn (enabled, { 65, 8, 10, 12 }), 10);
    EXPECT_GT (countDrawn (enabled, { 65, 20, 10, 12 }), 10);
    EXPECT_TRUE (isNear (enabled.getPixelAt (70, 16), Style::OffWhite, 30)) << "the up arrow's base is wide";
    EXPECT_EQ (enabled.getPixelAt (66, 10).getAlpha(), 0) << "and its tip is narrow";

    slider.setEnabled (false);
    const auto disabled = drawSlider (slider);
    EXPECT_EQ (countDrawn (disabled, { 60, 0, 20, 40 }), 0);
    EXPECT_GT (countDrawn (disabled, { 0, 0, 60, 40 }), 20) << "the number stays";

    slider.setEnabled (true);
    // The arrow column is 20 wide, so it now takes the whole slider and the arrows centre on x 10
    // instead of 70.
    slider.setSize (20, 40);
    const auto narrow = drawSlider (slider);
    EXPECT_GT (countDrawn (narrow, { 5, 8, 10, 24 }), 20);
    EXPECT_EQ (countDrawn (narrow, { 0, 0, 5, 40 }), 0) << "no room for the number";
}

TEST_F (HeaderLookAndFeelTest, PopupItemColoursFollowStateUnlessTheCallerGivesOne)
{
    const auto item =
        [&] (bool active, bool highlighted, bool ticked, const juce::Colour* colour, const juce::Drawable* icon = nullptr)
    {
        return renderImage (300, 40,
                            [&] (juce::Graphics& g)
                            {
                                lookAndFeel.drawPopupMenuItem (g, { 0, 0, 300, 40 }, false, active, highlighted, ticked, true,
                                                               "MMMMMMMM", {}, icon, colour);
                            });
    };
    // Picks the most opaque pixel, whatever its brightness: antialiased glyph edges have lower
    // alpha, so this one lies inside a stroke and has the full text colour. The starting colour is
    // transparent, and an area with nothing drawn returns that.
    const auto brightest = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        juce::Colour best;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt (x, y);
        return best;
    };
    // Starts past the 40-pixel icon square and ends at 195, well short of the sub-menu arrow
    // searched for from 270.
    const juce::Rectangle<int> text { 45, 5, 150, 30 };

    EXPECT_TRUE (isNear (brightest (item (true, false, false, nullptr), text), Style::OffWhite, 2));
    // Inactive text keeps a fifth of full alpha, 0x33 being 51 of 255.
    EXPECT_EQ (brightest (item (false, false, false, nullptr), text).getAlpha(), 0x33);

    const auto countOf = [] (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += isNear (image.getPixelAt (x, y), colour, 20) ? 1 : 0;
        return count;
    };

    const auto red = juce::Colours::red;
    // The caller's colour replaces both the dimming of an inactive item and the text colour of a
    // highlighted one.
    for (const auto& image : { item (false, false, false, &red), item (true, true, false, &red) })
        EXPECT_GT (countOf (image, text, red), 50);

    // Highlighted: the fill, and the sub-menu arrow in the highlighted text colour.
    const auto highlighted = item (true, true, false, nullptr);
    EXPECT_TRUE (isNear (highlighted.getPixelAt (2, 2), Style::MediumGrey.brighter (0.1f), 2));
    EXPECT_GT (countOf (highlighted, { 270, 0, 30, 40 }, Style::OffWhite), 10);

    // A ticked item with an icon shows the orange dot over it.
    juce::DrawableRectangle square;
    square.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0, 0, 10, 10)));
    square.setFill (juce::Colours::blue);
    const auto tickedIcon = item (true, false, true, nullptr, &square);
    // The dot sits in the middle of the icon square and covers the blue, unlike in
    // GlobalLookAndFeel, where an icon takes the dot's place.
    EXPECT_TRUE (isNear (tickedIcon.getPixelAt (19, 20), juce::Colours::orange, 30));
}

TEST_F (HeaderLookAndFeelTest, ItsSchemeReplacesTheSharedColoursBeforeItsOwnAreSet)
{
    // Setting a colour scheme in JUCE rewrites the standard colour ids, so a colour of the
    // header's own has to be set after the scheme or it would be lost.
    for (const auto& [id, colour] : { std::pair { int (juce::ListBox::backgroundColourId), Style::MediumGrey },
                                      { juce::ScrollBar::thumbColourId, Style::MediumGrey }, // the base's orange is gone
                                      { juce::ComboBox::backgroundColourId, juce::Colour (0xFF272727) },
                                      { juce::PopupMenu::backgroundColourId, juce::Colour (0xFF272727) },
                                      { juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF3E3E3E) },
                                      { juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentWhite } })
        EXPECT_EQ (lookAndFeel.findColour (id), colour) << juce::String::toHexString (id);

    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getTypefaceName(), "Sintony");
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 25.0f);
}
