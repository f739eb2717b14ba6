#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

/** Measurements of rendered signals, for tests that judge what a listener would hear. */
namespace torvane::test
{
/** Frequency from the rising zero crossings (linearly interpolated) between the first and the last one.
    Returns 0 when fewer than two crossings are found. */
double pitchByZeroCrossings (const float* samples, int numSamples, double sampleRate);

/** Number of rising zero crossings (sign change from negative to non-negative). */
int countRisingZeroCrossings (const float* samples, int numSamples);

double rms (const float* samples, int numSamples);
double mean (const float* samples, int numSamples);
double standardDeviation (const float* samples, int numSamples);
double peakAbsolute (const float* samples, int numSamples);

/** Amplitude of the sinusoid at a frequency: Hann-windowed Goertzel, scaled so a sine of amplitude A reads A.
    Use a window of many cycles; the window leaks less than -30 dB from two bins away. */
double toneAmplitude (const float* samples, int numSamples, double frequency, double sampleRate);

/** Energy (mean-square share of the signal) between two frequencies, from a Hann-windowed FFT of the first
    power-of-two run of samples. Summed over all bands it approximates the mean square of the signal. */
double bandEnergy (const float* samples, int numSamples, double sampleRate, double lowHz, double highHz);

/** First index whose value is at least (or at most) the level; -1 when none. */
int firstIndexAtOrAbove (const float* samples, int numSamples, float level);
int firstIndexAtOrBelow (const float* samples, int numSamples, float level);

inline double toDecibels (double gain) noexcept
{
    return gain > 0.0 ? 20.0 * std::log10 (gain) : -400.0;
}

/** Whole buffers, over every channel: the largest magnitude, and whether every sample is finite and below a
    bound. The one check any DSP unit's output must pass, however its parameters are set. */
double peakOf (const juce::AudioBuffer<float>& buffer, int start, int length);
double peakOf (const juce::AudioBuffer<float>& buffer);
bool allFinite (const juce::AudioBuffer<float>& buffer);
bool isFiniteAndBounded (const juce::AudioBuffer<float>& buffer, double bound);

/** A sine of the given amplitude, for driving filters. */
std::vector<float> makeSine (double frequency, double sampleRate, int numSamples, float amplitude = 1.0f);
} // namespace torvane::test
