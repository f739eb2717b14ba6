#pragma once

namespace torvane::dsp
{
/** A value moving in equal steps towards a target, one step a sample: the parameters' smoothing, the glide,
    the expression ramps and the layer fade all move so. */
struct LinearRamp
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int remaining = 0;
    int length = 0;

    void jumpTo (float value) noexcept
    {
        current = target = value;
        remaining = 0;
    }

    /** Heads from the current value for `value` over numSteps samples; jumps when numSteps is below 1. */
    void headFor (float value, int numSteps) noexcept
    {
        length = numSteps;

        if (numSteps < 1)
        {
            jumpTo (value);
            return;
        }

        target = value;
        remaining = numSteps;
        step = (value - current) / static_cast<float> (numSteps);
    }

    /** Where the ramp is numSamples on, past the target included. */
    float valueAfter (int numSamples) const noexcept { return current + static_cast<float> (numSamples) * step; }

    /** Moves numSamples on; the last step lands exactly on the target. */
    void skip (int numSamples) noexcept
    {
        if (numSamples < remaining)
        {
            current = valueAfter (numSamples);
            remaining -= numSamples;
        }
        else
        {
            current = target;
            remaining = 0;
        }
    }
};
} // namespace torvane::dsp
