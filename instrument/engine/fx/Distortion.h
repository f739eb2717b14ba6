#pragma once

#include "FxBase.h"
#include "OstmereDistortion.h"

#include <parameters/Parameter.h>

#include <atomic>
#include <vector>

namespace torvane
{
class Parameters;
}

namespace torvane::dsp
{
/** The distortion slot effect: drive, one of four curves at four times the sample rate, then a two-stage
    one-pole tone low-pass; the mix knob is the slot's wet share. */
class Distortion : public MasterFxBase
{
public:
    static constexpr float driveCurve = 1.6f;
    static constexpr float lowestTone = 200.0f;
    static constexpr float toneSpan = 19800.0f;
    /** A one-pole stage y = c x + (1 - c) y is stable only for c below 2, which the top of the tone range
        passes below about 31.4 kHz. Lower rates stop where 44.1 kHz's top stops (20 kHz there), so the lift
        near Nyquist stays what it is at the usual rates. */
    static constexpr float highestToneCoefficient = juce::MathConstants<float>::pi * (lowestTone + toneSpan) / 44100.0f;
    static constexpr int toneStagesPerChannel = 2;

    explicit Distortion (Parameters& parameters);

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    /** Clears the waveshapers and re-applies every setting. */
    void reset();

    int getCurveCode() const noexcept { return curveCode.load(); }
    float getToneCoefficient (int channel, int stage) const noexcept
    {
        return toneStages[static_cast<size_t> (channel)][static_cast<size_t> (stage)].coefficient;
    }

private:
    struct ToneStage
    {
        float sampleRate = 1.0f;
        float state = 0.0f;
        float coefficient = 0.0f;
    };

    void driveChanged (float value);
    void typeChanged (int value);
    void toneChanged (float value);

    Ostmere::Distortion engineA;
    Ostmere::Distortion engineB;
    std::vector<std::vector<ToneStage>> toneStages;
    juce::AudioBuffer<float> driveBuffer;
    Parameter<float> drive;
    Parameter<int> type;
    Parameter<float> tone;
    Parameter<float> mix;
    std::atomic<int> curveCode { Ostmere::Distortion::Soft };
};
} // namespace torvane::dsp
