#pragma once

#include <gui/helpers/GlobalPosition.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane::components
{
/** One skin image, sized to the image: a missing asset leaves it 0 x 0. */
class Image : public juce::ImageComponent, public helpers::GlobalPosition<Image>
{
public:
    explicit Image (juce::String path);

    void setImagePath (juce::String path);
};
} // namespace torvane::components
