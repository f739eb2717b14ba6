/*
 * Drives the save panel with simulated clicks, typed text and keys over a small fixture library,
 * and checks what it selects, stores and shows. A build step fills the library first and then
 * makes the panel, which takes its list rows from the library's tags. Tests compare three records
 * of the same choice: the rows selected in a list box, the row indices in the per-instance state,
 * and the tag texts in the panel's edit tree. The per-instance state outlives the panel, so making
 * a second panel on it tests restoring. Text changes and button clicks arrive as posted messages,
 * so the message loop has to run between an action and the checks that depend on it.
 */
#include "PatchLibraryFixture.h"

#include <KV_Shared_Lib/vorn/views/KV_VORN_SaveMenu.h>

namespace juce
{
/** Readable failures for the text lists these tests compare. */
inline void PrintTo (const StringArray& texts, std::ostream* out)
{
    *out << "[" << texts.joinIntoString ("|") << "]";
}
} // namespace juce

namespace
{
namespace ids = kelvra::vorn::Identifiers;
using kelvra::vorn::SaveMenu;
using kelvra::vorn::SaveMenu_List;
using torvane::test::MessagePump;

/** The save panel over the library panel of the fixture, in the same window, as the browser stacks them. */
struct SavePanel : torvane::test::PatchLibraryFixture
{
    // Owned here, while `panel` only gets a plain pointer to it; makeSaveMenu() clears that
    // pointer before it destroys the old panel.
    std::unique_ptr<SaveMenu> saveMenu;
    juce::StringArray reportedLocations;

    // Members are destroyed in reverse order, so `reportedLocations` would go before the panel
    // whose callback adds to it. Resetting here ends the panel while its callback's target and the
    // base fixture are still there.
    ~SavePanel() override { saveMenu.reset(); }

    // The library has to exist first: the panel's constructor takes the patch manager, and its
    // lists are read from the patches. A test that needs a hook before layout calls build() and
    // makeSaveMenu() itself.
    void buildSaveMenu (std::vector<torvane::test::FixturePatch> patches = torvane::test::libraryFixturePatches())
    {
        build (std::move (patches));
        makeSaveMenu();
    }

    /** What the browser puts into a new per-instance state for the save panel. */
    void addBrowserDefaults()
    {
        // Only missing keys are written, so a second panel finds the rows the first one stored.
        // The default, index 0, is the "NO TAG" row.
        for (const auto* key :
             { &ids::EditCollectionListboxID, &ids::EditCategoryListboxID, &ids::EditTypeListboxID, &ids::EditTimbreListboxID })
            if (! perInstanceState->hasProperty (*key))
                perInstanceState->setProperty (*key, juce::Array<juce::var> { 0 }, nullptr);
        // An edit tree left by an earlier panel stays as it is; replacing it would lose the input
        // that the rebuild tests expect to find again.
        if (perInstanceState->getChildWithName (ids::IVTState).isValid())
            return;
        juce::ValueTree input (ids::IVTState);
        input.setProperty (ids::nameID, "Untitled", nullptr).setProperty (ids::authorID, {}, nullptr);
        // "User" matches the default row 0 of the collection list: with "NO TAG" selected the
        // panel stores "User" as the collection, but an empty text as the category.
        input.setProperty (ids::collectionID, "User", nullptr).setProperty (ids::categoryID, {}, nullptr);
        perInstanceState->appendChild (input, nullptr);
    }

    /** `beforeLayout` runs on the built panel before it gets its size, as the browser's construction does. */
    void makeSaveMenu (const std::function<void()>& beforeLayout = {})
    {
        addBrowserDefaults();
        // The library panel must let go of the old save panel before that one is destroyed on the
        // next line.
        if (panel != nullptr)
            panel->saveMenu = nullptr;
        // Assigning the new panel directly would construct it while the old one still lived on the
        // same state. Resetting first makes sure that whatever the old panel leaves behind is
        // there when the new one reads it.
        saveMenu.reset();
        saveMenu = std::make_unique<SaveMenu> (perInstanceState, *patchManager,
                                               kelvra::SharedPointerHandle<kelvra::gui::AlertManager> (alerts));
        saveMenu->setPlatformServices (&services);
        saveMenu->onSaveLocationChanged = [this] (juce::String path) { reportedLocations.add (path); };
        saveMenu->browserLookAndFeel = &lookAndFeel;
        saveMenu->applyLookAndFeelRecursively (saveMenu.get());
        // At this point the panel has no size and is in no window, so a selection made in the hook
        // meets lists of zero height.
        if (beforeLayout)
            beforeLayout();
        saveMenu->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*saveMenu);
        panel->saveMenu = saveMenu.get();
        // Delivers the messages posted during construction and layout, so that tests start from a
        // settled panel.
        MessagePump::run (20);
    }

    /** The browser's last construction step: later selections first reset the tag lists. */
    void finishConstruction() { saveMenu->resetListsOnSelect = true; }

    // A missing property reads as an empty text too, so a test that must tell "missing" from
    // "empty" has to ask hasProperty().
    juce::String ivt (const juce::Identifier& key) const { return saveMenu->ivtTree[key].toString(); }

    // Tags are stored one per property, the key's text followed by a slot number from 0 to
    // maximumTags - 1. Empty slots are dropped from the result, so it shows the order of the tags
    // but not a gap between them.
    juce::StringArray ivtTags (const juce::Identifier& key) const
    {
        juce::StringArray tags;
        for (int i = 0; i < SaveMenu_List::maximumTags; ++i)
            tags.add (ivt (juce::Identifier (key.toString() + juce::String (i))));
        tags.removeEmptyStrings();
        return tags;
    }

    static juce::StringArray texts (const SaveMenu_List& list)
    {
        juce::StringArray result;
        for (const auto& row : list.listTree)
            result.add (row[ids::ListDataID].toString());
        return result;
    }

    /** The selected rows' texts as the list box holds them, each checked against its row's flag. */
    static juce::StringArray selectedTexts (const SaveMenu_List& list)
    {
        // A selection lives twice, in the list box and as a flag on the row's tree. A mismatch
        // fails the test but does not end the loop, so the texts returned still follow the list
        // box.
        juce::StringArray result;
        for (int row = 0; row < list.listTree.getNumChildren(); ++row)
        {
            const auto child = list.listTree.getChild (row);
            EXPECT_EQ (list.isRowSelected (row), (bool) child[ids::selectedID]) << child[ids::ListDataID].toString();
            if (list.isRowSelected (row))
                result.add (child[ids::ListDataID].toString());
        }
        return result;
    }

    // The row indices as saved in the per-instance state; a new panel selects its rows from these.
    juce::var storedRows (const SaveMenu_List& list) const { return (*perInstanceState)[list.stateId]; }

    void clickTag (SaveMenu_List& list, const juce::String& text, juce::ModifierKeys keys = {})
    {
        const auto row = list.indexOf (text);
        // An ASSERT leaves only this helper, not the calling test, which goes on with the tag
        // unclicked and fails at its own checks as well.
        ASSERT_GE (row, 0) << text;
        // The click goes to a real position in the list, so the row must be inside the visible
        // part before its centre is worked out.
        list.scrollToEnsureRowIsOnscreen (row);
        const auto position = mouse->at (list, list.getRowPosition (row, true).getCentre());
        mouse->setKeys (keys);
        mouse->press (position);
        mouse->release (position);
        // The keys are released again, or a later plain click would still count as a modified one.
        mouse->setKeys ({});
        mouse->pause();
    }

    /** Types a tag into an add box and clicks its add button. */
    void addTag (SaveMenu::AddNewComp& box, const juce::String& text)
    {
        // The change message from setText() is what enables the add button, and a disabled button
        // ignores triggerClick(). Hence the loop runs once before the click and once after it, as
        // the click is posted too.
        box.bar.setText (text, true);
        MessagePump::run (20);
        box.button.triggerClick();
        MessagePump::run (20);
    }

    // Finds the first library entry of that name, or gives an invalid tree. A ValueTree is a
    // handle to shared data, so setting a property on the result changes the library's entry
    // itself.
    juce::ValueTree node (const juce::String& name) const
    {
        for (const auto& entry : patchManager->getLibraryManager().mdLib)
            if (entry[ids::nameID].toString() == name)
                return entry;
        return {};
    }

    // Title and message of the topmost alert as "title: message", or an empty text when no alert
    // is open, which lets tests check that nothing was reported.
    juce::String topMessage() const
    {
        auto* alert = torvane::test::topAlert (*alerts);
        return alert != nullptr ? alert->getTitle() + ": " + alert->getMessage() : juce::String();
    }
};
} // namespace

TEST_F (SavePanel, ListsOfferNoTagThenTheLibraryValues)
{
    buildSaveMenu();
    EXPECT_EQ (texts (saveMenu->collectionList), juce::StringArray ({ "NO TAG", "Factory A", "Factory B", "User" }));
    EXPECT_EQ (texts (saveMenu->categoryList), juce::StringArray ({ "NO TAG", "Bass", "Brass", "Keys", "Lead", "Pad", "Perc" }));
    // "Gap Tags" carries Odd as its fourth type: every numbered tag counts, each text once.
    EXPECT_EQ (texts (saveMenu->typeList), juce::StringArray ({ "NO TAG", "Bright", "Dark", "Odd", "Warm", "Wide" }));
    EXPECT_EQ (texts (saveMenu->timbreList), juce::StringArray ({ "NO TAG", "Glassy", "Hard", "Soft" }));
    for (auto* list : { &saveMenu->collectionList, &saveMenu->categoryList, &saveMenu->typeList, &saveMenu->timbreList })
        EXPECT_EQ (selectedTexts (*list), juce::StringArray ({ "NO TAG" })) << list->getName();
    // The selected row says "NO TAG", yet the edit tree holds a real collection.
    EXPECT_EQ (ivt (ids::collectionID), "User");
}

// Real tags are chosen first, so the checks after "NO TAG" show that old values are replaced and
// not merely that the defaults were never touched.
TEST_F (SavePanel, NoTagStoresUserAndAnEmptyCategory)
{
    buildSaveMenu();
    clickTag (saveMenu->collectionList, "Factory B");
    clickTag (saveMenu->categoryList, "Lead");
    ASSERT_EQ (ivt (ids::collectionID), "Factory B");
    ASSERT_EQ (ivt (ids::categoryID), "Lead");
    // The stored value is the row index, not the text: "NO TAG" is 0, "Factory A" 1 and "Factory
    // B" 2.
    EXPECT_EQ (storedRows (saveMenu->collectionList), juce::var (juce::Array<juce::var> { 2 }));

    clickTag (saveMenu->collectionList, "NO TAG");
    clickTag (saveMenu->categoryList, "NO TAG");
    EXPECT_EQ (ivt (ids::collectionID), "User");
    EXPECT_EQ (ivt (ids::categoryID), "");
    EXPECT_EQ (selectedTexts (saveMenu->collectionList), juce::StringArray ({ "NO TAG" }));
    EXPECT_EQ (storedRows (saveMenu->collectionList), juce::var (juce::Array<juce::var> { 0 }));
}

TEST_F (SavePanel, TypesAreStoredInListOrderAndNoTagClearsThem)
{
    buildSaveMenu();
    auto& types = saveMenu->typeList;
    // The clicks run against list order on purpose: "Wide" comes first here but must be stored
    // after "Bright". The first click also has to drop the "NO TAG" row selected at the start.
    clickTag (types, "Wide");
    clickTag (types, "Bright");
    EXPECT_EQ (ivtTags (ids::typesID), juce::StringArray ({ "Bright", "Wide" }));
    EXPECT_EQ (selectedTexts (types), juce::StringArray ({ "Bright", "Wide" }));

    clickTag (types, "Dark");
    clickTag (types, "Bright"); // a click toggles
    EXPECT_EQ (selectedTexts (types), juce::StringArray ({ "Dark", "Wide" }));
    EXPECT_EQ (ivtTags (ids::typesID), juce::StringArray ({ "Dark", "Wide" }));
    // With the rows "NO TAG", "Bright", "Dark", "Odd", "Warm", "Wide" this is { 2, 5 }. indexOf()
    // keeps the check valid if the fixture gains types.
    EXPECT_EQ (storedRows (types), juce::var (juce::Array<juce::var> { types.indexOf ("Dark"), types.indexOf ("Wide") }));

    clickTag (types, "NO TAG");
    EXPECT_EQ (selectedTexts (types), juce::StringArray ({ "NO TAG" }));
    EXPECT_TRUE (ivtTags (ids::typesID).isEmpty());

    // "NO TAG" and real tags exclude each other in both directions: the next real tag takes the
    // "NO TAG" row out again.
    clickTag (types, "Odd");
    EXPECT_EQ (selectedTexts (types), juce::StringArray ({ "Odd" }));
    EXPECT_EQ (ivtTags (ids::typesID), juce::StringArray ({ "Odd" }));
}

TEST_F (SavePanel, AnEleventhTypeIsUndone)
{
    buildSaveMenu();
    // Each tag added from a box is selected at once, so these six and the four clicked below make
    // exactly the ten that may be selected together.
    for (auto* tag : { "T1", "T2", "T3", "T4", "T5", "T6" })
        addTag (saveMenu->addType, tag);
    auto& types = saveMenu->typeList;
    for (auto* tag : { "Bright", "Dark", "Odd", "Warm" })
        clickTag (types, tag);
    ASSERT_EQ (selectedTexts (types).size(), 10);

    // The click on an eleventh row has to be taken back in all three places: the list box, the
    // edit tree and the stored rows.
    clickTag (types, "Wide");
    EXPECT_EQ (selectedTexts (types).size(), 10);
    EXPECT_FALSE (selectedTexts (types).contains ("Wide"));
    EXPECT_FALSE (ivtTags (ids::typesID).contains ("Wide"));
    EXPECT_EQ (ivtTags (ids::typesID).size(), 10);
    EXPECT_EQ (storedRows (types).size(), 10);

    // Adding an eleventh tag from the box adds its row but leaves the ten selected.
    addTag (saveMenu->addType, "T7");
    EXPECT_GE (types.indexOf ("T7"), 0);
    EXPECT_EQ (selectedTexts (types).size(), 10);
    EXPECT_FALSE (ivtTags (ids::typesID).contains ("T7"));
}

TEST_F (SavePanel, CtrlClickOnTheLastTypeSelectsNoTag)
{
    buildSaveMenu();
    auto& timbres = saveMenu->timbreList;
    clickTag (timbres, "Hard");
    // The row is the only one selected, so ctrl-click would leave the list with no selection. The
    // list selects and stores row 0 instead, which keeps at least one row selected.
    clickTag (timbres, "Hard", juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (selectedTexts (timbres), juce::StringArray ({ "NO TAG" }));
    EXPECT_TRUE (ivtTags (ids::timbresID).isEmpty());
    EXPECT_EQ (storedRows (timbres), juce::var (juce::Array<juce::var> { 0 }));
}

TEST_F (SavePanel, ARebuildKeepsTheSelectedTagsThatStillOccur)
{
    buildSaveMenu();
    clickTag (saveMenu->typeList, "Wide");
    clickTag (saveMenu->typeList, "Bright");
    // This adds a row to the list and selects it, but writes no patch, so a rebuild from the
    // library has nothing to make the row from.
    addTag (saveMenu->addCollection, "Mine");
    ASSERT_EQ (ivt (ids::collectionID), "Mine");

    // Rebuilding makes new rows from the library's tags, so the selection has to be carried over
    // by text and not by the old rows.
    saveMenu->setSaveMenuVTs();
    EXPECT_EQ (selectedTexts (saveMenu->typeList), juce::StringArray ({ "Bright", "Wide" }));
    EXPECT_EQ (ivtTags (ids::typesID), juce::StringArray ({ "Bright", "Wide" }));
    // "Mine" is in no patch: the rebuilt list has no row for it, and the panel falls back to "User".
    EXPECT_EQ (saveMenu->collectionList.indexOf ("Mine"), -1);
    EXPECT_EQ (ivt (ids::collectionID), "User");
    EXPECT_EQ (texts (saveMenu->typeList)[0], "NO TAG");
}

TEST_F (SavePanel, ATagInDifferentSlotsGivesOneRow)
{
    auto patches = torvane::test::libraryFixturePatches();
    // "Keys" is the first type of this patch and the fourth of the next one. Gathering tags slot
    // by slot without comparing across slots would list it twice.
    patches.push_back ({ "Keys One", "User", "Keys", "Keys", "Soft", "0", -1, "Torvane", "", true });
    patches.push_back ({ "Keys Four", "User", "Keys", "Bright,Dark,Warm,Keys", "Soft", "0", -1, "Torvane", "", true });
    buildSaveMenu (patches);
    const auto types = texts (saveMenu->typeList);
    auto keysRows = 0;
    // Counted over the rows because indexOf() returns a single index and would not reveal a second
    // "Keys".
    for (const auto& type : types)
        keysRows += type == "Keys" ? 1 : 0;
    EXPECT_EQ (keysRows, 1);
}

TEST_F (SavePanel, ArrowKeysStayInsideTheLists)
{
    buildSaveMenu();
    auto& collections = saveMenu->collectionList;
    auto& timbres = saveMenu->timbreList;
    const auto press = [] (SaveMenu_List& list, int key) { return list.keyPressed (juce::KeyPress (key)); };

    // Up on the first row is still reported as handled, though the selection has nowhere to go.
    EXPECT_TRUE (press (collections, juce::KeyPress::upKey));
    EXPECT_EQ (selectedTexts (collections), juce::StringArray ({ "NO TAG" }));
    // Six presses on four rows: the selection goes from row 0 to row 3, "User", and the remaining
    // three presses must neither wrap round nor clear it.
    for (int i = 0; i < 6; ++i)
        press (collections, juce::KeyPress::downKey);
    EXPECT_EQ (selectedTexts (collections), juce::StringArray ({ "User" }));
    EXPECT_EQ (ivt (ids::collectionID), "User");
    press (collections, juce::KeyPress::upKey);
    EXPECT_EQ (ivt (ids::collectionID), "Factory B");

    // In the timbre list Down adds the next row.
    clickTag (timbres, "Glassy");
    // The rows are "NO TAG", "Glassy", "Hard", "Soft". Down extends the selection from row 1 to
    // row 2, where the collection list, with its single choice, moved it.
    press (timbres, juce::KeyPress::downKey);
    EXPECT_EQ (selectedTexts (timbres), juce::StringArray ({ "Glassy", "Hard" }));

    // Parallel tests share one display, whose input focus another test's window may hold for a moment: take it
    // back until this window has it, then press and look without running the loop, so nothing can take it between.
    const auto focus = [] (juce::Component& list)
    {
        return torvane::test::MessagePump::runUntil (
            [&]
            {
                list.grabKeyboardFocus();
                return list.hasKeyboardFocus (true);
            });
    };
    ASSERT_TRUE (focus (collections));
    // Left and Right are taken by the list, so the focus does not move off to a neighbouring
    // component.
    EXPECT_TRUE (press (collections, juce::KeyPress::leftKey));
    EXPECT_TRUE (collections.hasKeyboardFocus (true));
    ASSERT_TRUE (focus (timbres));
    EXPECT_TRUE (press (timbres, juce::KeyPress::rightKey));
    EXPECT_TRUE (timbres.hasKeyboardFocus (true));
    // A key the list has no use for returns false, which tells JUCE that it was not handled here.
    EXPECT_FALSE (press (timbres, juce::KeyPress::homeKey));
}

TEST_F (SavePanel, StoredRowIndicesAreRestoredAndStaleOnesIgnored)
{
    buildSaveMenu();
    clickTag (saveMenu->categoryList, "Keys");
    clickTag (saveMenu->typeList, "Dark");
    clickTag (saveMenu->typeList, "Wide");
    // Written straight into the state, past the panel. Row 2 is "Hard"; row 40 does not exist in a
    // list of four rows and has to be skipped without losing the valid index beside it.
    perInstanceState->setProperty (ids::EditTimbreListboxID, juce::Array<juce::var> { 2, 40 }, nullptr);

    // The second panel has only the stored indices and the edit tree to go by, since
    // addBrowserDefaults() leaves existing entries alone.
    makeSaveMenu();
    EXPECT_EQ (selectedTexts (saveMenu->categoryList), juce::StringArray ({ "Keys" }));
    EXPECT_EQ (selectedTexts (saveMenu->typeList), juce::StringArray ({ "Dark", "Wide" }));
    EXPECT_EQ (selectedTexts (saveMenu->timbreList), juce::StringArray ({ "Hard" }));
    EXPECT_EQ (ivt (ids::categoryID), "Keys");
    EXPECT_EQ (ivtTags (ids::typesID), juce::StringArray ({ "Dark", "Wide" }));
}

TEST_F (SavePanel, BarsWriteTheEditTreeWithinTheirLimits)
{
    buildSaveMenu();
    auto patch = node ("Jane Keys");
    // The author is made longer than the bar takes: 40 characters go in and 30 must arrive, both
    // in the bar and in the edit tree. The name below is cut from 60 to 50 in the same way.
    patch.setProperty (ids::authorID, juce::String::repeatedString ("a", 40), nullptr);
    patch.setProperty (ids::macroLabel2ID, "Cutoff", nullptr);
    saveMenu->patchSelected (patch);
    // The bars report their new texts through posted messages, so the edit tree is checked only
    // after the loop has run.
    MessagePump::run (50);

    EXPECT_EQ (saveMenu->authorBar.getText(), juce::String::repeatedString ("a", 30));
    EXPECT_EQ (ivt (ids::authorID), juce::String::repeatedString ("a", 30));
    EXPECT_EQ (ivt (ids::nameID), "Jane Keys");
    EXPECT_EQ (ivt (ids::notesID), "Mellow tines");
    EXPECT_EQ (ivt (ids::macroLabel2ID), "Cutoff");
    EXPECT_EQ (ivt (ids::pathID), pathOf ("Jane Keys"));

    saveMenu->nameBar.setText (juce::String::repeatedString ("n", 60), true);
    MessagePump::run (50);
    EXPECT_EQ (ivt (ids::nameID), juce::String::repeatedString ("n", 50));

    saveMenu->clearTextBoxes();
    MessagePump::run (50);
    EXPECT_EQ (ivt (ids::nameID), "");
    EXPECT_EQ (ivt (ids::authorID), "");
    EXPECT_EQ (ivt (ids::macroLabel2ID), "");
}

TEST_F (SavePanel, APatchSelectionFillsThePanel)
{
    buildSaveMenu();
    finishConstruction();
    // "Odd" is not a type of "Sub Bass". It must be gone after the selection, which shows that the
    // list is reset first and not added to; finishConstruction() switches that on.
    clickTag (saveMenu->typeList, "Odd");
    // Selected through the library and not by calling patchSelected(), so the way from the library
    // to the save panel is tested too.
    library().selectPatch (pathOf ("Sub Bass"), true);
    MessagePump::run (50);

    EXPECT_EQ (saveMenu->nameBar.getText(), "Sub Bass");
    EXPECT_EQ (selectedTexts (saveMenu->collectionList), juce::StringArray ({ "Factory A" }));
    EXPECT_EQ (selectedTexts (saveMenu->categoryList), juce::StringArray ({ "Bass" }));
    EXPECT_EQ (selectedTexts (saveMenu->typeList), juce::StringArray ({ "Dark", "Warm" }));
    EXPECT_EQ (selectedTexts (saveMenu->timbreList), juce::StringArray ({ "Hard", "Soft" }));
    EXPECT_EQ (ivt (ids::collectionID), "Factory A");
    EXPECT_EQ (ivtTags (ids::typesID), juce::StringArray ({ "Dark", "Warm" }));
    EXPECT_EQ (ivt (ids::alphaID), "2");

    // A patch without an alpha mark leaves an empty one; a negative mark none at all.
    library().selectPatch (pathOf ("Glass Pad"), true);
    MessagePump::run (50);
    EXPECT_EQ (ivt (ids::alphaID), "");
    auto unmarked = node ("Lead 9");
    unmarked.setProperty (ids::alphaID, -1, nullptr);
    saveMenu->patchSelected (unmarked);
    // ivt() would return an empty text both for "Glass Pad" and here, so the missing mark has to
    // be checked with hasProperty().
    EXPECT_FALSE (saveMenu->ivtTree.hasProperty (ids::alphaID));
    // "Lead 9" was handed only to the save panel, so the library still has "Glass Pad" selected.
    // Selecting it again must refill the panel all the same.
    library().selectPatch (pathOf ("Glass Pad"), true);
    MessagePump::run (50);
    EXPECT_EQ (selectedTexts (saveMenu->typeList), juce::StringArray ({ "Bright", "Wide" }));
}

TEST_F (SavePanel, TagListsOpenAtTheirTopsWithTheFirstRowWhole)
{
    // Enough tags to scroll, and a patch whose tags are far down the lists.
    auto patches = torvane::test::libraryFixturePatches();
    // Forty extra types and timbres. Starting at 10 gives each number two digits, so text order
    // equals number order. Among the types "Type 10" is row 4, after "NO TAG", "Bright", "Dark"
    // and "Odd", which puts "Type 45" at row 39.
    for (int i = 10; i < 50; ++i)
    {
        const auto n = juce::String (i);
        patches.push_back ({ "Many " + n, "Factory A", "Pad", "Type " + n, "Timbre " + n });
    }
    build (patches);
    // The patch is picked before the lists have a size. Selecting a row in a list box normally
    // scrolls to it, and an offset left over from that would show once the lists are laid out.
    makeSaveMenu (
        [this]
        {
            auto selected = node ("Many 45");
            saveMenu->patchSelected (selected);
        });

    for (auto* list : { &saveMenu->typeList, &saveMenu->timbreList })
    {
        // Guards the test itself: if the rows all fitted, the position would be 0 whatever the
        // panel did.
        ASSERT_GT (list->getNumRows() * list->getRowHeight(), list->getHeight()) << "the list must scroll";
        EXPECT_EQ (list->getViewport()->getViewPositionY(), 0) << list->getName();
        // Row 0 has to start at the very top edge, so the first row is not cut off.
        EXPECT_EQ (list->getRowContainingPosition (1, 0), 0) << list->getName();
    }
    EXPECT_EQ (selectedTexts (saveMenu->typeList), juce::StringArray ("Type 45")) << "selected, only not scrolled to";

    // Shown again after the lists were scrolled away, they open at their tops again.
    saveMenu->setVisible (false);
    for (auto* list : { &saveMenu->typeList, &saveMenu->timbreList })
    {
        list->scrollToEnsureRowIsOnscreen (list->getNumRows() - 1);
        ASSERT_GT (list->getViewport()->getViewPositionY(), 0);
    }
    // Becoming visible is what puts the lists back to their tops; they were scrolled while the
    // panel was hidden.
    saveMenu->setVisible (true);
    for (auto* list : { &saveMenu->typeList, &saveMenu->timbreList })
        EXPECT_EQ (list->getViewport()->getViewPositionY(), 0) << list->getName();
}

TEST_F (SavePanel, TheInitPatchEmptiesTheBarsAndKeepsThePreviousFileMarks)
{
    buildSaveMenu();
    finishConstruction();
    auto warmPad = node ("Warm Pad");
    // This patch leaves a path, a favourite mark and an alpha mark in the edit tree, so the checks
    // below can tell "kept" from "never set".
    saveMenu->patchSelected (warmPad);
    MessagePump::run (50);
    ASSERT_EQ (ivt (ids::favID), "1");

    // Built by hand with the init patch's path and with values that must not arrive: the name
    // "Init", the favourite mark "0" and the collection "Factory B".
    juce::ValueTree init (ids::MdlChildID);
    init.setProperty (ids::pathID, patchManager->getPathToInitPatch(), nullptr)
        .setProperty (ids::nameID, "Init", nullptr)
        .setProperty (ids::favID, "0", nullptr)
        .setProperty (ids::collectionID, "Factory B", nullptr);
    saveMenu->patchSelected (init);
    MessagePump::run (50);

    EXPECT_EQ (saveMenu->nameBar.getText(), "");
    EXPECT_EQ (ivt (ids::nameID), "");
    // Still the path of "Warm Pad": the init patch empties texts and tags but replaces neither the
    // path nor the two marks.
    EXPECT_EQ (ivt (ids::pathID), pathOf ("Warm Pad"));
    EXPECT_EQ (ivt (ids::favID), "1");
    EXPECT_EQ (ivt (ids::alphaID), "1");
    for (auto* list : { &saveMenu->collectionList, &saveMenu->categoryList, &saveMenu->typeList, &saveMenu->timbreList })
        EXPECT_EQ (selectedTexts (*list), juce::StringArray ({ "NO TAG" })) << list->getName();
    EXPECT_EQ (ivt (ids::collectionID), "User");
    EXPECT_TRUE (ivtTags (ids::typesID).isEmpty());
}

TEST_F (SavePanel, AddingTags)
{
    buildSaveMenu();
    auto& box = saveMenu->addCategory;
    EXPECT_FALSE (box.button.isEnabled());
    box.bar.setText ("P", true);
    MessagePump::run (20);
    EXPECT_TRUE (box.button.isEnabled());
    box.bar.setText ({}, true);
    MessagePump::run (20);
    EXPECT_FALSE (box.button.isEnabled());

    // One text contains a comma, the other is only spaces. Both are refused with a warning, and
    // the box keeps its text.
    for (auto* invalid : { " , ", "   " })
    {
        addTag (box, invalid);
        EXPECT_EQ (topMessage(), "WARNING: Invalid tag name. Please do not use commas or exclusively whitespace characters");
        EXPECT_EQ (box.bar.getText(), invalid);
        // Closed each time, or the next topMessage() could read the warning of the previous round.
        ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Close"));
    }

    const auto rowsBefore = saveMenu->categoryList.getNumRows();
    // "Pad" is already a row: no second one is added, the text stays in the box and no alert
    // appears.
    addTag (box, "Pad");
    EXPECT_EQ (saveMenu->categoryList.getNumRows(), rowsBefore);
    EXPECT_EQ (box.bar.getText(), "Pad");
    EXPECT_EQ (topMessage(), "");

    // Tags compare exactly; a new tag is selected and the box empties.
    addTag (box, "pad");
    EXPECT_EQ (saveMenu->categoryList.getNumRows(), rowsBefore + 1);
    EXPECT_EQ (selectedTexts (saveMenu->categoryList), juce::StringArray ({ "pad" }));
    EXPECT_EQ (ivt (ids::categoryID), "pad");
    EXPECT_EQ (box.bar.getText(), "");
    EXPECT_FALSE (box.button.isEnabled());
    EXPECT_EQ (texts (saveMenu->categoryList)[0], "NO TAG");

    // Added types join the selection in list order; Return adds as the button does.
    clickTag (saveMenu->typeList, "Wide");
    clickTag (saveMenu->typeList, "Dark");
    // "Bass" exists as a category but not as a type, so it is new to this list. It sorts before
    // "Dark" and "Wide" and therefore takes the first slot although it was added last.
    saveMenu->addType.bar.setText ("Bass", true);
    MessagePump::run (20);
    saveMenu->textEditorReturnKeyPressed (saveMenu->addType.bar);
    MessagePump::run (30);
    EXPECT_EQ (ivtTags (ids::typesID), juce::StringArray ({ "Bass", "Dark", "Wide" }));
    EXPECT_EQ (selectedTexts (saveMenu->typeList), juce::StringArray ({ "Bass", "Dark", "Wide" }));
}

TEST_F (SavePanel, ACollectionTagFollowsThePatchNamesRules)
{
    buildSaveMenu();
    const auto rowsBefore = saveMenu->collectionList.getNumRows();
    // One case each for a separator inside the name, a path leading upwards, a leading dot, a
    // vertical bar and a colon. After each the row count must be unchanged.
    for (auto* invalid : { "a/b", "../x", ".hidden", "x|y", "a:b" })
    {
        addTag (saveMenu->addCollection, invalid);
        EXPECT_EQ (topMessage(),
                   "WARNING: Invalid collection name. Please do not start it with a dot or use any of \\ / : * ? \" < > "
                   "| or control characters")
            << invalid;
        EXPECT_EQ (saveMenu->collectionList.getNumRows(), rowsBefore) << invalid;
        ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Close"));
    }

    // Only a collection names files and lines: the same text is a good category.
    addTag (saveMenu->addCategory, "a/b");
    EXPECT_EQ (ivt (ids::categoryID), "a/b");
    addTag (saveMenu->addCollection, "Mine 2");
    EXPECT_EQ (ivt (ids::collectionID), "Mine 2");
}

TEST_F (SavePanel, AuthorSuggestionsSkipFactoryOnlyAuthors)
{
    auto patches = torvane::test::libraryFixturePatches();
    // The first patch's author must not be suggested, while the one given to the eighth must be,
    // so both sides of the rule are covered by one library.
    patches[0].author = "Factory Person";
    patches[7].author = "Jane Doe";
    buildSaveMenu (patches);

    saveMenu->authorAutoFill.triggerClick();
    MessagePump::run (30);
    ASSERT_TRUE (presenter.isOpen());
    // A copy, sorted here because the test is about which authors are offered and not about their
    // order.
    auto suggestions = saveMenu->authorAutoFill.suggestions;
    std::sort (suggestions.begin(), suggestions.end());
    EXPECT_EQ (suggestions, (std::vector<juce::String> { "Jane Doe", "Torvane" }));

    ASSERT_TRUE (presenter.choose ("Jane Doe"));
    MessagePump::run (30);
    EXPECT_EQ (saveMenu->authorBar.getText(), "Jane Doe");
    EXPECT_EQ (ivt (ids::authorID), "Jane Doe");

    // Closing the menu without a choice must leave the author picked before.
    saveMenu->authorAutoFill.triggerClick();
    MessagePump::run (30);
    presenter.dismiss();
    MessagePump::run (30);
    EXPECT_EQ (saveMenu->authorBar.getText(), "Jane Doe");
}

TEST_F (SavePanel, InputSurvivesRebuildingThePanel)
{
    buildSaveMenu();
    // These texts are set without running the loop, so their change messages may still be waiting
    // when the panel is destroyed.
    saveMenu->nameBar.setText ("Night Drive", true);
    saveMenu->authorBar.setText ("Jane Doe", true);
    saveMenu->notesBar.setText ("Slow attack", true);
    saveMenu->macroBar3.setText ("Drive", true);
    clickTag (saveMenu->collectionList, "Factory A");
    clickTag (saveMenu->timbreList, "Soft");
    clickTag (saveMenu->timbreList, "Glassy");

    // Destroyed straight away, before the bars' change messages arrive.
    saveMenu.reset();
    // Both the stored rows and the edit tree exist by now, so no defaults are written and what the
    // new panel shows must come from the old one.
    makeSaveMenu();
    EXPECT_EQ (saveMenu->nameBar.getText(), "Night Drive");
    EXPECT_EQ (saveMenu->authorBar.getText(), "Jane Doe");
    EXPECT_EQ (saveMenu->notesBar.getText(), "Slow attack");
    EXPECT_EQ (saveMenu->macroBar3.getText(), "Drive");
    EXPECT_EQ (ivt (ids::nameID), "Night Drive");
    EXPECT_EQ (ivt (ids::macroLabel3ID), "Drive");
    EXPECT_EQ (selectedTexts (saveMenu->collectionList), juce::StringArray ({ "Factory A" }));
    EXPECT_EQ (selectedTexts (saveMenu->timbreList), juce::StringArray ({ "Glassy", "Soft" }));
    EXPECT_EQ (ivt (ids::collectionID), "Factory A");
    // "Soft" was clicked before "Glassy", yet the restored tags are in list order.
    EXPECT_EQ (ivtTags (ids::timbresID), juce::StringArray ({ "Glassy", "Soft" }));
}

TEST_F (SavePanel, TabMovesThroughTheShownFieldsOnly)
{
    buildSaveMenu();
    // Tab is sent through the window's peer so that it takes JUCE's normal way from the focused
    // component, where a direct keyPressed() call would bypass focus traversal.
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    // Parallel tests share one display's input focus, which another test's window may hold for a moment: take
    // it back until the field holds it, and press again if the window lost it during the press.
    const auto tab = [&] (juce::Component& from, bool backwards)
    {
        juce::Component* focused = nullptr;
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            const auto held = MessagePump::runUntil (
                [&]
                {
                    from.grabKeyboardFocus();
                    return from.hasKeyboardFocus (false);
                });
            // The press is skipped while the field lacks the focus, since it would then move on
            // from some other component. After 20 rounds without focus the result stays null and
            // the check fails.
            if (! held)
                continue;
            peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey, backwards ? juce::ModifierKeys::shiftModifier : 0, 0));
            focused = juce::Component::getCurrentlyFocusedComponent();
            // The result counts only if the window still has the focus after the press; otherwise
            // the round is repeated from the same field.
            if (peer->isFocused())
                break;
        }
        return focused;
    };

    // The order runs through the four add boxes from left to right, then the name, author and
    // notes bars. It does not wrap: going back from the first box stays there.
    EXPECT_EQ (tab (saveMenu->addCollection.bar, false), &saveMenu->addCategory.bar);
    EXPECT_EQ (tab (saveMenu->addTimbre.bar, false), &saveMenu->nameBar);
    EXPECT_EQ (tab (saveMenu->authorBar, false), &saveMenu->notesBar);
    // The macro bars are never laid out: Tab from "Notes" stays there.
    EXPECT_EQ (tab (saveMenu->notesBar, false), &saveMenu->notesBar);
    EXPECT_EQ (tab (saveMenu->addCollection.bar, true), &saveMenu->addCollection.bar);
    EXPECT_EQ (tab (saveMenu->nameBar, true), &saveMenu->addTimbre.bar);

    // The lists' arrow keys never reach a macro bar either.
    for (auto* list : { &saveMenu->categoryList, &saveMenu->typeList })
    {
        list->grabKeyboardFocus();
        list->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
        for (auto* hidden : { &saveMenu->macroBar1, &saveMenu->macroBar2, &saveMenu->macroBar3, &saveMenu->macroBar4 })
            EXPECT_FALSE (hidden->hasKeyboardFocus (false));
    }
}

TEST_F (SavePanel, ChoosingTheSaveDirectory)
{
    buildSaveMenu();
    const auto before = saveMenu->saveLocation;
    EXPECT_EQ (before, userFolder); // the patch manager's first "LastDirectorySaved"

    // No file is scripted for this request, so it ends without a folder. The location must stay as
    // it was and the callback must not run.
    saveMenu->chooseDirectory();
    // The request is made later than the call, so the test waits for it and then lets its answer
    // arrive.
    ASSERT_TRUE (MessagePump::runUntil ([&] { return ! services.requests.empty(); }));
    MessagePump::run (30);
    EXPECT_EQ (services.requests.back().kind, torvane::test::FakePlatformServices::Request::Kind::folder);
    EXPECT_EQ (services.requests.back().title, "Select a directory to save your patch...");
    EXPECT_EQ (saveMenu->saveLocation, before);
    EXPECT_TRUE (reportedLocations.isEmpty());

    const auto chosen = home.getFolder().getChildFile ("Elsewhere");
    chosen.createDirectory();
    services.scriptedFiles.push_back (chosen);
    saveMenu->chooseDirectory();
    // The list was checked to be empty above, so an entry in it means that this second choice has
    // been reported.
    ASSERT_TRUE (MessagePump::runUntil ([&] { return ! reportedLocations.isEmpty(); }));
    EXPECT_EQ (saveMenu->saveLocation, chosen);
    EXPECT_EQ (reportedLocations, juce::StringArray ({ chosen.getFullPathName() }));
    // The folder is kept in the per-user state, apart from the per-instance state, and the new
    // panel made below starts from it.
    EXPECT_EQ (patchManager->getPerUserState().getChildWithName (ids::lastDirectorySavedID)["state"].toString(),
               chosen.getFullPathName());

    makeSaveMenu();
    EXPECT_EQ (saveMenu->saveLocation, chosen);

    saveMenu->showInvalidLocationWarning();
    EXPECT_EQ (topMessage(), "WARNING: Invalid save location!");
}

TEST_F (SavePanel, LibraryRescansAndRemovalsRebuildTheLists)
{
    buildSaveMenu();
    saveMenu->nameBar.setText ("Kept?", true);
    // A copy of the first fixture patch with a type no other patch has, so a "Shiny" row can come
    // only from this patch.
    auto fresh = torvane::test::libraryFixturePatches()[0];
    fresh.name = "Fresh";
    fresh.types = "Shiny";
    fresh.inUserFolder = true;
    fresh.collection = "User";
    // Written after the library was built, so the library learns of the file only through the
    // rescan started below.
    writePatches ({ fresh });

    panel->refreshFromPatchFiles();
    // Waits for the row itself, as the rescan may finish later. indexOf() gives -1 for a missing
    // text and row 0 is "NO TAG", so a real tag is always above 0.
    ASSERT_TRUE (MessagePump::runUntil ([&] { return saveMenu->typeList.indexOf ("Shiny") > 0; }, 5000));

    // Removing the only patch with "Shiny" must take its row away as well, this time without a
    // rescan.
    ASSERT_TRUE (library().removePatch (pathOf ("Fresh"), true, false));
    MessagePump::run (50);
    EXPECT_EQ (saveMenu->typeList.indexOf ("Shiny"), -1);
    // Unlike a rebuild of the lists alone, which keeps selected tags, these library changes end
    // with the typed name cleared.
    EXPECT_EQ (saveMenu->nameBar.getText(), "");
}

TEST_F (SavePanel, LayoutPlacesListsBarsAndButtons)
{
    buildSaveMenu();
    // At this size a row is 50 high, and four columns of 185 take 740 of the 1000, leaving 260 for
    // the right column. A list gets 500 less one row for its caption and one for its add box: 400.
    saveMenu->setBounds (0, 0, 1000, 500);
    auto& menu = *saveMenu;

    // Four columns of 185 from the left, each caption over its list over its add box.
    int x = 0;
    // The first element spells out the tuple type; the braced ones after it convert to that type.
    for (auto [header, list, box] : { std::tuple<juce::Component*, juce::Component*, SaveMenu::AddNewComp*> {
                                          &menu.collectionHeader, &menu.collectionList, &menu.addCollection },
                                      { &menu.categoryHeader, &menu.categoryList, &menu.addCategory },
                                      { &menu.typeHeader, &menu.typeList, &menu.addType },
                                      { &menu.timbreHeader, &menu.timbreList, &menu.addTimbre } })
    {
        EXPECT_EQ (header->getBounds(), juce::Rectangle<int> (x, 0, 185, 50));
        EXPECT_EQ (list->getBounds(), juce::Rectangle<int> (x, 50, 185, 400));
        // Two pixels are left free on either side, 185 - 4 = 181, and four below, 50 - 4 = 46.
        EXPECT_EQ (box->bar.getBounds(), juce::Rectangle<int> (x + 2, 450, 181, 46));
        EXPECT_TRUE (box->bar.getBounds().contains (box->button.getBounds()));
        EXPECT_EQ (box->button.getRight(), box->bar.getRight());
        // 181 / 5 is 36.2, rounded down to whole pixels.
        EXPECT_EQ (box->button.getWidth(), 36); // a fifth of the box
        x += 185;
    }
    EXPECT_EQ (menu.whiteBorder.getBounds(), menu.timbreList.getBounds());

    // The right column, 260 wide: captions and bars stacked, notes three rows high.
    EXPECT_EQ (menu.metadataHeader.getBounds(), juce::Rectangle<int> (740, 0, 260, 50));
    // Captions and bars alternate: the name caption is at 50 and its bar at 100, the author's at
    // 150 and 200, the notes' at 250 and 300. Three rows of 50 make the notes bar 150 high.
    EXPECT_EQ (menu.nameBar.getBounds(), juce::Rectangle<int> (740, 100, 260, 50));
    EXPECT_EQ (menu.authorBar.getBounds(), juce::Rectangle<int> (740, 200, 260, 50));
    EXPECT_EQ (menu.notesBar.getBounds(), juce::Rectangle<int> (740, 300, 260, 150));
    EXPECT_TRUE (menu.authorHeader.getBounds().contains (menu.authorAutoFill.getBounds()));
    EXPECT_FALSE (menu.authorAutoFill.getBounds().isEmpty());

    // Both buttons on the "Collection" caption, one empty slot between them.
    for (auto* button : { &menu.directoryButton, &menu.refreshButton })
    {
        EXPECT_TRUE (menu.collectionHeader.getBounds().contains (button->getBounds())) << button->getTooltip();
        EXPECT_FALSE (button->getBounds().isEmpty());
    }
    // The gap must be wider than half a button, which two buttons placed side by side would fail.
    EXPECT_GT (menu.refreshButton.getX(), menu.directoryButton.getRight() + menu.directoryButton.getWidth() / 2);

    // Empty bounds are what keep these bars out of sight, and the Tab test relies on them being
    // skipped.
    for (auto* hidden : { &menu.macroBar1, &menu.macroBar2, &menu.macroBar3, &menu.macroBar4 })
        EXPECT_TRUE (hidden->getBounds().isEmpty());
}
