/*
 * Tests the delay panel in its fixed effect slot: where its controls stand, and how link, sync,
 * learn mode and the effect lock act on its parameters. The fixture creates the panel when build
 * is called, so a test can store parameter values beforehand or change them under a live panel.
 * Input comes either from setting a knob's value directly or from simulated mouse events in a
 * shown window. Results are read from the parameters and, where both must agree, from the knobs as
 * well.
 */
#include <gui/panels/DelayPanel.h>

#include <constants/Mappings.h>
#include <constants/ParameterIds.h>
#include <midi/MidiCCManager.h>

#include "FxPanelFixture.h"

#include <gui/support/FakeDropdownMenu.h>
#include <support/MessagePump.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace torvane::test
{
namespace ids = parameter::ids;

namespace
{
    struct DelayPanelTest : FixedSlotFixture<panels::DelayPanel>
    {
        /** A turn of a knob that ends at `value`. */
        static void turn (panels::FxKnob& knob, double value) { knob.control->setValue (value, juce::sendNotificationSync); }

        // Tells whether a value is one of the delay time notches. The notches are floats and a
        // knob's value is a double, so the two are compared within 1.0e-5 and not for equality.
        static bool isNotch (double value)
        {
            const auto& notches = utils::mappings::fx::DelayTimeNotch;
            return std::any_of (notches.begin(), notches.end(),
                                [value] (float notch) { return std::abs ((double) notch - value) < 1.0e-5; });
        }
    };
} // namespace

TEST_F (DelayPanelTest, PlacesEveryControlAtItsPoint)
{
    build();
    auto& p = *panel;
    EXPECT_EQ (p.getBounds().getWidth(), p.backgroundImage.getWidth());
    // The knob is held by reference, so the table refers to the panel's own controls.
    struct Case
    {
        panels::FxKnob& knob;
        int x, y;
    };
    for (const auto& c : { Case { p.timeLeft, 24, 64 }, Case { p.timeRight, 122, 64 }, Case { p.modFrequency, 220, 64 },
                           Case { p.modDepth, 318, 64 }, Case { p.highPassFilter, 122, 160 }, Case { p.feedback, 220, 160 },
                           Case { p.level, 318, 160 } })
    {
        // A knob component is wider than the control inside it by extraWidth, half on each side.
        // It therefore starts extraWidth / 2 left of the design point: with an extra width of 20,
        // a point at x 24 would put the component at 14. The next check confirms that the
        // control's own left edge lands on the point.
        EXPECT_EQ (c.knob.getPosition(), juce::Point<int> (c.x - c.knob.extraWidth / 2, c.y)) << c.knob.control->getName();
        EXPECT_EQ (p.getLocalPoint (c.knob.control.get(), juce::Point<int>()).x, c.x) << c.knob.control->getName();
    }
    EXPECT_EQ (p.timeBindingLine.getPosition(), juce::Point<int> (56, 57));
    EXPECT_EQ (p.modBindingLine.getPosition(), juce::Point<int> (252, 57));
    // Design y 46 (11 above the line): centred on the line's stroke instead, in the opening the line leaves for it,
    // since the header leaves too little room above the line for the capitals.
    EXPECT_EQ (p.timeLabel.getBounds(), juce::Rectangle<int> (77, 49, 58, 20));
    // The second heading has the same offset from its line as the first: 273 - 252 and 77 - 56 are
    // both 21. Its middle is at y 49 + 10 = 59, two rows below the line's top.
    EXPECT_EQ (p.modLabel.getBounds(), juce::Rectangle<int> (273, 49, 58, 20));
    EXPECT_EQ (p.timeLabel.getText(), "TIME");
    EXPECT_EQ (p.modLabel.getText(), "MOD");
}

TEST_F (DelayPanelTest, BothHeadingsReadWithTheirBracketsOpenBeneathThem)
{
    build();
    auto& p = *panel;
    for (auto [heading, line] :
         { std::pair<juce::Label*, juce::Component*> { &p.timeLabel, &p.timeBindingLine }, { &p.modLabel, &p.modBindingLine } })
    {
        // The last argument is the row of the line's stroke, two below its top. The result counts
        // the rows with text and the line's pixels, both in those rows and in the stroke row.
        const auto drawn = readHeading (p, *heading, *line, line->getY() + 2);
        EXPECT_GE (drawn.textRows, 8) << heading->getText();
        // A single line pixel among the text rows would mean that the stroke runs through the
        // letters.
        EXPECT_EQ (drawn.linePixelsInTextRows, 0) << heading->getText();
        // The bracket still runs each side of the opening.
        EXPECT_GE (drawn.linePixelsInStrokeRow, line->getWidth() / 2) << heading->getText();
    }
}

TEST_F (DelayPanelTest, TheSwitchesAndTheSelectorStandAtTheirPlaces)
{
    // Created before the panel, so it is in place before anything could open a menu; it counts how
    // often one is shown.
    FakeDropdownMenu menu;
    build();
    auto& p = *panel;
    EXPECT_EQ (p.sync.getPosition(), juce::Point<int> (38, 168));
    EXPECT_EQ (p.crossfeed.getPosition(), juce::Point<int> (38, 208));
    EXPECT_EQ (p.link.getPosition(), juce::Point<int> (88, 66));
    EXPECT_EQ (p.link.getOnValue(), 1);

    // The selector shows a fixed name and opens nothing.
    EXPECT_EQ (p.fxSelector.dropdown.getTextFromValue (0.0), "Delay");
    EXPECT_FALSE (p.fxSelector.menuButton.isVisible());
    auto& mouse = showWindow();
    mouse.click (mouse.centreOf (p.fxSelector));
    // A click on the selector would raise this count if it still opened a menu.
    EXPECT_EQ (menu.showCount, 0);

    // The link switch turns the link on.
    mouse.pause();
    mouse.click (mouse.centreOf (p.link));
    EXPECT_EQ (real (ids::delay::Link), 1.0f);
}

TEST_F (DelayPanelTest, LinkedTimesMoveTogether)
{
    build();
    // The two times start apart, so that a link which copied one to the other when switched on
    // would be noticed.
    setReal (ids::delay::TimeLeft, 0.3f);
    setReal (ids::delay::TimeRight, 0.7f);

    setReal (ids::delay::Link, 1.0f);
    // Switching the link on copies nothing.
    EXPECT_FLOAT_EQ (real (ids::delay::TimeLeft), 0.3f);
    EXPECT_FLOAT_EQ (real (ids::delay::TimeRight), 0.7f);

    // The knob notifies synchronously, so both parameters can be read on the next line without
    // running the message loop.
    turn (panel->timeLeft, 0.5);
    EXPECT_FLOAT_EQ (real (ids::delay::TimeLeft), 0.5f);
    EXPECT_FLOAT_EQ (real (ids::delay::TimeRight), 0.5f);
    // The other knob must move too, and not just the parameter behind it.
    EXPECT_DOUBLE_EQ (panel->timeRight.control->getValue(), 0.5);

    // The link works in both directions: here the right knob leads.
    turn (panel->timeRight, 1.0);
    EXPECT_FLOAT_EQ (real (ids::delay::TimeLeft), 1.0f);
    EXPECT_FLOAT_EQ (real (ids::delay::TimeRight), 1.0f);
    EXPECT_FLOAT_EQ ((float) panel->timeLeft.control->getValue(), 1.0f);

    // With the link off, the left time moves alone and the right one stays at the 1.0 it was last
    // given.
    setReal (ids::delay::Link, 0.0f);
    turn (panel->timeLeft, 0.3);
    EXPECT_FLOAT_EQ (real (ids::delay::TimeLeft), 0.3f);
    EXPECT_FLOAT_EQ (real (ids::delay::TimeRight), 1.0f);
    EXPECT_FLOAT_EQ ((float) panel->timeRight.control->getValue(), 1.0f);
}

TEST_F (DelayPanelTest, ALinkedDragIsOneUndoStepForBothTimes)
{
    build();
    auto& mouse = showWindow();
    // The undo history follows the parameter tree, which takes the parameters' values on a timer; the test
    // hands them over itself at each step instead of running the message loop, so no event of the shared
    // display (another test's pointer) reaches the knob mid-drag.
    const auto treeHoldsBoth = [this] (float value)
    {
        // Copying the state has a side effect the test relies on: it brings the tree up to date,
        // and that is what gives the undo manager something to record. The calls below therefore
        // advance the history as well as checking it.
        const auto state = parameters.mainState->copyState(); // takes the parameters' values into the tree now
        const auto holds = [&] (const juce::String& id)
        {
            const auto node = state.getChildWithProperty ("id", id);
            return node.isValid() && std::abs (static_cast<float> (node["value"]) - value) < 1.0e-4f;
        };
        return holds (ids::delay::TimeLeft) && holds (ids::delay::TimeRight);
    };

    // The drag is made once from each knob, since either can lead.
    for (auto* knob : { &panel->timeLeft, &panel->timeRight })
    {
        SCOPED_TRACE (knob->control->getName());
        setReal (ids::delay::TimeLeft, 0.3f);
        setReal (ids::delay::TimeRight, 0.3f);
        setReal (ids::delay::Link, 1.0f);
        // The starting values must be in the tree before the history is cleared. Otherwise they
        // would be recorded later, as part of the drag, and undo could go back past 0.3.
        ASSERT_TRUE (treeHoldsBoth (0.3f));
        model.undoManager.clearUndoHistory();

        // A press (played into the window's peer at once), the knob moved in steps as a drag moves it, the tree
        // taking each step, and the release.
        mouse.pause();
        const auto at = mouse.centreOf (*knob->control);
        mouse.press (at);
        // Makes sure the press reached the knob, because the value changes that follow count as a
        // drag only while it is held.
        ASSERT_TRUE (knob->control->isMouseButtonDown());
        for (const auto value : { 0.4, 0.5, 0.6 })
        {
            // Each step reaches the tree separately, so the history sees three changes of two
            // parameters that must still form one step.
            turn (*knob, value);
            ASSERT_TRUE (treeHoldsBoth (static_cast<float> (value)));
        }
        mouse.release (at);

        EXPECT_FLOAT_EQ (real (ids::delay::TimeLeft), 0.6f);
        EXPECT_FLOAT_EQ (real (ids::delay::TimeRight), 0.6f);

        // One undo has to bring both times from 0.6 to 0.3. Stopping at 0.5, or restoring only one
        // of them, would mean that the drag had been split.
        model.undoManager.undo();
        EXPECT_FLOAT_EQ (real (ids::delay::TimeLeft), 0.3f);
        EXPECT_FLOAT_EQ (real (ids::delay::TimeRight), 0.3f);
    }
}

TEST_F (DelayPanelTest, ALinkStoredOnLinksFromTheStart)
{
    // Set before the panel exists, so the panel has to read the link when it is created and can't
    // depend on a change message.
    setReal (ids::delay::Link, 1.0f);
    build();
    turn (panel->timeLeft, 0.5);
    EXPECT_FLOAT_EQ (real (ids::delay::TimeRight), 0.5f);
}

TEST_F (DelayPanelTest, SyncSnapsBothTimesToNoteLengths)
{
    build();
    setReal (ids::delay::TimeLeft, 0.3f);
    setReal (ids::delay::TimeRight, 0.7f);
    // Sync is switched on after the times are set, so values already there must be snapped, not
    // just later ones.
    setReal (ids::delay::Sync, 1.0f);

    for (auto* knob : { &panel->timeLeft, &panel->timeRight })
    {
        EXPECT_TRUE (isNotch (knob->control->getValue())) << knob->control->getValue();
        // A knob's control is named after its parameter id, which lets the name look up the
        // parameter. Comparing the two shows that the snapped value was stored and not merely
        // displayed.
        EXPECT_FLOAT_EQ (real (knob->control->getName()), (float) knob->control->getValue());
    }

    // A drag moves from note length to note length.
    auto& mouse = showWindow();
    const auto before = real (ids::delay::TimeLeft);
    // A negative distance drags upwards, which raises the value.
    mouse.dragVertically (mouse.centreOf (*panel->timeLeft.control), -80.0f);
    EXPECT_GT (real (ids::delay::TimeLeft), before);
    EXPECT_TRUE (isNotch (real (ids::delay::TimeLeft))) << real (ids::delay::TimeLeft);

    // Only the two times snap.
    EXPECT_FALSE (panel->feedback.control->isTimebase());
}

TEST_F (DelayPanelTest, EachTimeKnobLearnsItsOwnTime)
{
    build();
    EXPECT_EQ (panel->timeLeft.control->getName(), ids::delay::TimeLeft);
    EXPECT_EQ (panel->timeRight.control->getName(), ids::delay::TimeRight);
    EXPECT_EQ (panel->timeLeft.getName(), ids::delay::TimeLeft);
    EXPECT_EQ (panel->timeRight.getName(), ids::delay::TimeRight);

    auto& manager = *parameters.midiCCManager;
    manager.setLearnMode (true);
    auto& mouse = showWindow();
    for (auto* knob : { &panel->timeLeft, &panel->timeRight })
    {
        mouse.pause();
        mouse.click (mouse.centreOf (*knob->control));
        // In learn mode a click selects the control for learning, and the manager keeps the id of
        // the selected parameter in its state. Clicking the two knobs in turn shows that each one
        // reports its own id.
        EXPECT_EQ (manager.state[kelvra::MidiCCManager::StateNodes::FocussedParam].toString(), knob->control->getName());
    }
    manager.setLearnMode (false);
}

TEST_F (DelayPanelTest, TheLockFreezesTheSettingsButNotTheLayerSwitches)
{
    build();
    setLock (InstanceSettings::LockFx3, 1);
    for (const auto& id : { ids::delay::TimeLeft, ids::delay::TimeRight, ids::delay::ModFrequency, ids::delay::ModDepth,
                            ids::delay::HighPassFilter, ids::delay::Feedback, ids::delay::Level, ids::delay::Sync,
                            ids::delay::Link, ids::delay::Crossfeed })
        EXPECT_TRUE (isLocked (id)) << id;
    // The lock also has to cover the parameter whose id is derived from Feedback, not just the
    // panel's own settings.
    EXPECT_TRUE (isLocked (parameters.getXlfoParamId (ids::delay::Feedback, 0)));

    for (const auto& id : { ids::fx::DelayEnableA, ids::fx::DelayEnableB })
    {
        EXPECT_FALSE (isLocked (id)) << id;
        // Writing a value and reading it back shows that the switch still works while the lock is
        // on.
        setReal (id, 1.0f);
        EXPECT_EQ (real (id), 1.0f) << id;
    }

    // Releasing the lock must free both kinds of parameter again.
    setLock (InstanceSettings::LockFx3, 0);
    EXPECT_FALSE (isLocked (ids::delay::TimeLeft));
    EXPECT_FALSE (isLocked (parameters.getXlfoParamId (ids::delay::Feedback, 0)));
}
} // namespace torvane::test
