/*
 * Checks a stereo delay by where echoes of an impulse land and by the state of its two lines.
 * Tests set and settle parameters on the kit, call prepare, then push buffers through run, which
 * feeds the delay one sub-block at a time. Settings changed after prepare reach the lines through
 * further runs, while a tempo change arrives through the sync handler.
 */
#include "FxTestKit.h"
#include <constants/ParameterIds.h>

#include <engine/fx/Delay.h>
#include <support/SignalMeasure.h>

#include <gtest/gtest.h>

namespace ids = torvane::parameter::ids;

namespace torvane::test
{
struct DelayTest : ::testing::Test
{
    explicit DelayTest (double sampleRate = 44100.0) : kit (sampleRate) {}

    void prepare() { delay.prepare (kit.spec()); }

    void run (juce::AudioBuffer<float>& buffer, bool on = true)
    {
        kit.forEachSubBlock (buffer,
                             [&] (juce::dsp::AudioBlock<float>&, int start, int length)
                             { delay.process (buffer, start, length, on ? 1.0f : 0.0f); });
    }

    /** Index of the first sample after the impulse at 0 that rises above the level; -1 when none. */
    static int firstEcho (const juce::AudioBuffer<float>& buffer, int channel, float level = 0.05f)
    {
        for (int i = 1; i < buffer.getNumSamples(); ++i)
            if (std::abs (buffer.getSample (channel, i)) > level)
                return i;

        return -1;
    }

    // Must stay ahead of delay: members are built in order of declaration, and delay is
    // constructed from the kit's parameters and sync handler.
    FxTestKit kit;
    dsp::Delay delay { kit.parameters, kit.dawSyncHandler };
};

TEST_F (DelayTest, AnImpulseEchoesAfterAnEighthOfASecond)
{
    kit.set (ids::delay::Level, 1.0f);
    kit.settle();
    prepare();

    auto buffer = FxTestKit::impulse (8000);
    run (buffer);
    // An eighth of a second is 5512.5 samples at 44.1 kHz, and the half sample is dropped.
    EXPECT_EQ (firstEcho (buffer, 0), 5512);
    EXPECT_EQ (firstEcho (buffer, 1), 5512);
    EXPECT_NEAR (buffer.getSample (0, 5512), 0.7f, 1.0e-4f) << "the echo passed the 0.3 damping once";
}

struct DelayAt48kTest : DelayTest
{
    DelayAt48kTest() : DelayTest (48000.0) {}
};

TEST_F (DelayAt48kTest, ASyncedQuarterNoteAt120BpmIs24000Samples)
{
    kit.set (ids::delay::Level, 1.0f);
    kit.set (ids::delay::Sync, 1.0f);
    kit.set (ids::delay::TimeLeft, 1.0f);
    kit.set (ids::delay::TimeRight, 0.5f);
    kit.settle();
    prepare();

    auto buffer = FxTestKit::impulse (30000);
    run (buffer);
    // At 120 BPM a quarter note lasts 0.5 s, 24000 samples at 48 kHz; the right line's setting of
    // 0.5 halves that to 12000.
    EXPECT_EQ (firstEcho (buffer, 0), 24000);
    EXPECT_EQ (firstEcho (buffer, 1), 12000);

    kit.dawSyncHandler.processHostTempo (60.0);
    // At 60 BPM the quarter note lasts one second. No audio is processed in between, so the line
    // must already report the new time.
    EXPECT_NEAR (delay.getLine (0).currentDelay(), 48000.0, 1.0e-6) << "a new tempo moves the synced time at once";
}

TEST_F (DelayTest, FeedbackAndCrossFeedSettings)
{
    kit.set (ids::delay::Feedback, 1.0f);
    kit.settle();
    prepare();
    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    run (buffer);
    // Full feedback is held at 0.97, below one, so that echoes still die away. The damping follows
    // the feedback setting: 0.4 here, 0.35 at 0.75 below.
    EXPECT_DOUBLE_EQ (delay.getLine (0).feedback, 0.97);
    EXPECT_NEAR (delay.getLine (1).damping, 0.4, 1.0e-6);

    kit.set (ids::delay::Feedback, 0.75f);
    kit.set (ids::delay::Crossfeed, 1.0f);
    kit.settle();
    run (buffer);

    for (const auto index : { 0, 1 })
    {
        // Full crossfeed sends the whole 0.75 to the opposite line and leaves none for the line's
        // own feedback.
        EXPECT_EQ (delay.getLine (index).feedback, 0.0);
        EXPECT_NEAR (delay.getLine (index).crossfeed, 0.75, 1.0e-6);
        EXPECT_NEAR (delay.getLine (index).damping, 0.35, 1.0e-6);
    }

    kit.set (ids::delay::Crossfeed, 0.0f);
    kit.settle();
    run (buffer);
    EXPECT_NEAR (delay.getLine (0).feedback, 0.75, 1.0e-6);
    EXPECT_EQ (delay.getLine (0).crossfeed, 0.0);
}

TEST_F (DelayTest, AGlidingHeadArrivesAtTheNewTime)
{
    kit.set (ids::delay::Level, 1.0f);
    kit.settle();
    prepare();

    // 0.125 s is 5512 samples; 0.2 s is 8820, a move of 3308 samples: a glide, not a jump.
    kit.set (ids::delay::TimeLeft, 0.2f);
    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    run (buffer);
    EXPECT_LT (delay.getLine (0).readIncrement, 1.0) << "lengthening slows the head";

    juce::AudioBuffer<float> longer (2, 44100);
    longer.clear();
    run (longer);
    // One second of silence gives the head time to arrive. The increment must then be exactly 1,
    // as any remainder would keep the delay drifting.
    EXPECT_EQ (delay.getLine (0).readIncrement, 1.0);
    EXPECT_NEAR (delay.getLine (0).currentDelay(), 8820.0, 0.5);
}

TEST_F (DelayTest, SwitchingOffFadesTheEchoesAndThenPassesTheInputUntouched)
{
    kit.set (ids::delay::Level, 1.0f);
    kit.set (ids::delay::Feedback, 0.9f);
    kit.settle();
    prepare();

    auto noise = FxTestKit::bufferOf (makeSine (300.0, kit.sampleRate, 20000));
    run (noise);

    const auto input = makeSine (300.0, kit.sampleRate, 8820);
    auto off = FxTestKit::bufferOf (input);
    run (off, false);

    for (int i = 2205; i < 8820; ++i)
        ASSERT_EQ (off.getSample (0, i), input[static_cast<size_t> (i)]) << i;

    // Back on: the memory was cleared, so no old echo returns before the first new one.
    auto impulse = FxTestKit::impulse (5000);
    run (impulse);
    // The buffer ends at 5000 samples, before the first new echo at 5512, so anything above the
    // tiny level could only come from old memory.
    EXPECT_EQ (firstEcho (impulse, 0, 1.0e-6f), -1);
}
} // namespace torvane::test
