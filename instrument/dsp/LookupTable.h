#pragma once

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

/** A piecewise-linear curve through measured points, sampled once into a fast lookup transform.

    The curve runs through (positions[k], values[k]); the positions ascend and may repeat, in which
    case the first of the equal points wins. Reading it clamps the input to [minimumInput,
    maximumInput] and interpolates linearly between the two neighbouring samples, so a read costs a
    multiply-add and two array reads and is safe on the audio thread. */
template <typename InputType, typename OutputType>
class LookupTable
{
public:
    static constexpr std::size_t numSamples = 2048;

    LookupTable (std::vector<OutputType> curveValues, std::vector<InputType> curvePositions, InputType minimumInputToUse,
                 InputType maximumInputToUse)
        : values (std::move (curveValues)),
          positions (std::move (curvePositions)),
          minimumInput (minimumInputToUse),
          maximumInput (maximumInputToUse)
    {
        jassert (! values.empty() && values.size() == positions.size());
        jassert (maximumInput > minimumInput);

        transform.initialise ([this] (OutputType x) { return evaluateCurve (static_cast<InputType> (x)); },
                              static_cast<OutputType> (minimumInput), static_cast<OutputType> (maximumInput), numSamples);
    }

    /** The sampled curve at x; x is clamped to the input range (a NaN reads as the minimum). */
    OutputType operator() (InputType x) const noexcept
    {
        if (std::isnan (x))
            x = minimumInput;

        return transform.processSample (static_cast<OutputType> (x));
    }

    /** The exact piecewise-linear curve, as sampled into the table. Meant for the input range. */
    OutputType evaluateCurve (InputType x) const noexcept
    {
        for (std::size_t k = 0; k < positions.size(); ++k)
        {
            if (kelvra::approximatelyEqual (x, positions[k]))
                return values[k];

            if (positions[k] > x)
            {
                if (k == 0)
                    return values.front();

                const auto x0 = positions[k - 1];
                const auto x1 = positions[k];
                const auto y0 = values[k - 1];
                const auto y1 = values[k];
                return y0 + (y1 - y0) * static_cast<OutputType> ((x - x0) / (x1 - x0));
            }
        }

        return values.back();
    }

    InputType getMinimumInput() const noexcept { return minimumInput; }
    InputType getMaximumInput() const noexcept { return maximumInput; }

private:
    std::vector<OutputType> values;
    std::vector<InputType> positions;
    InputType minimumInput;
    InputType maximumInput;
    juce::dsp::LookupTableTransform<OutputType> transform;
};
