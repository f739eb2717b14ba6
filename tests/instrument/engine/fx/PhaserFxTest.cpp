/*
 * Plays sines and silence through a phaser slot and checks the level that comes out at each
 * frequency and the rate the phaser reports. The fixture prepares the phaser once; each parameter
 * change is then set on the kit and settled before the next run. Nothing resets the phaser between
 * runs, so its state carries over.
 */
#include "FxTestKit.h"
#include <constants/ParameterIds.h>

#include <engine/fx/PhaserFx.h>
#include <support/SignalMeasure.h>

#include <gtest/gtest.h>

namespace ids = torvane::parameter::ids;

namespace torvane::test
{
struct PhaserFxTest : ::testing::Test
{
    FxTestKit kit;
    dsp::PhaserFx phaser { kit.parameters, kit.dawSyncHandler };

    PhaserFxTest() { phaser.prepare (kit.spec()); }

    double gainAt (double frequency)
    {
        // The first 8192 samples are left out of the measurement, which gives the filters time to
        // settle on the new frequency.
        auto buffer = FxTestKit::bufferOf (makeSine (frequency, kit.sampleRate, 16384));
        kit.runSlot (phaser, buffer, true);
        return toneAmplitude (buffer.getReadPointer (0) + 8192, 8192, frequency, kit.sampleRate);
    }
};

TEST_F (PhaserFxTest, MixZeroPassesTheInputAndFullMixCutsNotches)
{
    const auto input = makeSine (700.0, kit.sampleRate, 4096);
    auto buffer = FxTestKit::bufferOf (input);
    kit.runSlot (phaser, buffer, true);

    for (int i = 0; i < 4096; ++i)
        ASSERT_NEAR (buffer.getSample (1, i), input[static_cast<size_t> (i)], i < 2205 ? 1.0e-4f : 0.0f)
            << "dry and wet cross-fade over 50 ms, then the wet path alone";

    kit.set (ids::phaser::Mix, 1.0f);
    kit.settle();

    double lowest = 10.0, highest = 0.0;

    for (double f = 100.0; f < 15000.0; f *= 1.08)
    {
        const auto g = gainAt (f);
        lowest = std::min (lowest, g);
        highest = std::max (highest, g);
    }

    EXPECT_LT (toDecibels (lowest), -20.0) << "a notch";
    EXPECT_GT (toDecibels (highest), 4.0) << "a peak where the phased signal adds";
}

TEST_F (PhaserFxTest, SyncedRateFollowsTheHostTempo)
{
    kit.set (ids::phaser::Sync, 1.0f);
    kit.set (ids::phaser::Rate, 0.6f); // one beat
    kit.settle();

    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    kit.runSlot (phaser, buffer, true);
    // One beat a cycle at 2 Hz is 120 beats a minute, the tempo in force until the handler is told
    // 60 below.
    EXPECT_FLOAT_EQ (phaser.getRate(), 2.0f);

    kit.dawSyncHandler.processHostTempo (60.0);
    kit.runSlot (phaser, buffer, true);
    EXPECT_FLOAT_EQ (phaser.getRate(), 1.0f);

    kit.set (ids::phaser::Sync, 0.0f);
    kit.settle();
    kit.runSlot (phaser, buffer, true);
    // The same 0.6 read as a free rate gives 0.1 + 2.94 = 3.04 Hz.
    EXPECT_NEAR (phaser.getRate(), 0.1f + 4.9f * 0.6f, 1.0e-5f);
}
} // namespace torvane::test
