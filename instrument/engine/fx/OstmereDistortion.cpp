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
    const auto rate = static_cast<float> (oversamplingFactor) * static_cast<float> (sampleRate);
    step = static_cast<float> ((pi / 2.0f) / static_cast<double> (rate));

    // Damped at 1, the double-stepped stage is stable only while f stays below sqrt 5 - 1, which 17.5 kHz
    // breaks at an oversampled rate below about 43.8 kHz (an 8 kHz session): there it takes 0.4 of that rate.
    f = 2.0f * std::sin (std::min (filterCutoff, maximumTuning * rate) * step);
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
    /** Four filters' stages side by side, one per vector lane, with the same operations in the same order
        as Filter::process. */
    struct LaneFilters
    {
        __m128 f, low[4], high[4], band[4];

        template <typename Filter>
        LaneFilters (const Filter* const (&filters)[4]) noexcept
        {
            f = _mm_setr_ps (filters[0]->f, filters[1]->f, filters[2]->f, filters[3]->f);

            for (int k = 0; k < 4; ++k)
            {
                low[k] = _mm_setr_ps (filters[0]->low[k], filters[1]->low[k], filters[2]->low[k], filters[3]->low[k]);
                high[k] = _mm_setr_ps (filters[0]->high[k], filters[1]->high[k], filters[2]->high[k], filters[3]->high[k]);
                band[k] = _mm_setr_ps (filters[0]->band[k], filters[1]->band[k], filters[2]->band[k], filters[3]->band[k]);
            }
        }

        template <typename Filter>
        void storeTo (Filter* const (&filters)[4]) const noexcept
        {
            for (int k = 0; k < 4; ++k)
            {
                alignas (16) float values[3][4];
                _mm_store_ps (values[0], low[k]);
                _mm_store_ps (values[1], high[k]);
                _mm_store_ps (values[2], band[k]);

                for (int lane = 0; lane < 4; ++lane)
                {
                    filters[lane]->low[k] = values[0][lane];
                    filters[lane]->high[k] = values[1][lane];
                    filters[lane]->band[k] = values[2][lane];
                }
            }
        }

        /** Both passes of stage k on input w. */
        [[gnu::always_inline]] void stage (int k, __m128 w) noexcept
        {
            for (int pass = 0; pass < 2; ++pass)
            {
                low[k] = _mm_add_ps (low[k], _mm_mul_ps (f, band[k]));
                high[k] = _mm_sub_ps (_mm_sub_ps (w, low[k]), band[k]);
                band[k] = _mm_add_ps (band[k], _mm_mul_ps (f, high[k]));
            }
        }

        /** stage in the lanes the mask leaves free; the lanes it selects keep their states. */
        void stageKeeping (int k, __m128 w, __m128 keep) noexcept
        {
            const auto oldLow = low[k], oldHigh = high[k], oldBand = band[k];
            stage (k, w);
            low[k] = _mm_or_ps (_mm_and_ps (keep, oldLow), _mm_andnot_ps (keep, low[k]));
            high[k] = _mm_or_ps (_mm_and_ps (keep, oldHigh), _mm_andnot_ps (keep, high[k]));
            band[k] = _mm_or_ps (_mm_and_ps (keep, oldBand), _mm_andnot_ps (keep, band[k]));
        }
    };

    /** shape of lanes 0 and 1, in lanes 0 and 1 (the others undefined): the soft and hard curves in the lanes
        with the scalar curve's operations, rounding and comparisons, the others lane by lane. */
    template <int curve>
    [[gnu::always_inline]] inline __m128 shapeFirstTwo (__m128 y) noexcept
    {
        if constexpr (curve == Ostmere::Distortion::Soft)
        {
            const auto cube = _mm_mul_ps (_mm_mul_ps (y, y), y);
            const auto cubic =
                _mm_cvtpd_ps (_mm_sub_pd (_mm_cvtps_pd (y), _mm_mul_pd (_mm_set1_pd (softCubic), _mm_cvtps_pd (cube))));
            const auto above = _mm_cmpgt_ps (y, _mm_set1_ps (1.0f)), below = _mm_cmplt_ps (y, _mm_set1_ps (-1.0f));
            const auto limited =
                _mm_or_ps (_mm_and_ps (above, _mm_set1_ps (softLimit)), _mm_and_ps (below, _mm_set1_ps (-softLimit)));
            return _mm_or_ps (_mm_andnot_ps (_mm_or_ps (above, below), cubic), limited);
        }
        else if constexpr (curve == Ostmere::Distortion::Hard)
        {
            // max and min give their second operand when it is not a number, as std::clamp keeps it.
            return _mm_min_ps (_mm_set1_ps (1.0f), _mm_max_ps (_mm_set1_ps (-1.0f), y));
        }
        else
        {
            alignas (16) float v[4];
            _mm_store_ps (v, y);
            return _mm_setr_ps (Ostmere::Distortion::shape (curve, v[0]), Ostmere::Distortion::shape (curve, v[1]), 0.0f, 0.0f);
        }
    }

    /** The pair's oversampled samples with the curve fixed, so that it is inlined. The second filters
        (lanes 2 and 3) take the first filters' (lanes 0 and 1) shaped output `lag` steps after it comes, so
        both filters and both channels share every operation. Within each filter the stages are skewed: in
        step t stage k works on oversampled sample t - k (the second filters' on t - lag - 3 - k), taking
        the previous step's output of stage k - 1, so the four stages' chains are independent of each other
        within a step and only each stage's own chain runs from step to step. Each stage does the same
        operations on each sample as Filter::process. Stages with no sample in a step (at the block's ends)
        keep their states. */
    template <int curve>
    void runPair (LaneFilters& filters, int factor, const float* leftDrive, const float* rightDrive, float* leftSamples,
                  float* rightSamples, int numSamples) noexcept
    {
        constexpr int lag = 4;
        constexpr int stages = Ostmere::Distortion::numFilterStages;
        // The second filters' first stage works on sample t - secondDelay.
        constexpr int secondDelay = lag + stages - 1;
        const auto gain = static_cast<float> (factor);
        const auto firstLanes = _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0));
        const auto secondLanes = _mm_castsi128_ps (_mm_setr_epi32 (0, 0, -1, -1));
        __m128 shaped[lag];
        alignas (16) float y[4];
        const auto total = factor * numSamples;
        const auto steps = total + secondDelay + stages - 1;

        for (auto& value : shaped)
            value = _mm_setzero_ps();

        // Where sample t stands in its group of `factor` samples, and the layer sample it belongs to, counted as
        // t moves rather than divided out; the same for the samples leaving the second filters.
        int inPhase = 0, inSample = 0, outPhase = 0, outSample = 0;

        for (int t = 0; t < steps; ++t)
        {
            // The second filters' input: the first filters' output shaped `lag` steps ago.
            auto w = shaped[t % lag];

            // Zero-stuffed: the driven sample, scaled by the factor, then zeros.
            if (t < total && inPhase == 0)
            {
                const auto i = inSample;
                const auto leftIn = (leftDrive[i] * Ostmere::Distortion::maximumDriveGain + 1.0f) * leftSamples[i];
                const auto rightIn = (rightDrive[i] * Ostmere::Distortion::maximumDriveGain + 1.0f) * rightSamples[i];
                w = _mm_or_ps (w, _mm_setr_ps (leftIn * gain, rightIn * gain, 0.0f, 0.0f));
            }

            if (++inPhase == factor)
            {
                inPhase = 0;
                ++inSample;
            }

            // Last stage first, so that each stage takes the output its predecessor gave in the step before.
            if (t >= secondDelay + stages - 1 && t < total)
            {
                for (int k = stages - 1; k > 0; --k)
                    filters.stage (k, filters.low[k - 1]);

                filters.stage (0, w);
            }
            else
            {
                for (int k = stages - 1; k >= 0; --k)
                {
                    const auto firstWorks = t - k >= 0 && t - k < total;
                    const auto secondWorks = t - secondDelay - k >= 0 && t - secondDelay - k < total;
                    const auto input = k > 0 ? filters.low[k - 1] : w;

                    if (firstWorks && secondWorks)
                        filters.stage (k, input);
                    else if (firstWorks)
                        filters.stageKeeping (k, input, secondLanes);
                    else if (secondWorks)
                        filters.stageKeeping (k, input, firstLanes);
                }
            }

            const auto out = filters.low[stages - 1];

            // The second filters' output for sample t - secondDelay - 3: its first of each group is kept.
            if (const auto sample = t - secondDelay - (stages - 1); sample >= 0 && sample < total)
            {
                if (outPhase == 0)
                {
                    _mm_store_ps (y, out);
                    leftSamples[outSample] = y[2];
                    rightSamples[outSample] = y[3];
                }

                if (++outPhase == factor)
                {
                    outPhase = 0;
                    ++outSample;
                }
            }

            shaped[t % lag] = _mm_movelh_ps (_mm_setzero_ps(), shapeFirstTwo<curve> (out));
        }
    }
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
    const Filter* const sources[4] = { &left.filterA, &right.filterA, &left.filterB, &right.filterB };
    LaneFilters filters (sources);
    const auto run = [&] (auto kernel)
    { kernel (filters, left.factor, leftDrive, rightDrive, leftSamples, rightSamples, numSamples); };

    switch (curve)
    {
        case Soft: run (runPair<Soft>); break;
        case Hard: run (runPair<Hard>); break;
        case Exponential: run (runPair<Exponential>); break;
        case Harmonic: run (runPair<Harmonic>); break;
        default: run (runPair<-1>); break;
    }

    Filter* const targets[4] = { &left.filterA, &right.filterA, &left.filterB, &right.filterB };
    filters.storeTo (targets);
#endif
}
} // namespace Ostmere
