/*
 * Renders an icon button's state images into small pictures and compares their centre pixels,
 * before and after the browser's look-and-feel supplies its accent colour.
 */
#include <KV_Shared_Lib/vorn/views/KV_VORN_IconButton.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_LookAndFeel.h>

#include <gtest/gtest.h>

namespace
{
// The black square fills the whole view box, so the centre pixel shows the plain fill colour.
const char square[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
                      R"(<rect fill="#000000" x="0" y="0" width="10" height="10"/></svg>)";

juce::Colour centreOf (const juce::Drawable* drawable)
{
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    {
        // The inner scope ends the drawing before the pixel is read.
        juce::Graphics g (image);
        drawable->drawWithin (g, { 0.0f, 0.0f, 10.0f, 10.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
    }
    return image.getPixelAt (5, 5);
}
} // namespace

TEST (BrowserIconButton, IsBlackUntilTheBrowserAccentArrives)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // sizeof counts the terminating null, which is not part of the SVG data.
    kelvra::vorn::IconButton button (square, sizeof (square) - 1, "Clear Text");
    EXPECT_EQ (button.getTooltip(), "Clear Text");
    ASSERT_NE (button.getNormalImage(), nullptr);
    EXPECT_EQ (centreOf (button.getNormalImage()), juce::Colours::black);
    EXPECT_EQ (centreOf (button.getOverImage()), juce::Colour (0xffcccccc));
    EXPECT_EQ (centreOf (button.getDownImage()), juce::Colours::white);

    kelvra::vorn::LookAndFeel lookAndFeel;
    button.browserLookAndFeel = &lookAndFeel;
    // Only the normal image takes the accent; the other two keep their colours.
    button.lookAndFeelApplied();
    EXPECT_EQ (centreOf (button.getNormalImage()), juce::Colour (0xfffe5000));
    EXPECT_EQ (centreOf (button.getOverImage()), juce::Colour (0xffcccccc));
    EXPECT_EQ (centreOf (button.getDownImage()), juce::Colours::white);
}
