/*
 * Turns a pattern number into its display label, so 4 gives "4 ●○●".
 */
#include "ArpPatterns.h"

namespace torvane::utils::mappings::arp
{
juce::String getPatternStringFromValue (int value, int)
{
    // Must come before the lookup: value - 1 would wrap to a huge index for 0.
    if (value < 1 || value > static_cast<int> (Patterns.size()))
        return {};

    static const auto soundingStep = juce::String::charToString (static_cast<juce::juce_wchar> (0x25cf));
    static const auto silentStep = juce::String::charToString (static_cast<juce::juce_wchar> (0x25cb));

    auto label = juce::String (value) + " ";

    for (auto step : Patterns[static_cast<size_t> (value - 1)])
        label << (step != 0 ? soundingStep : silentStep);

    return label;
}
} // namespace torvane::utils::mappings::arp
