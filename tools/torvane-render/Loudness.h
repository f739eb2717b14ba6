#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace torvane::tools
{
/** Integrated programme loudness in LUFS as broadcast meters read it: K-weighting (a high shelf, then a high
    pass), mean square per channel summed with weight 1 for left and right, 400 ms blocks every 100 ms, an
    absolute gate at -70 LUFS and a relative gate 10 LU below the loudness of the blocks that pass it. */
class Loudness
{
public:
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    /** The two K-weighting stages at a sample rate, from their analogue prototypes, so any rate gets the
        response the 48 kHz reference coefficients describe. */
    static std::array<Biquad, 2> kWeighting (double sampleRate)
    {
        constexpr double pi = 3.14159265358979323846;

        // Stage 1: the head's high shelf, +4 dB above about 1.7 kHz.
        constexpr double shelfFrequency = 1681.974450955533;
        constexpr double shelfGainDecibels = 3.999843853973347;
        constexpr double shelfQ = 0.7071752369554196;
        const auto k1 = std::tan (pi * shelfFrequency / sampleRate);
        const auto vh = std::pow (10.0, shelfGainDecibels / 20.0);
        const auto vb = std::pow (vh, 0.4996667741545416);
        const auto a01 = 1.0 + k1 / shelfQ + k1 * k1;
        const Biquad shelf { (vh + vb * k1 / shelfQ + k1 * k1) / a01, 2.0 * (k1 * k1 - vh) / a01,
                             (vh - vb * k1 / shelfQ + k1 * k1) / a01, 2.0 * (k1 * k1 - 1.0) / a01,
                             (1.0 - k1 / shelfQ + k1 * k1) / a01 };

        // Stage 2: the high pass near 38 Hz.
        constexpr double highPassFrequency = 38.13547087602444;
        constexpr double highPassQ = 0.5003270373238773;
        const auto k2 = std::tan (pi * highPassFrequency / sampleRate);
        const auto a02 = 1.0 + k2 / highPassQ + k2 * k2;
        const Biquad highPass { 1.0, -2.0, 1.0, 2.0 * (k2 * k2 - 1.0) / a02, (1.0 - k2 / highPassQ + k2 * k2) / a02 };

        return { shelf, highPass };
    }

    Loudness (double sampleRate, int numChannels)
        : filters (kWeighting (sampleRate)),
          samplesPerStep (std::max<std::int64_t> (1, std::llround (sampleRate / stepsPerSecond))),
          channels (static_cast<size_t> (std::max (0, numChannels)))
    {
    }

    /** Adds one block: channels[c][i] for every channel given at construction. */
    void add (const float* const* samples, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            for (size_t c = 0; c < channels.size(); ++c)
            {
                const auto weighted = channels[c].process (filters, static_cast<double> (samples[c][i]));
                stepEnergy += weighted * weighted;
            }

            if (++samplesInStep == samplesPerStep)
            {
                stepEnergies.push_back (stepEnergy / static_cast<double> (samplesPerStep));
                stepEnergy = 0.0;
                samplesInStep = 0;
            }
        }
    }

    /** The gated loudness of everything added, or minus infinity when no block passes the absolute gate
        (silence, or less than one 400 ms block). */
    double getIntegratedLufs() const
    {
        std::vector<double> blocks;
        for (size_t last = stepsPerBlock - 1; last < stepEnergies.size(); ++last)
        {
            double sum = 0.0;
            for (size_t s = last + 1 - stepsPerBlock; s <= last; ++s)
                sum += stepEnergies[s];
            blocks.push_back (sum / static_cast<double> (stepsPerBlock));
        }

        const auto gatedMean = [&blocks] (double threshold)
        {
            double sum = 0.0;
            int count = 0;
            for (auto energy : blocks)
                if (lufsOf (energy) > threshold)
                {
                    sum += energy;
                    ++count;
                }
            return count > 0 ? sum / count : 0.0;
        };

        const auto absolutelyGated = gatedMean (absoluteGate);
        if (absolutelyGated <= 0.0)
            return -std::numeric_limits<double>::infinity();

        const auto gated = gatedMean (lufsOf (absolutelyGated) + relativeGate);
        return gated > 0.0 ? lufsOf (gated) : -std::numeric_limits<double>::infinity();
    }

    /** Loudness of a mean-square energy summed over the channels. */
    static double lufsOf (double energy)
    {
        return energy > 0.0 ? -0.691 + 10.0 * std::log10 (energy) : -std::numeric_limits<double>::infinity();
    }

private:
    static constexpr double stepsPerSecond = 10.0; // blocks overlap by 75 %: a new one every 100 ms
    static constexpr size_t stepsPerBlock = 4; // 400 ms
    static constexpr double absoluteGate = -70.0;
    static constexpr double relativeGate = -10.0;

    struct ChannelFilter
    {
        double process (const std::array<Biquad, 2>& stages, double input)
        {
            auto x = input;
            for (size_t s = 0; s < stages.size(); ++s)
            {
                const auto& f = stages[s];
                auto& z = state[s];
                const auto y = f.b0 * x + z[0];
                z[0] = f.b1 * x - f.a1 * y + z[1];
                z[1] = f.b2 * x - f.a2 * y;
                x = y;
            }
            return x;
        }

        std::array<std::array<double, 2>, 2> state {};
    };

    std::array<Biquad, 2> filters;
    std::int64_t samplesPerStep;
    std::vector<ChannelFilter> channels;
    std::vector<double> stepEnergies;
    double stepEnergy = 0.0;
    std::int64_t samplesInStep = 0;
};
} // namespace torvane::tools
