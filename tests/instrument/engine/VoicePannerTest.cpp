/*
 * Pins down the stereo position a voice gets from its note, its place in a unison stack or a
 * random draw. The cases write the panner's fields directly, call update or updatePanOffset, and
 * read pan or panOffset back.
 */
#include <engine/VoicePanner.h>

#include <gtest/gtest.h>

#include <cmath>

namespace torvane::dsp
{
namespace
{
    TEST (VoicePanner, CentreModeSpreadsNotesAcrossTheFieldLikeATanh)
    {
        struct Case
        {
            float note;
            float expected;
        };

        // At full spread the expected pan is tanh ((note - 60) / 24): 84 gives tanh (1), about
        // 0.76, and 127 gives about 0.99, so extreme notes near the sides without passing them.
        for (const auto& c : { Case { 60.0f, 0.0f }, Case { 84.0f, std::tanh (1.0f) }, Case { 36.0f, -std::tanh (1.0f) },
                               Case { 72.0f, std::tanh (0.5f) }, Case { 127.0f, std::tanh (67.0f / 24.0f) } })
        {
            VoicePanner panner (0);
            panner.note = c.note;
            panner.spread = 1.0f;
            panner.dirty = true;
            panner.update();
            EXPECT_NEAR (panner.pan, c.expected, 2.0e-4f) << c.note;
        }
    }

    TEST (VoicePanner, UnisonFansTheVoicesOutAroundTheNote)
    {
        // Indexed by voice number: voice 0 stays centred, later ones alternate sides while moving
        // inwards, and voice 9 shares voice 8's offset.
        constexpr float offsets[] = {
            0.0f, 0.3889f, -0.3889f, 0.2778f, -0.2778f, 0.1667f, -0.1667f, 0.0556f, -0.0556f, -0.0556f
        };

        for (int i = 0; i < 10; ++i)
        {
            VoicePanner panner (i);
            panner.unison = true;
            panner.updatePanOffset();
            EXPECT_NEAR (panner.panOffset, offsets[i], 1.0e-4f) << i;

            panner.unison = false;
            panner.updatePanOffset();
            EXPECT_EQ (panner.panOffset, 0.0f) << i;
        }
    }

    TEST (VoicePanner, RandomModeKeepsItsPositionUntilMarkedDirtyAndLayerPanOffsetsIt)
    {
        VoicePanner panner (3);
        panner.mode = VoicePanner::randomPosition;
        panner.dirty = true;
        panner.spread = 1.0f;
        panner.update();
        const auto first = panner.panOffset;
        EXPECT_GE (first, -1.0f);
        EXPECT_LE (first, 1.0f);

        panner.note = 90.0f;
        panner.update();
        EXPECT_EQ (panner.panOffset, first);

        // Zero spread cancels the random position, leaving the layer's pan alone.
        panner.spread = 0.0f;
        panner.layerPan = -0.25f;
        panner.update();
        EXPECT_FLOAT_EQ (panner.pan, -0.25f);
    }
} // namespace
} // namespace torvane::dsp
