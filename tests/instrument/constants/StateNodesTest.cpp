/*
 * Pins the two state tree names to the exact text "state" and "props".
 */
#include <constants/StateNodes.h>

#include <gtest/gtest.h>

TEST (StateNodes, TreeNamesAreTheStoredKeys)
{
    EXPECT_EQ (torvane::constants::statenodes::Main.toString(), "state");
    EXPECT_EQ (torvane::constants::statenodes::Properties.toString(), "props");
}
