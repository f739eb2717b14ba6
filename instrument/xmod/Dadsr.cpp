/*
 * Steps an envelope through its stages by sample counts. The setters turn times into lengths and
 * per-sample steps at the current sample rate; noteOn, noteOff and reset pick the stage, and
 * advance does the movement, handing samples left over from one stage to the next. The level moves
 * in straight lines; processSample advances one sample and bends the result with the stage's
 * curve, while skip advances without shaping. Since lengths and steps depend on the sample rate,
 * setSampleRate derives them again and returns the envelope to idle.
 */
#include "Dadsr.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

#include <algorithm>
#include <cmath>

namespace
{
// As a per-sample step this means an instant stage: one sample crosses the whole range.
constexpr float infinity = std::numeric_limits<float>::infinity();

/** Seconds to a whole number of samples, rounded up, within 0 .. MaxStageSamples. */
int ceilSamples (float seconds, float sampleRate) noexcept
{
    // Rounding up gives a very short time at least one sample: 0.00001 s at 48 kHz is 0.48, so 1
    // here but 0 in truncSamples.
    const auto samples = std::ceil (static_cast<double> (seconds * sampleRate));

    // Written as a negated test so that NaN also gives 0.
    if (! (samples > 0.0))
        return 0;

    // The cap comes before the cast, because converting a double beyond the range of int is
    // undefined.
    return static_cast<int> (std::min (samples, static_cast<double> (DADSR::MaxStageSamples)));
}

/** Samples truncated toward zero, within 0 .. MaxStageSamples. */
int truncSamples (float seconds, float sampleRate) noexcept
{
    const auto samples = static_cast<double> (seconds * sampleRate);

    if (! (samples > 0.0))
        return 0;

    return static_cast<int> (std::min (samples, static_cast<double> (DADSR::MaxStageSamples)));
}

/** Rounds to nearest with halves to even, as a sample count. */
int roundSamples (float value) noexcept
{
    const auto rounded = std::nearbyint (static_cast<double> (value));

    if (! (rounded > 0.0))
        return 0;

    return static_cast<int> (std::min (rounded, static_cast<double> (DADSR::MaxStageSamples)));
}

// NaN fails the comparison too and becomes 0.
float nonNegative (float seconds) noexcept
{
    return seconds > 0.0f ? seconds : 0.0f;
}

/** e^z as e^m times a polynomial of the fraction, m = z truncated; the curves only need a smooth
    monotone exponential, and this one is cheap and the same on every platform. */
float curveExp (float z) noexcept
{
    static constexpr float e = 2.718281828459045f;
    static constexpr int maxWholePower = 88; // beyond this a float overflows anyway

    // Truncating toward zero leaves a fraction with the sign of z: 2.5 splits into 2 and 0.5, -1.5
    // into -1 and -0.5. Negative powers are built as positive ones and inverted below.
    const auto m =
        static_cast<int> (std::clamp (std::trunc (z), -static_cast<float> (maxWholePower), static_cast<float> (maxWholePower)));
    auto whole = 1.0f;

    for (int i = 0; i < std::abs (m); ++i)
        whole *= e;

    if (m < 0)
        whole = 1.0f / whole;

    const auto f = z - static_cast<float> (m);
    // The series 1 + f + f²/2 + f³/6 and so on up to the fifth power, nested from the innermost
    // term outwards.
    auto p = 0.2f * f + 1.0f;
    p = p * 0.25f * f + 1.0f;
    p = p * 0.333f * f + 1.0f;
    p = p * 0.5f * f + 1.0f;
    p = p * f + 1.0f;
    return whole * p;
}
} // namespace

float DADSR::releaseDecrementFrom (float startLevel) const noexcept
{
    return releaseTime > 0.0f && sampleRate > 0.0f ? startLevel / (releaseTime * sampleRate) : infinity;
}

// Uses the nominal stage lengths, not the time really spent, so a note released early still shows
// its release at the same place. Three capped lengths sum to at most 3 x 2^29, which fits an int.
int DADSR::elapsedAtReleaseStart() const noexcept
{
    return decayLength + delayLength + truncSamples (attackTime, sampleRate);
}

// The slope runs from 1 to the sustain target, so it must be derived again when the decay time,
// the sustain or the sample rate changes. A length of 0 gets slope 0 instead of a division by
// zero.
void DADSR::recomputeDecay() noexcept
{
    decayLength = ceilSamples (decayTime, sampleRate);
    decayIncrement = decayLength < 1 ? 0.0f : (sustainTarget - 1.0f) / static_cast<float> (decayLength);
}

void DADSR::setDelay (float seconds)
{
    delayTime = nonNegative (seconds);
    delayLength = ceilSamples (delayTime, sampleRate);
}

void DADSR::setAttack (float seconds)
{
    attackTime = nonNegative (seconds);
    attackIncrement = attackTime > 0.0f && sampleRate > 0.0f ? 1.0f / (attackTime * sampleRate) : infinity;
}

void DADSR::setDecay (float seconds)
{
    decayTime = nonNegative (seconds);
    recomputeDecay();
}

void DADSR::setRelease (float seconds)
{
    seconds = nonNegative (seconds);

    if (kelvra::approximatelyEqual (seconds, releaseTime))
        return;

    // Taken from the current level, so a change during the release applies from now on.
    releaseTime = seconds;
    releaseDecrement = releaseDecrementFrom (level);
}

// With a ramp length the new level becomes a target, and the glide starts from wherever the
// current one has got to. Only the sustain stage moves along it. During a decay the new slope
// applies at once, and the end of the decay deals with any gap to the target.
void DADSR::setSustain (float sustain)
{
    if (kelvra::approximatelyEqual (sustain, sustainTarget))
        return;

    if (rampLength > 0)
    {
        sustainTarget = sustain;
        rampRemaining = rampLength;
        rampStep = (sustain - sustainCurrent) / static_cast<float> (rampLength);
    }
    else
    {
        sustainCurrent = sustainTarget = sustain;
        rampRemaining = 0;
    }

    recomputeDecay();
}

void DADSR::setSampleRate (float newSampleRate)
{
    // Stored first, since the calls below read it. setRelease can't be reused like the other
    // setters: it returns early for an unchanged time, so the release step is derived directly.
    sampleRate = newSampleRate;
    setAttack (attackTime);
    setDelay (delayTime);
    recomputeDecay();
    rampLength = std::max (0, static_cast<int> (std::floor (static_cast<double> (SustainRampSeconds * sampleRate))));
    sustainCurrent = sustainTarget;
    rampRemaining = 0;
    releaseDecrement = releaseDecrementFrom (level);
    reset();
}

// The level is left alone here; the end of the delay sets it to 0, so the attack starts from 0
// even on a retrigger. A note during the delay only restarts the delay count.
void DADSR::noteOn()
{
    samplesInStage = 0;

    if (stage != delay)
    {
        elapsedSamples = 0;
        stage = delay;
    }
}

void DADSR::noteOff()
{
    // The level is linear and the output is curved, so the release takes over the shaped value to
    // avoid a jump.
    level = output;

    if (stage == idle)
        return;

    samplesInStage = 0;

    if (stage != release)
    {
        // Kept fixed while the level falls, as the reference applyCurve scales the release by.
        releaseStartLevel = output;
        releaseDecrement = releaseDecrementFrom (output);
        elapsedSamples = elapsedAtReleaseStart();
        stage = release;
    }
}

void DADSR::reset()
{
    level = 0.0f;
    samplesInStage = 0;
    stage = idle;
}

void DADSR::skip (int numSamples)
{
    // -1 says that no loop restart has happened yet in this call.
    advance (numSamples, -1);
}

// Runs n samples from the current stage. A stage that ends inside the block calls this again with
// the samples it didn't use, so one call can cross several stages. lastLoopRestart is the number
// of samples left at the previous loop restart, or -1.
void DADSR::advance (int n, int lastLoopRestart)
{
    if (n <= 0)
        return;

    // A loop whose repeated stages (attack, decay, release; the delay is not repeated) all take no
    // time would never end: stay where we are.
    if (loop && attackTime <= 0.0f && decayLength <= 0 && releaseTime <= 0.0f)
        return;

    switch (stage)
    {
        case idle:
            level = 0.0f;
            publishElapsed (0.0f);
            return;

        case delay:
            samplesInStage += n;

            if (samplesInStage >= delayLength)
            {
                // With a delay of 100, 90 already counted and n = 25, the count reaches 115 and 15
                // samples go on to the attack.
                const auto overshoot = samplesInStage - delayLength;
                level = 0.0f;
                stage = attack;
                samplesInStage = 0;
                elapsedSamples = delayLength;
                advance (overshoot, lastLoopRestart);
            }
            break;

        case attack:
            level += static_cast<float> (n) * attackIncrement;

            if (level >= 1.0f)
            {
                // The excess above 1 is converted back to samples: a step of 0.01 from 0.95 over
                // 10 samples gives 1.05, so 5 are left. An infinite step would give infinity /
                // infinity, so the whole block is passed on.
                const auto overshoot = std::isinf (attackIncrement) ? n : roundSamples ((level - 1.0f) / attackIncrement);
                level = 1.0f;
                stage = decay;
                samplesInStage = 0;
                advance (overshoot, lastLoopRestart);
            }
            break;

        case decay:
            samplesInStage += n;

            if (samplesInStage < decayLength)
            {
                level += static_cast<float> (n) * decayIncrement;
            }
            else
            {
                // The sustain starts where the decay ended and glides back to the set level if the
                // two differ (the sustain changed during the decay).
                const auto previousTarget = sustainTarget;
                sustainCurrent = sustainTarget = level;
                rampRemaining = 0;

                if (! kelvra::approximatelyEqual (previousTarget, level))
                {
                    if (rampLength > 0)
                    {
                        // This also covers a decay of length 0: the level is still 1, so a sustain
                        // of 0.5 is reached by a glide over the ramp length.
                        sustainTarget = previousTarget;
                        rampRemaining = rampLength;
                        rampStep = (previousTarget - level) / static_cast<float> (rampLength);
                    }
                    else
                    {
                        sustainCurrent = sustainTarget = previousTarget;
                    }
                }

                const auto overshoot = samplesInStage - decayLength;
                stage = sustain;
                samplesInStage = 0;
                advance (overshoot, lastLoopRestart);
            }
            break;

        case sustain:
            if (loop)
            {
                // A loop spends no samples in the sustain; all n go to the release.
                stage = release;
                samplesInStage = 0;
                releaseStartLevel = level;
                releaseDecrement = releaseDecrementFrom (level);
                elapsedSamples = elapsedAtReleaseStart();
                advance (n, lastLoopRestart);
            }
            else
            {
                if (rampRemaining > n)
                {
                    sustainCurrent += static_cast<float> (n) * rampStep;
                    rampRemaining -= n;
                }
                else
                {
                    // Landing on the target itself removes the rounding error the added steps have
                    // gathered.
                    sustainCurrent = sustainTarget;
                    rampRemaining = 0;
                }

                level = sustainCurrent;
            }
            break;

        case release:
            level -= static_cast<float> (n) * releaseDecrement;

            if (level <= 0.0f || releaseDecrement <= 0.0f)
            {
                // From 0.02 with a step of 0.005, 10 samples lead to -0.03, so 6 are left. A zero
                // or infinite step can't be divided by usefully and used no samples, so all n
                // remain.
                const auto overshoot = releaseDecrement <= 0.0f || std::isinf (releaseDecrement)
                    ? n
                    : roundSamples (std::abs (level / releaseDecrement));
                level = 0.0f;
                samplesInStage = 0;

                if (loop)
                {
                    elapsedSamples = delayLength;
                    stage = attack;

                    // A whole loop that used no sample (a sample rate of zero makes every stage
                    // instant) would restart forever.
                    if (lastLoopRestart >= 0 && overshoot >= lastLoopRestart)
                        break;

                    advance (overshoot, overshoot);
                }
                else
                {
                    stage = idle;
                    advance (overshoot, lastLoopRestart);
                }
            }
            break;
    }

    // Reached when a release has just ended. With no samples left over the nested call returns
    // without publishing, so the zero is sent here.
    if (stage == idle)
    {
        publishElapsed (0.0f);
        return;
    }

    // Added in 64 bits and capped, so the count stops at the largest int instead of overflowing.
    if (stage != sustain)
        elapsedSamples = static_cast<int> (
            std::min (static_cast<long long> (elapsedSamples) + n, static_cast<long long> (std::numeric_limits<int>::max())));

    // Taken again only when the count or the rate moved: in the sustain, where notes spend most of their
    // time, the division would give what it gave last.
    if (elapsedSamples != timedSamples || sampleRate != timedRate)
    {
        timedSamples = elapsedSamples;
        timedRate = sampleRate;
        timedSeconds = sampleRate > 0.0f ? static_cast<float> (elapsedSamples) / sampleRate : 0.0f;
    }

    publishElapsed (timedSeconds);
}

void DADSR::publishElapsed (float seconds) noexcept
{
    elapsedTime = seconds;
    elapsedFeed.push (seconds);
}

// A curve of 0 lies below the linear threshold, so applyCurve returns the value unchanged.
float DADSR::curveFor (Stage s) const noexcept
{
    switch (s)
    {
        case attack: return attackCurve;
        case decay: return decayCurve;
        case release: return releaseCurve;
        case idle:
        case delay:
        case sustain:
        default: return 0.0f;
    }
}

float DADSR::processSample()
{
    // Chosen before the step, which may itself change the stage.
    const auto reference = stage == release ? releaseStartLevel : sustainTarget;

    skip (1);

    switch (stage)
    {
        case delay: return 0.0f;

        case attack:
        case decay:
        case release: output = applyCurve (level, curveFor (stage), stage, reference); return output;

        case sustain:
            // Kept in step so that a release starts from the level actually heard.
            output = level;
            return level;

        case idle:
        default: return level;
    }
}

// Maps the stage's span to 0..1, bends it and maps it back, keeping both ends in place. With curve
// 1 and a sustain of 0.5, a decay value of 0.75 becomes x = 0.5, y = 0.378 and a result of about
// 0.689.
float DADSR::applyCurve (float value, float curve, Stage stage, float reference)
{
    // Near a curve of 0 the divisor below approaches 0 while the shape approaches a straight line,
    // so the value is returned as it is.
    if (stage == sustain || std::abs (curve) < LinearCurveThreshold)
        return value;

    auto x = value;

    if (stage == release)
    {
        // A release from 0 has no span to divide by and stays at 0.
        if (std::abs (reference) <= std::numeric_limits<float>::min())
            return 0.0f;

        x = value / reference;
    }
    else if (stage == decay)
    {
        // With the sustain at 1 the decay is flat and 1 - reference would be a zero divisor.
        if (kelvra::approximatelyEqual (reference, 1.0f))
            return reference;

        x = (value - reference) / (1.0f - reference);
    }

    const auto y = (curveExp (curve * x) - 1.0f) / (curveExp (curve) - 1.0f);

    if (stage == release)
        return y * reference;

    if (stage == decay)
        return y * (1.0f - reference) + reference;

    return y;
}
