/*
 * Checks the tremolo's period formula and the gain it applies. The audio tests play a constant 1
 * through the slot, so the output is the gain curve itself, and both swing tests skip the first
 * 4410 samples, which covers the 50 ms cross-fade from dry to wet. Parameters are set and settled
 * before the run.
 */
#include "FxTestKit.h"
#include <constants/ParameterIds.h>

#include <engine/fx/Tremolo.h>
#include <support/SignalMeasure.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace ids = torvane::parameter::ids;

namespace torvane::test
{
TEST (TremoloRateTest, FreeAndSyncedPeriods)
{
    // Free periods run from 10 s to 0.1 s. At 120 beats a minute a beat lasts 0.5 s, so the synced
    // ones are 32 beats, an eighth of a beat and 4/3 of a beat.
    EXPECT_NEAR (dsp::Tremolo::periodFor (0.0f, false, 120.0), 10.0f, 1.0e-4f);
    EXPECT_NEAR (dsp::Tremolo::periodFor (1.0f, false, 120.0), 0.1f, 1.0e-6f);
    EXPECT_NEAR (dsp::Tremolo::periodFor (0.0f, true, 120.0), 16.0f, 1.0e-5f);
    EXPECT_NEAR (dsp::Tremolo::periodFor (1.0f, true, 120.0), 0.0625f, 1.0e-6f);
    EXPECT_NEAR (dsp::Tremolo::periodFor (0.49746835f, true, 120.0), 2.0f / 3.0f, 1.0e-5f);
}

struct TremoloTest : ::testing::Test
{
    FxTestKit kit;
    dsp::Tremolo tremolo { kit.parameters, kit.dawSyncHandler };

    TremoloTest() { tremolo.prepare (kit.spec()); }

    juce::AudioBuffer<float> runOnOnes (int numSamples)
    {
        auto buffer = FxTestKit::bufferOf (std::vector<float> (static_cast<size_t> (numSamples), 1.0f));
        kit.runSlot (tremolo, buffer, true);
        return buffer;
    }
};

TEST_F (TremoloTest, DepthZeroLeavesTheSignalAlone)
{
    const auto out = runOnOnes (8192);
    for (int i = 0; i < 8192; ++i)
        ASSERT_NEAR (out.getSample (0, i), 1.0f, i < 2205 ? 1.0e-4f : 0.0f)
            << "dry and wet cross-fade over 50 ms, then the wet path alone";
}

TEST_F (TremoloTest, FullSquareDepthSwingsTheGainBetweenOneAndZero)
{
    kit.set (ids::tremolo::Depth, 1.0f);
    kit.set (ids::tremolo::Waveform, 4.0f);
    kit.set (ids::tremolo::Rate, 1.0f); // 10 Hz
    kit.settle();

    const auto out = runOnOnes (44100);
    const auto* left = out.getReadPointer (0) + 4410;
    // At 10 Hz a cycle is 4410 samples: one is skipped, and the 39690 left hold the nine counted
    // below.
    const auto [lowest, highest] = std::minmax_element (left, left + 39690);
    EXPECT_LT (*lowest, 0.001f);
    EXPECT_GT (*highest, 0.999f);
    std::vector<float> centred (left, left + 39690);
    for (auto& x : centred)
        x -= 0.5f;
    EXPECT_EQ (countRisingZeroCrossings (centred.data(), 39690), 9) << "ten cycles a second";
}

TEST_F (TremoloTest, HalfAPhaseOffsetMovesTheChannelsAgainstEachOther)
{
    kit.set (ids::tremolo::Depth, 1.0f);
    kit.set (ids::tremolo::Rate, 1.0f);
    kit.set (ids::tremolo::Phase, 0.5f);
    kit.settle();

    const auto out = runOnOnes (44100);
    double correlation = 0.0;

    // Taken about the midpoint 0.5, so channels on opposite sides of it add negative products.
    for (int i = 4410; i < 44100; ++i)
        correlation += (out.getSample (0, i) - 0.5) * (out.getSample (1, i) - 0.5);

    EXPECT_LT (correlation, 0.0);

    for (int i = 4410; i < 44100; i += 37)
        ASSERT_NEAR (out.getSample (0, i) + out.getSample (1, i), 1.0f, 0.01f) << "sine halves mirror each other";
}
} // namespace torvane::test
