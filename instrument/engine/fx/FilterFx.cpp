/*
 * Filters a block in place, following smoothed cutoff and resonance sample by sample. process
 * turns the knob position and the last note into a target in hertz, ramps towards it and hands the
 * steps to calculateCoefficients, which returns early while nothing changes. beginWet and endWet
 * frame the loop, so the mixer can fade between dry and filtered sound. prepare has to run first,
 * as it gives the filter and the ramps their sample rate.
 */
#include "FilterFx.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <KV_Shared_Lib/dsp/kvlMath.h>
#include <constants/ParameterIds.h>

#include <cmath>

namespace torvane::dsp
{
namespace ids = parameter::ids::filterfx;

namespace
{
    // A knob of 0..1 becomes 0.1..1.0, so the division by the resonance in calculateCoefficients
    // gives a gain of 10 at most.
    constexpr float resonanceFloor = 0.1f;
    constexpr float resonanceSpan = 0.9f;
} // namespace

FilterFx::FilterFx (Parameters& parameters)
    : cutoffParameter (parameters, ids::Cutoff),
      modeParameter (parameters, ids::Mode),
      resonanceParameter (parameters, ids::Resonance),
      keyTrackParameter (parameters, ids::KeyTrack)
{
    level = 1.0f;
}

float FilterFx::cutoffToHz (float normalised) noexcept
{
    // Position 0 gives 16 Hz, 1 gives 20 kHz and 0.5 about 2 kHz: 0.5 to the curve is 0.677, and
    // 1250 to that is about 125.
    return lowestCutoff * kelvra::Maths::fastPow (cutoffSpan, std::pow (juce::jlimit (0.0f, 1.0f, normalised), cutoffCurve));
}

void FilterFx::prepare (const juce::dsp::ProcessSpec& spec)
{
    MasterFxBase::prepare (spec);
    sampleRate = static_cast<float> (spec.sampleRate);
    filter.prepare (spec);
    cutoff.reset (spec.sampleRate, smoothingSeconds);
    resonance.reset (spec.sampleRate, smoothingSeconds);
    // No mode is -1, so the next calculateCoefficients cannot return early and sets the filter up
    // for the new sample rate.
    lastType = -1;
}

void FilterFx::reset()
{
    filter.reset();
}

void FilterFx::calculateCoefficients (int type, float newCutoff, float newResonance)
{
    if (type == lastType && kelvra::approximatelyEqual (newCutoff, lastCutoff)
        && kelvra::approximatelyEqual (newResonance, lastResonance))
        return;

    lastType = type;
    lastCutoff = newCutoff;
    lastResonance = newResonance;

    using FilterType = juce::dsp::StateVariableTPTFilterType;

    switch (type)
    {
        case HighPass:
            filter.setType (FilterType::highpass);
            outputGain = 1.0f;
            break;
        case BandPass:
        case Notch:
            filter.setType (FilterType::bandpass);
            // The raw band-pass peaks at the resonance value, so this brings the peak to 1. The
            // notch needs that: it subtracts the band from the input and cancels fully at the
            // centre.
            outputGain = 1.0f / newResonance;
            break;
        default:
            filter.setType (FilterType::lowpass);
            outputGain = 1.0f;
            break;
    }

    filter.setCutoffFrequency (juce::jmin (newCutoff, static_cast<float> (highestCutoffShare * sampleRate)));
    filter.setResonance (newResonance);
}

void FilterFx::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    cutoffParameter.update();
    modeParameter.update();
    resonanceParameter.update();
    keyTrackParameter.update();

    auto position = cutoffParameter.value;
    const auto keyTrack = keyTrackParameter.value;

    if (keyTrack > 0.0f && lastNote > 0.0f)
    {
        // Note 60 gives q = 0.5 and no offset. Note 36 gives 0.311, which at full tracking lowers
        // the position by 0.378; note 127 is limited to +1.
        const auto q = (lastNote - keyTrackCentreNote) / keyTrackNoteSpan + 0.5f;
        const auto offset = q < 0.0f ? -1.0f : (juce::jmin (1.0f, q) - 0.5f) * 2.0f;
        position = juce::jlimit (0.0f, 1.0f, position + juce::jlimit (-1.0f, 1.0f, keyTrack * offset));
    }

    cutoff.setTargetValue (cutoffToHz (position));
    resonance.setTargetValue (resonanceParameter.value * resonanceSpan + resonanceFloor);

    auto& block = context.getOutputBlock();
    const auto numSamples = static_cast<int> (block.getNumSamples());

    if (! beginWet (block))
    {
        // The ramps move on while nothing is rendered, since isResting waits for both to arrive.
        cutoff.skip (numSamples);
        resonance.skip (numSamples);
        return;
    }

    const auto mode = modeParameter.value;
    const auto channels = block.getNumChannels();

    for (int i = 0; i < numSamples; ++i)
    {
        calculateCoefficients (mode, cutoff.getNextValue(), resonance.getNextValue());

        for (size_t c = 0; c < channels; ++c)
        {
            auto* data = block.getChannelPointer (c);
            const auto x = data[i];
            const auto y = outputGain * filter.processSample (static_cast<int> (c), x);
            data[i] = mode == Notch ? x - y : y;
        }
    }

    endWet (block);
}
} // namespace torvane::dsp
