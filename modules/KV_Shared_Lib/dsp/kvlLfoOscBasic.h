/*
 * Turns a cycle position into the fixed LFO waveforms. Rate, period, phase and ticks go to one
 * phase accumulator, and a stateless Shape maps its phase to a level when the value is read. The
 * accumulator is public because LfoModule keeps a pointer to it, ticks it and calls the same
 * valueAt functions itself, so each formula is shared by both routes.
 */
#pragma once

#include "kvlLfoOscInterface.h"
#include "kvlLfoShapes.h"

namespace kelvra::vusk::dsp
{
/** The deterministic waveforms: a phase accumulator and a function of the phase. The module ticks
    the accumulator and evaluates the shape directly, without the interface's calls. */
class LfoOscPhase : public LfoOscInterface
{
public:
    void do_set_sample_freq (float sampleFreq) override { accumulator.setSampleFreq (sampleFreq); }
    void do_set_period (float period) override { accumulator.setPeriod (period); }
    // Stored as given: the shapes expect 0 <= p < 1, and a tick wraps only a phase that has
    // reached 1.
    void do_set_phase (double phase) override { accumulator.phase = phase; }
    void do_set_variation (int, float) override {}
    bool do_is_using_variation (int) const override { return false; }
    void do_tick (long numSamples) override { accumulator.tick (numSamples); }
    double do_get_phase() const override { return accumulator.phase; }
    void do_clear_buffers() override {}

    lfo::PhaseAccumulator accumulator;
};

template <typename Shape>
class LfoOscPhaseShape : public LfoOscPhase
{
public:
    float do_get_val() const override { return Shape::valueAt (accumulator.phase); }
};

namespace lfo
{
    struct SineShape
    {
        static float valueAt (double p) noexcept { return sine (p); }
    };

    struct TriangleShape
    {
        // Starts at 1, falls to -1 at p = 0.5 and climbs back; p = 0.25 gives |1 - 2| - 1 = 0.
        static float valueAt (double p) noexcept { return static_cast<float> (std::abs (4.0 * p - 2.0) - 1.0); }
    };

    struct SquareShape
    {
        static float valueAt (double p) noexcept { return p < 0.5 ? 1.0f : -1.0f; }
    };

    struct SawShape
    {
        static float valueAt (double p) noexcept { return static_cast<float> (2.0 * p - 1.0); }
    };

    /** Rises from -1 through 0 at p = 0.5 towards 1, like -cos (pi p). */
    struct HalfCosShape
    {
        static float valueAt (double p) noexcept
        {
            // halfCosine covers 0 to 0.5, so the lower half is mirrored and negated: p = 0 gives
            // -halfCosine (0.5) = -1.
            return static_cast<float> (p >= 0.5 ? halfCosine (p - 0.5) : -halfCosine (0.5 - p));
        }
    };

    struct UnipolarSquareShape
    {
        static float valueAt (double p) noexcept { return p < 0.5 ? 1.0f : 0.0f; }
    };
} // namespace lfo

class LfoOscSin final : public LfoOscPhaseShape<lfo::SineShape>
{
};
class LfoOscTriangle final : public LfoOscPhaseShape<lfo::TriangleShape>
{
};
class LfoOscSquare final : public LfoOscPhaseShape<lfo::SquareShape>
{
};
class LfoOscSaw final : public LfoOscPhaseShape<lfo::SawShape>
{
};
class LfoOscHalfCos final : public LfoOscPhaseShape<lfo::HalfCosShape>
{
};
class LfoOscUnipolarSqr final : public LfoOscPhaseShape<lfo::UnipolarSquareShape>
{
};
} // namespace kelvra::vusk::dsp
