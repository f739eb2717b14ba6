/*
 * Tests how a float parameter glides to a new value instead of jumping. A host change queues the
 * parameter; each sub-block then ticks it, moves a normalised ramp on by that many samples,
 * converts the point to the real range for the engine and queues the parameter again until the
 * target is reached. A ramp lasts 50 ms, so its length in samples follows the sample rate given at
 * prepare. The tests cover arrival, ramps restarted or ended midway, the reset at prepare and
 * input that is not finite.
 */
#include <parameters/ParameterFloat.h>

#include <support/ParameterDrainHarness.h>
#include <support/TestProcessor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct RampFixture
{
    explicit RampFixture (juce::NormalisableRange<float> range = { 0.0f, 1.0f }, float defaultValue = 0.0f)
        : parameter (processor.add<torvane::ParameterFloat> ("Cutoff", "Cutoff", range, defaultValue))
    {
    }

    /** Prepares, applies the initial queue entry, then changes the host value. */
    void startRamp (double sampleRate, int blockSize, float normalisedTarget)
    {
        harness.prepareToPlay (sampleRate, blockSize);
        harness.processSubBlock();
        parameter.setValueNotifyingHost (normalisedTarget);
    }

    bool isQueued() const { return harness.queue.isQueued (parameter.getIndex()); }

    torvane::test::TestProcessor processor;
    torvane::ParameterFloat& parameter;
    // Declared after the parameter, which is therefore already in the processor when the harness
    // is built.
    torvane::test::ParameterDrainHarness harness { processor };
};
} // namespace

TEST (ParameterFloat, RampArrivesAfterExactlyFiftyMillisecondsOfSamples)
{
    struct Case
    {
        double sampleRate;
        int subBlockSize;
        int rampLength;
        // Ramp length divided by sub-block size, rounded up: 2400 samples in steps of 7 give 342
        // full steps with 6 samples left over, hence 343.
        int ticksToArrive;
    };

    // 48 kHz: 2400 samples = 75 sub-blocks of 32; 44.1 kHz: 2205 samples, the 69th sub-block of 32
    // holds the last 29; with 1-sample sub-blocks the ramp takes exactly its length.
    for (const auto& c : { Case { 48000.0, 32, 2400, 75 }, Case { 44100.0, 32, 2205, 69 }, Case { 44100.0, 1, 2205, 2205 },
                           Case { 48000.0, 7, 2400, 343 } })
    {
        RampFixture fixture;
        fixture.startRamp (c.sampleRate, c.subBlockSize, 1.0f);
        ASSERT_EQ (fixture.parameter.getRampLength(), c.rampLength);

        fixture.harness.processSubBlock();
        EXPECT_NEAR (fixture.parameter.getEngineValue(), static_cast<float> (c.subBlockSize) / static_cast<float> (c.rampLength),
                     1.0e-6f)
            << "the tick that takes up the change already moves by one sub-block";

        // Starts at 2 because one tick has already run, and stops one short of arrival: for 75
        // ticks, 74 have run when the loop ends.
        for (int tick = 2; tick < c.ticksToArrive; ++tick)
            fixture.harness.processSubBlock();

        EXPECT_LT (fixture.parameter.getEngineValue(), 1.0f) << c.sampleRate << " Hz, sub-block " << c.subBlockSize;
        EXPECT_TRUE (fixture.isQueued());

        fixture.harness.processSubBlock();
        // Compared exactly, because the last tick must land on the target itself, with no rounding
        // left over from the many small steps.
        EXPECT_EQ (fixture.parameter.getEngineValue(), 1.0f) << c.sampleRate << " Hz, sub-block " << c.subBlockSize;
        EXPECT_EQ (fixture.parameter.getCurrentValue(), 1.0f);
        EXPECT_FALSE (fixture.isQueued()) << "a finished ramp leaves the queue";
    }
}

TEST (ParameterFloat, RampShorterThanASubBlockJumps)
{
    for (double sampleRate : { 500.0, 10.0 }) // 25 samples, and none at all below 20 Hz
    {
        RampFixture fixture;
        fixture.startRamp (sampleRate, 32, 0.6f);
        // One tick covers 32 samples, more than the ramp has, so it must stop at the target and
        // not run past it.
        fixture.harness.processSubBlock();

        EXPECT_FLOAT_EQ (fixture.parameter.getEngineValue(), 0.6f) << sampleRate;
        EXPECT_FALSE (fixture.isQueued()) << sampleRate;
    }
}

TEST (ParameterFloat, ChangeWithinFloatEpsilonStartsNoRamp)
{
    RampFixture fixture ({ 0.0f, 1.0f }, 0.5f);
    // The next float above 0.5 is about 6e-8 away, less than the float epsilon of about 1.2e-7, so
    // it counts as no change.
    fixture.startRamp (48000.0, 32, std::nextafter (0.5f, 1.0f));
    fixture.harness.processSubBlock();

    EXPECT_EQ (fixture.parameter.getRampRemaining(), 0);
    EXPECT_FALSE (fixture.isQueued());
}

TEST (ParameterFloat, ChangeMidRampRestartsAFullRampFromThePointReached)
{
    RampFixture fixture;
    fixture.startRamp (48000.0, 32, 1.0f);

    for (int tick = 0; tick < 10; ++tick)
        fixture.harness.processSubBlock();

    const auto reached = fixture.parameter.getRampValue();
    // Ten ticks of 32 samples are 320 of 2400, about 0.133.
    EXPECT_NEAR (reached, 320.0f / 2400.0f, 1.0e-6f);

    fixture.parameter.setValueNotifyingHost (0.0f);
    fixture.harness.processSubBlock();

    // The new ramp gets the full 2400 samples, not the 2080 left of the old one, and the tick that
    // takes up the change has already used 32.
    EXPECT_EQ (fixture.parameter.getRampRemaining(), 2400 - 32);
    // The way back to 0 is about 0.1333 long, so one tick takes off 32/2400 of it, about 0.0018,
    // which leaves about 0.1316.
    EXPECT_NEAR (fixture.parameter.getRampValue(), reached - 32.0f * reached / 2400.0f, 1.0e-6f);
}

// A change back to exactly the point a ramp had reached used to leave the parameter re-queuing
// itself in every sub-block with nothing left to do.
TEST (ParameterFloat, ChangeToThePointReachedEndsTheRamp)
{
    RampFixture fixture;
    fixture.startRamp (48000.0, 32, 1.0f);

    for (int tick = 0; tick < 5; ++tick)
        fixture.harness.processSubBlock();

    const auto reached = fixture.parameter.getRampValue();
    // Handed straight to the callback so that the exact float arrives, with no range conversion on
    // the way that could alter its last bits.
    fixture.parameter.parameterValueChanged (0, reached);
    fixture.harness.processSubBlock();

    EXPECT_EQ (fixture.parameter.getRampValue(), reached);
    EXPECT_EQ (fixture.parameter.getRampRemaining(), 0);
    EXPECT_FALSE (fixture.isQueued());
}

TEST (ParameterFloat, RampIsLinearInTheNormalisedDomain)
{
    // A skewed range: the engine sees the real value of the normalised ramp point.
    RampFixture fixture ({ 20.0f, 20000.0f, 0.0f, 0.25f }, 20.0f);
    fixture.startRamp (48000.0, 32, 1.0f);

    for (int tick = 0; tick < 37; ++tick)
        fixture.harness.processSubBlock();

    const auto normalised = fixture.parameter.getRampValue();
    // 37 ticks of 32 samples are 1184 of 2400, about 0.493.
    EXPECT_NEAR (normalised, 37.0f * 32.0f / 2400.0f, 1.0e-5f);
    // With a skew of 0.25 JUCE raises the proportion to the fourth power, so 0.493 is about 1200
    // in this range. A ramp in real values would be near 9900 by now.
    EXPECT_FLOAT_EQ (fixture.parameter.getEngineValue(), fixture.parameter.convertFrom0to1 (normalised));
}

TEST (ParameterFloat, PrepareResetsTheRampToTheStoredValue)
{
    RampFixture fixture;
    fixture.startRamp (48000.0, 32, 1.0f);
    // Leaves the ramp at about 0.013 with a target of 1, so that prepare has an unfinished ramp to
    // discard.
    fixture.harness.processSubBlock();

    fixture.harness.prepareToPlay (44100.0, 32);
    EXPECT_EQ (fixture.parameter.getRampRemaining(), 0);
    // Prepare jumps to the stored value of 1.0; the point reached under the old sample rate is
    // dropped.
    EXPECT_EQ (fixture.parameter.getRampValue(), 1.0f);
    EXPECT_EQ (fixture.parameter.getRampLength(), 2205);
    EXPECT_EQ (fixture.parameter.getSampleRate(), 44100.0f);
}

// A NaN or infinity must never reach the engine, whichever way it arrives.
TEST (ParameterFloat, NonFiniteValuesNeverReachTheEngine)
{
    RampFixture fixture ({ 0.0f, 1.0f }, 0.25f);
    fixture.harness.prepareToPlay (48000.0, 32);
    fixture.harness.processSubBlock();

    for (auto value : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        fixture.parameter.setValueNotifyingHost (value);
        // The callback can be reached without the setter, so both ways in are tried, and neither
        // may queue the parameter.
        fixture.parameter.parameterValueChanged (0, value);
        EXPECT_FALSE (fixture.isQueued());
    }

    // Typed text is a third way in; its result must leave the stored 0.25 in place.
    fixture.parameter.setValueNotifyingHost (fixture.parameter.getValueForText ("nan"));
    // 4800 samples are 100 ms at 48 kHz, twice the ramp length, so a ramp started by mistake would
    // have finished and would show in the value.
    fixture.harness.processBlock (4800);

    EXPECT_EQ (fixture.parameter.getEngineValue(), 0.25f);
    EXPECT_EQ (fixture.parameter.get(), 0.25f);
}

TEST (ParameterFloat, UnregisteredParameterStoresButQueuesNothing)
{
    torvane::ParameterFloat parameter ("Free", "Free", { 0.0f, 1.0f }, 0.0f);
    // This parameter belongs to no queue, so there is nothing to mark; the value must be stored
    // all the same.
    parameter.setValueNotifyingHost (0.5f);

    EXPECT_EQ (parameter.getOwner(), nullptr);
    EXPECT_FLOAT_EQ (parameter.get(), 0.5f);
    EXPECT_EQ (parameter.getParameterID(), "Free");
    EXPECT_EQ (parameter.getVersionHint(), 1);
}
