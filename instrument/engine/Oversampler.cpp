#include "Oversampler.h"

namespace torvane::dsp
{
void Oversampler::prepare (int newFactor, unsigned long newMaxBlockSize)
{
    factor = newFactor;
    maxBlockSize = newMaxBlockSize;

    // JUCE counts two-times stages, so factor 4 needs two of them.
    const auto stages = static_cast<size_t> (std::max (1, factor / 2));
    oversampling.reset();
    oversampling = std::make_unique<juce::dsp::Oversampling<float>> (
        1, stages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampling->initProcessing (static_cast<size_t> (maxBlockSize));
    oversampling->reset();
}

void Oversampler::reset() noexcept
{
    if (oversampling != nullptr)
        oversampling->reset();
}

float Oversampler::getLatencyInSamples() const noexcept
{
    return oversampling != nullptr ? oversampling->getLatencyInSamples() : 0.0f;
}

juce::dsp::AudioBlock<float> Oversampler::processSamplesUp (const float* input, size_t numSamples) noexcept
{
    const float* channels[] = { input };
    const juce::dsp::AudioBlock<const float> block (channels, 1, numSamples);
    return oversampling->processSamplesUp (block);
}

void Oversampler::processSamplesDown (float* output, size_t numSamples) noexcept
{
    float* channels[] = { output };
    juce::dsp::AudioBlock<float> block (channels, 1, numSamples);
    oversampling->processSamplesDown (block);
}
} // namespace torvane::dsp
