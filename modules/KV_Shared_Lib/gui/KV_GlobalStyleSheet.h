#pragma once

#include <juce_graphics/juce_graphics.h>

/** The shared library's colours: its look and feel, alerts, header, footer, settings dialogue and the
    patch browser paint with them. */
namespace kelvra::gui::GlobalStyleSheet
{
inline const juce::Colour Gold { 0xFF998A46 };
inline const juce::Colour DarkGold { 0xFF7A6F39 };
inline const juce::Colour DarkerGold { 0xFF3F3A1D };
inline const juce::Colour DuckEgg { 0xFFB8D7DB };
inline const juce::Colour LightestGrey { 0xFF4F4E4E };
inline const juce::Colour LightGrey { 0xFF454546 };
inline const juce::Colour MediumGrey { 0xFF2B2B2B };
inline const juce::Colour DarkGrey { 0xFF1F201F };
inline const juce::Colour Green { 0xFF14C92E };
inline const juce::Colour Red { 0xFFEA4936 };
inline const juce::Colour XModBlue { 0xFF13CCE3 };
inline const juce::Colour Orange { 0xFFFE5000 };
inline const juce::Colour OffWhite { 0xFFE8E2D8 };
inline const juce::Colour White { 0xFFFFFFFF };
} // namespace kelvra::gui::GlobalStyleSheet
