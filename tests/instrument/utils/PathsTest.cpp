/*
 * Checks where settings, user data, cache and factory files are looked up on a system that follows
 * the XDG folder variables. Tests of per-user places first create a scoped home, then change its
 * environment variables and ask for the paths, so each expectation depends on the variables at the
 * time of the call. Factory data is found from the running executable instead.
 */
#include <support/ScopedTestHome.h>
#include <utils/Paths.h>

#include <gtest/gtest.h>

namespace paths = torvane::utils::paths;

TEST (Paths, PerUserFoldersFollowTheXdgVariables)
{
    torvane::test::ScopedTestHome home;
    const auto& folder = home.getFolder();

    EXPECT_EQ (paths::getUserSettingsFolder(), folder.getChildFile ("config/Kelvra/Torvane"));
    EXPECT_EQ (paths::getUserDataFolder(), folder.getChildFile ("data/Kelvra/Torvane"));
    EXPECT_EQ (paths::getCacheFolder(), folder.getChildFile ("cache/Kelvra/Torvane"));
}

// Two variables are missing and the third holds a relative path, which must be ignored just like a
// missing one. Each then falls back to its own default under the home folder.
TEST (Paths, UnsetOrRelativeXdgVariablesFallBackToTheHomeFolder)
{
    torvane::test::ScopedTestHome home;
    const auto& folder = home.getFolder();
    home.unsetVariable ("XDG_CONFIG_HOME");
    home.unsetVariable ("XDG_DATA_HOME");
    home.setVariable ("XDG_CACHE_HOME", std::string ("relative/cache"));

    EXPECT_EQ (paths::getUserSettingsFolder(), folder.getChildFile (".config/Kelvra/Torvane"));
    EXPECT_EQ (paths::getUserDataFolder(), folder.getChildFile (".local/share/Kelvra/Torvane"));
    EXPECT_EQ (paths::getCacheFolder(), folder.getChildFile (".cache/Kelvra/Torvane"));
}

TEST (Paths, FactoryDataComesFromTheBuildTreeWhenRunFromThere)
{
    // The tests run from the build tree's bin folder.
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    // The first parent is the bin folder and the second the tree's root: /build/bin/tests leads to
    // /build/share/torvane.
    const auto buildTree = executable.getParentDirectory().getParentDirectory();

    EXPECT_EQ (paths::getFactoryDataFolder(), buildTree.getChildFile ("share/torvane"));
    EXPECT_EQ (paths::getPathToImagesCPT(), buildTree.getChildFile ("share/torvane/data.cpt5").getFullPathName());
}

TEST (Paths, EveryFileHasItsPlace)
{
    torvane::test::ScopedTestHome home;
    const auto& folder = home.getFolder();
    const auto factory = paths::getFactoryDataFolder();

    // Each pair holds the actual path, then the expected one. Settings and metadata libraries
    // belong under config, while patches and controller layouts belong under data.
    const std::pair<juce::File, juce::File> cases[] {
        { paths::getPluginPropertiesFile(), folder.getChildFile ("config/Kelvra/Torvane/props.kelvra") },
        { paths::getPatchLibraryFile(), folder.getChildFile ("config/Kelvra/Torvane/VORN_md_lib.kelvra") },
        { paths::getLayersMetadataLibraryFile(), folder.getChildFile ("config/Kelvra/Torvane/VORN_lmd_lib.kelvra") },
        { paths::getStandaloneSettingsFile(), folder.getChildFile ("config/Kelvra/Torvane/Torvane.settings") },
        { paths::getUserPatchFolder(), folder.getChildFile ("data/Kelvra/Torvane/Patches") },
        { paths::getControllerLayoutsFolder(), folder.getChildFile ("data/Kelvra/Torvane/CC") },
        { paths::getFactoryPatchFolder(), factory.getChildFile ("Patches") },
        { paths::getInitPatchFile(), factory.getChildFile ("Patches/Init.xml") },
    };

    for (const auto& [actual, expected] : cases)
        EXPECT_EQ (actual, expected);

    // This has to come after the table, because by then all the getters have run and any of them
    // could have created the folder.
    EXPECT_FALSE (folder.getChildFile ("config").exists()) << "naming a place creates nothing";
}

TEST (Paths, EmptyXdgVariablesAndAMissingHomeVariableStillGiveUsableFolders)
{
    torvane::test::ScopedTestHome home;
    // An empty value counts as unset. This is checked while HOME still points at the test folder,
    // as the expected path depends on it.
    home.setVariable ("XDG_CONFIG_HOME", std::string());
    EXPECT_EQ (paths::getUserSettingsFolder(), home.getFolder().getChildFile (".config/Kelvra/Torvane"));

    home.unsetVariable ("HOME");
    home.unsetVariable ("XDG_DATA_HOME");
    // Without HOME the base folder depends on the machine, so only the ending is compared. The
    // leading slash makes sure .local is a whole folder name.
    EXPECT_TRUE (paths::getUserDataFolder().getFullPathName().endsWith ("/.local/share/Kelvra/Torvane"));
    EXPECT_TRUE (juce::File::isAbsolutePath (paths::getUserDataFolder().getFullPathName()));
}
