/*
 * Checks the browser's popup menu and the base class that passes a look and feel down a tree of
 * views. The popup is shown through a fake presenter, which records the open menu and its options
 * and lets a test choose an item by its text or dismiss the menu. Ticks are applied when the popup
 * is shown, and its item height is worked out when the transform changes, so the tests set their
 * inputs before those calls.
 */
#include <KV_Shared_Lib/vorn/views/KV_VORN_GUI_Base.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_LookAndFeel.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_TransformablePopup.h>
#include <gui/support/FakePopupPresenter.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
using kelvra::vorn::GUI_Base;
using kelvra::vorn::TransformablePopup;

// Counts its notifications, so a test can tell one visit from none or several.
struct View : juce::Component, GUI_Base
{
    void lookAndFeelApplied() override { ++applied; }
    int applied = 0;
};

std::map<int, bool> ticks (const juce::PopupMenu& menu)
{
    std::map<int, bool> result;
    // The entry that opens a submenu has ID 0 and is skipped, while the items inside it are
    // visited.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID != 0)
            result[it.getItem().itemID] = it.getItem().isTicked;
    return result;
}

class BrowserPopup : public ::testing::Test
{
protected:
    BrowserPopup()
    {
        popup.addItem (1, "Name");
        popup.addItem (2, "Author");
        juce::PopupMenu sub;
        sub.addItem (3, "Notes");
        // Starts out ticked, so a showing that ticks another item has to clear this one as well.
        sub.addItem (4, "Tags", true, true);
        popup.addSubMenu ("More", sub);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    torvane::test::FakePopupPresenter presenter;
    View owner;
    // Built with the owner's address, so the owner is declared first and is destroyed last.
    TransformablePopup popup { &owner };
};
} // namespace

TEST_F (BrowserPopup, TicksTheChosenItemInSubmenusToo)
{
    popup.tickedItemId = 3;
    popup.showPopupMenu ({});
    // The submenu was copied into the popup when it was added, so the tick has to reach that
    // nested copy. Item 3 gains its tick and item 4 loses the one it started with.
    EXPECT_EQ (ticks (popup), (std::map<int, bool> { { 1, false }, { 2, false }, { 3, true }, { 4, false } }));

    popup.tickedItemId = 1;
    popup.showPopupMenu ({});
    EXPECT_EQ (ticks (popup), (std::map<int, bool> { { 1, true }, { 2, false }, { 3, false }, { 4, false } }));

    // 0 ticks nothing new: the flags of the earlier showing stay.
    popup.tickedItemId = 0;
    popup.showPopupMenu ({});
    EXPECT_EQ (ticks (popup), (std::map<int, bool> { { 1, true }, { 2, false }, { 3, false }, { 4, false } }));
}

TEST_F (BrowserPopup, ReportsTheChoiceOrZeroWhenDismissed)
{
    std::vector<int> results;
    popup.showPopupMenu ([&] (int id) { results.push_back (id); });
    EXPECT_EQ (presenter.shown, &popup);
    ASSERT_TRUE (presenter.choose ("Notes"));
    popup.showPopupMenu ([&] (int id) { results.push_back (id); });
    presenter.dismiss();
    // "Notes" sits in the submenu and reports its ID 3; the dismissed second showing reports 0.
    EXPECT_EQ (results, (std::vector<int> { 3, 0 }));
    EXPECT_FALSE (presenter.choose ("Name")) << "no menu open";
}

TEST_F (BrowserPopup, AnswersAfterItsPopupIsGoneWithoutTouchingIt)
{
    // Held on the heap so that it can be destroyed while its menu is still open.
    auto shortLived = std::make_unique<TransformablePopup> (&owner);
    shortLived->addItem (1, "Clear");
    auto called = false;
    shortLived->showPopupMenu ([&] (int) { called = true; });
    const auto* shown = presenter.shown;
    ASSERT_EQ (shown, shortLived.get());
    // Destroying the popup empties the presenter's record of it. The later choice then finds no
    // menu, and neither it nor the dismissal runs the callback.
    shortLived.reset();
    EXPECT_EQ (presenter.shown, nullptr);
    EXPECT_FALSE (presenter.choose ("Clear"));
    presenter.dismiss();
    EXPECT_FALSE (called);
}

TEST_F (BrowserPopup, ItemHeightFollowsTheTransformAndTheBrowserScale)
{
    kelvra::vorn::LookAndFeel lookAndFeel;
    lookAndFeel.scale = 1.5f;

    popup.transformChanged ({});
    EXPECT_FLOAT_EQ (popup.standardItemHeight, 50.0f) << "no browser look and feel yet";

    owner.browserLookAndFeel = &lookAndFeel;
    popup.transformChanged ({});
    // The base height of 50 times the browser scale: 50 x 1.5 = 75.
    EXPECT_FLOAT_EQ (popup.standardItemHeight, 75.0f);
    popup.showPopupMenu ({});
    EXPECT_EQ (presenter.shownOptions.getStandardItemHeight(), 75);

    popup.transformChanged (juce::AffineTransform::scale (0.5f));
    // Transform and browser scale multiply: 50 x 1.5 x 0.5 = 37.5. The menu options take whole
    // pixels, so they get 38.
    EXPECT_FLOAT_EQ (popup.standardItemHeight, 37.5f);
    EXPECT_EQ (popup.getOptions().getStandardItemHeight(), 38);

    // A plain component owner keeps the unscaled height.
    juce::Component plain;
    TransformablePopup plainPopup (&plain);
    plainPopup.transformChanged (juce::AffineTransform::scale (0.8f));
    // Just the transform counts here: 50 x 0.8 = 40.
    EXPECT_FLOAT_EQ (plainPopup.standardItemHeight, 40.0f);
}

TEST (BrowserViewBase, HandsTheLookAndFeelDownThroughViewsOnly)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    kelvra::vorn::LookAndFeel lookAndFeel;
    // The root holds the child, which holds the grandchild. The fourth view hangs below a plain
    // component instead, where the walk down from the root does not reach it.
    View root, child, grandchild, hidden;
    juce::Component wrapper;
    root.addAndMakeVisible (child);
    child.addAndMakeVisible (grandchild);
    root.addAndMakeVisible (wrapper);
    wrapper.addAndMakeVisible (hidden);

    root.browserLookAndFeel = &lookAndFeel;
    root.applyLookAndFeelRecursively (&root);

    EXPECT_EQ (child.browserLookAndFeel, &lookAndFeel);
    EXPECT_EQ (grandchild.browserLookAndFeel, &lookAndFeel);
    EXPECT_EQ (child.applied, 1);
    EXPECT_EQ (grandchild.applied, 1);
    EXPECT_EQ (hidden.browserLookAndFeel, nullptr) << "a plain component hides the views below it";
    EXPECT_EQ (hidden.applied, 0);
}
