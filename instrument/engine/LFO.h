#pragma once

#include <dsp/DawSyncHandler.h>
#include <dsp/RateRanges.h>

#include <juce_core/juce_core.h>

#include <memory>

namespace torvane::dsp
{
/** The layer LFO: sawtooth (up or down), triangle and square from 65,536-point tables, mixed, smoothed and
    optionally sampled and held; free running from the rate curve or synced to the host tempo. One block
    of values per render block, read by every voice of the layer. */
class LFO : public DawSyncHandler::Listener
{
public:
    using Range = LfoRange;

    static constexpr int tableSize = 65536;
    static constexpr float smoothingCoefficient = 0.125f;

    enum SawtoothMode
    {
        sawtoothOff = 0,
        sawtoothUp = 1,
        sawtoothDown = 2
    };

    /** Registers with the tempo handler, which must outlive the LFO. */
    explicit LFO (DawSyncHandler& tempoHandler);
    ~LFO() override;

    /** Sizes the output block, recomputes both periods and fills the tables. */
    void prepare (float sampleRate, int maxBlockSize);

    /** Normalised rate 0..1 (clamped); recomputed only on a change unless forced. */
    void setRate (float rate, bool force);
    /** Normalised sample-and-hold rate; recomputed only on a change unless forced. */
    void setSampleHoldRate (float rate, bool force);

    /** Switching sync on or off recomputes both periods at once. */
    void setSync (bool shouldSync);
    bool isSynced() const noexcept { return sync; }

    void setSawtoothMode (int mode) noexcept { sawtoothMode = mode; }
    void setTriangle (bool on) noexcept { triangleOn = on; }
    void setSquare (bool on) noexcept { squareOn = on; }
    void setSampleAndHold (bool on) noexcept { sampleAndHoldOn = on; }

    /** Computes numSamples values (at most the prepared block size) into the output block. */
    void process (int numSamples) noexcept;
    /** Moves on as process would, for a block no voice hears: the output block is left as it was. With
        no waveform and the smoothing settled the clocks jump there at once. */
    void skip (int numSamples) noexcept;

    const float* getOutput() const noexcept { return output.get(); }
    float getOutputSample (int sample) const noexcept { return output != nullptr ? output[static_cast<size_t> (sample)] : 0.0f; }

    float getRate() const noexcept { return rate; }
    float getSampleHoldRate() const noexcept { return sampleHoldRate; }
    /** Samples per cycle. */
    float getPeriod() const noexcept { return period; }
    float getSampleHoldPeriod() const noexcept { return sampleHoldPeriod; }
    float getSampleRate() const noexcept { return sampleRate; }

    void timeInfoChanged (DawSyncHandler::TimeInfo) override;

private:
    /** Samples per cycle for a normalised rate, synced or free; at least 1. */
    float computePeriod (float normalisedRate) const noexcept;
    bool clocksOnly() const noexcept;
    template <bool writeOutput>
    void run (int numSamples) noexcept;

    float sampleRate = 0.0f;
    DawSyncHandler& tempoHandler;
    float smoothedValue = 0.0f;
    Range::BeatDivisions beatDivisions;
    std::unique_ptr<float[]> output;
    int maxBlockSize = 0;
    float rate = 0.0f;
    float period = 1.0f;
    float phase = 0.0f;
    float phaseIncrement = 0.0f;
    bool sync = false;
    int sawtoothMode = sawtoothOff;
    bool triangleOn = false;
    bool squareOn = false;
    bool sampleAndHoldOn = false;
    std::unique_ptr<float[]> sawtoothTable;
    std::unique_ptr<float[]> triangleTable;
    std::unique_ptr<float[]> squareTable;
    float heldValue = 0.0f;
    float sampleHoldRate = 0.0f;
    float sampleHoldPeriod = 1.0f;
    float sampleHoldPhase = 0.0f;
    float sampleHoldIncrement = 0.0f;
};
} // namespace torvane::dsp
