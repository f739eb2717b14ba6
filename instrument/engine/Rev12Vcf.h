#pragma once

#include "FilterLanes.h"
#include "FrequencyLookup.h"
#include "Rev12VcfEnv.h"
#include "VcfBase.h"
#include <dsp/LookupTable.h>

namespace torvane::dsp
{
/** The Rev1/2 filter model: a four-pole ladder of saturating one-pole sections at four times the sample
    rate, with cutoff-dependent drive, bias and asymmetry, a resonance that ramps over 10 ms, and its own
    filter envelope. */
class Rev12Vcf : public VcfBase
{
public:
    static constexpr std::array<float, numVoices> envAmountOffsets { 0.953f, 0.911f, 0.95f,  0.948f, 0.912f,
                                                                     0.934f, 0.926f, 0.922f, 0.938f, 0.955f };
    static constexpr float maximumCutoff = 20000.0f;
    static constexpr float maximumResonance = 2.1f;
    static constexpr float resonanceRampTime = 0.01f;
    static constexpr float inputLevel = 0.1664f;
    static const Constants constants;

    Rev12Vcf();

    /** Resonance control 0..1; its curve value becomes the target of the 10 ms resonance ramp. */
    void setResonanceControl (float control) noexcept;
    float getResonanceControl() const noexcept { return resonanceControl; }
    /** Advances the resonance ramp of an idle model. */
    void skipResonanceRamp (int numSamples) noexcept { resonanceRamp.skip (numSamples); }
    float getResonance() const noexcept { return resonanceRamp.getCurrentValue(); }

    /** Filters mix[startSample .. startSample + numSamples - 1] in place through the oversampler. */
    void process (float* mix, int startSample, int numSamples) noexcept;

    /** process() in three steps, so the layer can run the ladders of several voices side by side:
        beginBlock computes every base sample's coefficients (false: nothing to run), the oversampler
        and ladder run over getLadderRun() (filtering the block in place), and endBlock closes the block. */
    bool beginBlock (float* mix, int startSample, int numSamples) noexcept;
    lanes::Rev12Run getLadderRun() noexcept
    {
        return { &ladder, &oversampler.getState(), coefficients.data(), blockSamples, blockSamples, heldFrom };
    }
    void endBlock() noexcept;

    Rev12VcfEnv& getEnvelope() noexcept { return filterEnvelope; }
    const Rev12VcfEnv& getEnvelope() const noexcept { return filterEnvelope; }

    float getClearingResonance() const noexcept override { return resonanceControl; }
    bool isStill() const noexcept override { return ! resonanceRamp.isSmoothing() && VcfBase::isStill(); }

    /** The resonance curve: control 0..1 to feedback 0..2.1. */
    static float resonanceCurveAt (float control) noexcept;

private:
    void prepareLadder() override;
    void zeroLadder() noexcept override;
    /** The ladder gain and feedback of the block's first numSets sets, from the prewarp arguments in gains. */
    void updateGains (int numSets) noexcept;

    Rev12VcfEnv filterEnvelope;

    float oversampledPeriod = 1.0f / (4.0f * 44100.0f);
    lanes::Rev12State ladder;
    std::vector<lanes::Rev12Coefficients> coefficients;
    std::vector<float> gains; // per base sample: the prewarp argument, then the ladder gain
    bool fastGains = true; // every argument this rate can give is within the fast gain's range
    float resonanceControl = 0.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> resonanceRamp;
    float smoothedDrive = 0.0f;
    float driveCoefficient = 1.0f;

    // The last inputs of the costly coefficient terms; a term is recomputed only when its input moved.
    float cachedK = -1.0f, cachedDriveDip = 1.0f;
};
} // namespace torvane::dsp
