/*
 * Checks the reverb panel's layout, its preset list, its fixed effect name and its lock inside a
 * fixture made for effects that stay in one slot. A test calls build() when its settings are
 * ready, because the panel reads the stored preset at construction and does not follow it later.
 * Mouse input goes through a shown window, and a fake menu records what would have popped up.
 */
#include <gui/panels/ReverbPanel.h>

#include <constants/ParameterIds.h>

#include "FxPanelFixture.h"

#include <gui/support/FakeDropdownMenu.h>
#include <support/MessagePump.h>

#include <gtest/gtest.h>

namespace torvane::test
{
namespace ids = parameter::ids;

namespace
{
    struct ReverbPanelTest : FixedSlotFixture<panels::ReverbPanel>
    {
        juce::String shownPreset() const
        {
            // Asks the list for the text of its own value, so this is what a user reads and not
            // what the setting holds.
            auto& list = *panel->presetDropdown.control;
            return list.getTextFromValue (list.getValue());
        }

        /** Counts the writes of the preset setting. */
        struct WriteCounter : juce::ValueTree::Listener
        {
            void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
            {
                // Changes to other properties of the same tree add nothing.
                writes += property == InstanceSettings::ReverbPreset ? 1 : 0;
            }
            int writes = 0;
        };
    };
} // namespace

TEST_F (ReverbPanelTest, TheModHeadingReadsWithItsBracketOpenBeneathIt)
{
    build();
    // The row passed is that of the stroke, two pixels below the line's top: 57 + 2 = 59, which is
    // also the middle of the label, 49 + 20 / 2. The bracket must leave a gap for the text there
    // and still fill at least half of its width.
    const auto drawn = readHeading (*panel, panel->modLabel, panel->modBindingLine, panel->modBindingLine.getY() + 2);
    EXPECT_GE (drawn.textRows, 8);
    EXPECT_EQ (drawn.linePixelsInTextRows, 0);
    EXPECT_GE (drawn.linePixelsInStrokeRow, panel->modBindingLine.getWidth() / 2);
}

TEST_F (ReverbPanelTest, ThePresetListWritesTheSettingAndANewPanelShowsIt)
{
    FakeDropdownMenu menu;
    build();
    EXPECT_EQ (shownPreset(), "Slapback");
    auto& mouse = showWindow();

    auto& list = *panel->presetDropdown.control;
    // The right button opens the list's menu.
    mouse.press (mouse.centreOf (list), juce::ModifierKeys::rightButtonModifier);
    mouse.release (mouse.centreOf (list));
    ASSERT_TRUE (menu.isOpen());
    EXPECT_EQ (menu.items().size(), 5u);
    EXPECT_EQ (menu.items()[3].text, "Large");
    // Choices count from one and the stored preset from zero: item 4 is the entry at index 3,
    // "Large", and the setting becomes 3.
    EXPECT_TRUE (menu.choose (4));
    EXPECT_TRUE (MessagePump::runUntil ([this] { return (int) settings[InstanceSettings::ReverbPreset] == 3; }));
    // Choosing a preset is not an undo step.
    EXPECT_FALSE (model.undoManager.canUndo());

    // The old panel goes before the counter is attached, so the writes counted can come from the
    // new one alone.
    panel.reset();
    WriteCounter counter;
    settings.addListener (&counter);
    build();
    // Leaves time for a write posted as a message, which would otherwise escape the count.
    MessagePump::run (50);
    settings.removeListener (&counter);
    EXPECT_EQ (shownPreset(), "Large");
    EXPECT_EQ (counter.writes, 0);

    // Later changes made elsewhere are not followed.
    settings.setProperty (InstanceSettings::ReverbPreset, 1, nullptr);
    EXPECT_EQ (shownPreset(), "Large");
}

TEST_F (ReverbPanelTest, AnAbsentPresetShowsTheFirst)
{
    // Removed before build(), since the panel reads it at construction. Falling back to the first
    // preset must not store it, so the property stays absent.
    settings.removeProperty (InstanceSettings::ReverbPreset, nullptr);
    build();
    EXPECT_EQ (shownPreset(), "Slapback");
    EXPECT_FALSE (settings.hasProperty (InstanceSettings::ReverbPreset));
}

TEST_F (ReverbPanelTest, TheSelectorOnlyShowsTheName)
{
    FakeDropdownMenu menu;
    build();
    auto& mouse = showWindow();
    // The selector has the form of a dropdown, yet neither a left click nor a right press may open
    // a menu.
    EXPECT_EQ (panel->fxSelector.dropdown.getTextFromValue (0.0), "Reverb");
    EXPECT_FALSE (panel->fxSelector.menuButton.isVisible());
    mouse.click (mouse.centreOf (panel->fxSelector));
    mouse.pause();
    mouse.press (mouse.centreOf (panel->fxSelector), juce::ModifierKeys::rightButtonModifier);
    mouse.release (mouse.centreOf (panel->fxSelector));
    EXPECT_EQ (menu.showCount, 0);
}

TEST_F (ReverbPanelTest, PlacesEveryControlAtItsPoint)
{
    build();
    auto& p = *panel;
    // Coordinates are those of the control itself. Its wrapper is wider by extraWidth, half on
    // each side, so with an extraWidth of 20 a control at x 24 has its wrapper at 14.
    struct Case
    {
        juce::Component& wrapper;
        int extraWidth, x, y;
    };
    // The four columns lie 98 pixels apart, from 24 to 318. The preset list sits one pixel above
    // the rest of the second row.
    for (const auto& c :
         { Case { p.preDelay, p.preDelay.extraWidth, 24, 64 }, Case { p.size, p.size.extraWidth, 122, 64 },
           Case { p.modFrequency, p.modFrequency.extraWidth, 220, 64 }, Case { p.modDepth, p.modDepth.extraWidth, 318, 64 },
           Case { p.presetDropdown, p.presetDropdown.extraWidth, 24, 159 }, Case { p.decay, p.decay.extraWidth, 122, 160 },
           Case { p.filter, p.filter.extraWidth, 220, 160 }, Case { p.level, p.level.extraWidth, 318, 160 } })
        EXPECT_EQ (c.wrapper.getPosition(), juce::Point<int> (c.x - c.extraWidth / 2, c.y)) << c.x << "," << c.y;
    EXPECT_EQ (p.modBindingLine.getPosition(), juce::Point<int> (252, 57));
    // Design y 46: centred on the line's stroke, as the delay's headings.
    EXPECT_EQ (p.modLabel.getBounds(), juce::Rectangle<int> (273, 49, 58, 20));
    EXPECT_EQ (p.getWidth(), p.backgroundImage.getWidth());
}

TEST_F (ReverbPanelTest, TheLockFreezesTheSettingsButNotTheLayerSwitches)
{
    build();
    setLock (InstanceSettings::LockFx4, 1);
    for (const auto& id : { ids::reverb::PreDelay, ids::reverb::Size, ids::reverb::ModFrequency, ids::reverb::ModDepth,
                            ids::reverb::Decay, ids::reverb::Filter, ids::reverb::Level })
        EXPECT_TRUE (isLocked (id)) << id;
    // The enable switches of both layers stay usable while the effect's settings are locked.
    for (const auto& id : { ids::fx::ReverbEnableA, ids::fx::ReverbEnableB })
        EXPECT_FALSE (isLocked (id)) << id;

    setLock (InstanceSettings::LockFx4, 0);
    EXPECT_FALSE (isLocked (ids::reverb::Size));
}
} // namespace torvane::test
