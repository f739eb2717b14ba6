/*
 * Checks the gains of a dry/wet mixer by making the dry gain readable as the signal itself. A test
 * prepares the mixer, sets the wet proportion and calls update to start the ramp; mixing blocks
 * then carries it forward until hasSettled turns true.
 */
#include <engine/fx/BypassMixer.h>

#include <gtest/gtest.h>

namespace
{
/** Mixes a dry signal of ones with a wet signal of zeros, so the output is the dry gain itself. */
std::vector<float> dryGainOver (BypassMixer<float>& mixer, int numSamples, int blockSize)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int start = 0; start < numSamples; start += blockSize)
    {
        // The last block may be short: 2305 samples in blocks of 32 leave one.
        const auto n = std::min (blockSize, numSamples - start);
        juce::dsp::AudioBlock<float> block = juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, static_cast<size_t> (n));
        block.fill (1.0f);
        // Dry samples must be pushed before the fill with zeros, because the wet signal takes over
        // the same memory.
        mixer.pushDrySamples (block);
        block.fill (0.0f);
        mixer.mixWetSamples (block);

        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
            out.push_back (buffer.getSample (0, i));
        }
    }

    return out;
}
} // namespace

TEST (BypassMixerTest, SwitchingOnRampsTheDryGainDownLinearlyOver50Milliseconds)
{
    BypassMixer<float> mixer (0);
    mixer.prepare ({ 44100.0, 32, 2 });
    EXPECT_TRUE (mixer.hasSettled());

    mixer.setWetMixProportion (1.0f);
    mixer.update();
    EXPECT_FALSE (mixer.hasSettled());

    constexpr int rampSamples = 2205; // 50 ms at 44.1 kHz
    const auto out = dryGainOver (mixer, rampSamples + 100, 32);

    // The first sample has already taken one step, 1 - 1/2205, so sample 2204 is the one that
    // reaches zero.
    for (int i = 0; i < rampSamples; ++i)
        ASSERT_NEAR (out[static_cast<size_t> (i)], 1.0f - static_cast<float> (i + 1) / rampSamples, 1.0e-4f) << i;

    for (int i = rampSamples; i < rampSamples + 100; ++i)
        ASSERT_EQ (out[static_cast<size_t> (i)], 0.0f);

    EXPECT_TRUE (mixer.hasSettled());
}

TEST (BypassMixerTest, TheWetShareIsClampedAndTheLinearRuleSplitsItExactly)
{
    BypassMixer<float> mixer (0);
    mixer.prepare ({ 48000.0, 32, 2 });
    mixer.setWetMixProportion (3.0f);
    EXPECT_EQ (mixer.getWetMixProportion(), 1.0f);

    mixer.setWetMixProportion (0.25f);
    mixer.update();
    // Takes both gains straight to their targets, so the current values can be read without
    // rendering the ramp.
    mixer.reset();
    EXPECT_EQ (mixer.getDryGain().getCurrentValue(), 0.75f);
    EXPECT_EQ (mixer.getWetGain().getCurrentValue(), 0.25f);
    EXPECT_EQ (mixer.getDryGain().getTargetValue() + mixer.getWetGain().getTargetValue(), 1.0f);
}
