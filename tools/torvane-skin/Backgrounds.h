#pragma once

#include <constants/SkinCatalogue.h>

#include <juce_graphics/juce_graphics.h>

namespace torvane::skin
{
/** Draws a background picture ("backgrounds/..."): panel faces with their section frames, titles and
    legends from the shared layout table. */
juce::Image paintBackground (const constants::skin::Image& image);
} // namespace torvane::skin
