/*
 * Checks that a switch parameter hands the engine exactly 0 or 1, taking up a host change in the
 * next sub-block without a ramp, and that it shows On and Off when no texts are given.
 */
#include <parameters/ParameterBool.h>

#include <support/ParameterDrainHarness.h>
#include <support/TestProcessor.h>

#include <gtest/gtest.h>

TEST (ParameterBool, SwitchStepsAtTheNextTick)
{
    torvane::test::TestProcessor processor;
    auto& parameter = processor.add<torvane::ParameterBool> ("Sync", "Sync", true);
    torvane::test::ParameterDrainHarness harness { processor };
    harness.prepareToPlay (44100.0, 64);
    harness.processSubBlock();
    EXPECT_EQ (parameter.getEngineValue(), 1.0f);

    // 0.3 here and 0.7 below lie on either side of the halfway point, so the engine reads 0 and
    // then 1, not the raw value.
    parameter.setValueNotifyingHost (0.3f);
    harness.processSubBlock();
    EXPECT_EQ (parameter.getEngineValue(), 0.0f);

    parameter.setValueNotifyingHost (0.7f);
    harness.processSubBlock();
    EXPECT_EQ (parameter.getEngineValue(), 1.0f);
}

TEST (ParameterBool, WithoutTextsShowsOnAndOff)
{
    torvane::ParameterBool parameter ("Sync", "Sync", false);
    torvane::MetaParameterBool meta ("Meta", "Meta", false);

    EXPECT_EQ (parameter.getText (1.0f, 0), "On");
    EXPECT_EQ (parameter.getText (0.0f, 0), "Off");
    EXPECT_EQ (parameter.getLabel(), "");
    EXPECT_TRUE (meta.isMetaParameter());
}
