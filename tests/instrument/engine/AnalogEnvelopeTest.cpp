/*
 * Checks the envelope generators step by step against lengths worked out from their curves and
 * model constants. Helper functions build an envelope of a chosen kind, start it and count the
 * processSample calls until a segment ends, and those counts are compared with closed-form sample
 * counts. Other tests cover sustain changes, retriggering, the fast fade, the per-voice spread a
 * Vintage object adds, and rescaling at another sample rate. In each test prepare comes before any
 * count or comparison, because lengths are held in samples. The last test runs two equal envelopes
 * side by side, one by block and one by sample, and demands identical results.
 */
#include <dsp/ResponseCurves.h>
#include <engine/Rev12VcfEnv.h>
#include <engine/Rev3VcfEnv.h>
#include <engine/VcaTorvane.h>
#include <engine/Vintage.h>

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using torvane::dsp::AnalogEnvelope;
using Segment = AnalogEnvelope::Segment;

// The order matters: timingCaseName uses the numeric value as an index into its array of names, so
// a new kind needs an entry at the same place there, and a case in both makeEnvelope and modelOf.
enum class Kind
{
    vca,
    rev12,
    rev3
};

std::unique_ptr<AnalogEnvelope> makeEnvelope (Kind kind)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a kind is added. The return after the switch is reached only by a value outside
    // the enum.
    switch (kind)
    {
        case Kind::vca: return std::make_unique<torvane::dsp::Vca>();
        case Kind::rev12: return std::make_unique<torvane::dsp::Rev12VcfEnv>();
        case Kind::rev3: return std::make_unique<torvane::dsp::Rev3VcfEnv>();
    }

    return nullptr;
}

// Returns a reference to the constants shared by the whole class, so the expected lengths follow
// the model when it is retuned instead of repeating its numbers here.
const AnalogEnvelope::Model& modelOf (Kind kind)
{
    switch (kind)
    {
        case Kind::vca: return torvane::dsp::Vca::model;
        case Kind::rev12: return torvane::dsp::Rev12VcfEnv::model;
        case Kind::rev3: return torvane::dsp::Rev3VcfEnv::model;
    }

    return torvane::dsp::Vca::model;
}

/** Steps until the envelope leaves the given segment; returns the number of steps (-1 past the limit). */
long stepsWhileIn (AnalogEnvelope& envelope, Segment segment, long limit)
{
    long steps = 0;

    while (envelope.getSegment() == segment)
    {
        envelope.processSample();

        // The count is raised before the comparison, so a limit of 10 allows ten steps and gives
        // up on the eleventh. This keeps an envelope that never leaves the segment from hanging
        // the test.
        if (++steps > limit)
            return -1;
    }

    return steps;
}

/** Steps from note start until the attack reaches 1. */
long attackSteps (AnalogEnvelope& envelope, long limit)
{
    envelope.startAttack();
    long steps = 0;

    // Both attack segments are counted as one run, so the result does not depend on whether the
    // kind passes through a linear part first. The step that reaches the top is included in the
    // count.
    while (envelope.getSegment() == Segment::attackLinear || envelope.getSegment() == Segment::attackExponential)
    {
        envelope.processSample();

        if (++steps > limit)
            return -1;
    }

    return steps;
}

/** Allowed miscount: a couple of samples, and for segments of tens of seconds the few per cent that
    single-precision coefficients within a hair of 1 (and long linear runs of tiny steps) drift by. */
double tolerance (double expectedSamples)
{
    // The fixed 2 samples matter for short segments: 48 samples get about 2.1. A segment of 29 s
    // at 48 kHz, 1392000 samples, gets 5 per cent, about 69600.
    return 2.0 + expectedSamples * (expectedSamples > 100000.0 ? 0.05 : 2e-3);
}

/** Samples an exponential segment aimed overshoot beyond its end needs from a relative start. */
double exponentialSamples (double segmentSamples, double overshoot, double distanceFromAim)
{
    // An exponential segment shrinks the distance to its aim by a constant factor per sample, so
    // the time taken is proportional to the logarithm of start distance over end distance. The
    // divisor is the same logarithm for a full run from 1 + overshoot down to overshoot; starting
    // at that full distance therefore gives exactly segmentSamples, and a nearer start gives less.
    return segmentSamples * std::log (distanceFromAim / overshoot) / std::log ((1.0 + overshoot) / overshoot);
}

struct TimingCase
{
    Kind kind;
    float sampleRate;
    float knob;
};

std::string timingCaseName (const testing::TestParamInfo<TimingCase>& info)
{
    // Test names may hold only letters, digits and underscores, so the knob is written in
    // hundredths: 0.5 at 96 kHz on the second kind gives Rev12VcfEnv_96000Hz_knob50. Names must
    // also be unique within the suite.
    static const char* const names[] = { "Vca", "Rev12VcfEnv", "Rev3VcfEnv" };
    return std::string (names[static_cast<int> (info.param.kind)]) + "_"
        + std::to_string (static_cast<int> (info.param.sampleRate)) + "Hz_knob"
        + std::to_string (static_cast<int> (info.param.knob * 100.0f));
}

class EnvelopeTiming : public testing::TestWithParam<TimingCase>
{
};

TEST_P (EnvelopeTiming, AttackTakesItsCurveTime)
{
    const auto [kind, rate, knob] = GetParam();
    auto envelope = makeEnvelope (kind);
    const auto& model = modelOf (kind);
    envelope->prepare (rate);
    envelope->setSustain (1.0f);
    envelope->setAttack (knob, true);

    // Knob settings run 0..1 while the curves take 0..127. The floor of 1 ms is applied here as
    // well, so at knob 0 and 44.1 kHz the expected segment length is 44.1 samples.
    const auto seconds = std::max (0.001f, (*model.riseCurve) (127.0f * knob));
    const double n = seconds * rate;
    ASSERT_NEAR (envelope->getAttackSamples(), n, n * 1e-5);

    // The linear part runs up to the threshold, the exponential part from there to 1.
    const double linear = model.attackThreshold * (1.0 - model.attackLinearFraction) * n;
    // The exponential part aims at 1 + overshoot and starts at the threshold, so its start
    // distance is the difference of the two. It ends on reaching 1, where the distance left is the
    // overshoot itself.
    const double exponential = exponentialSamples (n, model.attackOvershoot, 1.0 + model.attackOvershoot - model.attackThreshold);
    const auto expected = linear + exponential;

    // The limit leaves 10 per cent and 10 samples of room, more than the tolerance allows. An
    // attack that overruns it returns -1, which the next comparison rejects.
    const auto steps = attackSteps (*envelope, static_cast<long> (expected * 1.1) + 10);
    EXPECT_NEAR (static_cast<double> (steps), expected, tolerance (expected));
    EXPECT_FLOAT_EQ (envelope->getOutput(), 1.0f);
}

TEST_P (EnvelopeTiming, ReleaseTakesItsCurveTime)
{
    const auto [kind, rate, knob] = GetParam();
    auto envelope = makeEnvelope (kind);
    const auto& model = modelOf (kind);
    envelope->prepare (rate);
    envelope->setSustain (0.5f);
    envelope->setAttack (0.0f, true);
    envelope->setDecay (0.0f, true);
    envelope->setRelease (knob, true);

    envelope->startAttack();

    // Attack and decay at knob 0 last about 1 ms each, at most some 96 samples apiece at 96 kHz,
    // so 1000 samples bring the envelope to rest on its sustain before the release begins. The
    // assertion below guards that, since the expected release time depends on the starting level.
    for (int i = 0; i < 1000; ++i)
        envelope->processSample();

    const auto level = envelope->getOutput();
    ASSERT_FLOAT_EQ (level, 0.5f * AnalogEnvelope::sustainScale);

    envelope->startRelease();
    const double n = std::max (0.001f, (*model.fallCurve) (127.0f * knob)) * rate;
    ASSERT_NEAR (envelope->getReleaseSamples(), n, n * 1e-5);

    // The linear part is timed as a fall from the starting level all the way to 0, whatever that
    // level is. This is the complete answer for a kind without an exponential release.
    double expected = (1.0 - model.releaseLinearFraction) * n;

    if (envelope->stageOf (Segment::releaseExponential) != AnalogEnvelope::noStage)
    {
        // Linear down to the threshold, exponential from there to 0.
        expected *= 1.0 - model.releaseThresholdFactor;
        // The aim lies one overshoot below 0, so the start distance is the threshold level plus
        // the overshoot. Unlike the linear part, this term depends on the level the release
        // started from.
        expected += exponentialSamples (n, model.releaseOvershoot, level * model.releaseThresholdFactor + model.releaseOvershoot);
    }

    long steps = 0;

    // The step bound ends the loop even if the envelope never becomes idle; the count then lies
    // beyond the tolerance and the comparison fails.
    while (! envelope->isIdle() && steps <= static_cast<long> (expected * 1.1) + 10)
    {
        envelope->processSample();
        ++steps;
    }

    EXPECT_NEAR (static_cast<double> (steps), expected, tolerance (expected));
    EXPECT_EQ (envelope->getOutput(), 0.0f);
}

// Nine cases instead of all 27 combinations: each kind meets each of the three sample rates once
// and each of the three knob settings once.
INSTANTIATE_TEST_SUITE_P (KnobEndsAndRates, EnvelopeTiming,
                          testing::Values (TimingCase { Kind::vca, 44100.0f, 0.0f }, TimingCase { Kind::vca, 48000.0f, 1.0f },
                                           TimingCase { Kind::vca, 96000.0f, 0.5f }, TimingCase { Kind::rev12, 44100.0f, 1.0f },
                                           TimingCase { Kind::rev12, 48000.0f, 0.0f }, TimingCase { Kind::rev12, 96000.0f, 0.5f },
                                           TimingCase { Kind::rev3, 44100.0f, 0.5f }, TimingCase { Kind::rev3, 48000.0f, 1.0f },
                                           TimingCase { Kind::rev3, 96000.0f, 0.0f }),
                          timingCaseName);

TEST (AnalogEnvelope, KnobEndsReadTheCurveEnds)
{
    struct Case
    {
        Kind kind;
        float attackAtZero, attackAtOne, fallAtZero, fallAtOne;
    };

    // Decay and release read the same fall curve, so its bottom end is checked through the decay
    // and its top end through the release. At 48 kHz, 0.001 s is 48 samples and 29 s is 1392000.
    for (const auto& c : { Case { Kind::vca, 0.001f, 29.0f, 0.001f, 23.5f }, Case { Kind::rev12, 0.001f, 27.0f, 0.001f, 30.0f },
                           Case { Kind::rev3, 0.001f, 27.0f, 0.001f, 30.0f } })
    {
        auto envelope = makeEnvelope (c.kind);
        envelope->prepare (48000.0f);

        envelope->setAttack (0.0f, true);
        envelope->setDecay (0.0f, true);
        EXPECT_FLOAT_EQ (envelope->getAttackSamples(), c.attackAtZero * 48000.0f);
        EXPECT_FLOAT_EQ (envelope->getDecaySamples(), c.fallAtZero * 48000.0f);

        envelope->setAttack (1.0f, true);
        envelope->setRelease (1.0f, true);
        EXPECT_FLOAT_EQ (envelope->getAttackSamples(), c.attackAtOne * 48000.0f);
        EXPECT_FLOAT_EQ (envelope->getReleaseSamples(), c.fallAtOne * 48000.0f);
    }
}

TEST (AnalogEnvelope, DecaySettlesOnSustainAndFollowsItsChanges)
{
    torvane::dsp::Rev3VcfEnv envelope;
    envelope.prepare (48000.0f);
    envelope.setSustain (0.3f);
    envelope.setAttack (0.0f, true);
    envelope.setDecay (0.2f, true);
    envelope.startAttack();

    // One second is long enough for the 1 ms attack and the decay at 0.2 to finish, so the
    // envelope is resting on sustain when it is read.
    for (int i = 0; i < 48000; ++i)
        envelope.processSample();

    EXPECT_EQ (envelope.getStage(), torvane::dsp::Rev3VcfEnv::sustain);
    EXPECT_FLOAT_EQ (envelope.getOutput(), 0.3f * AnalogEnvelope::sustainScale);

    // A sustain at or above 120/127 of the control is full level, and takes effect at once.
    envelope.setSustain (0.95f);
    // The new level appears in the output only with the next step. The setting 0.95 is above
    // 120/127, about 0.945, hence full level and not 0.95.
    envelope.processSample();
    EXPECT_FLOAT_EQ (envelope.getOutput(), 1.0f);
}

TEST (AnalogEnvelope, FullSustainPassesStraightFromAttackToSustain)
{
    torvane::dsp::Vca envelope;
    envelope.prepare (44100.0f);
    envelope.setSustain (1.0f);
    envelope.setAttack (0.0f, true);
    envelope.setDecay (0.5f, true);

    attackSteps (envelope, 1000);
    // With sustain at full level there is nothing to fall through, so each decay segment hands
    // over after a single step instead of running for its set time.
    EXPECT_EQ (stepsWhileIn (envelope, Segment::decayLinear, 10), 1);
    EXPECT_EQ (stepsWhileIn (envelope, Segment::decayExponential, 10), 1);
    EXPECT_EQ (envelope.getSegment(), Segment::sustain);
    EXPECT_FLOAT_EQ (envelope.getOutput(), 1.0f);
}

TEST (AnalogEnvelope, RetriggerAboveTheThresholdRestartsFromIt)
{
    torvane::dsp::Rev12VcfEnv filterEnvelope;
    filterEnvelope.prepare (48000.0f);
    filterEnvelope.setAttack (0.3f, true);
    filterEnvelope.setOutput (0.9f);
    filterEnvelope.startAttack();
    // The output starts at 0.9, above this model's threshold of 0.649. The first step lands
    // exactly on the threshold, already in the exponential segment, and only the second step rises
    // from it.
    EXPECT_FLOAT_EQ (filterEnvelope.processSample(), 0.649f);
    EXPECT_EQ (filterEnvelope.getStage(), torvane::dsp::Rev12VcfEnv::attackExponential);
    EXPECT_GT (filterEnvelope.processSample(), 0.649f);

    // The amplifier envelope has no linear attack: it carries on from where it is.
    torvane::dsp::Vca amplifier;
    amplifier.prepare (48000.0f);
    amplifier.setAttack (0.3f, true);
    amplifier.setOutput (0.9f);
    amplifier.startAttack();
    EXPECT_GT (amplifier.processSample(), 0.9f);
}

TEST (AnalogEnvelope, FastFadeEndsWithinSevenAndAHalfMilliseconds)
{
    for (const auto rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        // The vintage is declared before the envelope, so the envelope is destroyed first and can
        // still take itself off the vintage's listeners.
        torvane::dsp::Vintage vintage;
        torvane::dsp::Rev3VcfEnv envelope;
        envelope.setVintage (&vintage, 0);
        envelope.registerWithVintage();
        envelope.prepare (rate);
        envelope.setAttack (0.5f, false);
        envelope.setDecay (0.5f, false);
        envelope.setRelease (0.5f, false);
        envelope.setOutput (1.0f);
        envelope.startFastFade();

        const auto steps = stepsWhileIn (envelope, Segment::fastFade, 100000);
        // At 44.1 kHz, 0.0075 s is 330.75 samples, so 329 to 332 steps pass. The lower bound also
        // catches the -1 that stepsWhileIn returns when the fade never ends, which the upper bound
        // alone would let through.
        EXPECT_LE (steps, static_cast<long> (std::ceil (rate * 0.0075f)) + 1);
        EXPECT_GE (steps, static_cast<long> (rate * 0.0075f) - 1);
        EXPECT_EQ (envelope.getOutput(), 0.0f);

        // A filter envelope bound to a vintage drops to minimum times, so the next unforced calls with the
        // real values recompute every segment.
        EXPECT_FLOAT_EQ (envelope.getAttackSetting(), AnalogEnvelope::minimumTime);
        EXPECT_FLOAT_EQ (envelope.getReleaseSetting(), AnalogEnvelope::minimumTime);
        envelope.setAttack (0.5f, false);
        EXPECT_FLOAT_EQ (envelope.getAttackSetting(), 0.5f);
    }
}

TEST (AnalogEnvelope, VintageSpreadOffsetsTimesAndSustainPerVoice)
{
    torvane::dsp::Vintage vintage;
    torvane::dsp::Vca plain, spread;
    plain.prepare (48000.0f);
    spread.prepare (48000.0f);
    spread.setVintage (&vintage, 9);
    spread.registerWithVintage();

    for (auto* envelope : { &plain, &spread })
    {
        envelope->setSustain (0.5f);
        envelope->setAttack (0.5f, false);
    }

    // Until an amount is set, being bound to a vintage changes nothing: both envelopes have the
    // same attack length.
    EXPECT_FLOAT_EQ (spread.getAttackSamples(), plain.getAttackSamples());

    // Full vintage: curve A is 1, the amplifier depth 0.2 and voice 9's offset 0.5.
    vintage.setAmount (127.0f);
    // The product is 0.1. For the attack it is scaled and added to the knob setting before the
    // curve is read, so the change in seconds depends on where on the curve the knob stands; for
    // the sustain it is added to the finished level.
    const auto shift = 1.0f * 0.2f * 0.5f;
    const auto expectedAttack =
        torvane::dsp::vca_riseLookup (127.0f * (0.5f + shift * AnalogEnvelope::timeSpreadScale)) * 48000.0f;
    EXPECT_NEAR (spread.getAttackSamples(), expectedAttack, expectedAttack * 1e-5);
    EXPECT_NEAR (spread.getSustainLevel(), 0.5f * AnalogEnvelope::sustainScale + shift * AnalogEnvelope::sustainSpreadScale,
                 1e-6);
    EXPECT_FLOAT_EQ (plain.getSustainLevel(), 0.5f * AnalogEnvelope::sustainScale);

    // The layer changes the amount on the audio thread: telling the envelopes must not allocate.
    {
        // The counter lives in its own block, so it covers the amount change, the attack start and
        // the steps, but not the setup before or the detaching after.
        torvane::test::ScopedAllocationCounter counter;
        vintage.setAmount (64.0f);
        spread.startAttack();

        for (int i = 0; i < 1000; ++i)
            spread.processSample();

        EXPECT_EQ (counter.getCount(), 0u);
    }

    spread.detachFromVintage();
    EXPECT_EQ (spread.getVintage(), nullptr);
}

TEST (AnalogEnvelope, DestroyedEnvelopeLeavesTheVintageListeners)
{
    torvane::dsp::Vintage vintage;
    // Kept outside the inner block so that the address can still be compared once the envelope has
    // been destroyed. It must not be dereferenced after that point.
    const torvane::dsp::Vintage::Listener* listed = nullptr;

    {
        torvane::dsp::Rev12VcfEnv envelope;
        envelope.setVintage (&vintage, 3);
        envelope.registerWithVintage();
        envelope.registerWithVintage(); // listed once however often it registers
        // The envelope hears the vintage through a private base, which only this form of cast may name.
        listed = (const torvane::dsp::Vintage::Listener*) &envelope;
        ASSERT_TRUE (vintage.hasListener (const_cast<torvane::dsp::Vintage::Listener*> (listed)));
    }

    // Only the address is compared: the envelope is gone, and a listing left behind would be called next.
    EXPECT_FALSE (vintage.hasListener (const_cast<torvane::dsp::Vintage::Listener*> (listed)));
    // Changing the amount notifies whatever is still listed, so this call would reach the
    // destroyed envelope if its destructor had not removed it.
    vintage.setAmount (100.0f);
}

TEST (AnalogEnvelope, PreparingAtAnotherRateRescalesTheSegments)
{
    // Segment lengths are counted in samples; a rate change must not leave them at the old rate.
    torvane::dsp::Rev12VcfEnv envelope;
    envelope.prepare (44100.0f);
    envelope.setAttack (0.6f, false);
    const auto at44 = envelope.getAttackSamples();

    // The attack is not set again after this call, so prepare alone has to recompute the length
    // from the stored setting. The expected growth is 96000 / 44100, about 2.18 times.
    envelope.prepare (96000.0f);
    EXPECT_NEAR (envelope.getAttackSamples(), at44 * 96000.0f / 44100.0f, at44 * 1e-4);
}
} // namespace

TEST (AnalogEnvelope, AppliedInBlocksItScalesAsSampleBySample)
{
    // A whole note of every envelope, with a sustain change, a release, a retrigger and a fast fade, in
    // blocks that end inside segments: the products must equal those of one step per sample to the bit.
    for (const auto kind : { Kind::vca, Kind::rev12, Kind::rev3 })
    {
        auto blocks = makeEnvelope (kind);
        auto steps = makeEnvelope (kind);
        // Counts samples over all blocks, so the sine input continues across block borders and a
        // failure message can name the absolute position.
        int sample = 0;

        for (auto* envelope : { blocks.get(), steps.get() })
        {
            envelope->prepare (44100.0f);
            envelope->setAttack (0.1f, true);
            envelope->setDecay (0.2f, true);
            envelope->setSustain (0.5f);
            envelope->setRelease (0.15f, true);
        }

        // Runs the same input through both envelopes. The ASSERT macros need a function returning
        // void, and a failure leaves only this lambda, not the whole test.
        const auto run = [&] (int numSamples)
        {
            std::vector<float> expected (static_cast<size_t> (numSamples)), actual (expected.size());

            for (int i = 0; i < numSamples; ++i)
                expected[static_cast<size_t> (i)] = actual[static_cast<size_t> (i)] =
                    std::sin (0.01f * static_cast<float> (sample + i));

            for (auto& value : expected)
                value *= steps->processSample();

            blocks->applyTo (actual.data(), numSamples);

            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ (expected[i], actual[i]) << "sample " << sample + static_cast<int> (i);

            ASSERT_EQ (blocks->getSegment(), steps->getSegment());
            sample += numSamples;
        };

        // Applies a change to both envelopes between two blocks, never inside one, so they always
        // receive it at the same sample.
        const auto both = [&] (auto&& change)
        {
            change (*blocks);
            change (*steps);
        };

        SCOPED_TRACE (static_cast<int> (kind));
        run (100); // idle
        both ([] (AnalogEnvelope& e) { e.startAttack(); });

        // 400 blocks of 97 make 38800 samples, about 0.88 s, enough to pass attack and decay. The
        // odd block length makes block ends fall at ever different places within the segments.
        for (int i = 0; i < 400; ++i)
            run (97);

        ASSERT_EQ (blocks->getSegment(), Segment::sustain);
        both ([] (AnalogEnvelope& e) { e.setSustain (0.2f); });
        run (33);
        both ([] (AnalogEnvelope& e) { e.startRelease(); });
        run (301);
        both ([] (AnalogEnvelope& e) { e.startAttack(); });
        run (1000);
        both ([] (AnalogEnvelope& e) { e.startFastFade(); });

        // 40 blocks of 29 are 1160 samples, while the fade takes about 331 at this rate. It
        // therefore ends in the middle of a block, and the remaining blocks check the idle output.
        for (int i = 0; i < 40; ++i)
            run (29);

        ASSERT_EQ (blocks->getSegment(), Segment::idle);
    }
}
