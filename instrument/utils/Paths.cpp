/*
 * Works out where the program's settings, user data, cache and factory files live on disk. The
 * user folders start from an XDG base directory and the factory folder from the running binary's
 * location, and the file getters append fixed names to these. Nothing is cached, created or
 * checked for the caller: each call computes its path afresh, and the result may not exist yet.
 */
#include "Paths.h"

#include <cstdlib>

#ifndef TORVANE_INSTALL_DATA_DIR
    #error "TORVANE_INSTALL_DATA_DIR must name the installed share folder"
#endif
#ifndef TORVANE_BUILD_DIR
    #error "TORVANE_BUILD_DIR must name the build tree"
#endif

namespace torvane::utils::paths
{
namespace
{
    // These names are what is looked for on disk, so after a change, files stored under the old
    // name are no longer found.
    constexpr const char* makerFolder = "Kelvra";
    constexpr const char* productFolder = "Torvane";
    constexpr const char* factoryDataFolderName = "share/torvane";
    constexpr const char* imageArchiveName = "data.cpt5";
    constexpr const char* propertiesFileName = "props.kelvra";
    constexpr const char* patchLibraryFileName = "VORN_md_lib.kelvra";
    constexpr const char* layerLibraryFileName = "VORN_lmd_lib.kelvra";
    constexpr const char* standaloneSettingsFileName = "Torvane.settings";
    // Used below both the factory and the user data folder, so a change moves both.
    constexpr const char* patchFolderName = "Patches";
    constexpr const char* initPatchFileName = "Init.xml";
    constexpr const char* controllerLayoutsFolderName = "CC";

    /** An XDG base directory: the variable when it holds an absolute path (the standard ignores relative
    ones), else the fallback below the home folder. */
    juce::File getBaseFolder (const char* variable, const char* fallbackBelowHome)
    {
        // An unset variable gives null, which has to be ruled out before the path test. An empty
        // value is not absolute and also leads to the fallback.
        if (const auto* value = std::getenv (variable); value != nullptr && juce::File::isAbsolutePath (value))
            return juce::File (value);

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fallbackBelowHome);
    }

    juce::File productFolderIn (const juce::File& base)
    {
        return base.getChildFile (makerFolder).getChildFile (productFolder);
    }
} // namespace

juce::File getUserSettingsFolder()
{
    return productFolderIn (getBaseFolder ("XDG_CONFIG_HOME", ".config"));
}
juce::File getUserDataFolder()
{
    return productFolderIn (getBaseFolder ("XDG_DATA_HOME", ".local/share"));
}
juce::File getCacheFolder()
{
    return productFolderIn (getBaseFolder ("XDG_CACHE_HOME", ".cache"));
}

// Tries the build tree, then the folder beside the program, then the compiled-in install folder.
// Only the second is tested for existence.
juce::File getFactoryDataFolder()
{
    // In a plug-in this is the plug-in's own binary where the platform allows it, not the host's.
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const juce::File buildTree (TORVANE_BUILD_DIR);

    // A binary at any depth below the build tree uses that tree's data, even when an installed
    // copy exists.
    if (executable.isAChildOf (buildTree))
        return buildTree.getChildFile (factoryDataFolderName);

    // bin/ and share/ side by side under one prefix, wherever that prefix was moved to.
    const auto besideProgram = executable.getParentDirectory().getParentDirectory().getChildFile (factoryDataFolderName);
    // For /opt/x/bin/Torvane, the two parent steps lead to /opt/x and then to
    // /opt/x/share/torvane. A binary nested more deeply usually misses here and gets the install
    // folder.
    if (besideProgram.isDirectory())
        return besideProgram;

    return juce::File (TORVANE_INSTALL_DATA_DIR);
}

juce::File getPluginPropertiesFile()
{
    return getUserSettingsFolder().getChildFile (propertiesFileName);
}
juce::File getPatchLibraryFile()
{
    return getUserSettingsFolder().getChildFile (patchLibraryFileName);
}
juce::File getLayersMetadataLibraryFile()
{
    return getUserSettingsFolder().getChildFile (layerLibraryFileName);
}
juce::File getStandaloneSettingsFile()
{
    return getUserSettingsFolder().getChildFile (standaloneSettingsFileName);
}

juce::File getFactoryPatchFolder()
{
    return getFactoryDataFolder().getChildFile (patchFolderName);
}
// Follows the factory folder, so a build-tree run reads the build tree's initial patch.
juce::File getInitPatchFile()
{
    return getFactoryPatchFolder().getChildFile (initPatchFileName);
}
juce::File getUserPatchFolder()
{
    return getUserDataFolder().getChildFile (patchFolderName);
}
juce::File getControllerLayoutsFolder()
{
    return getUserDataFolder().getChildFile (controllerLayoutsFolderName);
}

// Returns text instead of a File, and it is a full path even when the archive is absent.
juce::String getPathToImagesCPT()
{
    return getFactoryDataFolder().getChildFile (imageArchiveName).getFullPathName();
}
} // namespace torvane::utils::paths
