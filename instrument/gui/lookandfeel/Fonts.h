#pragma once

#include <juce_graphics/juce_graphics.h>

/** The instrument's fonts, all on the one typeface compiled into the program. */
namespace torvane::lookandfeel::fonts
{
/** The shared face (regular), made on first use and kept until program exit. */
juce::Typeface::Ptr HelveticaTypeface();

juce::Font Title(); ///< 20, bold
juce::Font BoldLabel(); ///< 15, bold
juce::Font SmallBoldLabel(); ///< 14, bold
juce::Font Label(); ///< 16, plain
} // namespace torvane::lookandfeel::fonts
