#include "OscTorvane.h"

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
    constexpr float noteA4 = 69.0f;
    constexpr float semitonesPerOctave = 12.0f;
    constexpr float trackedBase = 12.0f;
    constexpr float lowFrequencyBase = -79.0f;
    constexpr float trackedOffset = 36.0f;
    constexpr float knobSpanSemitones = 96.0f;
    constexpr float untrackedKnobSteps = 107.0f;
    constexpr int lowFrequencyLastSlowStep = 47;
    constexpr int lowFrequencySlopeNumerator = 3617;
    constexpr int lowFrequencySlopeDenominator = 10000;
    constexpr int lowFrequencyStepOffset = 32;
    constexpr float polyModPitchLimit = 1.25f;
    constexpr int levelTableSize = kelvra::Wavetables::tableSize;

    /** Band-limited step correction for a phase t in 0..1 at increment dt. */
    inline float polyBlep (float t, float dt) noexcept
    {
        if (t < dt)
        {
            const auto u = t / dt;
            return 2.0f * u - u * u - 1.0f;
        }

        if (t > 1.0f - dt)
        {
            const auto u = (t - 1.0f) / dt;
            return u * u + 2.0f * u + 1.0f;
        }

        return 0.0f;
    }

    inline float bipolar (float phase) noexcept
    {
        return 2.0f * phase - 1.0f;
    }

    /** Into [0, 1): one added 1 for every whole cycle below 0. */
    inline float wrapNegative (float q) noexcept
    {
        return q < 0.0f ? q - std::floor (q) : q;
    }

    /** Into (0, 1]: one subtracted 1 for every whole cycle above 1, so exactly 1 stays 1. */
    inline float wrapAboveOne (float q) noexcept
    {
        if (q <= 1.0f)
            return q;

        q -= std::floor (q);
        return q == 0.0f ? 1.0f : q;
    }

    /** The free-running waveforms' state: one step makes the saw, the saw half a width later, their
        pulse and the integrated triangle, and advances the phase. */
    struct FreeRunning
    {
        float phase, shiftedPhase, sawValue, shiftedSawValue, pulseValue, triangleValue, triangleState;

        void step (float dt, float width) noexcept
        {
            const auto p = phase;
            sawValue = bipolar (p) - polyBlep (p, dt);

            const auto p2 = wrapNegative (p - width);
            shiftedPhase = p2;
            shiftedSawValue = bipolar (p2) - polyBlep (p2, dt);
            pulseValue = sawValue - shiftedSawValue;

            // A square from two saws half a cycle apart, integrated into the triangle.
            const auto p3 = wrapAboveOne (p + 0.5f);
            const auto square = sawValue - (bipolar (p3) - polyBlep (p3, dt));
            triangleValue = square * dt + (1.0f - dt) * triangleState;
            triangleState = triangleValue;

            phase = wrapAboveOne (p + dt);
        }
    };

    /** The switched waveforms' sum for the output and for poly-mod. */
    struct WaveMix
    {
        float level, triangleGain, sawSwitch, pulseSwitch, triangleSwitch;
        bool pulseOn;

        void write (float saw, float pulse, float triangle, float width, float& out, float& modulation) const noexcept
        {
            out = level * (saw * sawSwitch + pulse * pulseSwitch + triangle * triangleGain * triangleSwitch);
            modulation =
                triangle * triangleGain * triangleSwitch + (saw + 1.0f) * sawSwitch + (pulseOn ? 2.0f * width - pulse : 0.0f);
        }
    };

    /** Slave-cycle geometry of a synced oscillator for one master frequency. */
    struct SyncGeometry
    {
        float ratio; // slave frequency / master frequency
        int wholeCycles; // ratio truncated
        float fraction; // the last, partial slave cycle

        /** Slave phase at master phase q, in (0, 1]. */
        float phaseAt (float q) const noexcept { return wrapAboveOne (q * ratio); }

        int cycleAt (float q) const noexcept { return static_cast<int> (q * ratio); }

        /** Step correction that knows the master's reset: the first slave cycle after a reset starts from a
        step scaled by the partial cycle, and the last cycle ends at the reset. */
        float correction (float t, int cycle, float dt) const noexcept
        {
            if (t < dt)
            {
                const auto u = t / dt;
                return (2.0f * u - u * u - 1.0f) * (cycle == 0 ? fraction : 1.0f);
            }

            const auto a = wholeCycles == cycle ? fraction : 1.0f;
            const auto b = wholeCycles > 0 ? a : fraction;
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
    static const bool wavetablesInitialised = []
    {
        wavetables.generateAll();
        return true;
    }();

    juce::ignoreUnused (wavetablesInitialised);
}

Oscillator::Oscillator (int oscIndex, int voiceIndexToUse)
    : oscillatorIndex (oscIndex == 0 ? 0 : 1),
      voiceIndex (juce::jlimit (0, numVoices - 1, voiceIndexToUse)),
      levelTable (std::make_unique<float[]> (levelTableSize))
{
    const auto index = static_cast<size_t> (voiceIndex);
    drift = (oscillatorIndex == 0 ? osc1DriftValues : osc2DriftValues)[index];
    pulseWidthRange = { pwRangeMinValues[index], pwRangeMaxValues[index] };

    initialiseWavetablesOnce();
}

void Oscillator::prepare (float newSampleRate, int newMaxBlockSize)
{
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0f / newSampleRate;

    const auto* halfSine = wavetables.getHalfSine();

    for (int k = 0; k < levelTableSize; ++k)
        levelTable[static_cast<size_t> (k)] = 1.0f - halfSine[k];

    phase = 0.0f;
    shiftedPhase = 0.0f;
    sawValue = 0.0f;
    shiftedSawValue = 0.0f;
    pulseValue = 0.0f;
    phase = kelvra::random::getFloat();

    maxBlockSize = std::max (0, newMaxBlockSize);
    const auto size = static_cast<size_t> (maxBlockSize);
    outputBuffer = std::make_unique<float[]> (size);
    modulationBuffer = std::make_unique<float[]> (size);
    phaseRecord = std::make_unique<PhaseRecord[]> (size);
}

float Oscillator::computeCoarsePitch() const noexcept
{
    const auto base = lowFrequency ? lowFrequencyBase : trackedBase;

    if (keyboardTracking)
        return base - trackedOffset + notePitch + (lowFrequency ? 1.0f : 0.0f)
            + 0.5f * std::min (knobSpanSemitones, knobSpanSemitones * frequencyKnob);

    // Nearest step, ties to even (the default rounding mode).
    const auto step = static_cast<int> (std::nearbyint (untrackedKnobSteps * frequencyKnob));
    int shifted;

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
    if (! pulseOn)
        return 0.5f;

    auto w = pulseWidth;

    if (polyModSource != nullptr && polyModSource->pulseWidth1)
        w -= polyModSource->envelopeAt (sample) * polyModSource->filterEnvelopeAmount * PolyModSource::pulseWidthEnvelopeScale
            + polyModSource->oscillator2At (sample) * polyModSource->oscillator2Amount * PolyModSource::pulseWidthOscillatorScale;

    if (wheelMod != nullptr && (oscillatorIndex == 0 ? wheelMod->pulseWidth1 : wheelMod->pulseWidth2))
        w += wheelMod->nextTerm (WheelMod::pulseWidthDepth, sample);

    return w < 0.0f ? 0.0f : std::min (1.0f, w);
}

void Oscillator::generateBlock (int startSample, int numSamples) noexcept
{
    if (numSamples < 1 || outputBuffer == nullptr || startSample < 0 || startSample + numSamples > maxBlockSize)
        return;

    const auto vintageOffset = computeVintageOffset();
    const auto coarsePitch = computeCoarsePitch();
    const auto pitchInOctaves = (coarsePitch + fineTune + pitchOffset + vintageOffset + drift - noteA4) / semitonesPerOctave;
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

    const auto switches = [this]
    { return WaveMix { level, triangleGain, sawOn ? 1.0f : 0.0f, pulseOn ? 1.0f : 0.0f, triangleOn ? 1.0f : 0.0f, pulseOn }; };

    auto* records = phaseRecord.get();
    auto* out = outputBuffer.get();
    auto* modulation = modulationBuffer.get();

    if (synced)
    {
        for (int n = startSample; n < startSample + numSamples; ++n)
        {
            if (pitchMoves)
                modulatePitch (n);

            const auto width = computePulseWidth (n);
            effectivePulseWidth = width;
            generateSynced (n, phaseIncrement, width);
            switches().write (sawValue, pulseValue, triangleValue, width, out[n], modulation[n]);
        }

        return;
    }

    // Free running, the state stays in registers through the loop rather than going through memory
    // beside the buffers each sample.
    FreeRunning state { phase, shiftedPhase, sawValue, shiftedSawValue, pulseValue, triangleValue, triangleState };
    const bool widthMoves = pulseOn
        && ((polyModSource != nullptr && polyModSource->pulseWidth1)
            || (wheelMod != nullptr && (oscillatorIndex == 0 ? wheelMod->pulseWidth1 : wheelMod->pulseWidth2)));

    if (pitchMoves || widthMoves)
    {
        for (int n = startSample; n < startSample + numSamples; ++n)
        {
            if (pitchMoves)
                modulatePitch (n);

            const auto width = computePulseWidth (n);
            effectivePulseWidth = width;
            records[n] = { state.phase, frequency };
            state.step (phaseIncrement, width);
            switches().write (state.sawValue, state.pulseValue, state.triangleValue, width, out[n], modulation[n]);
        }
    }
    else
    {
        // Pitch and width hold for the block.
        const auto width = computePulseWidth (startSample);
        effectivePulseWidth = width;
        const auto mix = switches();
        const auto dt = phaseIncrement;
        const auto f = frequency;

        for (int n = startSample; n < startSample + numSamples; ++n)
        {
            records[n] = { state.phase, f };
            state.step (dt, width);
            mix.write (state.sawValue, state.pulseValue, state.triangleValue, width, out[n], modulation[n]);
        }
    }

    phase = state.phase;
    shiftedPhase = state.shiftedPhase;
    sawValue = state.sawValue;
    shiftedSawValue = state.shiftedSawValue;
    pulseValue = state.pulseValue;
    triangleValue = state.triangleValue;
    triangleState = state.triangleState;
}

void Oscillator::updateFrequency (float pitch) noexcept
{
    frequency = std::min (maximumFrequency, referenceTuning * kelvra::Maths::fastPow2 (pitch));
    phaseIncrement = frequency * inverseSampleRate;

    const auto levelIndex = std::min (levelTableSize - 1, static_cast<int> (frequency * levelIndexScale));
    level = levelTable[static_cast<size_t> (std::max (0, levelIndex))];
}

void Oscillator::generateSynced (int sample, float dt, float width) noexcept
{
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
    phase = p;
    sawValue = bipolar (p) - geometry.correction (p, geometry.cycleAt (q), dt);

    const auto q2 = wrapNegative (q - width / geometry.ratio);
    const auto p2 = geometry.phaseAt (q2);
    shiftedPhase = p2;
    shiftedSawValue = bipolar (p2) - geometry.correction (p2, geometry.cycleAt (q2), dt);
    pulseValue = sawValue - shiftedSawValue;

    const auto q3 = wrapAboveOne (q + 0.5f / geometry.ratio);
    const auto p3 = geometry.phaseAt (q3);
    const auto square = sawValue - (bipolar (p3) - geometry.correction (p3, geometry.cycleAt (q3), dt));
    triangleValue = square * dt + (1.0f - dt) * triangleState;
    triangleState = triangleValue;
}
} // namespace torvane::dsp
