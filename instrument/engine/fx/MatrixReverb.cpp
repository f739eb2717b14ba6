/*
 * Builds a reverb from a pre-delay and a tank of eight feedback delay lines per channel.
 * MatrixReverb::process delays the input, works out feedback and modulation per sample and runs
 * the tanks on them. A tank mixes its lines' last outputs through a Hadamard matrix, adds the
 * input and writes the sums back into the lines, in scalar, SSE or AVX code chosen per block.
 * setMaximumBlock and then setSampleRate must come before process. A count of silent samples
 * records how long the rings have taken in nothing but silence.
 */
#include "MatrixReverb.h"

#include "../ClockSteps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define TORVANE_REVERB_SSE2 1
#else
    #define TORVANE_REVERB_SSE2 0
#endif

// AVX lanes are compiled alongside (GCC's per-function target) and chosen at run time where the CPU has them.
#if TORVANE_REVERB_SSE2 && defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
    #include <immintrin.h>
    #define TORVANE_REVERB_AVX 1
#else
    #define TORVANE_REVERB_AVX 0
#endif

namespace
{
/** A ring's head after numSamples more writes; no division unless the count passes the ring again. */
int ringIndexAfter (int index, int numSamples, int size) noexcept
{
    // At size 1000, index 900 plus 200 is 1100 and one subtraction gives 100. Index 900 plus 2500
    // is 3400, more than a lap too far, and the modulo gives 400.
    const auto moved = static_cast<long> (index) + numSamples;
    return static_cast<int> (moved < size ? moved : moved - size < size ? moved - size : moved % size);
}

constexpr float twoPi = 6.2831853f;
// Prime numbers of milliseconds, so the echoes of different lines seldom fall together.
constexpr float lineSeconds[MatrixReverb8x8::numLines] = { 0.007f, 0.011f, 0.013f, 0.017f, 0.019f, 0.023f, 0.029f, 0.031f };
// A size of 1 can stretch the lines tenfold, taking the longest from 31 to 310 ms.
constexpr float sizeSpan = 9.0f;
// Turns a ring's length in seconds into the share of the stretch it has room for: 0.31 s, the
// longest line at full stretch, gives 1.
constexpr float shortestLineScale = 0.1f / 0.031f;
constexpr float lowestFilterHz = 20.0f;
constexpr float highPassSpanHz = 1980.0f;
constexpr float lowPassSpanHz = 19980.0f;

/** The unnormalised Sylvester Hadamard matrix: entry (k, j) is + when k AND j has an even number of set bits. */
constexpr std::array<std::array<float, MatrixReverb8x8::numLines>, MatrixReverb8x8::numLines> makeHadamard()
{
    std::array<std::array<float, MatrixReverb8x8::numLines>, MatrixReverb8x8::numLines> matrix {};

    for (int k = 0; k < MatrixReverb8x8::numLines; ++k)
    {
        for (int j = 0; j < MatrixReverb8x8::numLines; ++j)
        {
            // Entry (3, 1) shares one set bit and becomes -1; entry (3, 3) shares two and becomes
            // +1.
            int bits = k & j, parity = 0;

            while (bits != 0)
            {
                parity ^= bits & 1;
                bits >>= 1;
            }

            matrix[static_cast<size_t> (k)][static_cast<size_t> (j)] = parity == 0 ? 1.0f : -1.0f;
        }
    }

    return matrix;
}

// The matrix lengthens a vector by the square root of 8, about 2.83, so the feedback gain has to
// make up for that if the tank is to decay.
constexpr auto hadamard = makeHadamard();

constexpr float lineSign (int k)
{
    // Neighbouring lines get opposite signs, so the modulation and the channel offset lengthen one
    // while they shorten the next.
    return (k & 1) == 0 ? 1.0f : -1.0f;
}

/** Four-point third-order Hermite interpolation, for one line (float) or several side by side (vector).
    Always inlined, so a vector instance is compiled for its caller's instruction set; the values go by
    reference, as GCC would pass an AVX value by copy differently in code built without AVX. */
template <typename Value>
[[gnu::always_inline]] inline void hermite (const Value& xm1, const Value& x0, const Value& x1, const Value& x2, const Value& t,
                                            Value& out) noexcept
{
    // The curve meets the two middle points: t = 0 gives x0 and t = 1 gives x1, with the slopes
    // taken from the points on either side.
    const Value c1 = 0.5f * (x1 - xm1);
    const Value c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const Value c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    out = x0 + t * (c1 + t * (c2 + t * c3));
}

/** Writes slot index of a ring of size slots laid out with its guards (SimpleDelay). */
inline void writeSlot (float* buffer, int size, int index, float value) noexcept
{
    // The last slot is copied in front of the ring and the first slots behind it, so a four-point
    // read at either end needs no wrap. A write that went round this function would leave a stale
    // copy for such a read.
    buffer[SimpleDelay::guardBefore + index] = value;

    if (index == size - 1)
        buffer[0] = value;
    else if (index < SimpleDelay::guardAfter)
        buffer[SimpleDelay::guardBefore + size + index] = value;
}

#if TORVANE_REVERB_SSE2
namespace sse
{
    // Both Lanes structs offer the same names, so the one included header compiles against either.
    // A change to one needs its match in the other.
    struct Lanes
    {
        /** Lines 0 to 3 in the low vector, 4 to 7 in the high one. */
        struct Vec
        {
            __m128 low, high;
        };

        static Vec zero() noexcept { return { _mm_setzero_ps(), _mm_setzero_ps() }; }
        static Vec splat (float x) noexcept { return { _mm_set1_ps (x), _mm_set1_ps (x) }; }
        // The address must be 16-byte aligned, as for the store below.
        static Vec load (const float* aligned) noexcept { return { _mm_load_ps (aligned), _mm_load_ps (aligned + 4) }; }

        static void store (float* aligned, Vec v) noexcept
        {
            _mm_store_ps (aligned, v.low);
            _mm_store_ps (aligned + 4, v.high);
        }

        /** Limited to 0 .. longest; max() gives its second operand for a value that is not a number, as
            SimpleDelay::clampedDelay() does. */
        static Vec clamp (Vec v, Vec longest) noexcept
        {
            return { _mm_min_ps (_mm_max_ps (v.low, _mm_setzero_ps()), longest.low),
                     _mm_min_ps (_mm_max_ps (v.high, _mm_setzero_ps()), longest.high) };
        }

        static Vec wrapNegative (Vec v, Vec size) noexcept { return { wrap (v.low, size.low), wrap (v.high, size.high) }; }

        /** Stores the whole parts and returns the fractions. */
        static Vec truncate (Vec v, std::int32_t* whole) noexcept
        {
            // The conversion cuts towards 0: 12.75 gives 12 and 0.75. A negative position would
            // give a negative fraction, so it has to be wrapped first.
            const auto low = _mm_cvttps_epi32 (v.low), high = _mm_cvttps_epi32 (v.high);
            _mm_store_si128 (reinterpret_cast<__m128i*> (whole), low);
            _mm_store_si128 (reinterpret_cast<__m128i*> (whole + 4), high);
            return { _mm_sub_ps (v.low, _mm_cvtepi32_ps (low)), _mm_sub_ps (v.high, _mm_cvtepi32_ps (high)) };
        }

        /** Four floats from each line's row into x[0] .. x[3], one line per lane. */
        static void transpose (const float* const* rows, Vec* x) noexcept
        {
            __m128 r[8];

            for (int k = 0; k < 8; ++k)
                r[k] = _mm_loadu_ps (rows[k]);

            _MM_TRANSPOSE4_PS (r[0], r[1], r[2], r[3]);
            _MM_TRANSPOSE4_PS (r[4], r[5], r[6], r[7]);

            for (int j = 0; j < 4; ++j)
                x[j] = { r[j], r[4 + j] };
        }

        static float first (Vec v) noexcept { return _mm_cvtss_f32 (v.low); }
        static Vec withFirst (Vec v, float x) noexcept { return { _mm_move_ss (v.low, _mm_set_ss (x)), v.high }; }

    private:
        static __m128 wrap (__m128 v, __m128 size) noexcept
        {
            // The mask is all ones where v is below 0, which picks v + size there and v elsewhere
            // without a branch.
            const auto negative = _mm_cmplt_ps (v, _mm_setzero_ps());
            return _mm_or_ps (_mm_and_ps (negative, _mm_add_ps (v, size)), _mm_andnot_ps (negative, v));
        }
    };

    inline Lanes::Vec operator+ (Lanes::Vec a, Lanes::Vec b) noexcept
    {
        return { _mm_add_ps (a.low, b.low), _mm_add_ps (a.high, b.high) };
    }

    inline Lanes::Vec operator- (Lanes::Vec a, Lanes::Vec b) noexcept
    {
        return { _mm_sub_ps (a.low, b.low), _mm_sub_ps (a.high, b.high) };
    }

    inline Lanes::Vec operator* (Lanes::Vec a, Lanes::Vec b) noexcept
    {
        return { _mm_mul_ps (a.low, b.low), _mm_mul_ps (a.high, b.high) };
    }

    inline Lanes::Vec operator* (float a, Lanes::Vec b) noexcept
    {
        return Lanes::splat (a) * b;
    }

    #include "MatrixReverbLanes.h"
} // namespace sse

    #if TORVANE_REVERB_AVX
        #pragma GCC push_options
        #pragma GCC target("avx")

namespace avx
{
    struct Lanes
    {
        using Vec = __m256;

        static Vec zero() noexcept { return _mm256_setzero_ps(); }
        static Vec splat (float x) noexcept { return _mm256_set1_ps (x); }
        static Vec load (const float* aligned) noexcept { return _mm256_load_ps (aligned); }
        static void store (float* aligned, Vec v) noexcept { _mm256_store_ps (aligned, v); }

        // Zero has to stand second in the max: swapped, a value that is not a number would come
        // out as the longest delay, where the scalar path gives 0.
        static Vec clamp (Vec v, Vec longest) noexcept { return _mm256_min_ps (_mm256_max_ps (v, _mm256_setzero_ps()), longest); }

        static Vec wrapNegative (Vec v, Vec size) noexcept
        {
            return _mm256_blendv_ps (v, _mm256_add_ps (v, size), _mm256_cmp_ps (v, _mm256_setzero_ps(), _CMP_LT_OQ));
        }

        static Vec truncate (Vec v, std::int32_t* whole) noexcept
        {
            // whole must be 32-byte aligned here, twice what the SSE store asks for.
            const auto integers = _mm256_cvttps_epi32 (v);
            _mm256_store_si256 (reinterpret_cast<__m256i*> (whole), integers);
            return _mm256_sub_ps (v, _mm256_cvtepi32_ps (integers));
        }

        static void transpose (const float* const* rows, Vec* x) noexcept
        {
            // Rows k and k + 4 share a register, so the four-by-four transpose within each half is the whole of it.
            Vec r[4];

            for (int k = 0; k < 4; ++k)
                r[k] = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (rows[k])), _mm_loadu_ps (rows[k + 4]), 1);

            const auto t0 = _mm256_unpacklo_ps (r[0], r[1]), t1 = _mm256_unpackhi_ps (r[0], r[1]);
            const auto t2 = _mm256_unpacklo_ps (r[2], r[3]), t3 = _mm256_unpackhi_ps (r[2], r[3]);
            // With lines a, b, c and d, t0 holds a0 b0 a1 b1 and t2 holds c0 d0 c1 d1. The low
            // pairs make a0 b0 c0 d0, sample 0 of four lines; the high pairs make sample 1.
            x[0] = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
            x[1] = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
            x[2] = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
            x[3] = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
        }

        static float first (Vec v) noexcept { return _mm256_cvtss_f32 (v); }
        static Vec withFirst (Vec v, float x) noexcept { return _mm256_blend_ps (v, _mm256_set1_ps (x), 1); }
    };

        #include "MatrixReverbLanes.h"
} // namespace avx

        #pragma GCC pop_options

bool cpuHasAvx() noexcept
{
    // The check runs while globals are being initialised, perhaps before the runtime has read the
    // CPU's features, so they are read here first.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
}
    #else
bool cpuHasAvx() noexcept
{
    return false;
}
    #endif

const bool avxAvailable = cpuHasAvx();
#endif
} // namespace

//======================================================================================================
void SimpleDelay::setSampleRate (float sampleRate, float maximumSecondsToUse)
{
    maximumSeconds = maximumSecondsToUse;
    secondsToSamples = sampleRate;
    maximumDelaySamples = static_cast<int> (maximumSeconds * sampleRate);
    // An interpolated read at the longest delay also takes the sample before it, so the slots from
    // 0 to maximumDelaySamples + 1 back must all be different ones. At 48 kHz, 0.5 s is 24000
    // samples in 24002 slots.
    size = maximumDelaySamples + 2;
    // Allocates a new zeroed ring, so this does not belong on the audio thread.
    buffer = std::make_unique<float[]> (static_cast<size_t> (guardBefore + size + guardAfter));
    history.setSize (size);
    writeIndex = 0;
    lastOutput = 0.0f;
}

void SimpleDelay::reset() noexcept
{
    // The samples stay in the ring and the cleared history makes neighbours return 0 for them,
    // which spares a pass over the memory.
    history.clear();
    writeIndex = 0;
    lastOutput = 0.0f;
}

void SimpleDelay::write (float input) noexcept
{
    // The index stays where it is, so that processFrame can measure the delay from the sample just
    // written and advance after the read.
    writeSlot (buffer.get(), size, writeIndex, input);
    history.wrote();
}

void SimpleDelay::neighbours (int index, float* x) const noexcept
{
    // The guard in front shifts the address by one, so this copies slots index - 1 to index + 2.
    std::copy (buffer.get() + index, buffer.get() + index + 4, x);

    if (history.isSettled())
        return;

    for (int j = 0; j < 4; ++j)
    {
        // A guard copy is checked under the slot it mirrors: -1 stands for size - 1, and size for
        // 0.
        auto slot = index - 1 + j;
        slot = slot < 0 ? slot + size : (slot >= size ? slot - size : slot);

        // The newest sample is in the ring but the index has not moved past it yet, hence the + 1.
        if (! history.holds (slot, writeIndex + 1))
            x[j] = 0.0f;
    }
}

float SimpleDelay::clampedDelay (float samples) const noexcept
{
    // A negative delay and one that is not a number both fail the comparison and give 0.
    return samples > 0.0f ? std::min (samples, static_cast<float> (maximumDelaySamples)) : 0.0f;
}

float SimpleDelay::processFrame (float input, float delaySeconds) noexcept
{
    // Writing first lets a delay of 0 return the input itself.
    write (input);

    auto position = static_cast<float> (writeIndex) - clampedDelay (delaySeconds * secondsToSamples);

    if (position < 0.0f)
        position += static_cast<float> (size);

    // With 1002 slots and a write index of 5, a delay of 10.25 gives -5.25, wrapped to 996.75:
    // slot 996 and a fraction of 0.75.
    const auto i = static_cast<int> (position);
    float x[4];
    neighbours (i, x);
    float out;
    hermite (x[0], x[1], x[2], x[3], position - static_cast<float> (i), out);

    lastOutput = out;

    if (++writeIndex >= size)
        writeIndex = 0;

    return out;
}

//======================================================================================================
void MatrixReverb8x8::setSampleRate (float sampleRate)
{
    for (auto& line : lines)
        line.setSampleRate (sampleRate);

    firstLineFilter.lowPassFactor = firstLineFilter.highPassFactor = twoPi / sampleRate;
    sizeScale = std::min (1.0f, static_cast<float> (lines[0].maximumDelaySamples) / sampleRate * shortestLineScale);
}

void MatrixReverb8x8::reset() noexcept
{
    for (auto& line : lines)
        line.reset();

    std::fill (std::begin (lastOutputs), std::end (lastOutputs), 0.0f);
    firstLineFilter.lowPassState = firstLineFilter.highPassState = 0.0f;
}

bool MatrixReverb8x8::wroteSilence (int numSamples) const noexcept
{
    for (const auto& line : lines)
    {
        if (line.buffer == nullptr)
            continue;

        // The slots written last lie just below the next write, perhaps wrapping round the ring's end.
        const auto count = std::min (numSamples, line.size);
        const auto* ring = line.buffer.get() + SimpleDelay::guardBefore;
        // With 1000 slots, a write index of 100 and 256 samples, the first test covers slots 0 to
        // 99 and the second the other 156, from 844 to 999. The ring is read without its history,
        // so this is meant for straight after a block of numSamples.
        const auto firstRun = std::min (count, line.writeIndex);
        const auto isSilence = [] (float x) { return x == 0.0f; };

        if (! std::all_of (ring + line.writeIndex - firstRun, ring + line.writeIndex, isSilence)
            || ! std::all_of (ring + line.size - (count - firstRun), ring + line.size, isSilence))
            return false;
    }

    return true;
}

bool MatrixReverb8x8::isStill() const noexcept
{
    // The exact comparison can succeed because processBlock sets tiny leftovers to 0.
    return std::all_of (std::begin (lastOutputs), std::end (lastOutputs), [] (float x) { return x == 0.0f; })
        && firstLineFilter.lowPassState == 0.0f && firstLineFilter.highPassState == 0.0f;
}

void MatrixReverb8x8::skipSilence (int numSamples) noexcept
{
    // A line without a ring is passed over, as its size of 0 would end up as a divisor.
    for (auto& line : lines)
        if (line.size > 0)
        {
            line.writeIndex = ringIndexAfter (line.writeIndex, numSamples, line.size);
            line.history.wrote (numSamples);
        }
}

int MatrixReverb8x8::getLongestLine() const noexcept
{
    int longest = 0;

    for (const auto& line : lines)
        longest = std::max (longest, line.size);

    return longest;
}

void MatrixReverb8x8::setLanes (Lanes wanted) noexcept
{
    // The comparison uses the enumerators' order, so they have to run from the narrowest lanes to
    // the widest.
    lanes = std::min (wanted, widestLanes());
}

MatrixReverb8x8::Lanes MatrixReverb8x8::widestLanes() noexcept
{
#if TORVANE_REVERB_SSE2
    return avxAvailable ? Lanes::avx : Lanes::sse;
#else
    return Lanes::oneByOne;
#endif
}

void MatrixReverb8x8::processBlock (const float* input, float size, float* feedback, float* modulation, float filter,
                                    float offset, int numSamples, float* output, int) noexcept
{
    filter = std::clamp (filter, -1.0f, 1.0f);
    // One control drives two filters: above 0 the high-pass climbs while the low-pass stays at 20
    // kHz, below 0 the low-pass falls while the high-pass stays at 20 Hz. At 0.5 the high-pass
    // sits at 20 + 1980 * 0.25 = 515 Hz, at -0.5 the low-pass at 5015 Hz.
    const auto highPassHz = lowestFilterHz + highPassSpanHz * std::pow (std::max (0.0f, filter), 2.0f);
    const auto lowPassHz = lowestFilterHz + lowPassSpanHz * std::pow (std::min (1.0f, filter + 1.0f), 2.0f);

    auto& f = firstLineFilter;

    if (highPassHz != f.highPassFrequency)
    {
        f.highPassFrequency = highPassHz;
        f.highPassCoefficient = 1.0f - std::exp (-f.highPassFactor * highPassHz);
    }

    if (lowPassHz != f.lowPassFrequency)
    {
        f.lowPassFrequency = lowPassHz;
        f.lowPassCoefficient = 1.0f - std::exp (-f.lowPassFactor * lowPassHz);
    }

    const Block block { input, feedback, modulation, output, offset, 1.0f + sizeSpan * size * sizeScale, numSamples };

    const auto run = [&]
    {
#if TORVANE_REVERB_AVX
        if (lanes == Lanes::avx)
            return avx::processTank (lines, lastOutputs, firstLineFilter, block);
#endif
#if TORVANE_REVERB_SSE2
        if (lanes == Lanes::sse)
            return sse::processTank (lines, lastOutputs, firstLineFilter, block);
#endif
        processLinesOneByOne (block);
    };

    run();

    // A dying tail leaves the first line's filter creeping towards 0 without reaching it; 400 dB down it is
    // silence, and the reverb may rest.
    constexpr float restLimit = 1.0e-20f;

    for (auto* value : { &f.lowPassState, &f.highPassState, lastOutputs, lastOutputs + 1, lastOutputs + 2, lastOutputs + 3,
                         lastOutputs + 4, lastOutputs + 5, lastOutputs + 6, lastOutputs + 7 })
        if (std::abs (*value) < restLimit)
            *value = 0.0f;
}

void MatrixReverb8x8::processLinesOneByOne (const Block& block) noexcept
{
    for (int i = 0; i < block.numSamples; ++i)
    {
        // Read before the output is written, since MatrixReverb::process passes one buffer as
        // both.
        const auto in = block.input[i];

        for (int k = 0; k < numLines; ++k)
        {
            auto sum = 0.0f;

            for (int j = 0; j < numLines; ++j)
                sum += hadamard[static_cast<size_t> (k)][static_cast<size_t> (j)] * lastOutputs[j];

            matrixInputs[k] = sum * block.feedback[i] + in;
        }

        const auto delayOf = [&] (int k)
        { return lineSeconds[k] * block.stretch + lineSign (k) * (block.offset + block.modulation[i]); };

        newOutputs[0] = firstLineFilter.process (lines[0].processFrame (matrixInputs[0], delayOf (0)));

        for (int k = 1; k < numLines; ++k)
            newOutputs[k] = lines[k].processFrame (matrixInputs[k], delayOf (k));

        std::copy (std::begin (newOutputs), std::end (newOutputs), std::begin (lastOutputs));
        block.output[i] = outputGain * newOutputs[0];
    }
}

//======================================================================================================
void MatrixReverb::PreDelay::setSampleRate (float rate)
{
    sampleRate = rate;
    maximumDelay = static_cast<int> (rate);
    // One slot more than the longest delay, so a full second reads the oldest slot and not the one
    // just written: 48001 slots at 48 kHz.
    size = maximumDelay + 1;
    buffer = std::make_unique<float[]> (static_cast<size_t> (size));
    history.setSize (size);
    writeIndex = 0;
}

void MatrixReverb::PreDelay::reset() noexcept
{
    history.clear();
    writeIndex = 0;
}

void MatrixReverb::PreDelay::process (float* samples, int numSamples, float seconds) noexcept
{
    // Whole samples, held for the block: 0.25 s at 48 kHz is 12000. A new time takes effect at
    // once, without a glide.
    currentDelay = std::clamp (static_cast<int> (sampleRate * seconds), 0, maximumDelay);

    // A ring written all round reads every slot as it stands: the same samples without the checks.
    if (history.isSettled())
    {
        auto* const ring = buffer.get();

        for (int i = 0; i < numSamples; ++i)
        {
            ring[writeIndex] = samples[i];
            const auto read = writeIndex - currentDelay;
            samples[i] = ring[read < 0 ? read + size : read];

            if (++writeIndex >= size)
                writeIndex = 0;
        }

        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        buffer[static_cast<size_t> (writeIndex)] = samples[i];
        history.wrote();
        auto read = writeIndex - currentDelay;

        if (read < 0)
            read += size;

        // The history may settle in the middle of a block, after which the slot check is skipped.
        samples[i] = history.isSettled() || history.holds (read, writeIndex + 1) ? buffer[static_cast<size_t> (read)] : 0.0f;

        if (++writeIndex >= size)
            writeIndex = 0;
    }
}

//======================================================================================================
MatrixReverb::MatrixReverb()
{
    // The table covers one cycle without repeating its start, so process takes entry 0 as the
    // neighbour of the last one.
    for (int i = 0; i < lfoTableSize; ++i)
        sine[i] = std::sin (twoPi * static_cast<float> (i) / static_cast<float> (lfoTableSize));
}

void MatrixReverb::setMaximumBlock (int samples) noexcept
{
    // Belongs before setSampleRate, which sizes the work arrays by this value, while process caps
    // its block against it.
    if (samples > 0)
        maximumBlock = samples;
}

void MatrixReverb::setSampleRate (float sampleRate)
{
    leftTank.setSampleRate (sampleRate);
    rightTank.setSampleRate (sampleRate);
    leftPreDelay.setSampleRate (sampleRate);
    rightPreDelay.setSampleRate (sampleRate);
    lfoPhaseStep = 1.0f / sampleRate;
    feedback = std::make_unique<float[]> (static_cast<size_t> (maximumBlock));
    modulation = std::make_unique<float[]> (static_cast<size_t> (maximumBlock));

    // New rings are zeroed.
    silentRunNeeded = std::max ({ leftTank.getLongestLine(), leftPreDelay.size, 1 });
    // The run has to cover the longest ring, as only then has silence replaced whatever its slots
    // held. A new reverb starts with the run complete.
    silentRun = silentRunNeeded;
}

void MatrixReverb::setLanes (MatrixReverb8x8::Lanes wanted) noexcept
{
    leftTank.setLanes (wanted);
    rightTank.setLanes (wanted);
}

void MatrixReverb::reset() noexcept
{
    // The LFO phase is not touched, so the modulation carries on from where it stood.
    leftTank.reset();
    rightTank.reset();
    leftPreDelay.reset();
    rightPreDelay.reset();

    // What the rings held reads as silence until written again.
    silentRun = silentRunNeeded;
}

void MatrixReverb::skipSilence (int numSamples, float modulationFrequency) noexcept
{
    // The same product as in process; a different step would leave the LFO out of place on waking.
    const auto phaseIncrement = modulationFrequency * lfoPhaseStep;

    // A rising phase that wraps at 1 moves many steps at once to the same bits; any other, a step at a time.
    if (phaseIncrement > 0.0f && lfoPhase >= 0.0f && lfoPhase < 1.0f)
        torvane::dsp::clockSteps::advance (lfoPhase, phaseIncrement, 1.0f, numSamples);
    else
        for (int i = 0; i < numSamples; ++i)
            advanceLfo (phaseIncrement);

    // The rings hold silence, so writing more of it changes no slot; but the heads move on, as a read's
    // fraction is rounded against the head's place in the ring.
    leftTank.skipSilence (numSamples);
    rightTank.skipSilence (numSamples);

    for (auto* preDelay : { &leftPreDelay, &rightPreDelay })
        if (preDelay->size > 0)
        {
            preDelay->writeIndex = ringIndexAfter (preDelay->writeIndex, numSamples, preDelay->size);
            preDelay->history.wrote (numSamples);
        }
}

void MatrixReverb::process (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    // Before setSampleRate there are no work arrays, and the samples pass unchanged.
    if (feedback == nullptr)
        return;

    // The work arrays hold maximumBlock values, so a caller with more samples has to split them.
    numSamples = std::min (numSamples, maximumBlock);

    const auto isSilence = [] (float x) { return x == 0.0f; };
    // Tested before the pre-delays run, as they overwrite the input in place.
    const auto silentInput = std::all_of (left, left + numSamples, isSilence)
        && (right == nullptr || std::all_of (right, right + numSamples, isSilence));

    leftPreDelay.process (left, numSamples, settings.preDelay);

    if (right != nullptr)
        rightPreDelay.process (right, numSamples, settings.preDelay);

    // The cube lifts the middle of the control: a decay of 0.5 gives 1 - 0.125 = 0.875 of the
    // maximum, 0 gives none and 1 all of it.
    const auto undamped = 1.0f - settings.decay;
    std::fill (feedback.get(), feedback.get() + numSamples, maximumFeedback * (1.0f - undamped * undamped * undamped));

    const auto phaseIncrement = settings.modulationFrequency * lfoPhaseStep;
    const auto depth = settings.modulationDepth * modulationSeconds;

    for (int i = 0; i < numSamples; ++i)
    {
        // A phase of 0.25 lands a quarter of the way through the table. The clamp below keeps the
        // index inside if rounding carries the position to the table's end.
        const auto position = (lfoPhase * twoPi) * (static_cast<float> (lfoTableSize) / twoPi);
        const auto index = std::clamp (static_cast<int> (position), 0, lfoTableSize - 1);
        const auto next = index + 1 < lfoTableSize ? sine[index + 1] : sine[0];
        // Interpolates between two entries; the depth is in seconds, so the result adds directly
        // to the line delays.
        modulation[static_cast<size_t> (i)] =
            (sine[index] + (next - sine[index]) * (position - static_cast<float> (index))) * depth;

        advanceLfo (phaseIncrement);
    }

    // The offset has opposite signs in the two tanks, so their line delays differ and equal input
    // in both channels gives two different tails.
    leftTank.processBlock (left, settings.size, feedback.get(), modulation.get(), settings.filter, -channelOffsetSeconds,
                           numSamples, left, 0);

    // A null right channel means mono: its tank stands still and the left one alone decides the
    // silence count.
    if (right != nullptr)
        rightTank.processBlock (right, settings.size, feedback.get(), modulation.get(), settings.filter, channelOffsetSeconds,
                                numSamples, right, 0);

    // Silence that went in and round the tanks counts towards rest; any sound starts the count again.
    if (silentInput && leftTank.wroteSilence (numSamples) && (right == nullptr || rightTank.wroteSilence (numSamples)))
        silentRun = std::min (silentRunNeeded, silentRun + numSamples);
    else
        silentRun = 0;
}
