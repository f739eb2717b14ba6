/*
 * Builds one constant table of eight 1024-point cycles: six shapes come from formulas evaluated at
 * each index, the other two from fixed-seed random streams that are then normalised. Each shape
 * fills its own block of n floats, so the block order in makeWaveforms is the shape numbering that
 * readers index by. The table is filled during static initialisation, so static initialisers
 * elsewhere must not rely on its contents.
 */
#include "XlfoWaveforms.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace torvane::components
{
namespace
{
    constexpr int n = XlfoWaveforms::length;
    constexpr int quarter = n / 4;
    constexpr int half = n / 2;
    /** The drawn noise curves are fixed, so the picture of a shape never changes between runs. */
    constexpr juce::int64 brownNoiseSeed = 0x6272776e;
    constexpr juce::int64 randomSineSeed = 0x726e6473;
    constexpr float brownNoiseMinimum = -0.82f;
    constexpr int randomSinePartials = 4;

    float sine (int i)
    {
        return std::sin (juce::MathConstants<float>::twoPi * static_cast<float> (i) / static_cast<float> (n));
    }

    // Three straight pieces meeting at the quarter points: i = 256 gives 1, 512 gives 0, 768 gives
    // -1, and 1023 gives -1/256, one step short of the next cycle's 0.
    float triangle (int i)
    {
        if (i <= quarter)
            return static_cast<float> (i) / static_cast<float> (quarter);
        if (i <= 3 * quarter)
            return static_cast<float> (half - i) / static_cast<float> (quarter);
        return static_cast<float> (i - n) / static_cast<float> (quarter);
    }

    float rampUp (int i)
    {
        // Both end points are forced to 0 so the drawn cycle starts and ends on the centre line;
        // between them the ramp runs from -511/512 at i = 1 to 510/512 at i = 1022.
        return i == 0 || i == n - 1 ? 0.0f : static_cast<float> (i - half) / static_cast<float> (half);
    }

    float square (int i)
    {
        if (i == 0 || i == n - 1)
            return 0.0f;
        return i <= half ? 1.0f : -1.0f;
    }

    float unipolarSquare (int i)
    {
        return i >= 1 && i <= half ? 1.0f : 0.0f;
    }

    /** A random walk made periodic (its drift removed), stretched to peak 1 and bottom -0.82. */
    void brownNoise (float* out)
    {
        juce::Random random (brownNoiseSeed);
        auto level = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            out[i] = level;
            level += random.nextFloat() * 2.0f - 1.0f;
        }

        // After the loop, level is the value the walk would have at index n. Subtracting that
        // share per step brings it back to the starting 0, so the cycle joins up without a jump.
        const auto drift = level / static_cast<float> (n);
        for (int i = 0; i < n; ++i)
            out[i] -= drift * static_cast<float> (i);

        const auto [lowest, highest] = std::minmax_element (out, out + n);
        // Copied by value because the iterators point into out, which the next loop overwrites.
        const auto lo = *lowest, hi = *highest;
        // The lowest point maps to -0.82 and the highest to 1, so a value halfway between lands on
        // 0.09. A flat walk would divide by zero and becomes silence instead.
        for (int i = 0; i < n; ++i)
            out[i] = hi > lo ? brownNoiseMinimum + (out[i] - lo) / (hi - lo) * (1.0f - brownNoiseMinimum) : 0.0f;
    }

    /** A few whole-cycle sines of random phase and weight, scaled to fill -1 .. 1 at its largest. */
    void randomSine (float* out)
    {
        juce::Random random (randomSineSeed);
        std::array<float, randomSinePartials> weights {}, phases {};
        for (size_t p = 0; p < weights.size(); ++p)
        {
            // Weight and phase are drawn alternately from one stream, so reordering these draws
            // changes the picture. The divisor limits the partials to 1, 1/2, 1/3 and 1/4.
            weights[p] = random.nextFloat() / static_cast<float> (p + 1);
            phases[p] = random.nextFloat() * juce::MathConstants<float>::twoPi;
        }

        auto peak = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            auto value = 0.0f;
            for (size_t p = 0; p < weights.size(); ++p)
                value += weights[p]
                    * std::sin (juce::MathConstants<float>::twoPi * static_cast<float> (p + 1) * static_cast<float> (i)
                                    / static_cast<float> (n)
                                + phases[p]);
            out[i] = value;
            peak = juce::jmax (peak, std::abs (value));
        }

        for (int i = 0; i < n; ++i)
            out[i] = peak > 0.0f ? out[i] / peak : 0.0f;
    }

    std::array<float, XlfoWaveforms::numShapes * n> makeWaveforms()
    {
        std::array<float, XlfoWaveforms::numShapes * n> table {};
        auto* shape = table.data();

        for (int i = 0; i < n; ++i)
        {
            shape[i] = sine (i);
            shape[n + i] = triangle (i);
            shape[2 * n + i] = rampUp (i);
            shape[3 * n + i] = -rampUp (i);
            shape[4 * n + i] = square (i);
            shape[5 * n + i] = unipolarSquare (i);
        }

        brownNoise (shape + 6 * n);
        randomSine (shape + 7 * n);
        return table;
    }
} // namespace

const std::array<float, XlfoWaveforms::numShapes* XlfoWaveforms::length> XlfoWaveforms::waveforms = makeWaveforms();
} // namespace torvane::components
