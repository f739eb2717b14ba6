/*
 * Turns a breakpoint list into a table: the constructor samples evaluateBreakpoints once into the
 * transform that later lookups read.
 */
#include "FrequencyLookup.h"

namespace torvane::dsp
{
FrequencyLookup::FrequencyLookup (std::vector<float> valuesToUse, std::vector<Position> positionsToUse)
    : values (std::move (valuesToUse)),
      positions (std::move (positionsToUse))
{
    jassert (! values.empty() && values.size() == positions.size());

    transform.initialise ([this] (float x) { return evaluateBreakpoints (x); }, 0.0f, static_cast<float> (maximumPosition),
                          numPoints);
}

float FrequencyLookup::evaluateBreakpoints (float input) const noexcept
{
    // The fraction is dropped, so 150.9 reads as 150, and negative input reads as 0.
    const auto index = static_cast<Position> (std::max (0.0f, input));

    for (size_t j = 0; j < positions.size(); ++j)
    {
        if (positions[j] < index)
            continue;

        if (positions[j] == index || j == 0)
            return values[j];

        // Here positions[j - 1] < index < positions[j], so the span is never zero. Breakpoints 100
        // and 300 with values 1 and 2 give 1.25 at 150.
        const auto span = static_cast<float> (positions[j] - positions[j - 1]);
        const auto distance = static_cast<float> (index - positions[j - 1]);
        return values[j - 1] + (values[j] - values[j - 1]) * distance / span;
    }

    return values.back();
}
} // namespace torvane::dsp
