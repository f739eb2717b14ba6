#include "LFO.h"

#include <dsp/ResponseCurves.h>

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

#include <algorithm>
#include <cmath>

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

void LFO::process (int numSamples) noexcept
{
    if (output == nullptr || sawtoothTable == nullptr)
        return;

    const auto count = std::min (numSamples, maxBlockSize);
    const auto sawtoothOn = sawtoothMode == sawtoothUp || sawtoothMode == sawtoothDown;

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
        p += increment;

        if (p >= phaseSpan)
            p -= phaseSpan;

        holdPhase += holdIncrement;

        if (holdPhase >= phaseSpan)
        {
            holdPhase -= phaseSpan;
            held = smoothed;
        }

        return holding ? held : smoothed;
    };

    if (! (sawtoothOn || triangleOn || squareOn) && kelvra::approximatelyEqual (0.0f, smoothed))
    {
        // No waveform and the smoothing has settled on silence: only the two clocks move.
        for (int i = 0; i < count; ++i)
            out[i] = advanceClocks();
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

            out[i] = advanceClocks();
        }
    }

    phase = p;
    sampleHoldPhase = holdPhase;
    smoothedValue = smoothed;
    heldValue = held;
}
} // namespace torvane::dsp
