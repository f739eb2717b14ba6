/*
 * Checks when and how far an edit of one layer's resonance carries over to the other layer. The
 * fixture holds one knob on layer 1 and starts the layers apart, at 0.2 and 0.9; gesture() wraps
 * value changes in a mouse press and release, since only changes made inside a user gesture may
 * carry over. Tests then read layer 2, and look at the knob's otherParameter and userGestureActive
 * to see that the link ends with the gesture.
 */
#include <gui/components/Slider.h>

#include <constants/ParameterIds.h>

#include <gui/support/ControlFixture.h>

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>

// Editing both layers with one knob. The resonance runs 0 .. 1 linearly, so the cases read as on a 0 .. 10
// knob at a tenth of their values.
namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    const juce::String& resonance = ids::filter::Resonance;

    struct OffsetEditing : ControlFixture
    {
        components::Slider knob { resonance, components::Slider::Arc, parameters };

        OffsetEditing()
        {
            window.addAndMakeVisible (knob);
            // The knob is added to the window first because its position is worked out from its
            // parents.
            knob.setGlobalPosition (100, 100);
            showWindow();
            // Unequal starts tell an offset from a copy: moving the knob to 0.5 would give layer 2
            // the value 0.5 if it were copied, but gives 1.0 by offset.
            setReal (resonance, 1, 0.2f);
            setReal (resonance, 2, 0.9f);
        }

        juce::Point<float> centre() { return mouse->centreOf (knob); }

        /** A press, the knob moved through `values` as a drag moves it, and the release. */
        void gesture (std::initializer_list<float> values, const std::function<void (float)>& after = {})
        {
            mouse->press (centre());
            for (auto value : values)
            {
                // Synchronous notification makes the other layer follow before `after` reads it.
                knob.setValue (value, juce::sendNotificationSync);
                if (after)
                    after (value);
            }
            mouse->release (centre());
            mouse->pause();
        }
    };

    TEST_F (OffsetEditing, TheOtherLayerMovesByTheRealOffsetFromTheGestureStart)
    {
        setOffsetKeyHeld (true);
        std::vector<float> followed;
        // The offsets from 0.2 are +0.3, +0.1 and -0.1, giving 1.0, 1.0 and 0.8. Adding each step
        // to the clamped value instead would end at 0.6.
        gesture ({ 0.5f, 0.3f, 0.1f }, [&] (float) { followed.push_back (real (resonance, 2)); });

        // 0.9 + 0.3 clamps at 1.0; each step is measured from the start, so nothing clamped is lost.
        ASSERT_EQ (followed.size(), 3u);
        EXPECT_NEAR (followed[0], 1.0f, 1e-6f);
        EXPECT_NEAR (followed[1], 1.0f, 1e-6f);
        EXPECT_NEAR (followed[2], 0.8f, 1e-6f);
        EXPECT_NEAR (real (resonance, 1), 0.1f, 1e-6f);
    }

    TEST_F (OffsetEditing, OnlyUserGesturesOnAnUnlockedPerLayerCopyMoveTheOtherLayer)
    {
        struct Case
        {
            const char* what;
            std::function<void (OffsetEditing&)> play;
            // Layer 2's value after the case, which starts from 0.9.
            float expectedOther;
        };

        const std::vector<Case> cases {
            { "offset editing off", [] (OffsetEditing& t) { t.gesture ({ 0.5f }); }, 0.9f },
            { "edit-both mode on",
              [] (OffsetEditing& t)
              {
                  // Switched back after the gesture, because the clean-up in the loop below resets
                  // only the key and the lock.
                  t.parameters.offsetEditManager.toggleOffsetEdit();
                  t.gesture ({ 0.3f });
                  t.parameters.offsetEditManager.toggleOffsetEdit();
              },
              1.0f },
            { "other copy locked",
              [] (OffsetEditing& t)
              {
                  t.setOffsetKeyHeld (true);
                  dynamic_cast<kelvra::ProcessorParameterBase&> (t.parameter (resonance, 2)).locked = true;
                  t.gesture ({ 0.5f });
              },
              0.9f },
            { "value without a gesture (automation)",
              [] (OffsetEditing& t)
              {
                  t.setOffsetKeyHeld (true);
                  // Neither the parameter write nor the knob change has a mouse press around it,
                  // so layer 2 stays put even with the key held.
                  t.setReal (resonance, 1, 0.6f);
                  t.knob.setValue (0.5f, juce::sendNotificationSync);
              },
              0.9f },
            { "key released mid-drag",
              [] (OffsetEditing& t)
              {
                  // Follows to 0.8 at the first step; the step after the release moves only this layer.
                  t.setOffsetKeyHeld (true);
                  // The callback runs after each value, so the key is up before the step to 0.0.
                  t.gesture ({ 0.1f, 0.0f }, [&t] (float) { t.setOffsetKeyHeld (false); });
                  EXPECT_EQ (t.knob.otherParameter, nullptr);
              },
              0.8f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            // All cases share one fixture, so both layers go back to their starting values each
            // time.
            setReal (resonance, 1, 0.2f);
            setReal (resonance, 2, 0.9f);
            c.play (*this);
            EXPECT_NEAR (real (resonance, 2), c.expectedOther, 1e-6f);

            setOffsetKeyHeld (false);
            dynamic_cast<kelvra::ProcessorParameterBase&> (parameter (resonance, 2)).locked = false;
        }
    }

    TEST_F (OffsetEditing, AGlobalParameterMovesNothingElse)
    {
        components::Slider volume (ids::global::Volume, components::Slider::Arc, parameters);
        window.addAndMakeVisible (volume);
        volume.setGlobalPosition (300, 100);
        setOffsetKeyHeld (true);

        mouse->press (mouse->centreOf (volume));
        volume.setValue (0.1, juce::sendNotificationSync);
        // Checked before the release, while the gesture is still open; afterwards the pointer
        // would be null for a per-layer parameter too.
        EXPECT_EQ (volume.otherParameter, nullptr);
        mouse->release (mouse->centreOf (volume));
        EXPECT_NEAR (real (ids::global::Volume), 0.1f, 1e-6f);
    }

    TEST_F (OffsetEditing, ADoubleClickResetsBothLayersOnlyWhileOffsetEditing)
    {
        // getDefaultValue() is normalised, so it is converted to the real range that real()
        // returns.
        const auto defaultValue = parameter (resonance, 1).convertFrom0to1 (parameter (resonance, 1).getDefaultValue());

        mouse->doubleClick (centre());
        EXPECT_NEAR (real (resonance, 1), defaultValue, 1e-6f);
        EXPECT_NEAR (real (resonance, 2), 0.9f, 1e-6f);

        mouse->pause();
        setReal (resonance, 1, 0.2f);
        setOffsetKeyHeld (true);
        mouse->doubleClick (centre());
        EXPECT_NEAR (real (resonance, 1), defaultValue, 1e-6f);
        EXPECT_NEAR (real (resonance, 2), defaultValue, 1e-6f);

        // The gesture is closed: a later patch load or automation leaves the other layer alone.
        EXPECT_FALSE (knob.userGestureActive);
        setReal (resonance, 1, 0.7f);
        EXPECT_NEAR (real (resonance, 2), defaultValue, 1e-6f);
    }

    TEST_F (OffsetEditing, AnAltClickDoesNotReset)
    {
        const auto defaultValue = parameter (resonance, 1).convertFrom0to1 (parameter (resonance, 1).getDefaultValue());
        // If the default were close to 0.2, the check that nothing was reset would pass without
        // proving anything.
        ASSERT_GT (std::abs (defaultValue - 0.2f), 0.01f);

        mouse->setKeys (juce::ModifierKeys::altModifier);
        mouse->click (centre());
        // Clears Alt so that the double-click further down is a plain one.
        mouse->setKeys ({});
        EXPECT_NEAR (real (resonance, 1), 0.2f, 1e-6f);

        // The same spot does reach the knob: a plain double-click there resets it.
        mouse->pause();
        mouse->doubleClick (centre());
        EXPECT_NEAR (real (resonance, 1), defaultValue, 1e-6f);
    }

    TEST_F (OffsetEditing, AWheelStepIsOneGestureAndMovesBothLayersByTheSameAmount)
    {
        // 0.5 leaves room above, so the first wheel step is not clamped.
        setReal (resonance, 2, 0.5f);
        setOffsetKeyHeld (true);

        mouse->wheel (centre(), 0.2f);
        // The step size is the slider's own choice, so it is measured on layer 1 and then expected
        // on layer 2.
        const auto moved = real (resonance, 1) - 0.2f;
        EXPECT_GT (moved, 0.0f);
        EXPECT_NEAR (real (resonance, 2), 0.5f + moved, 1e-5f);
        // A wheel step has no release to end it, so the gesture must already be closed when the
        // call returns.
        EXPECT_FALSE (knob.userGestureActive);
        EXPECT_EQ (knob.otherParameter, nullptr);

        // Clamped at the top of the other copy's range.
        setReal (resonance, 2, 1.0f);
        mouse->wheel (centre(), 0.2f);
        EXPECT_NEAR (real (resonance, 2), 1.0f, 1e-6f);
    }
} // namespace
} // namespace torvane::test
