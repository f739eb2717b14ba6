#pragma once

#include <juce_graphics/juce_graphics.h>

/** The instrument editor's colours. Layer-coloured parts use AccentLayerB for layer B and Accent otherwise. */
namespace torvane::lookandfeel::colours
{
inline const juce::Colour White { 0xFFEFEAE6 };
inline const juce::Colour DarkGrey { 0xFF242322 };
inline const juce::Colour MidGrey { 0xFF383838 };
inline const juce::Colour LightGrey { 0xFFA0A6A7 };
/** DarkGrey a third of the way towards white; defined after DarkGrey, which it reads. */
inline const juce::Colour Grey { DarkGrey.brighter (0.5f) };
inline const juce::Colour Accent { 0xFFF73A3A };
inline const juce::Colour AccentLayerB { 0xFFFF8A2D };
/** Black at half opacity over a locked effect slot. */
inline const juce::Colour LockOverlay { 0x80000000 };
inline const juce::Colour MacroHighlight { 0xFF48F0EF };
/** Alpha stays 0: painters take the RGB and supply their own alpha. */
inline const juce::Colour CcOverlayBackground { 0x00555555 };
inline const juce::Colour MidiModOutline { 0xFF1A1A1A };
} // namespace torvane::lookandfeel::colours
