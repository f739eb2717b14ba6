#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace torvane::components
{
/** One key of the on-screen keyboard. */
class KeyboardKey
{
public:
    /** Names in the keyboard layout description: the child "Key_<n>" of key n holds the children
        "Asset_<m>", each with the integer rectangle x, y, width, height (numbers in decimal). */
    struct Identifiers
    {
        inline static const juce::Identifier Key { "Key_" };
        inline static const juce::Identifier Asset { "Asset_" };
        inline static const juce::Identifier AssetXPosition { "x" };
        inline static const juce::Identifier AssetYPosition { "y" };
        inline static const juce::Identifier AssetWidth { "width" };
        inline static const juce::Identifier AssetHeight { "height" };
    };
};
} // namespace torvane::components
