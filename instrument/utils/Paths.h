#pragma once

#include <juce_core/juce_core.h>

/** Where the instrument keeps its files on Linux, following the XDG base directories. Every file location
    of the instrument is named here; nothing here creates a folder.
    - per-user settings: $XDG_CONFIG_HOME (else ~/.config) + "/Kelvra/Torvane": the properties file, the two
      library files and the stand-alone application's settings file
    - per-user data:     $XDG_DATA_HOME (else ~/.local/share) + "/Kelvra/Torvane": user patches, controller layouts
    - per-user cache:    $XDG_CACHE_HOME (else ~/.cache) + "/Kelvra/Torvane"
    - factory data (read-only: the image archive, factory patches): the build tree's "share/torvane" when
      the program runs from the build tree, else "share/torvane" beside the program's own prefix when it
      exists (a relocated install), else the installed share folder.
    A base variable that is unset, empty or not an absolute path falls back to its default below $HOME. */
namespace torvane::utils::paths
{
juce::File getUserSettingsFolder();
juce::File getUserDataFolder();
juce::File getCacheFolder();
juce::File getFactoryDataFolder();

/** The per-user properties file "props.kelvra". */
juce::File getPluginPropertiesFile();
/** The patch library file "VORN_md_lib.kelvra". */
juce::File getPatchLibraryFile();
/** The layer library file "VORN_lmd_lib.kelvra". */
juce::File getLayersMetadataLibraryFile();
/** The stand-alone application's settings file "Torvane.settings". */
juce::File getStandaloneSettingsFile();

/** The read-only factory patch folder "Patches" and the init patch "Init.xml" in it. */
juce::File getFactoryPatchFolder();
juce::File getInitPatchFile();
/** The user's own patch folder "Patches" in the per-user data folder. */
juce::File getUserPatchFolder();
/** The folder of saved controller layouts "CC" in the per-user data folder. */
juce::File getControllerLayoutsFolder();

/** The full path name of the image archive "data.cpt5" in the factory data folder. */
juce::String getPathToImagesCPT();
} // namespace torvane::utils::paths
