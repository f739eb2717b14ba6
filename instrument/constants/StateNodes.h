#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace torvane::constants::statenodes
{
/** Type of the host-state tree. */
inline const juce::Identifier Main { "state" };
/** Type of the tree stored in the per-user properties file. */
inline const juce::Identifier Properties { "props" };
} // namespace torvane::constants::statenodes
