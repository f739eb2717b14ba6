/*
 * Produces an envelope level between 0 and 1, one value a sample, by walking a chain of segments
 * in which attack, decay and release each open with a straight line and may finish on an
 * exponential. The settings calls work out step sizes and coefficients in advance, so
 * processSample only adds, multiplies and compares. The start methods pick a segment and
 * processSample moves on from there by itself. Sample rate, sustain level and the Vintage spread
 * all feed those stored numbers, so a change to one of them forces a recalculation even when the
 * knob settings stay the same.
 */
#include "AnalogEnvelope.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

#include <algorithm>
#include <cmath>

namespace torvane::dsp
{
namespace
{
    constexpr float knobScale = 127.0f;

    /** Per-sample coefficient of an exponential that, aimed overshoot beyond its target, covers the whole
    distance in the given number of samples. */
    float curveCoefficient (float overshoot, float samples) noexcept
    {
        // The distance to the aimed point shrinks from overshoot + 1 to overshoot in the given
        // samples. With overshoot 1 and 100 samples the coefficient is exp(-ln 2 / 100), about
        // 0.9931. Both arguments must be above zero.
        return std::exp (-std::log ((overshoot + 1.0f) / overshoot) / samples);
    }
} // namespace

AnalogEnvelope::AnalogEnvelope (const Model& modelToUse) : model (modelToUse), fastFadeStep (1.0f / (sampleRate * fastFadeTime))
{
}

AnalogEnvelope::~AnalogEnvelope()
{
    // The Vintage object would otherwise keep a pointer to a destroyed listener. It must still
    // exist here unless detachFromVintage has already run.
    detachFromVintage();
}

void AnalogEnvelope::prepare (float newSampleRate)
{
    // A zero, negative or NaN rate keeps the previous one, so the division below never sees it.
    sampleRate = newSampleRate > 0.0f ? newSampleRate : sampleRate;
    setSegment (Segment::idle);
    output = 0.0f;
    fastFadeStep = 1.0f / (sampleRate * fastFadeTime);

    // Segment lengths are counted in samples, so a new rate needs them all again.
    setAttack (attackSetting, true);
    setDecay (decaySetting, true);
    setRelease (releaseSetting, true);
}

float AnalogEnvelope::spread() const noexcept
{
    if (vintage == nullptr)
        return 0.0f;

    return vintage->curveA() * Vintage::depths[model.vintageDepth] * vintage->offset (voiceIndex);
}

float AnalogEnvelope::segmentSamples (float value, const CCLookupBase& curve) const noexcept
{
    // The spread shifts the knob position, not the time, so its effect in seconds depends on the
    // curve's slope there. A value of 0.5 without spread reads the curve at 63.5.
    const auto knob = juce::jlimit (0.0f, 1.0f, value + spread() * timeSpreadScale);
    const auto seconds = std::max (minimumTime, curve (knobScale * knob));
    return seconds * sampleRate;
}

void AnalogEnvelope::changeAttack (float value, bool force)
{
    // Only the setting is compared, so callers that changed something else the segment depends on
    // must pass force.
    if (! force && kelvra::approximatelyEqual (value, attackSetting))
        return;

    attackSetting = value;
    attackSamples = segmentSamples (value, *model.riseCurve);

    const auto overshoot = model.attackOvershoot;
    attackCoefficient = curveCoefficient (overshoot, attackSamples);
    // The recursion settles at 1 + overshoot, above the peak, so the level crosses 1 after a
    // finite time instead of creeping towards it.
    attackTerm = (1.0f - attackCoefficient) * (1.0f + overshoot);
    // Slope of a line from 0 to 1 over the part of the attack left by attackLinearFraction: with
    // 0.5 and 1000 samples, 1/500 a sample. The fraction must stay below 1.
    attackLinearStep = 1.0f / ((1.0f - model.attackLinearFraction) * attackSamples);
}

void AnalogEnvelope::changeDecay (float value, bool force)
{
    if (! force && kelvra::approximatelyEqual (value, decaySetting))
        return;

    decaySetting = value;
    decaySamples = segmentSamples (value, *model.fallCurve);

    const auto overshoot = model.decayOvershoot;
    decayCoefficient = curveCoefficient (overshoot, decaySamples);
    // Aims below the sustain level by the overshoot, so sustainLevel must be up to date before
    // this runs.
    decayTerm = (1.0f - decayCoefficient) * (sustainLevel - overshoot);
    decayLinearStep = (1.0f - sustainLevel) / ((1.0f - model.decayLinearFraction) * decaySamples);
}

void AnalogEnvelope::changeRelease (float value, bool force)
{
    if (! force && kelvra::approximatelyEqual (value, releaseSetting))
        return;

    releaseSetting = value;
    releaseSamples = segmentSamples (value, *model.fallCurve);

    const auto overshoot = model.releaseOvershoot;
    releaseCoefficient = curveCoefficient (overshoot, releaseSamples);
    releaseTerm = -(1.0f - releaseCoefficient) * overshoot;
    // Scaling by the starting level keeps the release time the same from any level: half the
    // height gives half the step.
    releaseLinearStep = releaseStartLevel / ((1.0f - model.releaseLinearFraction) * releaseSamples);
}

void AnalogEnvelope::recomputeSustainLevel() noexcept
{
    sustainLevel = juce::jlimit (0.0f, 1.0f, sustainSetting * sustainScale + spread() * sustainSpreadScale);
}

void AnalogEnvelope::changeSustain (float value)
{
    if (kelvra::approximatelyEqual (value, sustainSetting))
        return;

    sustainSetting = value;
    recomputeSustainLevel();
    // The decay's target and slope contain the sustain level, so they are recalculated although
    // the decay setting is unchanged.
    setDecay (decaySetting, true);
}

void AnalogEnvelope::vintageAmountChanged()
{
    setAttack (attackSetting, true);
    // Must come before the decay, which reads the new sustainLevel.
    recomputeSustainLevel();
    setDecay (decaySetting, true);
    setRelease (releaseSetting, true);
}

void AnalogEnvelope::setStage (int newStage) noexcept
{
    segment = Segment::idle;

    // A stage number that matches no segment, or noStage, leaves the envelope idle; if several
    // segments share a number, the last one wins.
    for (int i = 0; i < static_cast<int> (Segment::numSegments); ++i)
        if (newStage != noStage && model.stageOf[i] == newStage)
            segment = static_cast<Segment> (i);
}

bool AnalogEnvelope::isReleasing() const noexcept
{
    return segment == Segment::releaseLinear || segment == Segment::releaseExponential;
}

void AnalogEnvelope::startAttack() noexcept
{
    setStage (firstAttackStage);
}

void AnalogEnvelope::startRelease() noexcept
{
    if (isIdle())
        return;

    // Must be stored before setRelease, which derives the linear step from it; processSample also
    // uses it for the release threshold.
    releaseStartLevel = output;
    setRelease (releaseSetting, true);
    setSegment (Segment::releaseLinear);
}

void AnalogEnvelope::startFastFade() noexcept
{
    setSegment (Segment::fastFade);
}

void AnalogEnvelope::reset() noexcept
{
    setSegment (Segment::idle);
    output = 0.0f;
}

float AnalogEnvelope::processSample() noexcept
{
    auto y = output;

    // A segment that reaches its boundary sets y exactly to it and hands over, so the next segment
    // takes its first step on the following sample.
    switch (segment)
    {
        case Segment::idle: y = 0.0f; break;

        case Segment::attackLinear:
            y += attackLinearStep;

            if (y >= model.attackThreshold)
            {
                y = model.attackThreshold;
                setSegment (Segment::attackExponential);
            }
            break;

        case Segment::attackExponential:
            y = y * attackCoefficient + attackTerm;

            if (y >= 1.0f)
            {
                y = 1.0f;
                setSegment (Segment::decayLinear);
            }
            break;

        case Segment::decayLinear:
        {
            y -= decayLinearStep;
            // At full sustain the linear step is 0 and the threshold is 1, so this segment ends on
            // its first sample.
            const auto threshold = (1.0f - sustainLevel) * model.decayThresholdFactor + sustainLevel;

            if (y <= threshold)
            {
                y = threshold;
                setSegment (Segment::decayExponential);
            }
            break;
        }

        case Segment::decayExponential:
            y = y * decayCoefficient + decayTerm;

            if (y <= sustainLevel)
            {
                y = sustainLevel;
                setSegment (Segment::sustain);
            }
            break;

        case Segment::sustain:
            // A sustain level changed while the note is held takes effect in one step.
            if (! kelvra::approximatelyEqual (y, sustainLevel))
                y = sustainLevel;
            break;

        case Segment::releaseLinear:
            y -= releaseLinearStep;

            // Without an exponential release stage, the straight line runs all the way to zero.
            if (stageOf (Segment::releaseExponential) == noStage)
            {
                if (y <= 0.0f)
                {
                    y = 0.0f;
                    setSegment (Segment::idle);
                }
            }
            else
            {
                const auto threshold = releaseStartLevel * model.releaseThresholdFactor;

                if (y <= threshold)
                {
                    y = threshold;
                    setSegment (Segment::releaseExponential);
                }
            }
            break;

        case Segment::releaseExponential:
            y = y * releaseCoefficient + releaseTerm;

            if (y <= 0.0f)
            {
                y = 0.0f;
                setSegment (Segment::idle);
            }
            break;

        case Segment::fastFade:
            // The step is fixed, so fading from 0.5 takes half as long as from 1.
            if (y > 0.0f)
                y -= fastFadeStep;

            y = std::max (0.0f, y);

            if (kelvra::approximatelyEqual (y, 0.0f))
            {
                y = 0.0f;
                setSegment (Segment::idle);

                // The next unforced settings calls, carrying the real values, then recompute every segment.
                if (model.minimiseTimesAfterFastFade && vintage != nullptr)
                {
                    setAttack (minimumTime, true);
                    setDecay (minimumTime, true);
                    setRelease (minimumTime, true);
                }
            }
            break;

        case Segment::numSegments: break;
    }

    output = y;
    return y;
}

void AnalogEnvelope::applyTo (float* samples, int numSamples) noexcept
{
    int n = 0;

    for (; n < numSamples && ! isStationary(); ++n)
        samples[n] *= processSample();

    if (n == numSamples)
        return;

    // While stationary, one further call gives the value for the rest of the block, including a
    // sustain level changed since the last one.
    const auto held = processSample();

    for (; n < numSamples; ++n)
        samples[n] *= held;
}

void AnalogEnvelope::setVintage (Vintage* vintageToUse, int voiceIndexToUse) noexcept
{
    // Only stores the pointer. When already registered with another Vintage, call
    // detachFromVintage first, since the old pointer is lost here.
    vintage = vintageToUse;
    voiceIndex = voiceIndexToUse;
}

void AnalogEnvelope::registerWithVintage()
{
    if (vintage == nullptr)
        return;

    Vintage::Listener* listener = this;

    if (! vintage->hasListener (listener))
        vintage->addListener (listener);

    // Stores placeholder settings, so the next real ones differ from them and are recalculated
    // with this voice's spread.
    setAttack (minimumTime, true);
    setDecay (minimumTime, true);
    setRelease (minimumTime, true);
}

void AnalogEnvelope::detachFromVintage()
{
    if (vintage != nullptr)
        vintage->removeListener (this);

    // Makes a repeated call, such as the destructor's, do nothing, and spread() returns 0 from now
    // on.
    vintage = nullptr;
}
} // namespace torvane::dsp
