#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace torvane::utils::mappings::arp
{
/** The arpeggiator's 25 rhythm patterns: pattern p (1 to 25) is element p - 1, one entry per step, 1
    sounds the step and 0 leaves it silent. Every pattern starts on a sounding step. */
inline const std::vector<std::vector<int>> Patterns {
    { 1 },
    { 1, 0 },
    { 1, 0, 0 },
    { 1, 0, 1 },
    { 1, 1, 0 },
    { 1, 0, 0, 0 },
    { 1, 1, 0, 0 },
    { 1, 0, 0, 1 },
    { 1, 0, 1, 1 },
    { 1, 1, 0, 1 },
    { 1, 0, 0, 0, 0, 0 },
    { 1, 1, 1, 1, 1, 0 },
    { 1, 1, 1, 1, 0, 0 },
    { 1, 0, 0, 0, 1, 0 },
    { 1, 0, 1, 1, 1, 0 },
    { 1, 0, 0, 0, 0, 0, 0, 0 },
    { 1, 1, 1, 1, 1, 1, 1, 0 },
    { 1, 1, 1, 1, 1, 1, 0, 0 },
    { 1, 1, 1, 1, 0, 0, 0, 0 },
    { 1, 1, 1, 0, 1, 1, 0, 0 },
    { 1, 1, 0, 0, 1, 0, 1, 0 },
    { 1, 0, 0, 1, 0, 0, 1, 0 },
    { 1, 1, 0, 1, 1, 0, 1, 0 },
    { 1, 0, 1, 0, 1, 0, 1, 1 },
    { 1, 0, 0, 0, 1, 1, 1, 1 },
};

/** Pattern number 1..25 as its number and one mark per step ("●" sounds, "○" rests); empty text
    for any other value. */
juce::String getPatternStringFromValue (int value, int maximumLength = 0);
} // namespace torvane::utils::mappings::arp
