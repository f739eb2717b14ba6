#include <dsp/DawSyncHandler.h>
#include <dsp/ResponseCurves.h>
#include <engine/LFO.h>

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using torvane::dsp::DawSyncHandler;
using torvane::dsp::LFO;

constexpr int blockSize = 32;

/** Renders the LFO in blocks as the layer does and returns every value. */
std::vector<float> render (LFO& lfo, int total)
{
    std::vector<float> result;
    result.reserve (static_cast<size_t> (total));

    for (int done = 0; done < total; done += blockSize)
    {
        const auto n = std::min (blockSize, total - done);
        lfo.process (n);
        result.insert (result.end(), lfo.getOutput(), lfo.getOutput() + n);
    }

    return result;
}

/** Sample distance between the last two upward crossings of the level. */
int periodFromRisingEdges (const std::vector<float>& values, float level)
{
    std::vector<int> edges;

    for (size_t i = 1; i < values.size(); ++i)
        if (values[i - 1] < level && values[i] >= level)
            edges.push_back (static_cast<int> (i));

    return edges.size() >= 2 ? edges.back() - edges[edges.size() - 2] : -1;
}

struct SyncCase
{
    float sampleRate;
    float rate;
    float beats;
};

std::string syncCaseName (const testing::TestParamInfo<SyncCase>& info)
{
    return std::to_string (static_cast<int> (info.param.sampleRate)) + "Hz_rate"
        + std::to_string (static_cast<int> (info.param.rate * 1000.0f)) + "permille";
}

class LFOSynced : public testing::TestWithParam<SyncCase>
{
};

TEST_P (LFOSynced, PeriodFollowsTheBeatDivisionAt120Bpm)
{
    const auto [sampleRate, rate, beats] = GetParam();
    DawSyncHandler handler;
    LFO lfo (handler);
    lfo.setSync (true);
    lfo.setRate (rate, false);
    lfo.setSquare (true);
    lfo.prepare (sampleRate, blockSize);

    const auto expected = std::round (0.5f * beats * sampleRate);
    EXPECT_FLOAT_EQ (lfo.getPeriod(), expected);

    // Measured on the rendered square: the smoothing delays both edges alike. The phase is single
    // precision over 0..65536, so small increments of long cycles round by up to a few tenths of a per cent.
    const auto values = render (lfo, static_cast<int> (expected) * 3 + blockSize);
    EXPECT_NEAR (periodFromRisingEdges (values, 1.0f), expected, std::max (1.0f, expected * 3e-3f));
}

INSTANTIATE_TEST_SUITE_P (Divisions, LFOSynced,
                          testing::Values (SyncCase { 48000.0f, 1.0f, 0.125f }, // 3000 samples
                                           SyncCase { 44100.0f, 1.0f, 0.125f },
                                           SyncCase { 96000.0f, 0.5f, 0.75f }, // index ceil(8.5) = 9
                                           SyncCase { 48000.0f, 1.0f / 17.0f, 8.0f }, SyncCase { 44100.0f, 0.001f, 8.0f }),
                          syncCaseName);

TEST (LFO, RateZeroSyncedIsSixteenBeatsAndNegativeRatesStayInTheTable)
{
    DawSyncHandler handler;
    LFO lfo (handler);
    lfo.setSync (true);
    lfo.prepare (48000.0f, blockSize);

    lfo.setRate (0.0f, true);
    EXPECT_FLOAT_EQ (lfo.getPeriod(), 16.0f * 0.5f * 48000.0f);

    // A modulation sum can push the rates below 0: the rate is clamped, and the sample-and-hold rate
    // (which is not) must not index before the division list.
    lfo.setRate (-0.7f, false);
    EXPECT_FLOAT_EQ (lfo.getPeriod(), 16.0f * 0.5f * 48000.0f);
    lfo.setSampleHoldRate (-3.0f, false);
    EXPECT_FLOAT_EQ (lfo.getSampleHoldPeriod(), 16.0f * 0.5f * 48000.0f);
    lfo.setSampleHoldRate (5.0f, false);
    EXPECT_FLOAT_EQ (lfo.getSampleHoldPeriod(), 0.125f * 0.5f * 48000.0f);
    lfo.setSampleHoldRate (std::numeric_limits<float>::quiet_NaN(), false);
    EXPECT_FLOAT_EQ (lfo.getSampleHoldPeriod(), 16.0f * 0.5f * 48000.0f);
}

TEST (LFO, FreeRateFollowsTheRateCurve)
{
    DawSyncHandler handler;
    LFO lfo (handler);
    lfo.prepare (48000.0f, blockSize);

    lfo.setRate (0.0f, true);
    EXPECT_NEAR (lfo.getPeriod(), 48000.0f / 0.04762f, 1.0f);

    // From 120/127 up the curve is flat at 28 Hz (within the resolution of its sampled table).
    lfo.setRate (120.0f / 127.0f, false);
    EXPECT_NEAR (lfo.getPeriod(), 48000.0f / 28.0f, 48000.0f / 28.0f * 2e-3f);
    lfo.setRate (1.0f, false);
    EXPECT_NEAR (lfo.getPeriod(), 48000.0f / 28.0f, 0.01f);

    lfo.setRate (0.5f, false);
    const auto period = 48000.0f / torvane::dsp::lfoRateDenormLookup (63.5f);
    EXPECT_FLOAT_EQ (lfo.getPeriod(), period);

    lfo.setTriangle (true);
    const auto values = render (lfo, static_cast<int> (period * 3));
    // The single-precision phase drifts by a few hundredths of a per cent over long cycles.
    EXPECT_NEAR (periodFromRisingEdges (values, 0.0f), period, period * 5e-4);
}

TEST (LFO, TempoChangesAndSyncSwitchRecomputeBothPeriods)
{
    DawSyncHandler handler;
    LFO lfo (handler);
    lfo.prepare (48000.0f, blockSize);
    lfo.setRate (1.0f, true);
    lfo.setSampleHoldRate (0.0f, true);

    const auto freePeriod = lfo.getPeriod();
    lfo.setSync (true);
    EXPECT_FLOAT_EQ (lfo.getPeriod(), 3000.0f);
    EXPECT_FLOAT_EQ (lfo.getSampleHoldPeriod(), 384000.0f);

    handler.processHostTempo (60.0);
    EXPECT_FLOAT_EQ (lfo.getPeriod(), 6000.0f);
    EXPECT_FLOAT_EQ (lfo.getSampleHoldPeriod(), 768000.0f);

    lfo.setSync (false);
    EXPECT_FLOAT_EQ (lfo.getPeriod(), freePeriod);
}

TEST (LFO, WaveformsAddUpAndSettleThroughTheSmoothing)
{
    DawSyncHandler handler;
    LFO lfo (handler);
    lfo.prepare (48000.0f, blockSize);
    lfo.setRate (0.8f, true);

    // The square is high in the first half of the cycle, where the rising saw is low: their sum runs
    // from 2 to 3 and then from 1 to 2 (never up to 4).
    lfo.setSawtoothMode (LFO::sawtoothUp);
    lfo.setSquare (true);
    auto values = render (lfo, 48000);
    const auto [low, high] = std::minmax_element (values.begin() + 1000, values.end());
    EXPECT_NEAR (*low, 1.0f, 0.05f);
    EXPECT_LT (*high, 3.0f);
    EXPECT_GT (*high, 2.95f);

    // No waveform: the output settles at 0.
    lfo.setSawtoothMode (LFO::sawtoothOff);
    lfo.setSquare (false);
    values = render (lfo, 2000);
    EXPECT_NEAR (values.back(), 0.0f, 1e-6f);

    // Sawtooth down runs from 1 towards -1.
    lfo.setSawtoothMode (LFO::sawtoothDown);
    values = render (lfo, 48000);
    const auto [downLow, downHigh] = std::minmax_element (values.begin() + 1000, values.end());
    EXPECT_LT (*downLow, -0.8f);
    EXPECT_GT (*downHigh, 0.8f);
}

TEST (LFO, SampleAndHoldHoldsForItsPeriod)
{
    DawSyncHandler handler;
    LFO lfo (handler);
    lfo.setSync (true);
    lfo.prepare (48000.0f, blockSize);
    lfo.setRate (0.9f, true); // 1/6 beat: 4000 samples
    lfo.setSampleHoldRate (1.0f, true); // 1/8 beat: 3000 samples
    lfo.setTriangle (true);
    lfo.setSampleAndHold (true);

    const auto values = render (lfo, 3000 * 10);
    std::vector<int> changes;

    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] != values[i - 1])
            changes.push_back (static_cast<int> (i));

    ASSERT_GE (changes.size(), 5u);

    for (size_t i = 1; i < changes.size(); ++i)
        EXPECT_NEAR (changes[i] - changes[i - 1], 3000, 1);
}

TEST (LFO, ProcessingAllocatesNothing)
{
    DawSyncHandler handler;
    LFO lfo (handler);
    lfo.prepare (44100.0f, blockSize);
    lfo.setTriangle (true);

    torvane::test::ScopedAllocationCounter counter;

    for (int block = 0; block < 100; ++block)
    {
        lfo.setRate (block / 100.0f, false);
        lfo.setSampleHoldRate (block / 50.0f, false);
        lfo.process (blockSize);
    }

    EXPECT_EQ (counter.getCount(), 0u);
}
} // namespace
