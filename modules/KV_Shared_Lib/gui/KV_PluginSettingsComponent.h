#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kelvra::gui
{
/** The drop-down list of the settings dialogue. */
class PluginSettingsComponent
{
public:
    /** Keys of the user settings tree that the list keeps from naming the same modifier key. */
    struct StateNodes
    {
        inline static const juce::Identifier MacroAmountModifier { "macroAmountAdjustmentModifier" };
        inline static const juce::Identifier SteppedVCOTuneModifier { "steppedVcoTuneModifier" };
    };
};
} // namespace kelvra::gui
