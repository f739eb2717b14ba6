#include "OstmereDistortion.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define OSTMERE_DISTORTION_SSE2 1
#else
    #define OSTMERE_DISTORTION_SSE2 0
#endif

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

#if OSTMERE_DISTORTION_SSE2
namespace
{
    /** One filter's four stages for a left and right channel (lanes 0 and 1; the other two idle), with the
        same operations in the same order as Filter::process. */
    struct PairFilter
    {
        __m128 f, low[4], high[4], band[4];

        template <typename Filter>
        PairFilter (const Filter& left, const Filter& right) noexcept
        {
            f = _mm_setr_ps (left.f, right.f, 0.0f, 0.0f);

            for (int k = 0; k < 4; ++k)
            {
                low[k] = _mm_setr_ps (left.low[k], right.low[k], 0.0f, 0.0f);
                high[k] = _mm_setr_ps (left.high[k], right.high[k], 0.0f, 0.0f);
                band[k] = _mm_setr_ps (left.band[k], right.band[k], 0.0f, 0.0f);
            }
        }

        template <typename Filter>
        void storeTo (Filter& left, Filter& right) const noexcept
        {
            for (int k = 0; k < 4; ++k)
            {
                alignas (16) float values[3][4];
                _mm_store_ps (values[0], low[k]);
                _mm_store_ps (values[1], high[k]);
                _mm_store_ps (values[2], band[k]);
                left.low[k] = values[0][0];
                right.low[k] = values[0][1];
                left.high[k] = values[1][0];
                right.high[k] = values[1][1];
                left.band[k] = values[2][0];
                right.band[k] = values[2][1];
            }
        }

        __m128 process (__m128 w) noexcept
        {
            for (int k = 0; k < 4; ++k)
            {
                for (int pass = 0; pass < 2; ++pass)
                {
                    low[k] = _mm_add_ps (low[k], _mm_mul_ps (f, band[k]));
                    high[k] = _mm_sub_ps (_mm_sub_ps (w, low[k]), band[k]);
                    band[k] = _mm_add_ps (band[k], _mm_mul_ps (f, high[k]));
                }

                w = low[k];
            }

            return w;
        }
    };
} // namespace
#endif

void Distortion::processPair (Distortion& left, Distortion& right, int curve, const float* leftDrive, const float* rightDrive,
                              float* leftSamples, float* rightSamples, int numSamples) noexcept
{
#if OSTMERE_DISTORTION_SSE2
    if (left.work == nullptr || right.work == nullptr || left.factor != right.factor || numSamples <= 0)
#endif
    {
        left.processBlock (leftSamples, curve, leftDrive, leftSamples, numSamples);
        right.processBlock (rightSamples, curve, rightDrive, rightSamples, numSamples);
        return;
    }

#if OSTMERE_DISTORTION_SSE2
    numSamples = std::min ({ numSamples, left.capacity, right.capacity });
    const auto factor = left.factor;
    const auto gain = static_cast<float> (factor);
    PairFilter first (left.filterA, right.filterA), second (left.filterB, right.filterB);

    for (int i = 0; i < numSamples; ++i)
    {
        // Zero-stuffed: the driven sample, scaled by the factor, then zeros.
        const auto leftIn = (leftDrive[i] * maximumDriveGain + 1.0f) * leftSamples[i];
        const auto rightIn = (rightDrive[i] * maximumDriveGain + 1.0f) * rightSamples[i];
        auto x = _mm_setr_ps (leftIn * gain, rightIn * gain, 0.0f, 0.0f);

        for (int j = 0; j < factor; ++j)
        {
            alignas (16) float shaped[4];
            _mm_store_ps (shaped, first.process (x));
            const auto y = second.process (_mm_setr_ps (shape (curve, shaped[0]), shape (curve, shaped[1]), 0.0f, 0.0f));

            if (j == 0)
            {
                alignas (16) float out[4];
                _mm_store_ps (out, y);
                leftSamples[i] = out[0];
                rightSamples[i] = out[1];
            }

            x = _mm_setzero_ps();
        }
    }

    first.storeTo (left.filterA, right.filterA);
    second.storeTo (left.filterB, right.filterB);
#endif
}
} // namespace Ostmere
