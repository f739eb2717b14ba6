#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kelvra::vorn
{
/** The metadata library of the patch browser. */
class MDL_Manager
{
public:
    /** Type of the root of a collection file; an imported file whose root has another type is rejected. */
    inline static const juce::Identifier FileID { "KELVRA_COLLECTION" };
};
} // namespace kelvra::vorn
