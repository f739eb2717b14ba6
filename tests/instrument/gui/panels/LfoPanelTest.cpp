/*
 * Keeps the panel's beat division count, 18, equal to the engine's own list.
 */
#include <gui/panels/LfoPanel.h>

#include <gtest/gtest.h>

TEST (LfoPanel, NumBeatDivisionsIsTheEngineListsSize)
{
    EXPECT_EQ (torvane::panels::LfoPanel::NumBeatDivisions, 18);
    EXPECT_EQ (torvane::panels::LfoPanel::NumBeatDivisions, torvane::dsp::LFO::Range::BeatDivisions().size());
}
