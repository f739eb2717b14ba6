#pragma once

#include <juce_core/juce_core.h>

/** Where the instrument keeps its files on Linux, following the XDG base directories:
    - per-user settings: $XDG_CONFIG_HOME (else ~/.config) + "/Kelvra/Torvane"
    - per-user data:     $XDG_DATA_HOME (else ~/.local/share) + "/Kelvra/Torvane"
    - per-user cache:    $XDG_CACHE_HOME (else ~/.cache) + "/Kelvra/Torvane"
    - factory data (read-only: the image archive, factory patches): the build tree's "share/torvane" when
      the program runs from the build tree, else "share/torvane" beside the program's own prefix when it
      exists (a relocated install), else the installed share folder. */
namespace torvane::utils::paths
{
juce::File getUserSettingsFolder();
juce::File getUserDataFolder();
juce::File getCacheFolder();
juce::File getFactoryDataFolder();

/** The full path name of the per-user properties file "props.kelvra" in the settings folder. */
juce::String getPluginPropertiesFile();

/** The full path name of the image archive "data.cpt5" in the factory data folder. */
juce::String getPathToImagesCPT();
} // namespace torvane::utils::paths
