#pragma once

#include <constants/SkinCatalogue.h>

#include <juce_graphics/juce_graphics.h>

namespace torvane::skin
{
/** Draws a catalogue image: every frame, stacked top to bottom. */
juce::Image paintImage (const constants::skin::Image& image);

/** Draws one picture of a keyboard key (asset index as the keyboard reads it). */
juce::Image paintKeyboardKey (int note, int asset);

/** The X-Mod layer symbols as SVG documents. */
juce::String makeLayerSymbolSvg (bool layerB);
} // namespace torvane::skin
