#pragma once

#include <vector>

namespace torvane::midi
{
/** A layer's arpeggiator. */
class Arp
{
public:
    /** The 25 rhythm patterns: pattern p (1 to 25) is element p - 1, one entry per step, 1 sounds the
        step and 0 leaves it silent. Every pattern starts on a sounding step. */
    inline static const std::vector<std::vector<int>> Patterns {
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
};
} // namespace torvane::midi
