/*
 * Checks how a modulation source sums its inputs into one amount per destination, with MPE off and
 * then on, and how its ramps and its pressure follower move over time. Where a whole source is
 * tested, the harness gets its parameters and renders before the source is built; the inputs are
 * then set by hand and advanced with skip().
 */
#include "support/LayerSynthHarness.h"
#include <constants/ParameterIds.h>

#include <engine/ModulationSource.h>

#include <gtest/gtest.h>

namespace ids = torvane::parameter::ids;

namespace torvane::synth
{
namespace
{
    TEST (ModulationSource, VelocityAndAftertouchDriveTheirDestinationsWhileMpeIsOff)
    {
        test::LayerSynthHarness h;
        h.set (ids::modulation::VelocityDestinationAmounts::FilterCutoff, 1.0f);
        h.set (ids::modulation::ReleaseVelocityDestinationAmounts::FilterCutoff, 1.0f);
        h.set (ids::modulation::PressureDestinationAmounts::FilterCutoff, 1.0f);
        h.set (ids::modulation::AftertouchTimbreDestinationAmounts::LfoAmount, 0.5f);
        h.render (4410);

        ModulationSource source (h.destinations, h.instanceSettings, h.parameters, 1);
        source.prepare (44100.0);
        source.velocity.jumpTo (0.5f);
        source.releaseVelocity.jumpTo (1.0f);
        source.pressureInput = 1.0f;
        source.aftertouch.jumpTo (0.8f);
        source.skip (32);

        EXPECT_FLOAT_EQ (source.amount (ModDestination::FilterCutoff), 0.5f) << "release velocity and pressure do nothing";
        EXPECT_FLOAT_EQ (source.amount (ModDestination::LfoAmount), 0.4f);

        h.instanceSettings.getTree().setProperty (InstanceSettings::EnableMpe, true, nullptr);
        // The source is not rebuilt, so the next skip() has to pick up the MPE setting. Aftertouch
        // still stands at 0.8: a result of 0.2 x 0.5 = 0.1 shows that its 0.4 is gone.
        source.timbre.jumpTo (0.2f);
        source.skip (32);
        EXPECT_FLOAT_EQ (source.amount (ModDestination::LfoAmount), 0.1f) << "timbre takes the aftertouch amounts";
        EXPECT_NEAR (source.amount (ModDestination::FilterCutoff), 0.5f + 1.0f + source.pressureOutput, 1.0e-6f);
    }

    TEST (ModulationSource, RampsHeadForTheirTargetOverTheirLengthAndJumpWithoutOne)
    {
        ModulationSource::Ramp ramp;
        ramp.length = 4;
        ramp.setTarget (1.0f);
        ramp.skip (1);
        EXPECT_FLOAT_EQ (ramp.current, 0.25f);
        // Three steps of 0.25 are left; the other seven must not overshoot the target.
        ramp.skip (10);
        EXPECT_FLOAT_EQ (ramp.current, 1.0f);

        ramp.length = 0;
        // With no length the target is reached without any skip().
        ramp.setTarget (0.3f);
        EXPECT_FLOAT_EQ (ramp.current, 0.3f);
    }

    TEST (ModulationSource, PressureRiseOfZeroFollowsAtOnceAndALongFallDecaysSlowly)
    {
        test::LayerSynthHarness h;
        h.set (ids::modulation::PressureRise, 0.0f);
        h.set (ids::modulation::PressureFall, 1000.0f);
        h.render (4410);

        ModulationSource source (h.destinations, h.instanceSettings, h.parameters, 1);
        source.prepare (44100.0);
        source.skip (1);
        source.pressureInput = 1.0f;
        source.skip (1);
        EXPECT_FLOAT_EQ (source.pressureOutput, 1.0f);

        source.pressureInput = 0.0f;
        // 441 samples are 10 ms at 44.1 kHz.
        source.skip (441);
        EXPECT_GT (source.pressureOutput, 0.9f);
    }
} // namespace
} // namespace torvane::synth
