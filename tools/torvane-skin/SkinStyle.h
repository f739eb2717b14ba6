#pragma once

#include <juce_graphics/juce_graphics.h>

/** The instrument face's palette and type. */
namespace torvane::skin::style
{
inline const juce::Colour canvas { 0xFF1C1B1A };
inline const juce::Colour panel { 0xFF242322 };
inline const juce::Colour section { 0xFF2C2B2A };
inline const juce::Colour sectionEdge { 0xFF474544 };
inline const juce::Colour sectionShadow { 0xFF141312 };
inline const juce::Colour midGrey { 0xFF383838 };
inline const juce::Colour lightGrey { 0xFFA0A6A7 };
inline const juce::Colour grey { 0xFF6D6C6B };
inline const juce::Colour legend { 0xFFEFEAE6 };
inline const juce::Colour accentA { 0xFFF73A3A };
inline const juce::Colour accentB { 0xFFFF8A2D };
inline const juce::Colour well { 0xFF121212 };
inline const juce::Colour outline { 0xFF1A1A1A };

/** Legend sizes in design points; the face is shown at half size, so nothing below 15. */
static constexpr float legendHeight = 17.0f;
static constexpr float smallLegendHeight = 16.0f;
static constexpr float titleHeight = 19.0f;
static constexpr float captionHeight = 15.0f;

/** The embedded sans-serif ("Helvetica" metrics) in regular or bold. */
juce::Font font (float height, bool bold);

inline juce::Colour accent (bool layerB)
{
    return layerB ? accentB : accentA;
}
} // namespace torvane::skin::style
