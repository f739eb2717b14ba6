#pragma once

#include "FxBase.h"

#include <parameters/Parameter.h>

#include <juce_dsp/juce_dsp.h>

namespace torvane
{
class Parameters;
}

namespace torvane::dsp
{
/** The filter slot effect: a state-variable filter in low-pass, band-pass, high-pass or notch mode with an
    exponential cutoff knob, resonance and tracking of the layer's latest note. */
class FilterFx : public MasterFxBase
{
public:
    enum Type
    {
        LowPass,
        BandPass,
        HighPass,
        Notch
    };

    static constexpr float lowestCutoff = 16.0f;
    static constexpr float cutoffSpan = 1250.0f;
    static constexpr float cutoffCurve = 0.5625645f;
    /** Keeps the cutoff below Nyquist at every sample rate (20 kHz would pass it below 40 kHz). */
    static constexpr double highestCutoffShare = 0.49;
    static constexpr double smoothingSeconds = 0.001;
    static constexpr float keyTrackCentreNote = 60.0f;
    static constexpr float keyTrackNoteSpan = 127.0f;

    explicit FilterFx (Parameters& parameters);

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    bool isResting() const noexcept override { return isBypassSettled() && ! cutoff.isSmoothing() && ! resonance.isSmoothing(); }
    void calculateCoefficients (int type, float cutoff, float resonance);
    /** Zeroes the filter's states (the layer's reset). */
    void reset();

    /** Knob position 0..1 to hertz, the law the cutoff's text shows too. */
    static float cutoffToHz (float normalised) noexcept;

    /** The layer's latest note-on, for key tracking; 0 until a note is played. */
    float lastNote = 0.0f;

    float getTargetCutoff() const noexcept { return cutoff.getTargetValue(); }
    float getTargetResonance() const noexcept { return resonance.getTargetValue(); }

private:
    juce::dsp::StateVariableTPTFilter<float> filter;
    float outputGain = 1.0f;
    float lastCutoff = 0.0f;
    float lastResonance = 0.0f;
    int lastType = -1;
    juce::SmoothedValue<float> cutoff { 1000.0f };
    juce::SmoothedValue<float> resonance { juce::MathConstants<float>::sqrt2 * 0.5f };
    float sampleRate = 44100.0f;

    Parameter<float> cutoffParameter;
    Parameter<int> modeParameter;
    Parameter<float> resonanceParameter;
    Parameter<float> keyTrackParameter;
};
} // namespace torvane::dsp
