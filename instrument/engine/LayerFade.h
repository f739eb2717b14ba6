#pragma once

#include <dsp/LinearRamp.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace torvane::synth
{
/** The layer's fade around patch loads: out before the load, back in once the layer is reset. The
    message thread asks; the audio thread fades the layer's block. */
class LayerFade
{
public:
    static constexpr double fadeOutTime = 0.013;
    static constexpr double fadeInTime = 0.5;
    static constexpr std::uint8_t fadeOutRequest = 1;
    static constexpr std::uint8_t fadeInRequest = 2;

    enum class State
    {
        Idle,
        FadingOut,
        Silent,
        FadingIn
    };

    void prepare (double sampleRate) noexcept { fadeSampleRate = sampleRate; }

    void requestFadeOut() noexcept { fadeRequests.fetch_or (fadeOutRequest); }
    void requestFadeIn() noexcept { fadeRequests.fetch_or (fadeInRequest); }
    bool hasRequests() const noexcept { return fadeRequests.load() != 0; }

    /** Takes the requests and fades the first numSamples of the buffer. */
    void apply (juce::AudioBuffer<float>& buffer, int numSamples);
    /** A block the layer skips: a running fade moves on as it would have. */
    void skip (int numSamples) noexcept;

    State getState() const noexcept { return fadeState; }
    float getGain() const noexcept { return fade.current; }

private:
    float snapFade (float gain) const noexcept;
    /** The fade's gain and state one block on. */
    void stepFade (int numSamples) noexcept;

    std::atomic<std::uint8_t> fadeRequests { 0 };
    State fadeState = State::Idle;
    /** The gain; its own end snapping and clamping ends it, so it counts no samples. */
    dsp::LinearRamp fade { 1.0f, 1.0f };
    double fadeSampleRate = 44100.0;
};
} // namespace torvane::synth
