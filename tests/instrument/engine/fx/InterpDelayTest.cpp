#include <engine/fx/InterpDelay.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace
{
/* Switching the echo on clears its line on the audio thread. The clear must not pass over the 2 MiB
   line, yet what follows must be exactly what a zeroed line gives, also once the write head has gone
   round the whole line and past the old contents. */
TEST (InterpDelayTest, ClearingSilencesTheOldSignalWithoutAPassOverTheLine)
{
    auto line = std::make_unique<InterpDelay>();
    line->prepare (48000.0);
    line->setFreeTime (0.05f);
    line->jumpToTarget();
    line->setFeedbackAmount (0.6, false);
    line->modulationDepth = 0.5;

    std::mt19937 random (18);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    float out = 0.0f;

    for (int i = 0; i < 70000; ++i)
    {
        const auto in = noise (random);
        line->render (&in, &out);
    }

    // The reference is the same line with its memory zeroed the slow way.
    auto zeroed = std::make_unique<InterpDelay> (*line);
    zeroed->crossSource = &zeroed->lastOutput;
    zeroed->clear();
    zeroed->buffer.fill (0.0);

    line->clear();
    EXPECT_TRUE (std::any_of (line->buffer.begin(), line->buffer.end(), [] (double v) { return v != 0.0; }))
        << "clearing left the memory as it was";

    for (int i = 0; i < InterpDelay::bufferSize + 20000; ++i)
    {
        const auto in = i < 30000 ? 0.0f : noise (random);
        float a = 0.0f, b = 0.0f;
        line->render (&in, &a);
        zeroed->render (&in, &b);
        ASSERT_EQ (a, b) << i;

        if (i < 30000)
        {
            ASSERT_EQ (a, 0.0f) << "an old echo came back at " << i;
        }
    }
}
} // namespace
