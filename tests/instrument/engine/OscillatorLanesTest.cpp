#include <dsp/DawSyncHandler.h>
#include <engine/OscTorvane.h>
#include <engine/OscillatorLanes.h>
#include <engine/WheelMod.h>

#include <KV_Shared_Lib/dsp/KV_Random.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace torvane::dsp
{
namespace
{
    namespace ol = oscillatorLanes;

    /* Every path does the same float operations in the same order (a select where the scalar path
       branches), so they agree to the bit: the stated tolerance is zero. */
    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    /** One oscillator's block with buffers of its own. */
    struct Lane
    {
        ol::State state;
        ol::Run run;
        std::vector<float> output, modulation;
        std::vector<ol::PhaseRecord> records;

        Lane (const ol::Run& settings, const ol::State& start, int numSamples, bool withRecords)
            : state (start),
              run (settings),
              output (static_cast<size_t> (numSamples), -7.0f),
              modulation (static_cast<size_t> (numSamples), -7.0f),
              records (static_cast<size_t> (numSamples))
        {
            run.state = &state;
            run.output = output.data();
            run.modulation = modulation.data();
            run.records = withRecords ? records.data() : nullptr;
        }
    };

    /** Settings over their whole ranges, with the edges that take the branches: phases at 0 and 1,
        widths 0 and 1, increments from sub-audio to a whole cycle (a low rate near the top). */
    std::pair<ol::Run, ol::State> randomOscillator (std::mt19937& random)
    {
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        const auto pick = [&] (std::initializer_list<float> edges)
        { return unit (random) < 0.3f ? *(edges.begin() + static_cast<long> (random() % edges.size())) : unit (random); };

        ol::Run run;
        const float increments[] = { 1.0e-5f, 0.002f, 0.01f, 0.05f, 0.26f, 0.6f };
        run.increment = increments[random() % 6] * (0.5f + unit (random));

        if (unit (random) < 0.1f)
            run.increment = 1.0f; // a whole cycle a sample: the phase wraps onto exactly 1
        run.width = pick ({ 0.0f, 1.0f, 0.5f, 0.0007f, 0.996f });
        run.frequency = run.increment * 48000.0f;
        run.mix = { unit (random),
                    Oscillator::triangleGain,
                    unit (random) < 0.5f ? 1.0f : 0.0f,
                    unit (random) < 0.5f ? 1.0f : 0.0f,
                    unit (random) < 0.5f ? 1.0f : 0.0f,
                    unit (random) < 0.5f };

        ol::State state;
        state.phase = pick ({ 0.0f, 1.0f, 0.5f, 1.0f - run.increment });
        state.triangleState = unit (random) - 0.5f;
        state.sawValue = unit (random);
        return { run, state };
    }

    /** Runs `count` random oscillators for a block of numSamples alone (scalar) and side by side, and
        compares every sample, record and the state they leave. */
    void expectSideBySideMatchesScalar (int count, int numSamples, unsigned seed)
    {
        std::mt19937 random (seed);
        std::vector<Lane> alone, together;
        alone.reserve (static_cast<size_t> (count)); // the runs point into the lanes
        together.reserve (static_cast<size_t> (count));

        for (int i = 0; i < count; ++i)
        {
            const auto [run, state] = randomOscillator (random);
            const bool withRecords = i % 3 != 1;
            alone.emplace_back (run, state, numSamples, withRecords);
            together.emplace_back (run, state, numSamples, withRecords);
        }

        std::vector<ol::Run> runs;

        for (auto& lane : together)
            runs.push_back (lane.run);

        // Two blocks, so the second starts from the state the first stored.
        for (int block = 0; block < 2; ++block)
        {
            for (auto& lane : alone)
                ol::generateScalar (lane.run, numSamples);

            ol::generateSideBySide (runs.data(), count, numSamples);

            for (int i = 0; i < count; ++i)
            {
                const auto& a = alone[static_cast<size_t> (i)];
                const auto& b = together[static_cast<size_t> (i)];
                SCOPED_TRACE ("oscillator " + std::to_string (i) + " of " + std::to_string (count) + ", block "
                              + std::to_string (block) + ", " + std::to_string (numSamples) + " samples");

                for (size_t n = 0; n < a.output.size(); ++n)
                {
                    ASSERT_TRUE (sameBits (a.output[n], b.output[n])) << n << ": " << a.output[n] << " vs " << b.output[n];
                    ASSERT_TRUE (sameBits (a.modulation[n], b.modulation[n])) << n;
                    ASSERT_TRUE (sameBits (a.records[n].phase, b.records[n].phase)) << n;
                    ASSERT_TRUE (sameBits (a.records[n].frequency, b.records[n].frequency)) << n;
                }

                for (auto member :
                     { &ol::State::phase, &ol::State::shiftedPhase, &ol::State::sawValue, &ol::State::shiftedSawValue,
                       &ol::State::pulseValue, &ol::State::triangleValue, &ol::State::triangleState })
                    ASSERT_TRUE (sameBits (a.state.*member, b.state.*member));
            }
        }
    }

    struct LaneChoice
    {
        const char* name;
        bool avx;
    };

    void PrintTo (const LaneChoice& choice, std::ostream* os)
    {
        *os << choice.name;
    }

    class OscillatorLanesPaths : public ::testing::TestWithParam<LaneChoice>
    {
    protected:
        void SetUp() override
        {
            if (GetParam().avx && ! ol::hasAvxLanes())
                GTEST_SKIP() << "no AVX on this CPU";

            ol::useAvxLanes (GetParam().avx);
        }

        void TearDown() override { ol::useAvxLanes (true); }
    };

    TEST_P (OscillatorLanesPaths, SideBySideMatchesScalarToTheBit)
    {
        ASSERT_TRUE (ol::hasSimdLanes() || ! GetParam().avx);

        // Lane counts that fill, part-fill and overflow one pass; blocks shorter than, equal to and not a
        // multiple of the four samples the lanes write at once.
        for (const auto count : { 1, 3, 4, 5, 8, 12, 13, 16, 20, 27 })
            for (const auto numSamples : { 1, 3, 4, 7, 64, 257 })
                expectSideBySideMatchesScalar (count, numSamples, static_cast<unsigned> (count * 1000 + numSamples));
    }

    INSTANTIATE_TEST_SUITE_P (InstructionSets, OscillatorLanesPaths,
                              ::testing::Values (LaneChoice { "sse2", false }, LaneChoice { "avx", true }),
                              [] (const auto& info) { return std::string (info.param.name); });

    TEST (OscillatorLanes, HeldBlocksMatchThePerSamplePath)
    {
        // A wheel term of depth 0 sends the oscillator down its per-sample path while adding exactly 0 to
        // the pitch, so both oscillators must give the same samples.
        DawSyncHandler tempo;
        WheelMod wheel (tempo);
        wheel.frequency1 = wheel.frequency2 = true;

        for (const auto oscillatorIndex : { 0, 1 })
        {
            Oscillator held (oscillatorIndex, 3), perSample (oscillatorIndex, 3);

            for (auto* oscillator : { &held, &perSample })
            {
                kelvra::random::setSeed (11); // both from the same phase
                oscillator->prepare (44100.0f, 96);
                oscillator->notePitch = 61.0f;
                oscillator->sawOn = oscillator->pulseOn = oscillator->triangleOn = true;
                oscillator->pulseWidth = 0.3f;
            }

            perSample.wheelMod = &wheel;
            std::vector<float> expected (96), actual (96);

            for (int block = 0; block < 6; ++block)
            {
                ol::Run run;
                perSample.generateBlock (0, 96);
                ASSERT_FALSE (perSample.beginHeldBlock (0, 96, run));
                ASSERT_TRUE (held.beginHeldBlock (0, 96, run));
                ol::generateSideBySide (&run, 1, 96);

                for (int n = 0; n < 96; ++n)
                    ASSERT_TRUE (
                        sameBits (perSample.outputBuffer[static_cast<size_t> (n)], held.outputBuffer[static_cast<size_t> (n)]))
                        << "oscillator " << oscillatorIndex + 1 << ", block " << block << ", sample " << n;

                EXPECT_EQ (held.getFrequency(), perSample.getFrequency());
                EXPECT_EQ (held.getEffectivePulseWidth(), perSample.getEffectivePulseWidth());
            }

            // Sync, or width modulation with the pulse on, is no held block.
            ol::Run run;
            held.sync = true;
            held.syncSource = &perSample.phaseRecord;
            EXPECT_FALSE (held.beginHeldBlock (0, 96, run));
            held.sync = false;
            held.wheelMod = &wheel;
            wheel.frequency1 = wheel.frequency2 = false;
            wheel.pulseWidth1 = wheel.pulseWidth2 = true;
            EXPECT_FALSE (held.beginHeldBlock (0, 96, run));
            held.pulseOn = false;
            EXPECT_TRUE (held.beginHeldBlock (0, 96, run));
            EXPECT_FALSE (held.beginHeldBlock (90, 7, run)) << "past the prepared block";
            wheel.frequency1 = wheel.frequency2 = true;
            wheel.pulseWidth1 = wheel.pulseWidth2 = false;
        }
    }
} // namespace
} // namespace torvane::dsp
