#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kelvra::vorn
{
/** Loads, saves, renames and restores patches. */
class PatchManager
{
public:
    /** Component names of the header's patch-step buttons. */
    struct StateNodes
    {
        inline static const juce::Identifier PrevPatch { "PrevPatch" };
        inline static const juce::Identifier NextPatch { "NextPatch" };
    };
};
} // namespace kelvra::vorn
