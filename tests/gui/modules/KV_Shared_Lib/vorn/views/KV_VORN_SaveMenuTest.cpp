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
    std::unique_ptr<SaveMenu> saveMenu;
    juce::StringArray reportedLocations;

    ~SavePanel() override { saveMenu.reset(); }

    void buildSaveMenu (std::vector<torvane::test::FixturePatch> patches = torvane::test::libraryFixturePatches())
    {
        build (std::move (patches));
        makeSaveMenu();
    }

    /** What the browser puts into a new per-instance state for the save panel. */
    void addBrowserDefaults()
    {
        for (const auto* key :
             { &ids::EditCollectionListboxID, &ids::EditCategoryListboxID, &ids::EditTypeListboxID, &ids::EditTimbreListboxID })
            if (! perInstanceState->hasProperty (*key))
                perInstanceState->setProperty (*key, juce::Array<juce::var> { 0 }, nullptr);
        if (perInstanceState->getChildWithName (ids::IVTState).isValid())
            return;
        juce::ValueTree input (ids::IVTState);
        input.setProperty (ids::nameID, "Untitled", nullptr).setProperty (ids::authorID, {}, nullptr);
        input.setProperty (ids::collectionID, "User", nullptr).setProperty (ids::categoryID, {}, nullptr);
        perInstanceState->appendChild (input, nullptr);
    }

    void makeSaveMenu()
    {
        addBrowserDefaults();
        if (panel != nullptr)
            panel->saveMenu = nullptr;
        saveMenu.reset();
        saveMenu = std::make_unique<SaveMenu> (perInstanceState, *patchManager,
                                               kelvra::SharedPointerHandle<kelvra::gui::AlertManager> (alerts));
        saveMenu->setPlatformServices (&services);
        saveMenu->onSaveLocationChanged = [this] (juce::String path) { reportedLocations.add (path); };
        saveMenu->browserLookAndFeel = &lookAndFeel;
        saveMenu->applyLookAndFeelRecursively (saveMenu.get());
        saveMenu->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*saveMenu);
        panel->saveMenu = saveMenu.get();
        MessagePump::run (20);
    }

    /** The browser's last construction step: later selections first reset the tag lists. */
    void finishConstruction() { saveMenu->resetListsOnSelect = true; }

    juce::String ivt (const juce::Identifier& key) const { return saveMenu->ivtTree[key].toString(); }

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

    juce::var storedRows (const SaveMenu_List& list) const { return (*perInstanceState)[list.stateId]; }

    void clickTag (SaveMenu_List& list, const juce::String& text, juce::ModifierKeys keys = {})
    {
        const auto row = list.indexOf (text);
        ASSERT_GE (row, 0) << text;
        list.scrollToEnsureRowIsOnscreen (row);
        const auto position = mouse->at (list, list.getRowPosition (row, true).getCentre());
        mouse->setKeys (keys);
        mouse->press (position);
        mouse->release (position);
        mouse->setKeys ({});
        mouse->pause();
    }

    /** Types a tag into an add box and clicks its add button. */
    void addTag (SaveMenu::AddNewComp& box, const juce::String& text)
    {
        box.bar.setText (text, true);
        MessagePump::run (20);
        box.button.triggerClick();
        MessagePump::run (20);
    }

    juce::ValueTree node (const juce::String& name) const
    {
        for (const auto& entry : patchManager->getLibraryManager().mdLib)
            if (entry[ids::nameID].toString() == name)
                return entry;
        return {};
    }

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
    EXPECT_EQ (ivt (ids::collectionID), "User");
}

TEST_F (SavePanel, NoTagStoresUserAndAnEmptyCategory)
{
    buildSaveMenu();
    clickTag (saveMenu->collectionList, "Factory B");
    clickTag (saveMenu->categoryList, "Lead");
    ASSERT_EQ (ivt (ids::collectionID), "Factory B");
    ASSERT_EQ (ivt (ids::categoryID), "Lead");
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
    clickTag (types, "Wide");
    clickTag (types, "Bright");
    EXPECT_EQ (ivtTags (ids::typesID), juce::StringArray ({ "Bright", "Wide" }));
    EXPECT_EQ (selectedTexts (types), juce::StringArray ({ "Bright", "Wide" }));

    clickTag (types, "Dark");
    clickTag (types, "Bright"); // a click toggles
    EXPECT_EQ (selectedTexts (types), juce::StringArray ({ "Dark", "Wide" }));
    EXPECT_EQ (ivtTags (ids::typesID), juce::StringArray ({ "Dark", "Wide" }));
    EXPECT_EQ (storedRows (types), juce::var (juce::Array<juce::var> { types.indexOf ("Dark"), types.indexOf ("Wide") }));

    clickTag (types, "NO TAG");
    EXPECT_EQ (selectedTexts (types), juce::StringArray ({ "NO TAG" }));
    EXPECT_TRUE (ivtTags (ids::typesID).isEmpty());

    clickTag (types, "Odd");
    EXPECT_EQ (selectedTexts (types), juce::StringArray ({ "Odd" }));
    EXPECT_EQ (ivtTags (ids::typesID), juce::StringArray ({ "Odd" }));
}

TEST_F (SavePanel, AnEleventhTypeIsUndone)
{
    buildSaveMenu();
    for (auto* tag : { "T1", "T2", "T3", "T4", "T5", "T6" })
        addTag (saveMenu->addType, tag);
    auto& types = saveMenu->typeList;
    for (auto* tag : { "Bright", "Dark", "Odd", "Warm" })
        clickTag (types, tag);
    ASSERT_EQ (selectedTexts (types).size(), 10);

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
    addTag (saveMenu->addCollection, "Mine");
    ASSERT_EQ (ivt (ids::collectionID), "Mine");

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
    patches.push_back ({ "Keys One", "User", "Keys", "Keys", "Soft", "0", -1, "Torvane", "", true });
    patches.push_back ({ "Keys Four", "User", "Keys", "Bright,Dark,Warm,Keys", "Soft", "0", -1, "Torvane", "", true });
    buildSaveMenu (patches);
    const auto types = texts (saveMenu->typeList);
    auto keysRows = 0;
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

    EXPECT_TRUE (press (collections, juce::KeyPress::upKey));
    EXPECT_EQ (selectedTexts (collections), juce::StringArray ({ "NO TAG" }));
    for (int i = 0; i < 6; ++i)
        press (collections, juce::KeyPress::downKey);
    EXPECT_EQ (selectedTexts (collections), juce::StringArray ({ "User" }));
    EXPECT_EQ (ivt (ids::collectionID), "User");
    press (collections, juce::KeyPress::upKey);
    EXPECT_EQ (ivt (ids::collectionID), "Factory B");

    // In the timbre list Down adds the next row.
    clickTag (timbres, "Glassy");
    press (timbres, juce::KeyPress::downKey);
    EXPECT_EQ (selectedTexts (timbres), juce::StringArray ({ "Glassy", "Hard" }));

    collections.grabKeyboardFocus();
    EXPECT_TRUE (press (collections, juce::KeyPress::leftKey));
    EXPECT_TRUE (collections.hasKeyboardFocus (true));
    timbres.grabKeyboardFocus();
    EXPECT_TRUE (press (timbres, juce::KeyPress::rightKey));
    EXPECT_TRUE (timbres.hasKeyboardFocus (true));
    EXPECT_FALSE (press (timbres, juce::KeyPress::homeKey));
}

TEST_F (SavePanel, StoredRowIndicesAreRestoredAndStaleOnesIgnored)
{
    buildSaveMenu();
    clickTag (saveMenu->categoryList, "Keys");
    clickTag (saveMenu->typeList, "Dark");
    clickTag (saveMenu->typeList, "Wide");
    perInstanceState->setProperty (ids::EditTimbreListboxID, juce::Array<juce::var> { 2, 40 }, nullptr);

    makeSaveMenu();
    EXPECT_EQ (selectedTexts (saveMenu->categoryList), juce::StringArray ({ "Keys" }));
    EXPECT_EQ (selectedTexts (saveMenu->typeList), juce::StringArray ({ "Dark", "Wide" }));
    EXPECT_EQ (selectedTexts (saveMenu->timbreList), juce::StringArray ({ "Hard" }));
    EXPECT_EQ (ivt (ids::categoryID), "Keys");
    EXPECT_EQ (ivtTags (ids::typesID), juce::StringArray ({ "Dark", "Wide" }));
}
