#pragma once

#include "ModulationDestinations.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace torvane::synth
{
/** The expression-modulation destination a base parameter ID feeds; none for any other ID. */
std::optional<ModDestination> getModDestForParamId (const juce::String& baseId);
} // namespace torvane::synth
