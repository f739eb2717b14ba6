/*
 * Checks how an integer parameter snaps normalised values to whole numbers, reads and writes text,
 * and keeps its value when locked or given NaN. A value is scaled to the range and rounded, and
 * getValue then returns the rounded number normalised again, not the input.
 */
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterInt.h>

#include <gtest/gtest.h>

namespace
{
kelvra::ProcessorParameterInt makeInt (int minimum, int maximum, int defaultValue)
{
    return { juce::ParameterID { "Steps", 1 }, "Steps", minimum, maximum, defaultValue };
}
} // namespace

TEST (ProcessorParameterInt, HalvesRoundToTheEvenNeighbour)
{
    auto sevenSteps = makeInt (0, 7, 0);
    // Both ends count, so 0 to 7 has eight steps.
    EXPECT_EQ (sevenSteps.getNumSteps(), 8);
    sevenSteps.setValue (0.5f); // 3.5
    EXPECT_EQ (sevenSteps.get(), 4);
    // The input was 0.5, but 4 / 7 = 0.571 comes back because the snapped value is what is stored.
    EXPECT_FLOAT_EQ (sevenSteps.getValue(), 4.0f / 7.0f);

    auto fiveSteps = makeInt (0, 5, 0);
    fiveSteps.setValue (0.5f); // 2.5
    EXPECT_EQ (fiveSteps.get(), 2);
}

TEST (ProcessorParameterInt, TextTruncatesTheSnappedValue)
{
    auto parameter = makeInt (0, 7, 0);
    // 0.3 * 7 is 2.1, shown as 2.
    EXPECT_EQ (parameter.getText (0.3f, 0), "2");
    EXPECT_FLOAT_EQ (parameter.getValueForText ("5"), 5.0f / 7.0f);
    EXPECT_FLOAT_EQ (parameter.getValueForText ("99"), 1.0f);
    EXPECT_TRUE (parameter.isDiscrete());
}

TEST (ProcessorParameterInt, DefaultIsStoredNormalisedAndValueIsReal)
{
    auto parameter = makeInt (-2, 2, 1);
    // The default 1 lies three steps above the minimum of -2 in a range four wide, hence 0.75.
    EXPECT_FLOAT_EQ (parameter.getDefaultValue(), 0.75f);
    EXPECT_EQ (parameter.get(), 1);
    EXPECT_EQ (parameter.getNormalisableRange().interval, 1.0f);
}

TEST (ProcessorParameterInt, LockedOrNonFiniteValuesAreIgnored)
{
    auto parameter = makeInt (0, 7, 3);
    parameter.locked = true;
    parameter.setValue (1.0f);
    EXPECT_EQ (parameter.get(), 3);

    parameter.locked = false;
    // Unlocked first, so that it is the NaN check and not the lock that refuses this value.
    parameter.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (parameter.get(), 3);

    parameter.setValue (1.0f);
    EXPECT_EQ (parameter.get(), 7);
}
