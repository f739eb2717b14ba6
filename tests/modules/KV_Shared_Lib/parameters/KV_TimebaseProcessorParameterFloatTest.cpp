#include <KV_Shared_Lib/parameters/KV_TimebaseProcessorParameterFloat.h>

#include <gtest/gtest.h>

#include <cmath>

using kelvra::TimebaseProcessorParameterFloat;

TEST (TimebaseProcessorParameterFloat, FindClosest)
{
    // The delay's notches in quarter notes.
    const std::vector<float> notches { 0.125f, 1.0f / 6.0f, 0.25f,       1.0f / 3.0f, 0.375f, 0.5f, 2.0f / 3.0f,
                                       0.75f,  1.0f,        4.0f / 3.0f, 1.5f,        2.0f,   3.0f, 4.0f };

    struct Case
    {
        float target, expected;
    };

    const Case cases[] {
        { 0.0f, 0.125f }, // below the first
        { 0.125f, 0.125f },
        { 4.0f, 4.0f },
        { 100.0f, 4.0f }, // above the last
        { 0.7f, 2.0f / 3.0f }, // closer to 2/3 than to 3/4
        { 3.5f, 4.0f }, // half-way goes up
        { (0.5f + 2.0f / 3.0f) / 2.0f, 2.0f / 3.0f }, // half-way goes up
        { 1.0f, 1.0f },
        { 1.0f + 1.0e-7f, 1.0f }, // tolerant equality
        { 1.4f, 4.0f / 3.0f },
        { 2.6f, 3.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TimebaseProcessorParameterFloat::findClosest (notches, c.target), c.expected) << c.target;

    EXPECT_EQ (TimebaseProcessorParameterFloat::findClosest (notches, NAN), 0.0f);
    EXPECT_EQ (TimebaseProcessorParameterFloat::findClosest ({ 2.0f }, -5.0f), 2.0f);
    EXPECT_EQ (TimebaseProcessorParameterFloat::findClosest ({ 2.0f }, 9.0f), 2.0f);
    EXPECT_EQ (TimebaseProcessorParameterFloat::findClosest ({}, 0.3f), 0.3f); // an empty list snaps nothing
}
