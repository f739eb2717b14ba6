/*
 * Drives the browser's search bar and the list header that holds one, then reads back text,
 * reported options, popup ticks and bounds. Clicks and text changes travel through the message
 * queue, so the tests pump messages between an action and its check. The fixture's presenter takes
 * the place of the on-screen popup, which lets a test choose an item or dismiss the menu from
 * code.
 */
#include <KV_Shared_Lib/vorn/views/KV_VORN_ListHeader.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_LookAndFeel.h>
#include <gui/support/FakePopupPresenter.h>
#include <support/MessagePump.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
using kelvra::vorn::ListHeader;
using kelvra::vorn::SearchBar;
using torvane::test::MessagePump;

struct ChangeCounter : juce::TextEditor::Listener
{
    void textEditorTextChanged (juce::TextEditor&) override { ++changes; }
    int changes = 0;
};

// Walks submenus too and keys each tick by item ID. Separators carry ID 0 in JUCE and are not
// filtered here, so comparing with a map of 1 to 3 also shows that the menu has none.
std::map<int, bool> ticks (const juce::PopupMenu& menu)
{
    std::map<int, bool> result;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        result[it.getItem().itemID] = it.getItem().isTicked;
    return result;
}

class BrowserSearchBar : public ::testing::Test
{
protected:
    // Declared first, so JUCE is running before the bar is built and shuts down after it is
    // destroyed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    torvane::test::FakePopupPresenter presenter;
    SearchBar bar;
};
} // namespace

TEST_F (BrowserSearchBar, ClearsItsTextAndReportsOnlyARealChange)
{
    ChangeCounter counter;
    bar.addListener (&counter);

    bar.clearButton.triggerClick();
    MessagePump::run (50);
    EXPECT_EQ (counter.changes, 0) << "clearing an empty bar changes nothing";

    bar.setText ("pad", true);
    MessagePump::run (50);
    bar.clearButton.triggerClick();
    MessagePump::run (50);
    EXPECT_TRUE (bar.isEmpty());
    // One change for setting "pad" and one for clearing it; the click on the empty bar added none.
    EXPECT_EQ (counter.changes, 2);
    // The counter dies with the test body, before the fixture's bar, so it must be detached here.
    bar.removeListener (&counter);
}

TEST_F (BrowserSearchBar, KeepsFifteenCharacters)
{
    bar.setText ("a search far longer than fifteen", true);
    MessagePump::run (50);
    EXPECT_EQ (bar.getText(), "a search far lo");
}

TEST_F (BrowserSearchBar, ReportsTheChosenOptionAndTicksIt)
{
    std::vector<int> options;
    bar.onSearchOptionChanged = [&] (int id) { options.push_back (id); };

    bar.optionsButton.triggerClick();
    MessagePump::run (20);
    // Asserted rather than expected, because the choice below needs this menu to be open.
    ASSERT_EQ (presenter.shown, &bar.optionsPopup);
    EXPECT_EQ (ticks (bar.optionsPopup), (std::map<int, bool> { { 1, false }, { 2, false }, { 3, false } }));
    ASSERT_TRUE (presenter.choose ("Author"));

    bar.optionsButton.triggerClick();
    MessagePump::run (20);
    EXPECT_EQ (ticks (bar.optionsPopup), (std::map<int, bool> { { 1, false }, { 2, true }, { 3, false } }));
    presenter.dismiss();

    // Choosing "Author" reports its ID 2. Dismissing the second showing reports 0, which also
    // becomes the stored tick.
    EXPECT_EQ (options, (std::vector<int> { 2, 0 }));
    EXPECT_EQ (bar.optionsPopup.tickedItemId, 0);
}

TEST_F (BrowserSearchBar, LaysItsButtonsOverTheRightOfTheBar)
{
    bar.setSize (400, 50);
    // At 400 wide this button spans 280 to 340 and the options button 352 to 388, leaving 12
    // pixels between them and 12 to the right edge. Both are centred on y = 25.
    EXPECT_EQ (bar.clearButton.getBounds(), juce::Rectangle<int> (280, 10, 60, 30));
    EXPECT_EQ (bar.optionsButton.getBounds(), juce::Rectangle<int> (352, 12, 36, 26));

    bar.setSize (0, 0);
    EXPECT_TRUE (bar.clearButton.getBounds().isEmpty());
    EXPECT_TRUE (bar.optionsButton.getBounds().isEmpty());
}

TEST (BrowserListHeader, GivesItsSearchBarASizeOnlyWhenAsked)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // Outlives the header, which is declared later and keeps pointers to it.
    kelvra::vorn::LookAndFeel lookAndFeel;
    ListHeader header ("PATCHES");
    header.setLookAndFeel (&lookAndFeel);
    header.browserLookAndFeel = &lookAndFeel;
    EXPECT_EQ (header.searchBar.placeholderText, " Search...");
    EXPECT_TRUE (header.searchBar.isVisible());

    header.setSize (400, 50);
    EXPECT_TRUE (header.searchBar.getBounds().isEmpty());

    // The title alone is centred: nothing drawn at the far left.
    auto image = header.createComponentSnapshot (header.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (2, 25).getARGB(), 0xff222222u) << "window background at 80 %";

    header.hasSearchBar = true;
    // Setting the flag moves nothing by itself and the size is unchanged, so the layout is run by
    // hand. The bar then takes the middle half, 100 to 300 of 400.
    header.resized();
    EXPECT_EQ (header.searchBar.getBounds(), juce::Rectangle<int> (100, 10, 200, 30));
    header.setLookAndFeel (nullptr);
}
