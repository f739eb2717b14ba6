#pragma once

#include <KV_Shared_Lib/dsp/kvlLFO.h>

/** One channel of the phaser: up to twelve first-order allpass stages with feedback, their frequency swept
    once per call by a sine LFO. The owner publishes the settings; the core reads them through pointers. */
class SMPhaser
{
public:
    static constexpr int maximumStages = 12;
    static constexpr int fewStages = 6;
    static constexpr unsigned maximumBlock = 64;
    static constexpr float lowestSweep = 40.0f;
    static constexpr float highestSweep = 18000.0f;
    static constexpr float sweepRange = 256.0f;
    static constexpr float sweepBottom = 1.0f / 16.0f;
    static constexpr float denormalFloor = 1.0e-8f;

    struct Settings
    {
        const float* resonance = nullptr;
        const float* rate = nullptr;
        const float* mix = nullptr;
        const float* centre = nullptr;
        const float* depth = nullptr;
        const float* twelvePoles = nullptr;
    };

    explicit SMPhaser (const Settings& settings);

    void setSampleRate (float newSampleRate) noexcept;
    /** count at most maximumBlock; input and output may be the same array. */
    void Process (const float* input, float* output, unsigned count) noexcept;
    /** The sweep frequency for an LFO value, as the core computes it. */
    float sweepFrequency (float lfoValue) const noexcept;

    struct Stage
    {
        float coefficient = 0.0f;
        float state = 0.0f;
    };

    Stage stages[maximumStages];
    kvl::LFO lfo;
    float lfoBuffer[maximumBlock] {};
    float lastOutput = 0.0f;
    Settings parameters;
    float sampleRate = 44100.0f;
};
