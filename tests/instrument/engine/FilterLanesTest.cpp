#include <engine/FilterLanes.h>
#include <engine/PolyModSource.h>
#include <engine/PrewarpGain.h>
#include <engine/Rev12Vcf.h>
#include <engine/Rev3Vcf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace torvane::dsp
{
namespace
{
    /** Every path does the same float operations in the same order (no fused multiply-add), so they
        agree to the bit: compared as bit patterns, so even a zero's sign counts. */
    ::testing::AssertionResult sameBits (float expected, float actual)
    {
        if (std::memcmp (&expected, &actual, sizeof (float)) == 0)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << std::hexfloat << expected << " vs " << actual;
    }

    constexpr int baseSamples = 48;

    template <typename State, typename Coefficients>
    struct Voice
    {
        State state;
        Oversampler::State oversampler;
        std::vector<Coefficients> coefficients = std::vector<Coefficients> (baseSamples);
        std::vector<float> samples = std::vector<float> (baseSamples); // filtered in place
        int heldFrom = std::numeric_limits<int>::max();

        lanes::Run<State, Coefficients> run()
        {
            return { &state, &oversampler, coefficients.data(), samples.data(), samples.data(), heldFrom };
        }

        /** Some voices hold their coefficients from a sample on; the sets after it are poisoned, so a
            path that read them would give NaN. */
        void holdSomewhere (std::mt19937& random)
        {
            const auto choice = std::uniform_int_distribution<int> (-baseSamples, baseSamples - 1) (random);

            if (choice < 0)
                return;

            heldFrom = choice;
            Coefficients poison;
            auto* values = reinterpret_cast<float*> (&poison);
            std::fill (values, values + sizeof (poison) / sizeof (float), std::numeric_limits<float>::quiet_NaN());
            std::fill (coefficients.begin() + heldFrom + 1, coefficients.end(), poison);
        }
    };

    using Rev12Voice = Voice<lanes::Rev12State, lanes::Rev12Coefficients>;
    using Rev3Voice = Voice<lanes::Rev3State, lanes::Rev3Coefficients>;

    /** Oversampler state as a running signal leaves it, some of it small enough to be flushed. */
    void randomise (Oversampler::State& state, std::mt19937& random)
    {
        std::uniform_real_distribution<float> signedUnit (-1.0f, 1.0f);

        for (auto& value : state.values)
            value = signedUnit (random) * (signedUnit (random) > 0.8f ? 1.0e-9f : 1.0f);
    }

    /** Coefficients over their whole ranges (resonance to self-oscillation, drive,
   asymmetry) and loud input, so every saturating branch is taken. */
    void randomise (Rev12Voice& voice, std::mt19937& random)
    {
        std::uniform_real_distribution<float> unit (0.0f, 1.0f), signedUnit (-1.0f, 1.0f);

        for (auto& c : voice.coefficients)
        {
            c.inputGain = 0.1f + unit (random);
            c.drive = 0.07f + 0.6f * unit (random);
            c.k = 2.1f * unit (random);
            c.g = 0.95f * unit (random);
            c.h = 0.9f + 3.0f * unit (random);
            const auto asymmetry = 0.003f * unit (random);
            c.asymmetryUp = 1.0f + asymmetry;
            c.asymmetryDown = 1.0f - asymmetry;
            c.inverseDrive = 1.0f / c.drive;
            c.bias = 0.37f * unit (random);
            c.outputGain = 0.5f + 0.5f * unit (random);
        }

        for (auto& x : voice.samples)
            x = 20.0f * signedUnit (random);

        voice.state = { signedUnit (random), signedUnit (random), signedUnit (random), signedUnit (random), 0.1f, -0.1f };
        randomise (voice.oversampler, random);
    }

    void randomise (Rev3Voice& voice, std::mt19937& random)
    {
        std::uniform_real_distribution<float> unit (0.0f, 1.0f), signedUnit (-1.0f, 1.0f);

        for (auto& c : voice.coefficients)
        {
            for (auto& a : c.a)
                a = 0.5f * unit (random);
            c.k = 5.0f * unit (random);
            c.inputGainLevel = -0.138f * (0.5f + unit (random));
            c.inputGainDrive = 1.1f + 2.0f * unit (random);
            c.inverseDrive = 1.0f / (1.1f + 0.5f * unit (random));
            const auto asymmetry = 0.01f * unit (random);
            c.asymmetryUp = 1.0f + asymmetry;
            c.asymmetryDown = 1.0f - asymmetry;
        }

        for (auto& x : voice.samples)
            x = 20.0f * signedUnit (random);

        voice.state = { { signedUnit (random), signedUnit (random), signedUnit (random), signedUnit (random) }, 0.1f, -0.1f };
        randomise (voice.oversampler, random);
    }

    /** Runs a check with SSE2 lanes and, where the CPU has them, with AVX and AVX-512 lanes. */
    template <typename Check>
    void forEachLaneWidth (Check&& check)
    {
        using lanes::LaneSet;

        for (const auto set : { LaneSet::sse2, LaneSet::avx, LaneSet::avx512 })
        {
            if (! lanes::hasLanes (set))
                continue;

            SCOPED_TRACE (set == LaneSet::sse2 ? "SSE2 lanes" : set == LaneSet::avx ? "AVX lanes" : "AVX-512 lanes");
            lanes::useLanes (set);
            check();
        }

        lanes::useFastestLanes();
    }

    template <typename VoiceType>
    void expectScalarAndSideBySideAgree()
    {
        ASSERT_TRUE (lanes::hasSimdLanes()) << "an x86-64 build has SSE2";

        // Every lane count of every vector count, and a pass that splits.
        constexpr int mostRuns = lanes::maximumRuns + 1;

        for (int numRuns = 1; numRuns <= mostRuns; ++numRuns)
            for (const auto seed : { 1u, 2u, 3u })
            {
                SCOPED_TRACE (std::to_string (numRuns) + " voices, seed " + std::to_string (seed));
                std::mt19937 random (seed);
                std::vector<VoiceType> scalar (mostRuns), sideBySide;

                for (auto& voice : scalar)
                {
                    randomise (voice, random);
                    voice.holdSomewhere (random);
                }

                sideBySide = scalar;

                // Two blocks, so state carried from one block into the next is compared
                // too.
                for (int block = 0; block < 2; ++block)
                {
                    std::vector<decltype (scalar[0].run())> runs;

                    for (int i = 0; i < numRuns; ++i)
                    {
                        lanes::processScalar (scalar[(size_t) i].run(), baseSamples, 0.9993f);
                        runs.push_back (sideBySide[(size_t) i].run());
                    }

                    lanes::processSideBySide (runs.data(), numRuns, baseSamples, 0.9993f);
                }

                for (size_t i = 0; i < mostRuns; ++i)
                {
                    for (size_t n = 0; n < scalar[i].samples.size(); ++n)
                        ASSERT_TRUE (sameBits (scalar[i].samples[n], sideBySide[i].samples[n]))
                            << "voice " << i << " sample " << n;

                    const auto* a = reinterpret_cast<const float*> (&scalar[i].state);
                    const auto* b = reinterpret_cast<const float*> (&sideBySide[i].state);
                    for (size_t v = 0; v < sizeof (scalar[i].state) / sizeof (float); ++v)
                        EXPECT_TRUE (sameBits (a[v], b[v])) << "voice " << i << " state " << v;

                    for (int v = 0; v < Oversampler::numStateValues; ++v)
                        EXPECT_TRUE (sameBits (scalar[i].oversampler.values[v], sideBySide[i].oversampler.values[v]))
                            << "voice " << i << " oversampler state " << v;
                }
            }
    }

    TEST (FilterLanes, TheTimedChoiceIsALaneSetThisCpuHas)
    {
        lanes::chooseFastestLanes();

        for (int numRuns = 0; numRuns <= 2 * lanes::maximumRuns + 1; ++numRuns)
            EXPECT_TRUE (lanes::hasLanes (lanes::lanesFor (numRuns))) << numRuns << " voices";

        lanes::useLanes (lanes::LaneSet::sse2);
        EXPECT_EQ (lanes::lanesFor (20), lanes::LaneSet::sse2);
        lanes::useFastestLanes();
    }

    TEST (FilterLanes, Rev12ScalarAndSideBySideAgree)
    {
        forEachLaneWidth ([] { expectScalarAndSideBySideAgree<Rev12Voice>(); });
    }

    TEST (FilterLanes, Rev3ScalarAndSideBySideAgree)
    {
        forEachLaneWidth ([] { expectScalarAndSideBySideAgree<Rev3Voice>(); });
    }

    //==================================================================================================
    /** Voices of one model that differ in index, cutoff, resonance and input;
   `twins` is a copy run by process(), `lanes` the same run through beginBlock,
   the side-by-side ladder and endBlock. */
    template <typename Model>
    struct ModelVoices
    {
        static constexpr float rate = 48000.0f;
        static constexpr int block = 32;

        struct Part
        {
            explicit Part (int index)
            {
                model.prepare (rate, block);
                model.setVoiceIndex (index);
                model.setPolyModSource (&polyMod);
                model.setCutoffControl (0.2f + 0.15f * static_cast<float> (index));
                model.setResonanceControl (0.3f + 0.2f * static_cast<float> (index));
                model.setEnvelopeAmount (0.5f);
                model.setQCompMode (index + 2);
                model.setKeyboard (40 + 7 * index, 0.5f);
                polyMod.envelopeBuffer = model.getEnvelopeBuffer();
                model.getEnvelope().startAttack();
            }

            PolyModSource polyMod;
            Model model;
        };

        explicit ModelVoices (int count)
        {
            for (int i = 0; i < count; ++i)
            {
                twins.push_back (std::make_unique<Part> (i));
                lanes.push_back (std::make_unique<Part> (i));
            }
        }

        std::vector<std::unique_ptr<Part>> twins, lanes;
    };

    template <typename Model>
    void expectModelsRunSideBySideAsAlone()
    {
        using Voices = ModelVoices<Model>;

        for (int count = 1; count <= Model::numVoices; ++count)
        {
            SCOPED_TRACE (std::to_string (count) + " voices");
            Voices voices (count);
            std::mt19937 random (42);
            std::uniform_real_distribution<float> signedUnit (-1.0f, 1.0f);
            std::vector<std::vector<float>> alone ((size_t) count, std::vector<float> (Voices::block));
            auto together = alone;

            for (int block = 0; block < 200; ++block)
            {
                for (size_t v = 0; v < (size_t) count; ++v)
                    for (int n = 0; n < Voices::block; ++n)
                        alone[v][(size_t) n] = together[v][(size_t) n] = 0.8f * signedUnit (random);

                std::vector<decltype (voices.lanes[0]->model.getLadderRun())> runs;

                for (size_t v = 0; v < (size_t) count; ++v)
                {
                    voices.twins[v]->model.process (alone[v].data(), 0, Voices::block);
                    ASSERT_TRUE (voices.lanes[v]->model.beginBlock (together[v].data(), 0, Voices::block));
                    runs.push_back (voices.lanes[v]->model.getLadderRun());
                }

                lanes::processSideBySide (runs.data(), count, Voices::block, voices.lanes[0]->model.getDcCoefficient());

                for (size_t v = 0; v < (size_t) count; ++v)
                {
                    voices.lanes[v]->model.endBlock();

                    for (int n = 0; n < Voices::block; ++n)
                        ASSERT_TRUE (sameBits (alone[v][(size_t) n], together[v][(size_t) n]))
                            << "voice " << v << " block " << block << " sample " << n;
                }
            }
        }
    }

    TEST (FilterLanes, Rev12ModelsRunSideBySideAsTheyRunAlone)
    {
        expectModelsRunSideBySideAsAlone<Rev12Vcf>();
    }

    TEST (FilterLanes, Rev3ModelsRunSideBySideAsTheyRunAlone)
    {
        expectModelsRunSideBySideAsAlone<Rev3Vcf>();
    }
    //==================================================================================================
    /** The ladders as the models write them (each stage s + g (in - s), the feedback h (u - f)), in double
        precision with the exact tanh: the fast saturator and the regrouped stages must sound the same. */
    struct ReferenceLadders
    {
        double s1 = 0, s2 = 0, s3 = 0, s4 = 0, dcIn = 0, dcOut = 0;
        double r[4] {};

        double rev12 (const lanes::Rev12Coefficients& c, double x, double dc)
        {
            const auto d = std::tanh (x * c.inputGain * c.drive) - std::tanh (c.k * s4);
            s1 = std::tanh (s1 + c.g * (c.h * d - s1));
            s2 = std::tanh (s2 + c.g * (s1 - s2));
            s3 = std::tanh (s3 + c.g * (s2 - s3));
            const auto v = s4 + c.g * (s3 - s4);
            s4 = std::tanh (v * (v > 0 ? c.asymmetryUp : c.asymmetryDown));
            return dcBlock (std::tanh (s4 * c.inverseDrive + c.bias) - c.bias, dc) * c.outputGain;
        }

        double rev3 (const lanes::Rev3Coefficients& c, double x, double dc)
        {
            const auto d = std::tanh (x * c.inputGainLevel * c.inputGainDrive) - std::tanh (c.k * r[3]);
            double input = d, y4 = 0;

            for (size_t i = 0; i < 4; ++i)
            {
                const auto w = c.a[i] * (input - r[i]);
                const auto y = r[i] + w;
                r[i] = y + w;
                input = y4 = y;
            }

            const auto o = y4 * c.inverseDrive;
            return dcBlock (std::tanh (o * (o > 0 ? c.asymmetryUp : c.asymmetryDown)), dc);
        }

        double dcBlock (double o, double dc)
        {
            const auto y = o - dcIn + dc * dcOut;
            dcIn = o;
            dcOut = y;
            return y;
        }
    };

    /** How a ladder's second of sound compares with its reference's: the largest difference over the
        reference's peak, and the largest difference of their octave-band levels over the second half second
        (dB, bands within 60 dB of the loudest), which holds a free-running oscillation whose phase drifted. */
    struct Comparison
    {
        double worst = 0.0, bandDifference = 0.0;
    };

    /** Power in octave bands from 94 Hz up, through a Hann window over the first 16384 samples. */
    std::vector<double> octaveBands (const std::vector<float>& samples, double rate)
    {
        constexpr int order = 14, size = 1 << order;
        std::vector<float> data (2 * size, 0.0f);

        for (int i = 0; i < size; ++i)
            data[(size_t) i] = samples[(size_t) i] * 0.5f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * i / size));

        juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (data.data());
        std::vector<double> bands;

        for (double low = 93.75; low < rate / 2; low *= 2.0)
        {
            double power = 0.0;

            for (auto bin = (int) (low * size / rate); bin < std::min (size / 2, (int) (2.0 * low * size / rate)); ++bin)
                power += (double) data[(size_t) bin] * data[(size_t) bin];

            bands.push_back (power);
        }

        return bands;
    }

    /** A second of a loud, bright note (a saw with a touch of a fifth) through one voice's ladder and its
        reference. */
    template <typename VoiceType, typename Step>
    Comparison compare (VoiceType& voice, Step&& reference)
    {
        constexpr int rate = 48000;
        Oversampler::State referenceOversampler;
        double worst = 0.0, peak = 0.0;
        std::vector<float> secondHalf, referenceSecondHalf;
        Comparison result;

        for (int block = 0; block < rate / baseSamples; ++block)
        {
            for (int n = 0; n < baseSamples; ++n)
            {
                const auto t = block * baseSamples + n;
                voice.samples[(size_t) n] = 0.8f * (2.0f * std::fmod (t * 110.0f / rate, 1.0f) - 1.0f)
                    + 0.2f * std::sin (0.0432f * static_cast<float> (t));
            }

            auto expected = voice.samples;

            for (auto& sample : expected)
            {
                float x[Oversampler::factor];
                Oversampler::upSample (referenceOversampler, sample, x);

                for (auto& value : x)
                    value = static_cast<float> (reference (value));

                sample = Oversampler::downSample (referenceOversampler, x);
            }

            Oversampler::snapToZero (referenceOversampler);
            lanes::processScalar (voice.run(), baseSamples, 0.9993f);

            for (size_t n = 0; n < expected.size(); ++n)
            {
                worst = std::max (worst, (double) std::abs (expected[n] - voice.samples[n]));
                peak = std::max (peak, (double) std::abs (expected[n]));

                if (block * baseSamples >= rate / 2)
                {
                    secondHalf.push_back (voice.samples[n]);
                    referenceSecondHalf.push_back (expected[n]);
                }
            }
        }

        result.worst = worst / peak;
        const auto bands = octaveBands (secondHalf, rate), referenceBands = octaveBands (referenceSecondHalf, rate);
        const auto loudest = *std::max_element (referenceBands.begin(), referenceBands.end());

        for (size_t b = 0; b < bands.size(); ++b)
            if (referenceBands[b] > loudest * 1.0e-6)
                result.bandDifference =
                    std::max (result.bandDifference, std::abs (10.0 * std::log10 (bands[b] / referenceBands[b])));

        return result;
    }

    TEST (FilterLanes, TheFastLaddersSoundAsTheModelsWriteThem)
    {
        // Resonance from none to self-oscillation, cutoff from low to near the top, drive and asymmetry. The
        // fast saturator is within 5.3e-5 of tanh: the ladders stay within 1e-3 of the peak (-60 dB; 6e-4 at
        // most). A self-oscillating Rev3 ladder (the last two) runs free: the saturator's small differences
        // shift its phase over a second, so there its octave-band levels are held instead, within a quarter
        // of a decibel (0.19 at most, in the oscillation's band: its level follows the saturator's slope deep
        // in saturation, where a part in a hundred thousand of the value is a part in a hundred of the slope).
        struct Case
        {
            float k, g, drive, asymmetry;
            bool rev3RunsFree;
        };

        for (const auto& [k, g, drive, asymmetry, rev3RunsFree] :
             { Case { 0.0f, 0.05f, 0.07f, 0.0003f, false }, Case { 1.2f, 0.2f, 0.15f, 0.001f, false },
               Case { 2.1f, 0.02f, 0.3f, 0.003f, true }, Case { 2.1f, 0.45f, 0.65f, 0.0f, true } })
        {
            SCOPED_TRACE ("k " + std::to_string (k) + ", g " + std::to_string (g));

            Rev12Voice rev12;
            for (auto& c : rev12.coefficients)
            {
                c.inputGain = 0.1664f;
                c.drive = drive;
                c.inverseDrive = 1.0f / drive;
                c.k = k;
                c.g = g;
                c.h = (std::max (4.0f * g, 0.15f) + 1.0f) * std::max (k / 2.1f, 0.1f) + 0.9f;
                c.asymmetryUp = 1.0f + asymmetry;
                c.asymmetryDown = 1.0f - asymmetry;
                c.bias = 0.26f;
                c.outputGain = 0.75f;
            }

            ReferenceLadders rev12Reference;
            const auto& c12 = rev12.coefficients[0];
            EXPECT_LT (compare (rev12, [&] (float x) { return rev12Reference.rev12 (c12, x, 0.9993); }).worst, 1.0e-3);

            Rev3Voice rev3;
            for (auto& c : rev3.coefficients)
            {
                c.a = { g, g * 0.98f, g * 1.02f, g * 1.01f };
                c.k = 5.0f * k / 2.1f * 0.9f;
                c.inputGainLevel = -0.138f;
                c.inputGainDrive = 1.556f / (1.0f - 0.9f * k / 2.1f * 0.159f);
                c.inverseDrive = 1.0f / 1.556f;
                c.asymmetryUp = 1.0f + 3.0f * asymmetry;
                c.asymmetryDown = 1.0f - 3.0f * asymmetry;
            }

            ReferenceLadders rev3Reference;
            const auto& c3 = rev3.coefficients[0];
            const auto result = compare (rev3, [&] (float x) { return rev3Reference.rev3 (c3, x, 0.9993); });

            if (rev3RunsFree)
            {
                EXPECT_LT (result.bandDifference, 0.25);
            }
            else
            {
                EXPECT_LT (result.worst, 1.0e-3);
            }
        }
    }

    TEST (FilterLanes, TheFastPrewarpGainIsTheTangentsToAFewRoundings)
    {
        // Every argument the models give (Rev3 up to pi / 8, Rev1/2 up to 0.71 at 44.1 kHz) and on to the
        // fast range's end, densely, with the edges and the reflection point; the vector lanes give the
        // scalar path's bits.
        std::vector<float> arguments {
            0.0f, 1.0e-7f, 1.0e-4f, 0.78539816f, std::nextafter (0.78539816f, 1.0f), prewarp::fastLimit
        };

        for (int i = 1; i < 200000; ++i)
            arguments.push_back (prewarp::fastLimit * static_cast<float> (i) / 200000.0f);

        std::vector<float> gains (arguments.size());
        prewarp::fastGains (arguments.data(), gains.data(), static_cast<int> (arguments.size()));
        double worst = 0.0;

        for (size_t i = 0; i < arguments.size(); ++i)
        {
            const auto x = static_cast<double> (arguments[i]);
            const auto exact = std::tan (x) / (1.0 + std::tan (x));
            const auto scalar = prewarp::fastGain (arguments[i]);
            ASSERT_TRUE (sameBits (scalar, gains[i])) << "argument " << x;

            if (x > 0.0)
                worst = std::max (worst, std::abs (scalar / exact - 1.0));
            else
                EXPECT_EQ (scalar, 0.0f);
        }

        // Two or three float roundings (about 2e-7 here).
        EXPECT_LT (worst, 3.0e-7);
    }

    /** A second of a loud, bright note through one voice's ladder while its cutoff sweeps from 40 Hz to
        18 kHz and back six times (as a fast X-Mod LFO moves it), once on the gains of setGains (cutoff, c,
        gain) with the fast gain and once with std::tan's; returns the largest difference over the peak. */
    template <typename VoiceType, typename SetGains>
    double sweptDifference (SetGains&& setGains)
    {
        constexpr int rate = 48000;
        VoiceType fast, exact;
        double worst = 0.0, peak = 0.0;

        for (int block = 0; block < rate / baseSamples; ++block)
        {
            for (int n = 0; n < baseSamples; ++n)
            {
                const auto t = block * baseSamples + n;
                const auto sweep =
                    0.5f - 0.5f * std::cos (6.0f * juce::MathConstants<float>::twoPi * static_cast<float> (t) / rate);
                const auto cutoff = 40.0f * std::pow (450.0f, sweep);
                fast.samples[(size_t) n] = exact.samples[(size_t) n] = 0.8f * (2.0f * std::fmod (t * 110.0f / rate, 1.0f) - 1.0f)
                    + 0.2f * std::sin (0.0432f * static_cast<float> (t));
                setGains (cutoff, fast.coefficients[(size_t) n], [] (float x) { return prewarp::fastGain (x); });
                setGains (cutoff, exact.coefficients[(size_t) n], prewarp::exactGain);
            }

            lanes::processScalar (fast.run(), baseSamples, 0.9993f);
            lanes::processScalar (exact.run(), baseSamples, 0.9993f);

            for (size_t n = 0; n < exact.samples.size(); ++n)
            {
                worst = std::max (worst, (double) std::abs (exact.samples[n] - fast.samples[n]));
                peak = std::max (peak, (double) std::abs (exact.samples[n]));
            }
        }

        return worst / peak;
    }

    TEST (FilterLanes, LaddersOnTheFastPrewarpGainSoundAsOnTheTangent)
    {
        // The Rev1/2 and Rev3 models' own arguments at 48 kHz, resonance from none to self-oscillation:
        // about 1e-6 of the peak (-120 dB) below it, 3.4e-5 (-89 dB) for a self-oscillating ladder.
        constexpr float oversampledRate = 4.0f * 48000.0f;

        for (const auto k : { 0.0f, 1.2f, 2.1f })
        {
            SCOPED_TRACE ("k " + std::to_string (k));

            const auto rev12 = sweptDifference<Rev12Voice> (
                [k] (float cutoff, lanes::Rev12Coefficients& c, auto gainOf)
                {
                    c.inputGain = 0.1664f;
                    c.drive = 0.3f;
                    c.inverseDrive = 1.0f / c.drive;
                    c.k = k;
                    c.g = gainOf (juce::MathConstants<float>::twoPi * cutoff / oversampledRate);
                    c.h = (std::max (4.0f * c.g, 0.15f) + 1.0f) * std::max (k / 2.1f, 0.1f) + 0.9f;
                    c.bias = 0.26f;
                    c.outputGain = 0.75f;
                });
            EXPECT_LT (rev12, 1.0e-4);

            const auto rev3 = sweptDifference<Rev3Voice> (
                [k] (float cutoff, lanes::Rev3Coefficients& c, auto gainOf)
                {
                    for (size_t stage = 0; stage < c.a.size(); ++stage)
                        c.a[stage] =
                            gainOf (juce::MathConstants<float>::pi
                                    * std::min (0.125f, Rev3Vcf::stageFrequencyFactors[stage] * cutoff / oversampledRate));
                    c.k = 5.0f * k / 2.1f * 0.9f;
                    c.inputGainLevel = -0.138f;
                    c.inputGainDrive = 1.556f / (1.0f - 0.9f * k / 2.1f * 0.159f);
                    c.inverseDrive = 1.0f / 1.556f;
                });
            EXPECT_LT (rev3, 1.0e-4);
        }
    }
} // namespace
} // namespace torvane::dsp
