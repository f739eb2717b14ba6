/*
 * Runs the directory menu over a real patch library with temporary folders, scripted file choosers
 * and a synthetic mouse. buildMenu must come first in each test, since it creates the library, the
 * bottom bar and the menu and opens the menu. Edits go through the buttons into
 * patchManager->directories, and tests that change that array directly call update on the list to
 * show it. setOpened marks the state that compareChanges measures against on closing, and the
 * fixture counts a rescan when the two differ.
 */
#include "PatchLibraryFixture.h"

#include <KV_Shared_Lib/vorn/views/KV_VORN_BottomBar.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_DirectoryMenu.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_SaveMenu.h>

namespace
{
namespace ids = kelvra::vorn::Identifiers;
using torvane::test::MessagePump;

// Shared by the cases that add a folder and the one that edits a row, since both are refused with
// the same text.
const juce::String subfolderWarning { "WARNING: This directory already exists in the list or as a subfolder in a existing "
                                      "directory\nCannot add it to the Directory list again." };

/** The directory menu over the library panel of the fixture, as the browser lays it over the library, with
    "CLOSE" wired as the browser wires it. */
struct DirectoryMenuFixture : torvane::test::PatchLibraryFixture
{
    std::unique_ptr<kelvra::vorn::BottomBar> bottomBar;
    std::unique_ptr<kelvra::vorn::DirectoryMenu> menu;
    // Only a path at this point; buildMenu creates the folder on disk.
    juce::File extraFolder = home.getFolder().getChildFile ("Extra");
    // Counts the closings after which the menu reported a changed list.
    int rescans = 0;

    // The menu holds a plain pointer to the bottom bar, so it goes first. Both go before the base
    // fixture's members, such as the patch manager they were built on.
    ~DirectoryMenuFixture() override
    {
        menu.reset();
        bottomBar.reset();
    }

    void buildMenu()
    {
        // Creates the patch manager, the library and the other objects that the lines below use.
        build();
        // JUCE creates missing parents too, so this one call makes "Extra", "Deep" and "Deeper".
        extraFolder.getChildFile ("Deep/Deeper").createDirectory();
        bottomBar = std::make_unique<kelvra::vorn::BottomBar> (&patchManager->auditionProcessor);
        menu = std::make_unique<kelvra::vorn::DirectoryMenu> (*patchManager, patchManager->directories, perInstanceState,
                                                              &library(), juce::String(),
                                                              kelvra::SharedPointerHandle<kelvra::gui::AlertManager> (alerts));
        menu->setPlatformServices (&services);
        menu->bottomBar = bottomBar.get();
        // compareChanges returns true when the list is unchanged, so a false result is what counts
        // as a rescan.
        menu->closeButton.onClick = [this]
        {
            menu->onExit();
            if (! menu->compareChanges())
                ++rescans;
        };
        menu->browserLookAndFeel = &lookAndFeel;
        menu->applyLookAndFeelRecursively (menu.get());
        menu->lookAndFeelApplied();
        window.addAndMakeVisible (*menu);
        menu->setBounds (window.getLocalBounds());
        // Takes the list as it stands now as the starting point for the comparison on closing.
        menu->setOpened();
    }

    kelvra::vorn::DirectoryMenu_List& list() { return menu->directoryList; }

    juce::StringArray rowTexts()
    {
        juce::StringArray result;
        for (int row = 0; row < list().getNumRows(); ++row)
            result.add (list().getRowText (row));
        return result;
    }

    // Clicks 5 pixels above the list's lower edge, which is empty as long as the rows do not fill
    // the list.
    void clickBelowRows()
    {
        mouse->click (mouse->at (list(), { 20, list().getHeight() - 5 }));
        mouse->pause();
    }
};
} // namespace

TEST_F (DirectoryMenuFixture, StartsWithTheFactoryAndUserRowsAndTheLastSaveLocation)
{
    buildMenu();
    EXPECT_EQ (rowTexts(),
               juce::StringArray ("Factory Directory|  " + factoryFolder.getFullPathName(),
                                  "User Directory|  " + userFolder.getFullPathName()));
    EXPECT_EQ (menu->saveLocationLabel.getText(), "Save Location: " + userFolder.getFullPathName());
    // A row is twice the normal list height.
    EXPECT_EQ (list().getRowHeight(), 2 * lookAndFeel.getListRowHeight());
}

// Each case starts from the factory and user folders, acts through the buttons, and is then
// checked for the resulting paths, the open alert and whether closing asks for a rescan.
TEST_F (DirectoryMenuFixture, EditsOfTheDirectoryList)
{
    buildMenu();
    struct Case
    {
        const char* what;
        std::function<void()> act;
        juce::StringArray expectedPaths;
        juce::String expectedAlert;
        // Tells whether closing should count a rescan, which depends on the final list and not on
        // how many edits were made.
        bool expectedChange;
    };

    const auto factory = factoryFolder.getFullPathName();
    const auto user = userFolder.getFullPathName();
    const auto extra = extraFolder.getFullPathName();
    // The same folder as the user folder when case is ignored. It need not exist under this
    // spelling.
    const auto upperCaseUser = home.getFolder().getChildFile ("USER").getFullPathName();

    // The lambdas capture by reference and run later in the loop, while the paths above are still
    // in scope.
    const Case cases[] = {
        { "a case variant of a listed folder is ignored without an alert",
          [&] { answerAndClick (menu->addDirectoryButton, juce::File (upperCaseUser)); },
          { factory, user },
          {},
          false },
        { "a subfolder of a listed folder is refused with a warning",
          [&] { answerAndClick (menu->addDirectoryButton, userFolder.getChildFile ("Sub")); },
          { factory, user },
          subfolderWarning,
          false },
        { "a cancelled chooser adds nothing",
          [&] { answerAndClick (menu->addDirectoryButton, {}); },
          { factory, user },
          {},
          false },
        { "an extra folder is appended",
          [&] { answerAndClick (menu->addDirectoryButton, extraFolder); },
          { factory, user, extra },
          {},
          true },
        { "removing the user row leaves it without a folder",
          [&]
          {
              // Row 1 is the user folder. Removing it leaves an empty File in its place, so the
              // rows after it keep their numbers and the path reads as "".
              clickRow (list(), 1);
              press (menu->removeDirectoryButton);
          },
          { factory, "" },
          {},
          true },
        { "adding while the missing user row is selected puts the folder in its place",
          [&]
          {
              clickRow (list(), 1);
              press (menu->removeDirectoryButton);
              // Selects the emptied row again, whatever the removal did to the selection. The new
              // folder then fills row 1, giving two rows instead of three.
              clickRow (list(), 1);
              answerAndClick (menu->addDirectoryButton, extraFolder);
          },
          { factory, extra },
          {},
          true },
        { "EDIT replaces the selected row",
          [&]
          {
              // Even the factory row can be replaced; the new folder takes over its position.
              clickRow (list(), 0);
              answerAndClick (menu->editButton, extraFolder);
          },
          { extra, user },
          {},
          true },
        { "EDIT with a listed folder is refused with the warning",
          [&]
          {
              // The factory row is selected, but the chosen folder lies below the user row, so an
              // edit is checked against the other rows too.
              clickRow (list(), 0);
              answerAndClick (menu->editButton, userFolder.getChildFile ("Sub"));
          },
          { factory, user },
          subfolderWarning,
          false },
        { "RESET with \"Yes\" restores the factory and user folders and keeps the extra ones",
          [&]
          {
              // The list grows to factory, user, extra and then shrinks to "", "", extra. The
              // reset fills only the first two places, and the result still differs from the
              // starting pair by the extra folder.
              answerAndClick (menu->addDirectoryButton, extraFolder);
              clickRow (list(), 0);
              press (menu->removeDirectoryButton);
              clickRow (list(), 1);
              press (menu->removeDirectoryButton);
              press (menu->resetButton);
              EXPECT_EQ (topMessage(),
                         "WARNING: This will reset the Factory and User Directory back to their default "
                         "locations.\nDo you want to continue?");
              // A failed ASSERT leaves only this lambda; the checks in the loop below still run.
              ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Yes"));
          },
          { factory, user, extra },
          {},
          true },
        { "RESET with \"No\" changes nothing",
          [&]
          {
              // The change expected here comes from the removal, which "No" leaves in place.
              clickRow (list(), 1);
              press (menu->removeDirectoryButton);
              press (menu->resetButton);
              ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "No"));
          },
          { factory, "" },
          {},
          true },
        { "removing and adding the last extra folder again is no change",
          [&]
          {
              answerAndClick (menu->addDirectoryButton, extraFolder);
              // Moves the starting point to the list of three folders. Removing row 2 and adding
              // the same folder again ends with an equal list, so no rescan is due; measured
              // against the first two folders it would count as a change.
              menu->setOpened();
              clickRow (list(), 2);
              press (menu->removeDirectoryButton);
              answerAndClick (menu->addDirectoryButton, extraFolder);
          },
          { factory, user, extra },
          {},
          false },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.what);
        // Undoes the previous case in full. The selection is cleared too, because "ADD" acts
        // differently while an empty row is selected.
        patchManager->directories = { factoryFolder, userFolder };
        list().deselectAllRows();
        list().update();
        // Must follow the new list, or closing would compare with the folders of the previous
        // case.
        menu->setOpened();

        test.act();

        juce::StringArray paths;
        for (const auto& directory : patchManager->directories)
            paths.add (directory.getFullPathName());
        EXPECT_EQ (paths, test.expectedPaths);
        EXPECT_EQ (topMessage(), test.expectedAlert);
        // A warning still open is closed here, so that it cannot be taken for the next case's
        // alert.
        if (alerts->getNumAlerts() > 0)
        {
            ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Close"));
        }

        // Set back right before closing, so that only this press is counted.
        rescans = 0;
        press (menu->closeButton);
        EXPECT_EQ (rescans, test.expectedChange ? 1 : 0);
        EXPECT_FALSE (menu->isVisible());
        // Closing hid the menu, and the next case has to click in it again.
        menu->setVisible (true);
    }
}

TEST_F (DirectoryMenuFixture, RowsAreLabelledAndMissingFoldersDrawnInRed)
{
    buildMenu();
    // The rows are the factory folder, an empty user entry, an existing extra folder, one that was
    // never created, and an existing nested one.
    patchManager->directories = { factoryFolder, juce::File(), extraFolder, home.getFolder().getChildFile ("Gone"),
                                  extraFolder.getChildFile ("Deep") };
    list().update();

    EXPECT_EQ (list().getRowText (1), "User Directory|  ");
    // The first two rows are factory and user, so an extra folder's number is its row minus one:
    // row 2 is 1 and row 4 is 3.
    EXPECT_EQ (list().getRowLabel (2), "Extra Directory 1");
    EXPECT_EQ (list().getRowLabel (4), "Extra Directory 3");
    EXPECT_EQ (list().getRowText (4), "Extra Directory 3|  " + extraFolder.getChildFile ("Deep").getFullPathName());

    const auto image = list().createComponentSnapshot (list().getLocalBounds());
    // Counts the clearly red pixels in a row's area. The limits leave room for the blended edges
    // of the text.
    const auto redInRow = [&] (int row)
    {
        const auto area = list().getRowPosition (row, true);
        int red = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto pixel = image.getPixelAt (x, y);
                    pixel.getRed() > 200 && pixel.getGreen() < 60 && pixel.getBlue() < 60)
                    ++red;
        return red;
    };
    EXPECT_EQ (redInRow (0), 0);
    // The empty user entry still has its label, so there is text to draw in red.
    EXPECT_GT (redInRow (1), 0);
    EXPECT_EQ (redInRow (2), 0);
    EXPECT_GT (redInRow (3), 0);
}

TEST_F (DirectoryMenuFixture, SelectionEnablesRemoveAndEdit)
{
    buildMenu();
    clickRow (list(), 1);
    EXPECT_TRUE (menu->removeDirectoryButton.isEnabled());
    EXPECT_TRUE (menu->editButton.isEnabled());
    clickBelowRows();
    EXPECT_EQ (list().getNumSelectedRows(), 0);
    // Both buttons need a row to act on, so losing the selection disables them again.
    EXPECT_FALSE (menu->removeDirectoryButton.isEnabled());
    EXPECT_FALSE (menu->editButton.isEnabled());
}

TEST_F (DirectoryMenuFixture, RowPopupCountsNestedPatchFilesAndRevealsExistingFolders)
{
    buildMenu();
    // Three patch files at three depths and one text file. The count must include the nested ones
    // and leave out the text file, which gives 3.
    extraFolder.getChildFile ("a.xml").replaceWithText ("<patch/>");
    extraFolder.getChildFile ("Deep/b.xml").replaceWithText ("<patch/>");
    extraFolder.getChildFile ("Deep/Deeper/c.xml").replaceWithText ("<patch/>");
    extraFolder.getChildFile ("Deep/notes.txt").replaceWithText ("not a patch");
    patchManager->directories.add (extraFolder);
    // Becomes row 3, a folder that does not exist.
    patchManager->directories.add (home.getFolder().getChildFile ("Gone"));
    list().update();

    clickRow (list(), 2, {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (presenter.isOpen());
    EXPECT_EQ (presenter.shown, &list().rowPopup);
    ASSERT_TRUE (presenter.choose ("No. of Files"));
    EXPECT_EQ (topMessage(), "Compatible Files Found: 3");
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Close"));

    // A click with the command modifier opens the same popup as the right button.
    clickRow (list(), 2, juce::ModifierKeys::commandModifier);
    ASSERT_TRUE (presenter.choose ("Show Folder"));
    EXPECT_EQ (services.revealed, juce::Array<juce::File> { extraFolder });

    // A missing folder is neither revealed nor counted.
    clickRow (list(), 3, {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (presenter.choose ("Show Folder"));
    // Still 1 from the existing folder before, so the missing one was not passed on.
    EXPECT_EQ (services.revealed.size(), 1);
    clickRow (list(), 3, {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (presenter.choose ("No. of Files"));
    EXPECT_EQ (topMessage(), "Compatible Files Found: 0");
}

TEST_F (DirectoryMenuFixture, TheSelectedRowsMenuDotsOpenThePopup)
{
    buildMenu();
    // The dots show only on the selected row, so the row is selected before its component is
    // examined.
    clickRow (list(), 1);
    // The list returns null for a row without a component, and the cast returns null for another
    // type; the assertions below catch both.
    auto* row = dynamic_cast<kelvra::vorn::DirectoryMenu_ListRowComponent*> (list().getComponentForRowNumber (1));
    auto* other = dynamic_cast<kelvra::vorn::DirectoryMenu_ListRowComponent*> (list().getComponentForRowNumber (0));
    ASSERT_NE (row, nullptr);
    ASSERT_NE (other, nullptr);
    EXPECT_TRUE (row->menuDots.isVisible());
    EXPECT_FALSE (other->menuDots.isVisible());
    // The click below aims at the centre of the dots, so they need a real area.
    EXPECT_FALSE (row->menuDots.getBounds().isEmpty());

    mouse->click (mouse->centreOf (row->menuDots));
    mouse->pause();
    EXPECT_EQ (presenter.shown, &list().rowPopup);
    // Clicking the dots must not clear or move the selection, since the popup acts on that row.
    EXPECT_EQ (list().getSelectedRow (0), 1);
}

TEST_F (DirectoryMenuFixture, ExitGivesTheBottomBarBackItsMode)
{
    buildMenu();
    perInstanceState->setProperty (ids::DirectoryMenuVisibleID, true, nullptr);
    // This mode hides both the previous and the save button, so whichever shows after onExit tells
    // the mode that was restored.
    bottomBar->showAddColMenuBar();
    menu->onExit();
    EXPECT_FALSE (menu->isVisible());
    EXPECT_FALSE ((bool) (*perInstanceState)[ids::DirectoryMenuVisibleID]);
    EXPECT_TRUE (bottomBar->prevButton.isVisible());
    // The previous button shows in load and save mode alike; only the hidden save button proves
    // that this is load mode.
    EXPECT_FALSE (bottomBar->saveButton.isVisible());

    // With the save panel marked as visible, leaving the menu has to lead back to save mode
    // instead.
    perInstanceState->setProperty (ids::SaveMenuVisibleID, true, nullptr);
    bottomBar->showAddColMenuBar();
    menu->onExit();
    EXPECT_TRUE (bottomBar->saveButton.isVisible());
}

TEST_F (DirectoryMenuFixture, LaysOutTheListBesideTheImportExportPanel)
{
    buildMenu();
    menu->setBounds (0, 0, 1000, 600);
    // The panel takes 300 of the 1000 pixels and the list side the other 700. Header, list and
    // footer share the height as 60 + 480 + 60 = 600.
    EXPECT_EQ (menu->importExportMenu.getBounds(), juce::Rectangle<int> (700, 0, 300, 600));
    EXPECT_EQ (menu->header.getBounds(), juce::Rectangle<int> (0, 0, 700, 60));
    EXPECT_EQ (menu->directoryList.getBounds(), juce::Rectangle<int> (0, 60, 700, 480));
    EXPECT_EQ (menu->footer.getBounds(), juce::Rectangle<int> (0, 540, 700, 60));
    EXPECT_EQ (menu->closeButton.getBounds(), juce::Rectangle<int> (10, 15, 50, 30));
    EXPECT_EQ (menu->editButton.getBounds(), juce::Rectangle<int> (525, 15, 50, 30));
    EXPECT_EQ (menu->changeSaveDirectoryButton.getBounds(), juce::Rectangle<int> (10, 558, 50, 24));
    EXPECT_EQ (menu->saveLocationLabel.getBounds(), juce::Rectangle<int> (60, 540, 640, 60));

    // An empty menu must give an empty list area, not a negative one.
    menu->setBounds (0, 0, 0, 0);
    EXPECT_TRUE (menu->directoryList.getBounds().isEmpty());
}

TEST_F (DirectoryMenuFixture, ARescanRefillsTheCollectionsOfTheImportExportPanel)
{
    buildMenu();
    // The rescan reaches the import and export panel through this pointer.
    panel->directoryMenu = menu.get();
    auto& exportMenu = menu->importExportMenu;
    exportMenu.populateList();
    // A selection made before the rescan, to show that refilling the list clears it.
    exportMenu.selectedCollection = "User";

    // A folder added to the list brings a collection of its own.
    writePatches ({ { "Night Drive", "Live Set", "Lead", "Dark", "Soft" } });
    // The patch is written to the factory folder and moved, so that "Live Set" comes only from the
    // added folder.
    factoryFolder.getChildFile ("Night Drive.xml").moveFileTo (extraFolder.getChildFile ("Night Drive.xml"));
    patchManager->directories.add (extraFolder);
    panel->refreshFromPatchFiles();
    // The refresh finishes later, so messages are pumped for up to five seconds until the new
    // collection appears. The checks below would otherwise read the old tree.
    ASSERT_TRUE (MessagePump::runUntil (
        [&] { return exportMenu.exportTree.getChildWithProperty (ids::ListDataID, "Live Set").isValid(); }, 5000));
    EXPECT_TRUE (exportMenu.selectedCollection.isEmpty());
    EXPECT_EQ (exportMenu.exportTree.getNumChildren(), 4);
}

TEST_F (DirectoryMenuFixture, ChangeSavingDirectoryAsksThroughTheSavePanel)
{
    buildMenu();
    kelvra::vorn::SaveMenu saveMenu (perInstanceState, *patchManager,
                                     kelvra::SharedPointerHandle<kelvra::gui::AlertManager> (alerts));
    saveMenu.setPlatformServices (&services);
    // A plain pointer to a local object. The menu outlives it, so the pointer is cleared at the
    // end of the test.
    menu->saveMenu = &saveMenu;
    // Passes a new location on to the menu's label, which the save panel does not know about.
    saveMenu.onSaveLocationChanged = [this] (juce::String path)
    { menu->saveLocationLabel.setText (kelvra::vorn::DirectoryMenu::saveLocationText (path), juce::dontSendNotification); };

    answerAndClick (menu->changeSaveDirectoryButton, extraFolder);
    // Must hold before back() is called, which is undefined on an empty container.
    ASSERT_FALSE (services.requests.empty());
    EXPECT_EQ (services.requests.back().title, "Select a directory to save your patch...");
    EXPECT_EQ (saveMenu.saveLocation, extraFolder);
    EXPECT_EQ (menu->saveLocationLabel.getText(), "Save Location: " + extraFolder.getFullPathName());

    // A cancelled choice keeps the location.
    answerAndClick (menu->changeSaveDirectoryButton, {});
    // An empty File stands for the cancelled chooser and must not replace the stored folder.
    EXPECT_EQ (saveMenu.saveLocation, extraFolder);
    menu->saveMenu = nullptr;
}
