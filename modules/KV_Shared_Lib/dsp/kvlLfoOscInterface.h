#pragma once

namespace kelvra::vusk::dsp
{
/** One waveform of the LFO family. The module owns exactly one at a time, constructed in place. */
class LfoOscInterface
{
public:
    virtual ~LfoOscInterface() = default;

    virtual void do_set_sample_freq (float sampleFreq) = 0;
    virtual void do_set_period (float period) = 0;
    virtual void do_set_phase (double phase) = 0;
    virtual void do_set_variation (int index, float value) = 0;
    virtual bool do_is_using_variation (int index) const = 0;
    virtual void do_tick (long numSamples) = 0;
    virtual float do_get_val() const = 0;
    virtual double do_get_phase() const = 0;
    virtual void do_clear_buffers() = 0;
};
} // namespace kelvra::vusk::dsp
