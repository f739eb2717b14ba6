#pragma once

#include <array>

namespace torvane::dsp
{
/** Twice oversampling of a stereo signal through JUCE's polyphase half-band (the allpass design of
    juce::dsp::Oversampling's filterHalfBandPolyphaseIIR at maximum quality, one stage), computed to the bit
    as JUCE computes it, but with both channels and both allpass paths side by side in one vector, and
    reading and writing the interleaved frames of the chorus engine directly: frame i of the oversampled
    signal is left, right of sample 2i, then left, right of sample 2i + 1. */
class StereoHalfBand
{
public:
    /** The most allpass stages of one path this class takes. */
    static constexpr int maximumStages = 8;

    StereoHalfBand();

    /** Clears every filter state. */
    void reset() noexcept;

    /** numSamples layer samples of left and right into 4 * numSamples floats of frames. With one channel
        right is ignored and the channel fills both sides of the frames. */
    void up (const float* left, const float* right, int numChannels, float* frames, int numSamples) noexcept;

    /** 4 * numSamples floats of frames back into numSamples layer samples of each channel. */
    void down (const float* frames, float* left, float* right, int numChannels, int numSamples) noexcept;

    /** Every filter state is 0: silence in gives silence out. */
    bool isSilent() const noexcept;

    /** The allpass coefficients of one direction: direct path first, then the delayed one. */
    struct Design
    {
        std::array<float, 2 * maximumStages> coefficients {};
        int directStages = 0;
        int delayedStages = 0;
    };

    const Design& getUpDesign() const noexcept { return upDesign; }
    const Design& getDownDesign() const noexcept { return downDesign; }

private:
    /** States per stage, lanes left direct, right direct, left delayed, right delayed. */
    using States = std::array<std::array<float, 4>, maximumStages>;

    static Design design (float transitionWidth, float stopbandDecibels);

    Design upDesign, downDesign;
    States upStates {}, downStates {};
    std::array<float, 2> downDelay {};
};
} // namespace torvane::dsp
