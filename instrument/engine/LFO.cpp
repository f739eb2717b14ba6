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

    for (int i = 0; i < count; ++i)
    {
        const auto index = static_cast<size_t> (std::min (tableSize - 1, static_cast<int> (phase)));
        float value = 0.0f;

        if (sawtoothMode == sawtoothUp)
            value += sawtoothTable[index];
        else if (sawtoothMode == sawtoothDown)
            value += 1.0f - sawtoothTable[index];

        if (triangleOn)
            value += triangleTable[index];

        if (squareOn)
            value += squareTable[index];

        if (! kelvra::approximatelyEqual (value, smoothedValue))
            smoothedValue += (value - smoothedValue) * smoothingCoefficient;

        phase += phaseIncrement;

        if (phase >= phaseSpan)
            phase -= phaseSpan;

        // The sample-and-hold clock runs whether or not its switch is on, sampling the LFO's own mix.
        sampleHoldPhase += sampleHoldIncrement;

        if (sampleHoldPhase >= phaseSpan)
        {
            sampleHoldPhase -= phaseSpan;
            heldValue = smoothedValue;
        }

        output[static_cast<size_t> (i)] = sampleAndHoldOn ? heldValue : smoothedValue;
    }
}
} // namespace torvane::dsp
