/*
 * Drives the gain of each channel from a single LFO phase. process refreshes the parameter
 * bindings, rederives the LFO period when rate or sync has changed, then for each sample sets the
 * smoothed phase offset, ticks the LFO and scales the channels by its slewed outputs. A tempo
 * change reaches the same derivation through timeInfoChanged, with the rate and sync process last
 * saw. prepare must run before process, since it fetches the table pointers that tick reads.
 */
#include "Tremolo.h"

#include "Bindings.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <constants/ParameterIds.h>
#include <utils/Ranges.h>

#include <cmath>
#include <memory>

namespace torvane::dsp
{
namespace ids = parameter::ids::tremolo;

namespace
{
    using TremoloRate = utils::RangeBaseHz<Tremolo::Range, Tremolo::TremoloBeatDivisions>;
    constexpr float secondsPerMinute = 60.0f;

    /** Every tremolo reads the same tables (the noise has a fixed seed): made once, 2 MB, instead of once
        per layer at construction. */
    const kelvra::Wavetables& sharedTables()
    {
        // Built on the first call, with thread-safe initialisation, and kept until the program
        // exits, so the table pointers held by each LFO stay valid.
        static const auto tables = []
        {
            auto made = std::make_unique<kelvra::Wavetables>();
            made->generateAll();
            return made;
        }();
        return *tables;
    }
} // namespace

//======================================================================================================
float MultiChannelLFO::valueAt (int position) const noexcept
{
    switch (waveform)
    {
        case Sine: return sine[position];
        case Triangle: return -triangle[position];
        case RampUp: return saw[position];
        case RampDown: return -saw[position];
        case Square: return square[position];
        default: return 0.0f;
    }
}

void MultiChannelLFO::tick() noexcept
{
    phase += juce::jmax (increment, 0.0f);

    if (phase >= tableLength)
        phase -= tableLength;

    const auto offset = phaseOffset * tableLength;
    const auto channels = juce::jmin (channelCount, static_cast<int> (slews.size()), maximumChannels);

    for (int i = 0; i < channels; ++i)
    {
        auto position = static_cast<float> (i) * offset + phase;

        // Later channels can lie several cycles ahead, so one subtraction may not do: with a phase
        // offset of 0.75, channel 3 is 2.25 cycles past phase.
        while (position >= tableLength)
            position -= tableLength;

        const auto v = valueAt (juce::jlimit (0, kelvra::Wavetables::tableSize - 1, static_cast<int> (position)));
        auto& slew = slews[static_cast<size_t> (i)];

        if (! kelvra::approximatelyEqual (v, slew.value))
            slew.value += (v - slew.value) * slew.coefficient;

        outputs[static_cast<size_t> (i)] = slew.value;
    }
}

//======================================================================================================
Tremolo::Tremolo (Parameters& parameters, DawSyncHandler& tempoSource)
    : tempoHandler (tempoSource),
      waveform (bind<int> (parameters, ids::Waveform)),
      rate (bind<float> (parameters, ids::Rate)),
      sync (bind<bool> (parameters, ids::Sync)),
      depth (bind<float> (parameters, ids::Depth)),
      phaseOffset (bind<float> (parameters, ids::Phase))
{
    lfo.tables = &sharedTables();
    lfo.slews.resize (static_cast<size_t> (lfo.channelCount));
    TremoloRate::beatDivisions();
    tempoHandler.addListener (this);
    level = 1.0f;
}

Tremolo::~Tremolo()
{
    tempoHandler.removeListener (this);
}

float Tremolo::periodFor (float rateValue, bool synced, double tempo) noexcept
{
    // Squaring the knob value gives finer steps at slow rates: 0 gives 0.1 Hz (10 s), 0.5 gives
    // 2.575 Hz and 1 gives 10 Hz (0.1 s).
    if (! synced)
        return 1.0f / (rateSpan * rateValue * rateValue + lowestRate);

    return secondsPerMinute / static_cast<float> (tempo) * TremoloRate::denormalise (rateValue, true);
}

void Tremolo::derivePeriod() noexcept
{
    lfo.period = periodFor (lastRate, lastSync, getTempo());
    // Holding the period at one sample or more avoids dividing by zero and limits the increment to
    // one table length, so the single wrap of phase in tick is enough.
    lfo.increment = MultiChannelLFO::tableLength / juce::jmax (1.0f, lfo.period * lfo.sampleRate);
}

void Tremolo::timeInfoChanged (DawSyncHandler::TimeInfo)
{
    derivePeriod();
}

void Tremolo::prepare (const juce::dsp::ProcessSpec& spec)
{
    MasterFxBase::prepare (spec);
    lfo.channelCount = juce::jmin (static_cast<int> (spec.numChannels), MultiChannelLFO::maximumChannels);
    lfo.slews.resize (spec.numChannels);
    lfo.sampleRate = static_cast<float> (spec.sampleRate);
    lfo.increment = MultiChannelLFO::tableLength / juce::jmax (1.0f, lfo.period * lfo.sampleRate);

    // At 44.1 kHz, 2.5 ms is 110 whole samples, so each tick closes 1/110 of the gap to the table
    // value, which softens the jumps of the square and ramps.
    const auto coefficient = 1.0f / juce::jmax (1.0f, std::floor (static_cast<float> (slewSeconds * spec.sampleRate)));

    for (auto& slew : lfo.slews)
        slew.coefficient = coefficient;

    const auto& tables = sharedTables();
    lfo.sine = tables.getSine();
    lfo.square = tables.getBipolarSquare();
    lfo.triangle = tables.getTriangle();
    lfo.saw = tables.getSaw();
    lfo.phase = 0.0f;

    depthSmoother.reset (spec.sampleRate, smoothingSeconds);
    phaseSmoother.reset (spec.sampleRate, smoothingSeconds);
}

void Tremolo::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    for (auto* binding : { &rate, &depth, &phaseOffset })
        binding->update();

    waveform.update();
    sync.update();
    lfo.waveform = waveform.value;

    // periodDerived forces the first derivation: an unsynced rate of 0 equals the initial lastRate
    // and lastSync and would otherwise go unnoticed.
    if (! periodDerived || sync.value != lastSync || ! kelvra::approximatelyEqual (rate.value, lastRate))
    {
        lastRate = rate.value;
        lastSync = sync.value;
        periodDerived = true;
        derivePeriod();
    }

    depthSmoother.setTargetValue (depth.value);
    phaseSmoother.setTargetValue (phaseOffset.value);

    auto& block = context.getOutputBlock();
    const auto numSamples = static_cast<int> (block.getNumSamples());

    // The smoothers advance on this path too, so they settle and isResting can become true; the
    // LFO phase stands still.
    if (! beginWet (block))
    {
        depthSmoother.skip (numSamples);
        phaseSmoother.skip (numSamples);
        return;
    }

    const auto channels = juce::jmin (block.getNumChannels(), static_cast<size_t> (MultiChannelLFO::maximumChannels));

    for (int i = 0; i < numSamples; ++i)
    {
        lfo.phaseOffset = phaseSmoother.getNextValue();
        lfo.tick();
        const auto d = depthSmoother.getNextValue();

        // At depth 0.5, LFO outputs -1, 0 and 1 give gains 0.5, 0.75 and 1.
        for (size_t c = 0; c < channels; ++c)
            block.getChannelPointer (c)[i] *= (lfo.outputs[c] + 1.0f) * 0.5f * d + (1.0f - d);
    }

    endWet (block);
}
} // namespace torvane::dsp
