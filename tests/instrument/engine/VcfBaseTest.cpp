#include <engine/PolyModSource.h>
#include <engine/Rev12Vcf.h>
#include <engine/Rev3Vcf.h>
#include <engine/Vintage.h>
#include <parameters/Scaling.h>

#include <KV_Shared_Lib/dsp/kvlMath.h>

#include "support/AllocationCounter.h"
#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
using namespace torvane::test;
using torvane::dsp::Rev12Vcf;
using torvane::dsp::Rev3Vcf;
using torvane::dsp::VcfBase;

constexpr int blockSize = 32;

/** Control value that puts the base cutoff of a model at a frequency. */
template <typename Model>
float controlForCutoff (float hertz)
{
    return 1.0f + std::log2 (hertz / Model::constants.cutoffScale) / Model::constants.cutoffExponent;
}

/** The highest cutoff a model reaches at a rate. */
template <typename Model>
float cutoffCeiling (float rate)
{
    return std::is_same_v<Model, Rev12Vcf> ? 20000.0f : rate / 2.0f;
}

/** A poly-mod source whose envelope and oscillator 2 give constant values for a block. */
struct ConstantPolyMod
{
    ConstantPolyMod (float envelopeValue, float oscillator2Value, float envelopeAmount, float oscillator2Amount)
        : envelope (blockSize, envelopeValue),
          oscillator2 (blockSize, oscillator2Value)
    {
        source.envelopeBuffer = envelope.data();
        source.oscillator2Buffer = oscillator2.data();
        source.filterEnvelopeAmount = envelopeAmount;
        source.oscillator2Amount = oscillator2Amount;
    }

    std::vector<float> envelope, oscillator2;
    torvane::dsp::PolyModSource source;
};

template <typename Model>
struct Bench
{
    explicit Bench (float rate, float cutoffControl, float resonanceControl = 0.0f) : sampleRate (rate)
    {
        model.prepare (rate, blockSize);
        model.setCutoffControl (cutoffControl);
        model.setResonanceControl (resonanceControl);
        model.resetCutoffSmoothing();

        if constexpr (std::is_same_v<Model, Rev12Vcf>)
            model.skipResonanceRamp (static_cast<int> (rate)); // let the 10 ms ramp reach its target
    }

    /** Runs a signal through the model in blocks, as the voice does, and returns the output. */
    std::vector<float> run (std::vector<float> signal)
    {
        for (size_t done = 0; done < signal.size(); done += blockSize)
        {
            const auto n = static_cast<int> (std::min<size_t> (blockSize, signal.size() - done));
            buffer.assign (signal.begin() + static_cast<long> (done), signal.begin() + static_cast<long> (done) + n);
            model.process (buffer.data(), 0, n);
            std::copy (buffer.begin(), buffer.begin() + n, signal.begin() + static_cast<long> (done));
        }

        return signal;
    }

    /** Gain at a frequency, measured on the second half of a sine run (after settling). */
    double gainAt (double frequency, float amplitude = 0.25f)
    {
        const auto length = static_cast<int> (sampleRate / 2);
        const auto output = run (makeSine (frequency, sampleRate, length, amplitude));
        const auto half = length / 2;
        return toneAmplitude (output.data() + half, half, frequency, sampleRate) / amplitude;
    }

    float sampleRate;
    Model model;
    std::vector<float> buffer;
};

template <typename Model>
class FilterModel : public testing::Test
{
};

using Models = testing::Types<Rev12Vcf, Rev3Vcf>;
TYPED_TEST_SUITE (FilterModel, Models);

TYPED_TEST (FilterModel, ControlZeroSitsOnTheCutoffFloor)
{
    for (const auto rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        Bench<TypeParam> closed (rate, 0.0f), open (rate, 120.0f / 127.0f);
        const auto closedGain = closed.gainAt (1000.0);
        const auto openGain = open.gainAt (1000.0);

        // 12735 x 2^-10.474 (Rev1/2) or 13300 x 2^-10.566 (Rev3) is below the floor of 20 or 27 Hz.
        EXPECT_FLOAT_EQ (closed.model.getCutoff(), TypeParam::constants.cutoffFloor) << rate;
        EXPECT_NEAR (open.model.getCutoff(),
                     TypeParam::constants.cutoffScale
                         * std::pow (2.0f, TypeParam::constants.cutoffExponent * (120.0f / 127.0f - 1.0f)),
                     5.0f);

        // Five and a half octaves above a four-pole cutoff: well over 100 dB down, far below the open filter.
        EXPECT_LT (toDecibels (closedGain / openGain), -90.0) << rate;
    }
}

TYPED_TEST (FilterModel, FallsTwentyFourDecibelsPerOctaveAboveCutoff)
{
    for (const auto rate : { 44100.0f, 96000.0f })
    {
        Bench<TypeParam> bench (rate, controlForCutoff<TypeParam> (400.0f));
        const auto passband = bench.gainAt (50.0);
        ASSERT_NEAR (bench.model.getCutoff(), 400.0f, 4.0f);

        const auto oneOctave = bench.gainAt (1600.0);
        const auto twoOctaves = bench.gainAt (3200.0);

        EXPECT_LT (toDecibels (oneOctave / passband), -40.0) << rate;
        EXPECT_NEAR (toDecibels (oneOctave / twoOctaves), 24.0, 3.0) << rate;
    }
}

TYPED_TEST (FilterModel, ResonanceRaisesAPeakAtCutoff)
{
    const auto rate = 48000.0f;
    const auto cutoff = 1000.0f;

    auto peakOverPassband = [&] (float resonance)
    {
        Bench<TypeParam> bench (rate, controlForCutoff<TypeParam> (cutoff), resonance);
        const auto passband = bench.gainAt (cutoff / 8.0);
        double peak = 0.0;

        for (double f = cutoff * 0.6; f <= cutoff * 1.4; f += cutoff * 0.05)
            peak = std::max (peak, bench.gainAt (f));

        return toDecibels (peak / passband);
    };

    EXPECT_LT (peakOverPassband (0.0f), 0.0);
    EXPECT_GT (peakOverPassband (0.6f), 6.0);
}

TYPED_TEST (FilterModel, ModulationExponentStopsAtSixteenOctaves)
{
    const auto rate = 48000.0f;
    Bench<TypeParam> bench (rate, 0.0f);
    bench.model.setEnvelopeAmount (1.0f);

    // 1.9 from the poly-mod envelope and 1.1 from oscillator 2: past 16 / S for both models.
    ConstantPolyMod polyMod (1.0f, 2.0f, 1.0f, 1.0f);
    polyMod.source.filter = true;
    bench.model.setPolyModSource (&polyMod.source);

    bench.run (std::vector<float> (4800, 0.0f));
    EXPECT_NEAR (bench.model.getSmoothedModulation(), VcfBase::modulationLimit, 1e-3f);
    EXPECT_FLOAT_EQ (bench.model.getCutoff(), cutoffCeiling<TypeParam> (rate));
}

/* The powers of a block's smoothed modulation are taken side by side before the samples that use them, and
   a value that repeats keeps the power last taken; every sample's cutoff must still be 2^smoothed times the
   base to the bit, through blocks of any length and a sum that switches between holding and moving. */
TYPED_TEST (FilterModel, EverySampleCutoffIsThePowerOfItsOwnSmoothedModulation)
{
    const auto rate = 48000.0f;
    Bench<TypeParam> bench (rate, 0.6f);
    bench.model.setEnvelopeAmount (1.0f);

    ConstantPolyMod polyMod (1.0f, 0.5f, 0.7f, 0.3f);
    bench.model.setPolyModSource (&polyMod.source);

    const auto ceiling = cutoffCeiling<TypeParam> (rate);
    std::mt19937 random (7);
    std::uniform_int_distribution<int> lengths (1, blockSize), coin (0, 3);
    std::uniform_real_distribution<float> swing (-8.0f, 8.0f);
    float sample = 0.0f;
    int held = 0;

    for (int block = 0; block < 400; ++block)
    {
        // Mostly held: the smoothed sum then glides towards the idle envelope's 0, a sample at a time, from
        // either side and from several octaves away.
        polyMod.source.filter = coin (random) == 0;
        std::fill (polyMod.oscillator2.begin(), polyMod.oscillator2.end(), swing (random));
        held += polyMod.source.filter ? 0 : 1;

        for (int i = 0, n = lengths (random); i < n; ++i)
        {
            bench.model.process (&sample, 0, 1);
            const auto& m = bench.model;
            const auto expected =
                std::min (ceiling,
                          kelvra::Maths::fastPow2 (m.getSmoothedModulation())
                              * std::max (TypeParam::constants.cutoffFloor, m.getSmoothedBaseCutoff() * m.getKeyFactor()));
            const auto cutoff = m.getCutoff();
            ASSERT_EQ (std::memcmp (&cutoff, &expected, sizeof (float)), 0) << "block " << block << " sample " << i;
        }
    }

    EXPECT_GT (held, 200) << "the sum held in most blocks";
}

/* A block steps its envelope and smooths its modulation ahead of the per-sample coefficients, stops both
   where they settle and stops the coefficients where everything settles. Each sample must still get the
   very coefficients (and envelope value) it gets when it comes alone, as a block of one at its place. */
TYPED_TEST (FilterModel, ABlockGivesEachSampleTheCoefficientsItGetsAlone)
{
    struct Case
    {
        const char* name;
        bool polyMod; // a per-sample term in the sum
        bool controlsMove; // cutoff and envelope amount moved every block, as X-Mod moves them
        float resonanceSwing; // resonance moved every fourth block (the Rev1/2 model ramps it)
        float envelopeAmount, decay;
    };

    const Case cases[] = {
        { "envelope into its sustain, controls moving", false, true, 0.0f, 0.5f, 0.1f },
        { "held controls, settling", false, false, 0.0f, 0.5f, 0.1f },
        // The sum's clamp holds the smoothed value while the envelope falls from its peak, until the sum
        // comes back into range within a block.
        { "decay out of the clamped sum", false, false, 0.0f, 4.0f, 0.3f },
        { "poly-mod moving the sum", true, true, 0.0f, 0.5f, 0.1f },
        { "resonance moving", false, true, 0.3f, 0.5f, 0.1f },
    };
    const int lengths[] = { 32, 7, 1, 19, 32, 2, 32, 13 };
    using Coefficients = std::remove_reference_t<decltype (std::declval<TypeParam&>().getLadderRun().coefficientsAt (0))>;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Bench<TypeParam> whole (48000.0f, 0.4f, 0.5f), alone (48000.0f, 0.4f, 0.5f);
        ConstantPolyMod polyMod (0.8f, 0.0f, 0.6f, 0.5f);
        polyMod.source.filter = c.polyMod;
        std::mt19937 random (3);
        std::uniform_real_distribution<float> swing (-1.0f, 1.0f);
        float mix[blockSize] {};

        for (auto* bench : { &whole, &alone })
        {
            auto& envelope = bench->model.getEnvelope();
            envelope.setSustain (0.3f);
            envelope.setAttack (0.0f, true);
            envelope.setDecay (c.decay, true);
            envelope.startAttack();
            bench->model.setEnvelopeAmount (c.envelopeAmount);
            bench->model.setPolyModSource (&polyMod.source);
        }

        for (int block = 0; block < 400; ++block)
        {
            const auto length = lengths[block % std::size (lengths)];
            const auto phase = static_cast<float> (block);

            for (auto* bench : { &whole, &alone })
            {
                if (c.controlsMove)
                {
                    bench->model.setCutoffControl (0.45f + 0.3f * std::sin (0.37f * phase));
                    bench->model.setEnvelopeAmount (c.envelopeAmount + 0.4f * std::cos (0.23f * phase));
                }

                if (block % 4 == 0)
                    bench->model.setResonanceControl (0.5f + c.resonanceSwing * std::sin (phase));
            }

            for (auto& value : polyMod.oscillator2)
                value = swing (random);

            ASSERT_TRUE (whole.model.beginBlock (mix, 0, length));
            const auto run = whole.model.getLadderRun();

            for (int i = 0; i < length; ++i)
            {
                ASSERT_TRUE (alone.model.beginBlock (mix, i, 1));
                const auto& expected = alone.model.getLadderRun().coefficientsAt (0);
                ASSERT_EQ (std::memcmp (&run.coefficientsAt (i), &expected, sizeof (Coefficients)), 0)
                    << "block " << block << " sample " << i;
                ASSERT_EQ (whole.model.getEnvelopeBuffer()[i], alone.model.getEnvelopeBuffer()[i])
                    << "block " << block << " sample " << i;
                alone.model.endBlock();
            }

            whole.model.endBlock();
            ASSERT_EQ (whole.model.getSmoothedModulation(), alone.model.getSmoothedModulation()) << "block " << block;
            ASSERT_EQ (whole.model.getCutoff(), alone.model.getCutoff()) << "block " << block;
        }

        EXPECT_TRUE (whole.model.getEnvelope().isStationary()) << "the envelope reached its sustain";
    }
}

TYPED_TEST (FilterModel, IdleModelKeepsCutoffSmoothingAndClearsOnlyBelowItsResonanceThreshold)
{
    Bench<TypeParam> bench (48000.0f, 0.5f, 0.9f);
    bench.model.setKeyboard (60, 1.0f); // two octaves above the reference note
    bench.run (makeSine (220.0, 48000.0, 4800));
    EXPECT_FALSE (bench.model.isCleared());

    // Resonance at or above the threshold: an idle model keeps its state, so a ringing filter rings on.
    bench.model.clearIfQuiet();
    EXPECT_FALSE (bench.model.isCleared());

    bench.model.setResonanceControl (0.1f);
    bench.model.clearIfQuiet();
    EXPECT_TRUE (bench.model.isCleared());

    // Skipped samples move the smoothed base cutoff to the key-scaled target.
    bench.model.setCutoffControl (0.7f);
    bench.model.skipSamples (4800);
    EXPECT_NEAR (bench.model.getCutoff(), bench.model.computeBaseCutoffTarget() * 4.0f, bench.model.getCutoff() * 1e-3f);
}

TYPED_TEST (FilterModel, DecayNeverLeavesSubnormalValues)
{
    // Subnormal floats stall many CPUs by two orders of magnitude; the ladder must flush them.
    Bench<TypeParam> bench (44100.0f, 0.4f, 0.3f);
    bench.run (makeSine (110.0, 44100.0, 4410, 0.8f));
    const auto tail = bench.run (std::vector<float> (44100 * 4, 0.0f));

    for (const auto value : tail)
        ASSERT_NE (std::fpclassify (value), FP_SUBNORMAL);

    EXPECT_LT (peakAbsolute (tail.data() + 44100 * 3, 44100), 1e-6);
}

TYPED_TEST (FilterModel, ProcessingAllocatesNothing)
{
    Bench<TypeParam> bench (48000.0f, 0.6f, 0.5f);
    std::vector<float> block (blockSize, 0.1f);

    ScopedAllocationCounter counter;

    for (int i = 0; i < 200; ++i)
    {
        bench.model.process (block.data(), 0, blockSize);
        bench.model.skipSamples (blockSize);
        bench.model.clearIfQuiet();
    }

    EXPECT_EQ (counter.getCount(), 0u);
}

TYPED_TEST (FilterModel, CutoffControlStopsAt120Of127AndVintageSpreadsIt)
{
    Bench<TypeParam> bench (48000.0f, 120.0f / 127.0f);
    const auto top = bench.model.computeBaseCutoffTarget();
    bench.model.setCutoffControl (1.0f);
    EXPECT_FLOAT_EQ (bench.model.computeBaseCutoffTarget(), top);

    // Full vintage, voice 9 unstacked: the control moves by 1 x 0.03 x 0.5.
    torvane::dsp::Vintage vintage;
    vintage.amount = 127.0f;
    bench.model.setVoiceIndex (9);
    bench.model.setVintage (&vintage);
    bench.model.setCutoffControl (0.5f);
    const auto expected =
        TypeParam::constants.cutoffScale * std::pow (2.0f, TypeParam::constants.cutoffExponent * (0.515f - 1.0f));
    EXPECT_NEAR (bench.model.computeBaseCutoffTarget(), expected, expected * 1e-3f);
    bench.model.setVintage (nullptr);
}

TEST (FilterModels, QCompensationTargets)
{
    EXPECT_FLOAT_EQ (VcfBase::qCompensationTarget (0, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ (VcfBase::qCompensationTarget (1, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ (VcfBase::qCompensationTarget (7, 0.5f), 1.63f);
    EXPECT_FLOAT_EQ (VcfBase::qCompensationTarget (7, 0.0f), 1.28f);
    EXPECT_FLOAT_EQ (VcfBase::qCompensationTarget (4, 0.25f), 1.0f + (0.35f * 0.5f + 0.28f) * 0.511859f);
}

TEST (FilterModels, ResonanceCurveEnds)
{
    EXPECT_FLOAT_EQ (Rev12Vcf::resonanceCurveAt (0.0f), 0.0f);
    EXPECT_NEAR (Rev12Vcf::resonanceCurveAt (0.5f), 1.76f, 1e-3f);
    EXPECT_FLOAT_EQ (Rev12Vcf::resonanceCurveAt (1.0f), 2.1f);
    EXPECT_FLOAT_EQ (Rev3Vcf::resonanceCurveAt (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (Rev3Vcf::resonanceCurveAt (1.0f), 1.0f);
    EXPECT_NEAR (Rev3Vcf::resonanceCurveAt (120.0f / 127.0f), 1.0f, 1e-3f);
}
} // namespace

// The cutoff knob's text and the filter read one law: the text shows the model's base cutoff (whole hertz),
// and the measured corner (where four poles give -12 dB) sits near it; the ladder's saturation and
// prewarping pull the corner a few percent down at the top.
TYPED_TEST (FilterModel, CutoffTextNamesTheBaseCutoffAndTheMeasuredCorner)
{
    constexpr bool model3 = std::is_same_v<TypeParam, Rev3Vcf>;

    for (const auto knob : { 0.45f, 0.6f, 0.75f, 0.9f })
    {
        const auto shownHz = static_cast<double> (torvane::utils::scaling::vcf::getCutoffString (knob, model3).getFloatValue());
        Bench<TypeParam> bench (48000.0f, knob);
        EXPECT_NEAR (shownHz, bench.model.computeBaseCutoffTarget(), 1.0) << "knob " << knob;

        const auto passband = bench.gainAt (shownHz / 16.0);
        auto low = shownHz / 2.0, high = shownHz * 2.0;

        for (int step = 0; step < 12; ++step)
        {
            const auto middle = std::sqrt (low * high);
            (toDecibels (bench.gainAt (middle) / passband) > -12.0 ? low : high) = middle;
        }

        EXPECT_NEAR (std::sqrt (low * high) / shownHz, 1.0, 0.1) << "knob " << knob;
    }
}
