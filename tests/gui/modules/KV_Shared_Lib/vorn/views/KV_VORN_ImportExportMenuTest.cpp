/*
 * Drives the import/export panel with simulated mouse clicks and checks the list rows, the alerts
 * shown and the files left on disk. Each test calls buildMenu first, since the panel does not
 * exist before it. File choosers are answered by the services object of the fixture, which also
 * records the requests and the trash moves. A click on a row sets the collection that the export
 * and delete buttons then act on. Import results arrive through a callback that fills a list of
 * summaries, and refusals arrive as alerts.
 */
#include "PatchLibraryFixture.h"

#include <KV_Shared_Lib/utils/KV_GzipHandler.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_ImportExportMenu.h>

namespace
{
namespace ids = kelvra::vorn::Identifiers;
using torvane::test::MessagePump;

/** The import/export panel beside the library panel of the fixture, in the same window. */
struct ImportExport : torvane::test::PatchLibraryFixture
{
    // Null until buildMenu runs, because the panel needs the library that build creates.
    std::unique_ptr<kelvra::vorn::ImportExportMenu> menu;
    juce::File outFolder = home.getFolder().getChildFile ("Out");
    // One entry per finished import, as "imported invalid duplicates", so "3 0 0" means three
    // patches written and none refused.
    juce::StringArray summaries;

    // Members are destroyed in reverse order, so the summaries would go before the menu whose
    // callback writes to them. Resetting here makes the menu go first, while the fixture is still
    // whole.
    ~ImportExport() override { menu.reset(); }

    // Must run once at the start of a test. The library is built first because the menu takes a
    // pointer to it, and the list is filled last, when the panel already has its look and feel and
    // its size.
    void buildMenu (std::vector<torvane::test::FixturePatch> patches = torvane::test::libraryFixturePatches())
    {
        build (std::move (patches));
        outFolder.createDirectory();
        menu = std::make_unique<kelvra::vorn::ImportExportMenu> (&library(),
                                                                 kelvra::SharedPointerHandle<kelvra::gui::AlertManager> (alerts));
        // The services and the look and feel are plain pointers to fixture objects, set before
        // lookAndFeelApplied and before the first click that could need them.
        menu->platformServices = &services;
        menu->browserLookAndFeel = &lookAndFeel;
        menu->lookAndFeelApplied();
        menu->onImportFinished = [this] (int imported, int invalid, int duplicates)
        { summaries.add (juce::String (imported) + " " + juce::String (invalid) + " " + juce::String (duplicates)); };
        window.addAndMakeVisible (*menu);
        menu->setBounds (0, 0, 600, 500);
        menu->populateList();
    }

    // Collection names in tree order. clickExportRow uses a position in this array as the row
    // number, so the tree and the list must keep the same order.
    juce::StringArray rows() const
    {
        juce::StringArray result;
        for (const auto& row : menu->exportTree)
            result.add (row[ids::ListDataID].toString());
        return result;
    }

    // A name that is not listed gives row -1, so tests pass only collections they expect to be
    // there.
    void clickExportRow (const juce::String& collection) { clickRow (menu->exportList, rows().indexOf (collection)); }

    /** Imports `file` through the "Import" button and waits for the alert task and its completion. */
    void importFile (const juce::File& file)
    {
        // Taken before the click, so that the summary of an earlier import cannot end the wait
        // below.
        const auto summariesBefore = summaries.size();
        answerAndClick (menu->importButton, file);
        ASSERT_TRUE (MessagePump::runUntil (
            [&]
            {
                // A refused import calls no completion, so an "ERROR" alert ends the wait as well.
                // An error alert still open from an earlier step would end it at once, which is
                // why callers close theirs before importing again.
                auto* top = torvane::test::topAlert (*alerts);
                return summaries.size() > summariesBefore || (top != nullptr && top->getTitle() == "ERROR");
            },
            5000));
    }

    // Writes a collection file by hand, so a test can choose a name, instrument or patch that an
    // export would not give. A tree node has one parent at a time. The local collection is
    // released on return, which frees the patches to be used in another call.
    static juce::File writeCollection (const juce::File& file, const juce::String& name, const juce::String& instrument,
                                       std::initializer_list<juce::ValueTree> patches)
    {
        juce::ValueTree collection (kelvra::vorn::MDL_Manager::FileID);
        collection.setProperty ("name", name, nullptr).setProperty ("instrument", instrument, nullptr);
        for (const auto& patch : patches)
            collection.appendChild (patch, nullptr);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE (KV_GzipHandler::writeValueTreeToFile (collection, file));
        return file;
    }
};
} // namespace

TEST_F (ImportExport, ListsCollectionsOnceInLibraryOrder)
{
    buildMenu();
    // Several patches share a collection, so the expected rows are the distinct names in the order
    // the library first mentions them.
    juce::StringArray expected;
    for (const auto& entry : library().mdLib)
        expected.addIfNotAlreadyThere (entry[ids::collectionID].toString());
    EXPECT_EQ (rows(), expected);
    EXPECT_EQ (rows().size(), 3);
    EXPECT_TRUE (menu->selectedCollection.isEmpty());
}

TEST_F (ImportExport, ExportWritesTheLiveExistingPatchesUnderTheTypedNameWithTheCollectionExtension)
{
    buildMenu();
    // A patch whose file went since the last scan is left out.
    ASSERT_TRUE (factoryFolder.getChildFile ("Glass Pad.xml").deleteFile());

    clickExportRow ("Factory A");
    // The typed extension is replaced, not extended: "x.txt" becomes "x.kvtnCol", and the
    // collection inside takes the name "x" from the file instead of "Factory A".
    answerAndClick (menu->exportButton, outFolder.getChildFile ("x.txt"));

    ASSERT_FALSE (services.requests.empty());
    EXPECT_EQ (services.requests.back().title, "Export your collection: Factory A");
    EXPECT_EQ (services.requests.back().start.getFileName(), "Factory A");
    EXPECT_FALSE (outFolder.getChildFile ("x.txt").exists());
    const auto written = KV_GzipHandler::getValueTreeFromFile (outFolder.getChildFile ("x.kvtnCol"));
    ASSERT_TRUE (written.hasType ("KELVRA_COLLECTION"));
    EXPECT_EQ (written["name"].toString(), "x");
    EXPECT_EQ (written["instrument"].toString(), "Torvane");
    juce::StringArray names;
    for (const auto& patch : written)
        names.add (patch.getChildWithName (ids::metaDataID)[ids::nameID].toString());
    // Sorted so that the check does not depend on the order in which patches are written.
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ("Sub Bass", "Warm Pad"));
}

TEST_F (ImportExport, ExportProposesAPlainFileOnTheDesktopWhateverTheCollectionIsNamed)
{
    buildMenu();
    // An older library may hold any collection name; no part of it may steer where the file goes.
    const juce::String hostile ("../../etc/x\ny");
    // Added straight to the library tree, since the point is a name that is already stored. The
    // list has to be populated again to show it.
    library().mdLib.appendChild (
        juce::ValueTree (ids::MdlChildID)
            .setProperty (ids::nameID, "Odd", nullptr)
            .setProperty (ids::collectionID, hostile, nullptr)
            .setProperty (ids::pathID, factoryFolder.getChildFile ("Odd.xml").getFullPathName(), nullptr),
        nullptr);
    menu->populateList();

    clickExportRow (hostile);
    // An empty file stands for a cancelled chooser. The request is still recorded, and its start
    // location is what this test examines.
    answerAndClick (menu->exportButton, juce::File());

    ASSERT_FALSE (services.requests.empty());
    const auto start = services.requests.back().start;
    EXPECT_EQ (start.getParentDirectory(), juce::File::getSpecialLocation (juce::File::userDesktopDirectory));
    // Both kinds of separator are replaced: the three slashes and the line break turn into
    // underscores, and the two leading dots are dropped, so "../../etc/x\ny" gives "_.._etc_x_y".
    EXPECT_EQ (start.getFileName(), "_.._etc_x_y");
}

TEST_F (ImportExport, ExportNeedsASelectedRowButNotFromTheCollectionColumn)
{
    buildMenu();
    press (menu->exportButton);
    EXPECT_EQ (topMessage(), "ERROR: Please select a collection from the list.");
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Close"));

    // A click below the rows deselects but keeps the collection for "Delete".
    clickExportRow ("Factory B");
    // Five pixels above the bottom edge lies below the three rows, so the click hits the empty
    // part of the list.
    mouse->click (mouse->at (menu->exportList, { 20, menu->exportList.getHeight() - 5 }));
    mouse->pause();
    EXPECT_EQ (menu->exportList.getNumSelectedRows(), 0);
    press (menu->exportButton);
    EXPECT_EQ (topMessage(), "ERROR: Please select a collection from the list.");
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Close"));
    // Delete works from the remembered collection and not from the selected row, so it still asks
    // its question although the export was just refused.
    press (menu->deleteButton);
    EXPECT_EQ (topMessage(), "WARNING: Move the selected collection to the trash?\nThis action cannot be undone.");
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Cancel"));

    menu->populateList();
    // Routes the export request of the panel's own collection list to this menu. The callback
    // names the collection itself, so no row of the export list has to be selected.
    menu->connectExportOf (panel->collectionList);
    services.scriptedFiles.push_back (outFolder.getChildFile ("Popup"));
    panel->collectionList.onExportCollection ("User");
    ASSERT_TRUE (MessagePump::runUntil ([&] { return outFolder.getChildFile ("Popup.kvtnCol").existsAsFile(); }));
    EXPECT_EQ (KV_GzipHandler::getValueTreeFromFile (outFolder.getChildFile ("Popup.kvtnCol")).getNumChildren(), 4);
}

TEST_F (ImportExport, AFailedOrCancelledExportSaysSoOrNothing)
{
    buildMenu();
    clickExportRow ("Factory A");
    // A cancelled chooser is not a failure and must leave no alert behind.
    answerAndClick (menu->exportButton, {});
    EXPECT_EQ (alerts->getNumAlerts(), 0);

    // A file where the folder should be: the write cannot succeed.
    const auto notAFolder = outFolder.getChildFile ("plain");
    // With a plain file called "plain", the path "plain/y" has no folder to be created in, so the
    // failure does not depend on access rights.
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    answerAndClick (menu->exportButton, notAFolder.getChildFile ("y"));
    EXPECT_EQ (topMessage(), "ERROR: Could not write the collection file.");
}

TEST_F (ImportExport, AnExportNeverReplacesAFileTheChooserDidNotAskAbout)
{
    buildMenu();
    const auto existing = outFolder.getChildFile ("Keep.kvtnCol");
    ASSERT_TRUE (existing.replaceWithText ("mine"));

    clickExportRow ("Factory A");
    // The chooser was asked about "Keep", which does not exist. The extension is added afterwards
    // and leads to "Keep.kvtnCol", so the menu itself has to refuse the overwrite.
    answerAndClick (menu->exportButton, outFolder.getChildFile ("Keep"));

    EXPECT_EQ (topMessage(), "ERROR: A file named 'Keep.kvtnCol' already exists in this folder.\nPlease choose another name");
    EXPECT_EQ (existing.loadFileAsString(), "mine");
}

TEST_F (ImportExport, DeleteAsksThenTrashesTheCollectionAndRebuilds)
{
    buildMenu();
    // Makes the trash of the test services really remove the files, so that the rebuilt library no
    // longer finds them.
    services.trashRemovesFiles = true;
    clickExportRow ("Factory B");
    press (menu->deleteButton);
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Delete"));

    EXPECT_EQ (services.trashed.size(), 4);
    EXPECT_FALSE (factoryFolder.getChildFile ("Acid Bass.xml").exists());
    EXPECT_EQ (rows().indexOf ("Factory B"), -1);
    // The remembered collection must be cleared too, or a second press on Delete would act on a
    // collection that is gone.
    EXPECT_TRUE (menu->selectedCollection.isEmpty());
    EXPECT_EQ (rowOf (panel->collectionList, "Factory B"), -1);
    EXPECT_FALSE (patchNames().contains ("Acid Bass"));
}

TEST_F (ImportExport, ADeleteWhoseTrashMovesFailKeepsThePatchesAndSaysSo)
{
    buildMenu();
    // The trash now reports failure, so the patches stay in the library and both lists keep their
    // "User" row.
    services.trashSucceeds = false;
    clickExportRow ("User");
    press (menu->deleteButton);
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Delete"));

    EXPECT_TRUE (topMessage().startsWith ("ERROR: Could not move the file to the trash.\n"));
    EXPECT_TRUE (topMessage().contains ("Twice.xml"));
    EXPECT_NE (rows().indexOf ("User"), -1);
    EXPECT_NE (rowOf (panel->collectionList, "User"), -1);
}

TEST_F (ImportExport, AnExportedCollectionImportsIntoTheUserFolder)
{
    buildMenu();
    clickExportRow ("Factory A");
    answerAndClick (menu->exportButton, outFolder.getChildFile ("Again"));
    ASSERT_TRUE (outFolder.getChildFile ("Again.kvtnCol").existsAsFile());

    // The library must not hold the patches any more, or they come back as duplicates.
    services.trashRemovesFiles = true;
    clickExportRow ("Factory A");
    press (menu->deleteButton);
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Delete"));

    // Files written under the earlier ".cpt2" extension import the same way.
    const auto earlier = outFolder.getChildFile ("Again.cpt2");
    // Only the extension changes and the content stays as exported, which shows that the import
    // does not depend on the new extension.
    ASSERT_TRUE (outFolder.getChildFile ("Again.kvtnCol").moveFileTo (earlier));
    importFile (earlier);
    ASSERT_FALSE (services.requests.empty());
    EXPECT_EQ (services.requests.back().title, "Import a collection");
    EXPECT_EQ (services.requests.back().patterns, "*.kvtnCol;*.cpt2");
    EXPECT_EQ (summaries, juce::StringArray ("3 0 0"));
    EXPECT_TRUE (userFolder.getChildFile ("Glass Pad.xml").existsAsFile());
}

TEST_F (ImportExport, RefusedImportsShowTheirAlertAndWriteNothing)
{
    buildMenu();
    // Counted through subfolders as well, so a patch written anywhere below the user folder would
    // show up in the comparison at the end.
    const auto filesBefore = userFolder.findChildFiles (juce::File::findFiles, true).size();
    const auto patch = torvane::test::makePatch ("Fresh", "Fresh");

    // A directory list without the user folder, swapped in for the case that needs an import with
    // nowhere to write.
    juce::Array<juce::File> onlyFactory { factoryFolder };
    struct Case
    {
        juce::File file;
        juce::String expected;
        bool withoutUserFolder = false;
    } cases[] = {
        { writeCollection (outFolder.getChildFile ("other.kvtnCol"), "Other", "Other Synth", { patch }),
          "ERROR: The imported file belongs to a different instrument: Other Synth" },
        { outFolder.getChildFile ("bad.kvtnCol"), "ERROR: The imported file is corrupted and cannot be read." },
        { writeCollection (outFolder.getChildFile ("fresh.kvtnCol"), "Fresh", "Torvane", { patch }),
          "ERROR: Could not place the imported patches in User Directory.\nPlease add a valid User Directory location and "
          "re-attempt the import.",
          true },
        { writeCollection (outFolder.getChildFile ("exists.kvtnCol"), "Factory B", "Torvane", { patch }),
          "ERROR: A collection already exists with the name: Factory B\nTo avoid overwriting patches, please rename or remove the "
          "existing collection and try importing again." },
    };
    // The table above only names this file. It has to be written before the loop imports it.
    ASSERT_TRUE (outFolder.getChildFile ("bad.kvtnCol").replaceWithText ("not a collection"));

    auto* directories = library().patchDirectories;
    for (const auto& test : cases)
    {
        library().patchDirectories = test.withoutUserFolder ? &onlyFactory : directories;
        importFile (test.file);
        EXPECT_EQ (topMessage(), test.expected) << test.file.getFileName();
        ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Close"));
    }
    // The replacement list is local to this test while the library outlives it, so the original
    // pointer must be back before the test returns.
    library().patchDirectories = directories;
    // A refused import must not report completion, not even with zero counts.
    EXPECT_TRUE (summaries.isEmpty());
    EXPECT_EQ (userFolder.findChildFiles (juce::File::findFiles, true).size(), filesBefore);
}

TEST_F (ImportExport, APartlyRefusedImportReportsOnlyWhatWasWritten)
{
    buildMenu();
    // A name that would leave the user folder and a name already taken there are refused.
    const auto file =
        writeCollection (outFolder.getChildFile ("mixed.kvtnCol"), "Mixed", "Torvane",
                         { torvane::test::makePatch ("Good One", "Mixed"), torvane::test::makePatch ("../Escape", "Mixed"),
                           torvane::test::makePatch ("Twice", "Mixed") });
    importFile (file);
    ASSERT_EQ (summaries.size(), 1);
    // Only the first number is fixed here: one patch written. The split of the two refusals
    // between invalid and duplicate is left open.
    EXPECT_TRUE (summaries[0].startsWith ("1 ")) << summaries[0];
    EXPECT_TRUE (userFolder.getChildFile ("Good One.xml").existsAsFile());
    // From the user folder, "../Escape" would lead one folder up, so that is where a stray file is
    // looked for.
    EXPECT_FALSE (home.getFolder().getChildFile ("Escape.xml").exists());
}
