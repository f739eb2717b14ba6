/*
 * Opens the plug-in editor on an instrument without a host and checks its size, layout, input
 * handling and what it reads from or writes to the settings. The tests talk to it through two
 * settings trees, one for the user and one for the instance, plus the instrument's parameters and
 * managers, which outlive the editors opened on them. A setting stored before construction shows
 * what opening applies, and one changed afterwards shows what a live editor follows. Most
 * expectations follow their trigger directly and so need a synchronous reaction; tests that depend
 * on queued messages pump the message loop first.
 */
#include <PluginEditor.h>
#include <PluginProcessor.h>
#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <gui/utils/Assets.h>
#include <support/HeadlessProcessor.h>
#include <support/MessagePump.h>
#include <utils/Paths.h>

#include <gui/support/SyntheticMouse.h>
#include <modules/KV_Shared_Lib/vorn/PatchFixtures.h>

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
using torvane::UserSettings;
using torvane::test::HeadlessProcessor;

// googletest builds a new fixture for each test, so a test starts with its own processor. Editors
// are locals of the test bodies and are therefore destroyed before the instrument they refer to.
struct PluginEditorTest : public ::testing::Test
{
    juce::ValueTree& user() { return instrument->userSettings.getTree(); }
    juce::ValueTree& instance() { return instrument->instanceSettings.getTree(); }

    HeadlessProcessor instrument { 48000.0 };
};

// Records the Alt state of each notification in order, so a test can check both the values and how
// many calls came. The first argument is ignored.
struct AltListener : public torvane::OffsetEditManager::OffsetEditListener
{
    void onOffsetEditChanged (bool, bool altKeyDown) override { calls.add (altKeyDown); }
    juce::Array<bool> calls;
};
} // namespace

// Checks the size limits as a plain calculation, with no editor or real display. The smallest size
// is the same in all cases, while the largest depends on the display, the host and the height of
// the view.
TEST (PluginEditorLimits, FollowTheDisplayTheHostAndTheView)
{
    struct Case
    {
        std::optional<juce::Rectangle<int>> display;
        bool reaper;
        float designHeight;
        int maxWidth, maxHeight;
    };
    // Without a display the maximum is twice the design size: 2 * 2600 = 5200 and 2 * 1223 = 2446,
    // or 2 * 1506 = 3012 for the taller view. The 1440 x 900 display lowers this to 97 percent of
    // its own size, 1396 x 873 after truncation, and to 92 percent in Reaper, 1324 x 828. The 8000
    // x 5000 display has room to spare, so the design limit holds again.
    const Case cases[] = {
        { juce::Rectangle<int> (0, 0, 1440, 900), false, 1223.0f, 1396, 873 },
        { juce::Rectangle<int> (0, 0, 1440, 900), true, 1223.0f, 1324, 828 },
        { std::nullopt, false, 1223.0f, 5200, 2446 },
        { std::nullopt, false, 1506.0f, 5200, 3012 },
        { juce::Rectangle<int> (0, 0, 8000, 5000), false, 1223.0f, 5200, 2446 },
    };
    for (const auto& c : cases)
    {
        const auto limits = PluginEditor::computeLimits (c.display, c.reaper, c.designHeight);
        // A quarter of the design size, truncated: 2600 / 4 = 650 and 1223 / 4 = 305. The taller
        // view keeps the same minimum height.
        EXPECT_EQ (limits.minimumWidth, 650);
        EXPECT_EQ (limits.minimumHeight, 305);
        EXPECT_EQ (limits.maximumWidth, c.maxWidth);
        EXPECT_EQ (limits.maximumHeight, c.maxHeight);
    }
}

TEST_F (PluginEditorTest, OpensExtendedAtHalfScaleWithTheDefaults)
{
    PluginEditor editor (*instrument);

    EXPECT_EQ (editor.getWidth(), 1300);
    EXPECT_EQ (editor.getHeight(), 753);
    EXPECT_TRUE (editor.getContent().getExtensionPanel().isVisible());
    // The content keeps its full design size whatever the window measures; a transform shrinks it,
    // here 2600 x 1506 to 1300 x 753.
    EXPECT_EQ (editor.getContent().getBounds(), juce::Rectangle<int> (0, 0, 2600, 1506));
}

// A stored scale that is not a number, zero, far too large or infinite must neither break the
// window size nor survive in the settings.
TEST_F (PluginEditorTest, DamagedScaleFactorsOpenWithinTheLimits)
{
    for (const auto stored : { std::numeric_limits<double>::quiet_NaN(), 0.0, 100.0, std::numeric_limits<double>::infinity() })
    {
        user().setProperty (UserSettings::ScaleFactor, stored, nullptr);
        PluginEditor editor (*instrument);

        auto* constrainer = editor.getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_GE (editor.getWidth(), 650) << stored;
        EXPECT_LE (editor.getWidth(), constrainer->getMaximumWidth()) << stored;
        EXPECT_LE (editor.getHeight(), constrainer->getMaximumHeight()) << stored;
        // Read back after opening: the editor has replaced the stored value with a usable one
        // between 0.25 and 2, so the damage does not carry over to the next opening.
        const auto scale = (double) user()[UserSettings::ScaleFactor];
        EXPECT_TRUE (std::isfinite (scale));
        EXPECT_GE (scale, 0.25);
        EXPECT_LE (scale, 2.0);
    }
}

TEST_F (PluginEditorTest, ScalesTheContentAndTheCornerResizerWithTheWidth)
{
    user().setProperty (UserSettings::ScaleFactor, 1.0, nullptr);
    PluginEditor editor (*instrument);

    struct Case
    {
        int width;
        float scale;
        int corner;
    };
    // Taken from the full-size case, which must therefore stay first in the list; the smaller
    // sizes are compared with it.
    float unscaledItemHeight = 0.0f;
    for (const auto c : { Case { 2600, 1.0f, 32 }, Case { 1300, 0.5f, 16 }, Case { 650, 0.25f, 8 } })
    {
        editor.setSize (c.width, (int) (1506.0f * c.scale));

        // Exact comparison of floats works here because 1, 0.5 and 0.25 are powers of two and have
        // no rounding error.
        EXPECT_EQ (editor.getContent().getTransform().mat00, c.scale) << c.width;
        EXPECT_EQ (editor.getContent().getTransform().mat11, c.scale) << c.width;
        EXPECT_TRUE (editor.getContent().getPatchBrowser().transform == editor.getContent().getTransform()) << c.width;
        // The layer browser's menus come up at the list's text size too.
        auto& layerBrowser = editor.getContent().getMainPanel().layers.getLayerBrowser().get();
        EXPECT_TRUE (layerBrowser.transform == editor.getContent().getTransform()) << c.width;
        const auto itemHeight = layerBrowser.getLibrary().sortPopup.standardItemHeight;
        if (c.width == 2600)
            unscaledItemHeight = itemHeight;
        else if (unscaledItemHeight > 0.0f)
        {
            EXPECT_FLOAT_EQ (itemHeight, unscaledItemHeight * c.scale) << c.width;
        }
        // The resizer is placed in window coordinates, not in those of the scaled content. At 1300
        // x 753 it is 16 pixels wide and starts at 1284, 737.
        EXPECT_EQ (editor.getCornerResizer().getBounds(),
                   juce::Rectangle<int> (c.width - c.corner, editor.getHeight() - c.corner, c.corner, c.corner));
        // Resizing writes the scale back to the user settings, taken from the width: 650 / 2600 =
        // 0.25.
        EXPECT_DOUBLE_EQ ((double) user()[UserSettings::ScaleFactor], (double) c.scale);
    }
}

// Toggling the view changes the height by the extension panel's 283 units, 1506 - 1223, while the
// width and the stored scale stay as they are. The changes must take effect inside setProperty, as
// no messages are pumped in between.
TEST_F (PluginEditorTest, SwitchesBetweenTheExtendedAndTheNormalView)
{
    user().setProperty (UserSettings::ScaleFactor, 1.0, nullptr);
    user().setProperty (UserSettings::ExtendedMode, true, nullptr);
    PluginEditor editor (*instrument);
    auto& content = editor.getContent();
    ASSERT_EQ (editor.getBounds().getWidth(), 2600);
    ASSERT_EQ (editor.getHeight(), 1506);

    user().setProperty (UserSettings::ExtendedMode, false, nullptr);
    EXPECT_EQ (editor.getWidth(), 2600);
    EXPECT_EQ (editor.getHeight(), 1223);
    EXPECT_FALSE (content.getExtensionPanel().isVisible());
    EXPECT_EQ (content.getBackground().getHeight(), torvane::utils::assets::getImage ("backgrounds/main.png").getHeight());
    // The constrainer must take the new ratio with the view, otherwise the next resize would force
    // the window back to the old proportions.
    EXPECT_DOUBLE_EQ (editor.getConstrainer()->getFixedAspectRatio(), 2600.0 / 1223.0);
    // The main panel starts below the top 72 units and leaves 40 at the bottom: 72 + 1111 + 40 =
    // 1223.
    EXPECT_EQ (content.getMainPanel().getBounds(), juce::Rectangle<int> (0, 72, 2600, 1111));
    EXPECT_EQ (content.getPatchBrowser().getBounds(), juce::Rectangle<int> (130, 128, 2340, 999));

    user().setProperty (UserSettings::ExtendedMode, true, nullptr);
    EXPECT_EQ (editor.getHeight(), 1506);
    EXPECT_TRUE (content.getExtensionPanel().isVisible());
    EXPECT_EQ (content.getBackground().getHeight(),
               torvane::utils::assets::getImage ("backgrounds/main-extended.png").getHeight());
    EXPECT_DOUBLE_EQ (editor.getConstrainer()->getFixedAspectRatio(), 2600.0 / 1506.0);
    EXPECT_EQ (content.getExtensionPanel().getBounds(), juce::Rectangle<int> (0, 72, 2600, 283));
    // Pushed down by the extension panel, 72 + 283 = 355, with its height unchanged: 355 + 1111 +
    // 40 = 1506.
    EXPECT_EQ (content.getMainPanel().getBounds(), juce::Rectangle<int> (0, 355, 2600, 1111));
    EXPECT_EQ (content.getPatchBrowser().getBounds(), juce::Rectangle<int> (130, 142, 2340, 1254));
    EXPECT_DOUBLE_EQ ((double) user()[UserSettings::ScaleFactor], 1.0);
}

TEST_F (PluginEditorTest, ShortContentGivesTheMainPanelNoHeight)
{
    PluginEditor editor (*instrument);
    auto& content = editor.getContent();
    ASSERT_TRUE (content.getExtensionPanel().isVisible());

    // After the 72 units above and 40 below, 200 remain, fewer than the extension panel's 283. The
    // main panel's share would be negative and has to end at zero.
    content.setSize (2600, 72 + 40 + 200);
    EXPECT_EQ (content.getMainPanel().getHeight(), 0);
    content.setSize (2600, 50);
    EXPECT_EQ (content.getPatchBrowser().getHeight(), 0);
}

// A repeated key event with the same state must not notify again. Losing the focus counts as
// releasing Alt, since the key-up may then go to another window and leave offset editing stuck on.
TEST_F (PluginEditorTest, AltNotifiesOncePerChangeAndClearsOnFocusLoss)
{
    PluginEditor editor (*instrument);
    AltListener listener;
    auto& manager = instrument->parameters.offsetEditManager;
    manager.addOffsetEditListener (&listener);

    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);
    editor.modifierKeysChanged (alt);
    editor.modifierKeysChanged (alt);
    editor.focusLost (juce::Component::focusChangedDirectly);

    EXPECT_EQ (listener.calls, juce::Array<bool> ({ true, false }));
    // The manager belongs to the instrument and outlives this local listener, so the listener has
    // to be removed before it goes out of scope.
    manager.removeOffsetEditListener (&listener);
}

TEST_F (PluginEditorTest, AppliesTheStoredBrowserStateAndTipTimeoutAtOpening)
{
    instance().setProperty (kelvra::vorn::PatchBrowserStateNodes::BrowserVisible, true, nullptr);
    // The setting is an index, not a time: 0 gives one second and 4 gives five. The editor is
    // built inside the loop because the value is checked as it stands at opening.
    for (const auto& [setting, milliseconds] : { std::pair { 0, 1000 }, std::pair { 4, 5000 } })
    {
        user().setProperty (kelvra::gui::TooltipHandler::TimeoutLength, setting, nullptr);
        PluginEditor editor (*instrument);

        EXPECT_TRUE (editor.getContent().getOverlay().isVisible());
        EXPECT_TRUE (editor.getContent().getPatchBrowser().isVisible());
        EXPECT_EQ (editor.getContent().getTooltipHandler().getHideTimeout(), milliseconds);
    }

    // With an editor already open, clearing the flag must hide the overlay at once.
    PluginEditor editor (*instrument);
    instance().setProperty (kelvra::vorn::PatchBrowserStateNodes::BrowserVisible, false, nullptr);
    EXPECT_FALSE (editor.getContent().getOverlay().isVisible());
}

// Opening an editor sends the stored preset to its controls again. That must not load the preset,
// or reverb values edited after choosing it would be lost whenever the window opens.
TEST_F (PluginEditorTest, OpeningKeepsThePatchsReverbAlthoughThePresetIsResent)
{
    namespace reverb = torvane::parameter::ids::reverb;
    instance().setProperty (torvane::InstanceSettings::ReverbPreset, 4, nullptr);
    auto* size = instrument->parameters.get (reverb::Size, 1);
    ASSERT_NE (size, nullptr);
    size->setValueNotifyingHost (0.123f);

    PluginEditor editor (*instrument);
    EXPECT_NEAR (size->getValue(), 0.123f, 1.0e-6f);

    // Afterwards a chosen preset loads again.
    instance().setProperty (torvane::InstanceSettings::ReverbPreset, 1, nullptr);
    // Preset 1 differs from the stored 4, so the tree reports a change and the size moves away
    // from the edited value.
    EXPECT_GT (std::abs (size->getValue() - 0.123f), 1.0e-3f);
}

// Run under ./scripts/sanitize address: teardown with the browser open and an alert showing frees in order.
TEST_F (PluginEditorTest, OpensAndClosesRepeatedlyWithTheBrowserOpenAndAnAlertShowing)
{
    instance().setProperty (kelvra::vorn::PatchBrowserStateNodes::BrowserVisible, true, nullptr);
    for (int i = 0; i < 20; ++i)
    {
        auto editor = std::make_unique<PluginEditor> (*instrument);
        editor->getContent().getAlertManager().createAndShowAlertWithButtons ("WARNING", "Open " + juce::String (i), {},
                                                                              { "OK", "Cancel" });
        torvane::test::MessagePump::run (5);
        ASSERT_TRUE (editor->getContent().getPatchBrowser().isVisible());
        // One alert in each round shows that none is left over from the editor closed before.
        ASSERT_EQ (editor->getContent().getAlertManager().getNumAlerts(), 1);
        // Destroys the editor while the alert and the browser are still up, which is the teardown
        // under test.
        editor.reset();
    }
}

TEST_F (PluginEditorTest, OpeningTellsEveryLayerListenerTheEditedLayer)
{
    struct LayerListener : public torvane::ActiveLayerManager::LayerListener
    {
        void onLayerChanged (int layer) override { layers.add (layer); }
        juce::Array<int> layers;
    } listener;

    auto* selected = instrument->parameters.get (torvane::parameter::ids::global::SelectedLayer);
    ASSERT_NE (selected, nullptr);
    // The parameter takes a normalised value, so layer 2 is converted first. Pumping before the
    // listener is added lets the change itself be delivered, leaving the call made by opening as
    // the single one recorded.
    selected->setValueNotifyingHost (selected->convertTo0to1 (2.0f));
    torvane::test::MessagePump::run (20);

    auto& layers = instrument->parameters.activeLayerManager;
    layers.addLayerListener (&listener);
    {
        PluginEditor editor (*instrument);
        EXPECT_EQ (listener.layers, juce::Array<int> ({ 2 }));
    }
    layers.removeLayerListener (&listener);
}

TEST_F (PluginEditorTest, ADoubleClickOnAnyPatchRowLoadsItAndClosesTheBrowser)
{
    namespace vornIds = kelvra::vorn::Identifiers;
    using kelvra::vorn::PatchBrowserStateNodes;
    auto& library = instrument->patchManager.getLibraryManager();
    const auto folder = torvane::utils::paths::getUserPatchFolder();
    folder.createDirectory();
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE (library.writePatchToFile (torvane::test::makePatch ("Patch " + juce::String (i), "User"),
                                               folder.getChildFile ("Patch " + juce::String (i) + ".xml")));
    // An empty function, so no file is filtered out of the scan by the caller.
    std::function<bool (juce::File)> nothingSkipped;
    library.rescanFromPatchFiles (nullptr, instrument->patchManager.rescanDirectories, nothingSkipped);

    user().setProperty (UserSettings::ScaleFactor, 1.0, nullptr);
    PluginEditor editor (*instrument);
    torvane::test::SyntheticMouse mouse (editor);
    auto& list = editor.getContent().getPatchBrowser().library.patchList;
    const auto browserShown = [&] { return (bool) instance()[PatchBrowserStateNodes::BrowserVisible]; };

    // The first click loads the row it selects and its refreshes may or may not run before the second click;
    // either way the double click ends with that patch loaded and the browser closed, as on a selected row.
    for (const bool settleBetweenClicks : { false, true, false, true })
    {
        instance().setProperty (PatchBrowserStateNodes::BrowserVisible, true, nullptr);
        torvane::test::MessagePump::run (50);
        ASSERT_TRUE (list.isShowing());
        ASSERT_GE (list.getNumRows(), 8);
        // Picks a row other than the selected one. With eight rows and no selection this is row 3,
        // then 6, then (6 + 3) % 8 = 1; a step of 3 cannot land on the same row when there are at
        // least eight.
        const auto row = (juce::jmax (0, list.getSelectedRow (0)) + 3) % list.getNumRows();
        list.scrollToEnsureRowIsOnscreen (row);
        // Read before clicking, because the first click loads the patch and may refresh the list
        // under the row number.
        const auto path = list.listTree.getChild (row)[vornIds::pathID].toString();
        const auto point = mouse.at (list, list.getRowPosition (row, true).getCentre());

        mouse.pause();
        mouse.click (point);
        if (settleBetweenClicks)
            torvane::test::MessagePump::run (50);
        mouse.click (point);

        EXPECT_TRUE (torvane::test::MessagePump::runUntil ([&] { return ! browserShown(); }, 3000)) << settleBetweenClicks;
        // Keeps the loop running after the browser has closed, so that a late refresh from the
        // first click would be caught if it opened the browser again or loaded another patch.
        torvane::test::MessagePump::run (100);
        EXPECT_FALSE (browserShown()) << settleBetweenClicks;
        EXPECT_EQ (instrument->patchManager.getCurrentPatchFile().getFullPathName(), path) << settleBetweenClicks;
    }
}
