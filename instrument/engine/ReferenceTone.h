#pragma once

#include "GlobalTuningProvider.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace torvane::dsp
{
/** The tuning aid: a steady triangle at the global tuning frequency, switched from the footer.

    It bypasses the layers, effects and gains: the processor adds it to every output channel at
    the very end of a block. Frequency and switch arrive as tuning-provider deliveries on the
    audio thread. */
class ReferenceTone : public GlobalTuningProvider::Listener
{
public:
    static constexpr int tableSize = 65536;
    /** One period spans the table's first 65535 positions; the last entry is never read. */
    static constexpr float phaseWrap = 65535.0f;
    static constexpr float peakLevel = 0.5f;

    explicit ReferenceTone (GlobalTuningProvider&);
    ~ReferenceTone() override;

    /** Audio thread: applies a delivered tuning. */
    void globalTuningInfoChanged (GlobalTuningProvider::Info) override;

    /** Message thread, no block running: takes the device sample rate. The phase is kept. */
    void prepare (double newSampleRate);

    /** Audio thread: adds the tone to the first `numSamples` samples of every channel while the
        tone is on; with no channel only the phase moves. While off the buffer and the phase stay. */
    void render (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    bool isOn() const noexcept { return toneOn.load(); }
    float getFrequency() const noexcept { return frequency.load(); }

private:
    void updatePhaseIncrement() noexcept;

    GlobalTuningProvider& provider;
    std::atomic<bool> toneOn { false };
    std::atomic<float> phaseIncrement { 0.0f };
    std::atomic<float> frequency { GlobalTuningProvider::defaultFrequency };
    float sampleRate = 44100.0f;
    float phase = 0.0f;
    std::vector<float> table;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferenceTone)
};
} // namespace torvane::dsp
