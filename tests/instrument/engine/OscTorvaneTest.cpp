/*
 * Plays oscillators in blocks and compares measured pitch, spectrum and level with values worked
 * out from formulas. Each test prepares an oscillator, writes its public fields, renders at least
 * one block and only then reads back the frequency or level, since those reflect the last block
 * generated. Several tests go on changing fields on a running oscillator, so later renders
 * continue from the phase the earlier ones left. Expected pitches include the drift of the chosen
 * oscillator and voice, and a sync master is rendered before its slave in each block.
 */
#include <dsp/DawSyncHandler.h>
#include <engine/OscTorvane.h>
#include <engine/PolyModSource.h>
#include <engine/Vintage.h>
#include <engine/WheelMod.h>

#include "support/AllocationCounter.h"
#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using torvane::dsp::Oscillator;
using namespace torvane::test;

// Serves both as the size given to prepare and as the render step, so a render never asks for more
// than was prepared. The modulation source buffers below are sized by it too.
constexpr int blockSize = 32;

/** Renders an oscillator (and, first, its sync master if given) block by block, as the voice does. */
std::vector<float> render (Oscillator& oscillator, int total, Oscillator* master = nullptr, bool modulation = false)
{
    std::vector<float> result;
    result.reserve (static_cast<size_t> (total));

    for (int done = 0; done < total; done += blockSize)
    {
        // The last block may be short: 44100 samples make 1378 full blocks and one of 4.
        const auto n = std::min (blockSize, total - done);

        // The slave reads the master's phase record for the same block, so the master has to fill
        // it first.
        if (master != nullptr)
            master->generateBlock (0, n);

        oscillator.generateBlock (0, n);
        // Each block starts again at index 0 of the oscillator's buffers, so the samples are
        // copied out before the next block overwrites them.
        const auto* source = modulation ? oscillator.modulationBuffer.get() : oscillator.outputBuffer.get();
        result.insert (result.end(), source, source + n);
    }

    return result;
}

/** Half a cent: the fast power of two behind the pitch is off by up to a third of a cent, the drift
    being tested is a few cents. */
constexpr double pitchTolerance = 2.9e-4;

double driftedFrequency (double note, float driftSemitones)
{
    // Note 69 is 440 Hz and drift adds in semitones, before the exponent. Note 45 without drift
    // gives 440 x 2^-2 = 110 Hz.
    return 440.0 * std::pow (2.0, (note - 69.0 + driftSemitones) / 12.0);
}

struct PitchCase
{
    float sampleRate;
    // Index into the ten-voice spread; it selects the drift entry, so the cases below use
    // different voices to reach different entries.
    int voice;
    float note;
};

class OscillatorPitch : public testing::TestWithParam<PitchCase>
{
};

TEST_P (OscillatorPitch, SawPlaysTheNoteWithTheVoiceDrift)
{
    const auto [rate, voice, note] = GetParam();

    for (int index : { 0, 1 })
    {
        Oscillator oscillator (index, voice);
        oscillator.prepare (rate, blockSize);
        oscillator.sawOn = true;
        oscillator.notePitch = note;

        // The two oscillators have separate drift tables, so the same voice number is expected to
        // give a different entry for each.
        const auto drift = (index == 0 ? Oscillator::osc1DriftValues : Oscillator::osc2DriftValues)[static_cast<size_t> (voice)];
        const auto expected = driftedFrequency (note, drift);
        const auto samples = render (oscillator, static_cast<int> (rate));
        EXPECT_NEAR (pitchByZeroCrossings (samples.data(), static_cast<int> (samples.size()), rate), expected,
                     expected * pitchTolerance)
            << "oscillator " << index + 1;
        // Checking the reported frequency as well as the measured one tells a wrong pitch
        // calculation from a fault in the rendered wave.
        EXPECT_NEAR (oscillator.getFrequency(), expected, expected * pitchTolerance);
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique,
// hence the casts that drop the decimal point. The first case becomes 44100Hz_voice0_note69.
std::string pitchCaseName (const testing::TestParamInfo<PitchCase>& info)
{
    return std::to_string (static_cast<int> (info.param.sampleRate)) + "Hz_voice" + std::to_string (info.param.voice) + "_note"
        + std::to_string (static_cast<int> (info.param.note));
}

INSTANTIATE_TEST_SUITE_P (RatesVoicesNotes, OscillatorPitch,
                          testing::Values (PitchCase { 44100.0f, 0, 69.0f }, PitchCase { 48000.0f, 3, 45.0f },
                                           PitchCase { 96000.0f, 6, 93.0f }, PitchCase { 44100.0f, 9, 30.0f }),
                          pitchCaseName);

TEST (Oscillator, SawHarmonicsFallAsOneOverN)
{
    for (const auto rate : { 44100.0f, 96000.0f })
    {
        Oscillator oscillator (0, 0);
        oscillator.prepare (rate, blockSize);
        oscillator.sawOn = true;
        oscillator.notePitch = 45.0f; // about 110 Hz

        const auto samples = render (oscillator, static_cast<int> (rate));
        const auto n = static_cast<int> (samples.size());
        // Taken from the oscillator rather than from the note, so the drift is already in it and
        // the harmonics are looked up where they really lie. The twelfth is near 1320 Hz, well
        // below half of either rate.
        const auto f0 = oscillator.getFrequency();
        const auto fundamental = toneAmplitude (samples.data(), n, f0, rate);

        // An ideal saw from -1 to 1 has harmonics of 2 / (pi n), scaled here by the level at this pitch.
        EXPECT_NEAR (fundamental, oscillator.getLevel() * 2.0 / juce::MathConstants<double>::pi, 0.01);

        for (int harmonic = 2; harmonic <= 12; ++harmonic)
            EXPECT_NEAR (toDecibels (toneAmplitude (samples.data(), n, f0 * harmonic, rate) / fundamental),
                         toDecibels (1.0 / harmonic), 0.5)
                << "harmonic " << harmonic << " at " << rate;
    }
}

TEST (Oscillator, SawStaysBandLimitedNearTheTop)
{
    // Without step correction a 3.5 kHz saw at 44.1 kHz folds strong harmonics back below the fundamental.
    Oscillator oscillator (0, 0);
    oscillator.prepare (44100.0f, blockSize);
    oscillator.sawOn = true;
    // About 3520 Hz. The twelfth harmonic, 42240 Hz, would fold to 44100 - 42240 = 1860 Hz, inside
    // the band measured below.
    oscillator.notePitch = 105.0f;

    const auto samples = render (oscillator, 44100);
    const auto total = bandEnergy (samples.data(), 32768, 44100.0, 0.0, 22050.0);
    // Starts at 20 Hz to leave out any constant offset and stops at 0.8 of the fundamental so that
    // its own skirt is not counted as folded energy.
    const auto belowFundamental = bandEnergy (samples.data(), 32768, 44100.0, 20.0, oscillator.getFrequency() * 0.8);
    // The root turns an energy ratio into an amplitude ratio; -30 dB means less than a thousandth
    // of the energy.
    EXPECT_LT (toDecibels (std::sqrt (belowFundamental / total)), -30.0);
}

TEST (Oscillator, PulseWidthEnds)
{
    for (const auto width : { 0.0f, 1.0f })
    {
        Oscillator oscillator (1, 2);
        oscillator.prepare (48000.0f, blockSize);
        oscillator.pulseOn = true;
        oscillator.notePitch = 57.0f;
        // Written straight to the field, bypassing pulseWidthRange, so the exact ends are reached:
        // a pulse that never switches must come out silent, not as a constant level.
        oscillator.pulseWidth = width;

        const auto samples = render (oscillator, 4800);
        EXPECT_LT (peakAbsolute (samples.data(), 4800), 1e-6) << "width " << width;
    }

    // The per-voice range keeps the ends audible, and a width of one half gives a square: odd harmonics only.
    Oscillator oscillator (0, 4);
    oscillator.prepare (48000.0f, blockSize);
    oscillator.pulseOn = true;
    oscillator.notePitch = 57.0f;
    EXPECT_FLOAT_EQ (oscillator.pulseWidthRange.getStart(), 0.001f);
    EXPECT_FLOAT_EQ (oscillator.pulseWidthRange.getEnd(), 0.987f);

    oscillator.pulseWidth = 0.5f;
    const auto square = render (oscillator, 48000);
    const auto f0 = oscillator.getFrequency();
    const auto first = toneAmplitude (square.data(), 48000, f0, 48000.0);
    // Harmonic n of a pulse of width w is proportional to sin(pi n w) / n. At w = 0.5 the second
    // vanishes and the third is a third of the first.
    EXPECT_LT (toneAmplitude (square.data(), 48000, 2.0 * f0, 48000.0) / first, 0.01);
    EXPECT_NEAR (toneAmplitude (square.data(), 48000, 3.0 * f0, 48000.0) / first, 1.0 / 3.0, 0.02);

    // Narrow pulses: the modulation output is 2 during the pulse, 0 otherwise.
    oscillator.pulseWidth = oscillator.pulseWidthRange.getEnd();
    const auto modulation = render (oscillator, 48000, nullptr, true);
    // With values of 2 and 0 the mean is twice the width, here 1.974, so it measures the width
    // actually played.
    EXPECT_NEAR (mean (modulation.data(), 48000), 2.0 * 0.987, 0.01);
}

TEST (Oscillator, FrequencyLimitAndSilentSwitches)
{
    Oscillator oscillator (0, 0);
    oscillator.prepare (48000.0f, blockSize);
    oscillator.sawOn = true;
    // Would be about 26.6 kHz, above half the sample rate. The frequency stops at the maximum and
    // the level falls to exactly 0.
    oscillator.notePitch = 140.0f;
    auto samples = render (oscillator, 480);
    EXPECT_FLOAT_EQ (oscillator.getFrequency(), Oscillator::maximumFrequency);
    EXPECT_EQ (oscillator.getLevel(), 0.0f);
    EXPECT_EQ (peakAbsolute (samples.data(), 480), 0.0);

    // Back at an audible pitch, so the silence that follows can only come from having no waveform
    // switched on. Both output buffers must show it.
    oscillator.notePitch = 69.0f;
    oscillator.sawOn = false;
    samples = render (oscillator, 480);
    EXPECT_EQ (peakAbsolute (samples.data(), 480), 0.0);
    samples = render (oscillator, 480, nullptr, true);
    EXPECT_EQ (peakAbsolute (samples.data(), 480), 0.0);
}

TEST (Oscillator, UntrackedAndLowFrequencyRanges)
{
    struct Case
    {
        bool lowFrequency;
        float knob;
        double semitonesFromA4; // before drift
    };

    // Low-frequency mode spans about 0.55 Hz to 43.7 Hz; its slope changes between steps 47 and 48.
    for (const auto& c : { Case { true, 0.0f, -47.0 - 69.0 }, Case { true, 1.0f, -79.0 + 108.0 - 69.0 },
                           Case { true, 47.0f / 107.0f, -79.0 + 48.0 - 69.0 }, Case { true, 48.0f / 107.0f, -79.0 + 49.0 - 69.0 },
                           Case { false, 0.0f, 13.0 - 69.0 }, Case { false, 1.0f, 120.0 - 69.0 } })
    {
        Oscillator oscillator (1, 0);
        oscillator.prepare (48000.0f, blockSize);
        oscillator.keyboardTracking = false;
        oscillator.lowFrequency = c.lowFrequency;
        oscillator.frequencyKnob = c.knob;
        oscillator.triangleOn = true;
        // The samples are not needed; one block is enough to bring the frequency up to date.
        render (oscillator, blockSize);

        const auto expected = driftedFrequency (69.0 + c.semitonesFromA4, Oscillator::osc2DriftValues[0]);
        EXPECT_NEAR (oscillator.getFrequency(), expected, expected * pitchTolerance) << c.lowFrequency << " " << c.knob;
    }
}

TEST (Oscillator, TrackedKnobSpansTwoOctavesEachWay)
{
    // The knob's middle leaves the note alone: note 60 becomes 36 at 0 and 84 at 1. No waveform is
    // switched on, as the frequency is worked out regardless.
    for (const auto& [knob, semitones] : { std::pair { 0.0f, -24.0 }, std::pair { 0.5f, 0.0 }, std::pair { 1.0f, 24.0 } })
    {
        Oscillator oscillator (0, 1);
        oscillator.prepare (44100.0f, blockSize);
        oscillator.notePitch = 60.0f;
        oscillator.frequencyKnob = knob;
        render (oscillator, blockSize);
        const auto expected = driftedFrequency (60.0 + semitones, Oscillator::osc1DriftValues[1]);
        EXPECT_NEAR (oscillator.getFrequency(), expected, expected * pitchTolerance);
    }
}

TEST (Oscillator, HardSyncLocksTheSlaveToTheMasterPeriod)
{
    constexpr float rate = 48000.0f;
    Oscillator master (1, 0), slave (0, 0);
    master.prepare (rate, blockSize);
    slave.prepare (rate, blockSize);
    master.notePitch = 45.0f;
    master.triangleOn = true;
    slave.sawOn = true;
    // Adds about 15.86 semitones for a ratio of 2.5, halfway between two master harmonics, so the
    // slave's own pitch cannot be mistaken for one of them.
    slave.notePitch = 45.0f + 12.0f * std::log2 (2.5f);
    slave.syncSource = &master.phaseRecord;

    // The sync source is already connected here; the slave runs free until its sync switch is set.
    const auto free = render (slave, 48000, &master);
    slave.sync = true;
    const auto synced = render (slave, 48000, &master);

    const auto fm = master.getFrequency();
    const auto fs = slave.getFrequency();
    // If drift moved the ratio towards a whole number, the tone checks below would prove nothing,
    // so the test stops here. The slave reports its own pitch even while synced.
    ASSERT_NEAR (fs / fm, 2.5, 0.02);

    // Free, the slave sounds its own pitch; synced, only harmonics of the master remain.
    EXPECT_GT (toneAmplitude (free.data(), 48000, fs, rate), 0.3);
    EXPECT_LT (toneAmplitude (synced.data(), 48000, fs, rate), 0.03);
    EXPECT_GT (toneAmplitude (synced.data(), 48000, 2.0 * fm, rate), 0.1);
    EXPECT_GT (toneAmplitude (synced.data(), 48000, 3.0 * fm, rate), 0.1);
}

TEST (Oscillator, PolyModAndVintageMovePitch)
{
    torvane::dsp::PolyModSource polyMod;
    // The source keeps plain pointers to these vectors, so they must outlive the renders and not
    // be resized. The later fill changes the values in place.
    std::vector<float> envelope (blockSize, 1.0f), osc2 (blockSize, 0.0f);
    polyMod.envelopeBuffer = envelope.data();
    polyMod.oscillator2Buffer = osc2.data();
    polyMod.filterEnvelopeAmount = 0.5f;
    polyMod.frequency1 = true;

    Oscillator oscillator (0, 9);
    oscillator.prepare (48000.0f, blockSize);
    oscillator.polyModSource = &polyMod;
    oscillator.notePitch = 33.0f;
    render (oscillator, blockSize);
    const auto base = driftedFrequency (33.0, Oscillator::osc1DriftValues[9]);
    // Envelope 1 x amount 0.5 x 2.675 gives 1.3375 octaves, a factor of about 2.53.
    EXPECT_NEAR (oscillator.getFrequency(), base * std::pow (2.0, 0.5 * 2.675), base * pitchTolerance);

    // The oscillator-2 term is limited to +-1.25 octaves.
    polyMod.filterEnvelopeAmount = 0.0f;
    polyMod.oscillator2Amount = 1.0f;
    // At full amount a value of 4 lies far beyond the limit, so the result must stop at 1.25
    // octaves, a factor of about 2.38.
    std::fill (osc2.begin(), osc2.end(), 4.0f);
    render (oscillator, blockSize);
    EXPECT_NEAR (oscillator.getFrequency(), base * std::pow (2.0, 1.25), base * pitchTolerance);

    // Full vintage, voice 9 unstacked: 1 x 0.6 x 0.5 = 0.3 semitones.
    polyMod.frequency1 = false;
    torvane::dsp::Vintage vintage;
    vintage.amount = 127.0f;
    oscillator.vintage = &vintage;
    render (oscillator, blockSize);
    EXPECT_NEAR (oscillator.getFrequency(), driftedFrequency (33.3, Oscillator::osc1DriftValues[9]), base * pitchTolerance);
}

TEST (Oscillator, WheelModulationBendsWithTheLfo)
{
    torvane::dsp::DawSyncHandler handler;
    torvane::dsp::WheelMod wheel (handler);
    wheel.lfo.prepare (48000.0f, blockSize);
    wheel.lfo.setSquare (true);
    wheel.lfo.setRate (0.0f, true);

    for (int i = 0; i < 20; ++i)
        wheel.lfo.process (blockSize); // the square settles at 2 for the first half of its slow cycle

    wheel.modWheelAmount = 1.0f;
    // The destination for oscillator index 1; frequency1 would leave this one unbent.
    wheel.frequency2 = true;

    Oscillator oscillator (1, 0);
    oscillator.prepare (48000.0f, blockSize);
    oscillator.wheelMod = &wheel;
    oscillator.notePitch = 57.0f;
    render (oscillator, blockSize);

    // LFO only (source mix 0): 2 x 1.333 octaves x (0.5 x wheel)^2.
    const auto base = driftedFrequency (57.0, Oscillator::osc2DriftValues[0]);
    // 2 x 1.333 x 0.25 is 0.6665 octaves, taking about 220 Hz to 349 Hz before drift. The
    // tolerance is wider than pitchTolerance.
    EXPECT_NEAR (oscillator.getFrequency(), base * std::pow (2.0, 2.0 * 1.333 * 0.25), base * 1e-3);
}

TEST (Oscillator, GeneratingAllocatesNothing)
{
    Oscillator master (1, 0), slave (0, 0);
    master.prepare (44100.0f, blockSize);
    slave.prepare (44100.0f, blockSize);
    master.sawOn = slave.pulseOn = master.triangleOn = true;
    slave.sync = true;
    slave.syncSource = &master.phaseRecord;

    // Created after prepare and the wiring, so that only allocations made while generating are
    // counted. The loop holds nothing but the two generate calls for the same reason.
    ScopedAllocationCounter counter;

    for (int block = 0; block < 100; ++block)
    {
        master.generateBlock (0, blockSize);
        slave.generateBlock (0, blockSize);
    }

    EXPECT_EQ (counter.getCount(), 0u);
}
} // namespace
