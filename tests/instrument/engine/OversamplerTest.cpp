#include <engine/Oversampler.h>

#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
TEST (Oversampler, FourTimesUpAndBackDownAtUnityGain)
{
    torvane::dsp::Oversampler oversampler;
    oversampler.prepare (4, 32);
    EXPECT_EQ (oversampler.getFactor(), 4);

    auto signal = torvane::test::makeSine (1000.0, 48000.0, 48000, 0.5f);

    for (size_t done = 0; done < signal.size(); done += 32)
    {
        auto up = oversampler.processSamplesUp (signal.data() + done, 32);
        ASSERT_EQ (up.getNumSamples(), 128u);
        oversampler.processSamplesDown (signal.data() + done, 32);
    }

    EXPECT_NEAR (torvane::test::toneAmplitude (signal.data() + 24000, 24000, 1000.0, 48000.0), 0.5, 0.005);

    oversampler.reset();
    std::vector<float> silence (32, 0.0f);
    oversampler.processSamplesUp (silence.data(), 32);
    oversampler.processSamplesDown (silence.data(), 32);
    EXPECT_EQ (torvane::test::peakAbsolute (silence.data(), 32), 0.0);
}

/* The oversampler does JUCE's maximum-quality polyphase half-band arithmetic section by section, so it
   must give JUCE's oversampler's samples exactly, up and down, across blocks of every length and while a
   fading signal's states are flushed to zero. */
TEST (Oversampler, GivesJuceMaximumQualityHalfBandSamplesExactly)
{
    constexpr size_t maximumBlock = 32;
    torvane::dsp::Oversampler ours;
    ours.prepare (4, maximumBlock);
    juce::dsp::Oversampling<float> juces (1, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    juces.initProcessing (maximumBlock);
    juces.reset();

    std::mt19937 random (7);
    std::uniform_real_distribution<float> signedUnit (-1.0f, 1.0f);
    std::uniform_int_distribution<size_t> blockLength (1, maximumBlock);
    float level = 1.0f;

    for (int block = 0; block < 3000; ++block)
    {
        // Loud noise, then a fade far below the flush threshold, then loud again.
        level = block == 2000 ? 1.0f : level * (block > 1000 ? 0.9f : 1.0f);
        const auto length = blockLength (random);
        std::vector<float> input (length);

        for (auto& x : input)
            x = level * signedUnit (random);

        auto mine = input, theirs = input;
        auto upMine = ours.processSamplesUp (mine.data(), length);
        const float* channels[] = { theirs.data() };
        auto upTheirs = juces.processSamplesUp (juce::dsp::AudioBlock<const float> (channels, 1, length));
        ASSERT_EQ (upMine.getNumSamples(), upTheirs.getNumSamples());

        for (size_t i = 0; i < upMine.getNumSamples(); ++i)
        {
            ASSERT_EQ (upMine.getSample (0, (int) i), upTheirs.getSample (0, (int) i)) << "block " << block << " up " << i;
            // Something in between, as the ladder would put there.
            const auto shaped = std::tanh (3.0f * upTheirs.getSample (0, (int) i));
            upMine.setSample (0, (int) i, shaped);
            upTheirs.setSample (0, (int) i, shaped);
        }

        ours.processSamplesDown (mine.data(), length);
        float* outChannels[] = { theirs.data() };
        juce::dsp::AudioBlock<float> down (outChannels, 1, length);
        juces.processSamplesDown (down);

        for (size_t i = 0; i < length; ++i)
            ASSERT_EQ (mine[i], theirs[i]) << "block " << block << " down " << i;
    }
}
} // namespace
