#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace torvane::dsp
{
/** One channel of 2^n-times oversampling through JUCE's half-band polyphase IIR stages at maximum quality,
    as the filter models run it. */
class Oversampler
{
public:
    static constexpr int defaultFactor = 4;

    /** Builds a fresh oversampler of factor / 2 two-times stages for blocks up to maxBlockSize, reset. */
    void prepare (int factor, unsigned long maxBlockSize);

    /** Clears every stage's filter state. */
    void reset() noexcept;

    bool isPrepared() const noexcept { return oversampling != nullptr; }
    int getFactor() const noexcept { return factor; }
    unsigned long getMaxBlockSize() const noexcept { return maxBlockSize; }
    float getLatencyInSamples() const noexcept;

    /** Up-samples numSamples samples (at most the prepared block size) and returns the oversampled run. */
    juce::dsp::AudioBlock<float> processSamplesUp (const float* input, size_t numSamples) noexcept;
    /** Down-samples the last up-sampled run into output (the same numSamples). */
    void processSamplesDown (float* output, size_t numSamples) noexcept;

private:
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;
    int factor = defaultFactor;
    unsigned long maxBlockSize = 0;
};
} // namespace torvane::dsp
