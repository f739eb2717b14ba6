/*
 * Checks that a whole-number parameter holds its engine value until the queue is drained, then
 * moves in one step, and that the meta kind reports itself as meta where the plain kind does not.
 * The harness has to be prepared before its first sub-block.
 */
#include <parameters/ParameterInt.h>

#include <support/ParameterDrainHarness.h>
#include <support/TestProcessor.h>

#include <gtest/gtest.h>

TEST (ParameterInt, ChangeAppliesWholeAndSnappedAtTheNextTick)
{
    torvane::test::TestProcessor processor;
    auto& parameter = processor.add<torvane::ParameterInt> ("Octave", "Octave", 0, 7, 2);
    torvane::test::ParameterDrainHarness harness { processor };
    harness.prepareToPlay (48000.0, 512);
    harness.processSubBlock();
    EXPECT_EQ (parameter.getEngineValue(), 2.0f);

    // Half of the range 0 to 7 is 3.5, which snaps to 4.
    parameter.setValueNotifyingHost (0.5f);
    EXPECT_EQ (parameter.getEngineValue(), 2.0f) << "nothing moves before the drain";

    harness.processSubBlock();
    EXPECT_EQ (parameter.getEngineValue(), 4.0f);
    EXPECT_EQ (parameter.getCurrentValue(), 4.0f);
    EXPECT_FALSE (harness.queue.isQueued (parameter.getIndex()));
}

TEST (ParameterInt, MetaKindReportsItselfAsMeta)
{
    torvane::ParameterInt plain ("A", "A", 0, 3, 0);
    torvane::MetaParameterInt meta ("B", "B", 0, 3, 0);
    EXPECT_FALSE (plain.isMetaParameter());
    EXPECT_TRUE (meta.isMetaParameter());
    EXPECT_EQ (meta.getVersionHint(), 1);
}
