/*
 * Plays a triangle from a precomputed table by stepping a phase through it once per sample. Tuning
 * deliveries and the sample rate both feed one phase increment, which render reads once per block,
 * so a new pitch takes hold at a block's start without a phase jump.
 */
#include "ReferenceTone.h"

#include <cmath>

namespace torvane::dsp
{
namespace
{
    constexpr float twoPi = 6.2831854820251465f;
    constexpr float pi = 3.1415927410125732f;
    constexpr float minusTwoOverPi = -0.6366197466850281f;
} // namespace

ReferenceTone::ReferenceTone (GlobalTuningProvider& tuningProvider) : provider (tuningProvider)
{
    // asin (sin (x)) folds the phase ramp into a triangle: 0 at both ends, +1 at a quarter, -1 at
    // three quarters. Filled before registering, so a failed allocation leaves no dangling listener.
    table.resize (tableSize);
    // At index 16384 the sine's argument is about -pi/2, asin returns the same, and the factor of
    // -2/pi makes it +1.
    for (int i = 0; i < tableSize; ++i)
        table[static_cast<size_t> (i)] = std::asin (std::sin (static_cast<float> (i) * twoPi / phaseWrap - pi)) * minusTwoOverPi;

    provider.addListener (this);

    const auto info = getTuningInfo();
    frequency.store (info.frequency);
    updatePhaseIncrement();
    toneOn.store (info.referenceToneOn);
}

ReferenceTone::~ReferenceTone()
{
    provider.removeListener (this);
}

void ReferenceTone::globalTuningInfoChanged (GlobalTuningProvider::Info info)
{
    toneOn.store (info.referenceToneOn);
    frequency.store (info.frequency);
    updatePhaseIncrement();
}

void ReferenceTone::prepare (double newSampleRate)
{
    // An unusable rate keeps the previous one, so the increment never divides by zero.
    if (! (std::isfinite (newSampleRate) && newSampleRate > 0.0))
        return;

    sampleRate = static_cast<float> (newSampleRate);
    updatePhaseIncrement();
}

void ReferenceTone::updatePhaseIncrement() noexcept
{
    // Table positions per sample: 440 Hz at 44100 Hz gives about 653.9.
    phaseIncrement.store (static_cast<float> (tableSize) / sampleRate * frequency.load());
}

void ReferenceTone::render (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (! toneOn.load())
        return;

    const auto increment = phaseIncrement.load();
    const auto numChannels = buffer.getNumChannels();
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    for (int i = 0; i < numSamples; ++i)
    {
        // fmod wraps even an increment longer than the whole table, and the index is the phase cut
        // to a whole number, without interpolation.
        phase = std::fmod (phase + increment, phaseWrap);
        const auto sample = table[static_cast<size_t> (phase)] * peakLevel;

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.addSample (channel, i, sample);
    }
}
} // namespace torvane::dsp
