#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kelvra
{
/** The shared library's macro system. */
class MacroManager
{
public:
    struct StateNodes
    {
        /** Integer property of the macro state tree: the coronas of a macro are shown. */
        inline static const juce::Identifier MacroCoronas { "coronasAreVisible" };
    };
};
} // namespace kelvra
