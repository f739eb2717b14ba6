#include "VcfBase.h"

#include "FilterLanes.h"
#include "PolyModSource.h"
#include "Vintage.h"
#include "WheelMod.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <KV_Shared_Lib/dsp/kvlMath.h>

#include <algorithm>
#include <cmath>

namespace torvane::dsp
{
namespace
{
    constexpr float semitonesPerOctave = 12.0f;
} // namespace

VcfBase::VcfBase (const Constants& constantsToUse, AnalogEnvelope& envelopeToUse)
    : constants (constantsToUse),
      envelope (envelopeToUse)
{
    qCompGain.reset (0);
}

void VcfBase::setVoiceIndex (int index) noexcept
{
    voiceIndex = juce::jlimit (0, numVoices - 1, index);
}

void VcfBase::setVintage (Vintage* vintageToUse) noexcept
{
    vintage = vintageToUse;
    envelope.setVintage (vintageToUse, voiceIndex);
}

void VcfBase::setKeyboard (int newKeyNote, float newKeyboardAmount) noexcept
{
    // The voice sets it twice a sub-block, nearly always unchanged (the starting 60 and 0 give 2^0 = 1).
    if (newKeyNote == keyNote && newKeyboardAmount == keyboardAmount)
        return;

    keyNote = newKeyNote;
    keyboardAmount = newKeyboardAmount;
    keyFactor =
        kelvra::Maths::fastPow2 (static_cast<float> (keyNote - keyTrackingReferenceNote) * keyboardAmount / semitonesPerOctave);
}

float VcfBase::computeBaseCutoffTarget() const noexcept
{
    auto control = cutoffControl;

    if (vintage != nullptr)
        control += vintage->curveB() * Vintage::depths[Vintage::cutoffDepth] * vintage->offset (voiceIndex);

    control = std::min (maximumCutoffControl, control);

    if (control != baseTargetControl)
    {
        baseTargetControl = control;
        baseTarget = constants.cutoffScale * kelvra::Maths::fastPow2 (constants.cutoffExponent * (control - 1.0f));
    }

    return baseTarget;
}

void VcfBase::resetCutoffSmoothing() noexcept
{
    smoothedBaseCutoff = computeBaseCutoffTarget();
    baseCutoffCoefficient = 1.0f / std::floor (sampleRate * cutoffSmoothingTime);
}

void VcfBase::prepare (float newSampleRate, int newMaxBlockSize)
{
    sampleRate = newSampleRate;
    maxBlockSize = std::max (0, newMaxBlockSize);
    dcCoefficient = std::exp (-juce::MathConstants<float>::twoPi * dcCornerFrequency / (oversamplingFactor * sampleRate));
    oversampler.prepare (oversamplingFactor, static_cast<unsigned long> (maxBlockSize));
    envelope.prepare (sampleRate);
    envelopeBuffer = std::make_unique<float[]> (static_cast<size_t> (maxBlockSize));
    modulationValues = std::make_unique<float[]> (static_cast<size_t> (maxBlockSize));
    modulationPowers = std::make_unique<float[]> (static_cast<size_t> (maxBlockSize));
    smoothedBaseCutoff = 0.0f;
    baseCutoffCoefficient = 1.0f / std::floor (sampleRate * cutoffSmoothingTime);

    // The ladders' lane set is timed once, here off the audio thread, before any voice plays.
    lanes::chooseFastestLanes();

    prepareLadder();
}

float VcfBase::modulationSum (int sample, float env) noexcept
{
    float sum = 0.0f;

    if (polyModSource != nullptr)
    {
        sum += polyEnvelopeShare * polyModSource->envelopeAt (sample) * PolyModSource::filterEnvelopeScale;
        sum += polyOscillatorShare * polyModSource->oscillator2At (sample) * PolyModSource::filterOscillatorScale;
    }

    sum += env * envelopeShare;

    if (wheelMod != nullptr && wheelMod->filter)
        sum += wheelMod->nextTerm (WheelMod::filterDepth, sample);

    return sum;
}

int VcfBase::smoothModulation (int startSample, int numSamples, int envelopeStillFrom) noexcept
{
    const auto* env = envelopeBuffer.get() + startSample;
    auto* values = modulationValues.get();
    auto smoothed = smoothedModulation;
    int count = numSamples;

    const auto smoothTowards = [this, &smoothed] (float sum) noexcept
    {
        const auto target = juce::jlimit (-modulationLimit, modulationLimit, sum * constants.modulationScale);
        smoothed = modulationSmoothing * smoothed + (1.0f - modulationSmoothing) * target;
        return smoothed;
    };

    if (sumHolds)
    {
        for (int n = 0; n < numSamples; ++n)
        {
            // The poly-mod terms are zeros here (their shares are 0 and their buffers finite) and the wheel's
            // is off: the sum is the envelope's term added to 0, as the full sum adds it.
            values[n] = smoothTowards (0.0f + env[n] * envelopeShare);

            // From here the target holds: the smoothing has settled on its value for good.
            if (n > 0 && n >= envelopeStillFrom && values[n] == values[n - 1])
            {
                count = n + 1;
                break;
            }
        }
    }
    else
    {
        for (int n = 0; n < numSamples; ++n)
            values[n] = smoothTowards (modulationSum (startSample + n, env[n]));
    }

    // A value that repeats the last one whose power was taken keeps that power; the rest are taken side by
    // side, each with the scalar power's operations.
    auto* powers = modulationPowers.get();
    int first = 0;

    for (; first < count && values[first] == modulationPowerInput; ++first)
        powers[first] = modulationPower;

    kelvra::Maths::fastPow2Each (values + first, powers + first, count - first);
    return count - 1;
}

bool VcfBase::beginCutoffBlock() noexcept
{
    const auto spread = vintage != nullptr ? vintage->curveA() * vintage->offset (voiceIndex) : 0.0f;
    envelopeShare = envelopeAmount + std::max (0.0f, spread * Vintage::depths[Vintage::filterEnvelopeAmountDepth]);
    polyEnvelopeShare = polyOscillatorShare = 0.0f;

    if (polyModSource != nullptr)
    {
        const auto filterSwitch = polyModSource->filter ? 1.0f : 0.0f;
        polyEnvelopeShare = std::max (0.0f, spread * Vintage::depths[Vintage::polyModEnvelopeDepth] + filterSwitch)
            * polyModSource->filterEnvelopeAmount;
        polyOscillatorShare = filterSwitch * polyModSource->oscillator2Amount;
    }

    // The poly-mod terms modulationSum takes per sample are exactly 0 without the wheel's.
    sumHolds = ! (wheelMod != nullptr && wheelMod->filter) && polyEnvelopeShare == 0.0f && polyOscillatorShare == 0.0f;
    return sumHolds;
}

int VcfBase::stepEnvelope (int startSample, int numSamples) noexcept
{
    auto* env = envelopeBuffer.get() + startSample;

    for (int n = 0; n < numSamples; ++n)
    {
        env[n] = envelope.processSample();

        // Idle (its output 0) or at its sustain exactly: every further step returns this value and
        // changes nothing.
        if (envelope.isStationary())
        {
            std::fill (env + n + 1, env + numSamples, env[n]);
            return n;
        }
    }

    return numSamples;
}

void VcfBase::prepareSkipSample() noexcept
{
    envelope.processSample();

    // Key tracking goes in before the smoothing here; the model in use applies it after, so a model
    // switched into use starts from a key-scaled value and settles within about a millisecond.
    const auto target = computeBaseCutoffTarget() * keyFactor;

    if (! kelvra::approximatelyEqual (target, smoothedBaseCutoff))
        smoothedBaseCutoff += (target - smoothedBaseCutoff) * baseCutoffCoefficient;

    cutoff = smoothedBaseCutoff;
    cutoffIndex = static_cast<unsigned long> (std::max (0.0f, smoothedBaseCutoff));
}

void VcfBase::skipSamples (int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    // As prepareSkipSample, once per sample: the target's inputs only change between calls, and once the
    // envelope is idle or holds its sustain and the smoothing has arrived, the remaining samples would
    // change nothing.
    const auto target = computeBaseCutoffTarget() * keyFactor;

    for (int i = 0; i < numSamples; ++i)
    {
        envelope.processSample();

        if (! kelvra::approximatelyEqual (target, smoothedBaseCutoff))
        {
            const auto next = smoothedBaseCutoff + (target - smoothedBaseCutoff) * baseCutoffCoefficient;

            // Within rounding of the target a step may no longer move the value at all.
            if (next == smoothedBaseCutoff && envelope.isStationary())
                break;

            smoothedBaseCutoff = next;
        }
        else if (envelope.isStationary())
            break;
    }

    cutoff = smoothedBaseCutoff;
    cutoffIndex = static_cast<unsigned long> (std::max (0.0f, smoothedBaseCutoff));
}

bool VcfBase::isStill() const noexcept
{
    const auto target = computeBaseCutoffTarget() * keyFactor;
    const auto arrived = kelvra::approximatelyEqual (target, smoothedBaseCutoff)
        || smoothedBaseCutoff + (target - smoothedBaseCutoff) * baseCutoffCoefficient == smoothedBaseCutoff;

    return arrived && envelope.isIdle() && (cleared || getClearingResonance() >= constants.clearResonance);
}

void VcfBase::clearIfQuiet() noexcept
{
    if (! cleared && getClearingResonance() < constants.clearResonance)
        clearState();
}

void VcfBase::clearState() noexcept
{
    zeroLadder();
    oversampler.reset();
    cleared = true;
}

float VcfBase::qCompensationTarget (int mode, float resonance) noexcept
{
    if (mode <= 0)
        return 1.0f;

    const auto triangle = resonance < 0.5f ? 2.0f * resonance : 2.0f - 2.0f * resonance;
    return 1.0f + (qCompSlope * triangle + qCompOffset) * qCompTable[static_cast<size_t> (std::min (mode, numQCompModes - 1))];
}

float VcfBase::updateQCompGain (float resonance) noexcept
{
    qCompGain.setTargetValue (qCompensationTarget (qCompMode, resonance));
    return qCompGain.getNextValue();
}
} // namespace torvane::dsp
