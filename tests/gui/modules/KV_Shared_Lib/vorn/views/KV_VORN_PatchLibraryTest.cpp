/*
 * Drives the patch library panel with simulated clicks, popup choices and alert buttons, and
 * compares its rows, selections and stored state with what a fixed set of patches should give.
 * Panel tests call build first; picks in the columns then narrow the patch list, and a click in
 * that list loads a patch. Modes, sort order and search kind are read from the per-user state,
 * selected rows and the search text from the per-instance state. Trash and reveal requests that go
 * through the desktop service are recorded by the fixture's services object, which can also be
 * told to fail. Where the panel reacts later, the test runs the message loop until the result
 * shows.
 */
#include "PatchLibraryFixture.h"

#include <KV_Shared_Lib/utils/KV_Trash.h>

namespace
{
namespace ids = kelvra::vorn::Identifiers;
using torvane::test::MessagePump;

struct LibraryPanel : torvane::test::PatchLibraryFixture
{
    // The pause sets this click apart from the next one, as some tests press the same toggle
    // twice.
    void clickToggle (juce::TextButton& toggle)
    {
        mouse->click (mouse->centreOf (toggle));
        mouse->pause();
    }

    /** Picks rows of a column: the first with a plain click, the others with Ctrl held. */
    void pick (kelvra::vorn::PatchLibrary_List& list, const juce::StringArray& rows)
    {
        // The plain click replaces whatever the column had selected, and the Ctrl clicks add to
        // it. Ctrl on a selected row would deselect it, so the names must be distinct.
        for (int i = 0; i < rows.size(); ++i)
            clickRow (list, rows[i], i == 0 ? juce::ModifierKeys() : juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    }

    // Reads what was stored, not what the button shows, so a test can compare the two. A missing
    // child or property yields an empty string.
    juce::String storedMode (const juce::Identifier& key) const
    {
        return patchManager->getPerUserState().getChildWithName (ids::andOrStateID)[key].toString();
    }

    /** The one open alert with buttons, else null. */
    kelvra::gui::AlertWithButtons* topButtons() const
    {
        return dynamic_cast<kelvra::gui::AlertWithButtons*> (torvane::test::topAlert (*alerts));
    }

    // Sorted so that expected rows can be written in any order and compared with sortedPatchNames.
    // The sort is a plain one: "Lead 10" comes before "Lead 9".
    static juce::StringArray names (std::initializer_list<const char*> list)
    {
        juce::StringArray result;
        for (auto* name : list)
            result.add (name);
        result.sort (false);
        return result;
    }
};
} // namespace

TEST_F (LibraryPanel, FilterChainNarrowsLevelByLevel)
{
    build();
    struct Case
    {
        const char* label;
        juce::StringArray collections, types;
        bool typesAnd;
        juce::StringArray expected;
    };
    // "ALL" sets no limit on its column. "Warm" and "Wide" show the difference between the modes:
    // joined by OR they list seven patches, joined by AND only "Warm Pad", which has both.
    const Case cases[] = {
        { "everything",
          { "ALL" },
          { "ALL" },
          false,
          names ({ "Warm Pad", "Glass Pad", "Sub Bass", "Acid Bass", "Brass Stab", "Lead 9", "Rim Shot", "Lead 10", "Gap Tags",
                   "Twice", "Jane Keys" }) },
        { "one collection", { "Factory A" }, { "ALL" }, false, names ({ "Warm Pad", "Glass Pad", "Sub Bass" }) },
        { "two collections",
          { "Factory A", "User" },
          { "ALL" },
          false,
          names ({ "Warm Pad", "Glass Pad", "Sub Bass", "Lead 10", "Gap Tags", "Twice", "Jane Keys" }) },
        { "or: either type",
          { "ALL" },
          { "Warm", "Wide" },
          false,
          names ({ "Warm Pad", "Glass Pad", "Sub Bass", "Brass Stab", "Lead 10", "Gap Tags", "Twice" }) },
        { "and: both types", { "ALL" }, { "Warm", "Wide" }, true, names ({ "Warm Pad" }) },
        // "Twice" carries Warm twice and is still listed once; "Gap Tags" is found by its types0.
        { "and: one type in one collection", { "User" }, { "Warm" }, true, names ({ "Gap Tags", "Twice" }) },
    };

    // The cases share one panel, so each starts from the selections and the mode the previous one
    // left. The toggle is clicked only when the wanted mode differs, and the plain first click in
    // pick drops the old selection.
    for (const auto& c : cases)
    {
        if (panel->typeFilterIsAnd != c.typesAnd)
            clickToggle (panel->typeToggle);
        pick (panel->collectionList, c.collections);
        pick (panel->typeList, c.types);
        EXPECT_EQ (sortedPatchNames(), c.expected) << c.label;
        EXPECT_EQ (selectedTexts (panel->typeList), c.types) << c.label;
    }

    // The tag after the gap is never listed.
    pick (panel->collectionList, { "ALL" });
    // Finding "Warm" shows that the column is filled, so the absence of "Odd" cannot come from an
    // empty list.
    EXPECT_TRUE (texts (panel->typeList).contains ("Warm"));
    EXPECT_FALSE (texts (panel->typeList).contains ("Odd"));
}

TEST_F (LibraryPanel, TheToggleAppliesItsModeToTheSelectedTypesAtOnce)
{
    build();
    pick (panel->typeList, { "Warm", "Wide" });
    // Seven is the OR result for these two types; the step to one row below means something only
    // if it starts from here.
    ASSERT_EQ (patchNames().size(), 7);

    // No column is touched from here on: the click on its own has to filter again, keep both types
    // selected and store the new mode.
    clickToggle (panel->typeToggle);
    EXPECT_EQ (patchNames(), juce::StringArray ("Warm Pad"));
    EXPECT_EQ (panel->typeToggle.getButtonText(), "AND");
    EXPECT_EQ (storedMode (ids::typeAndFilterStateID), "and");
    EXPECT_EQ (selectedTexts (panel->typeList), juce::StringArray ("Warm", "Wide"));

    clickToggle (panel->typeToggle);
    EXPECT_EQ (patchNames().size(), 7);
    EXPECT_EQ (storedMode (ids::typeAndFilterStateID), "or");
}

TEST_F (LibraryPanel, TheToggleWithOnlyAllSelectedChangesTheModeButNotTheList)
{
    build();
    // Taken unsorted, so the comparison at the end covers the order of the rows as well as their
    // names.
    const auto before = patchNames();
    clickToggle (panel->timbreToggle);
    EXPECT_EQ (panel->timbreToggle.getButtonText(), "AND");
    EXPECT_EQ (storedMode (ids::timbreAndFilterStateID), "and");
    EXPECT_EQ (storedMode (ids::typeAndFilterStateID), "or") << "each toggle keeps its own mode";
    EXPECT_EQ (patchNames(), before);
}

TEST_F (LibraryPanel, TheAndOrTogglesTextFitsAtEveryBrowserFontSize)
{
    // The editor's browser at 1300 x 753 gives its library 2320 x 856 of the editor's own pixels; the browser
    // font runs from 100 % to 150 %.
    build();
    panel->setBounds (0, 0, 2320, 856);
    for (const auto scale : { 1.0f, 1.5f })
    {
        lookAndFeel.scale = scale;
        for (auto* toggle : { &panel->typeToggle, &panel->timbreToggle })
        {
            for (const auto* text : { "OR", "AND" })
            {
                // getFittedFont takes no text, so each label has to be on the button before its
                // font is asked for.
                toggle->setButtonText (text);
                const auto font = toggle->getFittedFont();
                // A font of no height would pass the width check without showing anything, so the
                // height is checked first.
                EXPECT_GT (font.getHeight(), 0.0f) << text << " at " << scale;
                // The half pixel gives some room for rounding, as the text area is measured in
                // whole pixels.
                EXPECT_LE (font.getStringWidthFloat (text), (float) toggle->getTextArea().getWidth() + 0.5f)
                    << text << " at " << scale;
            }
        }
    }
    // The loop leaves the scale at 1.5. Here the unfitted font is shown to be too wide for "AND",
    // which proves that the checks above passed because of the fitting and not because there was
    // room anyway.
    EXPECT_GT (lookAndFeel.getTextButtonFont (panel->typeToggle, panel->typeToggle.getHeight()).getStringWidthFloat ("AND"),
               (float) panel->typeToggle.getTextArea().getWidth())
        << "at 150 % the button font alone does not fit";

    // Too small for any text, a toggle still paints.
    panel->setBounds (0, 0, 40, 20);
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    // There is no value to compare: the test passes if painting into this tiny area returns
    // normally.
    panel->typeToggle.paintEntireComponent (g, false);
}

TEST_F (LibraryPanel, ARebuiltPanelRestoresSelectionsAndModes)
{
    build();
    pick (panel->collectionList, { "Factory B" });
    pick (panel->categoryList, { "Bass", "Brass" });
    clickToggle (panel->timbreToggle);
    ASSERT_EQ (sortedPatchNames(), names ({ "Acid Bass", "Brass Stab" }));

    // The new panel has received no clicks, so whatever it shows selected must come from state
    // kept outside the old panel.
    makePanel();
    EXPECT_EQ (selectedTexts (panel->collectionList), juce::StringArray ("Factory B"));
    EXPECT_EQ (selectedTexts (panel->categoryList), juce::StringArray ("Bass", "Brass"));
    EXPECT_EQ (sortedPatchNames(), names ({ "Acid Bass", "Brass Stab" }));
    // Only the timbre toggle was clicked before the rebuild, so the two modes must come back
    // different.
    EXPECT_EQ (panel->timbreToggle.getButtonText(), "AND");
    EXPECT_EQ (panel->typeToggle.getButtonText(), "OR");
}

TEST_F (LibraryPanel, AnEmptyLibraryShowsOnlyAll)
{
    build ({}, false);
    // The "ALL" row does not depend on any patch, so each column keeps it even when there is
    // nothing to filter.
    for (auto* list : { &panel->collectionList, &panel->categoryList, &panel->typeList, &panel->timbreList })
        EXPECT_EQ (texts (*list), juce::StringArray ("ALL"));
    EXPECT_TRUE (patchNames().isEmpty());
}

//======================================================================================================
TEST_F (LibraryPanel, ColumnRules)
{
    build();
    auto& collections = panel->collectionList;

    clickRow (collections, "Factory A");
    EXPECT_EQ (selectedTexts (collections), juce::StringArray ("Factory A")) << "picking a value drops ALL";
    // The state holds row numbers, not names, and holds them in an array even when there is just
    // one.
    EXPECT_EQ ((*perInstanceState)[ids::CollectionListboxID],
               juce::var (juce::Array<juce::var> { rowOf (collections, "Factory A") }));

    clickRow (collections, "User", juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (selectedTexts (collections), juce::StringArray ("Factory A", "User"));
    // Ctrl on a selected row takes it out again. Once both are gone the column would have no
    // selection, so it falls back to "ALL" and all eleven patches return.
    clickRow (collections, "User", juce::ModifierKeys::ctrlModifier);
    clickRow (collections, "Factory A", juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (selectedTexts (collections), juce::StringArray ("ALL")) << "emptying the column selects ALL";
    EXPECT_EQ (patchNames().size(), 11);

    auto& categories = panel->categoryList;
    // Row 1 is the first value below "ALL", so a single step up reaches row 0.
    clickRow (categories, 1);
    categories.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (selectedTexts (categories), juce::StringArray ("ALL"));
    const auto last = categories.getNumRows() - 1;
    clickRow (categories, last);
    // Down on the last row stays there: the column neither wraps to "ALL" nor loses its selection.
    categories.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (categories.getSelectedRowsAsInts(), juce::Array<juce::var> { last });
}

TEST_F (LibraryPanel, TheCollectionPopupOpensOnCollectionsOnly)
{
    build();
    clickRow (panel->collectionList, 0, {}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (presenter.isOpen()) << "no popup on ALL";

    clickRow (panel->collectionList, rowOf (panel->collectionList, "User"), {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (presenter.isOpen());
    EXPECT_NE (presenter.findItem ("Export"), nullptr);
    // The right click selects the row as well, so the popup's commands act on the collection under
    // the mouse.
    EXPECT_EQ (selectedTexts (panel->collectionList), juce::StringArray ("User"));
}

TEST_F (LibraryPanel, DeletingACollectionAsksFirst)
{
    build();
    // One of the four "User" files stands for the collection through three rounds: cancelled,
    // refused by the trash, and carried out.
    const auto userPatch = userFolder.getChildFile ("Twice.xml");
    clickRow (panel->collectionList, rowOf (panel->collectionList, "User"), {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (presenter.choose ("Delete"));
    ASSERT_NE (topButtons(), nullptr);
    EXPECT_EQ (topButtons()->getMessage(), "Move the selected collection to the trash?\nThis action cannot be undone.");

    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Cancel"));
    EXPECT_TRUE (userPatch.existsAsFile());

    // The files go through the browser's desktop service; one that stays keeps its patch listed.
    services.trashSucceeds = false;
    clickRow (panel->collectionList, rowOf (panel->collectionList, "User"), {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (presenter.choose ("Delete"));
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Delete"));
    // One request for each of the four "User" patches: a refusal does not keep the remaining files
    // from being tried.
    EXPECT_EQ (services.trashed.size(), 4);
    ASSERT_NE (topButtons(), nullptr);
    EXPECT_EQ (topButtons()->getTitle(), "ERROR");
    EXPECT_TRUE (topButtons()->getMessage().startsWith ("Could not move the file to the trash.\n"));
    EXPECT_TRUE (topButtons()->getMessage().contains ("Twice.xml"));
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Close"));
    EXPECT_TRUE (texts (panel->collectionList).contains ("User"));

    services.trashSucceeds = true;
    services.trashRemovesFiles = true;
    // The refused round left its four requests in this list. Without clearing it, the check for
    // userPatch below would pass on an old entry.
    services.trashed.clear();
    clickRow (panel->collectionList, rowOf (panel->collectionList, "User"), {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (presenter.choose ("Delete"));
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Delete"));
    EXPECT_TRUE (services.trashed.contains (userPatch));
    EXPECT_FALSE (userPatch.existsAsFile());
    EXPECT_EQ (alerts->getNumAlerts(), 0);
    EXPECT_FALSE (texts (panel->collectionList).contains ("User"));
    // Eleven patches less the four of "User" leave seven.
    EXPECT_EQ (patchNames().size(), 7);
}

//======================================================================================================
TEST_F (LibraryPanel, SearchesNamesAuthorsOrTheWholeLibrary)
{
    build();
    auto& searchBar = panel->patchHeader.searchBar;
    // The panel takes over the text some time after the field changes, so the helper waits until
    // searchText matches. Checking the list any earlier could still see the previous result.
    auto search = [&] (const juce::String& text)
    {
        searchBar.setText (text, true);
        MessagePump::runUntil ([&] { return panel->searchText == text; });
    };

    pick (panel->collectionList, { "User" });
    // The id in the per-user state picks what is searched: 2 stands for authors, 1 for names.
    panel->patchManager.getPerUserState().getChildWithName (ids::searchBarStateID).setProperty ("id", 2, nullptr);
    search ("JANE");
    EXPECT_EQ (patchNames(), juce::StringArray ("Jane Keys")) << "author search, any case";

    panel->patchManager.getPerUserState().getChildWithName (ids::searchBarStateID).setProperty ("id", 1, nullptr);
    search ("lead");
    EXPECT_EQ (patchNames(), juce::StringArray ("Lead 10")) << "within the filter result only";
    // "Lead 9" is not in "User", the selected collection, so it can appear only if the search
    // ignores the column filters.
    search ("~lead");
    EXPECT_EQ (sortedPatchNames(), juce::StringArray ("Lead 10", "Lead 9")) << "\"~\" searches the whole library";

    search ("");
    // Clearing the text brings back the four "User" patches: the search across the whole library
    // did not disturb the selected collection.
    EXPECT_EQ (patchNames().size(), 4);
    EXPECT_EQ ((*perInstanceState)[ids::SearchBarTextID].toString(), "");
}

TEST_F (LibraryPanel, SortsByTheChosenOrderAndTicksIt)
{
    build();
    EXPECT_EQ (panel->sortPopup.tickedItemId, 4);
    EXPECT_EQ (patchNames()[0], "Warm Pad");
    EXPECT_EQ (patchNames()[1], "Sub Bass");
    EXPECT_EQ (patchNames()[2], "Brass Stab");

    panel->sortButton.triggerClick();
    // triggerClick only queues the click, so the popup opens once the message loop has run.
    ASSERT_TRUE (MessagePump::runUntil ([&] { return presenter.isOpen(); }));
    ASSERT_TRUE (presenter.choose ("Favourites"));
    // The stored id and the ticked item have to agree, since the tick is how the user sees which
    // order is active.
    EXPECT_EQ ((int) patchManager->getPerUserState().getChildWithName (ids::patchSortStateID)["id"], 3);
    EXPECT_EQ (panel->sortPopup.tickedItemId, 3);
    EXPECT_EQ (patchNames()[0], "Acid Bass");
    EXPECT_EQ (patchNames()[1], "Warm Pad");

    // This time the order is set in the state, without the menu, and the list has to follow.
    // Comparing character by character would put "Lead 10" before "Lead 9"; natural order compares
    // the numbers, 9 before 10.
    panel->patchManager.getPerUserState().getChildWithName (ids::patchSortStateID).setProperty ("id", 1, nullptr);
    EXPECT_EQ (patchNames().indexOf ("Lead 9") + 1, patchNames().indexOf ("Lead 10")) << "natural order";
}

//======================================================================================================
TEST_F (LibraryPanel, NextAndPreviousWrapAndStartOverWhenTheCurrentPatchIsNotListed)
{
    build();
    pick (panel->collectionList, { "Factory A" });
    // A copy of the names in list order, so that later loads can still be compared with it while
    // other collections are selected.
    const auto rows = patchNames();
    ASSERT_EQ (rows.size(), 3);

    panel->nextPatch();
    EXPECT_EQ (currentPatchName(), rows[0]) << "nothing loaded: the first row";
    EXPECT_EQ (panel->patchList.getSelectedRow (0), 0);
    panel->prevPatch();
    EXPECT_EQ (currentPatchName(), rows[2]) << "before the first row: the last";
    panel->nextPatch();
    EXPECT_EQ (currentPatchName(), rows[0]) << "after the last row: the first";

    // Loads a patch from another collection and filters it out again, so the current patch has no
    // row to step from. Going back then has to start at the end of the list.
    clickRow (panel->collectionList, "Factory B");
    clickRow (panel->patchList, "Acid Bass");
    ASSERT_EQ (currentPatchName(), "Acid Bass");
    pick (panel->collectionList, { "Factory A" });
    panel->prevPatch();
    EXPECT_EQ (currentPatchName(), rows[2]) << "current patch filtered out: the last row";
    // The step back loaded a patch that is listed, so the filtered-out state has to be set up
    // again before the step forward is tried.
    pick (panel->collectionList, { "Factory B" });
    clickRow (panel->patchList, "Acid Bass");
    pick (panel->collectionList, { "Factory A" });
    panel->nextPatch();
    EXPECT_EQ (currentPatchName(), rows[0]) << "current patch filtered out: the first row";

    panel->patchHeader.searchBar.setText ("nothing like it", true);
    ASSERT_TRUE (MessagePump::runUntil ([&] { return patchNames().isEmpty(); }));
    // With no rows there is no first or last to wrap to. Both directions are tried, and the patch
    // loaded earlier has to stay current.
    panel->nextPatch();
    panel->prevPatch();
    EXPECT_EQ (currentPatchName(), rows[0]) << "an empty list loads nothing";
}

TEST_F (LibraryPanel, RandomLoadsAnotherRow)
{
    build();
    pick (panel->collectionList, { "Factory A" });
    // "Pad" in "Factory A" leaves exactly two rows. As the current patch is not drawn again, only
    // the other one remains, which makes the random choice predictable: the two must alternate.
    pick (panel->categoryList, { "Pad" });
    ASSERT_EQ (patchNames().size(), 2);
    clickRow (panel->patchList, "Warm Pad");
    for (auto expected : { "Glass Pad", "Warm Pad", "Glass Pad" })
    {
        panel->randomPatch();
        EXPECT_EQ (currentPatchName(), expected);
    }

    pick (panel->categoryList, { "Bass" });
    clickRow (panel->patchList, "Sub Bass");
    // With the current patch as the only row, the draw has no other candidate; the call has to
    // return and leave that patch loaded.
    panel->randomPatch();
    EXPECT_EQ (currentPatchName(), "Sub Bass") << "one row: nothing to draw";
}

//======================================================================================================
TEST_F (LibraryPanel, DeletingAPatchKeepsSelectionsAndScroll)
{
    // All the patches are placed in the user folder here, which is where the test later looks for
    // the deleted file.
    build (torvane::test::inUserFolder (torvane::test::libraryFixturePatches()));
    pick (panel->categoryList, { "Pad", "Bass", "Lead" });
    const auto rowHeight = panel->patchList.getRowHeight();
    // Room for four of the seven rows, so the list scrolls.
    panel->setBounds (0, 0, 1300, juce::roundToInt (4.0f * (float) rowHeight / 0.9f));
    auto* viewport = panel->patchList.getViewport();
    viewport->setViewPosition (0, viewport->getViewedComponent()->getHeight() - viewport->getViewHeight());
    // The view was just moved to its lowest position, where position divided by range is 1. The
    // proportion is compared and not the pixels, because the range itself shrinks with the deleted
    // row, from about three row heights to two.
    const auto proportionBefore = 1.0;

    clickRow (panel->patchList, rowOf (panel->patchList, "Lead 9"), {}, juce::ModifierKeys::rightButtonModifier);
    // Unlike deleting a collection, this asks no question: the file is in the user's trash folder
    // straight after the choice.
    ASSERT_TRUE (presenter.choose ("Delete Patch"));

    EXPECT_FALSE (userFolder.getChildFile ("Lead 9.xml").existsAsFile());
    EXPECT_TRUE (kelvra::getUserTrashFolder().getChildFile ("files/Lead 9.xml").existsAsFile());
    EXPECT_FALSE (patchNames().contains ("Lead 9"));
    // The texts come back in row order, not in the order of the clicks, which was "Pad", "Bass",
    // "Lead".
    EXPECT_EQ (selectedTexts (panel->categoryList), juce::StringArray ("Bass", "Lead", "Pad"));
    EXPECT_EQ (patchNames().size(), 6);
    const auto range = viewport->getViewedComponent()->getHeight() - viewport->getViewHeight();
    // The range is the divisor in the next check, and it would be zero if the remaining rows
    // fitted without scrolling.
    ASSERT_GT (range, 0);
    EXPECT_NEAR ((double) viewport->getViewPositionY() / range, proportionBefore, 0.01);
}

TEST_F (LibraryPanel, AFailedTrashMoveKeepsThePatchAndSaysSo)
{
    build (torvane::test::inUserFolder (torvane::test::libraryFixturePatches()));
    // A trash folder that cannot be made: its parent is a file.
    const auto blocker = home.getFolder().getChildFile ("not-a-folder");
    blocker.replaceWithText ("x");
    // The desktop trash lies below XDG_DATA_HOME. The variable is changed only after build, so the
    // library is set up normally and the delete alone meets the blocked folder.
    home.setVariable ("XDG_DATA_HOME", blocker);

    clickRow (panel->patchList, rowOf (panel->patchList, "Rim Shot"), {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (presenter.choose ("Delete Patch"));

    // A failed move must change nothing: the file stays on disk, the patch keeps its path and its
    // row stays in the list.
    EXPECT_TRUE (userFolder.getChildFile ("Rim Shot.xml").existsAsFile());
    EXPECT_TRUE (pathOf ("Rim Shot").isNotEmpty());
    EXPECT_TRUE (patchNames().contains ("Rim Shot"));
    ASSERT_NE (topButtons(), nullptr);
    EXPECT_EQ (topButtons()->getTitle(), "ERROR");
    EXPECT_EQ (topButtons()->getMessage(), "Could not move the file to the trash.\nRim Shot.xml");
}

TEST_F (LibraryPanel, ShowPatchFileRevealsThroughTheDesktopService)
{
    build();
    clickRow (panel->patchList, rowOf (panel->patchList, "Twice"), {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (presenter.choose ("Show Patch File"));
    ASSERT_EQ (services.revealed.size(), 1);
    EXPECT_EQ (services.revealed[0], userFolder.getChildFile ("Twice.xml"));
}

TEST_F (LibraryPanel, RenamingAPatchNamesTheNewFileInTheOldFolderAfterTheTypedName)
{
    auto patches = torvane::test::libraryFixturePatches();
    patches.push_back ({ "Old Stem", "User", "Bass", "Dark", "Hard", "0", -1, "Torvane", "", true, "old_stem_v2" });
    build (patches);
    juce::String newPath, oldPath;
    // The new path comes first, the old one second. The callback only records them and moves no
    // file, so the paths of the second case still hold after the first.
    panel->patchList.onRenamePatch = [&] (juce::String to, juce::String from)
    {
        newPath = to;
        oldPath = from;
    };

    // Each case expects the new file in the folder of the old one, factory or user. In the second,
    // swapping the patch name inside the old path would change nothing, as "Old Stem" does not
    // occur in "old_stem_v2"; the new name has to be built from the folder and the typed text.
    const struct
    {
        const char* patch;
        const char* typed;
        juce::File before, after;
    } cases[] = {
        { "Sub Bass", "Lead", factoryFolder.getChildFile ("Sub Bass.xml"), factoryFolder.getChildFile ("Lead.xml") },
        // The file name holds no trace of the patch name.
        { "Old Stem", "New Name", userFolder.getChildFile ("old_stem_v2.xml"), userFolder.getChildFile ("New Name.xml") },
    };
    for (const auto& c : cases)
    {
        clickRow (panel->patchList, rowOf (panel->patchList, c.patch), {}, juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (presenter.choose ("Rename Patch")) << c.patch;
        // Each rename opens its own alert, so the text box is looked up again in every round.
        auto* textbox = dynamic_cast<kelvra::gui::AlertWithTextbox*> (torvane::test::topAlert (*alerts));
        ASSERT_NE (textbox, nullptr);
        textbox->textEditor->setText (c.typed);
        ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Confirm"));
        EXPECT_EQ (oldPath, c.before.getFullPathName()) << c.patch;
        EXPECT_EQ (newPath, c.after.getFullPathName()) << c.patch;
    }
}

//======================================================================================================
TEST_F (LibraryPanel, ARescanReportsDuplicatesAndInvalidFilesAndTrashesTheInvalidOnes)
{
    build();
    panel->refreshFromPatchFiles();
    // The rescan finishes later, so the test waits for both reports. The count alone is not
    // enough: the top alert must also be one with buttons, because its message is read next.
    ASSERT_TRUE (MessagePump::runUntil ([&] { return alerts->getNumAlerts() == 2 && topButtons() != nullptr; }, 5000));

    EXPECT_EQ (topButtons()->getMessage(),
               "1 invalid patch(es) detected.\nWould you like to move these files to trash?\n\nBroken, ");
    // Index 0 is the alert at the bottom of the stack, here the report on duplicates; the one on
    // invalid files lies above it.
    auto* duplicates = dynamic_cast<kelvra::gui::AlertWithButtons*> (alerts->getAlert (0));
    ASSERT_NE (duplicates, nullptr);
    EXPECT_TRUE (duplicates->getMessage().startsWith ("1 patch(es) with identical Name and Collection detected.\n"));
    EXPECT_TRUE (duplicates->getMessage().endsWith ("\n\nWarm Pad Copy, "));
    // Neither the second "Warm Pad" nor the broken file gets a row, so the list still has its
    // eleven patches.
    EXPECT_EQ (patchNames().size(), 11);

    services.trashSucceeds = false;
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Yes"));
    // The request is recorded even though the service refuses it. Only the invalid file is handed
    // over; the duplicate is reported and left where it is.
    EXPECT_EQ (services.trashed, juce::Array<juce::File> { userFolder.getChildFile ("Broken.xml") });
    ASSERT_NE (topButtons(), nullptr) << "a file that stays is reported";
    EXPECT_EQ (topButtons()->getTitle(), "ERROR");
    EXPECT_EQ (topButtons()->getMessage(), "Could not move the file to the trash.\nBroken.xml");
}

TEST_F (LibraryPanel, ARescanOfACleanFolderShowsNoDialogue)
{
    auto patches = torvane::test::libraryFixturePatches();
    // Keeps the first eleven patches of the set, in which no name and collection occur together
    // twice.
    patches.resize (11);
    build (patches, false);
    panel->refreshFromPatchFiles();
    ASSERT_TRUE (MessagePump::runUntil ([&] { return alerts->getNumAlerts() == 0; }, 5000));
    // Runs the message loop a little longer, so that an alert opening late would still be noticed.
    MessagePump::run (100);
    EXPECT_EQ (alerts->getNumAlerts(), 0);
    EXPECT_EQ (patchNames().size(), 11);
}

TEST (LibraryRescanTexts, NameAtMostElevenFiles)
{
    // Builds paths such as /patches/bad1.xml, numbered from 1. The files need not exist, as the
    // texts are made from their names.
    auto files = [] (const char* stem, int count)
    {
        std::vector<juce::File> result;
        for (int i = 1; i <= count; ++i)
            result.push_back (juce::File ("/patches").getChildFile (juce::String (stem) + juce::String (i) + ".xml"));
        return result;
    };
    using Panel = kelvra::vorn::PatchLibrary;

    const auto thirteen = files ("bad", 13);
    // Of thirteen files the first eleven are named, and the other two shrink to a single "...".
    const auto invalidText = Panel::makeInvalidNamesText (thirteen);
    EXPECT_TRUE (invalidText.startsWith ("bad1, bad2, "));
    EXPECT_TRUE (invalidText.endsWith ("bad11, ..."));
    EXPECT_EQ (Panel::makeDuplicateNamesText (thirteen, files ("dup", 2)), "dup1, dup2, ");

    EXPECT_EQ (Panel::makeDuplicateNamesText (files ("bad", 11), files ("dup", 3)), "...");
    // Here the invalid files use up places from the same eleven: after nine of them, two
    // duplicates are still named and the third becomes "...". In the case above, eleven leave no
    // place at all.
    EXPECT_EQ (Panel::makeDuplicateNamesText (files ("bad", 9), files ("dup", 3)), "dup1, dup2, ...");
    // Without a cut the separator after the last name stays, so the text ends in a comma and a
    // space.
    EXPECT_EQ (Panel::makeInvalidNamesText (files ("bad", 2)), "bad1, bad2, ");
}

TEST_F (LibraryPanel, ADoubleClickLoadsAndCloses)
{
    build();
    int closed = 0;
    panel->patchList.onPatchDoubleClicked = [&] { ++closed; };
    auto& list = panel->patchList;
    // Looked up once, before the click: the row's centre gives the click position, and the same
    // number is expected in the instance state afterwards.
    const auto row = rowOf (list, "Lead 10");
    mouse->doubleClick (mouse->at (list, list.getRowPosition (row, true).getCentre()));
    mouse->pause();
    EXPECT_EQ (closed, 1);
    EXPECT_EQ (currentPatchName(), "Lead 10");
    EXPECT_EQ ((*perInstanceState)[ids::PatchListboxID], juce::var (juce::Array<juce::var> { row }));

    // In this view the double click must do neither of its two jobs: the counter stays at 1 and
    // "Lead 10" stays loaded.
    panel->setProgramChangeView (true);
    mouse->doubleClick (mouse->at (list, list.getRowPosition (rowOf (list, "Twice"), true).getCentre()));
    EXPECT_EQ (closed, 1) << "not in program-change view";
    EXPECT_EQ (currentPatchName(), "Lead 10");
}

TEST_F (LibraryPanel, ChoosingAnotherCollectionRepaintsTheCurrentPatchsMarkAtOnce)
{
    /** Records what the collection column draws: each row's text and whether it carries the mark. */
    struct Recorder : torvane::lookandfeel::PatchBrowser
    {
        juce::Array<std::pair<juce::String, bool>> drawn;
        void drawListboxRow (int rowNumber, juce::Graphics& g, int w, int h, const juce::String& text, bool isSelected,
                             bool isMarked) override
        {
            drawn.add ({ text, isMarked });
            // Passes the call on, so the column is still drawn as usual while the recorder
            // listens.
            PatchBrowser::drawListboxRow (rowNumber, g, w, h, text, isSelected, isMarked);
        }
        bool drew (const juce::String& text, bool marked) const { return drawn.contains ({ text, marked }); }
    };

    build();
    Recorder recorder;
    // Declared after the recorder and so destroyed before it: the column gets its former
    // look-and-feel back while the recorder still exists. In the opposite order the column would
    // be left pointing at a dead object.
    const juce::ScopedValueSetter<kelvra::vorn::LookAndFeel*> drawWith (panel->collectionList.browserLookAndFeel, &recorder);
    clickRow (panel->patchList, rowOf (panel->patchList, "Acid Bass"));
    ASSERT_EQ (currentPatchName(), "Acid Bass");
    ASSERT_EQ (selectedTexts (panel->collectionList), juce::StringArray ("ALL"));

    // With "ALL" chosen the current patch's collection carries the mark on screen.
    panel->collectionList.repaint();
    ASSERT_TRUE (MessagePump::runUntil ([&] { return recorder.drew ("Factory B", true); }, 10000));
    // Lets paints that are still pending finish before the record is cleared, so that what is
    // recorded next belongs to the click.
    MessagePump::run (100);

    recorder.drawn.clear();
    // "Factory B" is not the row being clicked, yet its mark has to go. That needs a repaint of
    // more than the newly selected row.
    clickRow (panel->collectionList, rowOf (panel->collectionList, "Factory A"));
    EXPECT_TRUE (MessagePump::runUntil ([&] { return recorder.drew ("Factory B", false); }, 10000))
        << "the mark of the collection no longer chosen is painted away";
    // The record was cleared before the click, so this means that the row was not drawn with its
    // mark even once since then.
    EXPECT_FALSE (recorder.drew ("Factory B", true));
}

TEST_F (LibraryPanel, TheHeartMarksAFavourite)
{
    build();
    juce::Array<std::pair<bool, juce::String>> changes;
    // Copies the flag and the row's name at the time of the call, so the count also shows whether
    // the callback ran more than once.
    panel->onPatchFavouriteChanged = [&] (bool favourite, juce::ValueTree& row) {
        changes.add ({ favourite, row[ids::ListDataID].toString() });
    };

    auto* row = panel->patchList.getRowComponent (rowOf (panel->patchList, "Glass Pad"));
    ASSERT_NE (row, nullptr);
    EXPECT_FALSE (row->heart.getToggleState());
    // "Acid Bass" is a favourite from the start; it shows that the heart reads the patch data and
    // is not simply off in every row.
    EXPECT_TRUE (panel->patchList.getRowComponent (rowOf (panel->patchList, "Acid Bass"))->heart.getToggleState());

    // One click has to reach three places: the button's own state, the favourite property of the
    // row's data and the callback.
    mouse->click (mouse->centreOf (row->heart));
    EXPECT_TRUE (row->heart.getToggleState());
    EXPECT_TRUE ((bool) row->rowNode[ids::favID]);
    ASSERT_EQ (changes.size(), 1);
    EXPECT_TRUE (changes[0].first);
    EXPECT_EQ (changes[0].second, "Glass Pad");
    EXPECT_EQ (currentPatchName(), "") << "the heart loads nothing";
}

TEST_F (LibraryPanel, TheCollectionPopupExportsAndRenamesTheSelectedCollection)
{
    build();
    juce::StringArray calls;
    panel->collectionList.onExportCollection = [&] (juce::String name) { calls.add ("export " + name); };
    // The new name is the first argument and the old one the second; the recorded text turns them
    // round to read "from ... to ...".
    panel->collectionList.onRenameCollection = [&] (juce::Identifier to, juce::Identifier from)
    { calls.add ("rename " + from.toString() + " to " + to.toString()); };
    const auto openPopup = [&]
    {
        // The right click also selects "Factory B", which is why the callbacks receive that name.
        // The popup is opened anew for each command.
        clickRow (panel->collectionList, rowOf (panel->collectionList, "Factory B"), {}, juce::ModifierKeys::rightButtonModifier);
        return presenter.isOpen();
    };

    ASSERT_TRUE (openPopup());
    ASSERT_TRUE (presenter.choose ("Export"));

    ASSERT_TRUE (openPopup());
    ASSERT_TRUE (presenter.choose ("Rename"));
    auto* textbox = dynamic_cast<kelvra::gui::AlertWithTextbox*> (torvane::test::topAlert (*alerts));
    ASSERT_NE (textbox, nullptr);
    EXPECT_EQ (textbox->getTitle(), "RENAME COLLECTION");
    // Text is typed before cancelling, so a Cancel that renamed anyway would leave an extra
    // "Ignored" entry in calls.
    textbox->textEditor->setText ("Ignored");
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Cancel"));

    ASSERT_TRUE (openPopup());
    ASSERT_TRUE (presenter.choose ("Rename"));
    // The first text box went away with its alert, so the pointer has to be fetched again before
    // it is used.
    textbox = dynamic_cast<kelvra::gui::AlertWithTextbox*> (torvane::test::topAlert (*alerts));
    ASSERT_NE (textbox, nullptr);
    textbox->textEditor->setText ("Studio");
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Confirm"));

    EXPECT_EQ (calls, juce::StringArray ("export Factory B", "rename Factory B to Studio"));
}
