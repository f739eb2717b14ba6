#include <support/ScopedTestHome.h>
#include <torvane-snapshot/GalleryHeaderFooter.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
/** Pixels of the area bright enough to be text or an icon on the bar's greys. */
int brightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                ++count;
    return count;
}
} // namespace

TEST (GalleryHeaderFooter, ShowsTheLayoutControlsOnlyWithLearnOn)
{
    juce::ScopedJuceInitialiser_GUI gui;
    torvane::test::ScopedTestHome home;

    const auto off = torvane::snapshot::renderHeaderAndFooter (false);
    const auto on = torvane::snapshot::renderHeaderAndFooter (true);
    ASSERT_EQ (off.getBounds(), juce::Rectangle<int> (0, 0, 2600, 112));
    ASSERT_EQ (on.getBounds(), off.getBounds());

    // Footer under the 72-high header: save, load and clear at x 2080 to 2320, "CC" at 2320.
    const juce::Rectangle<int> layoutControls (2080, 72, 240, 40), learnButton (2320, 72, 80, 40);
    EXPECT_EQ (brightPixels (off, layoutControls), 0);
    EXPECT_GT (brightPixels (on, layoutControls), 50);
    EXPECT_GT (brightPixels (off, learnButton), 20) << "\"CC\" is always there";

    // The header's icons are drawn: settings at the right, the patch arrows by the display.
    EXPECT_GT (brightPixels (off, { 2542, 11, 34, 50 }), 20);
    EXPECT_GT (brightPixels (off, { 1626, 11, 30, 50 }), 20);
}
