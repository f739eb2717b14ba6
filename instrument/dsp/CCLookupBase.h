#pragma once

#include "LookupTable.h"

#include <array>
#include <vector>

namespace torvane::dsp
{
/** The knob positions (on the 0..127 controller scale) at which the measured response curves were
    taken: 0 and 4, then 7 to 119 in steps of 4, then 120 and 127. */
inline constexpr std::array<float, 33> ccCurveKnobPositions { 0.0f,   4.0f,   7.0f,   11.0f,  15.0f,  19.0f, 23.0f, 27.0f, 31.0f,
                                                              35.0f,  39.0f,  43.0f,  47.0f,  51.0f,  55.0f, 59.0f, 63.0f, 67.0f,
                                                              71.0f,  75.0f,  79.0f,  83.0f,  87.0f,  91.0f, 95.0f, 99.0f, 103.0f,
                                                              107.0f, 111.0f, 115.0f, 119.0f, 120.0f, 127.0f };

inline constexpr float ccScaleMaximum = 127.0f;

/** Knob position 0..127 to a measured value (a time or a rate). */
class CCLookupBase : public LookupTable<float, float>
{
public:
    explicit CCLookupBase (std::vector<float> valuesAtKnobPositions)
        : LookupTable (std::move (valuesAtKnobPositions),
                       std::vector<float> (ccCurveKnobPositions.begin(), ccCurveKnobPositions.end()), 0.0f, ccScaleMaximum)
    {
    }
};

/** The inverse: a measured value back to a knob position 0..1. The given values must ascend; the
    input range runs from the first to the last of them. */
class InvertedCCLookupBase : public LookupTable<float, float>
{
public:
    explicit InvertedCCLookupBase (std::vector<float> valuesAtKnobPositions)
        : LookupTable (normalisedKnobPositions(), valuesAtKnobPositions, valuesAtKnobPositions.front(),
                       valuesAtKnobPositions.back())
    {
    }

private:
    static std::vector<float> normalisedKnobPositions()
    {
        std::vector<float> result;
        result.reserve (ccCurveKnobPositions.size());

        for (auto position : ccCurveKnobPositions)
            result.push_back (position / ccScaleMaximum);

        return result;
    }
};
} // namespace torvane::dsp
