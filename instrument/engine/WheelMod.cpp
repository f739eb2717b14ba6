/*
 * Mixes smoothed noise with the layer LFO into one modulation value per call.
 */
#include "WheelMod.h"

#include <KV_Shared_Lib/dsp/KV_Random.h>

namespace torvane::dsp
{
WheelMod::WheelMod (DawSyncHandler& tempoHandler) : lfo (tempoHandler)
{
}

float WheelMod::nextTerm (float depth, int sample) noexcept
{
    auto input = kelvra::random::getFloat (-noiseRange, noiseRange);

    for (auto& state : smootherStates)
    {
        // The gains add up to 1, so a steady input would pass at its own level.
        state = smootherInputGain * input + smootherFeedback * state;
        input = state;
    }

    const auto amount = 0.5f * modWheelAmount + 0.5f * lfoAmount;
    const auto lfoValue = lfo.getOutputSample (sample);
    // Wheel 0.5 without LFO amount gives 0.25, squared 0.0625.
    return (smootherStates.back() * sourceMix + (1.0f - sourceMix) * lfoValue) * depth * amount * amount;
}
} // namespace torvane::dsp
