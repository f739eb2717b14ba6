/*
 * Lays a frame with a header and a footer bar over a full-size panel and checks its geometry, its
 * hit area and its links to the instrument. The frame spans the panel but takes clicks only on its
 * bars, until an open alert makes it take the middle too. Button handlers are called directly, and
 * their effects are read from the settings, the alert manager or the bars.
 */
#include "HeaderFixture.h"
#include <constants/ParameterIds.h>

#include <gui/AlertManager.h>
#include <gui/panels/PluginFrame.h>
#include <midi/MidiCCManager.h>
#include <support/MessagePump.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace ids = torvane::parameter::ids;

using torvane::components::PluginFrame;

namespace
{
// The frame is built from the instrument and the alert manager, so it is declared last and
// destroyed first.
struct PluginFrameTest : ::testing::Test
{
    torvane::test::HeadlessProcessor instrument { 48000.0 };
    juce::Component panel;
    AlertManager alerts { &panel };
    PluginFrame frame { *instrument, alerts };

    PluginFrameTest()
    {
        // The frame takes its size from the panel, so the panel's bounds have to be set first.
        panel.setBounds (0, 0, 2600, 1223);
        panel.addAndMakeVisible (frame);
        frame.setBounds (panel.getLocalBounds());
    }
};
} // namespace

TEST_F (PluginFrameTest, LaysTheBarsOverTheCanvasWhateverItsHeight)
{
    EXPECT_EQ (frame.getHeaderHeight(), 72);
    EXPECT_EQ (frame.getFooterHeight(), 40);

    // The footer starts 40 above the bottom: 1223 - 40 = 1183. At a height of 50 the bars overlap,
    // with the footer at 10, and at 30 each is cut to the frame's height and starts at 0.
    const struct
    {
        int height;
        juce::Rectangle<int> header, footer;
    } cases[] = {
        { 1223, { 0, 0, 2600, 72 }, { 0, 1183, 2600, 40 } },
        { 1506, { 0, 0, 2600, 72 }, { 0, 1466, 2600, 40 } },
        { 50, { 0, 0, 2600, 50 }, { 0, 10, 2600, 40 } },
        { 30, { 0, 0, 2600, 30 }, { 0, 0, 2600, 30 } },
    };
    for (const auto& c : cases)
    {
        frame.setSize (2600, c.height);
        EXPECT_EQ (frame.header.getBounds(), c.header) << c.height;
        EXPECT_EQ (frame.footer.getBounds(), c.footer) << c.height;
        // The shadow's band: as wide as the frame, to where the shadow under the header ends.
        EXPECT_EQ (frame.shadowImage.getBounds(), frame.getLocalBounds().withHeight (std::min (c.height, 72 + 5 + 35)))
            << c.height;
    }
}

TEST_F (PluginFrameTest, TheShadowBandHoldsTheWholeShadow)
{
    frame.setSize (2600, 1223);
    const auto& band = frame.shadowImage;
    ASSERT_EQ (band.getHeight(), 72 + 5 + 35);

    EXPECT_GT (band.getPixelAt (1300, 80).getAlpha(), 0) << "the shadow under the header";
    // Any alpha left in the last row would mean that the shadow was cut off by the band's edge.
    // Every hundredth column is sampled.
    for (int x = 0; x < band.getWidth(); x += 100)
        ASSERT_EQ (band.getPixelAt (x, band.getHeight() - 1).getAlpha(), 0) << "cut off at " << x;
}

TEST_F (PluginFrameTest, TakesClicksOnlyOverTheBarsUnlessAnAlertIsOpen)
{
    // The bars' edges are half-open: the header has rows 0 to 71, so 72 is already outside, and
    // the footer begins at 1183.
    EXPECT_FALSE (frame.hitTest (1300, 600)) << "the panels below get it";
    EXPECT_TRUE (frame.hitTest (1300, 10));
    EXPECT_TRUE (frame.hitTest (1300, 1200));
    EXPECT_FALSE (frame.hitTest (1300, 72)) << "just under the header";

    alerts.createAndShowAlertWithButtons ("Error", "Something", {}, { "Close" });
    ASSERT_EQ (alerts.getNumAlerts(), 1);
    EXPECT_TRUE (frame.hitTest (1300, 600));

    alerts.removeFromOwner (alerts.getAlert (0));
    EXPECT_FALSE (frame.hitTest (1300, 600));
}

TEST_F (PluginFrameTest, TheExtendToggleIsUndoneByTheFootersUndoButton)
{
    // A copied juce::ValueTree refers to the same data, so this copy sees what the buttons change.
    auto settings = instrument->userSettings.getTree();
    // The starting mode is read, not assumed, and the checks only compare against it.
    const auto extended = (bool) settings[torvane::UserSettings::ExtendedMode];

    frame.header.getExtendButton().onClick();
    ASSERT_EQ ((bool) settings[torvane::UserSettings::ExtendedMode], ! extended);

    ASSERT_NE (frame.footer.getUndoButton(), nullptr);
    frame.footer.getUndoButton()->onClick();
    EXPECT_EQ ((bool) settings[torvane::UserSettings::ExtendedMode], extended);
    frame.footer.getRedoButton()->onClick();
    EXPECT_EQ ((bool) settings[torvane::UserSettings::ExtendedMode], ! extended);
}

TEST_F (PluginFrameTest, WiresTheBarsToTheModel)
{
    EXPECT_EQ (frame.header.getPreviousPresetButton().getParameter(), instrument->parameters.get (ids::global::PreviousPreset));
    EXPECT_EQ (frame.header.getNextPresetButton().getMidiCCManager(),
               static_cast<kelvra::MidiCCManager*> (instrument->parameters.midiCCManager.get()))
        << "the arrows' buttons are mappable";
    EXPECT_NE (frame.footer.getLayoutMenu(), nullptr);
    EXPECT_TRUE (frame.footer.getLearnButton().isVisible());

    // Learn mode shows the footer's layout controls and the arrows' badges.
    instrument->parameters.midiCCManager->setLearnMode (true);
    EXPECT_TRUE (frame.footer.getSaveButton().isVisible());
    EXPECT_TRUE (frame.header.getPreviousPresetButton().isLearning());
    EXPECT_EQ (frame.header.getPreviousPresetButton().getBadgeText(), "--");
}

TEST_F (PluginFrameTest, TheFootersMessagesAppearAsAlertsOverThePanel)
{
    // Only the arrival of one alert is checked, not what it says.
    frame.footer.saveChosen (instrument->parameters.midiCCManager->getLayoutsFolder().getChildFile ("Live"));
    ASSERT_EQ (alerts.getNumAlerts(), 1);
    EXPECT_TRUE (frame.hitTest (1300, 600));
}

TEST_F (PluginFrameTest, DestroyingTheFrameClosesAnOpenMenuOfABar)
{
    juce::DocumentWindow window ("frame", juce::Colours::black, 0);
    // A frame of its own, on the heap, so that it can be destroyed in the middle of the test while
    // its menu is open.
    auto own = std::make_unique<PluginFrame> (*instrument, alerts);
    own->setSize (1300, 600);
    // The window does not own the frame, so its pointer has to be cleared before the frame is
    // deleted.
    window.setContentNonOwned (own.get(), true);
    window.setVisible (true);

    own->footer.showLayoutMenu();
    // Waits until the menu is really open; otherwise the frame could go before there was a menu,
    // and the last check would prove nothing.
    ASSERT_TRUE (torvane::test::MessagePump::runUntil (
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));

    window.clearContentComponent();
    own.reset();
    // The menu's modal state may end only as messages are handled, so the count is waited for, not
    // read once.
    EXPECT_TRUE (torvane::test::MessagePump::runUntil (
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
}
