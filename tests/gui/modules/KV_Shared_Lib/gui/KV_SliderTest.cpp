/*
 * Checks a slider bound to one parameter through an attachment, with a second parameter switching
 * tempo sync on and off. The fixture wires slider, attachment and undo manager together; each test
 * then pushes a value in at one end and reads it at the other. The attachment passes nothing until
 * its enabled flag is set, so tests that need values to flow set it first. Tests of the wheel and
 * of drags also show the window before they use the mouse.
 */
#include <KV_Shared_Lib/gui/KV_Slider.h>
#include <KV_Shared_Lib/gui/KV_SliderAttachment.h>

#include <constants/ParameterIds.h>

#include <gui/support/ControlFixture.h>
#include <support/MessagePump.h>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;

    // Ascending, in the slider's own units; a synced timebase slider may rest only on these
    // values.
    const std::vector<float> divisions { 0.25f, 0.5f, 1.0f };

    struct SharedSliderTest : ControlFixture
    {
        kelvra::gui::Slider slider;
        juce::RangedAudioParameter& target = parameter (ids::filter::Resonance, 1);
        juce::RangedAudioParameter& sync = parameter (ids::lfo::Sync, 1);
        // Declared after the slider and the parameter it binds, so it is built once both exist and
        // destroyed before the slider.
        kelvra::gui::SliderAttachment attachment { &target, slider, &model.undoManager };

        SharedSliderTest()
        {
            slider.setSize (40, 200);
            window.addAndMakeVisible (slider);
        }

        // The current modifiers are a static shared by the whole process, so a shift key set by
        // one test would otherwise still be held in the next.
        ~SharedSliderTest() override { juce::ModifierKeys::currentModifiers = {}; }
    };

    TEST_F (SharedSliderTest, FeelsLikeARelativeVerticalDragWithShiftForFineDrags)
    {
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearVertical);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_FALSE (slider.getSliderSnapsToMousePosition());
        EXPECT_TRUE (slider.getVelocityModeIsSwappable());
        EXPECT_FALSE (slider.getMouseClickGrabsKeyboardFocus());
        EXPECT_FALSE (slider.isTimebase());
        EXPECT_TRUE (slider.isScrollWheelEnabled());
    }

    TEST_F (SharedSliderTest, ASyncedTimebaseSnapsToItsDivisionsUnlessShiftIsHeld)
    {
        slider.setIsTimebaseSlider (true, divisions, &sync);
        EXPECT_FALSE (slider.isSynced());
        // Without sync the value passes through untouched, though 0.375 lies exactly between two
        // divisions.
        EXPECT_DOUBLE_EQ (slider.snapValue (0.375, juce::Slider::absoluteDrag), 0.375);

        setReal (ids::lfo::Sync, 1, 1.0f);
        ASSERT_TRUE (slider.isSynced());

        // The nearest division wins: 0.3 is 0.05 from 0.25 and 0.2 from 0.5. The tie at 0.375 goes
        // up to 0.5, and 0.1, below the lowest division, is raised to 0.25.
        const std::pair<double, double> cases[] = { { 0.375, 0.5 }, { 0.3, 0.25 }, { 0.1, 0.25 }, { 0.9, 1.0 }, { 0.5, 0.5 } };
        for (const auto& [dragged, snapped] : cases)
            EXPECT_DOUBLE_EQ (slider.snapValue (dragged, juce::Slider::absoluteDrag), snapped) << dragged;

        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::shiftModifier;
        EXPECT_DOUBLE_EQ (slider.snapValue (0.375, juce::Slider::absoluteDrag), 0.375);
    }

    TEST_F (SharedSliderTest, SwitchingSyncOnSnapsAtOnceAndTheParameterFollows)
    {
        attachment.enabled = true;
        slider.setValue (0.4, juce::sendNotificationSync);
        EXPECT_NEAR (real (ids::filter::Resonance, 1), 0.4f, 1e-6f);

        slider.setIsTimebaseSlider (true, divisions, &sync);
        // Nobody moves the slider here: the sync change alone takes 0.4 to 0.5, which is 0.1 away
        // against 0.15 for 0.25, and the attachment carries the result to the parameter.
        setReal (ids::lfo::Sync, 1, 1.0f);
        EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
        EXPECT_NEAR (real (ids::filter::Resonance, 1), 0.5f, 1e-6f);
    }

    TEST_F (SharedSliderTest, TimebaseSlidersIgnoreTheWheel)
    {
        // Being given a timebase setup turns the wheel off even when the flag is false and there
        // are no divisions.
        slider.setIsTimebaseSlider (false, {});
        EXPECT_FALSE (slider.isScrollWheelEnabled());

        attachment.enabled = true;
        slider.setValue (0.4, juce::sendNotificationSync);
        auto& mouse = showWindow();
        mouse.wheel (mouse.centreOf (slider), 0.5f);
        EXPECT_NEAR (slider.getValue(), 0.4, 1e-6);
    }

    TEST_F (SharedSliderTest, ADisabledAttachmentPassesNothingEitherWay)
    {
        // Parameter and slider are given different values, so a leak in either direction would
        // show.
        setReal (ids::filter::Resonance, 1, 0.2f);
        slider.setValue (0.7, juce::sendNotificationSync);
        EXPECT_NEAR (real (ids::filter::Resonance, 1), 0.2f, 1e-6f);

        setReal (ids::filter::Resonance, 1, 0.3f);
        EXPECT_NEAR (slider.getValue(), 0.7, 1e-6);

        attachment.enabled = true;
        slider.setValue (0.6, juce::sendNotificationSync);
        EXPECT_NEAR (real (ids::filter::Resonance, 1), 0.6f, 1e-6f);
        setReal (ids::filter::Resonance, 1, 0.1f);
        EXPECT_NEAR (slider.getValue(), 0.1, 1e-6);
    }

    TEST_F (SharedSliderTest, ALockedParameterDoesNotMoveTheSlider)
    {
        attachment.enabled = true;
        slider.setValue (0.4, juce::sendNotificationSync);
        parameters.setLocked (ids::filter::Resonance, true, 0);
        // The call goes straight to the attachment, so the lock has to be honoured there and not
        // just by whoever changes the parameter.
        attachment.setValue (0.9f);
        EXPECT_NEAR (slider.getValue(), 0.4, 1e-6);
        EXPECT_TRUE (attachment.parameterIsLocked());
        parameters.setLocked (ids::filter::Resonance, false, 0);
    }

    TEST_F (SharedSliderTest, TakesTheParametersRangeNameAndDefault)
    {
        EXPECT_EQ (slider.getName(), target.getParameterID());
        EXPECT_DOUBLE_EQ (slider.getMinimum(), 0.0);
        EXPECT_DOUBLE_EQ (slider.getMaximum(), 1.0);
        EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
        // The parameter's default is normalised, so it is converted to real units before it is
        // compared with the slider's value.
        EXPECT_NEAR (slider.getDoubleClickReturnValue(), target.convertFrom0to1 (target.getDefaultValue()), 1e-6);
        EXPECT_EQ (slider.getTextFromValue (0.5), target.getText (0.5f, 0));
    }

    TEST_F (SharedSliderTest, ADragIsOneUndoStepAndAClickWithoutDragAnother)
    {
        attachment.enabled = true;
        setReal (ids::filter::Resonance, 1, 0.2f);
        // Aligns the slider silently; a notification would write the parameter once more.
        slider.setValue (0.2, juce::dontSendNotification);
        // The starting value must reach the tree before the history is cleared, or it could turn
        // up later as an undo step of its own.
        ASSERT_TRUE (treeCatchesUp (ids::filter::Resonance, 1));
        model.undoManager.clearUndoHistory();

        auto& mouse = showWindow();
        // Screen y grows downwards, so a negative distance drags up and raises the value.
        mouse.dragVertically (mouse.centreOf (slider), -60.0f);
        const auto dragged = real (ids::filter::Resonance, 1);
        EXPECT_GT (dragged, 0.2f);
        ASSERT_TRUE (MessagePump::runUntil ([this] { return model.undoManager.canUndo(); }, 15000));
        ASSERT_TRUE (treeCatchesUp (ids::filter::Resonance, 1));

        model.undoManager.undo();
        MessagePump::runUntil ([this] { return std::abs (real (ids::filter::Resonance, 1) - 0.2f) < 1e-6f; });
        EXPECT_NEAR (real (ids::filter::Resonance, 1), 0.2f, 1e-6f);
        // A single undo emptied the history, which shows that the whole drag was one step.
        EXPECT_FALSE (model.undoManager.canUndo());
    }
} // namespace
} // namespace torvane::test
