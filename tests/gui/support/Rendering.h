#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace torvane::test
{
/** A GUI test with JUCE's message manager and desktop up for its run. */
class GuiTest : public ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
};

/** Draws into a fresh transparent image of the given size. */
inline juce::Image renderImage (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

/** True when every channel is within `tolerance` of the expected colour. */
inline bool isNear (juce::Colour actual, juce::Colour expected, int tolerance = 12)
{
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    return close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
        && close (actual.getBlue(), expected.getBlue()) && close (actual.getAlpha(), expected.getAlpha());
}

/** How many pixels of row `y`, from `x` on in steps of `step`, match `colour` before the first that does not. */
inline int runLength (const juce::Image& image, int x, int y, int step, juce::Colour colour, int tolerance = 12)
{
    int length = 0;
    for (; x >= 0 && x < image.getWidth() && isNear (image.getPixelAt (x, y), colour, tolerance); x += step)
        ++length;
    return length;
}

/** How many pixels of the area are drawn at all (alpha above 0). */
inline int countDrawn (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return count;
}
} // namespace torvane::test
