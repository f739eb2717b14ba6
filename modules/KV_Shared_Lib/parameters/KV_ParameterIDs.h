#pragma once

#include <juce_core/juce_core.h>

/** IDs of the shared library's four macro parameters. */
namespace kelvra::ParameterIDs
{
inline const juce::String Macro1 { "macro1" };
inline const juce::String Macro2 { "macro2" };
inline const juce::String Macro3 { "macro3" };
inline const juce::String Macro4 { "macro4" };
} // namespace kelvra::ParameterIDs
