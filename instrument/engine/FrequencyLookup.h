#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace torvane::dsp
{
/** A filter character table: values at breakpoints in whole hertz, read by a cutoff index 0..20000.

    The breakpoints are sampled once into a 2048-point transform; reads clamp the index to 0..20000 and
    interpolate linearly between the two neighbouring points, so no breakpoint search runs at audio rate. */
class FrequencyLookup
{
public:
    using Position = unsigned long;

    static constexpr Position maximumPosition = 20000;
    static constexpr size_t numPoints = 2048;

    /** Positions ascend from 0 to 20000, one per value. */
    FrequencyLookup (std::vector<float> values, std::vector<Position> positions);

    /** The table at a cutoff index (hertz). */
    float operator() (Position index) const noexcept { return transform.processSample (static_cast<float> (index)); }

    /** entryAt (index) for every index 0..maximumPosition, side by side: a model's tables read once per
        sample where each would interpolate on its own. */
    template <typename Entry, typename EntryAt>
    static std::vector<Entry> atEveryPosition (EntryAt&& entryAt)
    {
        std::vector<Entry> entries (maximumPosition + 1);

        for (Position i = 0; i <= maximumPosition; ++i)
            entries[i] = entryAt (i);

        return entries;
    }

    /** The breakpoint function itself: exact at a breakpoint, linear between breakpoints. */
    float evaluateBreakpoints (float input) const noexcept;

private:
    std::vector<float> values;
    std::vector<Position> positions;
    juce::dsp::LookupTableTransform<float> transform;
};
} // namespace torvane::dsp
