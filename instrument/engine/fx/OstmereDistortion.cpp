#include "OstmereDistortion.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Ostmere
{
namespace
{
    constexpr float pi = 3.1415927f;
    constexpr float softLimit = 0.666666f;
    constexpr double softCubic = 0.333333;
} // namespace

Distortion::Distortion (int configuredFactorToUse, int capacityToUse)
    : configuredFactor (configuredFactorToUse),
      capacity (capacityToUse)
{
}

void Distortion::Filter::tune (int oversamplingFactor, double sampleRate) noexcept
{
    step = static_cast<float> ((pi / 2.0f)
                               / static_cast<double> (static_cast<float> (oversamplingFactor) * static_cast<float> (sampleRate)));
    f = 2.0f * std::sin (filterCutoff * step);
}

void Distortion::Filter::clear() noexcept
{
    std::fill (std::begin (low), std::end (low), 0.0f);
    std::fill (std::begin (high), std::end (high), 0.0f);
    std::fill (std::begin (band), std::end (band), 0.0f);
}

void Distortion::Filter::process (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        auto w = samples[i];

        for (int k = 0; k < numStages; ++k)
        {
            for (int pass = 0; pass < 2; ++pass)
            {
                low[k] += f * band[k];
                high[k] = w - low[k] - band[k];
                band[k] += f * high[k];
            }

            w = low[k];
        }

        samples[i] = w;
    }
}

void Distortion::prepare (double sampleRate)
{
    factor = std::max (2, configuredFactor);
    filterA.clear();
    filterB.clear();
    filterA.tune (factor, sampleRate);
    filterB.tune (factor, sampleRate);
    work = std::make_unique<float[]> (static_cast<size_t> (capacity));
    oversampled = std::make_unique<float[]> (static_cast<size_t> (std::max (configuredFactor, factor) * capacity));
}

void Distortion::reset() noexcept
{
    filterA.clear();
    filterB.clear();
}

float Distortion::shape (int curve, float x) noexcept
{
    switch (curve)
    {
        case Soft:
            if (x > 1.0f)
                return softLimit;
            if (x < -1.0f)
                return -softLimit;
            return static_cast<float> (static_cast<double> (x) - softCubic * static_cast<double> (x * x * x));
        case Hard: return std::clamp (x, -1.0f, 1.0f);
        case Exponential: return x > 0.0f ? 1.0f - std::exp (-x) : std::exp (x) - 1.0f;
        case Harmonic: return std::copysign (std::sin (std::fmod (2.0f * std::abs (x), pi)), x);
        default: return x;
    }
}

void Distortion::processBlock (const float* input, int curve, const float* drive, float* output, int numSamples) noexcept
{
    if (work == nullptr || numSamples <= 0)
        return;

    numSamples = std::min (numSamples, capacity);
    const auto oversampledLength = factor * numSamples;

    for (int i = 0; i < numSamples; ++i)
        work[static_cast<size_t> (i)] = (drive[i] * maximumDriveGain + 1.0f) * input[i];

    std::fill (oversampled.get(), oversampled.get() + oversampledLength, 0.0f);

    for (int i = 0; i < numSamples; ++i)
        oversampled[static_cast<size_t> (factor * i)] = work[static_cast<size_t> (i)] * static_cast<float> (factor);

    filterA.process (oversampled.get(), oversampledLength);

    for (int i = 0; i < oversampledLength; ++i)
        oversampled[static_cast<size_t> (i)] = shape (curve, oversampled[static_cast<size_t> (i)]);

    filterB.process (oversampled.get(), oversampledLength);

    for (int i = 0; i < numSamples; ++i)
        output[i] = oversampled[static_cast<size_t> (factor * i)];
}
} // namespace Ostmere
