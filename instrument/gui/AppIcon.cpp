/*
 * Renders the embedded SVG into a square ARGB image, or returns a null image when the SVG yields
 * no drawable or the size is not positive.
 */
#include "AppIcon.h"

#include <BinaryData.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane
{
juce::Image createApplicationIcon (int size)
{
    const auto drawable = juce::Drawable::createFromImageData (BinaryData::torvane_svg, BinaryData::torvane_svgSize);
    if (drawable == nullptr || size <= 0)
        return {};

    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    return image;
}
} // namespace torvane
