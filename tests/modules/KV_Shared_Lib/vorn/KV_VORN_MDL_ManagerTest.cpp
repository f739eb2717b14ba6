/*
 * Runs the patch library against real files in a temporary home and checks both what lands on disk
 * and what the live tree and its listeners show. A typical test writes patches into a folder,
 * rescans to turn them into entries, then selects, removes, exports or imports and compares
 * entries, result lists and the reread library file. The fixture shares one undo manager, one
 * listener and two folders, factory and user; imported patches land in user. Entries do not follow
 * the disk by themselves, so a test that changes files directly has to rescan or reload before it
 * relies on the library's view.
 */
#include "PatchFixtures.h"

#include <support/MessagePump.h>
#include <support/ScopedTestHome.h>

#include <KV_Shared_Lib/utils/KV_GzipHandler.h>
#include <KV_Shared_Lib/vorn/KV_VORN_MDL_Manager.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
namespace ids = kelvra::vorn::Identifiers;
using kelvra::vorn::MDL_Manager;
using torvane::test::makePatch;

// Keeps the paths in callback order, so a test can compare the whole sequence, repeats included.
// Removals are only counted, because their entry is not looked at.
struct RecordingListener : MDL_Manager::Listener
{
    void nodeSelected (juce::ValueTree& entry) override { selected.add (entry[ids::pathID].toString()); }
    void nodeAdded (juce::ValueTree& entry) override { added.add (entry[ids::pathID].toString()); }
    void nodeRemoved (juce::ValueTree&) override { ++removed; }

    juce::StringArray selected, added;
    int removed = 0;
};

// Member order matters here: members are built from top to bottom and destroyed in reverse. The
// JUCE runtime comes first and goes last, the home exists before the folders derived from it, and
// the undo manager and directory list outlive the library that points at them.
struct LibraryTest : ::testing::Test
{
    LibraryTest()
    {
        factory.createDirectory();
        user.createDirectory();
        directories = { factory, user };
        // The library gets the address of the fixture's array, not a list of its own, so the array
        // has to stay in place as long as the library may read it.
        library.patchDirectories = &directories;
        library.listeners.add (&listener);
    }

    // The listener is declared after the library and so is destroyed before it. Taking it out of
    // the list here keeps the library from holding a pointer to a dead object.
    ~LibraryTest() override { library.listeners.remove (&listener); }

    // Writes to the path the library itself derives from the patch name. The check is an EXPECT
    // because a fatal ASSERT can't be used in a function that returns a value; after a failed
    // write the test goes on with a file that may not exist.
    juce::File writePatch (const juce::File& folder, const juce::String& name, const juce::String& collection)
    {
        const auto file = library.getPatchFile (folder, name);
        EXPECT_TRUE (library.writePatchToFile (makePatch (name, collection), file));
        return file;
    }

    // Rescans on the calling thread. The null progress means nobody can cancel, the empty function
    // skips no file, and the folders to read come from patchDirectories.
    void rescan()
    {
        juce::Array<juce::File> files;
        std::function<bool (juce::File)> noSkip;
        library.rescanFromPatchFiles (nullptr, files, noSkip);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    torvane::test::ScopedTestHome home;
    juce::File factory = home.getFolder().getChildFile ("factory");
    juce::File user = home.getFolder().getChildFile ("user");
    juce::File libraryFile = home.getFolder().getChildFile ("config/VORN_md_lib.kelvra");
    juce::Array<juce::File> directories;
    juce::UndoManager undoManager;
    MDL_Manager library { &undoManager, libraryFile };
    RecordingListener listener;
};

// Looks at one level only and leaves folders out, but the "*" pattern also catches hidden files
// and leftovers of any extension. Sorting removes the file system's own order, so the result can
// be compared with a fixed, case-sensitively sorted list.
juce::StringArray fileNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        names.add (file.getFileName());
    names.sort (false);
    return names;
}
} // namespace

//======================================================================================================
TEST_F (LibraryTest, APatchFileKeepsEveryFieldAndTheWriterFormat)
{
    auto patch = makePatch ("Glass Pad", "Factory");
    // A ValueTree is a handle to shared data, so setting properties through this one changes the
    // patch that is written below.
    auto metadata = patch.getChildWithName (ids::metaDataID);
    metadata.setProperty (ids::alphaID, 1, nullptr).setProperty (ids::macroLabel2ID, "Shimmer", nullptr);

    const auto file = library.getPatchFile (factory, "Glass Pad");
    ASSERT_TRUE (library.writePatchToFile (patch, file));

    const auto text = file.loadFileAsString();
    // Pins the exact start of the file: carriage return plus line feed, one blank line after the
    // declaration, and the name as the first attribute.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<patch>\r\n  <metadata name=\"Glass Pad\""));
    // The path belongs to a library entry. A patch file that stored it would be wrong as soon as
    // it was copied or moved.
    EXPECT_FALSE (text.contains (" path="));

    const auto xml = library.getPatchFromFile (file);
    ASSERT_NE (xml, nullptr);
    const auto read = juce::ValueTree::fromXml (*xml);
    EXPECT_TRUE (read.isEquivalentTo (patch)) << read.toXmlString();

    const auto readMetadata = read.getChildWithName (ids::metaDataID);
    // isEquivalentTo does not depend on property order, so the order needs its own check. The two
    // properties added by this test come last because new properties are appended.
    const juce::StringArray order { "name",      "author",     "collection",         "notes", "category",    "types", "timbres",
                                    "favourite", "instrument", "instrument-version", "alpha", "macro_label2" };
    ASSERT_EQ (readMetadata.getNumProperties(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (readMetadata.getPropertyName (i).toString(), order[i]);

    // The id is an attribute and not the position: the child at index 3 carries id 2. Values read
    // from XML are strings, hence the cast before comparing numbers.
    const auto layer2 = read.getChildWithName (ids::paramDataID).getChild (3);
    EXPECT_EQ (layer2["id"].toString(), "2");
    EXPECT_DOUBLE_EQ ((double) layer2.getChild (0)["value"], 0.5);

    EXPECT_EQ (library.getPatchFromFile (home.getFolder().getChildFile ("none.xml")), nullptr);
    // A device passes for a file but would be read for ever.
    EXPECT_EQ (library.getPatchFromFile (juce::File ("/dev/zero")), nullptr);
}

TEST_F (LibraryTest, OneFileNamePerPatchNameAndHostileNamesNameNoFile)
{
    // Dots are part of the name: two versions of a patch are two files.
    EXPECT_EQ (library.getPatchFile (user, "Pad 1.5").getFileName(), "Pad 1.5.xml");
    // If ".5" and ".7" were treated as file extensions and replaced, both names would end up as
    // "Pad 1.xml" and one patch would overwrite the other.
    EXPECT_NE (library.getPatchFile (user, "Pad 1.5"), library.getPatchFile (user, "Pad 1.7"));
    EXPECT_EQ (library.getPatchFile (user, "Bass (Sub)").getParentDirectory(), user);

    // Covers the empty name, names made of dots or blanks, both kinds of slash, a leading dot,
    // reserved characters and control characters. The z after \x01 ends the hex escape, which
    // would otherwise swallow a following hex digit.
    for (const auto* hostile :
         { "", ".", "..", "../x", "a/b", "a\\b", ".hidden", "x:y", "what?", "a|b", "   ", "\t", "a\nb", "a\x01z" })
    {
        // An empty File is the refusal, so a caller has to test for it before writing.
        // isUsablePatchName must agree for the same name.
        EXPECT_EQ (library.getPatchFile (user, hostile), juce::File()) << hostile;
        EXPECT_FALSE (MDL_Manager::isUsablePatchName (hostile)) << hostile;
    }
}

TEST (PatchNames, ForbiddenCharactersAreRejected)
{
    for (const auto* bad : { "a/b", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "a\nb", "a\x7fz" })
        EXPECT_FALSE (MDL_Manager::validatePatchNameString (bad)) << bad;

    // The empty string passes because this function judges characters only. isUsablePatchName is
    // the stricter check and refuses it.
    for (const auto* good : { "Bass 2 (Sub)", "Init", "Pad 1.5", "" })
        EXPECT_TRUE (MDL_Manager::validatePatchNameString (good)) << good;
}

TEST (PatchTags, ListsSplitIntoNumberedTags)
{
    // A tag's number is not simply its rank. In "Warm,,Wide" the empty piece takes no number, so
    // Wide becomes types1; in "Warm, ,Wide" the blank piece uses up number 1 without giving a tag,
    // so Wide becomes types2. Code that reads the tags must cope with such gaps.
    struct Case
    {
        const char* list;
        std::vector<std::pair<const char*, const char*>> tags;
    };

    const std::vector<Case> cases {
        { "Warm, Wide", { { "types0", "Warm" }, { "types1", "Wide" } } },
        { "Warm,,Wide", { { "types0", "Warm" }, { "types1", "Wide" } } },
        { "Warm, ,Wide", { { "types0", "Warm" }, { "types2", "Wide" } } },
        { "Warm,", { { "types0", "Warm" } } },
        { "  Warm , Wide ,  ", { { "types0", "Warm" }, { "types1", "Wide" } } },
        { "", {} },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree entry ("Patch");
        // The list is stored on the entry first to show that convertList removes the source
        // property as well as adding the numbered ones.
        entry.setProperty (ids::typesID, c.list, nullptr);
        MDL_Manager::convertList (entry, c.list, ids::typesID);

        EXPECT_FALSE (entry.hasProperty (ids::typesID)) << c.list;
        // Counting all properties catches a tag that should not be there, which looking up the
        // expected keys alone would miss.
        EXPECT_EQ (entry.getNumProperties(), (int) c.tags.size()) << c.list;
        for (const auto& [key, tag] : c.tags)
            EXPECT_EQ (entry[key].toString(), tag) << c.list;
    }
}

//======================================================================================================
TEST_F (LibraryTest, RescanKeepsOneEntryPerValidPatchAndListsTheRest)
{
    const auto valid = writePatch (factory, "Glass Pad", "Factory");
    // A byte-for-byte copy has the same patch name and collection under another file name, which
    // makes it a duplicate and not a second entry.
    ASSERT_TRUE (valid.copyFileTo (factory.getChildFile ("Glass Pad copy.xml")));
    writePatch (factory, "No Collection", "");
    // This file, the plain text and the patch without metadata are well outside what the library
    // lists: they give no entry and appear in neither the duplicate nor the invalid list.
    library.writePatchToFile (makePatch ("Alien", "Factory", "Another Synth"), factory.getChildFile ("Alien.xml"));
    factory.getChildFile ("notes.xml").replaceWithText ("just some text");
    auto noMetadata = makePatch ("Bare", "Factory");
    noMetadata.removeChild (noMetadata.getChildWithName (ids::metaDataID), nullptr);
    library.writePatchToFile (noMetadata, factory.getChildFile ("Bare.xml"));

    rescan();

    ASSERT_EQ (library.mdLib.getNumChildren(), 1);
    const auto entry = library.mdLib.getChild (0);
    EXPECT_EQ (entry.getType(), ids::MdlChildID);
    EXPECT_EQ (entry[ids::nameID].toString(), "Glass Pad");
    EXPECT_EQ (entry[ids::pathID].toString(), (juce::String) entry[ids::pathID]);
    EXPECT_EQ (entry["types0"].toString(), "Warm");
    EXPECT_EQ (entry["types1"].toString(), "Wide");
    EXPECT_EQ (entry["timbres0"].toString(), "Soft");
    EXPECT_FALSE (entry.hasProperty (ids::typesID));

    ASSERT_EQ (library.duplicatePatchFiles.size(), 1u);
    // Either of the two equal files may become the entry, so only the common start of their names
    // is checked.
    EXPECT_TRUE (library.duplicatePatchFiles[0].getFileName().startsWith ("Glass Pad"));
    ASSERT_EQ (library.invalidPatchFiles.size(), 1u);
    EXPECT_EQ (library.invalidPatchFiles[0].getFileName(), "No Collection.xml");

    // The library file was written, without any selection.
    library.selectPatch (entry[ids::pathID].toString(), false);
    ASSERT_TRUE (library.writeToFile());
    // The selection mark sits on the live entry, so the file is read back to show that the mark
    // was left out when writing.
    const auto stored = KV_GzipHandler::getValueTreeFromFile (libraryFile);
    ASSERT_EQ (stored.getNumChildren(), 1);
    EXPECT_FALSE (stored.getChild (0).hasProperty (ids::selectedID));
}

TEST_F (LibraryTest, ARescanFollowsNoLinkBackIntoAFolderItReadAndKeepsTheShortestPath)
{
    // Two links to "." hung the rescan (and with it a fresh installation's first start).
    writePatch (factory, "Init", "Factory");
    const auto deep = factory.getChildFile ("Pads/Warm");
    ASSERT_TRUE (deep.createDirectory());
    writePatch (deep, "Glass", "Factory");
    // Each target is relative to the folder holding the link. "a" and "b" point at factory itself,
    // giving endless paths such as a/b/a/b, "up" climbs from Pads/Warm back to factory, and "Near"
    // is a second, shorter way to the same folder.
    for (const auto& [link, target] : { std::pair { "a", "." }, std::pair { "b", "." }, std::pair { "Pads/Warm/up", "../.." },
                                        std::pair { "Near", "Pads/Warm" } })
        ASSERT_EQ (::symlink (target, factory.getChildFile (link).getFullPathName().toRawUTF8()), 0) << link;

    rescan();

    juce::StringArray paths;
    for (const auto& entry : library.mdLib)
        paths.add (juce::File (entry[ids::pathID].toString()).getRelativePathFrom (factory));
    // Glass.xml can be reached through Pads/Warm and through Near. One folder beats two, so the
    // Near path is kept. The comparison also fixes the order of the entries.
    EXPECT_EQ (paths, (juce::StringArray { "Init.xml", "Near/Glass.xml" }));
    EXPECT_TRUE (library.duplicatePatchFiles.empty()) << "a file reached twice is one file";
    EXPECT_TRUE (library.invalidPatchFiles.empty());
}

TEST_F (LibraryTest, RescanConcurrencyTheLiveLibraryChangesOnlyOnTheMessageThread)
{
    for (int i = 0; i < 5; ++i)
        writePatch (factory, "Patch " + juce::String (i), "Factory");

    // Tree listeners are called synchronously on the thread that makes the change, so asking for
    // the current thread in the callback tells where the library was modified.
    struct ThreadRecorder : juce::ValueTree::Listener
    {
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { record(); }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { record(); }
        void record()
        {
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                ++offThread;
        }
        std::atomic<int> offThread { 0 };
    } recorder;
    library.mdLib.addListener (&recorder);

    struct Progress : kelvra::TaskProgress
    {
        bool shouldExit() const override { return false; }
        void requestExit() override {}
        void setProgress (double p) override { last = p; }
        // Atomic because the worker writes it while the test's thread owns the object.
        std::atomic<double> last { 0.0 };
    } progress;

    std::atomic<bool> done { false };
    std::thread task (
        [&]
        {
            juce::Array<juce::File> files;
            std::function<bool (juce::File)> noSkip;
            library.rescanFromPatchFiles (&progress, files, noSkip);
            done = true;
        });

    // The test runs on the message thread, where the tree changes have to be made, so it must keep
    // dispatching while the worker runs. Joining first would block the very thread the rescan
    // needs.
    EXPECT_TRUE (torvane::test::MessagePump::runUntil ([&] { return done.load(); }, 10000));
    task.join();
    // The recorder is local and goes away before the library, so it has to be taken off the tree
    // here.
    library.mdLib.removeListener (&recorder);

    EXPECT_EQ (library.mdLib.getNumChildren(), 5);
    EXPECT_EQ (recorder.offThread.load(), 0);
    EXPECT_DOUBLE_EQ (progress.last.load(), 1.0);
}

TEST_F (LibraryTest, ACancelledRescanKeepsWhatItReadAndWritesTheFile)
{
    for (int i = 0; i < 6; ++i)
        writePatch (factory, "Patch " + juce::String (i), "Factory");

    // Asks to stop from the third progress report on. With six patches on disk the rescan reads
    // one, reports, and repeats until calls is 3, which leaves three entries. A plain int is
    // enough, since this rescan runs on the test's own thread.
    struct CancelAfter : kelvra::TaskProgress
    {
        bool shouldExit() const override { return calls >= 3; }
        void requestExit() override {}
        void setProgress (double) override { ++calls; }
        int calls = 0;
    } progress;

    juce::Array<juce::File> files;
    std::function<bool (juce::File)> noSkip;
    library.rescanFromPatchFiles (&progress, files, noSkip);

    EXPECT_EQ (library.mdLib.getNumChildren(), 3);
    // The partial result is saved as well, so the file and the live library agree after a cancel.
    EXPECT_EQ (KV_GzipHandler::getValueTreeFromFile (libraryFile).getNumChildren(), 3);
}

TEST_F (LibraryTest, SkippedFilesAreNotRead)
{
    writePatch (factory, "Keep", "Factory");
    writePatch (factory, "Legacy", "Factory");

    juce::Array<juce::File> files;
    // Returning true leaves the file out. It is then listed in skippedPatchFiles instead of
    // vanishing without notice.
    std::function<bool (juce::File)> skip = [] (juce::File f) { return f.getFileName() == "Legacy.xml"; };
    library.rescanFromPatchFiles (nullptr, files, skip);

    EXPECT_EQ (library.mdLib.getNumChildren(), 1);
    ASSERT_EQ (library.skippedPatchFiles.size(), 1u);
    EXPECT_EQ (library.skippedPatchFiles[0].getFileName(), "Legacy.xml");
}

//======================================================================================================
TEST_F (LibraryTest, SelectingIsOneUndoableTransactionThatOnlySelectionsReport)
{
    const auto a = writePatch (factory, "A", "Factory").getFullPathName();
    const auto b = writePatch (factory, "B", "Factory").getFullPathName();
    rescan();
    // Starts from an empty history, so canUndo below answers for selectPatch alone.
    undoManager.clearUndoHistory();

    // A path without an entry must neither open a transaction nor reach the listener, even though
    // the second argument asks for a report.
    library.selectPatch (home.getFolder().getChildFile ("unknown.xml").getFullPathName(), true);
    EXPECT_FALSE (undoManager.canUndo());
    EXPECT_TRUE (listener.selected.isEmpty());

    library.selectPatch (a, true);
    EXPECT_EQ (listener.selected, juce::StringArray { a });

    library.selectPatch (b, false); // a host state restore: marked, not loaded
    EXPECT_EQ (listener.selected.size(), 1);
    EXPECT_TRUE ((bool) library.mdLib.getChildWithProperty (ids::pathID, b)[ids::selectedID]);
    // Selection is exclusive: marking B also clears the mark on A.
    EXPECT_FALSE ((bool) library.mdLib.getChildWithProperty (ids::pathID, a)[ids::selectedID]);

    // One undo takes back both changes of the last selection, clearing B and marking A again. The
    // return to A is reported as a selection, so A now appears twice, although selecting B was
    // silent.
    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (listener.selected, (juce::StringArray { a, a }));

    // Marks and edits on an entry load nothing.
    auto entry = library.mdLib.getChildWithProperty (ids::pathID, a);
    // The number 1 and the strings "1" and "yes" all convert to true in JUCE. A listener that
    // looked at the new value without checking which property changed would load the patch on any
    // of these edits.
    entry.setProperty (ids::favID, 1, nullptr);
    entry.setProperty (ids::alphaID, 1, nullptr);
    entry.setProperty (ids::nameID, "1", nullptr);
    entry.setProperty (ids::categoryID, "yes", nullptr);
    EXPECT_EQ (listener.selected.size(), 2);
}

TEST_F (LibraryTest, ScanAndAddPatchAddsAndSelectsASavedFile)
{
    rescan();
    auto file = writePatch (user, "Saved", "Mine");

    // A single call does the work of a rescan for one file: it adds the entry, then selects it,
    // and both steps are reported with the full path.
    library.scanAndAddPatch (file);
    ASSERT_EQ (library.mdLib.getNumChildren(), 1);
    EXPECT_EQ (listener.added, juce::StringArray { file.getFullPathName() });
    EXPECT_EQ (listener.selected, juce::StringArray { file.getFullPathName() });
}

TEST_F (LibraryTest, LoadingTheLibraryFileDropsEntriesOfDeletedFilesOnce)
{
    writePatch (factory, "Stays", "Factory");
    const auto gone = writePatch (factory, "Goes", "Factory");
    rescan();
    ASSERT_TRUE (gone.deleteFile());

    // Loading compares the stored entries with the disk. The one whose file is gone is dropped and
    // the shorter library is written back at once.
    library.populateVTFromFile();
    EXPECT_EQ (library.mdLib.getNumChildren(), 1);
    EXPECT_EQ (KV_GzipHandler::getValueTreeFromFile (libraryFile).getNumChildren(), 1);

    // Backdating the file makes a rewrite visible, since writing would set the current time. The
    // second load has nothing to drop and must leave the file alone. Months count from 0 in
    // juce::Time, so this is the first of January.
    const auto earlier = juce::Time (2000, 0, 1, 0, 0);
    ASSERT_TRUE (libraryFile.setLastModificationTime (earlier));
    library.populateVTFromFile();
    EXPECT_EQ (library.mdLib.getNumChildren(), 1);
    EXPECT_EQ (libraryFile.getLastModificationTime(), earlier);
}

TEST_F (LibraryTest, RemovingTrashesFilesAndKeepsEntriesOfMissingFiles)
{
    const auto a = writePatch (user, "A", "Mine");
    const auto b = writePatch (user, "B", "Mine");
    const auto c = writePatch (user, "C", "Other");
    rescan();

    ASSERT_TRUE (c.deleteFile());
    // With the file already gone the call still succeeds, but the entry stays and no removal is
    // reported.
    EXPECT_TRUE (library.removePatch (c.getFullPathName(), true, true));
    EXPECT_EQ (library.mdLib.getNumChildren(), 3);
    EXPECT_EQ (listener.removed, 0);

    EXPECT_TRUE (library.deleteCollection ("Mine"));
    EXPECT_EQ (library.mdLib.getNumChildren(), 1);
    // Two entries went, yet there is one report: deleting a collection notifies once for the whole
    // group and not once per patch.
    EXPECT_EQ (listener.removed, 1);
    EXPECT_FALSE (a.exists());
    EXPECT_FALSE (b.exists());
    // The desktop trash layout keeps the file itself under files and a matching .trashinfo record
    // under info. Both are needed for a file manager to restore it.
    EXPECT_TRUE (home.getFolder().getChildFile ("data/Trash/files/A.xml").existsAsFile());
    EXPECT_TRUE (home.getFolder().getChildFile ("data/Trash/info/B.xml.trashinfo").existsAsFile());
}

TEST_F (LibraryTest, AFailedTrashIsReportedAndKeepsTheEntry)
{
    const auto a = writePatch (user, "A", "Mine");
    rescan();

    // The trash cannot be created: its parent is a file.
    home.getFolder().getChildFile ("data").createDirectory();
    ASSERT_TRUE (home.getFolder().getChildFile ("data/Trash").replaceWithText ("in the way"));

    // The entry goes only after its file has been trashed. When that fails, file, entry and
    // listener stay as they were and false tells the caller.
    EXPECT_FALSE (library.removePatch (a.getFullPathName(), true, true));
    EXPECT_TRUE (a.existsAsFile());
    EXPECT_EQ (library.mdLib.getNumChildren(), 1);
    EXPECT_EQ (listener.removed, 0);
}

//======================================================================================================
TEST_F (LibraryTest, ExportAndImportCarryACollectionToAnotherInstallation)
{
    const auto a = writePatch (factory, "Pad 1.5", "Travel");
    const auto b = writePatch (factory, "Pad 1.7", "Travel");
    const auto c = writePatch (factory, "Lead", "Travel");
    const auto deleted = writePatch (factory, "Deleted", "Travel");
    ASSERT_TRUE (deleted.deleteFile());

    // The deleted file stays in the export list on purpose: the export leaves it out and still
    // succeeds, so four paths give three patches.
    library.exportPaths = { a.getFullPathName(), deleted.getFullPathName(), b.getFullPathName(), c.getFullPathName() };
    const auto collectionFile = home.getFolder().getChildFile ("Travel.cpt2");
    ASSERT_TRUE (library.writeExportFile (collectionFile));

    const auto stored = KV_GzipHandler::getValueTreeFromFile (collectionFile);
    EXPECT_EQ (stored.getType(), MDL_Manager::FileID);
    EXPECT_EQ (stored.getPropertyName (0).toString(), "name");
    EXPECT_EQ (stored["name"].toString(), "Travel");
    EXPECT_EQ (stored["instrument"].toString(), "Torvane");
    EXPECT_EQ (stored.getNumChildren(), 3);

    // Another installation: empty library, empty user folder.
    ASSERT_TRUE (factory.deleteRecursively() && factory.createDirectory());
    rescan();

    int imported = 0, invalid = 0, duplicates = 0;
    EXPECT_EQ (library.importCollectionFile (nullptr, collectionFile, imported, invalid, duplicates), MDL_Manager::importDone);
    EXPECT_EQ (imported, 3);
    EXPECT_EQ (invalid, 0);
    EXPECT_EQ (duplicates, 0);
    EXPECT_EQ (fileNames (user), (juce::StringArray { "Lead.xml", "Pad 1.5.xml", "Pad 1.7.xml" }));

    // Once scanned, the collection is known and a second import writes nothing.
    rescan();
    imported = 0;
    EXPECT_EQ (library.importCollectionFile (nullptr, collectionFile, imported, invalid, duplicates),
               MDL_Manager::collectionExists);
    EXPECT_EQ (imported, 0);
}

TEST_F (LibraryTest, ImportNeverWritesOutsideTheUserFolderNorOverAnExistingPatch)
{
    juce::ValueTree collection (MDL_Manager::FileID);
    collection.setProperty ("name", "Hostile", nullptr).setProperty ("instrument", "Torvane", nullptr);
    // Five of these names can't become files. "Taken" meets a file already in the user folder, and
    // "Good" comes twice, so its second copy meets the first.
    for (const auto* name : { "../x", "a/b", "", ".", "..", "Good", "Taken", "Good" })
        collection.appendChild (makePatch (name, "Hostile"), nullptr);
    auto noData = makePatch ("No Data", "Hostile");
    noData.removeChild (noData.getChildWithName (ids::paramDataID), nullptr);
    collection.appendChild (noData, nullptr);
    // Neither would ever show in the library.
    juce::ValueTree otherRoot ("preset");
    otherRoot.copyPropertiesAndChildrenFrom (makePatch ("Other Root", "Hostile"), nullptr);
    collection.appendChild (otherRoot, nullptr);
    collection.appendChild (makePatch ("Foreign", "Hostile", "Another Synth"), nullptr);

    const auto existing = writePatch (user, "Taken", "Someone Else's");
    const auto existingText = existing.loadFileAsString();
    // This patch lives in factory, so no file in the user folder stands in its way; only the
    // library entry with the same name and collection marks it as a duplicate. Its collection
    // differs from the imported one's name, because a known name would end the import with
    // collectionExists.
    writePatch (factory, "Known", "Hostile Twin");
    rescan();
    collection.appendChild (makePatch ("Known", "Hostile Twin"), nullptr);

    const auto file = home.getFolder().getChildFile ("Hostile.cpt2");
    ASSERT_TRUE (KV_GzipHandler::writeValueTreeToFile (collection, file));

    int imported = 0, invalid = 0, duplicates = 0;
    // Refused patches don't fail the import. Each of the twelve children is counted once: 1
    // imported, 8 invalid and 3 duplicates.
    EXPECT_EQ (library.importCollectionFile (nullptr, file, imported, invalid, duplicates), MDL_Manager::importDone);
    EXPECT_EQ (imported, 1);
    EXPECT_EQ (invalid, 8); // five hostile names, the patch without parameters, another root, another instrument
    EXPECT_EQ (duplicates, 3); // the existing file, the second "Good" and the library's "Known"
    EXPECT_EQ (fileNames (user), (juce::StringArray { "Good.xml", "Taken.xml" }));
    EXPECT_EQ (existing.loadFileAsString(), existingText);
    EXPECT_FALSE (home.getFolder().getChildFile ("x.xml").exists());
    EXPECT_FALSE (user.getChildFile ("a").exists());
    // "../x" taken literally would land here, one level above the user folder. Only the collection
    // file may be found.
    EXPECT_EQ (fileNames (home.getFolder()), juce::StringArray { "Hostile.cpt2" });
}

TEST_F (LibraryTest, ImportRejectsForeignAndBrokenFiles)
{
    // Each maker gets the path to fill or, for "missing", leaves it alone. Plain XML has the right
    // root but is not compressed, and "other root" is compressed with the wrong root; both count
    // as unreadable.
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
        int expected;
    };

    const std::vector<Case> cases {
        { "missing", [] (const juce::File&) {}, MDL_Manager::unreadableFile },
        { "empty", [] (const juce::File& f) { f.replaceWithText (""); }, MDL_Manager::unreadableFile },
        { "plain xml", [] (const juce::File& f) { f.replaceWithText (juce::ValueTree (MDL_Manager::FileID).toXmlString()); },
          MDL_Manager::unreadableFile },
        { "other root", [] (const juce::File& f) { KV_GzipHandler::writeValueTreeToFile (juce::ValueTree ("MD_LIB"), f); },
          MDL_Manager::unreadableFile },
        { "other instrument",
          [] (const juce::File& f)
          {
              KV_GzipHandler::writeValueTreeToFile (juce::ValueTree (MDL_Manager::FileID)
                                                        .setProperty ("name", "X", nullptr)
                                                        .setProperty ("instrument", "Other", nullptr),
                                                    f);
          },
          MDL_Manager::otherInstrument },
    };

    // Records whether the import asked for the task to end, which it must do on a refusal too, or
    // a progress display would stay open. A fresh object for each case keeps one result from
    // hiding the next.
    struct Progress : kelvra::TaskProgress
    {
        bool shouldExit() const override { return exitRequested; }
        void requestExit() override { exitRequested = true; }
        void setProgress (double) override {}
        bool exitRequested = false;
    };

    for (const auto& c : cases)
    {
        const auto file = home.getFolder().getChildFile (juce::String (c.what) + ".cpt2");
        c.make (file);
        Progress progress;
        int imported = 0, invalid = 0, duplicates = 0;
        EXPECT_EQ (library.importCollectionFile (&progress, file, imported, invalid, duplicates), c.expected) << c.what;
        EXPECT_TRUE (progress.exitRequested) << c.what;
    }

    // No user folder to write into, nor one to be made: a file sits where it belongs.
    const auto file = home.getFolder().getChildFile ("Fine.cpt2");
    KV_GzipHandler::writeValueTreeToFile (juce::ValueTree (MDL_Manager::FileID)
                                              .setProperty ("name", "Fine", nullptr)
                                              .setProperty ("instrument", "Torvane", nullptr),
                                          file);
    ASSERT_TRUE (user.deleteRecursively());
    // A file in the folder's place also defeats an attempt to create the folder, so the import has
    // to stop before writing.
    ASSERT_TRUE (user.replaceWithText ("not a folder"));
    int imported = 0, invalid = 0, duplicates = 0;
    EXPECT_EQ (library.importCollectionFile (nullptr, file, imported, invalid, duplicates), MDL_Manager::noUserDirectory);
}

TEST_F (LibraryTest, AFailedPatchWriteLeavesTheOldFile)
{
    const auto file = writePatch (user, "Keeper", "Mine");
    const auto before = file.loadFileAsString();

    // An invalid tree is refused before the target is touched, so the old patch keeps its text.
    EXPECT_FALSE (library.writePatchToFile (juce::ValueTree(), file));
    EXPECT_EQ (file.loadFileAsString(), before);

    // A folder occupying the file's name makes the write fail. It must be reported and must not be
    // solved by replacing the folder.
    ASSERT_TRUE (user.getChildFile ("Folder.xml").createDirectory());
    EXPECT_FALSE (library.writePatchToFile (makePatch ("Folder", "Mine"), user.getChildFile ("Folder.xml")));
    EXPECT_TRUE (user.getChildFile ("Folder.xml").isDirectory());

    // The library file too: a failed write is reported and the previous library stays readable.
    rescan();
    ASSERT_EQ (KV_GzipHandler::getValueTreeFromFile (libraryFile).getNumChildren(), 1);
    ASSERT_TRUE (libraryFile.deleteFile() && libraryFile.createDirectory());
    EXPECT_FALSE (library.writeToFile());
}

TEST_F (LibraryTest, ImportCountsAPatchThatDoesNotReadBackAsInvalidAndLeavesNoFile)
{
    // Each tree is taken verbatim by the writer and refused by every reader.
    struct Case
    {
        const char* what;
        // Receives a handle to the patch, so the change reaches the tree put into the collection.
        // The cases place a name that XML does not allow on a metadata attribute, a child tag, a
        // parameter attribute and the root.
        std::function<void (juce::ValueTree&)> spoil;
    };
    const std::vector<Case> cases {
        { "metadata property 'a b'",
          [] (juce::ValueTree& p) { p.getChildWithName (ids::metaDataID).setProperty ("a b", 1, nullptr); } },
        { "child 'a b'",
          [] (juce::ValueTree& p) { p.getChildWithName (ids::paramDataID).appendChild (juce::ValueTree ("a b"), nullptr); } },
        { "child 'PA!RAM'",
          [] (juce::ValueTree& p) { p.getChildWithName (ids::paramDataID).appendChild (juce::ValueTree ("PA!RAM"), nullptr); } },
        { "parameter property 'PA!RAM'",
          [] (juce::ValueTree& p) { p.getChildWithName (ids::paramDataID).getChild (0).setProperty ("PA!RAM", 0.5, nullptr); } },
        { "root property 'x<y'", [] (juce::ValueTree& p) { p.setProperty ("x<y", 1, nullptr); } },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree collection (MDL_Manager::FileID);
        collection.setProperty ("name", "Spoilt", nullptr).setProperty ("instrument", "Torvane", nullptr);
        auto spoilt = makePatch ("Spoilt", "Spoilt");
        c.spoil (spoilt);
        collection.appendChild (spoilt, nullptr);
        // Follows the spoilt patch in the collection, so its arrival shows that one bad patch does
        // not stop the rest.
        collection.appendChild (makePatch ("Fine", "Spoilt"), nullptr);
        const auto file = home.getFolder().getChildFile ("Spoilt.cpt2");
        ASSERT_TRUE (KV_GzipHandler::writeValueTreeToFile (collection, file));

        int imported = 0, invalid = 0, duplicates = 0;
        EXPECT_EQ (library.importCollectionFile (nullptr, file, imported, invalid, duplicates), MDL_Manager::importDone)
            << c.what;
        EXPECT_EQ (imported, 1) << c.what;
        EXPECT_EQ (invalid, 1) << c.what;
        EXPECT_EQ (library.importWriteFailures, 0) << c.what << ": written, but no patch";
        EXPECT_EQ (fileNames (user), juce::StringArray { "Fine.xml" }) << c.what << ": nothing else, no temporary either";

        // What was imported is what a rescan lists.
        rescan();
        EXPECT_EQ (library.mdLib.getNumChildren(), 1) << c.what;
        EXPECT_TRUE (library.invalidPatchFiles.empty()) << c.what;
        // Clears the disk and then the entries for the next case. Without the rescan, "Spoilt"
        // would be a known collection and the next import would end with collectionExists.
        ASSERT_TRUE (user.deleteRecursively() && user.createDirectory());
        rescan();
    }
}

TEST (CollectionNames, FollowThePatchNamesRules)
{
    for (const auto* bad :
         { "", "   ", ".", "..", "../x", "a/b", "a\\b", ".hidden", "x:y", "a|b", "a\nb", "a\rb", "a\x01z", "a\x7fz" })
    {
        EXPECT_FALSE (MDL_Manager::isUsableCollectionName (bad)) << bad;
        // Ties the two checks together, so that a rule changed for patch names alone shows up
        // here.
        EXPECT_EQ (MDL_Manager::isUsableCollectionName (bad), MDL_Manager::isUsablePatchName (bad)) << bad;
    }
    for (const auto* good : { "Factory", "User", "Pads 2 (Warm)", "Pad v1.5", "Ünïcode" })
        EXPECT_TRUE (MDL_Manager::isUsableCollectionName (juce::CharPointer_UTF8 (good))) << good;

    // An exported file's proposed name is a plain file name whatever the collection's name holds.
    const juce::File desktop ("/home/someone/Desktop");
    struct Case
    {
        const char* collection;
        const char* fileName;
    };
    for (const auto& c :
         { Case { "Travel", "Travel" }, Case { "../../etc/x", "_.._etc_x" }, Case { "a/b", "a_b" }, Case { "/abs", "_abs" },
           Case { "a\nb", "a_b" }, Case { ".hidden", "hidden" }, Case { "..", "Collection" }, Case { "", "Collection" },
           Case { " \t ", "_" }, Case { "Pad v1.5", "Pad v1.5" } })
    {
        const auto name = MDL_Manager::getCollectionFileName (c.collection);
        EXPECT_EQ (name, c.fileName) << c.collection;
        EXPECT_TRUE (MDL_Manager::isUsablePatchName (name)) << c.collection;
        // getChildFile would climb on ".." and jump to an absolute path on a leading slash.
        // Staying directly inside the folder proves that the name holds neither.
        EXPECT_EQ (desktop.getChildFile (name).getParentDirectory(), desktop) << c.collection;
    }
}

TEST_F (LibraryTest, APatchWhoseCollectionBreaksTheRulesIsInvalidForRescanAndImport)
{
    const juce::StringArray hostile { "../x", "a/b", "Two\nLines", "Bell\x07", ".hidden", "   ", "x|y" };
    juce::ValueTree collection (MDL_Manager::FileID);
    collection.setProperty ("name", "Mixed", nullptr).setProperty ("instrument", "Torvane", nullptr);
    // The patch names are all usable, so the collection value is the only reason for a refusal.
    // The same values go to disk for the rescan and into the collection for the import, which must
    // judge them alike.
    for (int i = 0; i < hostile.size(); ++i)
    {
        writePatch (factory, "Patch " + juce::String (i), hostile[i]);
        collection.appendChild (makePatch ("Imported " + juce::String (i), hostile[i]), nullptr);
    }
    writePatch (factory, "Fine", "Mixed");
    collection.appendChild (makePatch ("Imported fine", "Mixed"), nullptr);

    rescan();
    EXPECT_EQ (library.mdLib.getNumChildren(), 1);
    EXPECT_EQ (library.invalidPatchFiles.size(), static_cast<size_t> (hostile.size()));

    const auto file = home.getFolder().getChildFile ("Mixed.cpt2");
    ASSERT_TRUE (KV_GzipHandler::writeValueTreeToFile (collection, file));
    int imported = 0, invalid = 0, duplicates = 0;
    // "Fine" made the collection "Mixed" known to the library. Its file and entry have to go
    // first, or the import would stop at collectionExists without looking at a single patch.
    ASSERT_TRUE (factory.deleteRecursively() && factory.createDirectory());
    rescan();
    EXPECT_EQ (library.importCollectionFile (nullptr, file, imported, invalid, duplicates), MDL_Manager::importDone);
    EXPECT_EQ (imported, 1);
    EXPECT_EQ (invalid, hostile.size());
    EXPECT_EQ (fileNames (user), juce::StringArray { "Imported fine.xml" });
}
