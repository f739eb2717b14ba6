/*
 * Runs sine tones through the compressor in two situations: one where the level changes by the
 * make-up gain alone, and one where a low threshold and a high ratio hold down a full-scale tone.
 * Parameters are set and settled on the kit before each run, and the same compressor carries its
 * state from one run to the next within a test.
 */
#include "FxTestKit.h"
#include <constants/ParameterIds.h>

#include <engine/fx/Compressor.h>
#include <support/SignalMeasure.h>

#include <gtest/gtest.h>

namespace ids = torvane::parameter::ids;

namespace torvane::test
{
struct CompressorTest : ::testing::Test
{
    FxTestKit kit;
    dsp::Compressor compressor { kit.parameters };

    CompressorTest() { compressor.prepare (kit.spec()); }
};

TEST_F (CompressorTest, BelowTheThresholdOnlyTheMakeUpGainActs)
{
    kit.set (ids::compressor::Threshold, 0.0f);
    kit.set (ids::compressor::Mix, 1.0f);

    // The linear gain is 10 ^ (dB / 20), so 6 dB gives 1.9953 and -10 dB gives 0.3162.
    for (const auto& [decibels, gain] : { std::pair { 6.0f, 1.9952623f }, { -10.0f, 0.3162278f }, { 20.0f, 10.0f } })
    {
        kit.set (ids::compressor::Gain, decibels);
        kit.settle();

        const auto input = makeSine (440.0, kit.sampleRate, 8192, 0.5f);
        auto buffer = FxTestKit::bufferOf (input);
        kit.runSlot (compressor, buffer, true);

        EXPECT_NEAR (compressor.getMakeUpGain(), gain, gain * 1.0e-5f);
        for (int i = 4096; i < 8192; i += 97)
            ASSERT_NEAR (buffer.getSample (1, i), input[static_cast<size_t> (i)] * gain, 1.0e-4f * gain) << decibels;
    }
}

TEST_F (CompressorTest, ALoudToneIsTurnedDownAndMixZeroPassesIt)
{
    kit.set (ids::compressor::Threshold, -30.0f);
    kit.set (ids::compressor::Ratio, 10.0f);
    kit.set (ids::compressor::Attack, 1.0f);
    kit.set (ids::compressor::Mix, 1.0f);
    kit.settle();

    auto loud = FxTestKit::bufferOf (makeSine (440.0, kit.sampleRate, 16384, 1.0f));
    kit.runSlot (compressor, loud, true);
    // The input peaks at 1.0; measuring the second half leaves the attack out.
    EXPECT_LT (peakAbsolute (loud.getReadPointer (0) + 8192, 8192), 0.2);

    kit.set (ids::compressor::Mix, 0.0f);
    kit.settle();
    const auto input = makeSine (440.0, kit.sampleRate, 8192, 1.0f);
    auto passed = FxTestKit::bufferOf (input);
    kit.runSlot (compressor, passed, true);

    // After the mixer's 50 ms ramp to dry.
    for (int i = 2205; i < 8192; ++i)
        ASSERT_EQ (passed.getSample (0, i), input[static_cast<size_t> (i)]) << i;
}
} // namespace torvane::test
