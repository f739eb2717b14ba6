#pragma once

#include "FilterLanes.h"
#include "FrequencyLookup.h"
#include "Rev3VcfEnv.h"
#include "VcfBase.h"
#include <dsp/LookupTable.h>

namespace torvane::dsp
{
/** The Rev3 filter model: a zero-delay cascade of four slightly detuned one-pole sections at four times
    the sample rate, with tanh saturation at the input and output, cutoff-dependent compensation,
    feedback, drive and asymmetry, and its own filter envelope. */
class Rev3Vcf : public VcfBase
{
public:
    /** A character table over the fixed breakpoints of this model. */
    class LookupBase : public FrequencyLookup
    {
    public:
        explicit LookupBase (std::vector<float> values);
    };

    static constexpr std::array<float, numVoices> envAmountOffsets { 0.984f, 1.032f, 1.003f, 0.998f, 0.989f,
                                                                     0.996f, 0.997f, 1.015f, 0.969f, 1.016f };
    static constexpr std::array<float, 4> stageFrequencyFactors { 1.0f, 0.98f, 1.02f, 1.01f };
    /** Each stage stays at or below half the base sample rate: an eighth of the oversampled rate. */
    static constexpr float maximumStageFrequency = 0.125f;
    static constexpr float inputLevel = -0.138f;
    static constexpr float maximumFeedback = 5.0f;
    static const Constants constants;

    Rev3Vcf();

    /** Resonance control 0..1, taken through the resonance curve at once (no ramp). */
    void setResonanceControl (float control) noexcept;
    float getResonance() const noexcept { return resonance; }

    void process (float* mix, int startSample, int numSamples) noexcept;

    /** process() in three steps, as the Rev1/2 model has them. */
    bool beginBlock (float* mix, int startSample, int numSamples) noexcept;
    lanes::Rev3Run getLadderRun() noexcept
    {
        return { &ladder, &oversampler.getState(), coefficients.data(), blockSamples, blockSamples, heldFrom };
    }
    void endBlock() noexcept;

    Rev3VcfEnv& getEnvelope() noexcept { return filterEnvelope; }
    const Rev3VcfEnv& getEnvelope() const noexcept { return filterEnvelope; }

    float getClearingResonance() const noexcept override { return resonance; }

    static float resonanceCurveAt (float control) noexcept;

private:
    /** Also zeroes the ladder and DC blocker and marks the model cleared. */
    void prepareLadder() override;
    void zeroLadder() noexcept override;
    /** The stage gains of the block's first numSets sets, from the cutoffs of their samples. */
    void updateGains (int numSets) noexcept;

    Rev3VcfEnv filterEnvelope;

    float halfSampleRate = 22050.0f;
    lanes::Rev3State ladder;
    std::vector<lanes::Rev3Coefficients> coefficients;
    std::vector<float> cutoffs; // per base sample
    float resonance = 0.0f;
};
} // namespace torvane::dsp
