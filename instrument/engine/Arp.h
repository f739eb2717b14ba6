#pragma once

#include <constants/ArpPatterns.h>

namespace torvane::midi
{
/** A layer's arpeggiator. */
class Arp
{
public:
    /** The rhythm patterns live with the shared constants: the pattern texts read them too. */
    inline static const std::vector<std::vector<int>>& Patterns = utils::mappings::arp::Patterns;
};
} // namespace torvane::midi
