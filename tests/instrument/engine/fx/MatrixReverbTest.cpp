#include <engine/fx/MatrixReverb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
/** The line as written down: a plain ring, each neighbour wrapped on its own. */
struct PlainRing
{
    explicit PlainRing (const SimpleDelay& line) : slots (static_cast<size_t> (line.size)), line (line) {}

    float processFrame (float input, float delaySeconds)
    {
        slots[static_cast<size_t> (write)] = input;
        const auto d = std::clamp (delaySeconds * line.secondsToSamples, 0.0f, static_cast<float> (line.maximumDelaySamples));
        auto position = static_cast<float> (write) - d;

        if (position < 0.0f)
            position += static_cast<float> (line.size);

        const auto i = static_cast<int> (position);
        const auto t = position - static_cast<float> (i);
        const auto at = [this] (int index) { return slots[static_cast<size_t> ((index + line.size) % line.size)]; };
        const auto xm1 = at (i - 1), x0 = at (i), x1 = at (i + 1), x2 = at (i + 2);
        const auto c1 = 0.5f * (x1 - xm1);
        const auto c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
        const auto c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
        write = (write + 1) % line.size;
        return x0 + t * (c1 + t * (c2 + t * c3));
    }

    std::vector<float> slots;
    const SimpleDelay& line;
    int write = 0;
};

/* The ring's ends are repeated beyond it so that a read needs no wrapping; round several laps, at every
   delay from none to the longest, it must read what a plainly wrapped ring reads. */
TEST (MatrixReverbTest, TheLineReadsWhatAPlainRingReads)
{
    SimpleDelay line;
    line.setSampleRate (100.0f);
    PlainRing plain (line);

    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f), seconds (0.0f, 1.0f);
    const float fixedDelays[] = { 0.0f, 0.004f, 0.01f, 0.5f, 0.999f, 1.0f, 2.0f, -1.0f };

    for (int i = 0; i < 10 * line.size; ++i)
    {
        const auto in = noise (random);
        const auto delay = i % 3 == 0 ? fixedDelays[(i / 3) % 8] : seconds (random);
        ASSERT_EQ (line.processFrame (in, delay), plain.processFrame (in, delay)) << i << " at " << delay << " s";
    }

    // A delay that is not a number reads the newest sample instead of memory far outside the ring.
    EXPECT_TRUE (std::isfinite (line.processFrame (0.5f, std::numeric_limits<float>::quiet_NaN())));
}

/* Switching the reverb on resets it on the audio thread. The reset must not pass over the lines (3 MiB
   at 48 kHz), yet what follows must be what zeroed lines give, also once the write head has gone round. */
TEST (MatrixReverbTest, AResetSilencesTheOldSignalWithoutAPassOverTheLines)
{
    SimpleDelay line;
    line.setSampleRate (1000.0f);

    for (int i = 0; i < 3000; ++i)
        line.processFrame (std::sin (0.1f * static_cast<float> (i)), 0.3f);

    line.reset();
    EXPECT_TRUE (std::any_of (line.buffer.get(), line.buffer.get() + line.size, [] (float v) { return v != 0.0f; }))
        << "the reset left the memory as it was";

    SimpleDelay zeroed;
    zeroed.setSampleRate (1000.0f);

    for (int i = 0; i < 3 * line.size; ++i)
    {
        const auto in = i < 500 ? 0.0f : std::cos (0.05f * static_cast<float> (i));
        const auto delay = 0.001f * static_cast<float> (i % 1100);
        ASSERT_EQ (line.processFrame (in, delay), zeroed.processFrame (in, delay)) << i;
    }
}

struct Render
{
    std::vector<float> left, right;
};

/** Noise bursts through an engine, in blocks of changing length and settings, with a reset after 1.5 s: a
    mono stretch, then stereo. Before the reset it hears noise or silence. */
Render render (MatrixReverb& engine, bool noiseBeforeReset, float sampleRate = 48000.0f)
{
    engine.setMaximumBlock (512);
    engine.setSampleRate (sampleRate);

    std::mt19937 random (18);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f), unit (0.0f, 1.0f);
    std::uniform_int_distribution<int> lengths (1, 512);
    Render out;
    std::vector<float> left (512), right (512);
    MatrixReverb::Settings settings { 0.01f, 0.2f, 1.5f, 1.0f, 0.9f, -0.3f };
    const auto total = static_cast<int> (sampleRate * 4);
    const auto resetAt = static_cast<int> (sampleRate * 1.5f);
    auto done = 0;
    auto wasReset = false;

    while (done < total)
    {
        const auto n = lengths (random);

        if (! wasReset && done >= resetAt)
        {
            engine.reset();
            wasReset = true;
        }

        if (unit (random) < 0.05f)
            settings = { unit (random) * 0.1f, unit (random), 0.5f + 4.5f * unit (random),
                         unit (random),        unit (random), 2.0f * unit (random) - 1.0f };

        for (int i = 0; i < n; ++i)
        {
            const auto burst = (done + i) % 24000 < 2000 ? noise (random) : 0.0f;
            left[static_cast<size_t> (i)] = wasReset || noiseBeforeReset ? burst : 0.0f;
            right[static_cast<size_t> (i)] = wasReset || noiseBeforeReset ? 0.5f * burst : 0.0f;
        }

        const auto stereo = done > static_cast<int> (sampleRate * 0.5f);
        engine.process (left.data(), stereo ? right.data() : nullptr, n, settings);
        out.left.insert (out.left.end(), left.begin(), left.begin() + n);
        out.right.insert (out.right.end(), right.begin(), right.begin() + n);
        done += n;
    }

    return out;
}

size_t firstDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from = 0)
{
    for (auto i = from; i < std::min (a.size(), b.size()); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return i;

    return a.size() == b.size() ? std::string::npos : std::min (a.size(), b.size());
}

/* The eight lines side by side in SSE2 and in AVX lanes, and the lines one by one, give the same samples
   to the bit, through modulation, every size and filter, ring wraps and a reset. */
TEST (MatrixReverbTest, TheLinesSideBySideSoundToTheBitAsOneByOne)
{
    using Lanes = MatrixReverb8x8::Lanes;

    // At 400 Hz the shortest line is under three samples long: every read lies too near the writes to go
    // ahead of them.
    for (const auto sampleRate : { 48000.0f, 400.0f })
    {
        auto oneByOne = std::make_unique<MatrixReverb>();
        oneByOne->setLanes (Lanes::oneByOne);
        const auto reference = render (*oneByOne, true, sampleRate);
        EXPECT_GT (*std::max_element (reference.left.begin(), reference.left.end()), 0.05f) << "the reverb was heard";

        for (const auto lanes : { Lanes::sse, Lanes::avx })
        {
            if (MatrixReverb8x8::widestLanes() < lanes)
                continue; // not in this build or on this CPU

            auto sideBySide = std::make_unique<MatrixReverb>();
            sideBySide->setLanes (lanes);
            const auto out = render (*sideBySide, true, sampleRate);
            EXPECT_EQ (firstDifference (out.left, reference.left), std::string::npos) << static_cast<int> (lanes) << sampleRate;
            EXPECT_EQ (firstDifference (out.right, reference.right), std::string::npos) << static_cast<int> (lanes) << sampleRate;
        }
    }
}

/* After a reset the engine sounds exactly as one whose memory held nothing but silence (the LFO phase is
   kept by a reset, so both run the same length before it). */
TEST (MatrixReverbTest, AfterAResetTheEngineSoundsAsIfItHadOnlyHeardSilence)
{
    for (const auto lanes : { MatrixReverb8x8::widestLanes(), MatrixReverb8x8::Lanes::oneByOne })
    {
        auto heardNoise = std::make_unique<MatrixReverb>();
        auto heardSilence = std::make_unique<MatrixReverb>();
        heardNoise->setLanes (lanes);
        heardSilence->setLanes (lanes);

        const auto a = render (*heardNoise, true);
        const auto b = render (*heardSilence, false);
        const auto afterReset = static_cast<size_t> (48000 * 1.5f) + 512;

        EXPECT_NE (firstDifference (a.left, b.left), std::string::npos) << "the noise was heard before the reset";
        EXPECT_EQ (firstDifference (a.left, b.left, afterReset), std::string::npos) << static_cast<int> (lanes);
        EXPECT_EQ (firstDifference (a.right, b.right, afterReset), std::string::npos) << static_cast<int> (lanes);
    }
}
} // namespace
