/*
 * Holds the half-band resampler to JUCE's twofold oversampler, bit for bit, and checks its
 * one-channel path and its reset. The way up turns each input sample into two interleaved stereo
 * frames, four floats, and the way down turns them back into one sample a channel. Both keep
 * filter state from block to block, so two instances are compared only when they have had the same
 * input since they were built or reset.
 */
#include <engine/fx/StereoHalfBand.h>

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace torvane::test
{
namespace
{
    bool sameBits (float a, float b)
    {
        // Bits rather than values: == would take 0.0 and -0.0 for equal, and would fail a NaN
        // against the same NaN.
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }
} // namespace

TEST (StereoHalfBand, DesignsJucesMaximumQualityFirstStage)
{
    dsp::StereoHalfBand halfBand;

    for (const auto* design : { &halfBand.getUpDesign(), &halfBand.getDownDesign() })
    {
        EXPECT_GE (design->directStages, 1);
        EXPECT_LE (design->directStages, dsp::StereoHalfBand::maximumStages);
        // For example 3 and 3 or 4 and 3 pass; 3 and 4 would fail.
        EXPECT_TRUE (design->directStages == design->delayedStages || design->directStages == design->delayedStages + 1);
    }
}

// Up, a chorus-like change of the frames, and down again, against JUCE's oversampler block after block:
// odd block lengths, loud, quiet and near-denormal input (the states' snap to zero), then silence.
TEST (StereoHalfBand, MatchesJucesOversamplingToTheBit)
{
    constexpr int maximumBlock = 300;

    for (const auto scale : { 1.0f, 1.0e-6f, 3.0e-9f })
    {
        SCOPED_TRACE (::testing::Message() << "scale " << scale);
        // Two channels and a factor exponent of 1, so 2 to the power 1, twice the rate; the last
        // argument asks for maximum quality.
        juce::dsp::Oversampling<float> reference (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true);
        reference.initProcessing (maximumBlock);
        reference.reset();
        dsp::StereoHalfBand halfBand;
        std::mt19937 random (7);
        std::uniform_real_distribution<float> sample (-scale, scale);

        juce::AudioBuffer<float> expected (2, maximumBlock), actual (2, maximumBlock);
        std::vector<float> expectedFrames (4 * maximumBlock), actualFrames (4 * maximumBlock);
        auto blockLength = 1;

        for (int blockIndex = 0; blockIndex < 40; ++blockIndex)
        {
            // Runs through 8, 57, 100, 101, 108 and so on; the remainder plus one stays within 1
            // to 300, so no block is empty or longer than the buffers.
            blockLength = blockLength * 7 % maximumBlock + 1;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockLength; ++i)
                    expected.setSample (c, i, blockIndex > 30 ? 0.0f : sample (random));

            // Taken before either side runs, because the way down writes its result over these
            // same buffers.
            actual.makeCopyOf (expected, true);

            // Up: JUCE's frames, interleaved as the chorus interleaves them.
            auto expectedBlock = juce::dsp::AudioBlock<float> (expected).getSubBlock (0, static_cast<size_t> (blockLength));
            // A view of the oversampler's own buffer: what is written to it below is what
            // processSamplesDown reads.
            auto up = reference.processSamplesUp (expectedBlock);

            for (int m = 0; m < 2 * blockLength; ++m)
                for (int c = 0; c < 2; ++c)
                    expectedFrames[static_cast<size_t> (2 * m + c)] = up.getSample (c, m);

            halfBand.up (actual.getReadPointer (0), actual.getReadPointer (1), 2, actualFrames.data(), blockLength);

            for (int f = 0; f < 4 * blockLength; ++f)
                ASSERT_TRUE (sameBits (expectedFrames[static_cast<size_t> (f)], actualFrames[static_cast<size_t> (f)]))
                    << "block " << blockIndex << " frame float " << f;

            // A change the down path must follow: the channels crossed and scaled.
            for (int m = 0; m < 2 * blockLength; ++m)
            {
                const auto k = static_cast<size_t> (2 * m);
                // Both are read before either is written, since the first write replaces the left
                // value.
                const auto left = expectedFrames[k], right = expectedFrames[k + 1];
                expectedFrames[k] = actualFrames[k] = 0.5f * right - left;
                expectedFrames[k + 1] = actualFrames[k + 1] = 0.25f * left + right;
                up.setSample (0, m, expectedFrames[k]);
                up.setSample (1, m, expectedFrames[k + 1]);
            }

            reference.processSamplesDown (expectedBlock);
            halfBand.down (actualFrames.data(), actual.getWritePointer (0), actual.getWritePointer (1), 2, blockLength);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockLength; ++i)
                    ASSERT_TRUE (sameBits (expected.getSample (c, i), actual.getSample (c, i)))
                        << "block " << blockIndex << " channel " << c << " sample " << i;
        }
    }
}

// One channel is heard on both sides: the frames and the result are those of a stereo signal with the
// channel on both sides (JUCE's oversampler would hand the second side whatever its buffer last held).
TEST (StereoHalfBand, OneChannelRunsAsTheSameSignalOnBothSides)
{
    dsp::StereoHalfBand mono, stereo;
    std::mt19937 random (3);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    for (int blockIndex = 0; blockIndex < 8; ++blockIndex)
    {
        // From 37 to 387 samples in steps of 50, with the filter states carried over.
        const auto length = 37 + 50 * blockIndex;
        std::vector<float> channel (static_cast<size_t> (length)), monoFrames (4 * channel.size()),
            stereoFrames (4 * channel.size());

        for (auto& x : channel)
            x = sample (random);

        auto left = channel, right = channel;
        mono.up (channel.data(), nullptr, 1, monoFrames.data(), length);
        stereo.up (left.data(), right.data(), 2, stereoFrames.data(), length);
        ASSERT_EQ (monoFrames, stereoFrames);

        mono.down (monoFrames.data(), channel.data(), nullptr, 1, length);
        stereo.down (stereoFrames.data(), left.data(), right.data(), 2, length);
        ASSERT_EQ (channel, left);
    }
}

TEST (StereoHalfBand, ResetClearsEveryState)
{
    dsp::StereoHalfBand halfBand, fresh;
    std::vector<float> left (64, 0.7f), right (64, -0.3f), frames (256), freshFrames (256);
    halfBand.up (left.data(), right.data(), 2, frames.data(), 64);
    halfBand.down (frames.data(), left.data(), right.data(), 2, 64);
    halfBand.reset();

    std::fill (left.begin(), left.end(), 0.25f);
    // Copied so that both instances get the same input; the right side still holds what the first
    // pass down left in it.
    auto freshLeft = left, freshRight = right;
    halfBand.up (left.data(), right.data(), 2, frames.data(), 64);
    fresh.up (freshLeft.data(), freshRight.data(), 2, freshFrames.data(), 64);
    // Equal frames here mean that both down paths are fed alike, so a difference after them can
    // only come from the down states.
    EXPECT_EQ (frames, freshFrames);

    halfBand.down (frames.data(), left.data(), right.data(), 2, 64);
    fresh.down (freshFrames.data(), freshLeft.data(), freshRight.data(), 2, 64);
    EXPECT_EQ (left, freshLeft);
    EXPECT_EQ (right, freshRight);
}
} // namespace torvane::test
