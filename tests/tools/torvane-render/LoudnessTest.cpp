#include <torvane-render/Loudness.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using torvane::tools::Loudness;

namespace
{
constexpr double pi = 3.14159265358979323846;

/** A stereo signal made of stretches of sine, each with its own level per channel (0 for silence). */
struct Stretch
{
    double seconds;
    double leftDecibels;
    double rightDecibels;
};

double measure (double sampleRate, const std::vector<Stretch>& stretches, double frequency = 997.0, int blockSize = 509)
{
    Loudness loudness (sampleRate, 2);
    std::vector<float> left, right;
    long long n = 0;
    for (const auto& stretch : stretches)
    {
        const auto gain = [] (double decibels) { return decibels == 0.0 ? 0.0 : std::pow (10.0, decibels / 20.0); };
        for (long long i = 0; i < std::llround (stretch.seconds * sampleRate); ++i, ++n)
        {
            const auto s = std::sin (2.0 * pi * frequency * (double) n / sampleRate);
            left.push_back ((float) (gain (stretch.leftDecibels) * s));
            right.push_back ((float) (gain (stretch.rightDecibels) * s));
        }
    }

    // Blocks of an odd size, so the 100 ms steps fall inside them.
    for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
    {
        const auto count = (int) std::min<size_t> ((size_t) blockSize, left.size() - start);
        const float* channels[] { left.data() + start, right.data() + start };
        loudness.add (channels, count);
    }
    return loudness.getIntegratedLufs();
}
} // namespace

TEST (Loudness, KWeightingAt48kHzIsTheReferenceFilter)
{
    const auto stages = Loudness::kWeighting (48000.0);
    EXPECT_NEAR (stages[0].b0, 1.53512485958697, 1e-9);
    EXPECT_NEAR (stages[0].b1, -2.69169618940638, 1e-9);
    EXPECT_NEAR (stages[0].b2, 1.19839281085285, 1e-9);
    EXPECT_NEAR (stages[0].a1, -1.69065929318241, 1e-9);
    EXPECT_NEAR (stages[0].a2, 0.73248077421585, 1e-9);
    EXPECT_NEAR (stages[1].a1, -1.99004745483398, 1e-9);
    EXPECT_NEAR (stages[1].a2, 0.99007225036621, 1e-9);
}

TEST (Loudness, SinesOfKnownLevelReadTheirLoudness)
{
    // A 997 Hz sine at 0 dBFS in one channel reads -3.01 LUFS; in both, 3 dB more.
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        EXPECT_NEAR (measure (sampleRate, { { 3.0, -20.0, 0.0 } }), -23.01, 0.05) << sampleRate;
        EXPECT_NEAR (measure (sampleRate, { { 3.0, -20.0, -20.0 } }), -20.0, 0.05) << sampleRate;
        EXPECT_NEAR (measure (sampleRate, { { 3.0, -6.0, -6.0 } }), -6.0, 0.05) << sampleRate;
    }

    // The weighting: the high pass takes off bass, the shelf lifts the top.
    EXPECT_LT (measure (48000.0, { { 3.0, -20.0, -20.0 } }, 30.0), -22.0);
    EXPECT_GT (measure (48000.0, { { 3.0, -20.0, -20.0 } }, 8000.0), -17.0);
}

TEST (Loudness, GatesLeaveOutSilenceAndQuietPassages)
{
    // Digital silence falls below the absolute gate, a passage 30 dB down below the relative gate. Of the
    // blocks that pass, 17 hold only the tone and the three across its end 3/4, 1/2 and 1/4 of it: 18.5 of
    // 20 blocks' energy, 0.34 dB below the tone.
    EXPECT_NEAR (measure (48000.0, { { 2.0, -20.0, -20.0 }, { 4.0, 0.0, 0.0 } }), -20.34, 0.03);
    EXPECT_NEAR (measure (48000.0, { { 2.0, -20.0, -20.0 }, { 4.0, -50.0, -50.0 } }), -20.34, 0.03);
    // A passage 6 dB down passes both gates and pulls the figure down.
    EXPECT_NEAR (measure (48000.0, { { 3.0, -20.0, -20.0 }, { 3.0, -26.0, -26.0 } }), -22.05, 0.15);

    EXPECT_EQ (measure (48000.0, { { 2.0, 0.0, 0.0 } }), -std::numeric_limits<double>::infinity());
    EXPECT_EQ (measure (48000.0, { { 0.3, -20.0, -20.0 } }), -std::numeric_limits<double>::infinity())
        << "shorter than one block";
    EXPECT_EQ (measure (48000.0, { { 2.0, -80.0, -80.0 } }), -std::numeric_limits<double>::infinity())
        << "below the absolute gate";
}
