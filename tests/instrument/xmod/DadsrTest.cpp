#include <xmod/Dadsr.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** An envelope at a sample rate with the given times in seconds. */
void configure (DADSR& env, float sampleRate, float delay, float attack, float decay, float sustain, float release)
{
    env.setSampleRate (sampleRate);
    env.setDelay (delay);
    env.setAttack (attack);
    env.setDecay (decay);
    env.setSustain (sustain);
    env.setRelease (release);
}

int samplesUntilStageLeaves (DADSR& env, DADSR::Stage stage, int limit = 1000000)
{
    int n = 0;
    do
    {
        env.processSample();
        ++n;
    } while (env.getStage() == stage && n < limit);
    return n;
}
} // namespace

TEST (Dadsr, ShortestAttackAt48kLastsFiveSamples)
{
    DADSR env;
    configure (env, 48000.0f, 0.0f, 0.0001f, 0.1f, 0.5f, 0.1f);
    EXPECT_NEAR (env.getAttackIncrement(), 1.0f / 4.8f, 1.0e-6f);

    env.noteOn();
    env.processSample(); // the empty delay hands over to the attack at once
    ASSERT_EQ (env.getStage(), DADSR::attack);
    EXPECT_EQ (1 + samplesUntilStageLeaves (env, DADSR::attack), 5);
    EXPECT_EQ (env.getStage(), DADSR::decay);
}

TEST (Dadsr, DelayHoldsTheOutputAtZeroForItsLength)
{
    DADSR env;
    configure (env, 1000.0f, 0.01f, 0.01f, 0.01f, 0.5f, 0.01f);
    EXPECT_EQ (env.getDelayLength(), 10);
    env.noteOn();

    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (env.processSample(), 0.0f);

    env.processSample();
    EXPECT_EQ (env.getStage(), DADSR::attack);
}

TEST (Dadsr, FullSustainMakesTheDecayFlat)
{
    DADSR env;
    configure (env, 48000.0f, 0.0f, 0.001f, 0.5f, 1.0f, 0.1f);
    EXPECT_EQ (env.getDecayIncrement(), 0.0f);
    env.noteOn();
    samplesUntilStageLeaves (env, DADSR::delay);
    samplesUntilStageLeaves (env, DADSR::attack);

    for (int i = 0; i < 1000; ++i)
        EXPECT_FLOAT_EQ (env.processSample(), 1.0f);
}

TEST (Dadsr, SustainChangeRampsOverTenMilliseconds)
{
    DADSR env;
    configure (env, 48000.0f, 0.0f, 0.0001f, 0.0001f, 0.8f, 0.1f);
    ASSERT_EQ (env.getSustainRampLength(), 480);
    env.noteOn();
    while (env.getStage() != DADSR::sustain)
        env.processSample();
    for (int i = 0; i < 600; ++i) // let the end of the decay settle
        env.processSample();
    ASSERT_FLOAT_EQ (env.getLevel(), 0.8f);

    env.setSustain (0.2f);
    for (int i = 0; i < 479; ++i)
        env.processSample();
    EXPECT_GT (env.getLevel(), 0.2f + 1.0e-4f);
    env.processSample();
    EXPECT_FLOAT_EQ (env.getLevel(), 0.2f);
}

TEST (Dadsr, CurveValues)
{
    // Curve amount 6 at the middle of the attack: (e^3 - 1) / (e^6 - 1).
    EXPECT_NEAR (DADSR::applyCurve (0.5f, 6.0f, DADSR::attack, 0.0f), 0.0474f, 2.0e-4f);
    EXPECT_NEAR (DADSR::applyCurve (0.5f, -6.0f, DADSR::attack, 0.0f), 0.9526f, 2.0e-4f);
    // Below 0.01 in magnitude a stage is linear; the sustain is never curved.
    EXPECT_EQ (DADSR::applyCurve (0.3f, 0.009f, DADSR::attack, 0.0f), 0.3f);
    EXPECT_EQ (DADSR::applyCurve (0.3f, 6.0f, DADSR::sustain, 0.5f), 0.3f);
    // Decay and release map their span onto 0..1.
    EXPECT_NEAR (DADSR::applyCurve (0.75f, 6.0f, DADSR::decay, 0.5f), 0.5f + 0.5f * 0.0474f, 2.0e-4f);
    EXPECT_NEAR (DADSR::applyCurve (0.4f, 6.0f, DADSR::release, 0.8f), 0.8f * 0.0474f, 2.0e-4f);
    EXPECT_EQ (DADSR::applyCurve (0.4f, 6.0f, DADSR::release, 0.0f), 0.0f);
    EXPECT_EQ (DADSR::applyCurve (0.9f, 6.0f, DADSR::decay, 1.0f), 1.0f);
    // Ends stay put.
    EXPECT_NEAR (DADSR::applyCurve (1.0f, 3.0f, DADSR::attack, 0.0f), 1.0f, 1.0e-6f);
    EXPECT_NEAR (DADSR::applyCurve (0.0f, 3.0f, DADSR::attack, 0.0f), 0.0f, 1.0e-6f);
}

TEST (Dadsr, LoopRestartsTheAttackWithoutTheDelay)
{
    DADSR env;
    configure (env, 1000.0f, 0.01f, 0.01f, 0.01f, 0.5f, 0.01f);
    env.setLoop (true);
    env.noteOn();

    std::vector<DADSR::Stage> stages;
    int elapsedAtRestart = -1;
    for (int i = 0; i < 200; ++i)
    {
        const auto before = env.getStage();
        env.processSample();
        if (stages.empty() || stages.back() != env.getStage())
            stages.push_back (env.getStage());
        if (before == DADSR::release && env.getStage() == DADSR::attack && elapsedAtRestart < 0)
            elapsedAtRestart = env.getElapsedSamples();
    }

    // The sustain lasts until the next advance, then the loop releases.
    const std::vector<DADSR::Stage> expectedStart { DADSR::delay,  DADSR::attack, DADSR::decay,   DADSR::sustain, DADSR::release,
                                                    DADSR::attack, DADSR::decay,  DADSR::sustain, DADSR::release, DADSR::attack };
    ASSERT_GE (stages.size(), expectedStart.size());
    EXPECT_EQ (std::vector<DADSR::Stage> (stages.begin(), stages.begin() + static_cast<long> (expectedStart.size())),
               expectedStart);

    // The elapsed time starts again from the end of the delay.
    EXPECT_GE (elapsedAtRestart, env.getDelayLength());
    EXPECT_LE (elapsedAtRestart, env.getDelayLength() + 2);
}

TEST (Dadsr, LoopOfInstantStagesStaysPut)
{
    // Synced stages at the 0-beat division: all instant. With a delay this used to recurse
    // without end, the delay being counted although the loop never repeats it.
    for (auto delaySeconds : { 0.0f, 0.25f })
    {
        DADSR env;
        configure (env, 48000.0f, delaySeconds, 0.0f, 0.0f, 0.5f, 0.0f);
        env.setLoop (true);
        env.noteOn();
        const auto stage = env.getStage();

        for (int i = 0; i < 100; ++i)
            EXPECT_EQ (env.processSample(), 0.0f) << delaySeconds;

        EXPECT_EQ (env.getStage(), stage);
        env.skip (31);
        EXPECT_EQ (env.getStage(), stage);
        EXPECT_EQ (env.getLevel(), 0.0f);
    }
}

TEST (Dadsr, LoopWithoutASampleRateTerminates)
{
    // Before it is prepared every stage takes no samples: each call runs the loop round once and stops at
    // its restart, the start of the attack, instead of going round for ever.
    DADSR env;
    env.setLoop (true);
    env.noteOn();
    env.skip (32);
    EXPECT_EQ (env.getStage(), DADSR::attack);
    EXPECT_EQ (env.getLevel(), 0.0f);

    for (int i = 0; i < 100; ++i)
    {
        const auto out = env.processSample();
        ASSERT_TRUE (std::isfinite (out)) << i;
        EXPECT_GE (out, 0.0f) << i;
        EXPECT_LE (out, 1.0f) << i;
        EXPECT_EQ (env.getStage(), DADSR::attack) << i;
    }
}

TEST (Dadsr, NoteOffInTheDelayOfAFreshEnvelopeEndsAtOnce)
{
    DADSR env;
    configure (env, 1000.0f, 0.1f, 0.01f, 0.01f, 0.5f, 0.05f);
    env.noteOn();
    env.processSample();
    env.noteOff();
    EXPECT_EQ (env.getStage(), DADSR::release);
    EXPECT_EQ (env.processSample(), 0.0f);
    EXPECT_EQ (env.getStage(), DADSR::idle);
}

TEST (Dadsr, SecondNoteOffContinuesACurvedReleaseFromItsOutput)
{
    DADSR env;
    configure (env, 1000.0f, 0.0f, 0.001f, 0.001f, 1.0f, 0.1f);
    env.setReleaseCurve (6.0f);
    env.noteOn();
    for (int i = 0; i < 20; ++i)
        env.processSample();
    ASSERT_EQ (env.getStage(), DADSR::sustain);

    env.noteOff();
    const auto decrement = env.getReleaseDecrement();
    EXPECT_NEAR (decrement, 1.0f / 100.0f, 1.0e-7f);
    for (int i = 0; i < 30; ++i)
        env.processSample();
    const auto output = env.getOutput();
    ASSERT_LT (output, env.getLevel()); // a positive curve drops quickly at first

    env.noteOff();
    EXPECT_FLOAT_EQ (env.getLevel(), output);
    EXPECT_EQ (env.getReleaseDecrement(), decrement);
}

TEST (Dadsr, ReleaseStartsFromTheSustainLevelHeard)
{
    // The sustain moved after the decay ended: the release must not jump back to the old level.
    DADSR env;
    configure (env, 1000.0f, 0.0f, 0.001f, 0.001f, 0.9f, 0.1f);
    env.noteOn();
    for (int i = 0; i < 20; ++i)
        env.processSample();
    env.setSustain (0.3f);
    for (int i = 0; i < 50; ++i)
        env.processSample();
    ASSERT_FLOAT_EQ (env.getLevel(), 0.3f);

    env.noteOff();
    EXPECT_LE (env.processSample(), 0.3f);
}

TEST (Dadsr, ElapsedFeedKeepsTheFirstValuesWhenNeverRead)
{
    DADSR env;
    configure (env, 48000.0f, 0.0f, 1.0f, 1.0f, 0.5f, 1.0f);
    auto& feed = env.getElapsedFeed();
    env.noteOn();
    env.processSample(); // not enabled: nothing queued
    EXPECT_EQ (feed.getNumReady(), 0);

    feed.setEnabled (true);
    for (int i = 0; i < 10000; ++i)
        env.processSample();
    EXPECT_EQ (feed.getNumReady(), 8191);

    std::vector<float> values (8191);
    ASSERT_EQ (feed.read (values.data(), 8191), 8191);
    // The first sample counted twice: once by the empty delay's hand-over, once by the attack.
    EXPECT_NEAR (values.front(), 3.0f / 48000.0f, 1.0e-9f);
    EXPECT_NEAR (values.back(), 8193.0f / 48000.0f, 1.0e-6f);

    feed.setEnabled (false);
    env.processSample();
    EXPECT_EQ (feed.getNumReady(), 0);
}
