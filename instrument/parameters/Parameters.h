#pragma once

// Included first: StateNode copies paramDataID, which must be initialised before it.
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <juce_data_structures/juce_data_structures.h>

namespace torvane
{
/** The instrument's whole parameter set. */
class Parameters
{
public:
    /** Type of the main parameter tree: the same key as a patch's parameter child. */
    inline static const juce::Identifier StateNode { kelvra::vorn::Identifiers::paramDataID };
    /** Joins the parts of composed display names; also the main tree's group separator. */
    inline static const juce::String SubgroupSeparator { " " };
};
} // namespace torvane
