#pragma once

#include <juce_graphics/juce_graphics.h>

namespace torvane
{
/** The application icon (resources/app/torvane.svg, the one the desktop entry names) drawn at size x size
    pixels with a transparent surround, for the stand-alone window's icon. */
juce::Image createApplicationIcon (int size = 256);
} // namespace torvane
