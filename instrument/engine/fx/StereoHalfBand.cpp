/*
 * Splits each half-band filter into two allpass chains, direct and delayed, and computes them for
 * left and right. up feeds one input sample to both chains, whose outputs become the two samples
 * of a frame; down feeds each sample of a frame to its own chain and averages the direct result
 * with the previous delayed one. With SSE2 both pick a kernel by stage count and run four lanes at
 * once; elsewhere a scalar loop does the same steps. States carry over between calls, so
 * consecutive blocks continue one signal until reset.
 */
#include "StereoHalfBand.h"

#include <juce_dsp/juce_dsp.h>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define TORVANE_HALFBAND_SSE2 1
#else
    #define TORVANE_HALFBAND_SSE2 0
#endif

namespace torvane::dsp
{
namespace
{
    // The first (and only) stage of juce::dsp::Oversampling at maximum quality with the polyphase IIR.
    constexpr float upTransitionWidth = 0.10f * 0.5f;
    constexpr float upStopbandDecibels = -90.0f;
    // The down filter is designed apart from the up filter, with a wider transition (0.06 against
    // 0.05) and a less deep stopband, so the two may differ in stage count and each direction
    // looks up its own kernel.
    constexpr float downTransitionWidth = 0.12f * 0.5f;
    constexpr float downStopbandDecibels = -75.0f;

    using Design = StereoHalfBand::Design;
    using States = std::array<std::array<float, 4>, StereoHalfBand::maximumStages>;

    /** JUCE's snap of a filter state: what lies within 1e-8 of zero becomes zero. */
    void snapToZero (States& states, int numStages) noexcept
    {
        // The negated test also catches NaN, for which both comparisons are false, so a NaN state
        // is cleared too. Callers pass directStages, the larger of the two stage counts, which
        // covers the delayed lanes as well.
        for (int k = 0; k < numStages; ++k)
            for (auto& x : states[static_cast<size_t> (k)])
                if (! (x < -1.0e-8f || x > 1.0e-8f))
                    x = 0.0f;
    }

#if TORVANE_HALFBAND_SSE2
    /** One allpass stage of every lane: y = a x + s, s = x - a y. */
    inline __m128 allpass (__m128 x, __m128 a, __m128& s) noexcept
    {
        const auto y = _mm_add_ps (_mm_mul_ps (a, x), s);
        s = _mm_sub_ps (x, _mm_mul_ps (a, y));
        return y;
    }

    inline __m128 select (__m128 mask, __m128 a, __m128 b) noexcept
    {
        // Expects each mask lane to be all ones, which takes a, or all zeros, which takes b.
        return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
    }

    /** The two paths' stages side by side: common stages in every lane, then (with an odd count) the
        direct path's last stage in the direct lanes only. */
    template <int common, bool extra>
    struct Paths
    {
        static constexpr int count = common + (extra ? 1 : 0);
        __m128 a[count], s[count];
        // _mm_setr_epi32 lists lane 0 first, so the mask is set for left direct and right direct
        // and clear for both delayed lanes.
        const __m128 directLanes = _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0));

        Paths (const Design& design, const States& states) noexcept
        {
            for (int k = 0; k < count; ++k)
            {
                const auto direct = design.coefficients[static_cast<size_t> (k)];
                // The extra stage belongs to the direct path alone. Its delayed lanes get
                // coefficient 0 as filler, because run discards what they compute.
                const auto delayed = k < common ? design.coefficients[static_cast<size_t> (design.directStages + k)] : 0.0f;
                a[k] = _mm_setr_ps (direct, direct, delayed, delayed);
                // std::array<float, 4> promises only the alignment of float, hence the unaligned
                // load here and the unaligned store in save.
                s[k] = _mm_loadu_ps (states[static_cast<size_t> (k)].data());
            }
        }

        void save (States& states) const noexcept
        {
            for (int k = 0; k < count; ++k)
                _mm_storeu_ps (states[static_cast<size_t> (k)].data(), s[k]);
        }

        __m128 run (__m128 x) noexcept
        {
            for (int k = 0; k < common; ++k)
                x = allpass (x, a[k], s[k]);

            if constexpr (extra)
            {
                // The stage works on a copy of the state so that the mask can keep the delayed
                // lanes out of it: their signal passes through unchanged and their stored state is
                // not advanced.
                auto state = s[common];
                const auto y = allpass (x, a[common], state);
                s[common] = select (directLanes, state, s[common]);
                x = select (directLanes, y, x);
            }

            return x;
        }
    };

    template <int common, bool extra>
    void upKernel (const Design& design, States& states, const float* left, const float* right, float* frames,
                   int numSamples) noexcept
    {
        // The states live in this local copy during the loop, so save has to follow it or the next
        // block would start from old values.
        Paths<common, extra> paths (design, states);

        for (int i = 0; i < numSamples; ++i)
            _mm_storeu_ps (frames + 4 * i, paths.run (_mm_setr_ps (left[i], right[i], left[i], right[i])));

        paths.save (states);
    }

    template <int common, bool extra>
    void downKernel (const Design& design, States& states, std::array<float, 2>& delay, const float* frames, float* left,
                     float* right, int numSamples) noexcept
    {
        Paths<common, extra> paths (design, states);
        // Lanes 0 and 1 start with the last delayed outputs of the preceding call; lanes 2 and 3
        // are filler. The final pair goes back into delay after the loop.
        auto previous = _mm_setr_ps (delay[0], delay[1], 0.0f, 0.0f);
        const auto half = _mm_set1_ps (0.5f);
        alignas (16) float out[4];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto y = paths.run (_mm_loadu_ps (frames + 4 * i));
            _mm_store_ps (out, _mm_mul_ps (_mm_add_ps (previous, y), half));
            left[i] = out[0];
            right[i] = out[1];
            // Moves the delayed lanes down to where the next sample's direct lanes will be: y =
            // (a, b, c, d) gives (c, d, c, d).
            previous = _mm_movehl_ps (y, y);
        }

        alignas (16) float last[4];
        _mm_store_ps (last, previous);
        delay = { last[0], last[1] };
        paths.save (states);
    }

    using UpKernel = void (*) (const Design&, States&, const float*, const float*, float*, int) noexcept;
    using DownKernel = void (*) (const Design&, States&, std::array<float, 2>&, const float*, float*, float*, int) noexcept;

    template <int... common>
    constexpr std::array<UpKernel, 2 * sizeof...(common)> upKernels (std::integer_sequence<int, common...>)
    {
        return { upKernel<common, false>..., upKernel<common, true>... };
    }

    template <int... common>
    constexpr std::array<DownKernel, 2 * sizeof...(common)> downKernels (std::integer_sequence<int, common...>)
    {
        return { downKernel<common, false>..., downKernel<common, true>... };
    }

    // Kernels for 0 .. maximumStages - 1 common stages, without then with the extra one.
    constexpr auto upTable = upKernels (std::make_integer_sequence<int, StereoHalfBand::maximumStages>());
    constexpr auto downTable = downKernels (std::make_integer_sequence<int, StereoHalfBand::maximumStages>());

    size_t kernelIndex (const Design& design) noexcept
    {
        // This relies on design giving the direct path either as many stages as the delayed path
        // or one more. With 3 direct and 2 delayed stages the index is 2 + 8 = 10, the kernel with
        // two common stages and the extra one.
        const auto extra = design.directStages > design.delayedStages;
        return static_cast<size_t> (design.delayedStages + (extra ? StereoHalfBand::maximumStages : 0));
    }
#else
    /** One channel's direct then delayed path, as JUCE runs them. */
    void runPaths (const Design& design, States& states, int channel, float& direct, float& delayed) noexcept
    {
        const auto c = static_cast<size_t> (channel);

        for (int k = 0; k < design.directStages; ++k)
        {
            const auto a = design.coefficients[static_cast<size_t> (k)];
            auto& s = states[static_cast<size_t> (k)][c];
            const auto y = a * direct + s;
            s = direct - a * y;
            direct = y;
        }

        for (int k = 0; k < design.delayedStages; ++k)
        {
            const auto a = design.coefficients[static_cast<size_t> (design.directStages + k)];
            // Same lane layout as the States type: a channel's direct state is in lane c, its
            // delayed state in lane c + 2.
            auto& s = states[static_cast<size_t> (k)][c + 2];
            const auto y = a * delayed + s;
            s = delayed - a * y;
            delayed = y;
        }
    }
#endif
} // namespace

StereoHalfBand::StereoHalfBand()
    : upDesign (design (upTransitionWidth, upStopbandDecibels)),
      downDesign (design (downTransitionWidth, downStopbandDecibels))
{
}

StereoHalfBand::Design StereoHalfBand::design (float transitionWidth, float stopbandDecibels)
{
    auto structure =
        juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDecibels);
    // As JUCE orders them: the direct path's coefficients, then the delayed path's after its pure delay;
    // the first half (rounded up) is run as the direct path.
    juce::Array<float> all;

    for (int i = 0; i < structure.directPath.size(); ++i)
        all.add (structure.directPath.getObjectPointer (i)->coefficients[0]);

    for (int i = 1; i < structure.delayedPath.size(); ++i)
        all.add (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    Design result;
    // The cap of 15 leaves at most 8 direct and 7 delayed stages, which fits both the states and
    // the kernel tables. The delayed count rounds down, so 5 coefficients split into 3 direct and
    // 2 delayed.
    const auto numStages = juce::jmin (all.size(), 2 * maximumStages - 1);
    jassert (numStages == all.size());
    result.delayedStages = numStages / 2;
    result.directStages = numStages - result.delayedStages;

    for (int k = 0; k < numStages; ++k)
        result.coefficients[static_cast<size_t> (k)] = all[k];

    return result;
}

void StereoHalfBand::reset() noexcept
{
    upStates = {};
    downStates = {};
    downDelay = {};
}

void StereoHalfBand::up (const float* left, const float* right, int numChannels, float* frames, int numSamples) noexcept
{
    const auto mono = numChannels < 2;
    // Copied before the filters run, because they advance both channels' states even for a single
    // channel.
    const auto kept = upStates;

#if TORVANE_HALFBAND_SSE2
    // With one channel, left stands in for right, so the right pointer is never read.
    upTable[kernelIndex (upDesign)](upDesign, upStates, left, mono ? left : right, frames, numSamples);
#else
    for (int i = 0; i < numSamples; ++i)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            auto direct = channel == 0 || mono ? left[i] : right[i];
            auto delayed = direct;
            runPaths (upDesign, upStates, channel, direct, delayed);
            frames[4 * i + channel] = direct;
            frames[4 * i + 2 + channel] = delayed;
        }
    }
#endif

    // The second channel's states may differ from the first's after earlier stereo blocks, so
    // equal input need not give equal output. Copying the first channel's lanes makes both sides
    // match.
    if (mono)
    {
        // One channel: the engine hears it on both sides, and the second channel's states stay as they were.
        for (int i = 0; i < numSamples; ++i)
        {
            frames[4 * i + 1] = frames[4 * i];
            frames[4 * i + 3] = frames[4 * i + 2];
        }

        for (size_t k = 0; k < upStates.size(); ++k)
        {
            upStates[k][1] = kept[k][1];
            upStates[k][3] = kept[k][3];
        }
    }

    // Done once per call, after the whole block, so tiny values can still occur within a block.
    snapToZero (upStates, upDesign.directStages);
}

void StereoHalfBand::down (const float* frames, float* left, float* right, int numChannels, int numSamples) noexcept
{
    const auto mono = numChannels < 2;
    const auto kept = downStates;
    const auto keptDelay = downDelay[1];

#if TORVANE_HALFBAND_SSE2
    if (mono)
    {
        // One output channel: the second channel's samples go nowhere.
        constexpr int chunk = 64;
        float scratch[chunk];

        // The kernel writes a right channel regardless, so it goes to scratch in pieces of at most
        // 64 samples: 150 samples run as 64, 64 and 22. States and delay carry over between
        // pieces, so the split does not change the result.
        for (int done = 0; done < numSamples; done += chunk)
            downTable[kernelIndex (downDesign)](downDesign, downStates, downDelay, frames + 4 * done, left + done, scratch,
                                                juce::jmin (chunk, numSamples - done));
    }
    else
    {
        downTable[kernelIndex (downDesign)](downDesign, downStates, downDelay, frames, left, right, numSamples);
    }
#else
    for (int i = 0; i < numSamples; ++i)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            auto direct = frames[4 * i + channel];
            auto delayed = frames[4 * i + 2 + channel];
            runPaths (downDesign, downStates, channel, direct, delayed);
            const auto out = (downDelay[static_cast<size_t> (channel)] + direct) * 0.5f;
            downDelay[static_cast<size_t> (channel)] = delayed;

            if (channel == 0)
                left[i] = out;
            else if (! mono)
                right[i] = out;
        }
    }
#endif

    // Puts back the right channel's lanes 1 and 3 and its delay sample, so a later stereo block
    // resumes from where the right channel stopped.
    if (mono)
    {
        for (size_t k = 0; k < downStates.size(); ++k)
        {
            downStates[k][1] = kept[k][1];
            downStates[k][3] = kept[k][3];
        }

        downDelay[1] = keptDelay;
    }

    snapToZero (downStates, downDesign.directStages);
}
bool StereoHalfBand::isSilent() const noexcept
{
    // An exact comparison with zero is enough because up and down snap small states to zero.
    // downDelay is not snapped, but it is replaced by a new delayed output with each sample
    // processed, which is zero once state and input are.
    const auto silent = [] (const States& states)
    {
        for (const auto& stage : states)
            for (auto value : stage)
                if (value != 0.0f)
                    return false;

        return true;
    };

    return silent (upStates) && silent (downStates) && downDelay[0] == 0.0f && downDelay[1] == 0.0f;
}
} // namespace torvane::dsp
