/*
 * Checks how the extension strip lays out its effect slots and that a hidden strip still follows a
 * slot's parameter. Expected positions are computed from the widths of the artwork images, so the
 * slots must sit edge to edge in the order slot 1, slot 2, delay, reverb.
 */
#include <constants/ParameterIds.h>
#include <gui/panels/ExtensionPanel.h>

#include <gui/AlertManager.h>
#include <gui/utils/Assets.h>

#include <support/HeadlessProcessor.h>

#include <gtest/gtest.h>

namespace ids = torvane::parameter::ids;

namespace torvane::test
{
namespace
{
    struct ExtensionPanelTest : ::testing::Test
    {
        // Members are created in this order and destroyed in reverse. The strip takes the
        // processor's parts and the alerts, so it must come last.
        HeadlessProcessor instrument { 48000.0 };
        juce::Component owner;
        AlertManager alerts { &owner };
        panels::ExtensionPanel strip { instrument->parameters, instrument->instanceSettings, instrument->patchManager, alerts,
                                       instrument->dawSyncHandler };

        static int widthOf (const juce::String& path) { return utils::assets::getImage (path).getWidth(); }
    };
} // namespace

TEST_F (ExtensionPanelTest, LaysTheSlotsOutInOneRow)
{
    strip.setBounds (0, 0, 2600, 283);

    // The left margin of 16, the first panel's artwork and a gap of 4.
    const auto slotLeft = 16 + widthOf ("backgrounds/xmod-panel.png") + 4;
    const auto slotWidth = widthOf ("backgrounds/fx-panel.png");
    const auto fixedWidth = widthOf ("backgrounds/fx-delay-reverb-panel.png");
    // An image that failed to load has width 0, which would let the position checks below compare
    // meaningless numbers.
    ASSERT_GT (slotWidth, 0);
    ASSERT_GT (fixedWidth, 0);

    EXPECT_EQ (strip.fxSlot1Panel.getPosition(), juce::Point<int> (slotLeft, 6));
    EXPECT_EQ (strip.fxSlot2Panel.getPosition(), juce::Point<int> (slotLeft + slotWidth, 6));
    EXPECT_EQ (strip.delayPanel.getPosition(), juce::Point<int> (slotLeft + 2 * slotWidth, 6));
    EXPECT_EQ (strip.reverbPanel.getPosition(), juce::Point<int> (slotLeft + 2 * slotWidth + fixedWidth, 6));
    EXPECT_EQ (strip.fxSlot1Panel.getWidth(), slotWidth);
    EXPECT_EQ (strip.delayPanel.getWidth(), fixedWidth);
    // The artwork fills the strip exactly.
    EXPECT_EQ (strip.reverbPanel.getRight(), 2600 - 16);
    // The margins are 16 at the sides and 6 above and below: 2600 - 32 = 2568 and 283 - 12 = 271.
    EXPECT_EQ (strip.separatorImage.getBounds(), juce::Rectangle<int> (16, 6, 2568, 271));
    EXPECT_EQ (strip.backgroundImage.getPosition(), juce::Point<int> (0, 0));

    // Smaller than its own margins: 20 - 32 and 8 - 12 are negative, and the size must stop at 0.
    strip.setBounds (0, 0, 20, 8);
    EXPECT_EQ (strip.separatorImage.getBounds(), juce::Rectangle<int> (16, 6, 0, 0));
}

TEST_F (ExtensionPanelTest, AHiddenStripFollowsItsSlots)
{
    strip.setVisible (false);
    auto* slot = instrument->parameters.get (ids::fx::Slot1, 0);
    // The host call expects a value from 0 to 1, so the slot's choice 2 is converted first.
    slot->setValueNotifyingHost (slot->convertTo0to1 (2.0f));
    EXPECT_EQ (&strip.fxSlot1Panel.getCurrentFxPanel(), &strip.fxSlot1Panel.phaserPanel);
}
} // namespace torvane::test
