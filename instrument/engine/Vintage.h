#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace torvane::dsp
{
/** Per-layer vintage spread: how far each voice's oscillators, filter and envelopes stray from the
    nominal values. The layer sets the amount (0..127) and the stacked flag each block; the voices' parts
    read the curves, depths and their own voice's offset. */
class Vintage
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void vintageAmountChanged() = 0;
    };

    static constexpr int numVoices = 10;
    static constexpr float maximumAmount = 127.0f;

    /** Depths by user: oscillator 1, oscillator 2, filter cutoff, filter envelope amount, filter envelopes,
        amplifier envelope, poly-mod envelope amount. */
    enum Depth
    {
        oscillator1Depth,
        oscillator2Depth,
        cutoffDepth,
        filterEnvelopeAmountDepth,
        filterEnvelopeDepth,
        amplifierEnvelopeDepth,
        polyModEnvelopeDepth,
        numDepths
    };

    static constexpr std::array<float, numDepths> depths { 0.6f, 0.6f, 0.03f, 0.37f, 0.2f, 0.2f, 0.08f };

    static constexpr std::array<float, numVoices> unstackedOffsets { 0.0f, 0.1f,  -0.1f, 0.2f,  -0.2f,
                                                                     0.3f, -0.3f, 0.4f,  -0.4f, 0.5f };
    // Used while the layer mode is Stack or Split.
    static constexpr std::array<float, numVoices> stackedOffsets {
        0.0f, 0.1f, -0.1f, 0.2f, -0.2f, 0.0f, 0.1f, -0.1f, 0.2f, -0.2f
    };

    /** Curve A: a/420 below 42, (a - 42)/140 + 0.1 below 84, a x 0.6/43 - 166/215 above
        (0 at 0, 0.1 at 42, 0.4 at 84, 1 at 127). */
    static float curveA (float amount) noexcept
    {
        if (amount < lowBreak)
            return amount * lowSlope;

        if (amount < highBreak)
            return (amount - lowBreak) * middleSlope + middleOffset;

        return amount * highSlope - highOffset;
    }

    /** Curve B (filter cutoff): 0 below 42, a/105 - 0.4 below 84, then as curve A. */
    static float curveB (float amount) noexcept
    {
        if (amount < lowBreak)
            return 0.0f;

        if (amount < highBreak)
            return amount * cutoffMiddleSlope - cutoffMiddleOffset;

        return amount * highSlope - highOffset;
    }

    float curveA() const noexcept { return curveA (amount); }
    float curveB() const noexcept { return curveB (amount); }

    /** This voice's offset from the table the stacked flag selects; 0 for an index outside 0..9. */
    float offset (int voiceIndex) const noexcept
    {
        if (voiceIndex < 0 || voiceIndex >= numVoices)
            return 0.0f;

        return (stacked ? stackedOffsets : unstackedOffsets)[static_cast<size_t> (voiceIndex)];
    }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }
    bool hasListener (Listener* listener) const { return listeners.contains (listener); }

    /** Stores a new amount and tells the listeners when it differs from the stored one. */
    void setAmount (float newAmount);

    float amount = 0.0f;
    bool stacked = false;

private:
    static constexpr float lowBreak = 42.0f;
    static constexpr float highBreak = 84.0f;
    static constexpr float lowSlope = 1.0f / 420.0f;
    static constexpr float middleSlope = 1.0f / 140.0f;
    static constexpr float middleOffset = 0.1f;
    static constexpr float cutoffMiddleSlope = 1.0f / 105.0f;
    static constexpr float cutoffMiddleOffset = 0.4f;
    static constexpr float highSlope = 0.6f / 43.0f;
    static constexpr float highOffset = 166.0f / 215.0f;

    juce::ListenerList<Listener> listeners;
};
} // namespace torvane::dsp
