#include <engine/ReferenceTone.h>

#include "support/AllocationCounter.h"
#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

double frequencyFromZeroCrossings (const std::vector<float>& signal, double rate)
{
    return torvane::test::pitchByZeroCrossings (signal.data(), static_cast<int> (signal.size()), rate);
}

/** A provider with the tone switched on and delivered, as the processor's first block would. */
struct ToneFixture : ::testing::Test
{
    GlobalTuningProvider provider;
    torvane::dsp::ReferenceTone tone { provider };
    juce::AudioBuffer<float> buffer { 2, blockSize };

    void SetUp() override
    {
        tone.prepare (sampleRate);
        provider.setReferenceToneOn (true);
        provider.deliverPendingChange();
    }

    /** Renders `seconds` of tone in blocks; returns the left channel and checks the right equals it. */
    std::vector<float> renderSeconds (double seconds)
    {
        std::vector<float> left;
        const auto blocks = static_cast<int> (std::lround (seconds * sampleRate / blockSize));
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            tone.render (buffer, blockSize);
            for (int i = 0; i < blockSize; ++i)
            {
                EXPECT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
                left.push_back (buffer.getSample (0, i));
            }
        }
        return left;
    }
};

TEST_F (ToneFixture, SoundsAtPeakHalfAnd440Hz)
{
    const auto signal = renderSeconds (2.0);
    const auto [lowest, highest] = std::minmax_element (signal.begin(), signal.end());

    EXPECT_NEAR (*highest, 0.5f, 1.0e-3f);
    EXPECT_NEAR (*lowest, -0.5f, 1.0e-3f);
    EXPECT_LE (*highest, 0.5f);
    EXPECT_NEAR (frequencyFromZeroCrossings (signal, sampleRate), 440.0, 0.05);
}

TEST_F (ToneFixture, FollowsTheTuningAtTheNextBlockWithoutAPhaseJump)
{
    renderSeconds (0.1);
    const auto lastBefore = buffer.getSample (0, blockSize - 1);

    provider.setFrequency (442.0f);
    buffer.clear();
    tone.render (buffer, blockSize);
    EXPECT_NEAR (buffer.getSample (0, 0) - lastBefore, buffer.getSample (0, 1) - buffer.getSample (0, 0), 1.0e-3f)
        << "no delivery yet: the tone runs on unchanged";

    provider.deliverPendingChange();
    EXPECT_FLOAT_EQ (tone.getFrequency(), 442.0f);

    const auto lastAtOldPitch = buffer.getSample (0, blockSize - 1);
    buffer.clear();
    tone.render (buffer, blockSize);
    // One step of a 442 Hz triangle at peak 0.5 moves at most 4 x 0.5 x 442 / 48000 per sample.
    EXPECT_LE (std::abs (buffer.getSample (0, 0) - lastAtOldPitch), 4.0f * 0.5f * 442.0f / 48000.0f + 1.0e-4f);

    EXPECT_NEAR (frequencyFromZeroCrossings (renderSeconds (2.0), sampleRate), 442.0, 0.05);
}

TEST_F (ToneFixture, KeepsItsFrequencyAtANewSampleRate)
{
    tone.prepare (96000.0);
    std::vector<float> signal;
    juce::AudioBuffer<float> mono (1, 960);
    for (int b = 0; b < 200; ++b)
    {
        mono.clear();
        tone.render (mono, 960);
        signal.insert (signal.end(), mono.getReadPointer (0), mono.getReadPointer (0) + 960);
    }
    EXPECT_NEAR (frequencyFromZeroCrossings (signal, 96000.0), 440.0, 0.05);
}

TEST_F (ToneFixture, OffLeavesTheOutputUntouched)
{
    provider.setReferenceToneOn (false);
    provider.deliverPendingChange();
    EXPECT_FALSE (tone.isOn());

    juce::Random random (7);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);

    juce::AudioBuffer<float> copy (buffer);
    tone.render (buffer, blockSize);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (c), copy.getReadPointer (c), sizeof (float) * blockSize), 0);
}

TEST_F (ToneFixture, AddsToWhatTheBufferHolds)
{
    buffer.clear();
    tone.render (buffer, blockSize);
    juce::AudioBuffer<float> toneOnly (buffer);

    // Same phase again: a second tone starting from scratch renders the same first block.
    GlobalTuningProvider otherProvider;
    otherProvider.setReferenceToneOn (true);
    torvane::dsp::ReferenceTone second (otherProvider);
    second.prepare (sampleRate);
    otherProvider.deliverPendingChange();

    buffer.clear();
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, blockSize);
    second.render (buffer, blockSize);
    for (int i = 0; i < blockSize; ++i)
        EXPECT_FLOAT_EQ (buffer.getSample (1, i), 0.25f + toneOnly.getSample (1, i));
}

TEST (ReferenceTone, IsOffInANewInstanceAndLeavesTheProviderWhenDestroyed)
{
    GlobalTuningProvider provider;
    provider.setFrequency (441.0f);
    {
        torvane::dsp::ReferenceTone tone (provider);
        EXPECT_FALSE (tone.isOn());
        EXPECT_EQ (tone.getFrequency(), 441.0f) << "applies the provider's tuning at construction";
        EXPECT_EQ (tone.getRegistrationCount(), 1);
    }
    provider.setReferenceToneOn (true);
    EXPECT_TRUE (provider.deliverPendingChange()); // would call a destroyed listener if it had stayed
}

TEST_F (ToneFixture, RendersWithoutAllocatingAndWithoutChannels)
{
    juce::AudioBuffer<float> none (0, blockSize);
    torvane::test::ScopedAllocationCounter allocations;
    tone.render (buffer, blockSize);
    tone.render (none, blockSize);
    provider.setFrequency (445.0f);
    provider.deliverPendingChange();
    tone.render (buffer, blockSize);
    EXPECT_EQ (allocations.getCount(), 0u);
}
} // namespace
