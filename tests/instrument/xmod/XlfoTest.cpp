/*
 * Runs the LFO modulator Xlfo in sub-blocks, reading its inlets from an array that the tests
 * rewrite between blocks. Values written there, and tempo changes sent through the DawSyncHandler,
 * take effect at the next updateParameters, after which skip and processSample advance the
 * oscillator. The tests check the output against the module inside the LFO, the fade-in after a
 * note, the phase, the noise limits and the scope feed. Two more run modulators against a second
 * thread that changes the tempo, and count allocations.
 */
#include <xmod/Xadsr.h>
#include <xmod/Xlfo.h>

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using torvane::dsp::DawSyncHandler;
using torvane::xmod::Xlfo;

namespace
{
/** An X-LFO wired to plain values, prepared at 48 kHz. */
struct XlfoFixture : ::testing::Test
{
    // Needs no addListener call, unlike an Xadsr: an Xlfo puts itself on the handler's list when
    // constructed.
    XlfoFixture()
    {
        values[Xlfo::Rate] = 0.5f;
        values[Xlfo::Intro] = 0.0001f;
        for (int i = 0; i < Xlfo::NumInlets; ++i)
            lfo.connect (static_cast<Xlfo::Inlets> (i), &values[static_cast<size_t> (i)]);
        lfo.prepare (48000.0f);
    }

    float& operator[] (Xlfo::Inlets inlet) { return values[static_cast<size_t> (inlet)]; }

    /** One sub-block as the owner runs it. */
    float block (int n)
    {
        lfo.updateParameters();
        lfo.skip (n - 1);
        return lfo.processSample();
    }

    DawSyncHandler handler;
    std::array<float, Xlfo::NumInlets> values {};
    Xlfo lfo { handler };
};

/** Rate and intro positions of a few synced lengths. */
constexpr float rateQuarterBeat = 7.0f / 30.0f; // 1/4 in the 31-entry rate list
// Position 0 picks the zero-beat entry when synced, which gives a fade of no length.
constexpr float introZeroBeats = 0.0f;
} // namespace

TEST (Xlfo, UnconnectedOutputsZero)
{
    DawSyncHandler handler;
    Xlfo lfo (handler);
    lfo.noteOn();

    for (int i = 0; i < 10; ++i)
    {
        lfo.updateParameters();
        lfo.skip (31);
        EXPECT_EQ (lfo.processSample(), 0.0f);
    }
}

TEST (Xlfo, RegistersWithTheTempoHandlerForItsLifetime)
{
    DawSyncHandler handler;
    handler.setTempo (90.0);
    {
        Xlfo lfo (handler);
        EXPECT_EQ (handler.getNumListeners(), 1);
        EXPECT_EQ (lfo.getTempo(), 90.0f);
        EXPECT_NEAR (lfo.getPeriod(), 0.9998399f, 1.0e-6f);
    }
    EXPECT_EQ (handler.getNumListeners(), 0);
}

TEST_F (XlfoFixture, ZeroAmountGivesZeroAndQueuesNothing)
{
    // The feed is on, so the empty queue at the end is due to the zero amount and not to a
    // disabled feed.
    lfo.getScopeFeed().setEnabled (true);

    for (int shape = 0; shape < 8; ++shape)
    {
        (*this)[Xlfo::Shape] = static_cast<float> (shape);
        EXPECT_EQ (block (32), 0.0f) << shape;
    }
    EXPECT_EQ (lfo.getScopeFeed().getNumReady(), 0);
}

TEST_F (XlfoFixture, ShortestIntroFadesInOverFiveSamplesAt48k)
{
    (*this)[Xlfo::Amount] = 1.0f;
    (*this)[Xlfo::Shape] = 4.0f; // square: +1 for the first half cycle, so the output is the gain
    lfo.noteOn();
    lfo.updateParameters();
    EXPECT_NEAR (lfo.getIntroTime() * 48000.0f, 4.8f, 0.01f);
    // The fade starts at a gain of 0.001, not 0. Its 4.8 samples round up to five, so outputs 0 to
    // 3 stay below 1 and output 4 is exactly 1.
    EXPECT_FLOAT_EQ (static_cast<float> (lfo.getIntroGain()), 0.001f);

    std::vector<float> out;
    for (int i = 0; i < 6; ++i)
        out.push_back (lfo.processSample());

    for (int i = 0; i < 4; ++i)
        EXPECT_LT (out[static_cast<size_t> (i)], 1.0f) << i;
    EXPECT_EQ (out[4], 1.0f);
    EXPECT_EQ (out[5], 1.0f);
}

TEST_F (XlfoFixture, IntroShorterThanASampleDoesNotFade)
{
    (*this)[Xlfo::Amount] = 1.0f;
    (*this)[Xlfo::Shape] = 4.0f;
    (*this)[Xlfo::Sync] = 1.0f;
    (*this)[Xlfo::Intro] = introZeroBeats;
    lfo.noteOn();
    // A single sample is enough: even the first one after the note must have full gain.
    EXPECT_EQ (block (1), 1.0f);
}

TEST_F (XlfoFixture, SyncedPeriodFollowsTheTempo)
{
    (*this)[Xlfo::Sync] = 1.0f;
    (*this)[Xlfo::Rate] = rateQuarterBeat;
    block (32);
    EXPECT_FLOAT_EQ (lfo.getPeriod(), 0.125f);
    EXPECT_FLOAT_EQ (lfo.getModule().period, 0.125f);

    // The handler passes on just the new tempo; the period is worked out again in
    // updateParameters. A quarter of a beat goes from 0.125 s at 120 BPM to 0.25 s at 60 BPM.
    handler.processHostTempo (60.0);
    EXPECT_FLOAT_EQ (lfo.getPeriod(), 0.125f); // applied at the next sub-block
    block (32);
    EXPECT_FLOAT_EQ (lfo.getPeriod(), 0.25f);
}

TEST_F (XlfoFixture, RetriggerRestartsThePhaseAndEveryNoteRestartsTheFade)
{
    (*this)[Xlfo::Amount] = 1.0f;
    (*this)[Xlfo::Shape] = 2.0f; // ramp up
    for (int i = 0; i < 100; ++i)
        block (32);
    // 3200 samples are about 0.07 of the cycle, so the phase does not wrap and can be compared by
    // plain addition.
    const auto phaseBefore = lfo.getModule().osc()->do_get_phase();

    // Retrigger off: the fade restarts, the phase runs on.
    lfo.noteOn();
    // One sample moves the phase by one step of 1 / (sample rate * period), which both phase
    // checks add to their starting point.
    block (1);
    EXPECT_LT (lfo.getIntroGain(), 1.0);
    EXPECT_NEAR (lfo.getModule().osc()->do_get_phase(), phaseBefore + 1.0 / (48000.0 * lfo.getPeriod()), 1.0e-9);

    // Retrigger on: the phase restarts at the Phase setting.
    (*this)[Xlfo::Retrigger] = 1.0f;
    (*this)[Xlfo::Phase] = 0.25f;
    lfo.noteOn();
    block (1);
    EXPECT_NEAR (lfo.getModule().osc()->do_get_phase(), 0.25 + 1.0 / (48000.0 * lfo.getPeriod()), 1.0e-9);
}

TEST_F (XlfoFixture, RampDownIsTheInvertedRampAndBrownNoiseIsScaled)
{
    (*this)[Xlfo::Amount] = 1.0f;
    (*this)[Xlfo::Shape] = 3.0f;
    const auto rampDown = block (32);
    EXPECT_EQ (lfo.getModule().type, kelvra::vusk::dsp::LfoModule::Saw);
    // Both ramps share the module's Saw type and the LFO flips the sign itself, so the module
    // still holds the value before inversion.
    EXPECT_FLOAT_EQ (rampDown, -lfo.getModule().get_value());

    (*this)[Xlfo::Shape] = 6.0f;
    for (int i = 0; i < 200; ++i)
    {
        const auto out = block (32);
        EXPECT_FLOAT_EQ (out, juce::jlimit (-1.0f, 1.0f, 0.35f * lfo.getModule().get_value()));
    }

    // Outside the map: the sine.
    (*this)[Xlfo::Shape] = 9.0f;
    block (32);
    EXPECT_EQ (lfo.getModule().type, kelvra::vusk::dsp::LfoModule::Sin);
}

TEST_F (XlfoFixture, NoiseOnAPeakIsClamped)
{
    (*this)[Xlfo::Amount] = 1.0f;
    (*this)[Xlfo::Shape] = 4.0f; // square at +1 during the first half cycle
    (*this)[Xlfo::Noise] = 1.0f;

    // Both starting values lie outside the output range of -1 to 1, so the first block replaces
    // them.
    auto highest = -2.0f;
    auto lowest = 2.0f;
    for (int i = 0; i < 500; ++i)
    {
        const auto out = block (32); // 16000 samples: within the first half of the 1 s cycle
        highest = std::max (highest, out);
        lowest = std::min (lowest, out);
    }
    // Noise on top of +1 would exceed the range, so an exact 1 shows the clamp. Downwards, full
    // noise takes off at most 0.5, and 500 blocks are enough to come within 0.1 of that limit.
    EXPECT_EQ (highest, 1.0f);
    EXPECT_GE (lowest, 0.5f);
    EXPECT_LT (lowest, 0.6f);
}

TEST_F (XlfoFixture, ScopeFeedKeepsTheFirstValuesWhenNeverRead)
{
    (*this)[Xlfo::Amount] = 0.5f;
    auto& feed = lfo.getScopeFeed();
    block (32);
    EXPECT_EQ (feed.getNumReady(), 0); // disabled

    feed.setEnabled (true);
    std::vector<float> produced;
    for (int i = 0; i < 1100; ++i)
        produced.push_back (block (32));
    // Each block queues one value, its output. Of the 1100 written, the first 1023 stay and the
    // last 77 are dropped, because a full feed refuses new values instead of overwriting old ones.
    ASSERT_EQ (feed.getNumReady(), 1023);

    std::vector<float> read (1023);
    feed.read (read.data(), 1023);
    EXPECT_EQ (read, std::vector<float> (produced.begin(), produced.begin() + 1023));
}

TEST_F (XlfoFixture, SampleAndHoldComesFromItsInlet)
{
    (*this)[Xlfo::Amount] = 1.0f;
    (*this)[Xlfo::SampleAndHold] = 0.25f;
    const auto first = block (32);
    EXPECT_TRUE (lfo.getModule().snhOn);
    // A step at 0.25 lasts 0.25 s, or 12000 samples, so the output must not change within these
    // blocks.
    for (int i = 0; i < 300; ++i) // 9600 samples < 12000
        EXPECT_EQ (block (32), first);
}

// Parameters (and with them their modulators) are built and destroyed on the message thread while
// the audio thread hands out tempo changes; a modulator must be off the list before it goes.
TEST (XmodModulatorsConcurrency, ComeAndGoWhileTheTempoChanges)
{
    DawSyncHandler handler;
    std::atomic<bool> running { true };
    std::atomic<int> passes { 0 };

    std::thread audio (
        [&]
        {
            auto tempo = 60.0;
            while (running.load())
            {
                tempo = tempo >= 180.0 ? 60.0 : tempo + 0.5;
                handler.processHostTempo (tempo);
                passes.fetch_add (1);
            }
        });

    // Waits until the tempo thread is really running, so that the modulators below are created and
    // destroyed during its passes and not before them.
    while (passes.load() < 10)
        std::this_thread::yield();

    for (int i = 0; i < 300; ++i)
    {
        std::vector<std::unique_ptr<Xlfo>> lfos;
        std::vector<std::unique_ptr<torvane::xmod::Xadsr>> envelopes;
        for (int k = 0; k < 10; ++k)
        {
            lfos.push_back (std::make_unique<Xlfo> (handler));
            envelopes.push_back (std::make_unique<torvane::xmod::Xadsr> (handler));
            // Only the envelopes are added by hand, as the LFOs register themselves. Each round
            // puts 20 listeners on the list and removes them when the vectors go out of scope.
            handler.addListener (envelopes.back().get());
        }
    }

    running.store (false);
    // The thread uses the handler and the atomics by reference, so it must end before they do; the
    // count is read once nothing else touches the list.
    audio.join();
    EXPECT_EQ (handler.getNumListeners(), 0);
}

TEST_F (XlfoFixture, AudioThreadWorkDoesNotAllocate)
{
    (*this)[Xlfo::Amount] = 1.0f;
    lfo.getScopeFeed().setEnabled (true);
    torvane::test::ScopedAllocationCounter counter;

    // Covers the eight shapes with sync off and on in turn, and with sample and hold active for
    // shapes 5 to 7.
    for (int shape = 0; shape < 8; ++shape)
    {
        (*this)[Xlfo::Shape] = static_cast<float> (shape);
        (*this)[Xlfo::Sync] = static_cast<float> (shape % 2);
        (*this)[Xlfo::Rate] = 0.1f * static_cast<float> (shape);
        (*this)[Xlfo::SampleAndHold] = shape > 4 ? 0.3f : 0.0f;
        lfo.noteOn();
        for (int i = 0; i < 50; ++i)
            block (32);
        handler.processHostTempo (100.0 + shape);
    }

    EXPECT_EQ (counter.getCount(), 0u);
}
