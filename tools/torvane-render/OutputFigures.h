#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace torvane::tools
{
/** The renderer's figures: peak and RMS of every sample written, and how many samples were not finite.
    A NaN slips past a max and an infinite peak would print like silence, so broken samples are counted
    apart and never folded into the figures. */
class OutputFigures
{
public:
    void add (const float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto sample = static_cast<double> (samples[i]);
            ++numSamplesSeen;

            if (! std::isfinite (sample))
            {
                ++numNonFinite;
                continue;
            }

            peak = std::max (peak, std::abs (sample));
            sumOfSquares += sample * sample;
        }
    }

    std::int64_t getNumNonFinite() const noexcept { return numNonFinite; }
    bool allFinite() const noexcept { return numNonFinite == 0; }

    /** "peak_dbfs=<x> rms_dbfs=<x> [lufs=<x>] frames=<n>", or "nonfinite=<count> frames=<n>" when any sample
        was broken. */
    juce::String describe (std::int64_t frames, std::optional<double> lufs = {}) const
    {
        if (! allFinite())
            return "nonfinite=" + juce::String (numNonFinite) + " frames=" + juce::String (frames);

        const auto rms = numSamplesSeen > 0 ? std::sqrt (sumOfSquares / static_cast<double> (numSamplesSeen)) : 0.0;
        const auto loudness = lufs.has_value()
            ? " lufs=" + (std::isfinite (*lufs) ? juce::String (*lufs, 2) : juce::String ("-inf"))
            : juce::String();
        return "peak_dbfs=" + formatDecibels (peak) + " rms_dbfs=" + formatDecibels (rms) + loudness
            + " frames=" + juce::String (frames);
    }

private:
    static juce::String formatDecibels (double gain)
    {
        return gain > 0.0 ? juce::String (20.0 * std::log10 (gain), 2) : juce::String ("-inf");
    }

    double peak = 0.0;
    double sumOfSquares = 0.0;
    std::int64_t numSamplesSeen = 0;
    std::int64_t numNonFinite = 0;
};
} // namespace torvane::tools
