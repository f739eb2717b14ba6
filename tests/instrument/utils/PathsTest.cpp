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
    const auto buildTree = executable.getParentDirectory().getParentDirectory();

    EXPECT_EQ (paths::getFactoryDataFolder(), buildTree.getChildFile ("share/torvane"));
    EXPECT_EQ (paths::getPathToImagesCPT(), buildTree.getChildFile ("share/torvane/data.cpt5").getFullPathName());
}
