#include <engine/Oversampler.h>

#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST (Oversampler, FourTimesUpAndBackDownAtUnityGain)
{
    torvane::dsp::Oversampler oversampler;
    oversampler.prepare (4, 32);
    EXPECT_EQ (oversampler.getFactor(), 4);

    auto signal = torvane::test::makeSine (1000.0, 48000.0, 48000, 0.5f);

    for (size_t done = 0; done < signal.size(); done += 32)
    {
        auto up = oversampler.processSamplesUp (signal.data() + done, 32);
        ASSERT_EQ (up.getNumSamples(), 128u);
        oversampler.processSamplesDown (signal.data() + done, 32);
    }

    EXPECT_NEAR (torvane::test::toneAmplitude (signal.data() + 24000, 24000, 1000.0, 48000.0), 0.5, 0.005);

    oversampler.reset();
    std::vector<float> silence (32, 0.0f);
    oversampler.processSamplesUp (silence.data(), 32);
    oversampler.processSamplesDown (silence.data(), 32);
    EXPECT_EQ (torvane::test::peakAbsolute (silence.data(), 32), 0.0);
}
} // namespace
