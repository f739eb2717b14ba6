#pragma once

#include <memory>

namespace Ostmere
{
/** The oversampling waveshaper of the distortion: drive, zero-stuffed up-sampling, an eighth-order
    low-pass, the curve, the same low-pass again, and decimation. */
class Distortion
{
public:
    /** Curve codes. */
    enum Curve
    {
        Exponential = 0,
        Soft = 2,
        Hard = 3,
        Harmonic = 8
    };

    static constexpr int defaultFactor = 4;
    static constexpr int defaultCapacity = 16384;
    static constexpr float filterCutoff = 17500.0f;
    /** The highest tuning as a share of the oversampled rate, where the filters stay stable. */
    static constexpr float maximumTuning = 0.4f;
    static constexpr float maximumDriveGain = 59.0f;
    static constexpr int numFilterStages = 4;

    explicit Distortion (int configuredFactor = defaultFactor, int capacity = defaultCapacity);

    /** Allocates the buffers and tunes the filters (message thread). */
    void prepare (double sampleRate);
    /** Zeroes both filters. */
    void reset() noexcept;

    /** input and output may be the same array; drive holds one amount per sample; at most the capacity. */
    void processBlock (const float* input, int curve, const float* drive, float* output, int numSamples) noexcept;

    /** processBlock of two engines (a stereo pair) in one pass, sample for sample the same: both channels'
        two filters run side by side in vector lanes, the second filters one oversampled sample behind the
        first. Samples are processed in place. */
    static void processPair (Distortion& left, Distortion& right, int curve, const float* leftDrive, const float* rightDrive,
                             float* leftSamples, float* rightSamples, int numSamples) noexcept;

    static float shape (int curve, float x) noexcept;

    int getFactor() const noexcept { return factor; }

private:
    /** Four Chamberlin state-variable low-passes in series, each run twice per step. */
    struct Filter
    {
        static constexpr int numStages = numFilterStages;

        float step = 0.0f;
        float f = 0.0f;
        float low[numStages] {};
        float high[numStages] {};
        float band[numStages] {};

        void tune (int factor, double sampleRate) noexcept;
        void clear() noexcept;
        void process (float* samples, int numSamples) noexcept;
    };

    int factor = defaultFactor;
    Filter filterA;
    Filter filterB;
    int configuredFactor;
    int capacity;
    std::unique_ptr<float[]> work;
    std::unique_ptr<float[]> oversampled;
};
} // namespace Ostmere
