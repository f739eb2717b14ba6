/*
 * Checks the LFO oscillators one by one and then LfoModule, which holds one of them, swaps its
 * type and can sample and hold its output. The oscillators share one interface: sample rate and
 * period set the phase increment, do_tick advances by a number of samples, and do_get_val reads
 * the current value. Deterministic shapes are compared at known phases, while noise is compared
 * with recomputed seed steps or by its statistics. The tests rely on a default period of one
 * second wherever none is set.
 */
#include <KV_Shared_Lib/dsp/kvlLfoModule.h>

#include <support/SignalMeasure.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace kelvra::vusk::dsp;

namespace
{
// One row of the shape table. It stores a factory instead of an oscillator, so each row is tested
// on a new object with default settings and nothing carries over from the row before.
struct ShapeCase
{
    const char* name;
    std::unique_ptr<LfoOscInterface> (*make)();
    double phase;
    float expected;
};

// Gives all oscillator types the same function signature, so that they fit the plain function
// pointer in ShapeCase.
template <typename Osc>
std::unique_ptr<LfoOscInterface> make()
{
    return std::make_unique<Osc>();
}

// Reads the value straight after setting the phase, without a tick, so step counters and noise
// draws stay where they are.
float valueAt (LfoOscInterface& osc, double phase)
{
    osc.do_set_phase (phase);
    return osc.do_get_val();
}

double standardDeviationOf (const std::vector<float>& v)
{
    return torvane::test::standardDeviation (v.data(), static_cast<int> (v.size()));
}
} // namespace

TEST (LfoOscillators, ShapeValuesAtKnownPhases)
{
    const ShapeCase cases[] = {
        { "sine 0", make<LfoOscSin>, 0.0, 0.0f },
        { "sine 1/4", make<LfoOscSin>, 0.25, 1.0f },
        { "sine 1/2", make<LfoOscSin>, 0.5, 0.0f },
        { "sine 3/4", make<LfoOscSin>, 0.75, -1.0f },
        // The cubic, not sin 45 degrees (0.70711).
        { "sine 1/8", make<LfoOscSin>, 0.125, 0.69635f },
        { "triangle 0", make<LfoOscTriangle>, 0.0, 1.0f },
        { "triangle 1/4", make<LfoOscTriangle>, 0.25, 0.0f },
        { "triangle 1/2", make<LfoOscTriangle>, 0.5, -1.0f },
        { "saw 0", make<LfoOscSaw>, 0.0, -1.0f },
        { "saw 3/4", make<LfoOscSaw>, 0.75, 0.5f },
        { "square 1/4", make<LfoOscSquare>, 0.25, 1.0f },
        { "square 1/2", make<LfoOscSquare>, 0.5, -1.0f },
        { "unipolar square 1/4", make<LfoOscUnipolarSqr>, 0.25, 1.0f },
        { "unipolar square 1/2", make<LfoOscUnipolarSqr>, 0.5, 0.0f },
        { "half cos 0", make<LfoOscHalfCos>, 0.0, -1.0f },
        { "half cos 1/4", make<LfoOscHalfCos>, 0.25, -0.69635f },
        { "half cos 1/2", make<LfoOscHalfCos>, 0.5, 0.0f },
        { "half cos 3/4", make<LfoOscHalfCos>, 0.75, 0.69635f },
        // N-phase with its defaults (N = 2, step counter at 0) is the plain sine.
        { "n-phase 1/4", make<LfoOscNPhase>, 0.25, 1.0f },
        { "chaotic sine 1/4 idle", make<LfoOscChaosin>, 0.25, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto osc = c.make();
        EXPECT_NEAR (valueAt (*osc, c.phase), c.expected, 1.0e-5f) << c.name;
    }
}

TEST (LfoOscillators, PhaseAccumulatorWrapsWithinDoublePrecision)
{
    LfoOscSaw saw;
    saw.do_set_sample_freq (20.0f); // increment 1 / (20 x 1 s) = 0.05
    saw.do_set_phase (0.9);
    // 0.9 + 3 x 0.05 = 1.05, which wraps to 0.05. The tolerance of 1e-12 would fail with a single
    // precision phase, whose steps near 1 are about 1e-7.
    saw.do_tick (3);
    EXPECT_NEAR (saw.do_get_phase(), 0.05, 1.0e-12);

    // A 128 s period still advances sample by sample.
    saw.do_set_sample_freq (48000.0f);
    // The increment is now 1 / (48000 x 128), about 1.6e-7 per sample.
    saw.do_set_period (128.0f);
    saw.do_set_phase (0.0);
    saw.do_tick (1);
    EXPECT_GT (saw.do_get_phase(), 0.0);
}

TEST (LfoOscillators, WhiteNoiseDrawsOncePerTickAndRestartsFromSeedOne)
{
    LfoOscNoiseWhite noise;
    EXPECT_EQ (noise.do_get_val(), 0.0f);

    // The block length does not matter to this oscillator: 1000 samples cause one draw, just as a
    // single sample does.
    noise.do_tick (1000);
    const auto first = noise.do_get_val();
    noise.do_tick (1);
    const auto second = noise.do_get_val();
    EXPECT_NE (first, second);

    noise.do_clear_buffers();
    EXPECT_EQ (noise.do_get_val(), 0.0f);
    noise.do_tick (17);
    // The first draw from seed 1 is 1 x 1103515245 + 12345 = 1103527590. Dividing by 2^30 and
    // subtracting 1 maps the 31-bit range to -1..1, here about 0.0277. More than one draw in the
    // 17 samples would give another number.
    EXPECT_NEAR (noise.do_get_val(), 1103527590.0 / 1073741824.0 - 1.0, 1.0e-6);
}

TEST (LfoOscillators, WhiteNoiseIsUniformOverMinusOneToOne)
{
    LfoOscNoiseWhite noise;
    std::vector<float> values;

    for (int i = 0; i < 200000; ++i)
    {
        noise.do_tick (1);
        values.push_back (noise.do_get_val());
        ASSERT_GE (values.back(), -1.0f);
        ASSERT_LT (values.back(), 1.0f);
    }

    EXPECT_NEAR (torvane::test::mean (values.data(), static_cast<int> (values.size())), 0.0, 0.01);
    // A uniform distribution of width 2 has the deviation 2 / sqrt (12), which equals sqrt (1/3)
    // or about 0.577.
    EXPECT_NEAR (standardDeviationOf (values), std::sqrt (1.0 / 3.0), 0.01); // uniform on -1..1
}

TEST (LfoOscillators, BrownNoiseStepsOncePer256Samples)
{
    LfoOscNoiseBrown noise;
    EXPECT_NEAR (noise.getCoefficient(), 0.035812765f, 1.0e-8f);
    EXPECT_NEAR (noise.getGain(), 8.643397e-9f, 1.0e-14f);

    noise.do_clear_buffers();
    // 100 + 155 = 255 samples, one short of a step, so the output is still 0. The two calls show
    // that the sample count carries over between blocks.
    noise.do_tick (100);
    noise.do_tick (155);
    EXPECT_EQ (noise.do_get_val(), 0.0f);

    noise.do_clear_buffers();
    noise.do_tick (600);
    // 600 = 2 x 256 + 88: two steps are taken and the remaining 88 samples count towards the next
    // one.
    EXPECT_EQ (noise.getSampleCounter(), 88);

    // Two filter steps from seed 1, recomputed by hand.
    auto seed = 1u;
    float y = 0.0f;
    for (int i = 0; i < 2; ++i)
    {
        // Unsigned arithmetic wraps without undefined behaviour, and the mask keeps 31 bits. The
        // first pass gives 1103527590; less 1073741823 that is 29785767, and times the gain about
        // 0.2575. The filter then moves y by the coefficient's share of the distance, to about
        // 0.0092.
        seed = (seed * 1103515245u + 12345u) & 0x7fffffffu;
        const auto w = static_cast<float> (static_cast<long long> (seed) - 1073741823) * noise.getGain();
        y += (w - y) * noise.getCoefficient();
    }
    EXPECT_FLOAT_EQ (noise.do_get_val(), y);
}

TEST (LfoOscillators, FilteredNoiseKeepsItsLevelAcrossPeriods)
{
    // The gain follows the corner frequency so that a faster LFO is not louder.
    auto spread = [] (auto& noise, float period)
    {
        noise.do_set_sample_freq (48000.0f);
        noise.do_set_period (period);
        noise.do_clear_buffers();
        std::vector<float> values;
        for (int i = 0; i < 400000; ++i)
        {
            // A block of 256 samples is exactly one filter step, so each stored value is a new
            // one.
            noise.do_tick (256);
            values.push_back (noise.do_get_val());
        }
        return standardDeviationOf (values);
    };

    LfoOscNoiseBrown brown;
    const auto slow = spread (brown, 2.0f);
    const auto fast = spread (brown, 0.05f);
    EXPECT_GT (slow, 0.1);
    EXPECT_LT (slow, 2.0);
    // Both runs are cleared first and so filter the same random sequence. The period is 40 times
    // shorter in the second run, yet the level may differ by a quarter at most.
    EXPECT_NEAR (fast / slow, 1.0, 0.25);

    LfoOscNoiseRed red;
    const auto redSpread = spread (red, 0.5f);
    EXPECT_GT (redSpread, 0.05);
    EXPECT_LT (redSpread, 2.0);
}

TEST (LfoOscillators, NPhaseCountFollowsVariationB)
{
    LfoOscNPhase osc;
    EXPECT_TRUE (osc.do_is_using_variation (0));
    EXPECT_TRUE (osc.do_is_using_variation (1));
    EXPECT_FALSE (osc.do_is_using_variation (2));

    // N = 8: after one step of the counter the sine is read an eighth of a cycle further on.
    osc.do_set_variation (1, 1.0f);
    osc.do_set_sample_freq (1000.0f);
    osc.do_set_phase (0.0);
    // 1000 samples at 1000 Hz are one whole period, so the phase is back at 0 and only the step
    // counter has changed what is read.
    osc.do_tick (1000); // step counter advances by r = 1 per period
    EXPECT_NEAR (osc.do_get_val(), lfo::sine (0.125 + 1.0 / 8.0), 1.0e-5);
}

TEST (LfoOscillators, ChaoticSineStartsAnExcursionAfterTwoThirdsOfAPeriodAndEndsIt)
{
    LfoOscChaosin osc;
    osc.do_set_sample_freq (48000.0f);
    osc.do_set_period (1.0f);
    // Two thirds of 48000 samples. The ticks below stop one sample short of this count and then
    // land on it, so a different interval ends the test here.
    ASSERT_EQ (osc.getInterval(), 32000);

    osc.do_tick (31999);
    EXPECT_FALSE (osc.isExcursionActive());
    osc.do_tick (1);
    EXPECT_TRUE (osc.isExcursionActive());

    // An excursion lasts at most four periods.
    int samples = 0;
    // The limit of five periods, one more than an excursion can last, keeps the loop finite if the
    // excursion never ends; the check after the loop then fails.
    while (osc.isExcursionActive() && samples < 5 * 48000)
    {
        osc.do_tick (32);
        samples += 32;
        const auto v = osc.do_get_val();
        ASSERT_TRUE (v >= -1.0f && v <= 1.0f);
    }
    EXPECT_FALSE (osc.isExcursionActive());
}

TEST (LfoModule, MapsOldWaveformNumbers)
{
    struct Case
    {
        int old;
        LfoModule::WfType type;
        float sign;
    };
    const Case cases[] = {
        { 0, LfoModule::Sin, 1.0f },      { 1, LfoModule::Triangle, 1.0f },  { 2, LfoModule::Square, 1.0f },
        { 3, LfoModule::Saw, 1.0f },      { 4, LfoModule::HalfCos, 1.0f },   { 5, LfoModule::Saw, -1.0f },
        { 6, LfoModule::HalfCos, -1.0f }, { 7, LfoModule::Chaosin, 1.0f },   { 8, LfoModule::NoiseBrown, 1.0f },
        { 9, LfoModule::NoiseRed, 1.0f }, { 10, LfoModule::NoiseRed, 1.0f }, { 11, LfoModule::UnipolarSqr, 1.0f },
        { 12, LfoModule::Sin, 1.0f },
    };

    for (const auto& c : cases)
    {
        // Neither start value is a valid result, so a mapping that leaves an output untouched
        // fails. A sign of -1 marks an old shape that is now the inverted form of another, such as
        // 5, the falling saw.
        auto type = LfoModule::NumTypes;
        auto sign = 0.0f;
        LfoModule::map_wf_old_to_new (static_cast<Lfo::WfType> (c.old), type, sign);
        EXPECT_EQ (type, c.type) << c.old;
        EXPECT_EQ (sign, c.sign) << c.old;
    }
}

TEST (LfoModule, ShapeChangeContinuesFromTheSamePhase)
{
    LfoModule lfo;
    lfo.set_sample_freq (1000.0f);
    lfo.tick (300); // phase 0.3
    lfo.set_type (LfoModule::Triangle);

    EXPECT_EQ (lfo.type, LfoModule::Triangle);
    EXPECT_NEAR (lfo.osc()->do_get_phase(), 0.3, 1.0e-9);
    // The triangle falls from 1 at phase 0 to -1 at one half, so at 0.3 it is 1 - 4 x 0.3 = -0.2.
    EXPECT_NEAR (lfo.get_value(), -0.2f, 1.0e-5f);

    // Every type can be constructed in place and keeps the phase.
    for (int t = 0; t < LfoModule::NumTypes; ++t)
    {
        lfo.set_type (t);
        EXPECT_NEAR (lfo.osc()->do_get_phase(), 0.3, 1.0e-9) << t;
    }
}

TEST (LfoModule, SampleAndHoldChangesOnlyAtBoundaries)
{
    LfoModule lfo;
    lfo.set_type (LfoModule::Saw);
    lfo.set_sample_freq (48000.0f);
    lfo.snhRatio = 0.25f;
    // Setting the ratio alone is not enough here: this call derives snhOn and snhInc from it.
    lfo.update_snh();
    ASSERT_TRUE (lfo.snhOn);

    // Held for 12000 samples (0.25 of a 1 s period).
    const auto start = lfo.get_value();
    // Stops 20 samples before the boundary at 12000, so the saw has moved on while the output
    // still shows its start value.
    lfo.tick (11980);
    EXPECT_EQ (lfo.get_value(), start);

    // This block crosses the boundary after 20 samples: the held value is the saw at sample 12000.
    lfo.tick (32);
    // 11980 + 32 = 12012 samples have passed, but the value is the one at 12000, 2 x 0.25 - 1 =
    // -0.5. The oscillator's own phase is not held and stands at 12012.
    EXPECT_NEAR (lfo.get_value(), 2.0f * (12000.0f / 48000.0f) - 1.0f, 1.0e-6f);
    EXPECT_NEAR (lfo.osc()->do_get_phase(), 12012.0 / 48000.0, 1.0e-9);

    // A block crossing several boundaries keeps the value of the last one.
    lfo.tick (12000 * 2 + 100);
    // 12012 + 24100 = 36112, which passes the boundaries at 24000 and 36000. The one at 36000
    // counts: 2 x 0.75 - 1 = 0.5.
    EXPECT_NEAR (lfo.get_value(), 2.0f * (36000.0f / 48000.0f) - 1.0f, 1.0e-5f);
}

TEST (LfoModule, TinySampleAndHoldRatioIsOff)
{
    LfoModule lfo;
    lfo.snhRatio = 0.0000005f;
    lfo.update_snh();
    EXPECT_FALSE (lfo.snhOn);
    EXPECT_EQ (lfo.snhInc, 0.0);

    lfo.set_type (LfoModule::Saw);
    lfo.set_sample_freq (1000.0f);
    lfo.tick (250);
    // After 250 of 1000 samples the saw reads 2 x 0.25 - 1 = -0.5. A value still held from the
    // start would be -1.
    EXPECT_NEAR (lfo.get_value(), -0.5f, 1.0e-6f);
}
