/*
 * Drives the envelope modulator Xadsr as an owner does for each sub-block: updateParameters, then
 * skip, then one processSample. The fixture connects the inlets to slots of one array, so a test
 * writes a value and sees its effect at the next block. Tempo comes separately through a
 * DawSyncHandler, with which the envelope is registered and whose list it must leave before it
 * dies. The tests check tempo sync, velocity and curve scaling, looping, unconnected use and
 * allocation.
 */
#include <xmod/Xadsr.h>

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>

using torvane::dsp::DawSyncHandler;
using torvane::xmod::Xadsr;

namespace
{
/** Positions in the 34-entry stage-time list. */
constexpr float zeroBeats = 0.0f;
// Entry 16 of 0 to 33 as a position from 0 to 1; at 120 BPM this beat lasts 0.5 s, or 24000
// samples at 48 kHz.
constexpr float oneBeat = 16.0f / 33.0f;
constexpr float shortestBeats = 1.0f / 33.0f; // 1/256 beat

struct XadsrFixture : ::testing::Test
{
    XadsrFixture()
    {
        (*this)[Xadsr::Delay] = 0.0f;
        (*this)[Xadsr::Attack] = 0.0f;
        (*this)[Xadsr::Decay] = 0.5f;
        (*this)[Xadsr::Sustain] = 1.0f;
        (*this)[Xadsr::Release] = 0.5f;
        for (int i = 0; i < Xadsr::NumInlets; ++i)
            env.connect (static_cast<Xadsr::Inlets> (i), &values[static_cast<size_t> (i)]);
        env.prepare (48000.0f);
        handler.addListener (&env); // as the owning parameter does
    }

    float& operator[] (Xadsr::Inlets inlet) { return values[static_cast<size_t> (inlet)]; }

    // Advances n samples but returns the last one alone: skip covers n - 1 and processSample the
    // final one, so n must be at least 1.
    float block (int n)
    {
        env.updateParameters();
        env.skip (n - 1);
        return env.processSample();
    }

    // The handler and the values are declared before env so that they outlive it: the envelope's
    // destructor still needs the handler to unregister.
    DawSyncHandler handler;
    std::array<float, Xadsr::NumInlets> values {};
    Xadsr env { handler };
};
} // namespace

TEST (Xadsr, UnconnectedOutputsZero)
{
    DawSyncHandler handler;
    Xadsr env (handler);
    env.noteOn (1.0f);

    for (int i = 0; i < 10; ++i)
    {
        env.updateParameters();
        env.skip (31);
        EXPECT_EQ (env.processSample(), 0.0f);
    }
    env.noteOff();
    env.updateParameters();
    EXPECT_EQ (env.processSample(), 0.0f);
}

TEST (Xadsr, RemovesItselfFromTheTempoHandler)
{
    DawSyncHandler handler;
    {
        // The inner scope destroys the envelope while the handler lives on; an entry left in the
        // list would dangle at the next tempo change.
        Xadsr env (handler);
        handler.addListener (&env);
        EXPECT_EQ (handler.getNumListeners(), 1);
    }
    EXPECT_EQ (handler.getNumListeners(), 0);
}

TEST_F (XadsrFixture, SyncedAttackOfOneBeatFollowsTheTempo)
{
    (*this)[Xadsr::Sync] = 1.0f;
    (*this)[Xadsr::Attack] = oneBeat;
    (*this)[Xadsr::Amount] = 1.0f;
    block (32);
    EXPECT_NEAR (env.getEnvelope().getAttackIncrement(), 1.0f / (0.5f * 48000.0f), 1.0e-10f);

    // The inlet keeps its position while the beat grows from 0.5 s to 1 s, so the increment halves
    // from 1/24000 to 1/48000.
    handler.processHostTempo (60.0);
    block (32);
    EXPECT_NEAR (env.getEnvelope().getAttackIncrement(), 1.0f / (1.0f * 48000.0f), 1.0e-10f);
}

TEST_F (XadsrFixture, TempoChangeReconvertsEveryStage)
{
    (*this)[Xadsr::Sync] = 1.0f;
    (*this)[Xadsr::Delay] = oneBeat;
    (*this)[Xadsr::Decay] = oneBeat;
    block (32);
    EXPECT_EQ (env.getEnvelope().getDelayLength(), 24000);
    EXPECT_EQ (env.getEnvelope().getDecayLength(), 24000);

    handler.processHostTempo (240.0);
    block (32);
    EXPECT_EQ (env.getEnvelope().getDelayLength(), 12000);
    EXPECT_EQ (env.getEnvelope().getDecayLength(), 12000);
}

TEST_F (XadsrFixture, VelocityAmountScalesByVelocity)
{
    (*this)[Xadsr::Amount] = 0.5f;
    struct Case
    {
        float velocityAmount;
        float velocity;
        float expected;
    };
    // The expected values fit Amount * (1 + velocityAmount * (velocity - 1)). A negative amount
    // therefore raises soft notes: 0.5 * (1 + -1 * (0 - 1)) = 1.
    const Case cases[] = { { 0.0f, 0.0f, 0.5f }, { 1.0f, 0.0f, 0.0f }, { 1.0f, 0.5f, 0.25f }, { -1.0f, 0.0f, 1.0f } };

    for (const auto& c : cases)
    {
        (*this)[Xadsr::Velocity] = c.velocityAmount;
        env.noteOn (c.velocity);
        for (int i = 0; i < 10; ++i) // the shortest attack, then a flat decay at sustain 1
            block (32);
        EXPECT_FLOAT_EQ (block (32), c.expected) << c.velocityAmount << " " << c.velocity;
    }
}

TEST_F (XadsrFixture, CurveInletsScaleToSix)
{
    (*this)[Xadsr::AttackCurve] = 1.0f;
    (*this)[Xadsr::DecayCurve] = -0.5f;
    (*this)[Xadsr::ReleaseCurve] = 0.25f;
    block (32);
    EXPECT_EQ (env.getEnvelope().getAttackCurve(), 6.0f);
    EXPECT_EQ (env.getEnvelope().getDecayCurve(), -3.0f);
    EXPECT_EQ (env.getEnvelope().getReleaseCurve(), 1.5f);
}

TEST_F (XadsrFixture, LoopOfZeroBeatStagesAfterADelayStaysPut)
{
    (*this)[Xadsr::Loop] = 1.0f;
    (*this)[Xadsr::Sync] = 1.0f;
    (*this)[Xadsr::Amount] = 1.0f;
    (*this)[Xadsr::Delay] = shortestBeats;
    (*this)[Xadsr::Attack] = zeroBeats;
    (*this)[Xadsr::Decay] = zeroBeats;
    (*this)[Xadsr::Release] = zeroBeats;
    env.noteOn (1.0f);

    // 3200 samples run far past the delay of 1/256 beat, about 94 samples at 120 BPM, yet the
    // stage must not move on.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (block (32), 0.0f);
    EXPECT_EQ (env.getEnvelope().getStage(), DADSR::delay);
}

TEST_F (XadsrFixture, ZeroAmountStillAdvancesTheEnvelope)
{
    env.noteOn (1.0f);
    EXPECT_EQ (block (32), 0.0f);
    // The shortest attack ends within 32 samples, so having reached the decay proves that the
    // stages ran behind the zero output.
    EXPECT_EQ (env.getEnvelope().getStage(), DADSR::decay);
}

TEST (Xadsr, FollowsTheTempoHandedOverAtRegistration)
{
    DawSyncHandler handler;
    // No processHostTempo call follows, so the envelope has to pick up 90 BPM while being set up:
    // one beat is then 60 / 90 s, or 32000 samples.
    handler.setTempo (90.0);
    Xadsr env (handler);
    handler.addListener (&env);

    std::array<float, Xadsr::NumInlets> values {};
    values[Xadsr::Sync] = 1.0f;
    values[Xadsr::Attack] = oneBeat;
    for (int i = 0; i < Xadsr::NumInlets; ++i)
        env.connect (static_cast<Xadsr::Inlets> (i), &values[static_cast<size_t> (i)]);
    env.prepare (48000.0f);
    env.updateParameters();

    EXPECT_EQ (env.getTempo(), 90.0f);
    EXPECT_NEAR (env.getEnvelope().getAttackIncrement(), 1.0f / ((60.0f / 90.0f) * 48000.0f), 1.0e-10f);
}

TEST_F (XadsrFixture, AudioThreadWorkDoesNotAllocate)
{
    (*this)[Xadsr::Amount] = 1.0f;
    (*this)[Xadsr::Loop] = 1.0f;
    env.getElapsedFeed().setEnabled (true);
    // Counting starts once the feed is enabled, so the rounds cover its writes but not the setup.
    torvane::test::ScopedAllocationCounter counter;

    for (int round = 0; round < 4; ++round)
    {
        (*this)[Xadsr::Sync] = static_cast<float> (round % 2);
        (*this)[Xadsr::Sustain] = 0.25f * static_cast<float> (round);
        env.noteOn (0.5f);
        for (int i = 0; i < 100; ++i)
            block (32);
        env.noteOff();
        for (int i = 0; i < 100; ++i)
            block (32);
        handler.processHostTempo (90.0 + round);
    }

    EXPECT_EQ (counter.getCount(), 0u);
}
