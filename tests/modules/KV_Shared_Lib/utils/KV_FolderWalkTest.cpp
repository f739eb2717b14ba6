/*
 * Checks a recursive file search that has to cope with symbolic links, including loops. Each test
 * builds a small tree of files and links below a temporary root, runs the search and compares the
 * relative paths, so their order is tested too. Files reached by several ways must appear once,
 * under the shortest path.
 */
#include <support/ScopedTestHome.h>

#include <KV_Shared_Lib/utils/KV_FolderWalk.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
/** A folder tree made at test time: files, folders and symbolic links given relative to the root. */
struct FolderWalkTest : ::testing::Test
{
    juce::File file (const juce::String& path)
    {
        const auto made = root.getChildFile (path);
        EXPECT_TRUE (made.getParentDirectory().createDirectory());
        EXPECT_TRUE (made.replaceWithText ("x"));
        return made;
    }

    // The target is stored as written, so a relative one counts from the link's own folder and may
    // point at nothing.
    void link (const juce::String& path, const juce::String& target)
    {
        const auto made = root.getChildFile (path);
        ASSERT_TRUE (made.getParentDirectory().createDirectory());
        ASSERT_EQ (::symlink (target.toRawUTF8(), made.getFullPathName().toRawUTF8()), 0) << path;
    }

    juce::StringArray walk (const juce::String& wildcard = "*.xml")
    {
        juce::StringArray found;
        for (const auto& f : kelvra::findFilesBelow (root, wildcard))
            found.add (f.getRelativePathFrom (root));
        return found;
    }

    torvane::test::ScopedTestHome home;
    // Initialised from home, so it must stay declared after it.
    juce::File root = home.getFolder().getChildFile ("patches");
};
} // namespace

TEST_F (FolderWalkTest, LinksIntoFoldersAlreadyEnteredAddNothing)
{
    // Two links to "." made JUCE's recursive listing hang; one gave entries forty folders deep.
    file ("Init.xml");
    link ("a", ".");
    link ("b", ".");
    file ("Pads/Warm.xml");
    link ("Pads/up", "..");
    link ("Pads/root", root.getFullPathName());
    // Two folders linking to each other.
    file ("x/X.xml");
    file ("y/Y.xml");
    link ("x/toY", "../y");
    link ("y/toX", "../x");

    EXPECT_EQ (walk(), (juce::StringArray { "Init.xml", "Pads/Warm.xml", "x/X.xml", "y/Y.xml" }));
}

TEST_F (FolderWalkTest, AFileReachedTwiceKeepsItsShortestPath)
{
    file ("deep/er/Deepest.xml");
    link ("near", "deep/er");
    // A link to a file is the file once more.
    file ("Lead.xml");
    link ("sub/Lead again.xml", "../Lead.xml");

    // The file near/Deepest.xml is one folder down and deep/er/Deepest.xml two, so the path
    // through the link wins.
    EXPECT_EQ (walk(), (juce::StringArray { "Lead.xml", "near/Deepest.xml" }));
}

TEST_F (FolderWalkTest, HiddenEntriesAndOtherNamesAreLeftOutAndEveryPatternCounts)
{
    file ("Bass.xml");
    file ("Bass.kelvra");
    file ("notes.txt");
    file (".hidden.xml");
    file (".trash/Lost.xml");
    link ("dangling.xml", "nowhere.xml");

    // A link to nothing is still listed by its name, while a visible file inside a hidden folder
    // is not.
    EXPECT_EQ (walk ("*.xml;*.kelvra"), (juce::StringArray { "Bass.kelvra", "Bass.xml", "dangling.xml" }));
    EXPECT_EQ (walk ("*.txt"), juce::StringArray { "notes.txt" });
    EXPECT_TRUE (kelvra::findFilesBelow (root.getChildFile ("missing"), "*").isEmpty());
    // A plain file as the start gives an empty list, just as a missing folder does.
    EXPECT_TRUE (kelvra::findFilesBelow (root.getChildFile ("Bass.xml"), "*").isEmpty());
}
