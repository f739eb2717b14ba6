/*
 * Runs the torvane-lib program as a child process inside a temporary home folder and checks its
 * exit codes, its output and the files it leaves. Patches are written by the library manager in
 * this process, and the program meets them through the file system. A rescan stores the library
 * under the home's config folder, and the list, export and import runs that follow depend on it,
 * so the order of calls within a test matters. Successful runs are compared with exact figures or
 * prefixes. Failing runs must exit with 1, print a message prefixed with the program's name and
 * leave existing files as they were.
 */
#include <modules/KV_Shared_Lib/vorn/PatchFixtures.h>
#include <support/RunTool.h>
#include <support/ScopedFileSizeLimit.h>
#include <support/ScopedTestHome.h>

#include <KV_Shared_Lib/utils/KV_GzipHandler.h>
#include <KV_Shared_Lib/vorn/KV_VORN_MDL_Manager.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using torvane::test::runTool;

struct TorvaneLibTest : ::testing::Test
{
    torvane::test::ToolResult lib (const juce::StringArray& arguments) { return runTool (TORVANE_LIB_PATH, arguments); }

    juce::File writePatch (const juce::File& folder, const juce::String& name, const juce::String& collection)
    {
        folder.createDirectory();
        const auto file = writer.getPatchFile (folder, name);
        // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT. A
        // failed write is recorded as a test failure and the path is still returned.
        EXPECT_TRUE (writer.writePatchToFile (torvane::test::makePatch (name, collection), file));
        return file;
    }

    // Must stay declared before userPatches, whose initialiser calls home.getFolder(). Members are
    // initialised in the order of their declaration.
    torvane::test::ScopedTestHome home;
    const kelvra::vorn::MDL_Manager writer { nullptr, {} };
    juce::File userPatches = home.getFolder().getChildFile ("data/Kelvra/Torvane/Patches");
};
} // namespace

TEST_F (TorvaneLibTest, RescanListExportAndImport)
{
    const auto folder = home.getFolder().getChildFile ("mine");
    writePatch (folder, "Pad 1.5", "Travel");
    writePatch (folder, "Pad 1.7", "Travel");
    writePatch (folder, "Bass", "Other");
    ASSERT_TRUE (folder.getChildFile ("Pad 1.5.xml").copyFileTo (folder.getChildFile ("Pad copy.xml")));
    writePatch (folder, "Loose", "");

    auto result = lib ({ "rescan", folder.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    // Five files were written. Pad 1.5, Pad 1.7 and Bass are entries, the byte-for-byte copy of
    // Pad 1.5 counts as the duplicate, and Loose, which has no collection, is the invalid one.
    EXPECT_EQ (result.output.trim(), "entries=3 duplicates=1 invalid=1");
    EXPECT_TRUE (home.getFolder().getChildFile ("config/Kelvra/Torvane/VORN_md_lib.kelvra").existsAsFile());
    EXPECT_EQ (KV_GzipHandler::getValueTreeFromFile (home.getFolder().getChildFile ("config/Kelvra/Torvane/VORN_lmd_lib.kelvra"))
                   .getNumChildren(),
               6);

    result = lib ({ "list" });
    EXPECT_EQ (result.exitCode, 0);
    juce::StringArray lines;
    lines.addLines (result.output.trim());
    // Sorted so that the test does not depend on the order in which the folder was scanned. Bass
    // then comes before both Pad lines.
    lines.sort (false);
    EXPECT_EQ (lines.size(), 3);
    EXPECT_EQ (lines[0], "Bass|Other|Pad|" + folder.getChildFile ("Bass.xml").getFullPathName());

    const auto collectionFile = home.getFolder().getChildFile ("Travel.cpt2");
    result = lib ({ "export", "Travel", collectionFile.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.startsWith ("exported=2 "));

    // Importing while the library still knows the collection writes nothing.
    result = lib ({ "import", collectionFile.getFullPathName() });
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_TRUE (result.output.contains ("result=4"));

    // A fresh library: both patches land in the user folder, dots and all.
    ASSERT_EQ (lib ({ "rescan", home.getFolder().getChildFile ("config").getFullPathName() }).exitCode, 0);
    // The config folder just scanned holds no patches, so the library no longer knows the Travel
    // collection and the same import that was refused above now goes through.
    result = lib ({ "import", collectionFile.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (result.output.trim(), "result=0 imported=2 invalid=0 duplicates=0");
    // The two names differ only after their dot. If that part were taken for a file extension and
    // replaced, both patches would become "Pad 1.xml" and one would be lost.
    EXPECT_TRUE (userPatches.getChildFile ("Pad 1.5.xml").existsAsFile());
    EXPECT_TRUE (userPatches.getChildFile ("Pad 1.7.xml").existsAsFile());
}

TEST_F (TorvaneLibTest, BadInputExitsNonZeroWithOneLine)
{
    const auto notCollection = home.getFolder().getChildFile ("text.cpt2");
    notCollection.replaceWithText ("hello");

    // No arguments, an unknown command, missing or surplus arguments, an unknown collection, and
    // paths that are missing or hold something else. No rescan has succeeded in this home, so the
    // export case also runs without a filled library.
    const std::vector<juce::StringArray> cases {
        {},
        { "frobnicate" },
        { "rescan" },
        { "rescan", home.getFolder().getChildFile ("missing").getFullPathName() },
        { "list", "extra" },
        { "export", "Nothing" },
        { "export", "No Such Collection", home.getFolder().getChildFile ("x.cpt2").getFullPathName() },
        { "import", home.getFolder().getChildFile ("missing.cpt2").getFullPathName() },
        { "import", notCollection.getFullPathName() },
    };

    for (const auto& arguments : cases)
    {
        const auto result = lib (arguments);
        EXPECT_EQ (result.exitCode, 1) << arguments.joinIntoString (" ");
        EXPECT_TRUE (result.output.startsWith ("torvane-lib: ")) << result.output;
        // trim() has removed the final line break, so a line break found here means a second line
        // of output.
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << result.output;
    }
}

TEST_F (TorvaneLibTest, AWriteThatCannotCompleteFailsAndLeavesTheGoodFile)
{
    const auto folder = home.getFolder().getChildFile ("mine");
    for (int i = 0; i < 12; ++i)
        writePatch (folder, "Pad " + juce::String (i), "Travel");
    ASSERT_EQ (lib ({ "rescan", folder.getFullPathName() }).exitCode, 0);

    const auto collectionFile = home.getFolder().getChildFile ("Travel.cpt2");
    ASSERT_EQ (lib ({ "export", "Travel", collectionFile.getFullPathName() }).exitCode, 0);
    juce::MemoryBlock good;
    // Keeps the bytes of the complete export, both to size the limit below and to compare with the
    // file after the failed runs.
    ASSERT_TRUE (collectionFile.loadFileAsData (good));

    const auto expectOneLineFailure = [] (const torvane::test::ToolResult& result, const char* what)
    {
        EXPECT_EQ (result.exitCode, 1) << what << ": " << result.output;
        EXPECT_TRUE (result.output.startsWith ("torvane-lib: ")) << what << ": " << result.output;
    };

    {
        // A disk with room for half the file, for the tool only.
        const torvane::test::ScopedFileSizeLimit fullDisk ((rlim_t) good.getSize() / 2);
        expectOneLineFailure (lib ({ "export", "Travel", collectionFile.getFullPathName() }), "export");
    }

    // A fresh library, so the import has patches to write, which cannot be written.
    ASSERT_TRUE (home.getFolder().getChildFile ("config/Kelvra/Torvane/VORN_md_lib.kelvra").deleteFile());
    // Both library files have to go. With the Travel collection still known from the rescan, the
    // import would stop with result=4 before it tried to write a patch.
    ASSERT_TRUE (home.getFolder().getChildFile ("config/Kelvra/Torvane/VORN_lmd_lib.kelvra").deleteFile());
    {
        // 100 bytes is too little for even one patch file, so the import already fails on its
        // first patch.
        const torvane::test::ScopedFileSizeLimit fullDisk (100);
        expectOneLineFailure (lib ({ "import", collectionFile.getFullPathName() }), "import");
    }

    juce::MemoryBlock after;
    ASSERT_TRUE (collectionFile.loadFileAsData (after));
    EXPECT_EQ (after, good) << "the good collection file is untouched";
    EXPECT_EQ (userPatches.getNumberOfChildFiles (juce::File::findFiles), 0) << "no partial patch is left";

    // A rescan whose library file is a pipe cannot write it: a failure, and the pipe stays.
    const auto library = home.getFolder().getChildFile ("config/Kelvra/Torvane/VORN_md_lib.kelvra");
    // mkfifo fails when the path exists, so this also shows that the failed import wrote no
    // library file here.
    ASSERT_EQ (::mkfifo (library.getFullPathName().toRawUTF8(), 0600), 0);
    expectOneLineFailure (lib ({ "rescan", folder.getFullPathName() }), "rescan");
    // JUCE counts a pipe as an existing file, so the size tells the two apart: a pipe reports 0, a
    // library file put in its place would not.
    EXPECT_FALSE (library.existsAsFile() && library.getSize() > 0);
}

TEST_F (TorvaneLibTest, AHostilePatchInTheFolderIsSkippedWithoutHanging)
{
    const auto folder = home.getFolder().getChildFile ("mine");
    writePatch (folder, "Good", "Travel");
    const auto hostile = juce::File (TORVANE_SOURCE_DIR).getChildFile ("tests/modules/KV_Shared_Lib/utils/hostile/xml");
    for (const auto& file : hostile.findChildFiles (juce::File::findFiles, false))
        ASSERT_TRUE (file.copyFileTo (folder.getChildFile (file.getFileName())));
    // Opening a pipe for reading blocks until somebody opens it for writing, and nobody does here.
    // The .xml extension makes it look like a patch to the scan.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("pipe.xml").getFullPathName().toRawUTF8(), 0600), 0);

    const auto result = lib ({ "rescan", folder.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    // Just the start is compared, because the other counts depend on how many files the hostile
    // folder holds.
    EXPECT_TRUE (result.output.startsWith ("entries=1 ")) << result.output;
}

TEST_F (TorvaneLibTest, ARescanThroughLinksToItsOwnFolderEnds)
{
    // Two links to "." hung the rescan; one gave entries forty folders deep.
    const auto folder = home.getFolder().getChildFile ("mine");
    writePatch (folder, "Init", "Travel");
    // The target "." is relative to the folder that holds the link, so a and b both lead back to
    // it. Two links double the paths at each level, 1024 at depth ten, which is why following them
    // seems never to end.
    for (const auto* link : { "a", "b" })
        ASSERT_EQ (::symlink (".", folder.getChildFile (link).getFullPathName().toRawUTF8()), 0);

    auto result = lib ({ "rescan", folder.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    // duplicates=0 shows that Init.xml was read once. A second reading through a link would have
    // been counted as a duplicate.
    EXPECT_EQ (result.output.trim(), "entries=1 duplicates=0 invalid=0");

    result = lib ({ "list" });
    EXPECT_EQ (result.output.trim(), "Init|Travel|Pad|" + folder.getChildFile ("Init.xml").getFullPathName());
}

TEST_F (TorvaneLibTest, ListGivesOneLinePerEntryWhateverTheNamesHold)
{
    // A file's own name is free; its patch name, category and folder may hold separators and line breaks.
    const auto folder = home.getFolder().getChildFile ("odd|dir");
    // Keep \x01 last in the literal: a hex escape takes in all hex digits that follow it.
    auto patch = torvane::test::makePatch ("Two\nLines|Pipe\\Slash\tTab\rCR\x01", "Travel");
    // getChildWithName returns a handle to the same node, not a copy, so setting the property
    // changes the patch itself.
    patch.getChildWithName (kelvra::vorn::Identifiers::metaDataID)
        .setProperty (kelvra::vorn::Identifiers::categoryID, juce::String::fromUTF8 ("Pad\u2028Next"), nullptr);
    ASSERT_TRUE (folder.createDirectory());
    // Written under a plain file name chosen here, because writePatch would derive the file name
    // from the patch name with its separators and line breaks.
    ASSERT_TRUE (writer.writePatchToFile (patch, folder.getChildFile ("Odd.xml")));
    writePatch (folder, "Plain", "Travel");
    ASSERT_EQ (lib ({ "rescan", folder.getFullPathName() }).exitCode, 0);

    const auto result = lib ({ "list" });
    EXPECT_EQ (result.exitCode, 0);
    juce::StringArray lines;
    // Split at \n alone, so that a raw carriage return would stay inside its line and show up in
    // the comparison.
    lines.addTokens (result.output.trimEnd(), "\n", {});
    lines.sort (false);
    // The folder's own name contains the field separator, so it is expected in its escaped form,
    // odd\|dir.
    const auto folderText = folder.getFullPathName().replace ("|", "\\|");
    EXPECT_EQ (
        lines,
        (juce::StringArray { "Plain|Travel|Pad|" + folderText + "/Plain.xml",
                             "Two\\nLines\\|Pipe\\\\Slash\\tTab\\rCR\\x01|Travel|Pad\\u2028Next|" + folderText + "/Odd.xml" }));
}
