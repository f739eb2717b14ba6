/*
 * Declares LFO sources with random output, beside a phase accumulator that reports the cycle
 * position but does not shape the noise. Values change in do_tick, and do_get_val returns the last
 * one computed, so repeated reads agree. For filtered noise the rate and period also set the
 * low-pass, and a small class per stage count supplies the starting seed.
 */
#pragma once

#include "kvlLfoOscInterface.h"
#include "kvlLfoShapes.h"

#include <cstdint>

namespace kelvra::vusk::dsp
{
/** White noise: a new random value on every tick, whatever its length. */
class LfoOscNoiseWhite final : public LfoOscInterface
{
public:
    void do_set_sample_freq (float sampleFreq) override { accumulator.setSampleFreq (sampleFreq); }
    void do_set_period (float period) override { accumulator.setPeriod (period); }
    void do_set_phase (double phase) override { accumulator.phase = phase; }
    void do_set_variation (int, float) override {}
    bool do_is_using_variation (int) const override { return false; }
    void do_tick (long numSamples) override;
    float do_get_val() const override { return value; }
    double do_get_phase() const override { return accumulator.phase; }
    void do_clear_buffers() override;

private:
    lfo::PhaseAccumulator accumulator;
    std::uint32_t seed = lfo::initialSeed (this);
    float value = 0.0f;
};

/** Noise drawn once per 256 samples through one (brown) or two (red) one-pole low-pass stages
    whose corner follows the period. */
template <int Stages>
class LfoOscFilteredNoise : public LfoOscInterface
{
public:
    // do_tick treats a count other than 1 as two stages, so a third would be silently missing.
    static_assert (Stages == 1 || Stages == 2);

    /** Samples per random draw. */
    static constexpr int DrawInterval = 256;

    explicit LfoOscFilteredNoise (std::uint32_t startSeed) : seed (startSeed) {}

    void do_set_sample_freq (float sampleFreq) override;
    void do_set_period (float period) override;
    void do_set_phase (double phase) override { accumulator.phase = phase; }
    void do_set_variation (int, float) override {}
    bool do_is_using_variation (int) const override { return false; }
    void do_tick (long numSamples) override;
    float do_get_val() const override { return y; }
    double do_get_phase() const override { return accumulator.phase; }
    void do_clear_buffers() override;

    std::int64_t getSampleCounter() const noexcept { return sampleCounter; }
    float getCoefficient() const noexcept { return coefficient; }
    float getGain() const noexcept { return gain; }

private:
    void updateFilter() noexcept;

    lfo::PhaseAccumulator accumulator;
    std::uint32_t seed;
    // Samples since the last draw, below DrawInterval between ticks.
    std::int64_t sampleCounter = 0;
    // These two are updateFilter's results for 44100 Hz and a period of 1, matching the
    // accumulator's defaults, so ticking works before a setter is called.
    float gain = 8.643397e-9f;
    float coefficient = 0.035812765f;
    float y = 0.0f;
    // The first of two stages; it stays 0 when there is one.
    float z = 0.0f;
};

class LfoOscNoiseBrown final : public LfoOscFilteredNoise<1>
{
public:
    // The base is not built yet here; initialSeed takes the address alone and reads nothing
    // through it.
    LfoOscNoiseBrown() : LfoOscFilteredNoise<1> (lfo::initialSeed (this)) {}
};

class LfoOscNoiseRed final : public LfoOscFilteredNoise<2>
{
public:
    // Starts from 1 like a cleared generator, so red noise repeats from one object to the next.
    LfoOscNoiseRed() : LfoOscFilteredNoise<2> (1u) {}
};

// The larger member bodies are in the .cpp, which instantiates both stage counts for its users to
// link to.
extern template class LfoOscFilteredNoise<1>;
extern template class LfoOscFilteredNoise<2>;
} // namespace kelvra::vusk::dsp
