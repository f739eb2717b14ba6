/*
 * Exercises the assembled patch browser with its real library, bottom bar, metadata, directory and
 * save views. A fixture builds the patch library first and then makes browsers on demand, and they
 * all work on the one patchManager. That manager holds the per-instance state tree, so the state
 * outlives a browser and the next one picks it up; several tests destroy a browser, change the
 * manager and build another to see what was restored. Button clicks arrive through the message
 * loop, so checks after triggerClick pump messages until the expected change shows.
 */
#include "PatchLibraryFixture.h"

#include <KV_Shared_Lib/vorn/views/KV_VORN_BottomBar.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_DirectoryMenu.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_MetadataDisplay.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_PatchBrowser.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_SaveMenu.h>

namespace
{
namespace ids = kelvra::vorn::Identifiers;
using Browser = kelvra::vorn::PatchBrowser<kelvra::vorn::PatchLibrary, kelvra::vorn::BottomBar, kelvra::vorn::MetadataDisplay,
                                           kelvra::vorn::DirectoryMenu, kelvra::vorn::SaveMenu>;

// Adds a list of browsers to the library fixture. Tests set up patchManager first and call
// makeBrowser afterwards, because the browser reads the current patch and the stored state while
// it is being set up.
struct PatchBrowserTemplate : torvane::test::PatchLibraryFixture
{
    PatchBrowserTemplate()
    {
        // build has to come first: makeBrowser dereferences patchManager. The inherited panel is
        // then dropped, leaving the browsers as the views under test.
        build();
        panel.reset();
    }

    // Each browser was given a reference to the manager and sits in the window, so the browsers go
    // while the base fixture still holds both.
    ~PatchBrowserTemplate() override { browsers.clear(); }

    // Appends a browser, puts it in the window at full size and returns a reference. The reference
    // stays good when a later call grows the vector, since the vector moves the pointers and not
    // the browsers; clearing the vector ends it.
    Browser& makeBrowser()
    {
        browsers.push_back (std::make_unique<Browser> (*patchManager, 0));
        auto& browser = *browsers.back();
        window.addAndMakeVisible (browser);
        browser.setBounds (window.getLocalBounds());
        return browser;
    }

    std::vector<std::unique_ptr<Browser>> browsers;
};

TEST_F (PatchBrowserTemplate, TheFirstBrowserCreatesTheDefaultsAndLaterOnesAdoptThem)
{
    // Building the library alone must leave the state unset, otherwise the defaults checked below
    // could have come from somewhere else.
    ASSERT_EQ (patchManager->perInstanceBrowserState, nullptr);
    auto& first = makeBrowser();
    const auto& state = *first.perInstanceState;
    ASSERT_EQ (patchManager->perInstanceBrowserState, first.perInstanceState);

    EXPECT_EQ (state.getType(), ids::PerInstanceState);
    struct Row
    {
        juce::Identifier key;
        juce::var value;
    };
    // The list box values are arrays of selected row numbers. Row 0 is selected in the filter and
    // edit lists, while -1 in the patch list stands for no selection.
    const Row defaults[] = {
        { ids::DirectoryMenuVisibleID, false },
        { ids::SaveMenuVisibleID, false },
        { ids::SearchBarTextID, juce::String() },
        { ids::ShowProgramChangeID, false },
        { ids::CollectionListboxID, juce::Array<juce::var> { 0 } },
        { ids::CategoryListboxID, juce::Array<juce::var> { 0 } },
        { ids::TypeListboxID, juce::Array<juce::var> { 0 } },
        { ids::TimbreListboxID, juce::Array<juce::var> { 0 } },
        { ids::PatchListboxID, juce::Array<juce::var> { -1 } },
        { ids::EditCollectionListboxID, juce::Array<juce::var> { 0 } },
        { ids::EditCategoryListboxID, juce::Array<juce::var> { 0 } },
        { ids::EditTypeListboxID, juce::Array<juce::var> { 0 } },
        { ids::EditTimbreListboxID, juce::Array<juce::var> { 0 } },
        { ids::AuditionModeActive, false },
    };
    // The views write their own keys only when the user acts, so a fresh tree holds exactly the defaults.
    EXPECT_EQ (state.getNumProperties(), (int) std::size (defaults));
    for (const auto& row : defaults)
        EXPECT_EQ (state[row.key], row.value) << row.key.toString();

    // The child is fetched by index next, so a wrong count has to end the test here.
    ASSERT_EQ (state.getNumChildren(), 1);
    const auto input = state.getChild (0);
    EXPECT_EQ (input.getType(), ids::IVTState);
    // The order matters, because names are compared by position. After the four fixed names the
    // loop adds types0, timbres0, types1, timbres1 and so on, giving 4 + 10 * 2 = 24 keys.
    juce::StringArray expectedKeys { "name", "author", "collection", "category" };
    for (int digit = 0; digit < 10; ++digit)
        expectedKeys.addArray (juce::StringArray { "types" + juce::String (digit), "timbres" + juce::String (digit) });
    ASSERT_EQ (input.getNumProperties(), expectedKeys.size());
    for (int i = 0; i < expectedKeys.size(); ++i)
        EXPECT_EQ (input.getPropertyName (i).toString(), expectedKeys[i]);
    EXPECT_EQ (input[ids::nameID].toString(), "Untitled");
    EXPECT_EQ (input[ids::collectionID].toString(), "User");

    // A deep copy is needed: both browsers share one tree, so comparing it with itself later would
    // pass whatever the second browser had changed.
    const auto before = state.createCopy();
    auto& second = makeBrowser();
    // Compares the shared pointers, so an equal but separate tree would fail here.
    EXPECT_EQ (second.perInstanceState, first.perInstanceState);
    EXPECT_TRUE (second.perInstanceState->isEquivalentTo (before));
}

// Runs through the four combinations of the two visibility flags and checks which panel and which
// bottom bar view a new browser starts with.
TEST_F (PatchBrowserTemplate, ComesBackInTheModeItsStateHolds)
{
    struct Row
    {
        bool addCollectionVisible, saveMenuVisible;
        bool saveMenuShown, directoryMenuShown;
        // The bar's views have different types, so each row picks one through a captureless lambda
        // that returns the common base class.
        juce::Component* (*barViewShown) (kelvra::vorn::BottomBar&);
    };
    const Row table[] = {
        { false, false, false, false, [] (kelvra::vorn::BottomBar& bar) -> juce::Component* { return &bar.randomButton; } },
        { false, true, true, false, [] (kelvra::vorn::BottomBar& bar) -> juce::Component* { return &bar.saveButton; } },
        { true, false, false, true, [] (kelvra::vorn::BottomBar& bar) -> juce::Component* { return &bar.addCollectionLabel; } },
        // The save panel wins: a directory menu opened over it closed with the editor.
        { true, true, true, false, [] (kelvra::vorn::BottomBar& bar) -> juce::Component* { return &bar.saveButton; } },
    };

    for (const auto& row : table)
    {
        // The old browser goes before the state is replaced, and the flags are set before the new
        // one is made, so what shows can only come from start-up and not from a reaction to a
        // property change.
        browsers.clear();
        patchManager->perInstanceBrowserState = std::make_shared<juce::ValueTree> (Browser::createDefaultPerInstanceState());
        patchManager->perInstanceBrowserState->setProperty (ids::DirectoryMenuVisibleID, row.addCollectionVisible, nullptr);
        patchManager->perInstanceBrowserState->setProperty (ids::SaveMenuVisibleID, row.saveMenuVisible, nullptr);

        auto& browser = makeBrowser();
        // Names the row in a failure message, as all four rows run through the same expectations.
        const auto context = juce::String ("addCollectionVisible ") + (row.addCollectionVisible ? "true" : "false")
            + ", saveMenuVisible " + (row.saveMenuVisible ? "true" : "false");
        // The library stays visible in all four modes; the save panel and directory menu are shown
        // in addition to it.
        EXPECT_TRUE (browser.library.isVisible()) << context;
        EXPECT_EQ (browser.saveMenu.isVisible(), row.saveMenuShown) << context;
        EXPECT_EQ (browser.directoryMenu.isVisible(), row.directoryMenuShown) << context;
        EXPECT_TRUE (row.barViewShown (browser.bottomBar)->isVisible()) << context;
    }
}

TEST_F (PatchBrowserTemplate, ShowsTheCurrentPatchOnlyWhenItIsAValidFile)
{
    {
        auto& browser = makeBrowser();
        EXPECT_EQ (browser.metadataDisplay.nameLabel.getText(), "");
        // Upper case is the text without a patch. With Sub Bass loaded the same label reads "Macro
        // 1", so the case of the letters tells the two states apart.
        EXPECT_EQ (browser.macroSection.knobs[0].label.getText(), "MACRO 1");
        EXPECT_EQ (browser.library.patchList.getNumSelectedRows(), 0);
    }
    // The patch is loaded while no browser exists. The new one therefore has to fetch the current
    // patch itself instead of hearing about the load.
    browsers.clear();

    ASSERT_TRUE (patchManager->handlePatchLoad (pathOf ("Sub Bass")));
    auto& browser = makeBrowser();
    EXPECT_EQ (browser.metadataDisplay.nameLabel.getText(), "Sub Bass");
    EXPECT_EQ (browser.saveMenu.ivtTree[ids::nameID].toString(), "Sub Bass");
    EXPECT_EQ (browser.macroSection.knobs[0].label.getText(), "Macro 1");
    EXPECT_EQ (selectedTexts (browser.library.patchList), juce::StringArray { "Sub Bass" });
    EXPECT_TRUE (browser.saveMenu.resetListsOnSelect);
}

// Walks one browser through save, directory, load and program change modes. Each step starts from
// the mode the previous one left, so the order of the blocks matters.
TEST_F (PatchBrowserTemplate, ButtonsSwitchModesAndTheStateFollows)
{
    auto& browser = makeBrowser();
    auto& state = *browser.perInstanceState;

    browser.showSaveMenu();
    EXPECT_TRUE (browser.saveMenu.isVisible());
    EXPECT_TRUE ((bool) state[ids::SaveMenuVisibleID]);
    EXPECT_TRUE (browser.bottomBar.saveButton.isVisible());

    // The directory menu covers the save panel, which keeps its place underneath.
    browser.saveMenu.directoryButton.triggerClick();
    // triggerClick posts its click as a message, so nothing has changed when it returns; the loop
    // has to run before the menu can be visible.
    ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return browser.directoryMenu.isVisible(); }));
    EXPECT_TRUE (browser.saveMenu.isVisible());
    EXPECT_TRUE ((bool) state[ids::DirectoryMenuVisibleID]);
    EXPECT_TRUE ((bool) state[ids::SaveMenuVisibleID]);
    EXPECT_TRUE (browser.bottomBar.addCollectionLabel.isVisible());

    browser.directoryMenu.closeButton.triggerClick();
    ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return ! browser.directoryMenu.isVisible(); }));
    EXPECT_FALSE ((bool) state[ids::DirectoryMenuVisibleID]);
    // With the directory menu gone the bar returns to the save panel's buttons, because the save
    // flag was left set underneath.
    EXPECT_TRUE (browser.bottomBar.saveButton.isVisible());

    browser.showLoadMenu (false);
    EXPECT_FALSE (browser.saveMenu.isVisible());
    EXPECT_FALSE ((bool) state[ids::SaveMenuVisibleID]);
    EXPECT_TRUE (browser.bottomBar.randomButton.isVisible());

    // Opened from the library this time, so there is no save panel underneath and showLoadMenu has
    // just the directory menu to close.
    browser.library.collectionMenuButton.triggerClick();
    ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return browser.directoryMenu.isVisible(); }));
    EXPECT_FALSE (browser.saveMenu.isVisible());
    browser.showLoadMenu (false);
    EXPECT_FALSE (browser.directoryMenu.isVisible());
    EXPECT_FALSE ((bool) state[ids::DirectoryMenuVisibleID]);

    browser.bottomBar.progChangeButton.triggerClick();
    ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return browser.library.programChangeList.isVisible(); }));
    EXPECT_TRUE ((bool) state[ids::ShowProgramChangeID]);
    // The program change list takes a sixth column beside the usual five; hiding it brings the
    // count back to 5.
    EXPECT_EQ (browser.library.columnCount, 6.0f);
    browser.bottomBar.progChangeButton.triggerClick();
    ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return ! browser.library.programChangeList.isVisible(); }));
    EXPECT_FALSE ((bool) state[ids::ShowProgramChangeID]);
    EXPECT_EQ (browser.library.columnCount, 5.0f);
}

TEST_F (PatchBrowserTemplate, ADoubleClickedPatchActsLikeClose)
{
    auto& browser = makeBrowser();
    int closes = 0;
    // An owner replaces the button's action; the double click must take the replacement.
    browser.bottomBar.closeButton.onClick = [&] { ++closes; };
    // Calls the list's callback directly, without a mouse. The action may run later through the
    // message loop, hence the wait for the count.
    browser.library.patchList.onPatchDoubleClicked();
    ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return closes == 1; }));
    // The replacement action just counts, so a browser that hid itself as well would be caught
    // here.
    EXPECT_TRUE (browser.isVisible());
}

TEST_F (PatchBrowserTemplate, LaysOutInBandsAndNeverNegative)
{
    auto& browser = makeBrowser();
    // At a height of 500 the bands are 100, 350 and 50, which is 20, 70 and 10 percent, and they
    // add up to the full height. The top band splits at x = 500: the macros end at 150 + 350 and
    // the metadata begins there.
    browser.setSize (1000, 500);
    EXPECT_EQ (browser.macroSection.getBounds(), juce::Rectangle<int> (150, 0, 350, 100));
    EXPECT_EQ (browser.metadataDisplay.getBounds(), juce::Rectangle<int> (500, 0, 500, 100));
    EXPECT_EQ (browser.library.getBounds(), juce::Rectangle<int> (0, 100, 1000, 350));
    EXPECT_EQ (browser.bottomBar.getBounds(), juce::Rectangle<int> (0, 450, 1000, 50));
    // The save panel and directory menu lie exactly over the library, so switching modes moves
    // nothing.
    EXPECT_EQ (browser.saveMenu.getBounds(), browser.library.getBounds());
    EXPECT_EQ (browser.directoryMenu.getBounds(), browser.library.getBounds());
    EXPECT_EQ (browser.logo.getBounds(), juce::Rectangle<int> (25, 0, 100, 50));
    EXPECT_EQ (browser.border.getBounds(), browser.getLocalBounds());
    EXPECT_FALSE (browser.macroSection.isShowing());

    // Sizes where fixed margins or rounding could push a width or height below zero: empty, no
    // width at all, and 3 by 1, where most shares round down to nothing.
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (0, 300), juce::Point<int> (3, 1) })
    {
        browser.setSize (size.x, size.y);
        for (auto* child : browser.getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0 && child->getRight() <= size.x
                         && child->getBottom() <= size.y)
                << child->getName() << " at " << size.toString();
    }
}

// Popup rows scale with both the transform and the font size: 50 at scale 1, and 50 * 2 * 1.5 =
// 150 after the two calls below.
TEST_F (PatchBrowserTemplate, PopupsFollowTheTransformAndTheFontSize)
{
    auto& browser = makeBrowser();
    browser.transformChanged (juce::AffineTransform());
    EXPECT_FLOAT_EQ (browser.library.sortPopup.standardItemHeight, 50.0f);
    EXPECT_FLOAT_EQ (browser.bottomBar.auditionComponent.noteButton.popup.standardItemHeight, 50.0f);

    browser.transformChanged (juce::AffineTransform::scale (2.0f));
    browser.setFontSize (1.5f);
    EXPECT_FLOAT_EQ (browser.library.sortPopup.standardItemHeight, 150.0f);
    EXPECT_FLOAT_EQ (browser.directoryMenu.directoryList.rowPopup.standardItemHeight, 150.0f);
    EXPECT_FLOAT_EQ (browser.saveMenu.authorAutoFill.popup.standardItemHeight, 150.0f);
    EXPECT_EQ (browser.library.programChangeList.transform, juce::AffineTransform::scale (2.0f));
    // Kept from font size 1.5 as the reference; back at 1.0 the rows must be lower but still at
    // least one pixel high.
    const auto bigRows = browser.saveMenu.collectionList.getRowHeight();

    browser.setFontSize (1.0f);
    EXPECT_LT (browser.saveMenu.collectionList.getRowHeight(), bigRows);
    EXPECT_GE (browser.saveMenu.collectionList.getRowHeight(), 1);
    EXPECT_EQ (browser.directoryMenu.importExportMenu.exportList.getRowHeight(), 2 * browser.lookAndFeel.getListRowHeight());
}

TEST_F (PatchBrowserTemplate, OneDesktopServiceObjectServesTheLibrarySavePanelAndDirectoryMenu)
{
    auto& browser = makeBrowser();
    EXPECT_EQ (&browser.library.getPlatformServices(), &browser.getPlatformServices());

    using Kind = torvane::test::FakePlatformServices::Request::Kind;
    // The browser keeps a pointer to the fixture's fake and hands the same object on, so the
    // addresses are compared and not just the behaviour.
    browser.setPlatformServices (&services);
    EXPECT_EQ (&browser.getPlatformServices(), &services);
    EXPECT_EQ (&browser.library.getPlatformServices(), &services);
    // One request from each of three places: two ask for a folder and one opens a file. All must
    // reach the same fake for the count to become 3.
    browser.saveMenu.chooseDirectory();
    browser.directoryMenu.addDirectoryButton.triggerClick();
    browser.directoryMenu.importExportMenu.importCollection();
    ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return services.requests.size() == 3; }));
    const auto count = [&] (Kind kind)
    { return std::count_if (services.requests.begin(), services.requests.end(), [kind] (auto& r) { return r.kind == kind; }); };
    EXPECT_EQ (count (Kind::folder), 2);
    EXPECT_EQ (count (Kind::open), 1);

    // Null gives every view the browser's own services back.
    browser.setPlatformServices (nullptr);
    EXPECT_NE (&browser.getPlatformServices(), &services);
    EXPECT_EQ (&browser.library.getPlatformServices(), &browser.getPlatformServices());
}

TEST_F (PatchBrowserTemplate, AlertsMoveToTheParentAndAuditionStopsWithTheBrowser)
{
    // The alert manager is owned by the window the browser was added to, not by the browser
    // itself.
    auto& browser = makeBrowser();
    EXPECT_EQ (browser.alertManager->getOwner(), &window);

    auto& audition = patchManager->auditionProcessor;
    audition.auditionActive = true;
    audition.playNote();
    // Proves that the note really sounds first; without this the checks after the browser has gone
    // could pass with nothing ever played.
    ASSERT_TRUE (audition.auditionKeyboardState.isNoteOn (kelvra::vorn::AuditionProcessor::channel, audition.auditionNote));
    // The audition processor belongs to the manager and stays alive, so the reference can still be
    // read once the browser is destroyed.
    browsers.clear();
    EXPECT_FALSE (audition.auditionActive);
    EXPECT_FALSE (audition.auditionKeyboardState.isNoteOn (kelvra::vorn::AuditionProcessor::channel, audition.auditionNote));
    EXPECT_FALSE (audition.isTimerRunning());
}
} // namespace
