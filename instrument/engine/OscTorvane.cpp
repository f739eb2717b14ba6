/*
 * Turns a voice's controls into a pitch, the pitch into a frequency, phase increment and level,
 * and those into blocks of audio and modulation samples. Blocks whose pitch and width hold still
 * are described as a run for the oscillator lanes; the others go through a per-sample loop that
 * applies modulation and hard sync. A synced oscillator computes its phase from the master's phase
 * record, so the master must have recorded the same samples beforehand. The level table is shared
 * by all oscillators and filled when the first is constructed.
 */
#include "OscTorvane.h"

#include "OscillatorShapes.h"
#include "PolyModSource.h"
#include "Vintage.h"
#include "WheelMod.h"

#include <KV_Shared_Lib/dsp/KV_Random.h>
#include <KV_Shared_Lib/dsp/kvlMath.h>

#include <algorithm>
#include <cmath>

namespace torvane::dsp
{
kelvra::Wavetables Oscillator::wavetables;

namespace
{
    using namespace oscillatorShapes;

    constexpr float noteA4 = 69.0f;
    constexpr float semitonesPerOctave = 12.0f;
    constexpr float trackedBase = 12.0f;
    constexpr float lowFrequencyBase = -79.0f;
    // With tracking on, this offset, trackedBase and the knob's half-way position cancel out: 12 -
    // 36 + 24 = 0, so the oscillator then sounds the played note itself.
    constexpr float trackedOffset = 36.0f;
    constexpr float knobSpanSemitones = 96.0f;
    constexpr float untrackedKnobSteps = 107.0f;
    constexpr int lowFrequencyLastSlowStep = 47;
    constexpr int lowFrequencySlopeNumerator = 3617;
    constexpr int lowFrequencySlopeDenominator = 10000;
    constexpr int lowFrequencyStepOffset = 32;
    constexpr float polyModPitchLimit = 1.25f;
    constexpr int levelTableSize = kelvra::Wavetables::tableSize;

    /** Level by frequency, shared by every oscillator: one table stays in cache where twenty would not. */
    std::unique_ptr<float[]> levelTable;

    /** Slave-cycle geometry of a synced oscillator for one master frequency. */
    struct SyncGeometry
    {
        // For a slave at 660 Hz and a master at 440 Hz, ratio is 1.5, wholeCycles 1 and fraction
        // 0.5.
        float ratio; // slave frequency / master frequency
        int wholeCycles; // ratio truncated
        float fraction; // the last, partial slave cycle

        /** Slave phase at master phase q, in (0, 1]. */
        float phaseAt (float q) const noexcept { return wrapAboveOne (q * ratio); }

        // Counts slave cycles since the master's reset: with a ratio of 1.5, q = 0.8 gives 1.2 and
        // so cycle 1, the partial one.
        int cycleAt (float q) const noexcept { return static_cast<int> (q * ratio); }

        /** Step correction that knows the master's reset: the first slave cycle after a reset starts from a
        step scaled by the partial cycle, and the last cycle ends at the reset. */
        float correction (float t, int cycle, float dt) const noexcept
        {
            if (t < dt)
            {
                // Just after a step the correction rises from -1 at t = 0 to 0 at t = dt. In cycle
                // 0 it is scaled by fraction, because the cycle cut off by the reset only got that
                // far.
                const auto u = t / dt;
                return (2.0f * u - u * u - 1.0f) * (cycle == 0 ? fraction : 1.0f);
            }

            // A cycle ends at phase 1, except the one the reset cuts short, which ends at
            // fraction. With a ratio of 2.5, cycles 0 and 1 end at 1 and cycle 2 at 0.5.
            const auto a = wholeCycles == cycle ? fraction : 1.0f;
            const auto b = wholeCycles > 0 ? a : fraction;
            // An end closer to 0 than dt is moved out to dt, so the window before it does not
            // start at a negative phase.
            const auto h = b < dt ? dt : b;

            if (t > h - dt)
            {
                const auto u = (t - h) / dt;
                return (u * u + 2.0f * u + 1.0f) * h;
            }

            return 0.0f;
        }
    };
} // namespace

void Oscillator::initialiseWavetablesOnce()
{
    // The initialiser of a function's static runs once, even if several threads construct
    // oscillators together; the others wait until the table is filled.
    static const bool wavetablesInitialised = []
    {
        // The level table is all the oscillators read; the other tables (the noise ones cost the most) would
        // only lengthen the start.
        wavetables.generateHalfSine();

        const auto* halfSine = wavetables.getHalfSine();
        levelTable = std::make_unique<float[]> (levelTableSize);

        for (int k = 0; k < levelTableSize; ++k)
            levelTable[static_cast<size_t> (k)] = 1.0f - halfSine[k];

        return true;
    }();

    juce::ignoreUnused (wavetablesInitialised);
}

Oscillator::Oscillator (int oscIndex, int voiceIndexToUse)
    : oscillatorIndex (oscIndex == 0 ? 0 : 1),
      voiceIndex (juce::jlimit (0, numVoices - 1, voiceIndexToUse))
{
    const auto index = static_cast<size_t> (voiceIndex);
    // Drift is in semitones: 0.034 for voice 0 of oscillator 1 is 3.4 cents sharp.
    drift = (oscillatorIndex == 0 ? osc1DriftValues : osc2DriftValues)[index];
    pulseWidthRange = { pwRangeMinValues[index], pwRangeMaxValues[index] };

    initialiseWavetablesOnce();
}

void Oscillator::prepare (float newSampleRate, int newMaxBlockSize)
{
    // updateFrequency compares the inverse rate with the one it last used, so a new sample rate
    // forces a fresh phase increment even at an unchanged pitch.
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0f / newSampleRate;

    wave.shiftedPhase = 0.0f;
    wave.sawValue = 0.0f;
    wave.shiftedSawValue = 0.0f;
    wave.pulseValue = 0.0f;
    wave.phase = kelvra::random::getFloat();

    maxBlockSize = std::max (0, newMaxBlockSize);
    const auto size = static_cast<size_t> (maxBlockSize);
    outputBuffer = std::make_unique<float[]> (size);
    modulationBuffer = std::make_unique<float[]> (size);
    // syncSource points to the owning pointer rather than to the array, so a synced oscillator
    // still finds the record after this replaces it.
    phaseRecord = std::make_unique<PhaseRecord[]> (size);
}

float Oscillator::computeCoarsePitch() const noexcept
{
    const auto base = lowFrequency ? lowFrequencyBase : trackedBase;

    // The low-frequency case adds 1 semitone here, as the step + 1 below does without tracking.
    // The knob spans 48 semitones, half of knobSpanSemitones.
    if (keyboardTracking)
        return base - trackedOffset + notePitch + (lowFrequency ? 1.0f : 0.0f)
            + 0.5f * std::min (knobSpanSemitones, knobSpanSemitones * frequencyKnob);

    // Nearest step, ties to even (the default rounding mode).
    const auto step = static_cast<int> (std::nearbyint (untrackedKnobSteps * frequencyKnob));
    int shifted;

    // The lower steps are squeezed together: step 0 gives 32 and step 47 gives 169999 / 10000 =
    // 16, plus 32 = 48. Step 48 then gives 49 by the other branch, so the two ranges join without
    // a jump.
    if (lowFrequency && step <= lowFrequencyLastSlowStep)
        shifted = (lowFrequencySlopeNumerator * step) / lowFrequencySlopeDenominator + lowFrequencyStepOffset;
    else
        shifted = step + 1;

    return base + static_cast<float> (shifted);
}

float Oscillator::computeVintageOffset() const noexcept
{
    if (vintage == nullptr)
        return 0.0f;

    const auto depth = Vintage::depths[oscillatorIndex == 0 ? Vintage::oscillator1Depth : Vintage::oscillator2Depth];
    return vintage->curveA() * depth * vintage->offset (voiceIndex);
}

float Oscillator::computePulseWidth (int sample) noexcept
{
    // Leaves before the modulation sources are read, so nextTerm is not called for the width while
    // the pulse is off.
    if (! pulseOn)
        return 0.5f;

    auto w = pulseWidth;

    if (polyModSource != nullptr && polyModSource->pulseWidth1)
        w -= polyModSource->envelopeAt (sample) * polyModSource->filterEnvelopeAmount * PolyModSource::pulseWidthEnvelopeScale
            + polyModSource->oscillator2At (sample) * polyModSource->oscillator2Amount * PolyModSource::pulseWidthOscillatorScale;

    if (wheelMod != nullptr && (oscillatorIndex == 0 ? wheelMod->pulseWidth1 : wheelMod->pulseWidth2))
        w += wheelMod->nextTerm (WheelMod::pulseWidthDepth, sample);

    // Modulation can push the sum past either end; the width is held to 0..1.
    return w < 0.0f ? 0.0f : std::min (1.0f, w);
}

bool Oscillator::blockFits (int startSample, int numSamples) const noexcept
{
    // Also false before prepare, when there are no buffers to write to.
    return numSamples >= 1 && outputBuffer != nullptr && startSample >= 0 && startSample + numSamples <= maxBlockSize;
}

float Oscillator::computeBlockPitch() const noexcept
{
    const auto vintageOffset = computeVintageOffset();
    const auto coarsePitch = computeCoarsePitch();
    // The terms are added in semitones. Note 69 with the knob at half, tracking on and no offsets
    // gives 0 octaves plus a twelfth of the drift.
    return (coarsePitch + fineTune + pitchOffset + vintageOffset + drift - noteA4) / semitonesPerOctave;
}

oscillatorLanes::Mix Oscillator::currentMix() const noexcept
{
    // Reads level, so it must come after updateFrequency for the same sample or block.
    return { level, triangleGain, sawOn ? 1.0f : 0.0f, pulseOn ? 1.0f : 0.0f, triangleOn ? 1.0f : 0.0f, pulseOn };
}

bool Oscillator::beginHeldBlock (int startSample, int numSamples, oscillatorLanes::Run& run) noexcept
{
    const bool frequencyWheel = wheelMod != nullptr && (oscillatorIndex == 0 ? wheelMod->frequency1 : wheelMod->frequency2);
    const bool widthWheel = wheelMod != nullptr && (oscillatorIndex == 0 ? wheelMod->pulseWidth1 : wheelMod->pulseWidth2);
    const bool synced = sync && syncSource != nullptr && *syncSource != nullptr;
    const bool pitchMoves = (polyModSource != nullptr && polyModSource->frequency1) || frequencyWheel;
    // With the pulse off the width is a constant 0.5, so width modulation does not rule out a held
    // block.
    const bool widthMoves = pulseOn && ((polyModSource != nullptr && polyModSource->pulseWidth1) || widthWheel);

    // Every test comes before the first write to a member, so generateBlock can still take the
    // per-sample path from an untouched state.
    if (! blockFits (startSample, numSamples) || synced || pitchMoves || widthMoves)
        return false;

    pitchModulation = 0.0f;
    updateFrequency (computeBlockPitch());

    // No width modulation is active here, so the first sample's width stands for the whole block.
    const auto width = computePulseWidth (startSample);
    effectivePulseWidth = width;

    // The run points into this oscillator: the lanes advance wave in place and write straight to
    // its buffers. It must not be used after prepare has replaced them.
    run.state = &wave;
    run.increment = phaseIncrement;
    run.width = width;
    run.frequency = frequency;
    run.mix = currentMix();
    run.output = outputBuffer.get() + startSample;
    run.modulation = modulationBuffer.get() + startSample;
    run.records = recordsPhase ? phaseRecord.get() + startSample : nullptr;
    return true;
}

void Oscillator::generateBlock (int startSample, int numSamples) noexcept
{
    if (oscillatorLanes::Run run; beginHeldBlock (startSample, numSamples, run))
    {
        oscillatorLanes::generateScalar (run, numSamples);
        return;
    }

    // beginHeldBlock also refuses a range that does not fit, so its false alone does not permit
    // writing.
    if (! blockFits (startSample, numSamples))
        return;

    const auto pitchInOctaves = computeBlockPitch();
    const bool frequencyWheel = wheelMod != nullptr && (oscillatorIndex == 0 ? wheelMod->frequency1 : wheelMod->frequency2);
    const bool synced = sync && syncSource != nullptr && *syncSource != nullptr;
    const bool polyModPitchOn = polyModSource != nullptr && polyModSource->frequency1;
    const bool pitchMoves = polyModPitchOn || frequencyWheel;

    // Without per-sample pitch modulation the frequency and level hold for the whole block.
    if (! pitchMoves)
    {
        pitchModulation = 0.0f;
        updateFrequency (pitchInOctaves);
    }

    const auto modulatePitch = [&] (int n)
    {
        float polyModPitch = 0.0f;

        // Only oscillator 2's share is limited, to 1.25 octaves either way; the envelope's share
        // is added in full.
        if (polyModPitchOn)
            polyModPitch =
                polyModSource->filterEnvelopeAmount * polyModSource->envelopeAt (n) * PolyModSource::frequencyEnvelopeScale
                + juce::jlimit (-polyModPitchLimit, polyModPitchLimit,
                                polyModSource->oscillator2Amount * polyModSource->oscillator2At (n)
                                    * PolyModSource::frequencyOscillatorScale);

        const auto wheelPitch = frequencyWheel ? wheelMod->nextTerm (WheelMod::frequencyDepth, n) : 0.0f;
        pitchModulation = polyModPitch + wheelPitch;
        updateFrequency (pitchModulation + pitchInOctaves);
    };

    auto* records = phaseRecord.get();
    auto* out = outputBuffer.get();
    auto* modulation = modulationBuffer.get();

    for (int n = startSample; n < startSample + numSamples; ++n)
    {
        if (pitchMoves)
            modulatePitch (n);

        const auto width = computePulseWidth (n);
        effectivePulseWidth = width;

        if (synced)
        {
            generateSynced (n, phaseIncrement, width);
        }
        else
        {
            // Recorded before step advances the phase, so the synced oscillator sees where this
            // sample began. The synced branch writes no record.
            if (recordsPhase)
                records[n] = { wave.phase, frequency };

            step (wave, phaseIncrement, width);
        }

        // Built anew for each sample, because pitch modulation changes the level along with the
        // frequency.
        const auto mix = currentMix();
        out[n] = mix.output (wave.sawValue, wave.pulseValue, wave.triangleValue);
        modulation[n] = mix.modulation (wave.sawValue, wave.pulseValue, wave.triangleValue, width);
    }
}

void Oscillator::updateFrequency (float pitch) noexcept
{
    // A held note asks for the same pitch block after block.
    if (pitch == frequencyInputs.pitch && referenceTuning == frequencyInputs.tuning
        && inverseSampleRate == frequencyInputs.inverseRate)
        return;

    // The stored pitch starts as NaN, which equals nothing, so the first call always gets this
    // far.
    frequencyInputs = { pitch, referenceTuning, inverseSampleRate };
    // Limited before the increment and the level are derived, so all three agree. At the 11500 Hz
    // limit the index is about 65535; 440 Hz gives 2507.
    frequency = std::min (maximumFrequency, referenceTuning * kelvra::Maths::fastPow2 (pitch));
    phaseIncrement = frequency * inverseSampleRate;

    const auto levelIndex = std::min (levelTableSize - 1, static_cast<int> (frequency * levelIndexScale));
    level = levelTable[static_cast<size_t> (std::max (0, levelIndex))];
}

void Oscillator::generateSynced (int sample, float dt, float width) noexcept
{
    // Reads the master's record at the same sample index, so both oscillators must work on the
    // same range of the block.
    const auto& master = (*syncSource)[static_cast<size_t> (sample)];
    masterPhase = master.phase;
    masterFrequency = master.frequency;

    // A master that has not run yet has no frequency; follow it as if in unison.
    SyncGeometry geometry {};
    geometry.ratio = masterFrequency > 0.0f ? frequency / masterFrequency : 1.0f;
    geometry.wholeCycles = static_cast<int> (geometry.ratio);
    geometry.fraction = geometry.ratio - static_cast<float> (geometry.wholeCycles);

    const auto q = masterPhase;
    const auto p = geometry.phaseAt (q);
    // The phase follows from the master's and is not accumulated, so it restarts whenever the
    // master does. Storing it lets step carry on from here once sync is off.
    wave.phase = p;
    wave.sawValue = bipolar (p) - geometry.correction (p, geometry.cycleAt (q), dt);

    // The pulse is the difference of two saws. The second lags by width slave cycles, which is
    // width / ratio in master phase: with ratio 1.5, q = 0.8 and width 0.3, q2 is 0.6. Shifting
    // the master phase makes the lagging saw meet the reset too.
    const auto q2 = wrapNegative (q - width / geometry.ratio);
    const auto p2 = geometry.phaseAt (q2);
    wave.shiftedPhase = p2;
    wave.shiftedSawValue = bipolar (p2) - geometry.correction (p2, geometry.cycleAt (q2), dt);
    wave.pulseValue = wave.sawValue - wave.shiftedSawValue;

    // Half a slave cycle ahead gives a square wave, whatever the pulse width is.
    const auto q3 = wrapAboveOne (q + 0.5f / geometry.ratio);
    const auto p3 = geometry.phaseAt (q3);
    const auto square = wave.sawValue - (bipolar (p3) - geometry.correction (p3, geometry.cycleAt (q3), dt));
    // A leaky integrator turns the square into a triangle: each sample adds dt of the square and
    // keeps 1 - dt of the previous value.
    wave.triangleValue = square * dt + (1.0f - dt) * wave.triangleState;
    wave.triangleState = wave.triangleValue;
}
} // namespace torvane::dsp
