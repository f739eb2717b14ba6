#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace torvane::components
{
/** The layer browser's library panel. */
class LayerLibrary
{
public:
    /** Type of the layer list's tree. */
    inline static const juce::Identifier LayerValueTreeId { "LayerValueTree" };
};
} // namespace torvane::components
