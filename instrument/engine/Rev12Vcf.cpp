#include "Rev12Vcf.h"

#include "FastTanh.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <KV_Shared_Lib/dsp/kvlMath.h>

#include <cmath>

namespace torvane::dsp
{
namespace
{
    const FrequencyLookup& driveTable()
    {
        static const FrequencyLookup table (
            { 0.0703f, 0.0703f, 0.0703f, 0.0703f, 0.0839f, 0.1533f, 0.1533f, 0.2975f, 0.4652f, 0.652f, 0.652f },
            { 0, 20, 109, 196, 387, 1000, 1969, 3961, 9913, 17249, 20000 });
        return table;
    }

    std::vector<FrequencyLookup::Position> characterPositions()
    {
        return { 0, 20, 123, 396, 750, 1904, 3830, 5687, 9414, 16336, 20000 };
    }

    const FrequencyLookup& biasTable()
    {
        static const FrequencyLookup table ({ 0.0f, 0.0f, 0.0f, 0.0f, 0.2965f, 0.167f, 0.34f, 0.26f, 0.26f, 0.37f, 0.37f },
                                            characterPositions());
        return table;
    }

    const FrequencyLookup& asymmetryTable()
    {
        static const FrequencyLookup table (
            { 0.0003f, 0.0003f, 0.0003f, 0.0003f, 0.0004f, 0.001f, 0.003f, 0.002f, 0.001f, 0.0f, 0.0f }, characterPositions());
        return table;
    }

    const LookupTable<float, float>& resonanceCurve()
    {
        static const LookupTable<float, float> curve ({ 0.0f, 0.9592f, 1.76f, 2.056f, 2.1252f, 2.1f, 2.1f },
                                                      { 0.0f, 0.25f, 0.5f, 0.64f, 0.75f, levelTravelTop, 1.0f }, 0.0f, 1.0f);
        return curve;
    }

    constexpr float driveDipExponent = 12.0f;
    constexpr float minimumLadderGain = 0.15f;
    constexpr float minimumFeedbackShare = 0.1f;
    constexpr float feedbackOffset = 0.9f;
} // namespace

const VcfBase::Constants Rev12Vcf::constants { rev12CutoffLaw.topHz, rev12CutoffLaw.octaves, 6.7553196f, 20.0f, 0.64f };

Rev12Vcf::Rev12Vcf() : VcfBase (constants, filterEnvelope)
{
    // Build the shared tables with the first model, not on the audio thread.
    driveTable();
    biasTable();
    asymmetryTable();
    resonanceCurve();
}

float Rev12Vcf::resonanceCurveAt (float control) noexcept
{
    return resonanceCurve() (control);
}

void Rev12Vcf::prepare (float newSampleRate, int newMaxBlockSize)
{
    prepareCommon (newSampleRate, newMaxBlockSize);
    oversampledPeriod = 1.0f / (oversamplingFactor * sampleRate);

    const auto target = resonanceRamp.getTargetValue();
    resonanceRamp.reset (static_cast<int> (std::floor (sampleRate * resonanceRampTime)));
    resonanceRamp.setCurrentAndTargetValue (target);

    smoothedDrive = 0.0f;
    driveCoefficient = baseCutoffCoefficient;
}

void Rev12Vcf::setResonanceControl (float control) noexcept
{
    resonanceControl = control;
    resonanceRamp.setTargetValue (resonanceCurveAt (control));
}

void Rev12Vcf::zeroLadder() noexcept
{
    s1 = s2 = s3 = s4 = 0.0f;
}

void Rev12Vcf::updateCoefficients() noexcept
{
    k = resonanceRamp.getNextValue();

    const auto driveTarget =
        (1.0f - 0.5f * kelvra::Maths::intPow (k / maximumResonance, static_cast<std::uint32_t> (driveDipExponent)))
        * driveTable() (cutoffIndex);

    if (! kelvra::approximatelyEqual (driveTarget, smoothedDrive))
        smoothedDrive += (driveTarget - smoothedDrive) * driveCoefficient;

    drive = smoothedDrive;
    inverseDrive = drive > 0.0f ? 1.0f / drive : 0.0f;
    bias = biasTable() (cutoffIndex);
    asymmetry = asymmetryTable() (cutoffIndex);

    const auto r = resonanceControl;
    inputShaping = 0.6f + 0.4f * (2.0f * r - 1.0f) * (2.0f * r - 1.0f);
    outputGain = 1.0f - 0.5f * r;

    const auto t = std::tan (juce::MathConstants<float>::twoPi * cutoff * oversampledPeriod);
    g = t / (1.0f + t);
    inputGain = inputShaping * inputLevel * currentQCompGain;
}

float Rev12Vcf::processFilterOversampled (float x) noexcept
{
    const auto u = fastTanh (x * inputGain * drive);
    const auto f = fastTanh (k * s4);
    const auto d = u - f;
    const auto h =
        (std::max (4.0f * g, minimumLadderGain) + 1.0f) * std::max (k / maximumResonance, minimumFeedbackShare) + feedbackOffset;

    s1 = fastTanh (s1 + g * (h * d - s1));
    s2 = fastTanh (s2 + g * (s1 - s2));
    s3 = fastTanh (s3 + g * (s2 - s3));

    const auto v = s4 + g * (s3 - s4);
    s4 = v > 0.0f ? fastTanh (v * (1.0f + asymmetry)) : fastTanh (v * (1.0f - asymmetry));

    // A drive of 0 (inverse 0) only exists before the first sample has moved the smoothed drive.
    const auto o = fastTanh (s4 * inverseDrive + bias) - bias;
    return dcBlock (o) * outputGain;
}

void Rev12Vcf::process (float* mix, int startSample, int numSamples) noexcept
{
    if (numSamples < 1 || envelopeBuffer == nullptr || startSample < 0 || startSample + numSamples > maxBlockSize)
        return;

    juce::ScopedNoDenormals noDenormals;

    currentQCompGain = updateQCompGain (resonanceControl);
    const auto baseTarget = computeBaseCutoffTarget();
    auto oversampled = oversampler.processSamplesUp (mix + startSample, static_cast<size_t> (numSamples));
    auto* samples = oversampled.getChannelPointer (0);

    for (int n = 0; n < numSamples; ++n)
    {
        advanceCutoff (startSample + n, baseTarget, maximumCutoff);
        cutoffIndex = std::max (1ul, static_cast<unsigned long> (cutoff));
        currentQCompGain = qCompGain.getNextValue();
        updateCoefficients();

        for (int j = 0; j < oversamplingFactor; ++j)
        {
            auto& x = samples[n * oversamplingFactor + j];
            x = processFilterOversampled (x);
        }
    }

    oversampler.processSamplesDown (mix + startSample, static_cast<size_t> (numSamples));
    flushTinySharedState();
    flushTiny (s1);
    flushTiny (s2);
    flushTiny (s3);
    flushTiny (s4);
    cleared = false;
}
} // namespace torvane::dsp
