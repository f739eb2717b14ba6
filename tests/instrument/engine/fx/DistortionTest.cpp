/*
 * Tests the distortion from the inside out: the bare curves, the engine run singly and as a stereo
 * pair, and the effect with its drive, mix and tone settings. The engine tests use seeded noise so
 * that a failure repeats, and compare samples exactly or bound their peak. The effect tests settle
 * parameters on a kit, run a sine and measure the tail, where start-up transients are over.
 */
#include "FxTestKit.h"
#include <constants/ParameterIds.h>

#include <engine/fx/Distortion.h>
#include <support/SignalMeasure.h>

#include <gtest/gtest.h>

#include <random>

namespace ids = torvane::parameter::ids;

namespace torvane::test
{
TEST (DistortionCurveTest, CurvesHaveTheirShapes)
{
    using Ostmere::Distortion;
    EXPECT_NEAR (Distortion::shape (Distortion::Soft, 1.0f), 0.666667f, 1.0e-6f) << "the cubic at 1, not the clip";
    // Far outside the range of -1 to 1 the curve holds one level, and the sign follows the input.
    EXPECT_EQ (Distortion::shape (Distortion::Soft, 3.0f), 0.666666f);
    EXPECT_EQ (Distortion::shape (Distortion::Soft, -3.0f), -0.666666f);
    EXPECT_EQ (Distortion::shape (Distortion::Hard, 5.0f), 1.0f);
    EXPECT_EQ (Distortion::shape (Distortion::Hard, -5.0f), -1.0f);
    EXPECT_NEAR (Distortion::shape (Distortion::Exponential, 1.0f), 1.0f - std::exp (-1.0f), 1.0e-6f);
    EXPECT_NEAR (Distortion::shape (Distortion::Exponential, -1.0f), std::exp (-1.0f) - 1.0f, 1.0e-6f);
    // Both points fit sin (2x): sin (pi) is 0 and sin (-pi / 2) is -1.
    EXPECT_NEAR (Distortion::shape (Distortion::Harmonic, juce::MathConstants<float>::halfPi), 0.0f, 1.0e-6f);
    EXPECT_NEAR (Distortion::shape (Distortion::Harmonic, -juce::MathConstants<float>::pi / 4.0f), -1.0f, 1.0e-6f);
}

/* A stereo pair runs its two channels side by side; every curve, drives that move per sample and blocks
   of varying length must give each channel's samples exactly as an engine of its own gives them. */
TEST (DistortionPairTest, APairGivesEachChannelsSamplesExactly)
{
    using Ostmere::Distortion;

    // Factors below and above the pair's four-step lag between the filters, blocks as short as one sample.
    for (const auto& [curve, factor] :
         { std::pair { Distortion::Soft, 4 }, std::pair { Distortion::Hard, 4 }, std::pair { Distortion::Exponential, 4 },
           std::pair { Distortion::Harmonic, 4 }, std::pair { Distortion::Soft, 2 }, std::pair { Distortion::Hard, 5 } })
    {
        SCOPED_TRACE ("curve " + std::to_string (curve) + ", factor " + std::to_string (factor));
        // The engines live through all 40 blocks without a reset, so state carried over a block
        // boundary is compared as well.
        Distortion alone[2] { Distortion (factor), Distortion (factor) }, paired[2] { Distortion (factor), Distortion (factor) };

        for (auto* engine : { &alone[0], &alone[1], &paired[0], &paired[1] })
            engine->prepare (48000.0);

        // The seed depends on the curve alone, so the two Soft cases start from the same random
        // sequence, as do the two Hard ones.
        std::mt19937 random (static_cast<unsigned> (curve) + 1);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        for (int block = 0; block < 40; ++block)
        {
            // Two single-sample blocks come first, while the filters are still fresh; after that
            // the length varies from 1 to 64.
            const auto length = block < 2 ? 1 : 1 + static_cast<int> (unit (random) * 64.0f);
            std::vector<float> samples[2], expected[2], drive[2];

            for (int c = 0; c < 2; ++c)
            {
                for (int i = 0; i < length; ++i)
                {
                    samples[c].push_back (2.0f * unit (random) - 1.0f);
                    drive[c].push_back (unit (random));
                }

                // The lone engine works in place on this copy, because the pair still needs the
                // untouched input afterwards.
                expected[c] = samples[c];
                alone[c].processBlock (expected[c].data(), curve, drive[c].data(), expected[c].data(), length);
            }

            Distortion::processPair (paired[0], paired[1], curve, drive[0].data(), drive[1].data(), samples[0].data(),
                                     samples[1].data(), length);

            // Equality is exact: running the channels side by side may not change even the
            // rounding.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (samples[c][(size_t) i], expected[c][(size_t) i])
                        << "channel " << c << " block " << block << " sample " << i;
        }
    }
}

/* The tone filters are tuned to 17.5 kHz; at a low sample rate that tuning made them unstable and the output
   grew without bound. Every curve at every rate must stay finite and bounded. */
TEST (DistortionRateTest, LowSampleRatesStayFiniteAndBounded)
{
    using Ostmere::Distortion;

    for (const auto rate : { 8000.0, 11025.0, 16000.0, 22050.0, 48000.0 })
        for (const auto curve : { Distortion::Soft, Distortion::Hard, Distortion::Exponential, Distortion::Harmonic })
        {
            SCOPED_TRACE ("rate " + std::to_string (rate) + ", curve " + std::to_string (curve));
            Distortion engine;
            engine.prepare (rate);
            std::mt19937 random (7);
            std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
            std::vector<float> samples (256), drive (256, 1.0f);
            float peak = 0.0f;

            // About one second at each rate, in whole blocks: 31 at 8 kHz and 187 at 48 kHz. That
            // gives an unstable filter time to grow.
            for (int block = 0; block < static_cast<int> (rate) / 256; ++block)
            {
                for (auto& sample : samples)
                    sample = unit (random);

                engine.processBlock (samples.data(), curve, drive.data(), samples.data(), 256);

                for (const auto sample : samples)
                {
                    // Needed besides the peak check: std::max (peak, NaN) returns peak, so a NaN
                    // would otherwise go unnoticed.
                    ASSERT_TRUE (std::isfinite (sample)) << "block " << block;
                    peak = std::max (peak, std::abs (sample));
                }
            }

            // A loose ceiling against runaway growth, not a statement of the expected level.
            EXPECT_LT (peak, 8.0f);
        }
}

struct DistortionTest : ::testing::Test
{
    FxTestKit kit;
    dsp::Distortion distortion { kit.parameters };

    // Prepares before a test has set anything, so each test must settle its own values before it
    // runs audio.
    DistortionTest() { distortion.prepare (kit.spec()); }

    // Returns 16384 samples so that callers can skip the first 8192 and measure a steady tone.
    juce::AudioBuffer<float> run (float amplitude, double frequency = 1000.0)
    {
        auto buffer = FxTestKit::bufferOf (makeSine (frequency, kit.sampleRate, 16384, amplitude));
        kit.runSlot (distortion, buffer, true);
        return buffer;
    }
};

TEST_F (DistortionTest, MixZeroLeavesTheSignalUntouchedWhateverTheDrive)
{
    kit.set (ids::distortion::Drive, 1.0f);
    kit.set (ids::distortion::Mix, 0.0f);
    kit.settle();

    // The comparison is exact and starts at sample 0, so even a trace of the fully driven signal
    // would fail it.
    const auto input = makeSine (1000.0, kit.sampleRate, 4096, 0.5f);
    auto buffer = FxTestKit::bufferOf (input);
    kit.runSlot (distortion, buffer, true);

    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (buffer.getSample (0, i), input[static_cast<size_t> (i)]) << i;
}

TEST_F (DistortionTest, DriveZeroKeepsAQuietToneCleanAndFullDriveClipsIt)
{
    kit.set (ids::distortion::Mix, 1.0f);
    kit.set (ids::distortion::Type, 1.0f); // Hard
    kit.set (ids::distortion::Tone, 1.0f);
    kit.set (ids::distortion::Drive, 0.0f);
    kit.settle();

    auto clean = run (0.1f);
    const auto tail = clean.getReadPointer (0) + 8192;
    EXPECT_NEAR (toneAmplitude (tail, 8192, 1000.0, kit.sampleRate), 0.1, 0.01);
    // Symmetric clipping adds odd harmonics, the first at 3 kHz. The limit is a hundredth of the
    // 0.1 tone, 40 dB below it.
    EXPECT_LT (toneAmplitude (tail, 8192, 3000.0, kit.sampleRate), 0.001);

    kit.set (ids::distortion::Drive, 1.0f);
    kit.settle();
    auto driven = run (0.1f);
    const auto drivenTail = driven.getReadPointer (0) + 8192;
    // Six times the clip level: nearly a square wave, whose third harmonic is a third of the fundamental.
    EXPECT_GT (toneAmplitude (drivenTail, 8192, 3000.0, kit.sampleRate), 0.2);
    // A band-limited square wave overshoots its flat tops, so the bound lies above the clip level
    // of 1.
    EXPECT_LT (peakAbsolute (drivenTail, 8192), 2.0);
}

TEST (DistortionToneTest, TheToneStagesStayStableAtLowSampleRates)
{
    FxTestKit high (44100.0);
    dsp::Distortion atHighRate (high.parameters);
    // Unlike in the fixture, the tone is set and settled before prepare, so the coefficients can
    // be read without running audio.
    high.set (ids::distortion::Tone, 1.0f);
    high.settle();
    atHighRate.prepare (high.spec());
    EXPECT_NEAR (atHighRate.getToneCoefficient (0, 0), 1.4248f, 1.0e-4f);

    FxTestKit low (22050.0);
    dsp::Distortion atLowRate (low.parameters);
    low.set (ids::distortion::Tone, 1.0f);
    low.set (ids::distortion::Mix, 1.0f);
    low.set (ids::distortion::Drive, 1.0f);
    low.settle();
    atLowRate.prepare (low.spec());
    // Halving the sample rate must leave this coefficient where it was; if it grew as the rate
    // fell, the stage could become unstable.
    EXPECT_FLOAT_EQ (atLowRate.getToneCoefficient (1, 1), atHighRate.getToneCoefficient (1, 1));

    auto buffer = FxTestKit::bufferOf (makeSine (5000.0, low.sampleRate, 22050, 1.0f));
    low.runSlot (atLowRate, buffer, true);
    // The buffer lasts one second and only its second half is measured, where a slowly growing
    // oscillation would be largest.
    EXPECT_LT (peakAbsolute (buffer.getReadPointer (1) + 11025, 11025), 5.0);
}
} // namespace torvane::test
