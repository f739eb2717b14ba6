/*
 * Feeds small sample buffers to OutputFigures and compares the text it builds with exact strings,
 * for finite samples, for no samples and for samples that are NaN or infinite.
 */
#include <torvane-render/OutputFigures.h>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using torvane::tools::OutputFigures;

TEST (OutputFigures, PeakAndRmsOfFiniteSamples)
{
    OutputFigures figures;
    const std::vector<float> samples { 0.5f, -0.5f, 0.5f, -0.5f };
    figures.add (samples.data(), static_cast<int> (samples.size()));

    EXPECT_TRUE (figures.allFinite());
    // Samples of constant size 0.5 have the same peak and RMS, 20 * log10 (0.5) = -6.02 dB. The
    // four values are two stereo frames, and the frame count printed is the argument.
    EXPECT_EQ (figures.describe (2), "peak_dbfs=-6.02 rms_dbfs=-6.02 frames=2");

    EXPECT_EQ (OutputFigures().describe (0), "peak_dbfs=-inf rms_dbfs=-inf frames=0") << "silence stays -inf";

    EXPECT_EQ (figures.describe (2, -23.456), "peak_dbfs=-6.02 rms_dbfs=-6.02 lufs=-23.46 frames=2");
    EXPECT_EQ (figures.describe (2, -std::numeric_limits<double>::infinity()),
               "peak_dbfs=-6.02 rms_dbfs=-6.02 lufs=-inf frames=2")
        << "no block above the gate";
}

TEST (OutputFigures, SamplesThatAreNotFiniteAreCountedNotReadAsSilence)
{
    // NaN used to slip past the peak and an infinite peak printed as -inf, so a broken render read as silence.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        std::vector<float> samples;
        const char* expected;
    };
    // One bad sample is enough to replace the peak and RMS with a count, as the third case shows
    // with its valid 0.25 beside a NaN.
    const Case cases[] {
        { { nan, nan, nan, nan }, "nonfinite=4 frames=2" },
        { { 0.0f, inf, -inf, 0.0f }, "nonfinite=2 frames=2" },
        { { 0.25f, nan, 0.0f, 0.0f }, "nonfinite=1 frames=2" },
    };

    for (const auto& c : cases)
    {
        OutputFigures figures;
        figures.add (c.samples.data(), static_cast<int> (c.samples.size()));
        EXPECT_FALSE (figures.allFinite());
        EXPECT_EQ (figures.describe (2), c.expected);
    }
}
