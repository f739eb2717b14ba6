#include "FxTestKit.h"

#include <engine/fx/Distortion.h>
#include <support/SignalMeasure.h>

#include <gtest/gtest.h>

namespace torvane::test
{
TEST (DistortionCurveTest, CurvesHaveTheirShapes)
{
    using Ostmere::Distortion;
    EXPECT_NEAR (Distortion::shape (Distortion::Soft, 1.0f), 0.666667f, 1.0e-6f) << "the cubic at 1, not the clip";
    EXPECT_EQ (Distortion::shape (Distortion::Soft, 3.0f), 0.666666f);
    EXPECT_EQ (Distortion::shape (Distortion::Soft, -3.0f), -0.666666f);
    EXPECT_EQ (Distortion::shape (Distortion::Hard, 5.0f), 1.0f);
    EXPECT_EQ (Distortion::shape (Distortion::Hard, -5.0f), -1.0f);
    EXPECT_NEAR (Distortion::shape (Distortion::Exponential, 1.0f), 1.0f - std::exp (-1.0f), 1.0e-6f);
    EXPECT_NEAR (Distortion::shape (Distortion::Exponential, -1.0f), std::exp (-1.0f) - 1.0f, 1.0e-6f);
    EXPECT_NEAR (Distortion::shape (Distortion::Harmonic, juce::MathConstants<float>::halfPi), 0.0f, 1.0e-6f);
    EXPECT_NEAR (Distortion::shape (Distortion::Harmonic, -juce::MathConstants<float>::pi / 4.0f), -1.0f, 1.0e-6f);
}

struct DistortionTest : ::testing::Test
{
    FxTestKit kit;
    dsp::Distortion distortion { kit.parameters };

    DistortionTest() { distortion.prepare (kit.spec()); }

    juce::AudioBuffer<float> run (float amplitude, double frequency = 1000.0)
    {
        auto buffer = FxTestKit::bufferOf (makeSine (frequency, kit.sampleRate, 16384, amplitude));
        kit.runSlot (distortion, buffer, true);
        return buffer;
    }
};

TEST_F (DistortionTest, MixZeroLeavesTheSignalUntouchedWhateverTheDrive)
{
    kit.set ("DistDrive", 1.0f);
    kit.set ("DistMix", 0.0f);
    kit.settle();

    const auto input = makeSine (1000.0, kit.sampleRate, 4096, 0.5f);
    auto buffer = FxTestKit::bufferOf (input);
    kit.runSlot (distortion, buffer, true);

    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (buffer.getSample (0, i), input[static_cast<size_t> (i)]) << i;
}

TEST_F (DistortionTest, DriveZeroKeepsAQuietToneCleanAndFullDriveClipsIt)
{
    kit.set ("DistMix", 1.0f);
    kit.set ("DistType", 1.0f); // Hard
    kit.set ("DistTone", 1.0f);
    kit.set ("DistDrive", 0.0f);
    kit.settle();

    auto clean = run (0.1f);
    const auto tail = clean.getReadPointer (0) + 8192;
    EXPECT_NEAR (toneAmplitude (tail, 8192, 1000.0, kit.sampleRate), 0.1, 0.01);
    EXPECT_LT (toneAmplitude (tail, 8192, 3000.0, kit.sampleRate), 0.001);

    kit.set ("DistDrive", 1.0f);
    kit.settle();
    auto driven = run (0.1f);
    const auto drivenTail = driven.getReadPointer (0) + 8192;
    // Six times the clip level: nearly a square wave, whose third harmonic is a third of the fundamental.
    EXPECT_GT (toneAmplitude (drivenTail, 8192, 3000.0, kit.sampleRate), 0.2);
    EXPECT_LT (peakAbsolute (drivenTail, 8192), 2.0);
}

TEST (DistortionToneTest, TheToneStagesStayStableAtLowSampleRates)
{
    FxTestKit high (44100.0);
    dsp::Distortion atHighRate (high.parameters);
    high.set ("DistTone", 1.0f);
    high.settle();
    atHighRate.prepare (high.spec());
    EXPECT_NEAR (atHighRate.getToneCoefficient (0, 0), 1.4248f, 1.0e-4f);

    FxTestKit low (22050.0);
    dsp::Distortion atLowRate (low.parameters);
    low.set ("DistTone", 1.0f);
    low.set ("DistMix", 1.0f);
    low.set ("DistDrive", 1.0f);
    low.settle();
    atLowRate.prepare (low.spec());
    EXPECT_FLOAT_EQ (atLowRate.getToneCoefficient (1, 1), atHighRate.getToneCoefficient (1, 1));

    auto buffer = FxTestKit::bufferOf (makeSine (5000.0, low.sampleRate, 22050, 1.0f));
    low.runSlot (atLowRate, buffer, true);
    EXPECT_LT (peakAbsolute (buffer.getReadPointer (1) + 11025, 11025), 5.0);
}
} // namespace torvane::test
