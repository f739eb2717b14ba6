#include "MatrixReverb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define TORVANE_REVERB_SSE2 1
#else
    #define TORVANE_REVERB_SSE2 0
#endif

namespace
{
constexpr float twoPi = 6.2831853f;
constexpr float lineSeconds[MatrixReverb8x8::numLines] = { 0.007f, 0.011f, 0.013f, 0.017f, 0.019f, 0.023f, 0.029f, 0.031f };
constexpr float sizeSpan = 9.0f;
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

constexpr auto hadamard = makeHadamard();

constexpr float lineSign (int k)
{
    return (k & 1) == 0 ? 1.0f : -1.0f;
}

/** Four-point third-order Hermite interpolation, for one line (float) or four side by side (vector). */
template <typename Value>
Value hermite (Value xm1, Value x0, Value x1, Value x2, Value t) noexcept
{
    const Value c1 = 0.5f * (x1 - xm1);
    const Value c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const Value c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return x0 + t * (c1 + t * (c2 + t * c3));
}

/** Writes slot index of a ring of size slots laid out with its guards (SimpleDelay). */
inline void writeSlot (float* buffer, int size, int index, float value) noexcept
{
    buffer[SimpleDelay::guardBefore + index] = value;

    if (index == size - 1)
        buffer[0] = value;
    else if (index < SimpleDelay::guardAfter)
        buffer[SimpleDelay::guardBefore + size + index] = value;
}
} // namespace

//======================================================================================================
void SimpleDelay::setSampleRate (float sampleRate, float maximumSecondsToUse)
{
    maximumSeconds = maximumSecondsToUse;
    secondsToSamples = sampleRate;
    maximumDelaySamples = static_cast<int> (maximumSeconds * sampleRate);
    size = maximumDelaySamples + 2;
    buffer = std::make_unique<float[]> (static_cast<size_t> (guardBefore + size + guardAfter));
    history.setSize (size);
    writeIndex = 0;
    lastOutput = 0.0f;
}

void SimpleDelay::reset() noexcept
{
    history.clear();
    writeIndex = 0;
    lastOutput = 0.0f;
}

void SimpleDelay::write (float input) noexcept
{
    writeSlot (buffer.get(), size, writeIndex, input);
    history.wrote();
}

void SimpleDelay::neighbours (int index, float* x) const noexcept
{
    std::copy (buffer.get() + index, buffer.get() + index + 4, x);

    if (history.isSettled())
        return;

    for (int j = 0; j < 4; ++j)
    {
        auto slot = index - 1 + j;
        slot = slot < 0 ? slot + size : (slot >= size ? slot - size : slot);

        if (! history.holds (slot, writeIndex + 1))
            x[j] = 0.0f;
    }
}

float SimpleDelay::clampedDelay (float samples) const noexcept
{
    return samples > 0.0f ? std::min (samples, static_cast<float> (maximumDelaySamples)) : 0.0f;
}

float SimpleDelay::processFrame (float input, float delaySeconds) noexcept
{
    write (input);

    auto position = static_cast<float> (writeIndex) - clampedDelay (delaySeconds * secondsToSamples);

    if (position < 0.0f)
        position += static_cast<float> (size);

    const auto i = static_cast<int> (position);
    float x[4];
    neighbours (i, x);
    const auto out = hermite (x[0], x[1], x[2], x[3], position - static_cast<float> (i));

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

    lowPassFactor = highPassFactor = twoPi / sampleRate;
    sizeScale = std::min (1.0f, static_cast<float> (lines[0].maximumDelaySamples) / sampleRate * shortestLineScale);
}

void MatrixReverb8x8::reset() noexcept
{
    for (auto& line : lines)
        line.reset();

    std::fill (std::begin (lastOutputs), std::end (lastOutputs), 0.0f);
    lowPassState = highPassState = 0.0f;
}

void MatrixReverb8x8::setVectorLanes (bool on) noexcept
{
    vectorLanes = on && hasVectorLanes();
}

bool MatrixReverb8x8::hasVectorLanes() noexcept
{
    return TORVANE_REVERB_SSE2 != 0;
}

float MatrixReverb8x8::filterFirstLine (float y) noexcept
{
    highPassState += (y - highPassState) * highPassCoefficient;
    lowPassState += ((y - highPassState) - lowPassState) * lowPassCoefficient;
    return lowPassState;
}

void MatrixReverb8x8::processBlock (const float* input, float size, float* feedback, float* modulation, float filter,
                                    float offset, int numSamples, float* output, int) noexcept
{
    filter = std::clamp (filter, -1.0f, 1.0f);
    const auto highPassHz = lowestFilterHz + highPassSpanHz * std::pow (std::max (0.0f, filter), 2.0f);
    const auto lowPassHz = lowestFilterHz + lowPassSpanHz * std::pow (std::min (1.0f, filter + 1.0f), 2.0f);

    if (highPassHz != highPassFrequency)
    {
        highPassFrequency = highPassHz;
        highPassCoefficient = 1.0f - std::exp (-highPassFactor * highPassHz);
    }

    if (lowPassHz != lowPassFrequency)
    {
        lowPassFrequency = lowPassHz;
        lowPassCoefficient = 1.0f - std::exp (-lowPassFactor * lowPassHz);
    }

    const Block block { input, feedback, modulation, output, offset, 1.0f + sizeSpan * size * sizeScale, numSamples };

    if (vectorLanes)
        processLinesSideBySide (block);
    else
        processLinesOneByOne (block);
}

void MatrixReverb8x8::processLinesOneByOne (const Block& block) noexcept
{
    for (int i = 0; i < block.numSamples; ++i)
    {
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

        newOutputs[0] = filterFirstLine (lines[0].processFrame (matrixInputs[0], delayOf (0)));

        for (int k = 1; k < numLines; ++k)
            newOutputs[k] = lines[k].processFrame (matrixInputs[k], delayOf (k));

        std::copy (std::begin (newOutputs), std::end (newOutputs), std::begin (lastOutputs));
        block.output[i] = outputGain * newOutputs[0];
    }
}

#if TORVANE_REVERB_SSE2
void MatrixReverb8x8::processLinesSideBySide (const Block& block) noexcept
{
    // Lines 0 to 3 in the low vector, 4 to 7 in the high one; every step is the one-by-one arithmetic, lane by lane.
    alignas (16) float base[numLines], sign[numLines], columns[numLines][numLines];

    for (int k = 0; k < numLines; ++k)
    {
        base[k] = lineSeconds[k] * block.stretch;
        sign[k] = lineSign (k);

        for (int j = 0; j < numLines; ++j)
            columns[j][k] = hadamard[static_cast<size_t> (k)][static_cast<size_t> (j)];
    }

    const auto baseLow = _mm_load_ps (base), baseHigh = _mm_load_ps (base + 4);
    const auto signLow = _mm_load_ps (sign), signHigh = _mm_load_ps (sign + 4);
    const auto rate = _mm_set1_ps (lines[0].secondsToSamples);
    const auto longest = _mm_set1_ps (static_cast<float> (lines[0].maximumDelaySamples));
    const auto ringSize = _mm_set1_ps (static_cast<float> (lines[0].size));
    const auto zero = _mm_setzero_ps();
    const auto ringLength = lines[0].size;
    float* rings[numLines];

    for (int k = 0; k < numLines; ++k)
        rings[k] = lines[k].buffer.get();

    auto writeIndex = lines[0].writeIndex;
    auto lineZeroOutput = lines[0].lastOutput;
    alignas (16) float inputs[numLines];
    alignas (16) std::int32_t taps[numLines];

    for (int i = 0; i < block.numSamples; ++i)
    {
        // The matrix, summed in the one-by-one order.
        auto sumLow = zero, sumHigh = zero;

        for (int j = 0; j < numLines; ++j)
        {
            const auto last = _mm_set1_ps (lastOutputs[j]);
            sumLow = sumLow + _mm_load_ps (columns[j]) * last;
            sumHigh = sumHigh + _mm_load_ps (columns[j] + 4) * last;
        }

        const auto gain = _mm_set1_ps (block.feedback[i]), in = _mm_set1_ps (block.input[i]);
        _mm_store_ps (inputs, sumLow * gain + in);
        _mm_store_ps (inputs + 4, sumHigh * gain + in);

        // Until every slot has been written since a reset, each line keeps its own count of them.
        const auto settled = lines[0].history.isSettled();

        if (settled)
        {
            for (int k = 0; k < numLines; ++k)
                writeSlot (rings[k], ringLength, writeIndex, inputs[k]);
        }
        else
        {
            for (int k = 0; k < numLines; ++k)
            {
                lines[k].writeIndex = writeIndex;
                lines[k].write (inputs[k]);
            }
        }

        const auto shift = _mm_set1_ps (block.offset + block.modulation[i]);
        const auto head = _mm_set1_ps (static_cast<float> (writeIndex));
        const auto positionOf = [&] (__m128 baseSeconds, __m128 signs, std::int32_t* tapsOut)
        {
            const auto samples = (baseSeconds + signs * shift) * rate;
            // max() gives its second operand for a value that is not a number, as clampedDelay() does.
            auto position = head - _mm_min_ps (_mm_max_ps (samples, zero), longest);
            const auto negative = _mm_cmplt_ps (position, zero);
            position = _mm_or_ps (_mm_and_ps (negative, position + ringSize), _mm_andnot_ps (negative, position));
            const auto index = _mm_cvttps_epi32 (position);
            _mm_store_si128 (reinterpret_cast<__m128i*> (tapsOut), index);
            return position - _mm_cvtepi32_ps (index);
        };

        const auto fractionLow = positionOf (baseLow, signLow, taps);
        const auto fractionHigh = positionOf (baseHigh, signHigh, taps + 4);

        __m128 rows[numLines];

        for (int k = 0; k < numLines; ++k)
        {
            if (settled)
            {
                rows[k] = _mm_loadu_ps (rings[k] + taps[k]);
            }
            else
            {
                alignas (16) float x[4];
                lines[k].neighbours (taps[k], x);
                rows[k] = _mm_load_ps (x);
            }
        }

        _MM_TRANSPOSE4_PS (rows[0], rows[1], rows[2], rows[3]);
        _MM_TRANSPOSE4_PS (rows[4], rows[5], rows[6], rows[7]);
        auto outLow = hermite (rows[0], rows[1], rows[2], rows[3], fractionLow);
        const auto outHigh = hermite (rows[4], rows[5], rows[6], rows[7], fractionHigh);

        lineZeroOutput = _mm_cvtss_f32 (outLow);
        const auto filtered = filterFirstLine (lineZeroOutput);
        outLow = _mm_move_ss (outLow, _mm_set_ss (filtered));
        _mm_store_ps (lastOutputs, outLow);
        _mm_store_ps (lastOutputs + 4, outHigh);
        block.output[i] = outputGain * filtered;

        if (++writeIndex >= ringLength)
            writeIndex = 0;
    }

    for (int k = 0; k < numLines; ++k)
    {
        lines[k].writeIndex = writeIndex;
        lines[k].lastOutput = k == 0 ? lineZeroOutput : lastOutputs[k];
    }
}
#else
void MatrixReverb8x8::processLinesSideBySide (const Block& block) noexcept
{
    processLinesOneByOne (block);
}
#endif

//======================================================================================================
void MatrixReverb::PreDelay::setSampleRate (float rate)
{
    sampleRate = rate;
    maximumDelay = static_cast<int> (rate);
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
    currentDelay = std::clamp (static_cast<int> (sampleRate * seconds), 0, maximumDelay);

    for (int i = 0; i < numSamples; ++i)
    {
        buffer[static_cast<size_t> (writeIndex)] = samples[i];
        history.wrote();
        auto read = writeIndex - currentDelay;

        if (read < 0)
            read += size;

        samples[i] = history.isSettled() || history.holds (read, writeIndex + 1) ? buffer[static_cast<size_t> (read)] : 0.0f;

        if (++writeIndex >= size)
            writeIndex = 0;
    }
}

//======================================================================================================
MatrixReverb::MatrixReverb()
{
    for (int i = 0; i < lfoTableSize; ++i)
        sine[i] = std::sin (twoPi * static_cast<float> (i) / static_cast<float> (lfoTableSize));
}

void MatrixReverb::setMaximumBlock (int samples) noexcept
{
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
}

void MatrixReverb::setVectorLanes (bool on) noexcept
{
    leftTank.setVectorLanes (on);
    rightTank.setVectorLanes (on);
}

void MatrixReverb::reset() noexcept
{
    leftTank.reset();
    rightTank.reset();
    leftPreDelay.reset();
    rightPreDelay.reset();
}

void MatrixReverb::process (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    if (feedback == nullptr)
        return;

    numSamples = std::min (numSamples, maximumBlock);

    leftPreDelay.process (left, numSamples, settings.preDelay);

    if (right != nullptr)
        rightPreDelay.process (right, numSamples, settings.preDelay);

    const auto undamped = 1.0f - settings.decay;
    std::fill (feedback.get(), feedback.get() + numSamples, maximumFeedback * (1.0f - undamped * undamped * undamped));

    const auto phaseIncrement = settings.modulationFrequency * lfoPhaseStep;
    const auto depth = settings.modulationDepth * modulationSeconds;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto position = (lfoPhase * twoPi) * (static_cast<float> (lfoTableSize) / twoPi);
        const auto index = std::clamp (static_cast<int> (position), 0, lfoTableSize - 1);
        const auto next = index + 1 < lfoTableSize ? sine[index + 1] : sine[0];
        modulation[static_cast<size_t> (i)] =
            (sine[index] + (next - sine[index]) * (position - static_cast<float> (index))) * depth;

        lfoPhase += phaseIncrement;

        if (lfoPhase >= 1.0f)
            lfoPhase -= 1.0f;
        else if (lfoPhase < 0.0f)
            lfoPhase += 1.0f;
    }

    leftTank.processBlock (left, settings.size, feedback.get(), modulation.get(), settings.filter, -channelOffsetSeconds,
                           numSamples, left, 0);

    if (right != nullptr)
        rightTank.processBlock (right, settings.size, feedback.get(), modulation.get(), settings.filter, channelOffsetSeconds,
                                numSamples, right, 0);
}
