#pragma once

#include <juce_core/juce_core.h>

namespace torvane::utils::paths
{
/** The per-user properties file "props.kelvra". */
juce::File getPluginPropertiesFile();
} // namespace torvane::utils::paths
