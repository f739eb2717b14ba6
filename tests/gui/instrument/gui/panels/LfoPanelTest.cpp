/*
 * Drives an LFO panel on a headless instrument: parameters and instance settings are written, then
 * knob steps, visibility, stacking order and the lamp are read back. A parameter change is
 * followed by a run of the message loop before the panel is checked, while a change of the
 * instance settings is checked straight after the property is set. The tests protect one rule
 * above all: switching sync changes how the rate knobs step, never the stored rate.
 */
#include <gui/panels/LfoPanel.h>

#include <constants/ParameterIds.h>

#include "PanelFixture.h"

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;

    struct LfoPanelTest : PanelFixture
    {
        LfoPanelTest() { place (panel, constants::layout::sections::lfo); }

        // Runs the message loop after the write, so a caller can read the knobs as soon as this
        // returns.
        void setSync (int layer, bool on)
        {
            setReal (ids::lfo::Sync, layer, on ? 1.0f : 0.0f);
            MessagePump::run (20);
        }

        // A juce::Slider reports an interval of 0 when it is continuous, so 0.0 in the tests means
        // "no steps".
        static double step (juce::Slider& knob) { return knob.getInterval(); }

        panels::LfoPanel panel { parameters, instrument->instanceSettings, instrument->patchManager };
    };

    TEST_F (LfoPanelTest, SyncedRatesStepThroughTheBeatDivisions)
    {
        ASSERT_EQ (panels::LfoPanel::NumBeatDivisions, 18);
        setSync (1, true);
        for (auto* knob : { &panel.frequency, &panel.sampleAndHoldRate })
        {
            // 18 positions from 0 to 1 have 17 gaps between them, so neighbours lie 1/17, about
            // 0.0588, apart.
            EXPECT_DOUBLE_EQ (step (*knob), 1.0 / 17.0);
            std::set<double> positions;
            for (int i = 0; i <= 1000; ++i)
            {
                // The slider snaps each value to its interval: 0.1 is 1.7 steps and lands on 2/17.
                // The sweep moves by 0.001, far less than a gap, so no position is skipped.
                // Without notification the sweep stays out of the slider's listeners.
                knob->setValue (i / 1000.0, juce::dontSendNotification);
                positions.insert (knob->getValue());
            }
            EXPECT_EQ (positions.size(), 18u);
        }

        // 0.5 lies between 8/17 and 9/17, so a rate snapped to a division would show up as a
        // changed value.
        setReal (ids::lfo::Frequency, 1, 0.5f);
        setSync (1, false);
        EXPECT_DOUBLE_EQ (step (panel.frequency), 0.0);
        EXPECT_DOUBLE_EQ (step (panel.sampleAndHoldRate), 0.0);
        // Only the knobs' steps change: the parameter keeps its value.
        EXPECT_FLOAT_EQ (real (ids::lfo::Frequency, 1), 0.5f);

        // The other layer is not synced: its rates are continuous, and back.
        setSync (1, true);
        selectLayer (2);
        MessagePump::run (20);
        EXPECT_DOUBLE_EQ (step (panel.frequency), 0.0);
        selectLayer (1);
        MessagePump::run (20);
        EXPECT_DOUBLE_EQ (step (panel.frequency), 1.0 / 17.0);
        EXPECT_DOUBLE_EQ (step (panel.sampleAndHoldRate), 1.0 / 17.0);
    }

    TEST_F (LfoPanelTest, ALoadingPatchKeepsItsRate)
    {
        // The two callbacks are called by hand to bracket the writes as a patch load does. Sync
        // goes on in between, so the knob must have its steps afterwards although the unaligned
        // 0.5 was not snapped.
        panel.prePatchChange (&instrument->patchManager);
        EXPECT_TRUE (panel.isPatchLoading());
        setReal (ids::lfo::Frequency, 1, 0.5f);
        setSync (1, true);
        panel.patchChanged (&instrument->patchManager);
        EXPECT_FALSE (panel.isPatchLoading());

        EXPECT_DOUBLE_EQ (step (panel.frequency), 1.0 / 17.0);
        EXPECT_FLOAT_EQ (real (ids::lfo::Frequency, 1), 0.5f);
    }

    TEST_F (LfoPanelTest, TheSampleAndHoldViewReplacesTheWaveforms)
    {
        const auto shows = [] (std::initializer_list<juce::Component*> controls, bool shown)
        {
            for (auto* control : controls)
                EXPECT_EQ (control->isVisible(), shown) << control->getName();
        };
        const std::initializer_list<juce::Component*> sampleAndHold { &panel.sampleAndHoldBackdrop, &panel.sampleAndHold,
                                                                      &panel.sampleAndHoldRate };
        const std::initializer_list<juce::Component*> waveforms { &panel.sawtooth, &panel.triangle, &panel.square };
        const std::initializer_list<juce::Component*> always { &panel.sync, &panel.sampleAndHoldView, &panel.initialAmount,
                                                               &panel.frequency };

        instanceSettings.setProperty (InstanceSettings::LfoSampleAndHoldVisible, 1, nullptr);
        shows (sampleAndHold, true);
        shows (waveforms, false);
        shows (always, true);
        // The sync switch stays above the backdrop that reaches under it.
        EXPECT_GT (panel.getIndexOfChildComponent (&panel.sync), panel.getIndexOfChildComponent (&panel.sampleAndHoldBackdrop));

        instanceSettings.setProperty (InstanceSettings::LfoSampleAndHoldVisible, 0, nullptr);
        shows (sampleAndHold, false);
        shows (waveforms, true);
        shows (always, true);

        // The view switch's lamp follows the wave, whichever view shows.
        setReal (ids::lfo::SampleAndHold, 1, 1.0f);
        // The waveform view is showing at this point, so the lamp is checked while the sample and
        // hold controls are hidden.
        MessagePump::run (20);
        EXPECT_TRUE (panel.sampleAndHoldView.led.isEnabled());
        setReal (ids::lfo::SampleAndHold, 1, 0.0f);
        MessagePump::run (20);
        EXPECT_FALSE (panel.sampleAndHoldView.led.isEnabled());
    }
} // namespace
} // namespace torvane::test
