#include <dsp/ResponseCurves.h>

#include <gtest/gtest.h>

using namespace torvane::dsp;

TEST (ResponseCurves, EndValuesAndMeasuredPoints)
{
    struct Case
    {
        const CCLookupBase& curve;
        const char* name;
        float atZero, atKnob75, atKnob120, atTop;
    };

    const Case cases[] {
        { vcf_riseLookup, "vcf rise", 0.001f, 0.58f, 27.0f, 27.0f },
        { vcf_fallLookup, "vcf fall", 0.001f, 0.6f, 30.0f, 30.0f },
        { vca_riseLookup, "vca rise", 0.001f, 0.65f, 29.0f, 29.0f },
        { vca_fallLookup, "vca fall", 0.001f, 0.457f, 23.5f, 23.5f },
        { lfoRateDenormLookup, "lfo rate", 0.04762f, 2.55f, 28.0f, 28.0f },
    };

    for (const auto& c : cases)
    {
        // Measured points fall on table samples only by chance, so allow one interpolation step.
        EXPECT_NEAR (c.curve (0.0f), c.atZero, 1.0e-6f) << c.name;
        EXPECT_NEAR (c.curve (75.0f), c.atKnob75, 0.01f * c.atKnob75) << c.name;
        // 120 lies between two table samples on a steep segment: the sampled value is a little low.
        EXPECT_NEAR (c.curve.evaluateCurve (120.0f), c.atKnob120, 1.0e-6f) << c.name;
        EXPECT_NEAR (c.curve (120.0f), c.atKnob120, 0.03f) << c.name;
        EXPECT_NEAR (c.curve (127.0f), c.atTop, 1.0e-5f) << c.name;

        // Inputs outside 0..127 are clamped.
        EXPECT_EQ (c.curve (-10.0f), c.curve (0.0f)) << c.name;
        EXPECT_EQ (c.curve (500.0f), c.curve (127.0f)) << c.name;
    }
}

TEST (ResponseCurves, LfoRateAtKnobPositionsAndItsInverse)
{
    EXPECT_NEAR (lfoRateDenormLookup (63.0f), 1.471f, 0.002f);
    EXPECT_NEAR (lfoRateDenormLookup.evaluateCurve (65.0f), (1.471f + 1.786f) / 2.0f, 1.0e-6f);

    EXPECT_NEAR (lfoRateNormLookup (0.04762f), 0.0f, 1.0e-6f);
    EXPECT_NEAR (lfoRateNormLookup (0.01f), 0.0f, 1.0e-6f); // clamped to the first rate
    EXPECT_NEAR (lfoRateNormLookup (28.0f), 120.0f / 127.0f, 1.0e-6f); // first of the two equal points
    EXPECT_NEAR (lfoRateNormLookup (100.0f), 120.0f / 127.0f, 1.0e-6f);
    EXPECT_NEAR (lfoRateNormLookup (2.0f), 0.5414f, 2.0e-4f); // the rate parameters' default
}

TEST (ResponseCurves, LfoRateInverseGivesTheKnobBack)
{
    // The rate a knob position shows, typed back, lands on that position: up to 120 the round trip holds
    // to the table resolution (coarsest at the bottom, where 2048 samples over 28 Hz are wide against the
    // first segments); from 120 up the forward curve is flat.
    for (auto knob = 0.0f; knob <= 120.0f; knob += 0.5f)
        EXPECT_NEAR (lfoRateNormLookup (lfoRateDenormLookup (knob)) * 127.0f, knob, 0.5f) << knob;

    EXPECT_NEAR (lfoRateNormLookup (2.55f) * 127.0f, 75.0f, 0.05f);
    EXPECT_NEAR (lfoRateNormLookup (lfoRateDenormLookup (127.0f)), 120.0f / 127.0f, 1.0e-6f);
}

TEST (ResponseCurves, EvaluateCurveTakesTheFirstOfEqualPositions)
{
    const LookupTable<float, float> curve ({ 0.0f, 1.0f, 2.0f, 3.0f }, { 0.0f, 1.0f, 1.0f, 2.0f }, 0.0f, 2.0f);

    EXPECT_EQ (curve.evaluateCurve (1.0f), 1.0f);
    EXPECT_EQ (curve.evaluateCurve (0.5f), 0.5f);
    EXPECT_EQ (curve.evaluateCurve (1.5f), 2.5f);
    EXPECT_EQ (curve (NAN), curve (0.0f));
}
