#include "LFO.h"

#include "ClockSteps.h"
#include "ScopedNoDenormals.h"

#include <dsp/ResponseCurves.h>

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace torvane::dsp
{
namespace
{
    constexpr float phaseSpan = static_cast<float> (LFO::tableSize);
    constexpr float knobScale = 127.0f;
    constexpr float secondsPerMinute = 60.0f;
} // namespace

LFO::LFO (DawSyncHandler& handler) : tempoHandler (handler)
{
    tempoHandler.addListener (this);
}

LFO::~LFO()
{
    tempoHandler.removeListener (this);
}

void LFO::prepare (float newSampleRate, int newMaxBlockSize)
{
    sampleRate = newSampleRate;
    maxBlockSize = std::max (0, newMaxBlockSize);
    output = std::make_unique<float[]> (static_cast<size_t> (maxBlockSize));

    setRate (rate, true);
    setSampleHoldRate (sampleHoldRate, true);

    if (sawtoothTable == nullptr)
    {
        sawtoothTable = std::make_unique<float[]> (tableSize);
        triangleTable = std::make_unique<float[]> (tableSize);
        squareTable = std::make_unique<float[]> (tableSize);
    }

    for (int i = 0; i < tableSize; ++i)
    {
        const auto x = static_cast<float> (i) / phaseSpan;
        sawtoothTable[static_cast<size_t> (i)] = 2.0f * x;
        triangleTable[static_cast<size_t> (i)] = x <= 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x;
        squareTable[static_cast<size_t> (i)] = x < 0.5f ? 2.0f : 0.0f;
    }
}

float LFO::computePeriod (float normalisedRate) const noexcept
{
    float samples;

    // A non-finite rate (a broken modulation sum) reads as the slowest setting.
    if (! std::isfinite (normalisedRate))
        normalisedRate = 0.0f;

    if (sync)
    {
        const auto numDivisions = beatDivisions.size();
        // Ceiling, not rounding: any rate above 0 leaves the longest division. The index is clamped at
        // both ends, so a negative modulation sum never reads before the list.
        const auto index = juce::jlimit (0, numDivisions - 1,
                                         static_cast<int> (std::ceil (normalisedRate * static_cast<float> (numDivisions - 1))));
        const auto division = beatDivisions[index];
        const auto secondsPerBeat = static_cast<float> (secondsPerMinute / getTempo());
        samples = std::round (secondsPerBeat * division * sampleRate);
    }
    else
    {
        const auto frequency = lfoRateDenormLookup (normalisedRate * knobScale);
        samples = frequency > 0.0f ? sampleRate / frequency : 1.0f;
    }

    return std::max (samples, 1.0f);
}

void LFO::setRate (float newRate, bool force)
{
    newRate = juce::jlimit (0.0f, 1.0f, newRate);

    if (! force && kelvra::approximatelyEqual (newRate, rate))
        return;

    period = computePeriod (newRate);
    phaseIncrement = phaseSpan / period;
    rate = newRate;
}

void LFO::setSampleHoldRate (float newRate, bool force)
{
    if (! force && kelvra::approximatelyEqual (newRate, sampleHoldRate))
        return;

    sampleHoldPeriod = computePeriod (newRate);
    sampleHoldIncrement = phaseSpan / sampleHoldPeriod;
    sampleHoldRate = newRate;
}

void LFO::setSync (bool shouldSync)
{
    if (shouldSync == sync)
        return;

    sync = shouldSync;
    setRate (rate, true);
    setSampleHoldRate (sampleHoldRate, true);
}

void LFO::timeInfoChanged (DawSyncHandler::TimeInfo)
{
    setRate (rate, true);
    setSampleHoldRate (sampleHoldRate, true);
}

namespace
{
    bool stepClock (float& phase, float increment) noexcept
    {
        return clockSteps::stepOnce (phase, increment, phaseSpan);
    }

    bool advanceClock (float& phase, float increment, int steps) noexcept
    {
        return clockSteps::advance (phase, increment, phaseSpan, steps);
    }
} // namespace

bool LFO::clocksOnly() const noexcept
{
    // No waveform and the smoothing has settled on silence: only the two clocks move.
    const auto sawtoothOn = sawtoothMode == sawtoothUp || sawtoothMode == sawtoothDown;
    return ! (sawtoothOn || triangleOn || squareOn) && kelvra::approximatelyEqual (0.0f, smoothedValue);
}

void LFO::process (int numSamples) noexcept
{
    run<true> (numSamples);
}

void LFO::skip (int numSamples) noexcept
{
    if (output == nullptr || sawtoothTable == nullptr)
        return;

    const auto count = std::min (numSamples, maxBlockSize);

    if (clocksOnly())
    {
        // Only the clocks move; the hold takes the unchanging smoothed value whenever its clock wraps.
        advanceClock (phase, phaseIncrement, count);

        if (advanceClock (sampleHoldPhase, sampleHoldIncrement, count))
            heldValue = smoothedValue;

        return;
    }

    // The smoothing runs as in process, so under the same floating-point mode.
    const dsp::ScopedNoDenormals noDenormals;
    run<false> (numSamples);
}

template <bool writeOutput>
void LFO::run (int numSamples) noexcept
{
    if (output == nullptr || sawtoothTable == nullptr)
        return;

    const auto count = std::min (numSamples, maxBlockSize);

    // The state lives in locals through the loop: the output block could alias the members, which would
    // otherwise make every step a store and a reload.
    auto* out = output.get();
    auto p = phase, holdPhase = sampleHoldPhase, smoothed = smoothedValue, held = heldValue;
    const auto increment = phaseIncrement, holdIncrement = sampleHoldIncrement;
    const auto holding = sampleAndHoldOn;

    // Both clocks one sample on; the sample-and-hold clock runs whether or not its switch is on,
    // sampling the LFO's own mix. Gives the sample's output.
    const auto advanceClocks = [&]
    {
        stepClock (p, increment);

        if (stepClock (holdPhase, holdIncrement))
            held = smoothed;

        return holding ? held : smoothed;
    };

    const auto emit = [out] (int i, float value)
    {
        if constexpr (writeOutput)
            out[i] = value;
        else
            juce::ignoreUnused (out, i, value);
    };

    if (clocksOnly())
    {
        for (int i = 0; i < count; ++i)
            emit (i, advanceClocks());
    }
    else
    {
        const auto* sawtooth = sawtoothTable.get();
        const auto* triangle = triangleTable.get();
        const auto* square = squareTable.get();
        const auto mode = sawtoothMode;
        const auto triangleIn = triangleOn, squareIn = squareOn;

        for (int i = 0; i < count; ++i)
        {
            const auto index = static_cast<size_t> (std::min (tableSize - 1, static_cast<int> (p)));
            float value = 0.0f;

            if (mode == sawtoothUp)
                value += sawtooth[index];
            else if (mode == sawtoothDown)
                value += 1.0f - sawtooth[index];

            if (triangleIn)
                value += triangle[index];

            if (squareIn)
                value += square[index];

            if (! kelvra::approximatelyEqual (value, smoothed))
                smoothed += (value - smoothed) * smoothingCoefficient;

            emit (i, advanceClocks());
        }
    }

    phase = p;
    sampleHoldPhase = holdPhase;
    smoothedValue = smoothed;
    heldValue = held;
}
} // namespace torvane::dsp
