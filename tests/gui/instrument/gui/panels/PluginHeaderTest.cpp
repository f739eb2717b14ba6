/*
 * Drives a PluginHeader against a headless processor and a real PatchBrowser, calling its handlers
 * directly where a user would click. Header and browser never talk about visibility in these tests
 * except through the per-instance settings tree, so most checks compare that tree, the browser's
 * pages and the buttons' toggle states. Patch tests first save patches through the fixture, which
 * makes the last saved one current, and then step, mark or delete them. Handlers and tree
 * listeners act synchronously; the controller test alone has to run the message loop, because its
 * input comes from another thread.
 */
#include "HeaderFixture.h"

#include <gui/panels/PluginHeader.h>
#include <gui/support/AlertClicks.h>
#include <midi/MidiCCManager.h>
#include <support/MessagePump.h>

#include <gtest/gtest.h>

#include <thread>

using torvane::components::PluginHeader;
namespace ids = kelvra::vorn::Identifiers;
using BrowserNodes = kelvra::vorn::PatchBrowserStateNodes;

namespace
{
// Member order matters: the header is declared last and so destroyed first, while the processor,
// the browser and the two trees whose addresses it was given still exist.
struct PluginHeaderTest : ::testing::Test
{
    torvane::test::HeadlessProcessor instrument { 48000.0 };
    torvane::components::PatchBrowser browser { instrument->patchManager };
    // A ValueTree is a handle to shared data, so this copy sees what the header writes, and a
    // write here reaches the processor's own settings.
    juce::ValueTree userSettings = instrument->userSettings.getTree();
    juce::ValueTree instanceSettings = instrument->instanceSettings.getTree();
    PluginHeader header { *instrument->parameters.mainState };

    PluginHeaderTest()
    {
        header.setUserSettings (&userSettings);
        header.setPerInstanceSettings (&instanceSettings);
        header.setPatchManager (&instrument->patchManager);
        // Nothing else hands these two buttons the parameters here, so they are attached by hand.
        // The pointer is set before updateAttachment() runs.
        for (auto* button : { &header.getPreviousPresetButton(), &header.getNextPresetButton() })
        {
            button->parameters = &instrument->parameters;
            button->updateAttachment();
        }
        header.setPatchBrowser (&browser);
        // The coordinates in the tests below belong to this width and height: the settings button,
        // for instance, at x 2542 and 34 wide, ends 24 pixels before the right edge.
        header.setBounds (0, 0, 2600, 72);
    }

    /** Saves patches and rebuilds the browser's lists, as a save through the browser does. */
    void savePatches (const juce::StringArray& names)
    {
        // The qualification is needed: unqualified, the name would find this member, which takes
        // no processor.
        torvane::test::savePatches (*instrument, names);
        browser.library.updateListboxData();
        // Row 0 is selected after the rebuild, with any other row deselected, so the browser
        // always continues from a known collection.
        browser.library.collectionList.selectRow (0, true, true);
    }

    // Setting and component must agree for a true result. A false one therefore says that at least
    // one of them is off, not that both are.
    bool browserShown() const { return (bool) instanceSettings[BrowserNodes::BrowserVisible] && browser.isVisible(); }

    // Builds the event a release delivers: up is the current position and down the place where the
    // button was pressed, both relative to the header. The last two arguments make it a single
    // click without a drag.
    juce::MouseEvent clickOnHeader (juce::Point<float> down, juce::Point<float> up)
    {
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 up,
                 {},
                 0.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 &header,
                 &header,
                 juce::Time::getCurrentTime(),
                 down,
                 juce::Time::getCurrentTime(),
                 1,
                 false };
    }
};
} // namespace

// The two preset buttons have exactly the bounds of the two patch arrows, at x 1626 and 1666, so
// they lie over one another and stacking order decides which receives a click.
TEST_F (PluginHeaderTest, PlacesItsControlsOnTheDesignCanvas)
{
    // Rectangles read x, y, width, height, in pixels of the 2600 by 72 header set by the fixture.
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] = {
        { &header.getPresetDisplay(), { 976, 15, 650, 43 } },    { &header.getLogo(), { 24, 16, 180, 40 } },
        { &header.getFavouriteButton(), { 930, 11, 34, 50 } },   { &header.getBrowseButton(), { 862, 18, 34, 36 } },
        { &header.getPreviousButton(), { 1626, 11, 30, 50 } },   { &header.getNextButton(), { 1666, 11, 30, 50 } },
        { &header.getSaveButton(), { 1730, 11, 34, 50 } },       { &header.getSettingsButton(), { 2542, 11, 34, 50 } },
        { &header.getExtendButton(), { 2484, 11, 34, 50 } },     { &header.getPreviousPresetButton(), { 1626, 11, 30, 50 } },
        { &header.getNextPresetButton(), { 1666, 11, 30, 50 } },
    };
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << component->getBounds().toString();

    EXPECT_TRUE (header.getPreviousPresetButton().isAlwaysOnTop());
    EXPECT_EQ (header.getPreviousButton().getName(), "PrevPatch");
    // This name is more than a label: the controller test passes it to the CC manager to choose
    // what is mapped, and reads the parameter "PreviousPreset" under the same text.
    EXPECT_EQ (header.getPreviousPresetButton().getName(), "PreviousPreset");
    EXPECT_EQ (header.getNextPresetButton().getName(), "NextPreset");
}

TEST_F (PluginHeaderTest, ANarrowHeaderNeverGetsNegativeSizes)
{
    // Each size differs from the one before, so each setBounds() lays the children out again at
    // once. At 150 wide even the logo, which ends at 24 + 180 = 204 on the design canvas, has no
    // full room; at a height of 30 the 50 pixel buttons have none.
    for (const auto& [width, height] : { std::pair { 0, 0 }, { 40, 10 }, { 150, 72 }, { 400, 30 } })
    {
        header.setBounds (0, 0, width, height);
        for (auto* child : header.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0) << width << "x" << height;
            EXPECT_GE (child->getHeight(), 0) << width << "x" << height;
        }
    }
}

// Walks through the page changes in one sequence, each step starting from the state the last one
// left. A button opens its page from closed, switches to it from the other page and closes the
// browser from its own page.
TEST_F (PluginHeaderTest, BrowseAndSaveOpenTheLoadAndSavePagesAndASecondPressCloses)
{
    ASSERT_FALSE (browserShown());

    header.browseClicked();
    EXPECT_TRUE (browserShown());
    EXPECT_FALSE (browser.isSaveMenuVisible());
    EXPECT_TRUE (header.getBrowseButton().getToggleState());

    // Empty modifiers mean no Ctrl, which takes the page route instead of the quick save tested
    // further down.
    header.saveClicked ({});
    EXPECT_TRUE (browserShown()) << "from the load page Save switches pages";
    EXPECT_TRUE (browser.isSaveMenuVisible());
    EXPECT_TRUE (browser.saveMenu.isVisible());
    EXPECT_TRUE (header.getSaveButton().getToggleState());
    // The toggle states name the open page, so switching pages has to release the other button as
    // well as light this one.
    EXPECT_FALSE (header.getBrowseButton().getToggleState());

    header.saveClicked ({});
    EXPECT_FALSE (browserShown());
    EXPECT_FALSE (header.getSaveButton().getToggleState());

    header.saveClicked ({});
    // Asserted because the next press means something else on a closed browser: it would open the
    // load page instead of switching to it.
    ASSERT_TRUE (browserShown());
    header.browseClicked();
    EXPECT_TRUE (browserShown()) << "from the save page Browse switches pages";
    EXPECT_FALSE (browser.isSaveMenuVisible());
    EXPECT_FALSE (browser.saveMenu.isVisible());
    EXPECT_TRUE (browser.bottomBar.randomButton.isVisible()) << "the bottom bar in load mode";
    header.browseClicked();
    EXPECT_FALSE (browserShown());

    // The bottom bar's Close goes through the same setting.
    header.browseClicked();
    // Invoking the handler directly runs it at once, whereas triggerClick() would post a message
    // and need the loop to run.
    browser.getCloseButton().onClick();
    EXPECT_FALSE (browserShown());
}

TEST_F (PluginHeaderTest, CtrlSaveQuickSavesWithoutOpeningTheBrowser)
{
    // What the quick save writes is the browser's saving; here that Ctrl takes it, the display says so and the
    // browser stays as it was.
    savePatches ({ "Mine" });
    ASSERT_EQ (torvane::test::currentPatchName (*instrument), "Mine");
    // Taken before the save, to show later that the quick save kept the current patch on the same
    // file.
    const auto file = instrument->patchManager.getCurrentPatchFile();

    header.saveClicked (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    // The helper presses the button as well as reporting whether it could. The display is read
    // after the confirmation, since the quick save waits for it.
    ASSERT_TRUE (torvane::test::clickAlertButton (*browser.alertManager, "OK")) << "quick save asks first";
    EXPECT_EQ (header.getPresetDisplay().getText(), "Patch Quick Saved");
    EXPECT_EQ (instrument->patchManager.getCurrentPatchFile(), file);
    EXPECT_FALSE (browserShown());
    EXPECT_FALSE (browser.isSaveMenuVisible());
}

TEST_F (PluginHeaderTest, AClickOnThePatchNameOpensTheBrowserOnlyWhileTheNameShows)
{
    // The display spans x 976 to 1626 and y 15 to 58, so (1300, 30) lies within it and (300, 30)
    // to its left at the same height.
    const juce::Point<float> inside (1300, 30), outside (300, 30);

    // Pressing inside is not enough; the release has to land on the display too.
    header.mouseUp (clickOnHeader (inside, outside));
    EXPECT_FALSE (browserShown()) << "released outside the display";

    juce::Slider volume;
    volume.setName ("MasterVolume");
    // The slider is matched by its name, so a bare one called after a parameter is enough to
    // replace the patch name with a value.
    header.getPresetDisplay().sliderClicked (&volume);
    header.mouseUp (clickOnHeader (inside, inside));
    EXPECT_FALSE (browserShown()) << "a value is shown";

    // Calling the timer's callback ends the time a value stays on show without waiting for it;
    // after that the same click opens the browser.
    header.getPresetDisplay().timerCallback();
    header.mouseUp (clickOnHeader (inside, inside));
    EXPECT_TRUE (browserShown());
}

TEST_F (PluginHeaderTest, ThePatchArrowsStepThroughTheLibraryWrappingRound)
{
    savePatches ({ "A", "B", "C" });
    // The last patch saved is the current one, which puts the start at the end of the list.
    ASSERT_EQ (torvane::test::currentPatchName (*instrument), "C");

    // The steps cross the end in both directions: C on to A, A back to C, then an ordinary step
    // back to B.
    header.getNextButton().onClick();
    EXPECT_EQ (torvane::test::currentPatchName (*instrument), "A");
    header.getPreviousButton().onClick();
    EXPECT_EQ (torvane::test::currentPatchName (*instrument), "C");
    header.getPreviousButton().onClick();
    EXPECT_EQ (torvane::test::currentPatchName (*instrument), "B");
}

// Controller messages are handled on one thread and the patch step is carried out later on the
// message thread, so presses have to be counted across the two without being lost or doubled.
TEST_F (PluginHeaderTest, AControllerMappedToThePreviousPresetButtonStepsOncePerMessage)
{
    savePatches ({ "A", "B", "C" });
    auto& manager = *instrument->parameters.midiCCManager;
    // The focussed parameter is what createMapping() binds to controller 20, so it has to be set
    // first.
    manager.setFocussedParam (header.getPreviousPresetButton().getName());
    manager.createMapping (20);

    // Sends from a thread of its own, as MIDI does not arrive on the message thread. Joining at
    // once keeps successive messages in order and guarantees that each has been handled before the
    // test goes on.
    const auto controller = [&manager] (int value)
    { std::thread ([&manager, value] { manager.handleControllerMessage (1, 20, value); }).join(); };
    controller (127);
    constexpr int generousMilliseconds = 10000;
    ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return torvane::test::currentPatchName (*instrument) != "C"; },
                                                       generousMilliseconds));
    // The wait above ends at the first change. Running on gives a surplus step time to show: from
    // C, one step back is B and two would be A.
    torvane::test::MessagePump::run (100);
    EXPECT_EQ (torvane::test::currentPatchName (*instrument), "B") << "one step, not more";

    // Two messages before the message thread looks are still two steps, whatever the load restored.
    controller (0);
    controller (127);
    // Starting at B, the two steps go to A and then wrap to C. If the pair were merged into one,
    // the patch would stay at A and this wait would run out.
    ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return torvane::test::currentPatchName (*instrument) == "C"; },
                                                       generousMilliseconds));
    torvane::test::MessagePump::run (100);
    EXPECT_EQ (torvane::test::currentPatchName (*instrument), "C");

    // A patch load or an undo that restores the parameter is not a press.
    instrument->parameters.get ("PreviousPreset")->setValueNotifyingHost (0.0f);
    // Nothing is expected to happen, so there is no condition to wait for, just a span in which a
    // wrong step would appear.
    torvane::test::MessagePump::run (100);
    EXPECT_EQ (torvane::test::currentPatchName (*instrument), "C");
}

TEST_F (PluginHeaderTest, TheExtendButtonSwitchesTheViewAsAnUndoStep)
{
    // Reading the starting state keeps the test independent of the default view.
    const auto extended = (bool) userSettings[torvane::UserSettings::ExtendedMode];
    header.extendClicked();
    EXPECT_EQ ((bool) userSettings[torvane::UserSettings::ExtendedMode], ! extended);
    EXPECT_EQ (header.getExtendButton().getToggleState(), ! extended);
    // The tooltip names what the next click will do: a view that was extended is now collapsed, so
    // it offers "Extend".
    EXPECT_EQ (header.getExtendButton().getTooltip(), extended ? "Extend" : "Collapse");

    // Undo changes the setting without touching the button, so the toggle state checked below
    // shows that the button follows the setting and not its own clicks.
    ASSERT_TRUE (instrument->undoManager.undo());
    EXPECT_EQ ((bool) userSettings[torvane::UserSettings::ExtendedMode], extended);
    EXPECT_EQ (header.getExtendButton().getToggleState(), extended);
}

TEST_F (PluginHeaderTest, TheFavouriteFollowsTheCurrentPatchAndMarksItsLibraryEntry)
{
    savePatches ({ "Mine" });
    EXPECT_FALSE (header.getFavouriteButton().getToggleState());

    // Imitates a user's click in its real order: the toggle state flips first, silently, and the
    // handler then reads the new state.
    header.getFavouriteButton().setToggleState (true, juce::dontSendNotification);
    header.getFavouriteButton().onClick();
    // Library entries are found by the full path of the patch file, which tells apart patches that
    // share a name.
    const auto entry = instrument->patchManager.getLibraryManager().mdLib.getChildWithProperty (
        ids::pathID, instrument->patchManager.getCurrentPatchFile().getFullPathName());
    EXPECT_TRUE ((bool) entry[ids::favID]);

    // This handle shares the current patch's data, so the writes below notify the header as a
    // change from elsewhere would. The flag is stored as text, and "0" converts to false.
    auto metadata = instrument->patchManager.getCurrentPatch().getChildWithName (ids::metaDataID);
    metadata.setProperty (ids::favID, "1", nullptr);
    EXPECT_TRUE (header.getFavouriteButton().getToggleState());
    metadata.setProperty (ids::favID, "0", nullptr);
    EXPECT_FALSE (header.getFavouriteButton().getToggleState());
}

// A deleted collection takes its patch files with it. The current patch stays loaded but has no
// file any more, and whatever referred to that file must let go.
TEST_F (PluginHeaderTest, APatchWhoseCollectionWentToTheTrashIsNamedUnsavedWithoutHeartOrSlot)
{
    auto& manager = instrument->patchManager;
    auto& library = manager.getLibraryManager();
    const auto folder = torvane::utils::paths::getUserPatchFolder();
    folder.createDirectory();
    // Saves into the common folder and returns the file's full path; the collection is just a
    // property of the metadata. The saved patch becomes current, so the order of the calls below
    // decides which one is loaded.
    const auto save = [&] (const juce::String& name, const juce::String& collection)
    {
        juce::ValueTree metadata (ids::metaDataID);
        metadata.setProperty (ids::nameID, name, nullptr).setProperty (ids::collectionID, collection, nullptr);
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // lambda that returns a string.
        EXPECT_TRUE (manager.savePatch (metadata, folder.getFullPathName(), false));
        return manager.getCurrentPatchFile().getFullPathName();
    };
    const auto kept = save ("Kept", "Stays");
    // Saved last, so that the current patch is the one about to lose its file.
    const auto doomed = save ("Doomed", "Goes");

    auto slots = manager.getPerUserState().getChildWithName (ids::programChangeID);
    // Slot 0 refers to the patch to be deleted and slot 1 to the one that stays, as a control that
    // just matching slots are cleared.
    slots.getChild (0).setProperty (ids::assignedPatchID, "Doomed", nullptr).setProperty (ids::pathID, doomed, nullptr);
    slots.getChild (1).setProperty (ids::assignedPatchID, "Kept", nullptr).setProperty (ids::pathID, kept, nullptr);
    ASSERT_EQ (header.getPresetDisplay().getText(), "Doomed");
    ASSERT_TRUE (header.getFavouriteButton().isEnabled());

    // A value on show keeps its hold; the name that follows it is marked.
    juce::Slider volume;
    volume.setName ("MasterVolume");
    header.getPresetDisplay().sliderClicked (&volume);
    ASSERT_TRUE (library.deleteCollection ("Goes"));
    ASSERT_FALSE (juce::File (doomed).exists());
    EXPECT_TRUE (header.getPresetDisplay().isShowingValue());
    // Ends the value's time on show, which brings the name back with its mark.
    header.getPresetDisplay().timerCallback();

    EXPECT_EQ (header.getPresetDisplay().getText(), "Doomed (unsaved)");
    EXPECT_FALSE (header.getFavouriteButton().isEnabled()) << "no library entry left to mark";
    EXPECT_EQ (manager.getCurrentPatchFile(), juce::File()) << "a quick save or the stored state must not name it";
    EXPECT_EQ (slots.getChild (0)[ids::assignedPatchID].toString(), "Empty");
    EXPECT_EQ (slots.getChild (0)[ids::pathID].toString(), "");
    EXPECT_EQ (slots.getChild (1)[ids::assignedPatchID].toString(), "Kept") << "other slots stay";

    // Loading a patch that has a file ends the unsaved state: the plain name returns, and the
    // heart can be used again.
    library.selectPatch (kept, true);
    EXPECT_EQ (header.getPresetDisplay().getText(), "Kept");
    EXPECT_TRUE (header.getFavouriteButton().isEnabled());
    EXPECT_FALSE (manager.hasCurrentPatchLostItsFile());
}

TEST_F (PluginHeaderTest, ThePressedSliderOfAParameterShowsItsValue)
{
    juce::Slider volume, other;
    volume.setName ("MasterVolume");
    other.setName ("NotAParameter");
    // A child component leaves its parent when it is destroyed, so these locals are gone from the
    // header before the fixture takes it down.
    header.addAndMakeVisible (volume);
    header.addAndMakeVisible (other);

    // Hands the header an event whose component is the slider, as a mouse listener receives a
    // press on a child.
    const auto press = [&] (juce::Slider& slider)
    {
        header.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                            0.0f, &slider, &slider, juce::Time::getCurrentTime(), {},
                                            juce::Time::getCurrentTime(), 1, false));
    };
    // The unknown name goes first: once a value is on show, a press that changed nothing could not
    // be told from one that did.
    press (other);
    EXPECT_FALSE (header.getPresetDisplay().isShowingValue());
    press (volume);
    EXPECT_TRUE (header.getPresetDisplay().isShowingValue());
}
