#include "MatrixReverb.h"

#include <algorithm>
#include <array>
#include <cmath>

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
} // namespace

//======================================================================================================
void SimpleDelay::setSampleRate (float sampleRate, float maximumSecondsToUse)
{
    maximumSeconds = maximumSecondsToUse;
    secondsToSamples = sampleRate;
    maximumDelaySamples = static_cast<int> (maximumSeconds * sampleRate);
    size = maximumDelaySamples + 2;
    buffer = std::make_unique<float[]> (static_cast<size_t> (size));
    writeIndex = 0;
    lastOutput = 0.0f;
}

void SimpleDelay::reset() noexcept
{
    if (buffer != nullptr)
        std::fill (buffer.get(), buffer.get() + size, 0.0f);

    writeIndex = 0;
    lastOutput = 0.0f;
}

float SimpleDelay::processFrame (float input, float delaySeconds) noexcept
{
    buffer[static_cast<size_t> (writeIndex)] = input;

    const auto d = std::clamp (delaySeconds * secondsToSamples, 0.0f, static_cast<float> (maximumDelaySamples));
    auto position = static_cast<float> (writeIndex) - d;

    if (position < 0.0f)
        position += static_cast<float> (size);

    const auto i = static_cast<int> (position);
    const auto t = position - static_cast<float> (i);
    const auto at = [this] (int index)
    {
        index = index < 0 ? index + size : (index >= size ? index - size : index);
        return buffer[static_cast<size_t> (index)];
    };

    const auto xm1 = at (i - 1), x0 = at (i), x1 = at (i + 1), x2 = at (i + 2);
    const auto c1 = 0.5f * (x1 - xm1);
    const auto c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const auto c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    const auto out = x0 + t * (c1 + t * (c2 + t * c3));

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

void MatrixReverb8x8::processBlock (const float* input, float size, float* feedback, float* modulation, float filter,
                                    float offset, int numSamples, float* output, int) noexcept
{
    filter = std::clamp (filter, -1.0f, 1.0f);
    const auto highPassHz = lowestFilterHz + highPassSpanHz * std::pow (std::max (0.0f, filter), 2.0f);
    const auto lowPassHz = lowestFilterHz + lowPassSpanHz * std::pow (std::min (1.0f, filter + 1.0f), 2.0f);
    const auto stretch = 1.0f + sizeSpan * size * sizeScale;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto in = input[i];

        for (int k = 0; k < numLines; ++k)
        {
            auto sum = 0.0f;

            for (int j = 0; j < numLines; ++j)
                sum += hadamard[static_cast<size_t> (k)][static_cast<size_t> (j)] * lastOutputs[j];

            matrixInputs[k] = sum * feedback[i] + in;
        }

        const auto delayOf = [&] (int k)
        { return lineSeconds[k] * stretch + ((k & 1) == 0 ? 1.0f : -1.0f) * (offset + modulation[i]); };

        const auto y = lines[0].processFrame (matrixInputs[0], delayOf (0));

        if (highPassHz != highPassFrequency)
        {
            highPassFrequency = highPassHz;
            highPassCoefficient = 1.0f - std::exp (-highPassFactor * highPassHz);
        }

        highPassState += (y - highPassState) * highPassCoefficient;

        if (lowPassHz != lowPassFrequency)
        {
            lowPassFrequency = lowPassHz;
            lowPassCoefficient = 1.0f - std::exp (-lowPassFactor * lowPassHz);
        }

        lowPassState += ((y - highPassState) - lowPassState) * lowPassCoefficient;
        newOutputs[0] = lowPassState;

        for (int k = 1; k < numLines; ++k)
            newOutputs[k] = lines[k].processFrame (matrixInputs[k], delayOf (k));

        std::copy (std::begin (newOutputs), std::end (newOutputs), std::begin (lastOutputs));
        output[i] = outputGain * newOutputs[0];
    }
}

//======================================================================================================
void MatrixReverb::PreDelay::setSampleRate (float rate)
{
    sampleRate = rate;
    maximumDelay = static_cast<int> (rate);
    size = maximumDelay + 1;
    buffer = std::make_unique<float[]> (static_cast<size_t> (size));
    writeIndex = 0;
}

void MatrixReverb::PreDelay::reset() noexcept
{
    if (buffer != nullptr)
        std::fill (buffer.get(), buffer.get() + size, 0.0f);

    writeIndex = 0;
}

void MatrixReverb::PreDelay::process (float* samples, int numSamples, float seconds) noexcept
{
    currentDelay = std::clamp (static_cast<int> (sampleRate * seconds), 0, maximumDelay);

    for (int i = 0; i < numSamples; ++i)
    {
        buffer[static_cast<size_t> (writeIndex)] = samples[i];
        auto read = writeIndex - currentDelay;

        if (read < 0)
            read += size;

        samples[i] = buffer[static_cast<size_t> (read)];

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
