#pragma once

#include "kvlLfoOscInterface.h"
#include "kvlLfoShapes.h"

namespace kelvra::vusk::dsp
{
/** A sine read at N stepped offsets: a step counter running r times faster than the cycle picks
    one of N equal phase offsets. Variation A sets r = 2^(8A), variation B sets N from 2 to 8. */
class LfoOscNPhase final : public LfoOscInterface
{
public:
    LfoOscNPhase() { recompute(); }

    void do_set_sample_freq (float sampleFreq) override;
    void do_set_period (float period) override;
    void do_set_phase (double phase) override;
    void do_set_variation (int index, float value) override;
    bool do_is_using_variation (int index) const override { return index == 0 || index == 1; }
    void do_tick (long numSamples) override;
    float do_get_val() const override;
    double do_get_phase() const override { return phase; }
    void do_clear_buffers() override {}

private:
    void recompute() noexcept;

    double phase = 0.0;
    double phaseIncrement = 0.0;
    float sampleFreq = lfo::DefaultSampleFreq;
    float period = lfo::DefaultPeriod;
    double stepCounter = 0.0;
    double stepIncrement = 0.0;
    float variationA = 0.0f;
    float variationB = 0.0f;
    float rateFactor = 1.0f;
    int count = 2;
    double inverseCount = 0.5;
};
} // namespace kelvra::vusk::dsp
