/*
 * Runs one oscillator of a selectable shape, built in place in storage, with an optional
 * sample-and-hold on its value. set_type swaps the oscillator and carries rate, variation and
 * phase over to the new one. The hold has its own phase, snhPhase, which grows by snhInc per
 * sample; when it reaches 1 it wraps and heldValue is read anew. tickGeneral splits a block at the
 * last such boundary and lets advance do both parts.
 */
#include "kvlLfoModule.h"

#include <cmath>
#include <new>

namespace kelvra::vusk::dsp
{
LfoModule::LfoModule()
{
    construct (Sin);
}

LfoModule::~LfoModule()
{
    destroy();
}

void LfoModule::construct (int newType)
{
    // The cases that assign current directly leave these two as reset here, so advance ticks those
    // shapes through do_tick and not through a pointer kept from the previous shape.
    phaseAccumulator = nullptr;
    phaseShape = NumTypes;

    switch (newType)
    {
        case Triangle: constructPhaseShape<LfoOscTriangle> (Triangle); break;
        case Square: constructPhaseShape<LfoOscSquare> (Square); break;
        case Saw: constructPhaseShape<LfoOscSaw> (Saw); break;
        case HalfCos: constructPhaseShape<LfoOscHalfCos> (HalfCos); break;
        case NoiseWhite: current = new (storage) LfoOscNoiseWhite(); break;
        case NoiseBrown: current = new (storage) LfoOscNoiseBrown(); break;
        case NoiseRed: current = new (storage) LfoOscNoiseRed(); break;
        case UnipolarSqr: constructPhaseShape<LfoOscUnipolarSqr> (UnipolarSqr); break;
        case NPhase: current = new (storage) LfoOscNPhase(); break;
        case Chaosin: current = new (storage) LfoOscChaosin(); break;
        case Sin:
        default: constructPhaseShape<LfoOscSin> (Sin); break;
    }
}

void LfoModule::destroy()
{
    // The object came from placement new, so its destructor is called by hand and no memory is
    // freed. Outside destruction, construct must follow before current is used again.
    current->~LfoOscInterface();
    current = nullptr;
}

void LfoModule::set_sample_freq (float f)
{
    sampleFreq = f;
    osc()->do_set_sample_freq (f);
    update_snh();
}

void LfoModule::set_period (float p)
{
    period = p;
    osc()->do_set_period (p);
    update_snh();
}

void LfoModule::update_snh()
{
    if (static_cast<double> (snhRatio) <= SnhOffRatio)
    {
        snhInc = 0.0;
        snhOn = false;
        return;
    }

    // Sampled only when the hold switches on; changing ratio, period or sample rate while it runs
    // keeps the held value.
    if (! snhOn)
        heldValue = osc()->do_get_val();

    // A ratio of 0.25 with period 1 at 48000 Hz holds for 12000 samples, an increment of 1/12000.
    snhInc = 1.0 / static_cast<double> (snhRatio * period * sampleFreq);
    snhOn = true;
}

void LfoModule::set_type (int newType)
{
    if (newType < 0 || newType >= NumTypes)
        newType = Sin;

    if (newType == type)
        return;

    // Must be read before destroy ends the old oscillator.
    const auto phase = osc()->do_get_phase();
    destroy();
    construct (newType);

    type = newType;
    // The new oscillator knows none of the module's settings, so they are applied again. The
    // sample rate goes first, and set_period also refreshes the hold.
    osc()->do_set_sample_freq (sampleFreq);
    set_period (period);
    osc()->do_set_variation (0, variation[0]);
    osc()->do_set_variation (1, variation[1]);
    osc()->do_set_phase (phase);
    snhPhase = phase;
    // Read last, so the held value reflects the restored variation and phase.
    heldValue = osc()->do_get_val();
}

void LfoModule::restart_at_phase (double phase)
{
    osc()->do_set_phase (phase);
    snhPhase = phase;
    heldValue = osc()->do_get_val();
}

double LfoModule::boundaryTolerance() const noexcept
{
    // Hold intervals are rarely exact in binary (1/12000 is not), so a boundary that falls on a
    // whole sample would otherwise land one sample late. A millionth of a sample is well below
    // anything audible and well above the rounding error.
    static constexpr double samplesTolerance = 1.0e-6;
    // Multiplying by snhInc turns the tolerance from samples into hold phase.
    return snhInc * samplesTolerance;
}

void LfoModule::advance (long numSamples)
{
    if (phaseAccumulator != nullptr)
        phaseAccumulator->tick (numSamples);
    else
        osc()->do_tick (numSamples);

    if (! snhOn)
        return;

    snhPhase += static_cast<double> (numSamples) * snhInc;

    if (snhPhase + boundaryTolerance() >= 1.0)
    {
        // The floor removes every whole interval passed. A phase just short of 1 but within the
        // tolerance also counts as 1, which leaves a tiny negative remainder that max lifts to 0.
        snhPhase = std::max (0.0, snhPhase - std::floor (snhPhase + boundaryTolerance()));
        heldValue = osc()->do_get_val();
    }
}

void LfoModule::tickGeneral (long numSamples)
{
    auto toBoundary = numSamples;

    if (snhOn)
    {
        // Stop at the last hold boundary inside the block, so the held value is the oscillator's
        // value there and not at the end of the block.
        const auto tolerance = boundaryTolerance();
        const auto boundaries = std::floor (static_cast<double> (numSamples) * snhInc + snhPhase + tolerance);

        // With snhInc 0.25, snhPhase 0.5 and 9 samples, boundaries is 2 and the last one falls
        // after (2 - 0.5) / 0.25 = 6 samples, leaving 3. Subtracting the tolerance keeps ceil from
        // adding a sample when rounding error puts the quotient just above a whole number.
        if (boundaries >= 1.0)
            toBoundary = std::min (numSamples, static_cast<long> (std::ceil ((boundaries - snhPhase - tolerance) / snhInc)));
    }

    // Earlier boundaries in the block are passed in this one step, since only the value at the
    // last one is kept.
    advance (toBoundary);

    if (numSamples - toBoundary > 0)
        advance (numSamples - toBoundary);
}

void LfoModule::map_wf_old_to_new (Lfo::WfType oldType, LfoModule::WfType& newType, float& sign)
{
    // The Down variants share a shape with their Up variants and differ only in sign, so the sign
    // has to be applied to the value. Unlisted types become Sin.
    sign = 1.0f;

    switch (oldType)
    {
        case Lfo::Triangle: newType = Triangle; break;
        case Lfo::Square: newType = Square; break;
        case Lfo::RampUp: newType = Saw; break;
        case Lfo::RampDown:
            newType = Saw;
            sign = -1.0f;
            break;
        case Lfo::HalfCosUp: newType = HalfCos; break;
        case Lfo::HalfCosDown:
            newType = HalfCos;
            sign = -1.0f;
            break;
        case Lfo::BrownNoise: newType = NoiseBrown; break;
        case Lfo::RedNoise:
        case Lfo::RedNoiseAlt: newType = NoiseRed; break;
        case Lfo::UnipolarSquare: newType = UnipolarSqr; break;
        case Lfo::RandomSine: newType = Chaosin; break;
        case Lfo::Sine:
        default: newType = Sin; break;
    }
}
} // namespace kelvra::vusk::dsp
