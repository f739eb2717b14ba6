#pragma once

#include "kvlLfoOscBasic.h"
#include "kvlLfoOscChaosin.h"
#include "kvlLfoOscNPhase.h"
#include "kvlLfoOscNoise.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace kelvra::vusk::dsp
{
/** The older waveform numbering, still used by the instrument to pick shapes. */
struct Lfo
{
    enum WfType
    {
        Sine = 0,
        Triangle,
        Square,
        RampUp,
        HalfCosUp,
        RampDown,
        HalfCosDown,
        RandomSine,
        BrownNoise,
        RedNoise,
        RedNoiseAlt,
        UnipolarSquare
    };
};

/** Low-frequency oscillator with eleven waveforms and sample and hold. Advances by any number of
    samples at a fixed cost and allocates nothing: the oscillator lives in storage inside the module.
    Not thread-safe: set and ticked on one thread (the audio thread) once prepared. */
class LfoModule
{
public:
    enum WfType
    {
        Sin = 0,
        Triangle,
        Square,
        Saw,
        HalfCos,
        NoiseWhite,
        NoiseBrown,
        NoiseRed,
        UnipolarSqr,
        NPhase,
        Chaosin,
        NumTypes
    };

    /** At or below this, sample and hold is off. */
    static constexpr double SnhOffRatio = 0.000001;

    LfoModule();
    ~LfoModule();

    void set_sample_freq (float sampleFreq);
    void set_period (float period);
    /** Applies a changed snhRatio. */
    void update_snh();
    /** Replaces the oscillator, continuing from the same point in the cycle. */
    void set_type (int type);
    void tick (long numSamples)
    {
        // The common case inline: a phase shape without sample and hold only moves its phase.
        if (phaseAccumulator != nullptr && ! snhOn)
            phaseAccumulator->tick (numSamples);
        else
            tickGeneral (numSamples);
    }

    /** The module's output: the held value while sample and hold runs, else the oscillator's. */
    float get_value() const { return snhOn ? heldValue : oscillatorValue(); }

    /** Restarts the cycle at a phase; the held value follows the oscillator at once. */
    void restart_at_phase (double phase);

    LfoOscInterface* osc() noexcept { return current; }
    const LfoOscInterface* osc() const noexcept { return current; }

    static void map_wf_old_to_new (Lfo::WfType oldType, LfoModule::WfType& type, float& sign);

    float sampleFreq = lfo::DefaultSampleFreq;
    float period = lfo::DefaultPeriod;
    /** Handed to every new oscillator; nothing in the instrument changes them. */
    float variation[2] = { 0.0f, 0.0f };
    /** Sample-and-hold interval as a fraction of the period. */
    float snhRatio = 0.0f;
    int type = Sin;
    double snhPhase = 0.0;
    double snhInc = 0.0;
    float heldValue = 0.0f;
    bool snhOn = false;

private:
    /** The oscillator's value now; a phase shape's is taken here, without a virtual call. */
    float oscillatorValue() const noexcept
    {
        switch (phaseShape)
        {
            case Sin: return lfo::SineShape::valueAt (phaseAccumulator->phase);
            case Triangle: return lfo::TriangleShape::valueAt (phaseAccumulator->phase);
            case Square: return lfo::SquareShape::valueAt (phaseAccumulator->phase);
            case Saw: return lfo::SawShape::valueAt (phaseAccumulator->phase);
            case HalfCos: return lfo::HalfCosShape::valueAt (phaseAccumulator->phase);
            case UnipolarSqr: return lfo::UnipolarSquareShape::valueAt (phaseAccumulator->phase);
            default: return osc()->do_get_val();
        }
    }

    template <class Oscillator>
    void constructPhaseShape (WfType shape)
    {
        auto* oscillator = new (storage) Oscillator();
        current = oscillator;
        phaseAccumulator = &oscillator->accumulator;
        phaseShape = shape;
    }

    /** Any oscillator, with or without sample and hold. */
    void tickGeneral (long numSamples);
    void construct (int newType);
    void destroy();
    void advance (long numSamples);
    double boundaryTolerance() const noexcept;

    static constexpr std::size_t storageSize =
        std::max ({ sizeof (LfoOscSin), sizeof (LfoOscTriangle), sizeof (LfoOscSquare), sizeof (LfoOscSaw),
                    sizeof (LfoOscHalfCos), sizeof (LfoOscNoiseWhite), sizeof (LfoOscNoiseBrown), sizeof (LfoOscNoiseRed),
                    sizeof (LfoOscUnipolarSqr), sizeof (LfoOscNPhase), sizeof (LfoOscChaosin) });
    static constexpr std::size_t storageAlign =
        std::max ({ alignof (LfoOscSin), alignof (LfoOscTriangle), alignof (LfoOscSquare), alignof (LfoOscSaw),
                    alignof (LfoOscHalfCos), alignof (LfoOscNoiseWhite), alignof (LfoOscNoiseBrown), alignof (LfoOscNoiseRed),
                    alignof (LfoOscUnipolarSqr), alignof (LfoOscNPhase), alignof (LfoOscChaosin) });

    alignas (storageAlign) std::byte storage[storageSize];
    LfoOscInterface* current = nullptr;
    /** The current oscillator's accumulator when it is a phase shape, else null. */
    lfo::PhaseAccumulator* phaseAccumulator = nullptr;
    /** Which phase shape the oscillator is, NumTypes for the others. */
    int phaseShape = NumTypes;

    LfoModule (const LfoModule&) = delete;
    LfoModule& operator= (const LfoModule&) = delete;
};
} // namespace kelvra::vusk::dsp
