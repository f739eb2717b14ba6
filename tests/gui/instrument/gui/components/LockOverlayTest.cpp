/*
 * Drives an overlay through one property of a bare ValueTree and checks its visibility, its
 * callback and its painting. The tests write properties and read the result on the next line,
 * because ValueTree listeners run synchronously inside setProperty. Visibility and the reported
 * state must agree after a change, and the paint test then looks at single pixels of a rendered
 * image.
 */
#include <gui/components/LockOverlay.h>

#include <constants/Colours.h>

#include <gui/support/Rendering.h>

#include <gtest/gtest.h>

namespace torvane::test
{
namespace
{
    const juce::Identifier lockKey { "lockFx1" };
} // namespace

TEST_F (GuiTest, LockOverlayLocksOnlyForOne)
{
    juce::ValueTree settings ("instanceSettings");
    juce::Array<bool> heard;
    components::LockOverlay overlay (settings, lockKey, [&heard] (bool locked) { heard.add (locked); });
    EXPECT_FALSE (overlay.isVisible());

    struct Case
    {
        juce::var value;
        bool locked;
    };
    // Anything but 1 counts as unlocked, also values that read as the int 1.
    for (const auto& c : { Case { 1, true }, Case { 0, false }, Case { 1, true }, Case { 2, false }, Case { true, true },
                           Case { 1.5, false }, Case { "on", false }, Case { -1, false } })
    {
        // Clearing first makes the comparison below prove exactly one callback per write.
        // Neighbouring cases must differ in value, since setProperty reports nothing when the
        // value stays the same.
        heard.clear();
        settings.setProperty (lockKey, c.value, nullptr);
        EXPECT_EQ (overlay.isVisible(), c.locked) << c.value.toString();
        EXPECT_EQ (heard, juce::Array<bool> { c.locked }) << c.value.toString();
    }

    settings.setProperty (lockKey, 1, nullptr);
    heard.clear();
    settings.removeProperty (lockKey, nullptr);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (heard, juce::Array<bool> { false });

    heard.clear();
    settings.setProperty ("lockFx2", 1, nullptr);
    juce::ValueTree child ("child");
    settings.appendChild (child, nullptr);
    // Listeners on a ValueTree also hear changes in its children, so the same key on a child has
    // to be told apart from the tree's own.
    child.setProperty (lockKey, 1, nullptr);
    EXPECT_TRUE (heard.isEmpty());
}

TEST_F (GuiTest, LockOverlayDimsWithRoundedCorners)
{
    juce::ValueTree settings ("instanceSettings");
    components::LockOverlay overlay (settings, lockKey);
    overlay.setSize (100, 60);
    settings.setProperty (lockKey, 1, nullptr);

    const auto image = renderImage (100, 60, [&overlay] (juce::Graphics& g) { overlay.paintEntireComponent (g, false); });
    EXPECT_TRUE (isNear (image.getPixelAt (50, 30), lookandfeel::colours::LockOverlay));
    EXPECT_TRUE (isNear (image.getPixelAt (50, 0), lookandfeel::colours::LockOverlay));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (99, 59).getAlpha(), 0);
}
} // namespace torvane::test
