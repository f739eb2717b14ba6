/*
 * Tests the popup menu that lists saved CC layouts, applies a chosen one and imports layout files.
 * Layouts are made with the real MidiCCManager of a headless instrument, whose files live under a
 * test home. The menu is never shown: tests read its items and pass item ids or files straight to
 * its result handlers. Its items are a snapshot, so refreshAvailableLayouts() has to follow a
 * change of state or files before they are read again.
 */
#include <KV_Shared_Lib/gui/KV_CCLayoutPopupMenu.h>
#include <constants/ParameterIds.h>
#include <midi/MidiCCManager.h>
#include <support/HeadlessProcessor.h>

#include <gtest/gtest.h>

namespace ids = torvane::parameter::ids;

using kelvra::gui::CCLayoutPopupMenu;
using Nodes = kelvra::MidiCCManager::StateNodes;

namespace
{
struct Item
{
    int id;
    juce::String text;
    bool ticked, separator;
};

// Copies the fields out of the menu, so the result stays usable after a refresh rebuilds the
// items. Separators are included and count towards the size.
std::vector<Item> itemsOf (CCLayoutPopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.itemID, item.text, item.isTicked, item.isSeparator });
    }
    return items;
}

struct CCLayoutPopupMenuTest : ::testing::Test
{
    torvane::test::HeadlessProcessor instrument { 48000.0 };
    // Refers into the instrument, so it must be declared after it.
    kelvra::MidiCCManager& manager = *instrument->parameters.midiCCManager;
    std::vector<kelvra::gui::LayoutNotice> notices;

    // Each menu reports into the fixture's notices, so a test can check both what was said and
    // that nothing was said.
    std::unique_ptr<CCLayoutPopupMenu> makeMenu()
    {
        auto menu = std::make_unique<CCLayoutPopupMenu> (&manager, nullptr);
        menu->onNotice = [this] (const kelvra::gui::LayoutNotice& notice) { notices.push_back (notice); };
        return menu;
    }

    // A mapping goes to the parameter that has the focus, so the focus must be set first.
    void map (int cc, const juce::String& id)
    {
        manager.setFocussedParam (id);
        manager.createMapping (cc);
    }

    juce::File desktopFile (const juce::String& name) const
    {
        return instrument.home.getFolder().getChildFile ("Desktop").getChildFile (name);
    }
};
} // namespace

TEST_F (CCLayoutPopupMenuTest, WithoutLayoutsOnlyTheImportItemIsOffered)
{
    auto menu = makeMenu();
    const auto items = itemsOf (*menu);
    ASSERT_EQ (items.size(), 1u);
    // Ids start at 1 because a popup menu returns 0 when it is dismissed. With no layouts, the
    // import item gets the first id.
    EXPECT_EQ (items[0].id, 1);
    EXPECT_EQ (items[0].text, "Import CC map");
    EXPECT_FALSE (items[0].separator);
}

TEST_F (CCLayoutPopupMenuTest, ListsLayoutsInPathOrderAndTicksOnlyTheOneMatchingTheStateInOrder)
{
    map (20, ids::global::Volume);
    map (21, ids::global::Release);
    // Saved in the order b, A, so the listing below cannot simply be following the order of
    // saving.
    ASSERT_TRUE (manager.saveLayout (manager.getLayoutsFolder().getChildFile ("b")).wasOk());
    ASSERT_TRUE (manager.saveLayout (manager.getLayoutsFolder().getChildFile ("A")).wasOk());

    auto menu = makeMenu();
    auto items = itemsOf (*menu);
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (items[0].text, "A");
    EXPECT_EQ (items[0].id, 1);
    EXPECT_TRUE (items[0].ticked) << "the state carries the last saved name";
    EXPECT_EQ (items[1].text, "b");
    EXPECT_FALSE (items[1].ticked) << "same mappings, other name";
    EXPECT_TRUE (items[2].separator);
    // The import item takes the id after the last layout: two layouts use 1 and 2, and the
    // separator uses none.
    EXPECT_EQ (items[3].id, 3);
    EXPECT_EQ (items[3].id, menu->getImportItemId());

    // The same mappings in another order are another layout.
    manager.state.moveChild (0, 1, nullptr);
    menu->refreshAvailableLayouts();
    EXPECT_FALSE (itemsOf (*menu)[0].ticked);
    manager.state.moveChild (1, 0, nullptr);
    menu->refreshAvailableLayouts();
    EXPECT_TRUE (itemsOf (*menu)[0].ticked);
}

TEST_F (CCLayoutPopupMenuTest, ApplyingALayoutIsOneUndoStepOfItsOwn)
{
    map (20, ids::global::Volume);
    ASSERT_TRUE (manager.saveLayout (manager.getLayoutsFolder().getChildFile ("Live")).wasOk());
    // Replaces the saved mapping with two others, so the child count tells the states apart: 1 is
    // the layout, 2 the edit before it.
    manager.removeAllMappings();
    map (30, ids::global::Release);
    map (31, ids::global::Hold);

    auto menu = makeMenu();
    // Id 1 is the first listed layout, here the only one.
    menu->handleMenuResult (1);
    ASSERT_EQ (manager.state.getNumChildren(), 1);
    EXPECT_EQ (manager.getCCNumberForParam (ids::global::Volume), 20);
    menu->refreshAvailableLayouts();
    EXPECT_TRUE (itemsOf (*menu)[0].ticked);

    ASSERT_TRUE (instrument->undoManager.undo());
    EXPECT_EQ (manager.state.getNumChildren(), 2) << "one undo takes the whole layout back";
    EXPECT_EQ (manager.getCCNumberForParam (ids::global::Hold), 31) << "and leaves the edit before it in place";

    // 0 and -1 match no item; the two mappings restored by the undo must remain.
    menu->handleMenuResult (0);
    menu->handleMenuResult (-1);
    EXPECT_EQ (manager.state.getNumChildren(), 2) << "a dismissed menu does nothing";
    EXPECT_TRUE (notices.empty());
}

TEST_F (CCLayoutPopupMenuTest, ImportsValidFilesAndReportsEveryOutcome)
{
    map (20, ids::global::Volume);
    const auto chosen = desktopFile ("Stage.kvcc");
    // Saved outside the layouts folder, so the menu does not list it until it is imported.
    ASSERT_TRUE (manager.saveLayout (chosen).wasOk());
    auto menu = makeMenu();

    // An empty File is what a file chooser yields when the user cancels.
    menu->handleImportResult (juce::File());
    EXPECT_TRUE (notices.empty()) << "a cancelled chooser says nothing";

    menu->handleImportResult (chosen);
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_EQ (notices[0].title, "Success");
    EXPECT_EQ (notices[0].message, "Mapping file imported.");
    menu->refreshAvailableLayouts();
    EXPECT_EQ (itemsOf (*menu)[0].text, "Stage") << "listed, not applied";

    // The first import left a layout of this name in place, so the second is refused and not
    // written over it.
    menu->handleImportResult (chosen);
    EXPECT_EQ (notices.back().title, "Error");
    EXPECT_EQ (notices.back().message, "A mapping file with that name already exists.");

    const auto other = desktopFile ("other.txt");
    ASSERT_TRUE (other.replaceWithText ("not a layout"));
    menu->handleImportResult (other);
    EXPECT_EQ (notices.back().title, "Error");
    EXPECT_EQ (notices.back().message, "Invalid mapping file.");
}
