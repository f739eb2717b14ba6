#include "FxTestKit.h"
#include <constants/ParameterIds.h>

#include <engine/fx/Chorus.h>
#include <support/SignalMeasure.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace ids = torvane::parameter::ids;

namespace torvane::test
{
struct ChorusTest : ::testing::Test
{
    FxTestKit kit;
    dsp::Chorus chorus { kit.parameters };

    ChorusTest() { chorus.prepare (kit.spec()); }

    /** Lowest and highest tap-1 delay, in milliseconds, over the given time. */
    std::pair<double, double> delayRangeOver (double seconds)
    {
        juce::AudioBuffer<float> buffer (2, 32);
        const auto framesPerMs = 2.0 * kit.sampleRate / 1000.0;
        double lowest = 1.0e9, highest = -1.0e9;

        for (int i = 0; i < static_cast<int> (seconds * kit.sampleRate / 32); ++i)
        {
            buffer.clear();
            kit.runSlot (chorus, buffer, true);
            const auto ms = static_cast<double> (chorus.getEngine().getAccumulator (0)) / 65536.0 / framesPerMs;
            lowest = std::min (lowest, ms);
            highest = std::max (highest, ms);
        }

        return { lowest, highest };
    }
};

TEST_F (ChorusTest, DepthSwingsTheTapsAroundNineAndAHalfMilliseconds)
{
    kit.set (ids::chorus::Rate, 2.0f);
    kit.set (ids::chorus::Depth, 0.0f);
    kit.settle();
    auto [low, high] = delayRangeOver (2.0);
    EXPECT_NEAR (low, 9.5 - 0.2, 0.02);
    EXPECT_NEAR (high, 9.5 + 0.2, 0.02);

    kit.set (ids::chorus::Depth, 1.0f);
    kit.settle();
    std::tie (low, high) = delayRangeOver (2.0);
    EXPECT_NEAR (low, 9.5 - 2.0, 0.05);
    EXPECT_NEAR (high, 9.5 + 2.0, 0.05);
}

TEST_F (ChorusTest, MixIsRampedInWholePercentOver100Milliseconds)
{
    kit.set (ids::chorus::Mix, 0.999f);
    kit.settle();
    auto buffer = FxTestKit::bufferOf (makeSine (440.0, kit.sampleRate, 4410 + 64));
    kit.runSlot (chorus, buffer, true);

    EXPECT_EQ (chorus.getEngine().getMix(), 99);
    EXPECT_NEAR (chorus.getEngine().getDryGain(), 0.505f, 1.0e-4f);
    EXPECT_NEAR (chorus.getEngine().getWetGain(), 0.495f, 1.0e-4f);
    EXPECT_NEAR (chorus.getEngine().getBlend(), 0.9801f, 1.0e-4f);
}

TEST_F (ChorusTest, MixZeroPassesTheToneThroughTheOversamplerOnly)
{
    auto buffer = FxTestKit::bufferOf (makeSine (1000.0, kit.sampleRate, 16384));
    kit.runSlot (chorus, buffer, true);

    for (const auto channel : { 0, 1 })
    {
        const auto* tail = buffer.getReadPointer (channel) + 8192;
        EXPECT_NEAR (toDecibels (toneAmplitude (tail, 8192, 1000.0, kit.sampleRate)), 0.0, 0.1);
        EXPECT_NEAR (rms (tail, 8192), std::sqrt (0.5), 0.01) << "nothing but the tone";
    }
}

TEST_F (ChorusTest, FullMixAddsTheDelayedSignalAndAModeChangeRestartsTheTaps)
{
    kit.set (ids::chorus::Mix, 1.0f);
    kit.set (ids::chorus::Mode, 2.0f);
    kit.settle();
    auto buffer = FxTestKit::bufferOf (makeSine (300.0, kit.sampleRate, 16384));
    kit.runSlot (chorus, buffer, true);

    EXPECT_TRUE (isFiniteAndBounded (buffer, 3.0)) << "peak " << peakOf (buffer);

    for (const auto channel : { 0, 1 })
        EXPECT_GT (rms (buffer.getReadPointer (channel) + 8192, 8192), 0.2);

    kit.set (ids::chorus::Mode, 4.0f);
    kit.settle();
    juce::AudioBuffer<float> silence (2, 32);
    silence.clear();
    auto empty = juce::dsp::AudioBlock<float> (silence).getSubBlock (0, 0);
    chorus.process (juce::dsp::ProcessContextReplacing<float> (empty));
    EXPECT_EQ (chorus.getEngine().getAccumulator (3), chorus.getEngine().getCentre());
}

namespace
{
    /** A chorus engine at 48 kHz in mode 4 (four smoothed taps) and full depth and mix; before a Resume it
        hears noise or silence for two seconds, after it the same noise, and returns what follows the Resume. */
    std::vector<float> renderAroundResume (bool noiseBeforeResume)
    {
        auto engine = std::make_unique<ChorusIntReference>();
        engine->SetSampleRate (48000.0f);
        engine->SetMode (4);
        engine->SetDepth (1.0f);
        engine->SetRate (3.0f);
        engine->SetMix (1.0f);

        constexpr long block = 32;
        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> in (4 * block), out (4 * block), after;

        for (int b = 0; b < 2 * 48000 / block; ++b)
        {
            for (auto& sample : in)
            {
                const auto heard = noise (random); // drawn either way, so the noise after the Resume is the same
                sample = noiseBeforeResume ? heard : 0.0f;
            }

            engine->Process (in.data(), out.data(), block);
        }

        engine->Resume();
        engine->SetMix (1.0f);

        // Past the 65,536 frames of the ring, so the old contents are written over and read again.
        for (int b = 0; b < 48000 / block; ++b)
        {
            for (auto& sample : in)
                sample = noise (random);

            engine->Process (in.data(), out.data(), block);
            after.insert (after.end(), out.begin(), out.end());
        }

        return after;
    }
} // namespace

/* A patch load resumes the chorus on the audio thread. The Resume must not pass over the 512 KiB ring, yet
   what follows must be what a ring of silence gives. */
TEST (ChorusEngineTest, AfterAResumeTheOldSignalIsNotHeard)
{
    const auto heardNoise = renderAroundResume (true);
    const auto heardSilence = renderAroundResume (false);

    ASSERT_EQ (heardNoise.size(), heardSilence.size());
    EXPECT_GT (peakAbsolute (heardNoise.data(), static_cast<int> (heardNoise.size())), 0.1);

    for (size_t i = 0; i < heardNoise.size(); ++i)
        ASSERT_EQ (heardNoise[i], heardSilence[i]) << i;
}
} // namespace torvane::test
