/*
 * Loads a picture by path and resizes the component to it, keeping its top-left corner, both at
 * construction and at each later path change.
 */
#include "Image.h"

#include <gui/utils/Assets.h>

namespace torvane::components
{
Image::Image (juce::String path) : juce::ImageComponent (juce::String())
{
    setImagePlacement (juce::RectanglePlacement::centred);
    setImagePath (std::move (path));
}

void Image::setImagePath (juce::String path)
{
    const auto image = utils::assets::getImage (path);
    setImage (image); // repaints only when the image differs
    setBounds (getX(), getY(), image.getWidth(), image.getHeight());
}
} // namespace torvane::components
