/*
 * Exercises an editor that draws an envelope's attack, decay and release as a curve with draggable
 * handles. The fixture attaches it to the filter cutoff at a fixed size and reads or writes the
 * envelope's sub-parameters by inlet and layer. Changes are tested both ways: set() must move the
 * handles and the curve, and dragHandle() must move the parameters. Other cases cover beat sync,
 * layer changes and the feed of elapsed times that the editor's timer reads to place a moving dot.
 */
#include <gui/components/XadsrEditor.h>

#include <constants/Colours.h>
#include <constants/ParameterIds.h>
#include <parameters/XmoddedParameter.h>

#include <gui/support/ControlFixture.h>
#include <support/AllocationCounter.h>
#include <support/MessagePump.h>

#include <cmath>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    using components::XadsrEditor;
    using Inlet = xmod::Xadsr::Inlets;

    // 300 x 192 drawing points: each segment's full time spans 100 points.
    constexpr int editorWidth = 348;
    // The drawing area has a margin of 24 on each side: 348 - 48 leaves 300 points for three
    // segments, and 240 - 48 leaves 192 for the level.
    constexpr int editorHeight = 240;

    struct XadsrEditorTest : ControlFixture
    {
        XadsrEditor editor { parameters, model.dawSyncHandler };

        XadsrEditorTest()
        {
            window.addAndMakeVisible (editor);
            editor.setBounds (100, 100, editorWidth, editorHeight);
            editor.setAttachment (ids::filter::Cutoff);
        }

        juce::String inlet (Inlet i) const { return parameters.getXadsrParamId (ids::filter::Cutoff, i); }
        float value (Inlet i, int layer = 1) const { return real (inlet (i), layer); }
        void set (Inlet i, float v, int layer = 1) const { setReal (inlet (i), layer, v); }

        xmod::Xadsr& shownXadsr() const
        {
            // The cutoff must be an XmoddedParameterBase with an envelope for its last voice,
            // since both pointers are used at once.
            auto* xmodded = dynamic_cast<XmoddedParameterBase*> (parameters.get (ids::filter::Cutoff, 0));
            return *xmodded->getXadsr (xmodded->lastVoice.load());
        }

        /** Waits until the tree state has recorded the sub-parameter's value (in the undo manager's current
            transaction). */
        void waitForTreeState (Inlet i) const
        {
            const auto id = parameters.getLayeredParamId (inlet (i), 1);
            auto& state = *parameters.mainState;
            auto* p = state.getParameter (id);
            MessagePump::runUntil (
                [&]
                {
                    // The tree stores the value in the parameter's own units while getValue() is
                    // normalised to 0 to 1, so it is converted before the two are compared.
                    const auto stored = (float) state.getParameterAsValue (id).getValue();
                    return std::abs (stored - p->convertFrom0to1 (p->getValue())) < 1e-6f;
                });
        }

        /** A press on the handle's centre, a drag to `to` in window coordinates, and the release. */
        void dragHandle (juce::Component& handle, juce::Point<float> to)
        {
            auto& mouse = showWindow();
            const auto from = mouse.centreOf (handle);
            mouse.press (from);
            // The stop halfway gives the editor two moves within one press, which must still count
            // as a single undo step.
            mouse.drag ((from + to) / 2.0f);
            mouse.drag (to);
            mouse.release (to);
            mouse.pause();
        }
    };

    TEST_F (XadsrEditorTest, AZeroAttackStartsTheCurveAtFullLevelWithoutACurveHandle)
    {
        set (Inlet::Attack, 0.0f);
        set (Inlet::Decay, 0.5f);

        EXPECT_FALSE (editor.attackCurvePoint.isVisible());
        EXPECT_TRUE (editor.decayCurvePoint.isVisible());
        EXPECT_EQ (editor.attackPoint.getBounds().getCentre(), juce::Point<int> (24, 24));
        // With no attack to draw, the curve goes from 0 to full level between its first two
        // values.
        EXPECT_FLOAT_EQ (editor.curveValues[0], 0.0f);
        EXPECT_FLOAT_EQ (editor.curveValues[1], 1.0f);

        set (Inlet::Attack, 0.5f);
        EXPECT_TRUE (editor.attackCurvePoint.isVisible());
        EXPECT_EQ (editor.attackPoint.getBounds().getCentre(), juce::Point<int> (24 + 50, 24));
    }

    TEST_F (XadsrEditorTest, TheHandlesFollowTimesAndSustain)
    {
        set (Inlet::Attack, 0.25f);
        set (Inlet::Decay, 0.5f);
        set (Inlet::Release, 1.0f);
        set (Inlet::Sustain, 0.5f);

        // Times add up along the x axis: attack 0.25 takes 25 points and decay 0.5 takes 50, so
        // the decay point is at 24 + 75 = 99. A sustain of 0.5 is half of the 192 points down, at
        // 24 + 96 = 120.
        EXPECT_EQ (editor.decayPoint.getBounds().getCentre(), juce::Point<int> (24 + 25 + 50, 24 + 96));
        EXPECT_EQ (editor.releasePoint.getBounds().getCentre(), juce::Point<int> (24 + 25 + 50 + 100, 24 + 192));
        // The curve ends at the release's end and stays 0 after it.
        EXPECT_NEAR (editor.curveValues[1 + 85 + 170 + 340], 0.0f, 0.01f);
        // A full segment covers about 340 curve values, so this index lies well beyond the three
        // times used here.
        EXPECT_FLOAT_EQ (editor.curveValues[1023], 0.0f);
    }

    TEST_F (XadsrEditorTest, SustainDraggedPastTheEdgesIsClampedAndEachPressIsOneUndoStep)
    {
        set (Inlet::Decay, 0.5f);
        set (Inlet::Sustain, 0.5f);
        waitForTreeState (Inlet::Sustain);
        // Drops what the set-up recorded, so the two undo() calls below meet just the two drags.
        model.undoManager.clearUndoHistory();

        auto& point = editor.decayPoint;
        dragHandle (point, showWindow().centreOf (point).withY (0.0f));
        EXPECT_FLOAT_EQ (value (Inlet::Sustain), 1.0f);
        // The parameter reaches the end of its range, while the level the editor works with stops
        // just short of it, at 0.9999 here and at 0.0001 for the bottom.
        EXPECT_FLOAT_EQ (editor.sustainLevel, 0.9999f);
        // The first drag has to be in the tree before the second begins, or the two could be
        // recorded together and the undo steps would no longer match the presses.
        waitForTreeState (Inlet::Sustain);

        dragHandle (point, showWindow().centreOf (point).withY (590.0f));
        EXPECT_FLOAT_EQ (value (Inlet::Sustain), 0.0f);
        EXPECT_FLOAT_EQ (editor.sustainLevel, 0.0001f);
        EXPECT_NEAR (value (Inlet::Decay), 0.5f, 1e-6f);
        waitForTreeState (Inlet::Sustain);

        model.undoManager.undo();
        // Each wait uses a limit that only the restored value passes: the first undo goes from 0
        // to 1, the second from 1 to 0.5.
        MessagePump::runUntil ([this] { return value (Inlet::Sustain) > 0.5f; });
        EXPECT_FLOAT_EQ (value (Inlet::Sustain), 1.0f);
        model.undoManager.undo();
        MessagePump::runUntil ([this] { return value (Inlet::Sustain) < 0.9f; });
        EXPECT_FLOAT_EQ (value (Inlet::Sustain), 0.5f);
    }

    TEST_F (XadsrEditorTest, DragsWithoutAScaleWriteNothing)
    {
        set (Inlet::Attack, 0.3f);
        set (Inlet::Decay, 0.5f);
        set (Inlet::Sustain, 1.0f); // the decay point on the attack point's level

        // The decay curve handle's neighbours share a top edge.
        dragHandle (editor.decayCurvePoint, showWindow().centreOf (editor.decayCurvePoint).translated (0.0f, 40.0f));
        // Both ends of the decay are at level 1, so there is no height against which 40 points of
        // movement could be measured.
        EXPECT_FLOAT_EQ (value (Inlet::DecayCurve), 0.0f);

        // Narrower than 51: no whole point per segment.
        editor.setSize (50, editorHeight);
        // The margins leave 50 - 48 = 2 points for three segments, which is less than one point
        // each, so a movement of 30 points has no time to stand for.
        dragHandle (editor.attackPoint, showWindow().centreOf (editor.attackPoint).translated (30.0f, 0.0f));
        EXPECT_NEAR (value (Inlet::Attack), 0.3f, 1e-6f);

        // 48 high or less: no level scale.
        editor.setSize (editorWidth, 48);
        set (Inlet::Sustain, 0.5f);
        dragHandle (editor.decayPoint, showWindow().centreOf (editor.decayPoint).translated (0.0f, -20.0f));
        EXPECT_FLOAT_EQ (value (Inlet::Sustain), 0.5f);
        // A height of 48 leaves 0 points between the margins, and dividing by that would make the
        // level infinite or not a number.
        EXPECT_TRUE (std::isfinite (editor.sustainLevel));
    }

    TEST_F (XadsrEditorTest, WithAltHeldADragMovesTheOtherLayerToTheSameValueUnlessLocked)
    {
        set (Inlet::Attack, 0.2f, 1);
        set (Inlet::Attack, 0.7f, 2);
        set (Inlet::Decay, 0.5f, 1); // the decay point off the attack point
        setOffsetKeyHeld (true);

        // 20 points are 0.2 of a segment, which takes layer 1 from 0.2 to 0.4. The tolerance is
        // slightly more than one point, or 0.01, to allow for rounding.
        dragHandle (editor.attackPoint, showWindow().centreOf (editor.attackPoint).translated (20.0f, 0.0f));
        EXPECT_NEAR (value (Inlet::Attack, 1), 0.4f, 0.011f);
        // Layer 2 takes over layer 1's value; moving by the same 0.2 would have put it at 0.9.
        EXPECT_FLOAT_EQ (value (Inlet::Attack, 2), value (Inlet::Attack, 1));

        selectLayer (2);
        // The lock is set while layer 2 is selected, so it lands on the copy that the next drag
        // would otherwise overwrite from layer 1.
        parameters.setLocked (inlet (Inlet::Attack), true, 0);
        selectLayer (1);
        const auto locked = value (Inlet::Attack, 2);
        dragHandle (editor.attackPoint, showWindow().centreOf (editor.attackPoint).translated (20.0f, 0.0f));
        EXPECT_FLOAT_EQ (value (Inlet::Attack, 2), locked);
        setOffsetKeyHeld (false);
    }

    TEST_F (XadsrEditorTest, ALayerChangeRebindsToTheOtherLayer)
    {
        set (Inlet::Attack, 0.2f, 1);
        set (Inlet::Attack, 0.8f, 2);

        // The layers hold different attack times, so the editor's own attackTime shows which one
        // it is bound to.
        selectLayer (2);
        EXPECT_FLOAT_EQ (editor.attackTime, 0.8f);
        EXPECT_EQ (editor.attackPoint.colour, lookandfeel::colours::AccentLayerB);

        selectLayer (1);
        EXPECT_FLOAT_EQ (editor.attackTime, 0.2f);
        EXPECT_EQ (editor.attackPoint.colour, lookandfeel::colours::Accent);
    }

    TEST_F (XadsrEditorTest, SyncSnapsTimesToBeatSteps)
    {
        set (Inlet::Attack, 0.3f);
        set (Inlet::Sync, 1.0f);
        EXPECT_TRUE (editor.isSynced);
        // Synced times lie on steps of 1/33: 0.3 * 33 = 9.9, and the nearest step is 10.
        EXPECT_NEAR (editor.attackTime, 10.0f / 33.0f, 1e-6f);
        // Step 10 is a quarter beat; a beat lasts half a second at 120 per minute.
        EXPECT_NEAR (editor.attackSeconds, 0.5f / 4.0f, 1e-5f);

        set (Inlet::Sync, 0.0f);
        // The original 0.3 comes back, so snapping must not have replaced the stored value.
        EXPECT_NEAR (editor.attackTime, 0.3f, 1e-6f);
    }

    TEST_F (XadsrEditorTest, SyncChangesConvertTimeControlsToTheNearestBeatAndBack)
    {
        juce::Slider time;
        time.setRange (0.0, 1.0, 0.0);
        // Seconds follow 0.0001 * exp (14.062397 * t) for a control value t. This is the inverse,
        // about 0.606 for half a second.
        const auto halfSecond = std::log (0.5f / 0.0001f) / 14.062397f; // one beat at 120 bpm

        time.setValue (halfSecond, juce::dontSendNotification);
        editor.updateSliderRange (time, true, true);
        MessagePump::run (20);
        EXPECT_NEAR (time.getInterval(), 1.0 / 33.0, 1e-9);
        // One beat is step 16, so the half second becomes 16/33, and turning sync off below
        // converts that step back to half a second.
        EXPECT_NEAR (time.getValue(), 16.0 / 33.0, 1e-6);

        editor.updateSliderRange (time, false, true);
        EXPECT_DOUBLE_EQ (time.getInterval(), 0.0);
        EXPECT_NEAR (time.getValue(), halfSecond, 1e-4);

        // Without conversion only the range switches.
        time.setValue (0.25, juce::dontSendNotification);
        editor.updateSliderRange (time, true, false);
        // 0.25 * 33 = 8.25, so the new interval alone pulls the value to step 8, with no
        // conversion through seconds.
        EXPECT_NEAR (time.getValue(), 8.0 / 33.0, 1e-6);
        editor.updateSliderRange (time, true, true); // no change of step: nothing converted
        EXPECT_NEAR (time.getValue(), 8.0 / 33.0, 1e-6);
    }

    TEST_F (XadsrEditorTest, TheDotFollowsTheElapsedTimeWithoutAllocating)
    {
        set (Inlet::Attack, 0.5f);
        set (Inlet::Decay, 0.5f);
        set (Inlet::Sustain, 0.5f);
        auto& feed = shownXadsr().getElapsedFeed();
        ASSERT_TRUE (feed.isEnabled());

        feed.push (0.0f);
        // Two values are waiting when the timer callback runs, and the later one decides where the
        // dot goes.
        feed.push (editor.attackSeconds / 2.0f);
        {
            // The inner scope ends before the other checks, so the counter covers the timer
            // callback and not their allocations.
            ScopedAllocationCounter allocations;
            editor.timerCallback();
            EXPECT_EQ (allocations.getCount(), 0u);
        }
        // The attack fills half of the first third of the width and is half over: 0.5 / 3 * 0.5 is
        // about 0.083. Of 300 points that is 25, so the dot is at x = 49.
        EXPECT_NEAR (editor.lineRenderer.dotPosition, 0.5f / 3.0f * 0.5f, 1e-3f);
        EXPECT_TRUE (editor.lineRenderer.isDotShown());
        EXPECT_NEAR (editor.lineRenderer.dotX, 24.0f + 300.0f * 0.5f / 3.0f * 0.5f, 0.5f);

        // No values: the envelope is idle, the dot goes.
        editor.timerCallback();
        EXPECT_FALSE (editor.lineRenderer.isDotShown());
        EXPECT_EQ (feed.getNumReady(), 0);
    }

    TEST_F (XadsrEditorTest, TheFeedRunsOnlyWhileTheEditorReadsIt)
    {
        auto& feed = shownXadsr().getElapsedFeed();
        EXPECT_TRUE (feed.isEnabled());

        // Attaching to another parameter must switch off the feed of the one left behind. The
        // second editor below tests the other way out, where destroying the editor switches the
        // feed off.
        editor.setAttachment (ids::filter::Resonance);
        EXPECT_FALSE (feed.isEnabled());

        {
            XadsrEditor second { parameters, model.dawSyncHandler };
            second.setAttachment (ids::filter::Cutoff);
            EXPECT_TRUE (feed.isEnabled());
        }
        EXPECT_FALSE (feed.isEnabled());
    }

    TEST_F (XadsrEditorTest, AnIdWithoutXmodLeavesTheEditorAsItWas)
    {
        set (Inlet::Attack, 0.4f);
        editor.setAttachment (ids::arp::Enable);
        EXPECT_FLOAT_EQ (editor.attackTime, 0.4f);
        // The values stay as they were, but there is no envelope to follow, so the editor must not
        // be ticking.
        EXPECT_FALSE (editor.isTicking());
    }
} // namespace
} // namespace torvane::test
