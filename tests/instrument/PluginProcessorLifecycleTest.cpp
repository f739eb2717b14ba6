// The processor prepared again and again, and fed blocks other than the ones it was prepared for.
#include "support/InstrumentPlayer.h"
#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace torvane
{
TEST (PluginProcessorLifecycle, ABlockLongerThanAnnouncedIsRenderedWhole)
{
    constexpr int hostBlock = 512;
    constexpr int numBlocks = 16;

    // A held note's level once it has settled, with the processor prepared for `announced` samples a block.
    const auto levelWhenPreparedFor = [] (int announced)
    {
        test::InstrumentPlayer player { 48000.0 };
        player.setPlainPatch();
        player.instrument->prepareToPlay (48000.0, announced);
        player.noteOn (57);

        juce::AudioBuffer<float> block (test::InstrumentPlayer::numChannels, hostBlock);
        double sumOfSquares = 0.0;
        for (int i = 0; i < numBlocks; ++i)
        {
            player.instrument->processBlock (block, player.midi);
            if (i >= numBlocks / 2)
                sumOfSquares += std::pow (test::rms (block.getReadPointer (0), hostBlock), 2.0);
        }

        return std::sqrt (sumOfSquares / (numBlocks / 2));
    };

    const auto expected = levelWhenPreparedFor (hostBlock);
    ASSERT_GT (expected, 0.01);

    for (const auto announced : { 0, 1, 7 })
        EXPECT_NEAR (levelWhenPreparedFor (announced) / expected, 1.0, 0.25) << "announced " << announced;
}
} // namespace torvane
