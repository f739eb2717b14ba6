#pragma once

#include "kvlLfoOscInterface.h"
#include "kvlLfoShapes.h"

#include <cstdint>

namespace kelvra::vusk::dsp
{
/** A sine whose phase now and then makes a random excursion: after an idle interval of two thirds
    of a period it either shifts by one whole cycle (smoothly, forwards or backwards) or bends away
    and back, over a random 1/4 to 4 periods. */
class LfoOscChaosin final : public LfoOscInterface
{
public:
    void do_set_sample_freq (float sampleFreq) override;
    void do_set_period (float period) override;
    void do_set_phase (double phase) override { accumulator.phase = phase; }
    void do_set_variation (int, float) override {}
    bool do_is_using_variation (int) const override { return false; }
    void do_tick (long numSamples) override;
    float do_get_val() const override;
    double do_get_phase() const override { return accumulator.phase; }
    void do_clear_buffers() override;

    bool isExcursionActive() const noexcept { return active; }
    std::int64_t getInterval() const noexcept { return interval; }

private:
    void updateInterval() noexcept;
    void startExcursion() noexcept;
    float nextUnit() noexcept;

    lfo::PhaseAccumulator accumulator;
    std::int64_t interval = 256;
    std::int64_t idleCounter = 0;
    float x = 0.0f;
    float dx = 0.0f;
    float offset = 0.0f;
    float depth = 1.0f;
    std::uint32_t seed = lfo::initialSeed (this);
    int mode = 0;
    int invert = 0;
    bool active = false;
};
} // namespace kelvra::vusk::dsp
