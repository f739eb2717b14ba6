/*
 * Checks the conversions between a parameter's 0 to 1 position and its real value, for
 * logarithmic, linear and tempo-synced ranges. Synced positions pick an entry from a list of beat
 * divisions, while free ones follow a curve between two limits. One table drives the forward
 * direction, and the reverse is tested with single values and a round trip.
 */
#include <engine/fx/PhaserFx.h>
#include <engine/fx/Tremolo.h>
#include <utils/Ranges.h>
#include <utils/XmodRanges.h>

#include <gtest/gtest.h>

using namespace torvane;
using namespace torvane::xmod::ranges;

using XadsrRange = utils::RangeBaseLog<XadsrTime, XadsrBeatDivisions>;
using XlfoRateRange = utils::RangeBaseLog<XlfoRate, XlfoRateBeatDivisions>;
using XlfoIntroRange = utils::RangeBaseLog<XlfoIntro, XlfoIntroBeatDivisions>;
using PhaserRange = utils::RangeBaseLinear<dsp::PhaserFx::Range, dsp::PhaserFx::PhaserBeatDivisions>;
using TremoloRange = utils::RangeBaseHz<dsp::Tremolo::Range, dsp::Tremolo::TremoloBeatDivisions>;

TEST (Ranges, Denormalise)
{
    struct Case
    {
        const char* name;
        // The conversions are static functions with one signature, so a plain function pointer
        // lets a single table cover all the range types.
        float (*denormalise) (float, bool);
        float x;
        bool synced;
        // A tolerance of 0 demands the exact value, which suits list entries. Free values computed
        // by an approximate power get some slack.
        float expected, tolerance;
    };

    // A synced position is scaled by the last index: 16/33 * 33 = 16, the entry for one beat. Most
    // lists round, with halves going to the even index, so 0.05 * 10 = 0.5 picks entry 0 and 0.15
    // * 10 = 1.5 picks entry 2. The tremolo list floors, so 0.999 still gives the entry before the
    // last. On the free logarithmic scale the midpoint is the geometric mean: the square root of
    // 0.00781 * 128 is about 0.99984.
    const Case cases[] {
        { "X-ADSR synced 0", XadsrRange::denormalise, 0.0f, true, 0.0f, 0.0f },
        { "X-ADSR synced 1", XadsrRange::denormalise, 1.0f, true, 256.0f, 0.0f },
        { "X-ADSR synced 16/33", XadsrRange::denormalise, 16.0f / 33.0f, true, 1.0f, 0.0f },
        { "X-ADSR free 0", XadsrRange::denormalise, 0.0f, false, 0.0001f, 0.0f },
        { "X-ADSR free 1", XadsrRange::denormalise, 1.0f, false, 128.0f, 1.0e-4f },
        { "X-LFO rate synced 0", XlfoRateRange::denormalise, 0.0f, true, 1.0f / 64.0f, 0.0f },
        { "X-LFO rate synced 1", XlfoRateRange::denormalise, 1.0f, true, 256.0f, 0.0f },
        { "X-LFO rate free 0", XlfoRateRange::denormalise, 0.0f, false, 0.00781f, 0.0f },
        { "X-LFO rate free 0.5", XlfoRateRange::denormalise, 0.5f, false, 0.9998399f, 2.0e-6f },
        { "X-LFO rate free default", XlfoRateRange::denormalise, 0.42859378f, false, 0.500017f, 2.0e-6f },
        { "X-LFO rate free 1", XlfoRateRange::denormalise, 1.0f, false, 127.99999f, 1.0e-3f },
        { "X-LFO intro synced 3/34", XlfoIntroRange::denormalise, 3.0f / 34.0f, true, 1.0f / 96.0f, 0.0f },
        { "X-LFO intro synced 1", XlfoIntroRange::denormalise, 1.0f, true, 256.0f, 0.0f },
        { "phaser synced 0.8", PhaserRange::denormalise, 0.8f, true, 0.25f, 0.0f },
        { "phaser synced 0.9", PhaserRange::denormalise, 0.9f, true, 1.0f / 3.0f, 0.0f },
        { "phaser synced 0.05 (half, to even)", PhaserRange::denormalise, 0.05f, true, 16.0f, 0.0f },
        { "phaser synced 0.15 (half, to even)", PhaserRange::denormalise, 0.15f, true, 7.0f, 0.0f },
        { "phaser free 0", PhaserRange::denormalise, 0.0f, false, 0.1f, 0.0f },
        { "phaser free 1", PhaserRange::denormalise, 1.0f, false, 5.0f, 1.0e-6f },
        { "tremolo 0.999", TremoloRange::denormalise, 0.999f, true, 1.0f / 6.0f, 0.0f },
        { "tremolo 1", TremoloRange::denormalise, 1.0f, true, 0.125f, 0.0f },
        { "tremolo 0", TremoloRange::denormalise, 0.0f, true, 32.0f, 0.0f },
        { "tremolo flag ignored", TremoloRange::denormalise, 1.0f, false, 0.125f, 0.0f },
        // Beyond the ends: the rounding lists round -0.3 of a step to the first entry, the floored
        // list rejects the negative index, and indices past the end give 0.
        { "X-ADSR synced -0.01", XadsrRange::denormalise, -0.01f, true, 0.0f, 0.0f },
        { "X-LFO rate synced -0.01", XlfoRateRange::denormalise, -0.01f, true, 1.0f / 64.0f, 0.0f },
        { "phaser synced -0.01", PhaserRange::denormalise, -0.01f, true, 16.0f, 0.0f },
        { "tremolo -0.01", TremoloRange::denormalise, -0.01f, true, 0.0f, 0.0f },
        { "X-ADSR synced 1.1", XadsrRange::denormalise, 1.1f, true, 0.0f, 0.0f },
        { "tremolo 1.1", TremoloRange::denormalise, 1.1f, true, 0.0f, 0.0f },
        { "X-LFO rate synced NaN", XlfoRateRange::denormalise, NAN, true, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.denormalise (c.x, c.synced), c.expected, c.tolerance) << c.name;
}

TEST (Ranges, Normalise)
{
    EXPECT_EQ (XadsrRange::normalise (1.0f, true), 16.0f / 33.0f);
    EXPECT_EQ (XadsrRange::normalise (256.0f, true), 1.0f);
    // A value missing from the list gets index -1, so the result is negative and can be told apart
    // from every real position.
    EXPECT_EQ (XadsrRange::normalise (5.0f, true), -1.0f / 33.0f); // not a division
    // Zero is an entry in the X-ADSR list, but the X-LFO rate list starts at 1/64, so here it
    // counts as not found.
    EXPECT_EQ (XlfoRateRange::normalise (0.0f, true), -1.0f / 30.0f);

    // Zero and negative values have no logarithm and must give exactly 0. The lower limit itself
    // goes through the approximation, hence its tolerance.
    EXPECT_EQ (XadsrRange::normalise (0.0f, false), 0.0f);
    EXPECT_EQ (XadsrRange::normalise (-1.0f, false), 0.0f);
    EXPECT_NEAR (XadsrRange::normalise (0.0001f, false), 0.0f, 1.0e-4f);
    EXPECT_NEAR (XadsrRange::normalise (128.0f, false), 1.0f, 1.0e-4f);
    EXPECT_NEAR (XlfoRateRange::normalise (0.9998399f, false), 0.5f, 1.0e-4f);

    // The fast logarithm is close to, not exactly, the inverse of the fast power.
    for (auto x = 0.0f; x <= 1.0f; x += 0.05f)
        EXPECT_NEAR (XlfoRateRange::normalise (XlfoRateRange::denormalise (x, false), false), x, 2.0e-4f) << x;
}

// Comparing addresses rather than contents proves that both types reach the same list object,
// which belongs to the divisions type and not to the time range used with it.
TEST (Ranges, EachListIsBuiltOnce)
{
    EXPECT_EQ (&utils::RangeBase<XadsrBeatDivisions>::beatDivisions(), &XadsrRange::beatDivisions());
}
