/*
 * Exercises the PatchEdits functions: the import summary, metadata edits of single files, rewrites
 * of a whole collection, the name taken from a renamed path and the lookup of a save location. The
 * file tests write patches as XML into a folder under the test home, run one edit, and then parse
 * or read the file again, so they judge what reached the disk and not only the returned value. A
 * progress object that runs out after a set number of reports lets a rewrite be interrupted at a
 * known point.
 */
#include "modules/KV_Shared_Lib/vorn/PatchFixtures.h"

#include <LibraryManager.h>
#include <PatchManager.h>
#include <support/ParameterSetModel.h>
#include <support/ScopedTestHome.h>

#include <KV_Shared_Lib/vorn/views/KV_VORN_PatchEdits.h>

#include <support/ScopedFileSizeLimit.h>

#include <gtest/gtest.h>

namespace
{
namespace ids = kelvra::vorn::Identifiers;
namespace edits = kelvra::vorn::PatchEdits;

/** Asks a task to stop once it reported a given number of steps, as the alert's cancel button would. */
struct StopAfter : kelvra::TaskProgress
{
    explicit StopAfter (int steps) : remaining (steps) {}
    bool shouldExit() const override { return remaining <= 0; }
    void requestExit() override { remaining = 0; }
    // Every report is kept and takes one off the allowance; once that reaches zero, shouldExit
    // answers true. StopAfter (2) thus accepts two reports before it asks for the stop.
    void setProgress (double proportion) override
    {
        progress.push_back (proportion);
        --remaining;
    }

    int remaining;
    std::vector<double> progress;
};

// The member order matters: folder is built from home, so home has to be declared before it, and
// the JUCE initialiser comes first so that it is destroyed last.
struct PatchEdits : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    torvane::test::ParameterSetModel model;
    torvane::test::ScopedTestHome home;
    juce::File folder = home.getFolder().getChildFile ("Patches");
    kelvra::vorn::MDL_Manager writer { nullptr, {} };

    PatchEdits() { folder.createDirectory(); }

    // The file name is separate from the patch name. A failed write is reported but does not end
    // the test, so the returned file may then be absent.
    juce::File write (const juce::String& name, const juce::String& collection, const juce::String& fileName)
    {
        const auto file = folder.getChildFile (fileName + ".xml");
        EXPECT_TRUE (writer.writePatchToFile (torvane::test::makePatch (name, collection), file));
        return file;
    }

    static juce::String metadataOf (const juce::File& file, const juce::String& key)
    {
        const auto xml = juce::XmlDocument::parse (file);
        return xml != nullptr ? xml->getChildByName ("metadata")->getStringAttribute (key, "<none>") : "<unreadable>";
    }
};
} // namespace

TEST_F (PatchEdits, TheImportSummaryNamesWhatWasLeftOut)
{
    // The title depends on the imported count alone: zero gives WARNING. The closing lines appear
    // as soon as either other count is above zero, and then both are printed, even a "0 duplicate"
    // one.
    const struct
    {
        int imported, invalid, duplicate;
        const char* title;
        const char* message;
    } cases[] = {
        { 0, 0, 2, "WARNING",
          "No valid patches found.\n0 invalid patches found.\n2 duplicate patches found.\nInvalid and Duplicate patches "
          "have not been imported." },
        { 3, 0, 0, "SUCCESS", "Imported 3 patches.\n" },
        { 1, 1, 0, "SUCCESS",
          "Imported 1 patches.\n1 invalid patches found.\n0 duplicate patches found.\nInvalid and Duplicate patches have "
          "not been imported." },
    };
    for (const auto& c : cases)
    {
        const auto [title, message] = edits::importSummary (c.imported, c.invalid, c.duplicate);
        EXPECT_EQ (title, c.title) << c.imported;
        EXPECT_EQ (message, c.message) << c.imported;
    }
}

TEST_F (PatchEdits, AMetadataEditReachesTheFileOnlyWhenItCanBeWritten)
{
    // A ValueTree is a handle to shared data, so setting the property on this by-value argument
    // changes the tree being edited.
    const auto setFavourite = [] (juce::ValueTree metadata) { metadata.setProperty (ids::favID, true, nullptr); };

    const auto file = write ("Bass", "Tests", "Bass");
    EXPECT_EQ (edits::editPatchFile (writer, file, setFavourite), edits::FileEdit::written);
    EXPECT_EQ (metadataOf (file, "favourite"), "1");

    EXPECT_EQ (edits::editPatchFile (writer, folder.getChildFile ("Gone.xml"), setFavourite), edits::FileEdit::missing);
    EXPECT_FALSE (folder.getChildFile ("Gone.xml").exists());

    const auto broken = folder.getChildFile ("Broken.xml");
    // This text does not parse, so the edit has to give up before it writes; the unchanged content
    // proves it.
    broken.replaceWithText ("not a patch <<");
    EXPECT_EQ (edits::editPatchFile (writer, broken, setFavourite), edits::FileEdit::unreadable);
    EXPECT_EQ (broken.loadFileAsString(), "not a patch <<");

    const auto longName = juce::String::repeatedString ("f", 240);
    const auto unwritable = folder.getChildFile (longName + ".xml");
    {
        // The inner block closes the stream, so the file is complete before its text is read for
        // the comparison.
        juce::FileOutputStream stream (unwritable);
        ASSERT_TRUE (stream.openedOk());
        torvane::test::makePatch (longName, "Tests").createXml()->writeTo (stream);
    }
    const auto before = unwritable.loadFileAsString();
    {
        // A full disk: the patch no longer fits.
        const torvane::test::ScopedFileSizeLimit fullDisk (64);
        EXPECT_EQ (edits::editPatchFile (writer, unwritable, setFavourite), edits::FileEdit::unwritable);
    }
    // Read back after the limit is lifted: a failed write must leave the old text whole, not cut
    // short.
    EXPECT_EQ (unwritable.loadFileAsString(), before);
}

TEST_F (PatchEdits, ACollectionRewriteStopsWhenAskedAndReportsWhatItRewrote)
{
    torvane::PatchManager manager (model.parameters, { home.getFolder().getChildFile ("props"), folder, folder },
                                   std::make_unique<torvane::LibraryManager> (&model.undoManager,
                                                                              home.getFolder().getChildFile ("lib"),
                                                                              home.getFolder().getChildFile ("layers")));

    const auto first = write ("One", "Old", "one");
    const auto second = write ("Two", "Old", "two");
    const auto third = write ("Three", "Old", "three");
    const juce::StringArray paths { first.getFullPathName(), folder.getChildFile ("gone.xml").getFullPathName(),
                                    second.getFullPathName(), third.getFullPathName() };

    StopAfter stop (2);
    // With two reports allowed, the rewrite handles the first and second file, passes over the
    // missing one and leaves the third alone. Files already rewritten keep the new collection; a
    // stop undoes nothing.
    const auto rewritten = edits::rewriteCollection (manager, paths, "New", &stop);

    EXPECT_EQ (rewritten, juce::StringArray (first.getFullPathName(), second.getFullPathName()))
        << "the missing file is not counted, and the third step was the last";
    EXPECT_EQ (metadataOf (first, "collection"), "New");
    EXPECT_EQ (metadataOf (second, "collection"), "New");
    EXPECT_EQ (metadataOf (third, "collection"), "Old");
    // The fractions refer to all four paths, the missing one included: 1/4 and 2/4.
    EXPECT_EQ (stop.progress, (std::vector<double> { 0.25, 0.5 }));
}

TEST_F (PatchEdits, ARenamedPatchsNameIsWhatFollowsTheOldFolder)
{
    const auto old = folder.getChildFile ("bass_v2.xml").getFullPathName();
    const auto base = folder.getFullPathName() + "/";
    EXPECT_EQ (edits::renamedPatchName (base + "Lead.xml", old, "xml"), "Lead");
    // Only the last extension is cut off, so the dot inside "2.0" stays in the name.
    EXPECT_EQ (edits::renamedPatchName (base + "Lead 2.0.xml", old, "xml"), "Lead 2.0");
    EXPECT_EQ (edits::renamedPatchName (base + "a/b.xml", old, "xml"), "a/b") << "a slash stays, for the name check";
    EXPECT_EQ (edits::renamedPatchName (base + ".xml", old, "xml"), "");
}

TEST_F (PatchEdits, ASaveLocationIsKnownWhenItIsOrLiesInAPatchDirectory)
{
    const auto inside = folder.getChildFile ("Sub");
    // The empty file comes first on purpose: it must neither match every location nor end the
    // search before the real folder is compared.
    const juce::Array<juce::File> directories { juce::File(), folder };
    EXPECT_TRUE (edits::isInsideAnyDirectory (folder, directories));
    EXPECT_TRUE (edits::isInsideAnyDirectory (juce::File (folder.getFullPathName().toUpperCase()), directories));
    // "Sub" is never created, so the answer has to come from the path alone.
    EXPECT_TRUE (edits::isInsideAnyDirectory (inside, directories));
    EXPECT_FALSE (edits::isInsideAnyDirectory (home.getFolder(), directories));
    // "PatchesX" starts with the text "Patches"; a bare prefix comparison would wrongly accept
    // this sibling.
    EXPECT_FALSE (edits::isInsideAnyDirectory (home.getFolder().getChildFile ("PatchesX"), directories));
}
