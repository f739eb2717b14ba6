/*
 * Checks buttons that step a parameter to its next value on each click and wrap at the end. The
 * fixture adds a button to the window and clicks it with a chosen mouse button, and the tests read
 * the parameter on one or both layers. They cover following and locked layers, undo steps, and
 * drags and double clicks, which must add nothing beyond their clicks. The layer selector has a
 * cycle of its own and a strip repacked from a source image with fewer states.
 */
#include <gui/components/IncButton.h>

#include <constants/ParameterIds.h>
#include <midi/MidiCCManager.h>

#include <gui/support/ControlFixture.h>
#include <support/MessagePump.h>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    using components::IncButton;
    using components::LayerSelectorButton;

    struct IncButtonTest : ControlFixture
    {
        template <class Button>
        Button& add (Button& button)
        {
            window.addAndMakeVisible (button);
            button.setGlobalPosition (100, 100);
            return button;
        }

        void click (juce::Component& button, juce::ModifierKeys::Flags mouseButton = juce::ModifierKeys::leftButtonModifier)
        {
            auto& mouse = showWindow();
            mouse.pause();
            const auto centre = mouse.centreOf (button);
            mouse.press (centre, mouseButton);
            mouse.release (centre);
        }
    };

    TEST_F (IncButtonTest, EachClickSetsTheNextValueAndTheOtherLayerFollowsUnlessLocked)
    {
        setReal (ids::lfo::Sawtooth, 1, 0.0f);
        setReal (ids::lfo::Sawtooth, 2, 2.0f);
        IncButton button (ids::lfo::Sawtooth, IncButton::TwoLedThreeStatesBlack, parameters);
        add (button);
        EXPECT_EQ (button.filmStrip.getNumFrames(), 3);
        EXPECT_TRUE (button.filmStrip.hasPressedFrames);

        // A marker that no press may replace; it is read back after the clicks.
        parameters.midiCCManager->setFocussedParam ("Nothing");
        // Starting from 0, four clicks run through the three states and wrap: 1, 2, 0, 1. The
        // click that leads to 2 uses the right button, which has to step just like the left one.
        for (auto expected : { 1.0f, 2.0f, 0.0f, 1.0f })
        {
            click (button, expected == 2.0f ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier);
            EXPECT_EQ (real (ids::lfo::Sawtooth, 1), expected);
            EXPECT_EQ (button.getValue(), expected);
        }
        EXPECT_EQ (real (ids::lfo::Sawtooth, 2), 2.0f);
        // A press is no learn focus.
        EXPECT_EQ (parameters.midiCCManager->state[kelvra::MidiCCManager::StateNodes::FocussedParam].toString(), "Nothing");

        // Both layers take the same value, not an offset.
        setOffsetKeyHeld (true);
        click (button);
        EXPECT_EQ (real (ids::lfo::Sawtooth, 1), 2.0f);
        EXPECT_EQ (real (ids::lfo::Sawtooth, 2), 2.0f);

        // The offset key is still held, so it is the lock alone that keeps layer 2 at 2 while
        // layer 1 wraps from 2 to 0.
        parameters.setLocked ("L2" + ids::lfo::Sawtooth, true, 0);
        click (button);
        EXPECT_EQ (real (ids::lfo::Sawtooth, 1), 0.0f);
        EXPECT_EQ (real (ids::lfo::Sawtooth, 2), 2.0f);
    }

    TEST_F (IncButtonTest, AClickIsOneUndoStepAndADragOrDoubleClickChangesNothing)
    {
        setReal (ids::filter::Rev, 1, 0.0f);
        IncButton button (ids::filter::Rev, IncButton::TwoLedTwoStatesBlack, parameters);
        add (button);
        auto& mouse = showWindow();

        mouse.dragVertically (mouse.centreOf (button), -80.0f);
        EXPECT_EQ (real (ids::filter::Rev), 1.0f); // the release still steps once

        // With two states the double click steps from 1 to 0 and back to 1.
        mouse.pause();
        mouse.doubleClick (mouse.centreOf (button));
        EXPECT_EQ (real (ids::filter::Rev), 1.0f); // two clicks, no reset to the default

        // Earlier changes have to reach the tree before the history is cleared, or they could be
        // recorded afterwards as steps of this test.
        ASSERT_TRUE (treeCatchesUp (ids::filter::Rev));
        model.undoManager.clearUndoHistory();
        click (button);
        // The first click, from 1 to 0, has to be recorded before the second goes back to 1. One
        // undo then returns to 0.
        ASSERT_TRUE (MessagePump::runUntil ([this] { return model.undoManager.canUndo(); }, 15000));
        click (button);
        EXPECT_EQ (real (ids::filter::Rev), 1.0f);
        ASSERT_TRUE (treeCatchesUp (ids::filter::Rev));

        // Undo takes back the last click only.
        model.undoManager.undo();
        EXPECT_EQ (real (ids::filter::Rev), 0.0f);
    }

    TEST_F (IncButtonTest, TheLayerSelectorStepsABStackAndReturnsToA)
    {
        LayerSelectorButton selector (ids::layers::Mode, parameters);
        add (selector);
        EXPECT_EQ (selector.filmStrip.getNumFrames(), 5);
        EXPECT_EQ (selector.tipParameter, nullptr);

        struct Case
        {
            float from;
            float expected;
        };
        // Clicking cycles through 0, 1 and 2 only. Modes 3 and 4 are not reached by a click, but a
        // click leaves them for 0.
        for (const auto& c : { Case { 0, 1 }, Case { 1, 2 }, Case { 2, 0 }, Case { 3, 0 }, Case { 4, 0 } })
        {
            setReal (ids::layers::Mode, 0, c.from);
            click (selector);
            EXPECT_EQ (real (ids::layers::Mode), c.expected) << c.from;
        }
    }

    TEST_F (IncButtonTest, TheLayerSelectorsStripShowsOneLedStatePerMode)
    {
        // Four states of a normal and a pressed frame each, in four colours.
        const juce::Colour colours[] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue, juce::Colours::yellow };
        // 16 rows are four states of 4 rows, each a normal and a pressed frame of 2 rows.
        juce::Image source (juce::Image::ARGB, 6, 16, true);
        for (int state = 0; state < 4; ++state)
            source.clear ({ 0, state * 4, 6, 4 }, colours[state]);

        // Five modes of 4 rows give a height of 20.
        const auto packed = LayerSelectorButton::repackStates (source, 5);
        ASSERT_EQ (packed.getHeight(), 20);
        // Modes 0 to 2 take the source states 1 to 3, while modes 3 and 4 share state 0. Rows 0
        // and 3 are the first row of the normal frame and the last of the pressed one, so both
        // frames of a state have to move together.
        const int expectedStates[] = { 1, 2, 3, 0, 0 };
        for (int mode = 0; mode < 5; ++mode)
            for (int row : { 0, 3 })
                EXPECT_EQ (packed.getPixelAt (2, mode * 4 + row), colours[expectedStates[mode]]) << mode;
    }
} // namespace
} // namespace torvane::test
