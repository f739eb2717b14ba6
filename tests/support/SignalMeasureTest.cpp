/*
 * Checks the measurements against a generated sine, whose expected readings follow from its
 * amplitude and frequency alone.
 */
#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

namespace
{
using namespace torvane::test;

TEST (SignalMeasure, MeasuresAKnownSine)
{
    constexpr double rate = 48000.0;
    const auto sine = makeSine (441.0, rate, 48000, 0.5f);
    const auto n = static_cast<int> (sine.size());

    EXPECT_NEAR (pitchByZeroCrossings (sine.data(), n, rate), 441.0, 0.01);
    EXPECT_NEAR (rms (sine.data(), n), 0.5 / std::sqrt (2.0), 1e-4);
    EXPECT_NEAR (toneAmplitude (sine.data(), n, 441.0, rate), 0.5, 1e-3);
    EXPECT_LT (toneAmplitude (sine.data(), n, 882.0, rate), 1e-4);
    // Amplitude 0.5 has a mean square of 0.5 * 0.5 / 2 = 0.125, nearly all inside this band.
    EXPECT_NEAR (bandEnergy (sine.data(), n, rate, 400.0, 480.0), 0.125, 0.002);
    EXPECT_LT (bandEnergy (sine.data(), n, rate, 1000.0, 24000.0), 1e-6);
}
} // namespace
