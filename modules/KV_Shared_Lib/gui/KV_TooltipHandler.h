#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kelvra::gui
{
/** Shows value tips of parameters and settings; one per editor. */
class TooltipHandler
{
public:
    /** User setting ("userSettings"): the chosen item of the value-tip timeout. */
    inline static const juce::Identifier TimeoutLength { "TimeoutLength" };
};
} // namespace kelvra::gui
