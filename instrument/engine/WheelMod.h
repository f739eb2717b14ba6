#pragma once

#include "LFO.h"

#include <array>

namespace torvane::dsp
{
class DawSyncHandler;

/** A layer's wheel modulation: the layer LFO, the amounts and switches the layer sets each block, and the
    smoothed noise that the source mix blends with the LFO. Read by every voice of the layer. */
struct WheelMod
{
    explicit WheelMod (DawSyncHandler& tempoHandler);

    /** The wheel term at one sample of the block: a fresh random value through the four-stage smoother,
        blended with the LFO by the source mix and scaled by depth and the squared wheel-plus-LFO amount.
        Every call advances the shared smoother, whoever makes it. */
    float nextTerm (float depth, int sample) noexcept;

    LFO lfo;

    float modWheelAmount = 0.0f;
    float lfoAmount = 0.0f;
    /** 0 = LFO only, 1 = noise only. */
    float sourceMix = 0.0f;

    bool filter = false;
    bool frequency1 = false;
    bool pulseWidth1 = false;
    bool frequency2 = false;
    bool pulseWidth2 = false;

    static constexpr float filterDepth = 2.3f;
    static constexpr float frequencyDepth = 1.333f;
    static constexpr float pulseWidthDepth = 1.5f;

    std::array<float, 4> smootherStates {};
    static constexpr float smootherFeedback = 0.96f;
    static constexpr float smootherInputGain = 0.04f;
    static constexpr float noiseRange = 6.1f;
};
} // namespace torvane::dsp
