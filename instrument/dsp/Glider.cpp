/*
 * Turns one set of 17 measured points into two lookup tables, setting to glide time and time back
 * to setting, so both directions follow the same curve.
 */
#include "Glider.h"

#include <algorithm>
#include <vector>

namespace torvane::synth
{
namespace
{
    constexpr float glideScaleMaximum = 127.0f;
    constexpr float longestGlideSeconds = 5.0f;

    const std::vector<float>& glideKnobPositions()
    {
        static const std::vector<float> positions { 0.0f,   23.0f,  45.0f,  53.0f,  61.0f,  69.0f,  77.0f,  85.0f, 93.0f,
                                                    101.0f, 109.0f, 113.0f, 115.0f, 117.0f, 119.0f, 120.0f, 127.0f };
        return positions;
    }

    const std::vector<float>& glideSeconds()
    {
        static const std::vector<float> seconds { 0.0f,   0.0025f, 0.005f, 0.02f,  0.046f, 0.067f, 0.079f, 0.197f, 0.354f,
                                                  0.669f, 1.299f,  1.779f, 2.008f, 3.228f, 4.459f, 5.0f,   5.0f };
        return seconds;
    }

    std::vector<float> normalisedGlideKnobPositions()
    {
        auto positions = glideKnobPositions();
        std::transform (positions.begin(), positions.end(), positions.begin(), [] (float p) { return p / glideScaleMaximum; });
        return positions;
    }
} // namespace

const LookupTable<float, float> Glider::m_lookupTable (glideSeconds(), glideKnobPositions(), 0.0f, glideScaleMaximum);

// The roles swap here, so the seconds must ascend. The 5 s point occurs twice and the first wins:
// 5 s gives 120/127, about 0.945, not 1.
const LookupTable<float, float> Glider::m_inverseLookupTable (normalisedGlideKnobPositions(), glideSeconds(), 0.0f,
                                                              longestGlideSeconds);
} // namespace torvane::synth
