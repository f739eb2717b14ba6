#include <dsp/Glider.h>

#include <gtest/gtest.h>

using torvane::synth::Glider;

TEST (Glider, ForwardCurveBreakpointsAndEnds)
{
    EXPECT_EQ (Glider::m_lookupTable (0.0f), 0.0f);
    EXPECT_NEAR (Glider::m_lookupTable (69.0f), 0.067f, 1.0e-3f);
    EXPECT_NEAR (Glider::m_lookupTable.evaluateCurve (120.0f), 5.0f, 1.0e-6f);
    EXPECT_NEAR (Glider::m_lookupTable (120.0f), 5.0f, 0.01f); // between two table samples
    EXPECT_NEAR (Glider::m_lookupTable (127.0f), 5.0f, 1.0e-6f);
    EXPECT_NEAR (Glider::m_lookupTable (200.0f), 5.0f, 1.0e-6f);
    EXPECT_EQ (Glider::m_lookupTable (-1.0f), 0.0f);
}

TEST (Glider, InverseCurveGivesTheSettingBack)
{
    EXPECT_EQ (Glider::m_inverseLookupTable (0.0f), 0.0f);
    EXPECT_NEAR (Glider::m_inverseLookupTable (5.0f), 120.0f / 127.0f, 1.0e-6f); // first of the two 5 s points
    EXPECT_NEAR (Glider::m_inverseLookupTable (99.0f), 120.0f / 127.0f, 1.0e-6f);

    // The first breakpoints lie a few milliseconds apart, about one table sample of the 0..5 s inverse,
    // so the round trip holds to about one knob step.
    for (auto knob = 45.0f; knob <= 119.0f; knob += 1.0f)
        EXPECT_NEAR (Glider::m_inverseLookupTable (Glider::m_lookupTable (knob)) * 127.0f, knob, 1.0f) << knob;
}
