/*
 * Provides the switching and mixing shared by two kinds of effect. The first replaces its block in
 * place: beginWet keeps the dry samples before the effect overwrites them and endWet blends the
 * two, so these calls must frame the processing in that order. The second builds its sound in a
 * work buffer, which addWet scales by a ramped gain and adds to the destination.
 */
#include "FxBase.h"

#include <cstdint>
#include <cstring>

namespace torvane::dsp
{
void MasterFxBase::prepare (const juce::dsp::ProcessSpec& spec)
{
    mixer.prepare (spec);
}

void MasterFxBase::setSwitch (bool on)
{
    bypassed = ! on;
    mixer.setWetMixProportion (on ? juce::jlimit (0.0f, 1.0f, level) : 0.0f);
    mixer.update();
}

void MasterFxBase::setLevel (float newLevel)
{
    // While bypassed the level is just stored; switching on hands it to the mixer.
    level = newLevel;

    if (! bypassed)
    {
        mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, newLevel));
        mixer.update();
    }
}

bool MasterFxBase::beginWet (const juce::dsp::AudioBlock<float>& block)
{
    if (isBypassSettled())
        return false;

    mixer.pushDrySamples (block);
    return true;
}

bool isPositiveSilence (const juce::dsp::AudioBlock<const float>& block) noexcept
{
    std::uint32_t bits = 0;

    for (size_t c = 0; c < block.getNumChannels(); ++c)
    {
        const auto* samples = block.getChannelPointer (c);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            std::uint32_t sampleBits = 0;
            std::memcpy (&sampleBits, samples + i, sizeof (sampleBits));
            // A negative zero sets the sign bit and so counts as sound, where a comparison with
            // 0.0f would miss it. An empty block counts as silence.
            bits |= sampleBits;
        }
    }

    return bits == 0;
}

void MasterFxBase::endWet (juce::dsp::AudioBlock<float>& block)
{
    mixer.mixWetSamples (block);
}
} // namespace torvane::dsp

//======================================================================================================
void AuxFxBase::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    if (sampleRate > 0.0)
        gain.reset (sampleRate, rampLength);

    const auto channels = static_cast<int> (spec.numChannels);
    const auto samples = static_cast<int> (spec.maximumBlockSize);

    if (buffer.getNumChannels() != channels || buffer.getNumSamples() != samples)
        buffer.setSize (channels, samples);
}

void AuxFxBase::reset()
{
    if (sampleRate > 0.0)
        gain.reset (sampleRate, rampLength);

    if (! buffer.hasBeenCleared())
        buffer.clear();
}

void AuxFxBase::setSwitch (bool on)
{
    if (bypassed == ! on)
        return;

    bypassed = ! on;

    // The gain's target is still 0 from switching off, so the reset snaps it to 0 and the line
    // below fades it in. The other order would jump straight to the level.
    if (on)
        reset();

    gain.setTargetValue (bypassed ? 0.0f : level);
}

void AuxFxBase::setLevel (float newLevel)
{
    level = newLevel;

    if (! bypassed)
        gain.setTargetValue (newLevel);
}

// Scales the work buffer in place, so a second call for the same block would apply the gain twice.
void AuxFxBase::addWet (juce::AudioBuffer<float>& dest, int startSample, int numSamples)
{
    const auto channels = juce::jmin (dest.getNumChannels(), buffer.getNumChannels());

    if (numSamples <= 0)
        return;

    if (! gain.isSmoothing())
    {
        // A gain that holds gives its target for every sample: the same products, a channel at a time.
        const auto g = gain.getTargetValue();

        for (int c = 0; c < channels; ++c)
        {
            auto* samples = buffer.getWritePointer (c);

            for (int i = 0; i < numSamples; ++i)
                samples[i] *= g;
        }
    }
    else
    {
        // Samples outside, channels inside: the channels share one gain value per sample and the
        // ramp advances once.
        for (int i = 0; i < numSamples; ++i)
        {
            const auto g = gain.getNextValue();

            for (int c = 0; c < channels; ++c)
                buffer.getWritePointer (c)[i] *= g;
        }
    }

    for (int c = 0; c < channels; ++c)
        dest.addFrom (c, startSample, buffer, c, 0, numSamples);
}
