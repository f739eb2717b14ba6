/*
 * Runs a block through JUCE's compressor one sample frame at a time, with threshold, ratio and
 * make-up gain moving along short ramps while attack and release are set once per block. process
 * pulls the bound parameters and sets the ramp targets first, then beginWet decides whether the
 * block is rendered, and endWet closes a rendered one. prepare has to come before audio, as it
 * gives the ramps their length.
 */
#include "Compressor.h"

#include "Bindings.h"

#include <constants/ParameterIds.h>

namespace torvane::dsp
{
namespace ids = parameter::ids::compressor;

Compressor::Compressor (Parameters& parameters)
    : attack (bind<float> (parameters, ids::Attack)),
      release (bind<float> (parameters, ids::Release)),
      ratio (bind<float> (parameters, ids::Ratio)),
      threshold (bind<float> (parameters, ids::Threshold)),
      gain (bind<float> (parameters, ids::Gain)),
      mix (bind<float> (parameters, ids::Mix))
{
}

void Compressor::prepare (const juce::dsp::ProcessSpec& spec)
{
    MasterFxBase::prepare (spec);
    compressor.prepare (spec);
    compressor.reset();

    // At 48 kHz the 0.001 s ramp is 48 steps; reset also puts the current value on its target, so
    // no ramp is left running.
    for (auto* smoother : { &thresholdSmoother, &ratioSmoother, &gainSmoother })
        smoother->reset (spec.sampleRate, smoothingSeconds);
}

void Compressor::reset()
{
    compressor.reset();
}

void Compressor::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    for (auto* binding : { &attack, &release, &ratio, &threshold, &gain, &mix })
        binding->update();

    thresholdSmoother.setTargetValue (threshold.value);
    ratioSmoother.setTargetValue (ratio.value);
    compressor.setAttack (attack.value);
    compressor.setRelease (release.value);
    // The knob is in decibels, the ramp in linear gain: 6 dB sets a target of about 2.0.
    gainSmoother.setTargetValue (juce::Decibels::decibelsToGain (gain.value));
    setLevel (mix.value);

    auto& block = context.getOutputBlock();
    const auto numSamples = static_cast<int> (block.getNumSamples());

    if (! beginWet (block))
    {
        // A block that is not rendered still uses up its share of the ramps, so isResting can turn
        // true.
        for (auto* smoother : { &thresholdSmoother, &ratioSmoother, &gainSmoother })
            smoother->skip (numSamples);

        return;
    }

    const auto channels = block.getNumChannels();

    for (int i = 0; i < numSamples; ++i)
    {
        // Each set recomputes the compressor's coefficients, so only a value that moved is handed over.
        const auto nextThreshold = thresholdSmoother.getNextValue();
        const auto nextRatio = ratioSmoother.getNextValue();

        if (nextThreshold != appliedThreshold)
            compressor.setThreshold (appliedThreshold = nextThreshold);

        if (nextRatio != appliedRatio)
            compressor.setRatio (appliedRatio = nextRatio);

        makeUpGain = gainSmoother.getNextValue();

        for (size_t c = 0; c < channels; ++c)
        {
            auto* data = block.getChannelPointer (c);
            data[i] = compressor.processSample (static_cast<int> (c), data[i]) * makeUpGain;
        }
    }

    endWet (block);
}
} // namespace torvane::dsp
