#pragma once

namespace torvane::dsp
{
/** A voice's poly-mod record: written by the voice before each block, read by oscillator 1 and both
    filter models sample by sample. */
struct PolyModSource
{
    /** Output of the active filter model's envelope, indexed by sample of the block. */
    const float* envelopeBuffer = nullptr;
    /** Oscillator 2's unipolar modulation output, indexed by sample of the block. */
    const float* oscillator2Buffer = nullptr;

    float filterEnvelopeAmount = 0.0f;
    float oscillator2Amount = 0.0f;

    bool filter = false;
    bool frequency1 = false;
    bool pulseWidth1 = false;

    static constexpr float filterEnvelopeScale = 1.9f;
    static constexpr float frequencyEnvelopeScale = 2.675f;
    static constexpr float pulseWidthEnvelopeScale = 2.1f;
    static constexpr float filterOscillatorScale = 0.55f;
    static constexpr float frequencyOscillatorScale = 0.62f;
    static constexpr float pulseWidthOscillatorScale = 0.5f;

    /** The voice never lets the filter-envelope amount fall below this. */
    static constexpr float minimumFilterEnvelopeAmount = 0.0003f;

    float envelopeAt (int sample) const noexcept { return envelopeBuffer != nullptr ? envelopeBuffer[sample] : 0.0f; }
    float oscillator2At (int sample) const noexcept { return oscillator2Buffer != nullptr ? oscillator2Buffer[sample] : 0.0f; }
};
} // namespace torvane::dsp
