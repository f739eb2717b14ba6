#pragma once

#include <juce_dsp/juce_dsp.h>

/** The click-free on/off switch of a slot effect: a dry/wet mixer whose dry and wet gains ramp linearly
    over 50 ms, as JUCE's DryWetMixer does, but with the two ramps open so the effect can tell when it has
    settled on the dry signal and may stop working. The dry signal is never delayed (no wet latency). */
template <typename SampleType>
class BypassMixer
{
public:
    using MixingRule = juce::dsp::DryWetMixingRule;

    static constexpr double rampSeconds = 0.05;

    explicit BypassMixer (int maximumWetLatencyInSamples = 0);

    void prepare (const juce::dsp::ProcessSpec& spec);
    /** Both ramps jump to their targets. */
    void reset();

    void setWetMixProportion (SampleType newWetMixProportion);
    void setMixingRule (MixingRule newRule);
    /** New dry and wet targets from the wet proportion and the rule. */
    void update();

    /** Keeps the block before the effect touches it. */
    void pushDrySamples (juce::dsp::AudioBlock<const SampleType> drySamples);
    /** The processed block times the wet gain, plus the kept dry samples times the dry gain. */
    void mixWetSamples (juce::dsp::AudioBlock<SampleType> inOutBlock);

    /** True once both ramps have ended. */
    bool hasSettled() const noexcept { return ! dryGain.isSmoothing() && ! wetGain.isSmoothing(); }

    SampleType getWetMixProportion() const noexcept { return mix; }
    const juce::SmoothedValue<SampleType>& getDryGain() const noexcept { return dryGain; }
    const juce::SmoothedValue<SampleType>& getWetGain() const noexcept { return wetGain; }

private:
    juce::SmoothedValue<SampleType> dryGain;
    juce::SmoothedValue<SampleType> wetGain;
    juce::AudioBuffer<SampleType> dryBuffer;
    SampleType mix = 0;
    MixingRule rule = MixingRule::linear;
    double sampleRate = 44100.0;
    int maximumWetLatency = 0;
};

extern template class BypassMixer<float>;
