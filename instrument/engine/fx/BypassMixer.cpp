/*
 * Blends a processed block with a kept copy of its input, using gains that glide to new targets so
 * that switching an effect in or out does not click. The setters only store the wet proportion and
 * the rule; update() turns them into gain targets. For each block the caller pushes the dry
 * samples, processes the block in place and then mixes, which moves both ramps on.
 */
#include "BypassMixer.h"

#include <cmath>

template <typename SampleType>
BypassMixer<SampleType>::BypassMixer (int maximumWetLatencyInSamples) : maximumWetLatency (maximumWetLatencyInSamples)
{
    // Only the undelayed dry path is used by the effects.
    jassert (maximumWetLatency == 0);
    // The defaults, a mix of 0 under the linear rule, give dry 1 and wet 0, and the reset makes
    // the mixer start there instead of ramping.
    update();
    reset();
}

template <typename SampleType>
void BypassMixer<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    const auto channels = static_cast<int> (spec.numChannels);
    const auto samples = static_cast<int> (spec.maximumBlockSize);

    if (dryBuffer.getNumChannels() != channels || dryBuffer.getNumSamples() != samples)
        dryBuffer.setSize (channels, samples);

    // Targets come first because reset() jumps to the ones in force.
    update();
    reset();
}

template <typename SampleType>
void BypassMixer<SampleType>::reset()
{
    dryGain.reset (sampleRate, rampSeconds);
    wetGain.reset (sampleRate, rampSeconds);
}

template <typename SampleType>
void BypassMixer<SampleType>::setWetMixProportion (SampleType newWetMixProportion)
{
    // Clamped because the square-root rules would give NaN for a negative share, as 1 - mix is at
    // 1.2.
    mix = juce::jlimit (static_cast<SampleType> (0), static_cast<SampleType> (1), newWetMixProportion);
}

template <typename SampleType>
void BypassMixer<SampleType>::setMixingRule (MixingRule newRule)
{
    rule = newRule;
}

template <typename SampleType>
void BypassMixer<SampleType>::update()
{
    constexpr auto one = static_cast<SampleType> (1);
    constexpr auto half = static_cast<SampleType> (0.5);
    const auto halfPi = juce::MathConstants<SampleType>::halfPi;
    SampleType dry = one - mix;
    SampleType wet = mix;

    // At a mix of 0.5 both gains are 1 for balanced, 0.5 for linear and sin6dB, about 0.707 for
    // the two 3dB rules and about 0.595 for the two 4p5dB rules.
    switch (rule)
    {
        case MixingRule::balanced:
            // One side keeps full gain up to the middle: a mix of 0.25 gives dry 1 and wet 0.5.
            dry = 2 * juce::jmin (half, one - mix);
            wet = 2 * juce::jmin (half, mix);
            break;
        case MixingRule::linear: break;
        case MixingRule::sin3dB:
            dry = std::sin (halfPi * (one - mix));
            wet = std::sin (halfPi * mix);
            break;
        case MixingRule::sin4p5dB:
            dry = std::pow (std::sin (halfPi * (one - mix)), static_cast<SampleType> (1.5));
            wet = std::pow (std::sin (halfPi * mix), static_cast<SampleType> (1.5));
            break;
        case MixingRule::sin6dB:
            dry = std::pow (std::sin (halfPi * (one - mix)), static_cast<SampleType> (2));
            wet = std::pow (std::sin (halfPi * mix), static_cast<SampleType> (2));
            break;
        case MixingRule::squareRoot3dB:
            dry = std::sqrt (one - mix);
            wet = std::sqrt (mix);
            break;
        case MixingRule::squareRoot4p5dB:
            dry = std::pow (std::sqrt (one - mix), static_cast<SampleType> (1.5));
            wet = std::pow (std::sqrt (mix), static_cast<SampleType> (1.5));
            break;
        default:
            dry = juce::jmin (half, one - mix);
            wet = juce::jmin (half, mix);
            break;
    }

    dryGain.setTargetValue (dry);
    wetGain.setTargetValue (wet);
}

template <typename SampleType>
void BypassMixer<SampleType>::pushDrySamples (juce::dsp::AudioBlock<const SampleType> drySamples)
{
    jassert (drySamples.getNumChannels() <= static_cast<size_t> (dryBuffer.getNumChannels()));
    jassert (drySamples.getNumSamples() <= static_cast<size_t> (dryBuffer.getNumSamples()));

    juce::dsp::AudioBlock<SampleType> (dryBuffer)
        .getSubsetChannelBlock (0, drySamples.getNumChannels())
        .getSubBlock (0, drySamples.getNumSamples())
        .copyFrom (drySamples);
}

template <typename SampleType>
void BypassMixer<SampleType>::mixWetSamples (juce::dsp::AudioBlock<SampleType> inOutBlock)
{
    inOutBlock.multiplyBy (wetGain);

    auto dry = juce::dsp::AudioBlock<SampleType> (dryBuffer)
                   .getSubsetChannelBlock (0, inOutBlock.getNumChannels())
                   .getSubBlock (0, inOutBlock.getNumSamples());
    // Scales the kept copy in place, so one push serves one mix. Both ramps advance by the same
    // block length and stay in step.
    dry.multiplyBy (dryGain);
    inOutBlock.add (dry);
}

template class BypassMixer<float>;
