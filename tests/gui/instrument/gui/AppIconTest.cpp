#include <gui/AppIcon.h>

#include <gtest/gtest.h>

#include <set>

TEST (ApplicationIcon, IsTheDrawnArtOnATransparentSurround)
{
    for (const auto size : { 48, 256 })
    {
        const auto icon = torvane::createApplicationIcon (size);
        ASSERT_TRUE (icon.isValid()) << size;
        EXPECT_EQ (icon.getWidth(), size);
        EXPECT_EQ (icon.getHeight(), size);
        EXPECT_TRUE (icon.hasAlphaChannel());

        // Rounded panel: the corners stay see-through, the middle is covered.
        EXPECT_EQ (icon.getPixelAt (0, 0).getAlpha(), 0) << size;
        EXPECT_EQ (icon.getPixelAt (size - 1, size - 1).getAlpha(), 0) << size;
        EXPECT_EQ (icon.getPixelAt (size / 2, size / 2).getAlpha(), 255) << size;
    }

    // Not a flat fill: the waves and keys show in their own colours.
    const auto icon = torvane::createApplicationIcon (256);
    std::set<juce::uint32> colours;
    for (int y = 0; y < 256; y += 4)
        for (int x = 0; x < 256; x += 4)
            colours.insert (icon.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 20u);

    EXPECT_FALSE (torvane::createApplicationIcon (0).isValid());
}
