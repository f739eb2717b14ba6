#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace torvane::dsp
{
/** One channel of 4x oversampling through two half-band polyphase IIR stages (cascades of first-order
    allpass sections in a direct and a delayed path), JUCE's maximum-quality design at every stage.

    The arithmetic is JUCE's, section by section and in the same order, and the state of each section
    is flushed to zero at the end of every block as JUCE does, so the result is the same to the bit.
    Written here so that one sample can go up, through a filter ladder and back down at a time: the
    filter models run it inside their ladders, for several voices at once in SIMD lanes (`FilterLanes`).
    The per-sample steps (OversamplerSteps.h) are written once over a vector type's operations, so one
    voice (floats) and a vector of voices run the same code. */
class Oversampler
{
public:
    static constexpr int factor = 4;

    // The section count of each path: JUCE's design gives these for maximum quality (checked at build of
    // the coefficients).
    static constexpr int up0Direct = 4, up0Delayed = 3; // base to 2x: 0.05 transition, -90 dB
    static constexpr int up1Direct = 3, up1Delayed = 2; // 2x to 4x: 0.1 transition, -80 dB
    static constexpr int down1Direct = 2, down1Delayed = 2; // 4x to 2x: 0.12 transition, -65 dB
    static constexpr int down0Direct = 3, down0Delayed = 3; // 2x to base: 0.06 transition, -75 dB

    // Where each path's coefficients and states lie in the flat arrays; the two delays follow the states.
    static constexpr int up0 = 0, up1 = up0 + up0Direct + up0Delayed, down1 = up1 + up1Direct + up1Delayed,
                         down0 = down1 + down1Direct + down1Delayed, numSections = down0 + down0Direct + down0Delayed;
    static constexpr int delay1 = numSections, delay0 = numSections + 1, numStateValues = numSections + 2;

    using Coefficients = std::array<float, numSections>;

    /** Every section's allpass coefficient, designed once (the first call, made by prepare). */
    static const Coefficients& coefficients();

    /** The state of one channel, or of a vector of channels. */
    template <typename Value>
    struct StateOf
    {
        Value values[numStateValues] {};
    };

    using State = StateOf<float>;

    /** One channel's base sample up to four oversampled samples, and four back down to one. */
    static void upSample (State& state, float x, float (&out)[factor]) noexcept;
    static float downSample (State& state, const float (&y)[factor]) noexcept;

    /** Section states within this of 0 are flushed to 0 at the end of a block. */
    static constexpr float snapLimit = 1.0e-8f;

    /** The end of a block: section states too small to matter become 0 (JUCE's snap to zero; the two
        delays keep their values, as JUCE's do). */
    static void snapToZero (State& state) noexcept;

    /** Sizes the block buffer for blocks up to maxBlockSize and resets. Only factor 4 is built. */
    void prepare (int factor, unsigned long maxBlockSize);

    /** Clears every stage's filter state. */
    void reset() noexcept;

    bool isPrepared() const noexcept { return ! buffer.empty(); }
    int getFactor() const noexcept { return factor; }
    unsigned long getMaxBlockSize() const noexcept { return maxBlockSize; }

    State& getState() noexcept { return state; }

    /** Up-samples numSamples samples (at most the prepared block size) and returns the oversampled run. */
    juce::dsp::AudioBlock<float> processSamplesUp (const float* input, size_t numSamples) noexcept;
    /** Down-samples the last up-sampled run into output (the same numSamples). */
    void processSamplesDown (float* output, size_t numSamples) noexcept;

private:
    State state;
    std::vector<float> buffer;
    float* channel[1] {}; // the returned block keeps a pointer to its channel list
    unsigned long maxBlockSize = 0;
};
} // namespace torvane::dsp
