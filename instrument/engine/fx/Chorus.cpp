#include "Chorus.h"

#include "Bindings.h"

#include <constants/ParameterIds.h>

#include <algorithm>

namespace torvane::dsp
{
namespace ids = parameter::ids::chorus;

Chorus::Chorus (Parameters& parameters)
    : depth (bind<float> (parameters, ids::Depth)),
      mode (bind<int> (parameters, ids::Mode)),
      rate (bind<float> (parameters, ids::Rate)),
      mix (bind<float> (parameters, ids::Mix))
{
    depth.setCallback ([this] (float v) { engine.SetDepth (v); });
    mode.setCallback ([this] (int v) { engine.SetMode (v); });
    rate.setCallback ([this] (float v) { engine.SetRate (v); });
    mix.setCallback ([this] (float v) { engine.SetMix (v); });
    level = 1.0f;
}

void Chorus::prepare (const juce::dsp::ProcessSpec& spec)
{
    MasterFxBase::prepare (spec);
    frameArrayLength = static_cast<size_t> (floatsPerSample) * spec.maximumBlockSize;
    engine.SetSampleRate (static_cast<float> (spec.sampleRate));

    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        engineChannels, oversamplingStages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true);
    oversampler->initProcessing (spec.maximumBlockSize);
    oversampler->reset();

    inputFrames = std::make_unique<float[]> (frameArrayLength);
    outputFrames = std::make_unique<float[]> (frameArrayLength);
    reset();
}

void Chorus::reset()
{
    if (inputFrames != nullptr)
    {
        std::fill (inputFrames.get(), inputFrames.get() + frameArrayLength, 0.0f);
        std::fill (outputFrames.get(), outputFrames.get() + frameArrayLength, 0.0f);
    }

    if (oversampler != nullptr)
        oversampler->reset();

    engine.Resume();
    depth.deliver();
    mode.deliver();
    rate.deliver();
    mix.deliver();
}

void Chorus::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    depth.update();
    mode.update();
    rate.update();
    mix.update();

    auto& block = context.getOutputBlock();

    if (! beginWet (block) || oversampler == nullptr)
        return;

    const auto numSamples = juce::jmin (block.getNumSamples(), frameArrayLength / floatsPerSample);
    auto layerBlock = block.getSubsetChannelBlock (0, juce::jmin (block.getNumChannels(), static_cast<size_t> (engineChannels)))
                          .getSubBlock (0, numSamples);
    auto up = oversampler->processSamplesUp (layerBlock);
    const auto* left = up.getChannelPointer (0);
    const auto* right = up.getNumChannels() > 1 ? up.getChannelPointer (1) : left;
    const auto oversampledLength = up.getNumSamples();

    for (size_t m = 0; m < oversampledLength; ++m)
    {
        inputFrames[2 * m] = left[m];
        inputFrames[2 * m + 1] = right[m];
    }

    engine.Process (inputFrames.get(), outputFrames.get(), static_cast<long> (numSamples));

    for (size_t c = 0; c < up.getNumChannels(); ++c)
    {
        auto* data = up.getChannelPointer (c);

        for (size_t m = 0; m < oversampledLength; ++m)
            data[m] = outputFrames[2 * m + c];
    }

    oversampler->processSamplesDown (layerBlock);
    endWet (block);
}
} // namespace torvane::dsp
