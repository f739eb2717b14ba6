/*
 * Drives the browser's editing actions end to end: saving, quick saving, marking, renaming,
 * importing and loading the init patch. The fixture writes patch files, builds the library and
 * puts a browser with fake desktop services in the window. A test then sets the save panel's
 * ivtTree or calls the browser, answers alerts by button text, and compares three places that have
 * to agree: the file on disk, the library entry and the visible row. Some work is posted to the
 * message loop or runs in an alert task, so tests pump messages or call waitForTasks before they
 * look.
 */
#include "PatchLibraryFixture.h"
#include <support/ScopedFileSizeLimit.h>

#include <KV_Shared_Lib/vorn/views/KV_VORN_BottomBar.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_DirectoryMenu.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_MetadataDisplay.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_PatchBrowser.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_SaveMenu.h>

namespace
{
namespace ids = kelvra::vorn::Identifiers;
using torvane::test::MessagePump;
using Browser = kelvra::vorn::PatchBrowser<kelvra::vorn::PatchLibrary, kelvra::vorn::BottomBar, kelvra::vorn::MetadataDisplay,
                                           kelvra::vorn::DirectoryMenu, kelvra::vorn::SaveMenu>;

/** The whole browser with its real views over the library fixture's patches; choosers answer from the
    fake desktop services, alerts are read and clicked as the user would. */
struct BrowserEdits : torvane::test::PatchLibraryFixture
{
    // Null until makeBrowser has run. The helpers below dereference it without a check, so a test
    // calls makeBrowser first.
    std::unique_ptr<Browser> browser;

    // The browser holds a pointer to the fixture's services and a reference to its manager, so it
    // is destroyed while the base fixture still has them.
    ~BrowserEdits() override { browser.reset(); }

    // Builds the library from the given patches and puts a browser over it. Files a test wants
    // listed from the start have to be on disk before this call.
    void makeBrowser (std::vector<torvane::test::FixturePatch> patches = torvane::test::libraryFixturePatches())
    {
        build (patches);
        // The inherited mouse and panel are dropped before the browser takes their place; a new
        // mouse is made at the end, once the browser is in the window.
        mouse.reset();
        panel.reset();
        browser = std::make_unique<Browser> (*patchManager, 0);
        // Set before a test can trigger anything, so that no action opens a real file chooser.
        browser->setPlatformServices (&services);
        browser->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*browser);
        mouse = std::make_unique<torvane::test::SyntheticMouse> (window);
    }

    kelvra::gui::AlertManager& browserAlerts() const { return *browser->alertManager; }

    kelvra::gui::AlertWithButtons* topButtons() const
    {
        // The cast gives null for an alert of another kind as well as for no alert at all, and
        // callers treat both alike.
        return dynamic_cast<kelvra::gui::AlertWithButtons*> (torvane::test::topAlert (browserAlerts()));
    }

    /** The title and message of the newest alert, "none" without one. */
    juce::String alertText() const
    {
        // An alert without buttons, such as a progress display, therefore reads "none" too.
        auto* alert = topButtons();
        return alert == nullptr ? juce::String ("none") : alert->getTitle() + " | " + alert->getMessage();
    }

    // Clicks the last button of the newest alert until none with buttons is left. If a click does
    // not succeed the loop stops, because the same alert would otherwise come up forever.
    void closeAlerts()
    {
        while (topButtons() != nullptr && topButtons()->getNumButtons() > 0)
            if (! torvane::test::clickAlertButton (browserAlerts(),
                                                   topButtons()->getButton (topButtons()->getNumButtons() - 1)->getButtonText()))
                break;
    }

    /** Loads a library patch as a click on its row would. */
    void load (const juce::String& name)
    {
        library().selectPatch (pathOf (name), true);
        // Selecting a row does not finish the load at once, so messages run briefly before the
        // current file is compared.
        MessagePump::run (20);
        // A failed assertion returns from this helper and not from the test that called it; the
        // test is marked failed but runs on.
        ASSERT_EQ (patchManager->getCurrentPatchFile().getFullPathName(), pathOf (name));
    }

    // Finds a library entry by patch name. The result is a handle on the library's own data, or an
    // invalid tree when nothing matches, which is how tests check that a patch is missing.
    juce::ValueTree entry (const juce::String& name) { return library().mdLib.getChildWithProperty (ids::nameID, name); }

    juce::ValueTree row (const juce::String& name)
    {
        // Looks in the list as currently shown, so a patch that is filtered out gives an invalid
        // tree even though entry would find it.
        return browser->library.patchList.listTree.getChildWithProperty (ids::ListDataID, name);
    }

    // Reads the metadata element back from disk. It is copied because the parsed document dies on
    // return. A file that does not parse gives null; one that does must have a metadata child.
    static std::unique_ptr<juce::XmlElement> metadataOf (const juce::File& file)
    {
        auto xml = juce::XmlDocument::parse (file);
        return xml != nullptr ? std::make_unique<juce::XmlElement> (*xml->getChildByName ("metadata")) : nullptr;
    }

    /** Waits for the alert tasks (rescans, renames) to end; a browser must not go while one runs. */
    bool waitForTasks()
    {
        // True while one of the alerts, not just the newest, is a task with its own thread.
        const auto running = [this]
        {
            for (int i = 0; i < browserAlerts().getNumAlerts(); ++i)
                if (dynamic_cast<kelvra::gui::AlertWithThread*> (browserAlerts().getAlert (i)) != nullptr)
                    return true;
            return false;
        };
        // Returns false if a task is still running when the time limit is up, so tests assert or
        // expect the result.
        return MessagePump::runUntil ([&] { return ! running(); }, 10000);
    }

    // Counts files of every type directly in the folder and does not look into subfolders.
    int filesIn (const juce::File& folder) const { return folder.findChildFiles (juce::File::findFiles, false, "*").size(); }
};
} // namespace

//======================================================================================================
TEST_F (BrowserEdits, SaveAsRefusesBadInputInOrderAndAsksForTheFileOtherwise)
{
    makeBrowser();
    load ("Lead 10");
    auto& ivt = browser->saveMenu.ivtTree;

    // Each row would also fail a later check or a more general one, which fixes the order. The
    // first has a bad name as well, yet gets the location warning; the third names an existing
    // patch, but being the current one it gets the Quick Save hint.
    const struct
    {
        const char* label;
        bool validLocation;
        const char* name;
        const char* collection;
        juce::String expected;
    } cases[] = {
        { "no location, whatever the name", false, "Bad:Name", "User", "WARNING | Invalid save location!" },
        { "a colon", true, "Bad:Name", "User",
          "WARNING | Use of invalid character detected in patch name. Please edit your patch name." },
        { "the current patch itself", true, "Lead 10", "User",
          "WARNING | This patch already exists. To overwrite a patch, please Ctrl-click on the save button/icon to Quick Save" },
        { "another patch", true, "Sub Bass", "Factory A",
          "WARNING | A patch with name 'Sub Bass' already exists in the Collection 'Factory A'.\nPlease choose another name" },
    };
    for (const auto& c : cases)
    {
        // A default constructed File has an empty path and serves as the invalid location.
        browser->saveMenu.saveLocation = c.validLocation ? userFolder : juce::File();
        ivt.setProperty (ids::nameID, c.name, nullptr).setProperty (ids::collectionID, c.collection, nullptr);
        browser->doSaveAs();
        // A refusal comes back within the call itself, so the alert can be read without pumping
        // messages.
        EXPECT_EQ (alertText(), c.expected) << c.label;
        closeAlerts();
    }
    EXPECT_TRUE (services.requests.empty()) << "no refused save asks for a file";
}

TEST_F (BrowserEdits, AChooserAnswerElsewhereMovesTheLocationAndNamesThePatch)
{
    makeBrowser();
    // Lies under the test's home folder but is not one of the patch directories, which is what
    // brings up the question at the end.
    const auto elsewhere = home.getFolder().getChildFile ("Elsewhere");
    elsewhere.createDirectory();
    auto& ivt = browser->saveMenu.ivtTree;
    browser->saveMenu.saveLocation = userFolder;
    ivt.setProperty (ids::nameID, "Fresh", nullptr)
        .setProperty (ids::collectionID, "User", nullptr)
        .setProperty ("types0", "Warm", nullptr)
        .setProperty ("types1", "Wide", nullptr);

    // The answer is queued before the save, because the fake services take it when the chooser is
    // asked for.
    services.scriptedFiles.push_back (elsewhere.getChildFile ("Chosen.xml"));
    browser->doSaveAs();
    // The warning about the unknown folder is the last visible effect of the save, so once it is
    // up the file and the location can be checked.
    ASSERT_TRUE (MessagePump::runUntil ([&] { return topButtons() != nullptr; }));

    ASSERT_EQ (services.requests.size(), 1u);
    EXPECT_EQ (services.requests[0].title, "Save Patch");
    EXPECT_EQ (services.requests[0].patterns, "*.xml");
    // The chooser starts at the save location with the typed name and no extension.
    EXPECT_EQ (services.requests[0].start, userFolder.getChildFile ("Fresh"));

    EXPECT_EQ (browser->saveMenu.saveLocation, elsewhere);
    MessagePump::run (20);
    EXPECT_EQ (browser->directoryMenu.saveLocationLabel.getText(), "Save Location: " + elsewhere.getFullPathName());
    // The name chosen in the dialog replaces "Fresh" in the save panel as well as in the file.
    EXPECT_EQ (ivt[ids::nameID].toString(), "Chosen");
    const auto saved = metadataOf (elsewhere.getChildFile ("Chosen.xml"));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("name"), "Chosen");
    // The numbered properties are joined into one attribute with a comma after each entry, so
    // types0 and types1 become "Warm,Wide," with a trailing comma.
    EXPECT_EQ (saved->getStringAttribute ("types"), "Warm,Wide,");

    // The folder is none of the patch directories: the user is offered to add it.
    EXPECT_EQ (alertText(), "WARNING | " + kelvra::vorn::PatchEdits::unknownDirectoryMessage);
    ASSERT_TRUE (torvane::test::clickAlertButton (browserAlerts(), "Yes"));
    EXPECT_TRUE (patchManager->directories.contains (elsewhere));
    // Adding the folder may start a rescan, and it must end before the browser is destroyed.
    EXPECT_TRUE (waitForTasks());
}

TEST_F (BrowserEdits, AFileNameTypedInTheChooserGetsTheNameCheck)
{
    makeBrowser();
    const auto elsewhere = home.getFolder().getChildFile ("Elsewhere");
    elsewhere.createDirectory();
    browser->saveMenu.saveLocation = userFolder;
    // Goes through the name field instead of the tree, so the later check of nameID also shows
    // that the field feeds the tree.
    browser->saveMenu.nameBar.setText ("Fresh", true);

    // "Fresh" passes the first name check; the bad name enters with the chooser's answer and needs
    // a second check after it.
    services.scriptedFiles.push_back (elsewhere.getChildFile ("Bad:Name.xml"));
    browser->doSaveAs();
    ASSERT_TRUE (MessagePump::runUntil ([&] { return topButtons() != nullptr; }));

    EXPECT_EQ (alertText(), "WARNING | Use of invalid character detected in patch name. Please edit your patch name.");
    EXPECT_EQ (browser->saveMenu.ivtTree[ids::nameID].toString(), "Fresh");
    // The refusal comes before anything is written.
    EXPECT_EQ (filesIn (elsewhere), 0);
    EXPECT_EQ (browser->saveMenu.saveLocation, elsewhere) << "the folder was chosen all the same";
}

TEST_F (BrowserEdits, ANameAnsweredWithoutTheExtensionNeverReplacesAnotherFile)
{
    makeBrowser();
    auto& ivt = browser->saveMenu.ivtTree;

    // Another collection's patch and a file that is no patch: the chooser asked about neither.
    for (const auto* name : { "Jane Keys", "Not A Patch" })
    {
        const auto existing = userFolder.getChildFile (juce::String (name) + ".xml");
        const auto before = existing.loadFileAsString();
        // Set again on each pass, because a chooser answer may change the location and the name.
        browser->saveMenu.saveLocation = userFolder;
        ivt.setProperty (ids::nameID, "Fresh", nullptr).setProperty (ids::collectionID, "Mine", nullptr);

        // The answer has no ".xml", so it names a path that does not exist, while the file that
        // would be written does.
        services.scriptedFiles.push_back (userFolder.getChildFile (name));
        browser->doSaveAs();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return topButtons() != nullptr; })) << name;

        EXPECT_EQ (alertText(), "WARNING | " + kelvra::vorn::PatchEdits::existingFileMessage (existing)) << name;
        // Comparing the full text catches a file that was rewritten, not just one that was
        // removed.
        EXPECT_EQ (existing.loadFileAsString(), before) << name;
        closeAlerts();
    }
}

TEST_F (BrowserEdits, QuickSaveChecksTheNameAsksOnceWhenHiddenAndKeepsTheUsersSelections)
{
    makeBrowser();
    auto& ivt = browser->saveMenu.ivtTree;

    // Without a current file it is a save as.
    browser->saveMenu.saveLocation = userFolder;
    ivt.setProperty (ids::nameID, "Fresh", nullptr).setProperty (ids::collectionID, "User", nullptr);
    browser->doQuickSave();
    MessagePump::run (20);
    // One chooser request shows that the quick save took the save as path.
    EXPECT_EQ (services.requests.size(), 1u);

    load ("Lead 10");
    // Quick save overwrites the current file, so a name that no longer matches the loaded patch is
    // refused instead of renaming it.
    ivt.setProperty (ids::nameID, "Renamed", nullptr);
    browser->doQuickSave();
    EXPECT_EQ (alertText(),
               "WARNING | Could not overwrite file.\nThe current patch 'Lead 10' does not match 'Renamed'\nIf you "
               "want to create a new patch, press Save without the Ctrl key.");
    closeAlerts();

    ivt.setProperty (ids::nameID, "Lead 10", nullptr).setProperty (ids::notesID, "Quick", nullptr);
    // Sets a filter away from its default, so that a list reset by the save would show up in the
    // selections below.
    clickRow (browser->library.categoryList, "Lead");
    const auto file = userFolder.getChildFile ("Lead 10.xml");
    browser->doQuickSave();
    EXPECT_EQ (alertText(), "WARNING | " + kelvra::vorn::PatchEdits::quickSaveQuestion);
    // Answers yes and turns the question off, which the second quick save depends on.
    ASSERT_TRUE (torvane::test::clickAlertButton (browserAlerts(), "OK & Hide"));
    EXPECT_EQ (metadataOf (file)->getStringAttribute ("notes"), "Quick");

    EXPECT_EQ (selectedTexts (browser->library.collectionList), juce::StringArray ("ALL"));
    EXPECT_EQ (selectedTexts (browser->library.categoryList), juce::StringArray ("Lead"));

    const auto userFiles = filesIn (userFolder);
    ivt.setProperty (ids::notesID, "Again", nullptr);
    browser->doQuickSave();
    EXPECT_EQ (alertText(), "none") << "hidden: no question any more";
    EXPECT_EQ (metadataOf (file)->getStringAttribute ("notes"), "Again");
    EXPECT_EQ (filesIn (userFolder), userFiles) << "written over, no new file";
}

//======================================================================================================
TEST_F (BrowserEdits, AHeartReachesFileLibraryRowsAndSavePanelButNotTheCurrentPatch)
{
    // The patches go into the user folder because marks on factory patches are kept in the library
    // and not written to their files.
    makeBrowser (torvane::test::inUserFolder (torvane::test::libraryFixturePatches()));
    load ("Lead 10");
    const auto file = userFolder.getChildFile ("Glass Pad.xml");

    // Setting the property on the visible row is enough: the list listens to its tree and passes
    // the change on.
    row ("Glass Pad").setProperty (ids::favID, true, nullptr); // the heart's click
    EXPECT_EQ (metadataOf (file)->getStringAttribute ("favourite"), "1");
    EXPECT_TRUE ((bool) entry ("Glass Pad")[ids::favID]);
    // The filtered collection is a list of its own and is looked up by path, so it has to be
    // updated separately from the library entry.
    EXPECT_TRUE (
        (bool) browser->library.collectionFiltered.getChildWithProperty (ids::pathID, file.getFullPathName())[ids::favID]);
    // The save panel takes on the mark of the patch that was clicked, although Lead 10 is the
    // loaded one; the loaded patch itself keeps "0".
    EXPECT_TRUE ((bool) browser->saveMenu.ivtTree[ids::favID]);
    EXPECT_EQ (patchManager->getCurrentPatch().getChildWithName (ids::metaDataID)[ids::favID].toString(), "0");

    // Alpha -1 removes the mark everywhere.
    browser->setPatchAlphaState (-1, row ("Warm Pad"));
    // The property is removed altogether and not stored as -1, so the checks ask whether it
    // exists.
    EXPECT_FALSE (entry ("Warm Pad").hasProperty (ids::alphaID));
    EXPECT_FALSE (row ("Warm Pad").hasProperty (ids::alphaID));
    EXPECT_FALSE (browser->saveMenu.ivtTree.hasProperty (ids::alphaID));
}

TEST_F (BrowserEdits, AMarkThatCannotBeWrittenChangesNothingAndSaysSo)
{
    // The name alone is 240 characters, so the patch cannot fit into the 64 byte limit set below.
    const auto longName = juce::String::repeatedString ("r", 240);
    const auto file = userFolder.getChildFile (longName + ".xml");
    {
        // The stream closes at the end of this block, so the whole file is on disk before
        // makeBrowser builds the library from the folder.
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        makeFixturePatch ({ longName, "Factory A", "Pad", "Warm", "Soft" }).createXml()->writeTo (stream);
    }
    makeBrowser();
    const auto before = file.loadFileAsString();
    ASSERT_TRUE (row (longName).isValid());

    {
        // A full disk: the patch no longer fits.
        const torvane::test::ScopedFileSizeLimit fullDisk (64);
        row (longName).setProperty (ids::favID, true, nullptr);
    }
    EXPECT_EQ (alertText(), "ERROR | Could not write the patch file.");
    // The old content must survive complete, so a failed write may not leave a shortened file
    // behind.
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (entry (longName)[ids::favID].toString(), "0");
    EXPECT_EQ (row (longName)[ids::favID].toString(), "0") << "the heart goes back";
}

//======================================================================================================
TEST_F (BrowserEdits, RenamingAPatchWritesTheTypedNameAndLoadsIt)
{
    auto patches = torvane::test::libraryFixturePatches();
    // The file name differs from the patch name here, so a rename has to work from the path and
    // cannot derive the old file from the name.
    patches.push_back ({ "Old Stem", "User", "Bass", "Dark", "Hard", "0", -1, "Torvane", "", true, "old_stem_v2" });
    makeBrowser (torvane::test::inUserFolder (patches));
    const auto folderFiles = filesIn (userFolder);

    // A plain rename, one where the file is named differently from its patch, and one that changes
    // nothing but upper and lower case and must not count as a clash with itself.
    const struct
    {
        const char* from;
        const char* to;
        juce::File before, after;
    } cases[] = {
        { "Sub Bass", "Lead", userFolder.getChildFile ("Sub Bass.xml"), userFolder.getChildFile ("Lead.xml") },
        { "Old Stem", "New Name", userFolder.getChildFile ("old_stem_v2.xml"), userFolder.getChildFile ("New Name.xml") },
        { "Glass Pad", "GLASS PAD", userFolder.getChildFile ("Glass Pad.xml"), userFolder.getChildFile ("GLASS PAD.xml") },
    };
    for (const auto& c : cases)
    {
        const auto folder = c.before.getParentDirectory().getFullPathName();
        // The new path comes first and the old one second. The new one is put together from the
        // folder and the typed name, as the patch list would pass it.
        browser->renamePatch (folder + "/" + c.to + ".xml", c.before.getFullPathName());
        EXPECT_EQ (alertText(), "none") << c.to;
        EXPECT_TRUE (c.after.existsAsFile()) << c.to;
        EXPECT_FALSE (c.before.existsAsFile()) << c.to;
        EXPECT_EQ (metadataOf (c.after)->getStringAttribute ("name"), c.to);
        // The library has to list the patch under its new name and path, not just the disk.
        EXPECT_EQ (pathOf (c.to), c.after.getFullPathName());
        MessagePump::run (20);
        EXPECT_EQ (patchManager->getCurrentPatchFile(), c.after) << "loaded";
        EXPECT_EQ (selectedTexts (browser->library.patchList), juce::StringArray (c.to)) << "selected";
    }
    // The same number of files as before shows that no old or temporary file was left by the three
    // renames.
    EXPECT_EQ (filesIn (userFolder), folderFiles);
}

TEST_F (BrowserEdits, ARenameToATakenNameChangesNothing)
{
    makeBrowser (torvane::test::inUserFolder (torvane::test::libraryFixturePatches()));
    const auto sub = userFolder.getChildFile ("Sub Bass.xml");
    const auto acid = userFolder.getChildFile ("Acid Bass.xml");
    const auto subText = sub.loadFileAsString();
    const auto acidText = acid.loadFileAsString();

    // Covers an exact clash, a clash that differs in case alone, one with a patch listed in the
    // same collection, and a name with a forbidden character.
    const struct
    {
        const char* typed;
        juce::String expected;
    } cases[] = {
        // Acid Bass is another collection's patch: only its file stands in the way.
        { "Acid Bass",
          "WARNING | A patch with name 'Acid Bass' already exists in the Collection 'Factory A'.\nPlease choose another name" },
        { "acid bass",
          "WARNING | A patch with name 'acid bass' already exists in the Collection 'Factory A'.\nPlease choose another name" },
        { "Glass Pad",
          "WARNING | A patch with name 'Glass Pad' already exists in the Collection 'Factory A'.\nPlease choose another name" },
        { "Bad:Name", "WARNING | Use of invalid character detected in patch name. Please edit your patch name." },
    };
    for (const auto& c : cases)
    {
        browser->renamePatch (userFolder.getFullPathName() + "/" + c.typed + ".xml", sub.getFullPathName());
        EXPECT_EQ (alertText(), c.expected) << c.typed;
        closeAlerts();
        // Neither the patch being renamed nor the one in the way may change, and the library still
        // has to point to the old path.
        EXPECT_EQ (sub.loadFileAsString(), subText) << c.typed;
        EXPECT_EQ (acid.loadFileAsString(), acidText) << c.typed;
        EXPECT_EQ (pathOf ("Sub Bass"), sub.getFullPathName()) << c.typed;
    }
}

//======================================================================================================
TEST_F (BrowserEdits, ACollectionRenameRewritesItsFilesInPlaceAndSelectsTheNewRow)
{
    makeBrowser (torvane::test::inUserFolder (torvane::test::libraryFixturePatches()));
    const auto before = filesIn (userFolder);
    // The new name comes first and the old one second.
    browser->renameCollection ("Vintage", "Factory B");
    // The files are rewritten in an alert task, so nothing is compared until it has ended; the
    // pump after it lets the lists refresh.
    ASSERT_TRUE (waitForTasks());
    MessagePump::run (20);

    // Files are rewritten where they are, with no copies or removals, so the count stays the same.
    EXPECT_EQ (filesIn (userFolder), before);
    for (const auto* name : { "Acid Bass", "Brass Stab", "Lead 9", "Rim Shot" })
    {
        EXPECT_EQ (metadataOf (userFolder.getChildFile (juce::String (name) + ".xml"))->getStringAttribute ("collection"),
                   "Vintage")
            << name;
        EXPECT_EQ (entry (name)[ids::collectionID].toString(), "Vintage") << name;
    }
    EXPECT_FALSE (texts (browser->library.collectionList).contains ("Factory B"));
    EXPECT_EQ (selectedTexts (browser->library.collectionList), juce::StringArray ("Vintage"));
    // The state stores the selection as an array of row numbers. It must hold the new row, since
    // the list order can change with the name.
    const auto stored = (*browser->perInstanceState)[ids::CollectionListboxID];
    ASSERT_TRUE (stored.isArray());
    EXPECT_EQ ((int) stored[0], rowOf (browser->library.collectionList, "Vintage"));
}

TEST_F (BrowserEdits, ACollectionRenameOfNothingStillWritesAndRefreshes)
{
    makeBrowser();
    const auto names = texts (browser->library.collectionList);

    // Spaces alone count as an empty name.
    browser->renameCollection ("   ", "Factory B");
    browser->renameCollection ("Factory B", "Factory B");
    EXPECT_EQ (browserAlerts().getNumAlerts(), 0) << "an empty or unchanged name does nothing";

    // With the library file gone, finding it again after the rename proves that it was written,
    // even though no patch was touched.
    library().libraryFile.deleteFile();
    // No patch uses the old name, so the task has nothing to rewrite but still has to finish
    // normally.
    browser->renameCollection ("Empty New", "Nobody Uses This");
    ASSERT_TRUE (waitForTasks());
    MessagePump::run (20);
    EXPECT_TRUE (library().libraryFile.existsAsFile());
    EXPECT_EQ (texts (browser->library.collectionList), names);
}

TEST_F (BrowserEdits, ACollectionRenameToANameNoPatchCouldHaveIsRefused)
{
    makeBrowser (torvane::test::inUserFolder (torvane::test::libraryFixturePatches()));
    const auto acid = userFolder.getChildFile ("Acid Bass.xml");
    const auto before = acid.loadFileAsString();

    // Path separators, a step up to the parent folder, a leading dot, a reserved character and a
    // line break.
    for (const auto* bad : { "a/b", "../x", ".hidden", "x|y", "Two\nLines" })
    {
        browser->renameCollection (juce::Identifier (bad), "Factory B");
        EXPECT_EQ (alertText(),
                   "WARNING | Invalid collection name. Please do not start it with a dot or use any of \\ / : * ? \" < "
                   "> | or control characters.")
            << bad;
        closeAlerts();
        EXPECT_EQ (acid.loadFileAsString(), before) << bad;
        EXPECT_EQ (entry ("Acid Bass")[ids::collectionID].toString(), "Factory B") << bad;
    }
}

//======================================================================================================
TEST_F (BrowserEdits, TheImportSummaryRescansWhenClosed)
{
    makeBrowser();
    // The third number is the count of duplicates, here 2. With no valid patch the first line says
    // so instead of giving a count.
    browser->showImportAlert (0, 0, 2);
    EXPECT_EQ (alertText(),
               "WARNING | No valid patches found.\n0 invalid patches found.\n2 duplicate patches found.\nInvalid and "
               "Duplicate patches have not been imported.");
    // A file the library does not list yet: the rescan finds it (a fast rescan may end before its
    // progress alert could be seen, so the test looks at what it did).
    const auto added = factoryFolder.getChildFile ("Imported 1.xml");
    // A manager without a library is enough to write a file; the browser's own library learns
    // nothing of it until the rescan.
    ASSERT_TRUE (kelvra::vorn::MDL_Manager (nullptr, {})
                     .writePatchToFile (makeFixturePatch ({ "Imported 1", "Factory A", "", "", "" }), added));
    // Makes sure that the entry found at the end comes from the rescan.
    ASSERT_FALSE (entry ("Imported 1").isValid());

    ASSERT_TRUE (torvane::test::clickAlertButton (browserAlerts(), "Close"));
    EXPECT_TRUE (waitForTasks());
    EXPECT_TRUE (entry ("Imported 1").isValid()) << "closing it rescans the library";
}

TEST_F (BrowserEdits, TheInitPatchLoadsOnlyWhenTheLibraryHasIt)
{
    makeBrowser();
    load ("Lead 10");
    // Gives the failed attempts something they could disturb: a filter, a loaded patch and a
    // filled save panel.
    clickRow (browser->library.categoryList, "Lead");
    // Copied because ivtTree is a live handle and would otherwise be compared with itself.
    const auto ivtBefore = browser->saveMenu.ivtTree.createCopy();

    EXPECT_FALSE (browser->loadInitPatch());
    EXPECT_EQ (alertText(), "WARNING | " + kelvra::vorn::PatchEdits::initMissingMessage);
    closeAlerts();
    EXPECT_TRUE (browser->saveMenu.ivtTree.isEquivalentTo (ivtBefore));
    EXPECT_EQ (selectedTexts (browser->library.categoryList), juce::StringArray ("Lead"));
    EXPECT_EQ (patchManager->getCurrentPatchFile(), userFolder.getChildFile ("Lead 10.xml"));

    // A file the library does not list loads nothing either.
    auto init = factoryFolder.getChildFile ("Init.xml");
    ASSERT_TRUE (
        kelvra::vorn::MDL_Manager (nullptr, {}).writePatchToFile (makeFixturePatch ({ "Init", "Factory A", "", "", "" }), init));
    EXPECT_FALSE (browser->loadInitPatch());
    closeAlerts();

    // Adds the file to the library, which is the one thing that was missing for the load to
    // succeed.
    library().scanAndAddPatch (init);
    // Adding a patch may change what is loaded, so the test goes back to a patch other than Init
    // and the load below has something to change.
    load ("Lead 10");
    EXPECT_TRUE (browser->loadInitPatch());
    MessagePump::run (20);
    EXPECT_EQ (patchManager->getCurrentPatchFile(), init);
    // A successful load clears the filter, while the failed one above left "Lead" selected.
    EXPECT_EQ (selectedTexts (browser->library.categoryList), juce::StringArray ("ALL"));
    EXPECT_EQ (browser->saveMenu.ivtTree[ids::favID].toString(), "0");
    EXPECT_FALSE (browser->saveMenu.ivtTree.hasProperty (ids::alphaID));
}

//======================================================================================================
TEST_F (BrowserEdits, FactoryPatchesKeepTheirMarksInTheLibraryAndTheirFilesAsInstalled)
{
    makeBrowser();
    // Takes a snapshot of names and contents, subfolders included. It is sorted because the order
    // in which files are found is not fixed.
    const auto factoryBefore = [this]
    {
        juce::StringArray contents;
        for (const auto& file : factoryFolder.findChildFiles (juce::File::findFiles, true, "*"))
            contents.add (file.getFileName() + ":" + file.loadFileAsString());
        contents.sort (false);
        return contents;
    };
    const auto installed = factoryBefore();

    row ("Glass Pad").setProperty (ids::favID, true, nullptr); // the heart's click
    browser->setPatchAlphaState (-1, row ("Warm Pad"));
    EXPECT_EQ (alertText(), "none");
    EXPECT_TRUE ((bool) entry ("Glass Pad")[ids::favID]);
    EXPECT_TRUE ((bool) row ("Glass Pad")[ids::favID]);
    EXPECT_FALSE (entry ("Warm Pad").hasProperty (ids::alphaID));

    // A rescan reads the files, which never held the marks; the library keeps them, and its file too.
    juce::Array<juce::File> files;
    // An empty function means that no file is skipped. The rescan is called directly without a
    // task, so its result is there when it returns.
    std::function<bool (juce::File)> noSkip;
    library().rescanFromPatchFiles (nullptr, files, noSkip);
    EXPECT_TRUE ((bool) entry ("Glass Pad")[ids::favID]);
    EXPECT_FALSE (entry ("Warm Pad").hasProperty (ids::alphaID));
    EXPECT_EQ (entry ("Sub Bass")[ids::alphaID].toString(), "2") << "other patches keep the marks of their files";
    // Replaces what is in memory with the stored library, so the mark can only come from the file.
    library().populateVTFromFile();
    EXPECT_TRUE ((bool) entry ("Glass Pad")[ids::favID]) << "a restart reads the library file";

    // Loading a marked factory patch shows the library's marks (the header's heart reads the current patch).
    const auto currentMetadata = [this] { return patchManager->getCurrentPatch().getChildWithName (ids::metaDataID); };
    load ("Glass Pad");
    EXPECT_TRUE ((bool) currentMetadata()[ids::favID]);
    load ("Warm Pad");
    // The file of Warm Pad still holds its alpha mark; the library has to remember that it was
    // removed and not just that it has none.
    EXPECT_FALSE (currentMetadata().hasProperty (ids::alphaID)) << "a mark taken off stays off";
    load ("Sub Bass");
    EXPECT_EQ (currentMetadata()[ids::alphaID].toString(), "2") << "an unmarked patch shows its file's marks";

    // Renaming, deleting and quick-saving a factory patch leave its file alone.
    browser->renamePatch (factoryFolder.getFullPathName() + "/Renamed.xml", pathOf ("Sub Bass"));
    EXPECT_EQ (alertText(), "WARNING | " + kelvra::vorn::PatchEdits::protectedRenameMessage);
    closeAlerts();

    browser->library.patchList.selectRow (rowOf (browser->library.patchList, "Acid Bass"));
    browser->library.patchList.showListPopup();
    // Picks the entry in the popup shown a line earlier, and the selected row decides which patch
    // it acts on.
    ASSERT_TRUE (presenter.choose ("Delete Patch"));
    EXPECT_EQ (alertText(), "WARNING | " + kelvra::vorn::PatchEdits::protectedDeleteMessage);
    EXPECT_TRUE (entry ("Acid Bass").isValid());
    closeAlerts();

    load ("Brass Stab");
    browser->saveMenu.saveLocation = userFolder;
    // A copy may appear in the user folder here; the comparison below looks at the factory folder
    // alone.
    browser->doQuickSave();
    closeAlerts();

    EXPECT_EQ (factoryBefore(), installed);
}

TEST_F (BrowserEdits, QuickSaveOfAFactoryPatchSavesACopyUnderTheNextFreeName)
{
    makeBrowser();
    auto& ivt = browser->saveMenu.ivtTree;
    const auto factoryFile = juce::File (pathOf ("Brass Stab"));
    const auto installed = factoryFile.loadFileAsString();
    // A file of that name already in the user folder, which the library does not list, is not written over.
    const auto handPlaced = userFolder.getChildFile ("Brass Stab 3.xml");
    // The text is not a patch, so the library has no entry for it, and a free name has to be
    // checked on disk as well.
    ASSERT_TRUE (handPlaced.replaceWithText ("kept"));

    // The first pass takes 2. On the second pass 2 is used by the first copy and 3 by the hand
    // placed file, so the next free number is 4.
    for (const auto* expected : { "Brass Stab 2", "Brass Stab 4" })
    {
        // The copy becomes current after each save, so the factory patch is loaded again to make
        // the second pass start the same way.
        load ("Brass Stab");
        // Set after the load, which fills the save panel from the patch and would replace the
        // note.
        ivt.setProperty (ids::notesID, juce::String ("for ") + expected, nullptr);
        browser->doQuickSave();
        EXPECT_EQ (alertText(), "none") << expected;

        const auto copy = userFolder.getChildFile (juce::String (expected) + ".xml");
        ASSERT_TRUE (copy.existsAsFile()) << expected;
        const auto metadata = metadataOf (copy);
        EXPECT_EQ (metadata->getStringAttribute ("name"), expected);
        EXPECT_EQ (metadata->getStringAttribute ("collection"), "Factory B") << "a copy keeps everything but its name";
        EXPECT_EQ (metadata->getStringAttribute ("notes"), juce::String ("for ") + expected);
        EXPECT_EQ (patchManager->getCurrentPatchFile(), copy) << "the copy becomes the current patch";
        EXPECT_TRUE (entry (expected).isValid());
    }
    EXPECT_EQ (handPlaced.loadFileAsString(), "kept");
    EXPECT_EQ (factoryFile.loadFileAsString(), installed);

    // The copy is the user's own: its next quick save writes over it (once the save's own reload has run).
    MessagePump::run (20);
    const auto userFiles = filesIn (userFolder);
    ivt.setProperty (ids::notesID, "again", nullptr);
    browser->doQuickSave();
    // The question appears now because a file is about to be written over; saving a copy above
    // asked nothing.
    EXPECT_EQ (alertText(), "WARNING | " + kelvra::vorn::PatchEdits::quickSaveQuestion);
    ASSERT_TRUE (torvane::test::clickAlertButton (browserAlerts(), "OK"));
    EXPECT_EQ (metadataOf (userFolder.getChildFile ("Brass Stab 4.xml"))->getStringAttribute ("notes"), "again");
    EXPECT_EQ (filesIn (userFolder), userFiles);
}

TEST_F (BrowserEdits, AFreshUserFolderIsMadeForTheFirstSaveAndImport)
{
    makeBrowser();
    ASSERT_TRUE (userFolder.deleteRecursively());
    // The manager still names the folder although it is gone; the save has to create it.
    ASSERT_EQ (patchManager->getUserPatchDirectory(), userFolder);

    auto& ivt = browser->saveMenu.ivtTree;
    browser->saveMenu.saveLocation = userFolder;
    ivt.setProperty (ids::nameID, "First", nullptr).setProperty (ids::collectionID, "Mine", nullptr);
    services.scriptedFiles.push_back (userFolder.getChildFile ("First.xml"));
    browser->doSaveAs();
    // Waits for the file itself, since the chooser's answer can arrive through the message loop.
    ASSERT_TRUE (MessagePump::runUntil ([&] { return userFolder.getChildFile ("First.xml").existsAsFile(); }));
    EXPECT_EQ (alertText(), "none");

    // Export the collection, then import it into a user folder that is gone again.
    const auto collection = home.getFolder().getChildFile ("Mine.collection");
    library().exportPaths = { userFolder.getChildFile ("First.xml").getFullPathName() };
    ASSERT_TRUE (library().writeExportFile (collection));
    // Taken out of the library so that the import finds a new patch and not a duplicate.
    library().removePatch (userFolder.getChildFile ("First.xml").getFullPathName(), false, false);
    ASSERT_TRUE (userFolder.deleteRecursively());

    int imported = 0, invalid = 0, duplicates = 0;
    EXPECT_EQ (library().importCollectionFile (nullptr, collection, imported, invalid, duplicates),
               kelvra::vorn::MDL_Manager::importDone);
    EXPECT_EQ (imported, 1);
    EXPECT_TRUE (userFolder.getChildFile ("First.xml").existsAsFile());
}

TEST_F (BrowserEdits, AUserFolderThatCannotBeMadeIsNamedInOneLine)
{
    makeBrowser();
    ASSERT_TRUE (userFolder.deleteRecursively());
    // A plain file under the folder's name makes creating the folder fail.
    ASSERT_TRUE (userFolder.replaceWithText ("a file where the folder belongs"));
    browser->saveMenu.saveLocation = userFolder;
    browser->saveMenu.ivtTree.setProperty (ids::nameID, "First", nullptr);
    browser->doSaveAs();
    // The beginning of the message is compared and no more, since the text after the path is not
    // fixed here.
    EXPECT_TRUE (alertText().startsWith ("WARNING | Could not create the user patch folder '" + userFolder.getFullPathName()))
        << alertText();
    EXPECT_FALSE (alertText().containsChar ('\n'));
    EXPECT_TRUE (services.requests.empty()) << "no chooser opens for a folder that is not there";
    EXPECT_TRUE (userFolder.existsAsFile()) << "what stands in the folder's place is left alone";
}

TEST_F (BrowserEdits, ACollectionHoldingFactoryPatchesIsNeitherRenamedNorDeleted)
{
    makeBrowser();
    const auto files = [this] (const juce::File& folder)
    {
        juce::StringArray contents;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
            contents.add (file.getFileName() + ":" + file.loadFileAsString());
        contents.sort (false);
        return contents;
    };
    const auto installed = files (factoryFolder);

    browser->renameCollection ("Vintage", "Factory B");
    EXPECT_EQ (alertText(), "WARNING | " + kelvra::vorn::PatchEdits::protectedCollectionRenameMessage);
    closeAlerts();
    EXPECT_EQ (entry ("Acid Bass")[ids::collectionID].toString(), "Factory B");

    // The collection list's popup and the import/export panel's button both refuse before asking.
    auto& collections = browser->library.collectionList;
    collections.selectRow (rowOf (collections, "Factory A"));
    collections.showListPopup();
    // The refusal appears in place of the confirmation, so nothing has to be answered before it.
    ASSERT_TRUE (presenter.choose ("Delete"));
    EXPECT_EQ (alertText(), "WARNING | " + kelvra::vorn::PatchEdits::protectedCollectionDeleteMessage);
    closeAlerts();

    // Hides the fixture member of the same name for the rest of this test.
    auto& panel = browser->directoryMenu.importExportMenu;
    panel.populateList();
    // Set directly instead of clicking a row; the button acts on this name.
    panel.selectedCollection = "Factory B";
    panel.deleteButton.triggerClick();
    // The click is posted as a message, so the warning is not there until the loop has run.
    MessagePump::run (20);
    EXPECT_EQ (alertText(), "WARNING | " + kelvra::vorn::PatchEdits::protectedCollectionDeleteMessage);
    closeAlerts();

    EXPECT_TRUE (services.trashed.isEmpty());
    EXPECT_TRUE (entry ("Warm Pad").isValid());
    EXPECT_EQ (files (factoryFolder), installed);

    // A collection of the user's own patches is still the user's to delete.
    panel.selectedCollection = "User";
    panel.deleteButton.triggerClick();
    MessagePump::run (20);
    // Getting the question at all is the point: for the user's own patches the button asks instead
    // of refusing.
    EXPECT_EQ (alertText(), "WARNING | Move the selected collection to the trash?\nThis action cannot be undone.");
    closeAlerts();
}
