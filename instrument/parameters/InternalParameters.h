#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace torvane
{
/** The parameters kept outside the patch's main parameter tree (preset steps, edited layer, slot types). */
class InternalParameters
{
public:
    /** Type of the internal tree; also the child of a patch's "parameter_data" holding these parameters. */
    inline static const juce::Identifier StateNode { "internal_parameters" };
    inline static const juce::String SubgroupSeparator { " > " };
};
} // namespace torvane
