/*
 * Multiplies a layer's block by a linear gain ramp, driven by a small state machine that starts at
 * full gain. Requests arrive as bits in an atomic and are taken by apply; a fade-out leads through
 * FadingOut to Silent, a fade-in through FadingIn back to Idle. A fade-in asked for during a
 * fade-out is put back until silence is reached. skip moves the ramp on without taking requests.
 */
#include "LayerFade.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

#include <cmath>

namespace torvane::synth
{
namespace
{
    float unit (float x) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, x);
    }
} // namespace

void LayerFade::apply (juce::AudioBuffer<float>& buffer, int numSamples)
{
    // The exchange empties the bits in one step, so a request made after it stays for the next
    // call.
    const auto requests = fadeRequests.exchange (0);

    if ((requests & fadeOutRequest) != 0)
    {
        // At 44100 Hz this gives 573 samples (0.013 * 44100 = 573.3). The step is sized for the
        // whole way from 1 to 0, so a fade-out that starts at gain 0.5 ends in half that time.
        const auto length = juce::jmax (1, static_cast<int> (fadeOutTime * fadeSampleRate));
        fade.target = 0.0f;
        fade.step = -1.0f / static_cast<float> (length);
        fadeState = State::FadingOut;

        if ((requests & fadeInRequest) != 0)
            fadeRequests.fetch_or (fadeInRequest);
    }
    else if ((requests & fadeInRequest) != 0)
    {
        if (fadeState == State::FadingOut)
        {
            fadeRequests.fetch_or (fadeInRequest);
        }
        else
        {
            const auto length = juce::jmax (1, static_cast<int> (fadeInTime * fadeSampleRate));
            fade.target = 1.0f;
            fade.step = 1.0f / static_cast<float> (length);
            fadeState = State::FadingIn;
        }
    }

    switch (fadeState)
    {
        case State::Idle: return;

        case State::Silent:
            if (! buffer.hasBeenCleared())
                buffer.clear();
            return;

        case State::FadingOut:
        case State::FadingIn: break;
    }

    // The copy keeps the ramp as it was before stepFade moves it on; the loop below reads its
    // gains from it.
    const auto start = fade;
    const auto g0 = start.current;
    stepFade (numSamples);
    const auto g1 = fade.current;

    if (kelvra::approximatelyEqual (g0, g1))
    {
        if (g0 <= 0.0f)
            buffer.clear();
        else if (g0 < 1.0f)
            buffer.applyGain (g0);
    }
    else if (! buffer.hasBeenCleared())
    {
        // Sample i takes the gain the ramp has reached after it, so the last sample of the fade is at
        // the end value.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);

            for (int i = 0; i < numSamples; ++i)
                samples[i] *= snapFade (unit (start.valueAfter (i + 1)));
        }
    }
}

void LayerFade::skip (int numSamples) noexcept
{
    if (fadeState == State::FadingIn || fadeState == State::FadingOut)
        stepFade (numSamples);
}

float LayerFade::snapFade (float gain) const noexcept
{
    // A ramp within half a step of its end has arrived: the fade ends on exactly 0 or 1.
    const auto tolerance = 0.5f * std::abs (fade.step);

    // The first sample of a fade lies a full step from its start, outside this half step, so a
    // fade is not snapped back as it begins.
    if (gain <= tolerance)
        return 0.0f;

    if (gain >= 1.0f - tolerance)
        return 1.0f;

    return gain;
}

void LayerFade::stepFade (int numSamples) noexcept
{
    fade.current = snapFade (unit (fade.valueAfter (numSamples)));

    if (fadeState == State::FadingOut && fade.current <= 0.0f)
        fadeState = State::Silent;
    else if (fadeState == State::FadingIn && fade.current >= 1.0f)
        fadeState = State::Idle;
}
} // namespace torvane::synth
