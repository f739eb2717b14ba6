/*
 * Turns the note, unison index or a random draw into a stereo pan for a JUCE panner. When dirty is
 * set, update() first refreshes panOffset, then scales and shifts it and passes on a changed
 * result. The panner then ramps its gains while rampRemaining counts down, so processed samples
 * must be reported to advance() before getSettledGains() can answer.
 */
#include "VoicePanner.h"

#include <KV_Shared_Lib/dsp/KV_Random.h>

#include <cmath>

namespace torvane::dsp
{
VoicePanner::VoicePanner (int index) : voiceIndex (index)
{
    panner.setRule (juce::dsp::PannerRule::squareRoot3dB);
    panner.setPan (0.0f);
    panner.prepare ({ sampleRate, 1, 2 });
    if (const auto seed = kelvra::random::nextFixedSeed())
        generator.setSeed (static_cast<juce::int64> (*seed));
    else
        generator.setSeedRandomly();
    updatePanOffset();
}

void VoicePanner::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate;
    panner.prepare ({ sampleRate, static_cast<juce::uint32> (juce::jmax (1, maxBlockSize)), 2 });
    stereo.setSize (2, juce::jmax (1, maxBlockSize));
    stereo.clear();
    // Preparing the panner also snaps its gains to their targets, so no ramp is left to count.
    rampRemaining = 0;
}

float VoicePanner::softClip (float x) noexcept
{
    const auto x2 = x * x;
    const auto x4 = x2 * x2;
    const auto x6 = x4 * x2;
    // MIDI notes 0 to 127 give x from -2.5 to about 2.79, where the result stays within -1 to 1;
    // far beyond that it grows like x / 28.
    return x * (135135.0f + 17325.0f * x2 + 378.0f * x4 + x6) / (135135.0f + 62370.0f * x2 + 3150.0f * x4 + 28.0f * x6);
}

float VoicePanner::unisonOffset (int index) noexcept
{
    if (index <= 0)
        return 0.0f;

    const auto sign = (index % 2) != 0 ? 1.0f : -1.0f;
    // The first pair sits widest: voices 1 and 2 get +0.389 and -0.389 (0.5 - 1/9), voices 3 and 4
    // get +0.278 and -0.278.
    return sign * (0.5f - std::ceil (static_cast<float> (index) / 2.0f) / 9.0f);
}

void VoicePanner::updatePanOffset()
{
    if (mode == randomPosition)
    {
        panOffset = juce::jlimit (-1.0f, 1.0f, 2.0f * generator.nextFloat() - 1.0f);
    }
    else if (mode == centre)
    {
        const auto s = softClip ((note - centreNote) / noteSpan);

        if (unison)
            panOffset = voiceIndex == 0 ? s : juce::jlimit (-1.0f, 1.0f, s + unisonOffset (voiceIndex));
        else
            panOffset = juce::jlimit (-1.0f, 1.0f, s);
    }
    else
    {
        panOffset = 0.0f;
    }

    dirty = false;
}

void VoicePanner::update() noexcept
{
    if (dirty)
        updatePanOffset();

    // Offset 0.76, spread 0.5 and layer pan 0.8 make 1.18, limited to 1.
    const auto newPan = juce::jlimit (-1.0f, 1.0f, panOffset * spread + layerPan);

    // A new pan restarts the panner's gain ramps (the same pan leaves them as they are).
    if (newPan != pan)
        rampRemaining = static_cast<int> (std::ceil (rampTime * sampleRate)) + 1;

    // The same pan would set the same gain targets again.
    if (newPan != pan)
    {
        pan = newPan;
        panner.setPan (pan);
    }

    // Comes after setPan() so that the reset jumps to the new gains; the other way round, the new
    // pan would still ramp.
    if (smoothingReset)
    {
        panner.reset();
        settledGainsValid = false;
        smoothingReset = false;
        rampRemaining = 0;
    }
}
} // namespace torvane::dsp

namespace torvane::dsp
{
bool VoicePanner::getSettledGains (float& left, float& right) noexcept
{
    if (! isSettled())
        return false;

    if (! settledGainsValid || settledGainsPan != pan)
    {
        // The ramps have arrived, so the panner multiplies by its gain targets: a sample of ones shows them.
        float probe[2] = { 1.0f, 1.0f };
        float* channels[] = { probe, probe + 1 };
        juce::dsp::AudioBlock<float> block (channels, 2, 1);
        panner.process (juce::dsp::ProcessContextReplacing<float> (block));
        settledGains[0] = probe[0];
        settledGains[1] = probe[1];
        settledGainsPan = pan;
        settledGainsValid = true;
    }

    left = settledGains[0];
    right = settledGains[1];
    return true;
}
} // namespace torvane::dsp
