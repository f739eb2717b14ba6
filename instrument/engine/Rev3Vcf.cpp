#include "Rev3Vcf.h"

#include "FastTanh.h"

#include <cmath>

namespace torvane::dsp
{
namespace
{
    std::vector<FrequencyLookup::Position> rev3Positions()
    {
        return { 0, 27, 237, 583, 1494, 3176, 6333, 11262, 19365, 20000 };
    }

    const Rev3Vcf::LookupBase& compensationTable()
    {
        static const Rev3Vcf::LookupBase table (
            { 0.159f, 0.159f, 0.159f, 0.159f, 0.159f, 0.069f, 0.069f, 0.123f, 0.063f, 0.063f });
        return table;
    }

    const Rev3Vcf::LookupBase& feedbackTable()
    {
        static const Rev3Vcf::LookupBase table ({ 0.91f, 0.91f, 0.91f, 0.924f, 0.994f, 0.944f, 0.907f, 0.738f, 0.633f, 0.633f });
        return table;
    }

    const Rev3Vcf::LookupBase& asymmetryTable()
    {
        static const Rev3Vcf::LookupBase table ({ 0.006f, 0.006f, 0.006f, 0.006f, 0.006f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f });
        return table;
    }

    const Rev3Vcf::LookupBase& driveTable()
    {
        static const Rev3Vcf::LookupBase table (
            { 1.131f, 1.131f, 1.131f, 1.131f, 1.556f, 1.556f, 1.556f, 1.556f, 1.556f, 1.556f });
        return table;
    }

    const LookupTable<float, float>& resonanceCurve()
    {
        static const LookupTable<float, float> curve ({ 0.0f, 0.29f, 0.609f, 0.82f, 0.93f, 1.0f, 1.0f },
                                                      { 0.0f, 0.25f, 0.5f, 0.62f, 0.75f, levelTravelTop, 1.0f }, 0.0f, 1.0f);
        return curve;
    }
} // namespace

Rev3Vcf::LookupBase::LookupBase (std::vector<float> values) : FrequencyLookup (std::move (values), rev3Positions())
{
}

const VcfBase::Constants Rev3Vcf::constants { rev3CutoffLaw.topHz, rev3CutoffLaw.octaves, 6.318408f, 27.0f, 0.62f };

Rev3Vcf::Rev3Vcf() : VcfBase (constants, filterEnvelope)
{
    compensationTable();
    feedbackTable();
    asymmetryTable();
    driveTable();
    resonanceCurve();
}

float Rev3Vcf::resonanceCurveAt (float control) noexcept
{
    return resonanceCurve() (control);
}

void Rev3Vcf::prepare (float newSampleRate, int newMaxBlockSize)
{
    prepareCommon (newSampleRate, newMaxBlockSize);
    halfSampleRate = 0.5f * sampleRate;
    clearState();
}

void Rev3Vcf::setResonanceControl (float control) noexcept
{
    resonance = resonanceCurveAt (control);
}

void Rev3Vcf::zeroLadder() noexcept
{
    s.fill (0.0f);
}

void Rev3Vcf::updateCoefficients() noexcept
{
    const auto oversampledRate = static_cast<float> (oversamplingFactor) * sampleRate;

    for (size_t stage = 0; stage < a.size(); ++stage)
    {
        const auto t = std::tan (juce::MathConstants<float>::pi
                                 * std::min (maximumStageFrequency, stageFrequencyFactors[stage] * cutoff / oversampledRate));
        a[stage] = t / (1.0f + t);
    }

    const auto b = feedbackTable() (cutoffIndex) * resonance;
    k = feedbackRange.convertFrom0to1 (b);
    compensation = 1.0f / (1.0f - b * compensationTable() (cutoffIndex));
    drive = driveTable() (cutoffIndex);
    inverseDrive = 1.0f / drive;
    asymmetry = asymmetryTable() (cutoffIndex);

    inputGainLevel = inputLevel * currentQCompGain;
    inputGainDrive = drive * compensation;
}

float Rev3Vcf::processOversampled (float x) noexcept
{
    const auto u = fastTanh (x * inputGainLevel * inputGainDrive);
    const auto d = u - fastTanh (k * s[3]);

    // Zero-delay one-pole cascade: each stage's output feeds the next within the same sample.
    const auto w1 = a[0] * (d - s[0]);
    const auto y1 = s[0] + w1;
    const auto w2 = a[1] * (y1 - s[1]);
    const auto y2 = s[1] + w2;
    const auto w3 = a[2] * (y2 - s[2]);
    const auto y3 = s[2] + w3;
    const auto w4 = a[3] * (y3 - s[3]);
    const auto y4 = s[3] + w4;
    s[0] = y1 + w1;
    s[1] = y2 + w2;
    s[2] = y3 + w3;
    s[3] = y4 + w4;

    auto o = y4 * inverseDrive;
    o = o > 0.0f ? fastTanh (o * (1.0f + asymmetry)) : fastTanh (o * (1.0f - asymmetry));
    return dcBlock (o);
}

void Rev3Vcf::process (float* mix, int startSample, int numSamples) noexcept
{
    if (numSamples < 1 || envelopeBuffer == nullptr || startSample < 0 || startSample + numSamples > maxBlockSize)
        return;

    juce::ScopedNoDenormals noDenormals;

    currentQCompGain = updateQCompGain (resonance);
    const auto baseTarget = computeBaseCutoffTarget();
    auto oversampled = oversampler.processSamplesUp (mix + startSample, static_cast<size_t> (numSamples));
    auto* samples = oversampled.getChannelPointer (0);

    for (int n = 0; n < numSamples; ++n)
    {
        advanceCutoff (startSample + n, baseTarget, halfSampleRate);
        cutoffIndex = static_cast<unsigned long> (juce::jlimit (1.0f, maximumCutoffIndex, cutoff));
        currentQCompGain = qCompGain.getNextValue();
        updateCoefficients();

        for (int j = 0; j < oversamplingFactor; ++j)
        {
            auto& x = samples[n * oversamplingFactor + j];
            x = processOversampled (x);
        }
    }

    oversampler.processSamplesDown (mix + startSample, static_cast<size_t> (numSamples));
    flushTinySharedState();

    for (auto& state : s)
        flushTiny (state);
    cleared = false;
}
} // namespace torvane::dsp
