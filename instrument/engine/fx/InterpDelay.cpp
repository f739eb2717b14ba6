#include "InterpDelay.h"

#include <algorithm>
#include <cmath>

InterpDelay::InterpDelay()
{
    for (int i = 0; i < sineSize; ++i)
        sine[static_cast<size_t> (i)] = static_cast<float> (std::sin (2.0 * 3.14159265358979323846 * i / (sineSize - 1)));

    setModulationFrequency (modulationFrequency);
}

double InterpDelay::wrapped (double position) const noexcept
{
    while (position < 0.0)
        position += bufferSize;

    return position;
}

void InterpDelay::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    minimumDelay = minimumDelaySeconds * sampleRate;
    setFreeDelay (std::trunc (nominalDelay));
    setModulationFrequency (static_cast<float> (modulationFrequency));
}

void InterpDelay::setFreeTime (float seconds)
{
    setFreeDelay (std::trunc (static_cast<double> (seconds * static_cast<float> (sampleRate))));
}

void InterpDelay::setFreeDelay (double n)
{
    if (minimumDelay >= n)
        n = std::trunc (minimumDelay);

    n = std::min (n, static_cast<double> (longestDelay));
    targetPosition = wrapped (writeIndex - n);

    // How far the head lags its new place. Its speed for the glide is chosen so that it arrives there
    // when the glide ends; too far a move (beyond an octave of pitch) jumps.
    const auto write = writeIndex + (writeIndex < readPosition ? bufferSize : 0);
    const auto distance = write - readPosition - n;
    const auto speed = 1.0 + distance / glideLength;

    if (speed > 2.0 || distance >= glideLength || speed < 0.5 || distance <= -glideLength)
    {
        readPosition = targetPosition;
        readIncrement = 1.0;
    }
    else
    {
        readIncrement = speed;
    }

    nominalDelay = n;
    glideCounter = 0.0f;
}

void InterpDelay::setSyncedTime (float samples)
{
    auto n = std::floor (static_cast<double> (samples));

    if (n < 2.0)
        n = 1.0;

    n = std::min (n, static_cast<double> (longestDelay));
    readPosition = targetPosition = wrapped (writeIndex - n);
    readIncrement = 1.0;
    nominalDelay = n + (samples - std::floor (samples));
    glideCounter = 0.0f;
}

void InterpDelay::jumpToTarget()
{
    readPosition = targetPosition;
    readIncrement = 1.0;
    glideCounter = glideLength;
}

void InterpDelay::setModulationFrequency (double hertz)
{
    lfoPhaseIncrement = (lfoFrequencyOffset + hertz) * sineSize / sampleRate;
    modulationFrequency = hertz;
}

void InterpDelay::setFeedbackAmount (double amount, bool isPingPong)
{
    amount = std::min (std::max (0.0, amount), maximumFeedback);
    pingPong = isPingPong;
    crossfeed = isPingPong ? amount : 0.0;
    feedback = isPingPong ? 0.0 : amount;
}

void InterpDelay::setDamping (double coefficient)
{
    damping = std::clamp (coefficient, dampingMinimum, dampingMaximum);
    dampingInput = 1.0 - damping;
    dampingState = damping;
}

void InterpDelay::setHighPass (float amount)
{
    const auto a = 1.0f - amount * amount * amount;
    highPassB0 = (1.0 + a) * 0.5;
    highPassB1 = -highPassB0;
    highPassA1 = a;
}

void InterpDelay::clear() noexcept
{
    history.clear();
    lfoPhase = 0.0;
    // The feedback path's filters and last output would otherwise write the old echo back in.
    lastOutput = lowPassState = highPassX = highPassY = 0.0;
}

double InterpDelay::tap (int index) const noexcept
{
    return history.holds (index, writeIndex) ? buffer[static_cast<size_t> (index)] : 0.0;
}

double InterpDelay::currentDelay() const noexcept
{
    const auto delay = writeIndex - readPosition;
    return delay < 0.0 ? delay + bufferSize : delay;
}

inline void InterpDelay::renderSample (const float* input, float* output) noexcept
{
    if (readPosition >= bufferSize)
        readPosition -= bufferSize;

    if (writeIndex >= bufferSize)
        writeIndex -= bufferSize;

    const auto i = static_cast<int> (readPosition);
    const auto f = readPosition - i;
    const auto i0 = i == 0 ? bufferSize - 1 : i - 1;
    const auto i2 = (i + 1) & (bufferSize - 1);
    const auto i3 = (i + 2) & (bufferSize - 1);
    // The head reads on through the line a sample at a time, a long way behind the writes: fetch ahead.
    __builtin_prefetch (buffer.data() + ((i + prefetchDistance) & (bufferSize - 1)));
    const auto settled = history.isSettled();
    const auto y0 = settled ? buffer[static_cast<size_t> (i0)] : tap (i0);
    const auto y1 = settled ? buffer[static_cast<size_t> (i)] : tap (i);
    const auto y2 = settled ? buffer[static_cast<size_t> (i2)] : tap (i2);
    const auto y3 = settled ? buffer[static_cast<size_t> (i3)] : tap (i3);
    const auto a0 = y3 - y2 - y0 + y1;
    const auto a1 = y0 - y1 - a0;
    const auto a2 = y2 - y0;
    lastOutput = ((a0 * f + a1) * f + a2) * f + y1;

    if (lfoPhase >= sineSize)
        lfoPhase -= sineSize;

    const auto step = (modulationFrequency * modulationFrequencyScale + modulationScale) * modulationDepth
            * sine[static_cast<size_t> (lfoPhase)]
        + readIncrement;
    lfoPhase += lfoPhaseIncrement;
    readPosition += step;

    if (glideCounter >= glideLength)
        readIncrement = 1.0;
    else
        glideCounter += 1.0f;

    const auto x = *input - lastOutput * feedback - *crossSource * crossfeed;
    lowPassState = x * dampingInput + dampingState * lowPassState;

    const auto y = highPassB0 * (lowPassState - highPassX) + highPassA1 * highPassY;
    highPassX = lowPassState;
    highPassY = y;

    buffer[static_cast<size_t> (writeIndex)] = y;
    ++writeIndex;

    history.wrote();

    *output = static_cast<float> (lastOutput * outputGain + *output);
}

void InterpDelay::render (const float* input, float* output) noexcept
{
    renderSample (input, output);
}

void InterpDelay::renderLines (InterpDelay* lines, int numLines, const float* const* inputs, float* const* outputs,
                               int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        for (int c = 0; c < numLines; ++c)
            lines[c].renderSample (inputs[c] + i, outputs[c] + i);
}
