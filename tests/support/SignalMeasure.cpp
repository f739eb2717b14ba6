/*
 * Measures the level, pitch and spectrum of sample runs and generates a sine to test against. The
 * sums run in double precision over float samples. The two spectral measures share one Hann window
 * and divide its effect out again, so their results do not depend on the window's gain. The
 * whole-buffer checks are built on the single-channel peak, taken over the channels.
 */
#include "SignalMeasure.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace torvane::test
{
namespace
{
    constexpr double twoPi = 6.283185307179586476925;

    double hann (int i, int n) noexcept
    {
        // Symmetric window, zero at both i = 0 and i = n - 1. It needs n of at least 2, as n = 1
        // would divide by zero, so callers turn shorter runs away first.
        return 0.5 - 0.5 * std::cos (twoPi * i / (n - 1));
    }
} // namespace

int countRisingZeroCrossings (const float* samples, int numSamples)
{
    int crossings = 0;

    // A run that starts at or above zero counts nothing until it has gone negative. The samples
    // -1, 0, 1 count once, at the 0.
    for (int i = 1; i < numSamples; ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            ++crossings;

    return crossings;
}

double pitchByZeroCrossings (const float* samples, int numSamples, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (int i = 1; i < numSamples; ++i)
    {
        const double a = samples[i - 1], b = samples[i];

        if (a < 0.0 && b >= 0.0)
        {
            // Places the crossing on the straight line between the two samples. With i = 10, a =
            // -0.25 and b = 0.75 it lies at 9.25. The condition above makes b - a positive.
            const auto position = (i - 1) + (-a) / (b - a);

            if (crossings == 0)
                first = position;

            last = position;
            ++crossings;
        }
    }

    if (crossings < 2 || last <= first)
        return 0.0;

    // N crossings enclose N - 1 periods. Three crossings at 10, 110 and 210 at 48000 Hz give 2 *
    // 48000 / 200 = 480 Hz.
    return (crossings - 1) * sampleRate / (last - first);
}

double rms (const float* samples, int numSamples)
{
    if (numSamples <= 0)
        return 0.0;

    double sum = 0.0;

    for (int i = 0; i < numSamples; ++i)
        sum += static_cast<double> (samples[i]) * samples[i];

    return std::sqrt (sum / numSamples);
}

double mean (const float* samples, int numSamples)
{
    if (numSamples <= 0)
        return 0.0;

    double sum = 0.0;

    for (int i = 0; i < numSamples; ++i)
        sum += samples[i];

    return sum / numSamples;
}

double standardDeviation (const float* samples, int numSamples)
{
    if (numSamples <= 1)
        return 0.0;

    const auto average = mean (samples, numSamples);
    double sum = 0.0;

    for (int i = 0; i < numSamples; ++i)
        sum += (samples[i] - average) * (samples[i] - average);

    // Divides by n - 1, the sample estimate, which is why a single sample returns early.
    return std::sqrt (sum / (numSamples - 1));
}

double peakAbsolute (const float* samples, int numSamples)
{
    double peak = 0.0;

    // std::max keeps its first argument when the second is NaN, so NaN samples leave the peak
    // unchanged.
    for (int i = 0; i < numSamples; ++i)
        peak = std::max (peak, static_cast<double> (std::abs (samples[i])));

    return peak;
}

double toneAmplitude (const float* samples, int numSamples, double frequency, double sampleRate)
{
    if (numSamples < 2)
        return 0.0;

    const auto omega = twoPi * frequency / sampleRate;
    const auto coefficient = 2.0 * std::cos (omega);
    double s1 = 0.0, s2 = 0.0, windowSum = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto w = hann (i, numSamples);
        windowSum += w;
        // Goertzel recurrence: one resonator tuned to the frequency, which need not fall on an FFT
        // bin.
        const auto s0 = samples[i] * w + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }

    const auto real = s1 - s2 * std::cos (omega);
    const auto imaginary = s2 * std::sin (omega);
    // A sine of amplitude A builds up a magnitude of about A * windowSum / 2, so this factor
    // brings back A.
    return 2.0 * std::sqrt (real * real + imaginary * imaginary) / windowSum;
}

double bandEnergy (const float* samples, int numSamples, double sampleRate, double lowHz, double highHz)
{
    int order = 0;

    // Finds the largest power of two that fits, capped at 2^20. For 48000 samples it stops at
    // order 15, so 32768 are used and the rest ignored.
    while ((2 << order) <= numSamples && order < 20)
        ++order;

    const int size = 1 << order;

    if (size < 2)
        return 0.0;

    juce::dsp::FFT fft (order);
    // The transform works in place and needs room for twice its size.
    std::vector<float> data (static_cast<size_t> (2 * size), 0.0f);
    double windowPower = 0.0;

    for (int i = 0; i < size; ++i)
    {
        const auto w = hann (i, size);
        windowPower += w * w;
        data[static_cast<size_t> (i)] = static_cast<float> (samples[i] * w);
    }

    fft.performFrequencyOnlyForwardTransform (data.data(), true);

    double energy = 0.0;

    for (int bin = 0; bin <= size / 2; ++bin)
    {
        const auto frequency = bin * sampleRate / size;

        // Both edges are inclusive, so a bin exactly on the border of two adjoining bands counts
        // in both.
        if (frequency < lowHz || frequency > highHz)
            continue;

        const double magnitude = data[static_cast<size_t> (bin)];
        // One-sided spectrum: every bin except DC and Nyquist stands for its mirror as well.
        const auto sides = (bin == 0 || bin == size / 2) ? 1.0 : 2.0;
        energy += sides * magnitude * magnitude;
    }

    // By Parseval the full sum is size times the energy of the windowed samples. Dividing by size
    // and by the window's own power leaves a mean square.
    return energy / (size * windowPower);
}

int firstIndexAtOrAbove (const float* samples, int numSamples, float level)
{
    for (int i = 0; i < numSamples; ++i)
        if (samples[i] >= level)
            return i;

    return -1;
}

int firstIndexAtOrBelow (const float* samples, int numSamples, float level)
{
    for (int i = 0; i < numSamples; ++i)
        if (samples[i] <= level)
            return i;

    return -1;
}

std::vector<float> makeSine (double frequency, double sampleRate, int numSamples, float amplitude)
{
    std::vector<float> result (static_cast<size_t> (std::max (0, numSamples)));

    for (size_t i = 0; i < result.size(); ++i)
        result[i] = amplitude * static_cast<float> (std::sin (twoPi * frequency * static_cast<double> (i) / sampleRate));

    return result;
}
double peakOf (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    double peak = 0.0;

    // The range is not checked against the buffer, so start + length must stay within it.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        peak = std::max (peak, peakAbsolute (buffer.getReadPointer (channel) + start, length));

    return peak;
}

double peakOf (const juce::AudioBuffer<float>& buffer)
{
    return peakOf (buffer, 0, buffer.getNumSamples());
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

bool isFiniteAndBounded (const juce::AudioBuffer<float>& buffer, double bound)
{
    // The finite check has to stand beside the peak, which passes over NaN. A peak equal to the
    // bound fails.
    return allFinite (buffer) && peakOf (buffer) < bound;
}
} // namespace torvane::test
