/*
 * Measures the filter effect from outside: sines go through the switched-on unit and the output
 * level at the same frequency gives its gain, while the cutoff law and key tracking are read
 * directly in hertz. The fixture ties one kit to one prepared filter, and setUp() lets the
 * parameters settle before gainAt() runs audio. The last test builds its own pair, because it
 * needs a 32 kHz sample rate.
 */
#include "FxTestKit.h"
#include <constants/ParameterIds.h>

#include <engine/fx/FilterFx.h>
#include <support/SignalMeasure.h>

#include <gtest/gtest.h>

namespace ids = torvane::parameter::ids;

namespace torvane::test
{
namespace
{
    struct FilterFxTest : ::testing::Test
    {
        // Must stay declared before the filter, whose initialiser uses its parameters; members are
        // built in declaration order.
        FxTestKit kit;
        dsp::FilterFx filter { kit.parameters };

        FilterFxTest() { filter.prepare (kit.spec()); }

        /** Gain of the switched-on filter for a sine, measured after it settled. */
        double gainAt (double frequency)
        {
            const auto numSamples = 16384;
            auto buffer = FxTestKit::bufferOf (makeSine (frequency, kit.sampleRate, numSamples));
            kit.runSlot (filter, buffer, true);
            // Skips the first 8192 samples, about 186 ms at 44.1 kHz, so the start-up and what the
            // previous case left in the filter have died away.
            const auto tail = numSamples / 2;
            return toneAmplitude (buffer.getReadPointer (0) + tail, tail, frequency, kit.sampleRate);
        }

        void setUp (int mode, float cutoffHzPosition, float resonance)
        {
            kit.set (ids::filterfx::Mode, static_cast<float> (mode));
            kit.set (ids::filterfx::Cutoff, cutoffHzPosition);
            kit.set (ids::filterfx::Resonance, resonance);
            kit.settle();
        }
    };

    /** Knob position for a cutoff in hertz, inverting the knob law. */
    float positionFor (double hz)
    {
        // Solves hz = 16 * 1250^(p^0.5625645) for p: 16 Hz gives 0, 20 kHz gives 1 and 1 kHz about
        // 0.38. Below 16 Hz the base turns negative and the result is NaN.
        return static_cast<float> (std::pow (std::log (hz / 16.0) / std::log (1250.0), 1.0 / 0.5625645));
    }
} // namespace

TEST_F (FilterFxTest, CutoffKnobEndsAre16HzAnd20kHz)
{
    EXPECT_NEAR (dsp::FilterFx::cutoffToHz (0.0f), 16.0f, 0.01f);
    EXPECT_NEAR (dsp::FilterFx::cutoffToHz (1.0f), 20000.0f, 20.0f);
    EXPECT_NEAR (dsp::FilterFx::cutoffToHz (positionFor (1000.0)), 1000.0f, 5.0f);
}

TEST_F (FilterFxTest, ModesShapeTheSpectrumAroundTheCutoff)
{
    struct Case
    {
        int mode;
        float resonance;
        double frequency;
        double minimumDb, maximumDb;
    };

    // Cutoff 1 kHz. The resonance knob at 0 gives filter resonance 0.1, whose band-pass and notch are
    // scaled back to unity at the centre; at 1 the filter resonance is 1.
    const Case cases[] = {
        { dsp::FilterFx::LowPass, 1.0f, 100.0, -0.5, 0.5 },    { dsp::FilterFx::LowPass, 1.0f, 10000.0, -200.0, -35.0 },
        { dsp::FilterFx::HighPass, 1.0f, 10000.0, -0.5, 0.5 }, { dsp::FilterFx::HighPass, 1.0f, 100.0, -200.0, -35.0 },
        { dsp::FilterFx::BandPass, 0.0f, 1000.0, -0.5, 0.5 },  { dsp::FilterFx::BandPass, 1.0f, 8000.0, -200.0, -15.0 },
        { dsp::FilterFx::Notch, 0.0f, 1000.0, -200.0, -30.0 }, { dsp::FilterFx::Notch, 1.0f, 100.0, -0.5, 0.5 },
    };

    // All cases share one filter, so each starts from the state the last one left. Where the
    // minimum is -200 dB, the maximum is the real demand.
    for (const auto& c : cases)
    {
        setUp (c.mode, positionFor (1000.0), c.resonance);
        const auto db = toDecibels (gainAt (c.frequency));
        EXPECT_GE (db, c.minimumDb) << "mode " << c.mode << " at " << c.frequency;
        EXPECT_LE (db, c.maximumDb) << "mode " << c.mode << " at " << c.frequency;
    }
}

TEST_F (FilterFxTest, KeyTrackingFollowsTheLatestNoteAndStopsAtTheCutoffEnds)
{
    kit.set (ids::filterfx::KeyTrack, 1.0f);
    kit.set (ids::filterfx::Cutoff, 0.5f);
    kit.settle();

    const auto targetFor = [this] (float note)
    {
        // The note has to be in place before the run, since the target is read back after a single
        // 32-sample sub-block. Silence will do as input, because only the cutoff matters.
        filter.lastNote = note;
        juce::AudioBuffer<float> buffer (2, 32);
        buffer.clear();
        kit.runSlot (filter, buffer, true);
        return filter.getTargetCutoff();
    };

    EXPECT_FLOAT_EQ (targetFor (0.0f), dsp::FilterFx::cutoffToHz (0.5f)) << "note 0 switches tracking off";
    EXPECT_GT (targetFor (90.0f), dsp::FilterFx::cutoffToHz (0.5f));
    EXPECT_LT (targetFor (30.0f), dsp::FilterFx::cutoffToHz (0.5f));
    EXPECT_FLOAT_EQ (targetFor (127.0f), dsp::FilterFx::cutoffToHz (1.0f));
    // Note 1 already lands on the lowest cutoff, whereas note 0 above leaves the knob's own value,
    // so 0 acts as "no note" and not as a very low pitch.
    EXPECT_FLOAT_EQ (targetFor (1.0f), dsp::FilterFx::cutoffToHz (0.0f));
}

TEST (FilterFxLowRateTest, AnOpenCutoffStaysBelowNyquistAndStable)
{
    // 20 kHz would lie above Nyquist at 32 kHz; the filter must stay finite and keep passing low tones.
    FxTestKit kit (32000.0);
    dsp::FilterFx filter (kit.parameters);
    filter.prepare (kit.spec());

    for (const auto mode : { 0, 1, 2, 3 })
    {
        kit.set (ids::filterfx::Mode, static_cast<float> (mode));
        kit.set (ids::filterfx::Cutoff, 1.0f);
        kit.set (ids::filterfx::Resonance, 1.0f);
        kit.settle();

        // 15 kHz lies just under the 16 kHz Nyquist limit, so the input drives the fully resonant
        // filter near the top of its range. The bound of 20 leaves room for resonant gain but
        // catches a runaway.
        auto buffer = FxTestKit::bufferOf (makeSine (15000.0, kit.sampleRate, 8192));
        kit.runSlot (filter, buffer, true);
        EXPECT_TRUE (isFiniteAndBounded (buffer, 20.0)) << mode << ", peak " << peakOf (buffer);
    }
}
} // namespace torvane::test
