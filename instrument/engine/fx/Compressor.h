#pragma once

#include "FxBase.h"

#include <parameters/Parameter.h>

namespace torvane
{
class Parameters;
}

namespace torvane::dsp
{
/** The compressor slot effect: JUCE's compressor with threshold and ratio smoothed per sample, a
    smoothed make-up gain after it, and the mix knob as the slot's wet share. */
class Compressor : public MasterFxBase
{
public:
    static constexpr double smoothingSeconds = 0.001;

    explicit Compressor (Parameters& parameters);

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    bool isResting() const noexcept override
    {
        return isBypassSettled() && ! thresholdSmoother.isSmoothing() && ! ratioSmoother.isSmoothing()
            && ! gainSmoother.isSmoothing();
    }
    /** Zeroes the detector state (the layer's reset). */
    void reset();

    float getMakeUpGain() const noexcept { return makeUpGain; }

private:
    juce::dsp::Compressor<float> compressor;
    float makeUpGain = 1.0f;
    Parameter<float> attack;
    Parameter<float> release;
    Parameter<float> ratio;
    Parameter<float> threshold;
    Parameter<float> gain;
    Parameter<float> mix;
    juce::SmoothedValue<float> thresholdSmoother { 0.0f };
    juce::SmoothedValue<float> ratioSmoother { 1.0f };
    juce::SmoothedValue<float> gainSmoother { 0.0f };
    float appliedThreshold = 0.0f;
    float appliedRatio = 1.0f;
};
} // namespace torvane::dsp
