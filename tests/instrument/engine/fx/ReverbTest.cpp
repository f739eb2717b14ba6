/*
 * Checks how the reverb loads its presets and how its tail sounds. Setting the preset property in
 * the instance settings makes the reverb write a row of parameters, which the tests read back in
 * real units. The audio tests set and settle the parameters first, then prepare the reverb, which
 * the fixture leaves unprepared, and feed it an impulse or a sine. The kit's parameters and
 * settings are shared, so a second reverb built on them runs with the same values.
 */
#include "FxTestKit.h"
#include <constants/ParameterIds.h>

#include <constants/Settings.h>
#include <engine/fx/Reverb.h>
#include <support/SignalMeasure.h>

#include <gtest/gtest.h>

namespace ids = torvane::parameter::ids;

namespace torvane::test
{
struct ReverbTest : ::testing::Test
{
    explicit ReverbTest (double sampleRate = 44100.0) : kit (sampleRate) {}

    // Cuts the buffer into the kit's sub-blocks and processes it in place, so the reverb sees the
    // start offsets and lengths the kit hands out.
    void run (juce::AudioBuffer<float>& buffer, bool on = true)
    {
        kit.forEachSubBlock (buffer,
                             [&] (juce::dsp::AudioBlock<float>&, int start, int length)
                             { reverb.process (buffer, start, length, on ? 1.0f : 0.0f); });
    }

    float value (const juce::String& id)
    {
        return kit.parameters.get (id, 0)->convertFrom0to1 (kit.parameters.get (id, 0)->getValue());
    }

    // Declared before the reverb, which is built from its parameters and settings; members are
    // built in this order.
    FxTestKit kit;
    dsp::Reverb reverb { kit.parameters, kit.instanceSettings };
};

TEST_F (ReverbTest, APresetSetsItsRowOfParameters)
{
    const std::vector<std::pair<juce::String, double>> huge {
        { "ReverbPredelay", 0.01999999955296516 }, { "ReverbSize", 0.3499999940395355 },
        { "ReverbDecay", 0.9799999594688416 },     { "ReverbModFreq", 2.43999981880188 },
        { "ReverbModDpth", 0.1499999910593033 },   { "ReverbFilter", -0.2100000381469727 },
        { "ReverbLevel", 0.5099999904632568 }
    };

    ASSERT_EQ (reverb.getPreset (4).getNumChildren(), 7);
    // The tree calls its listeners before setProperty returns, so the new values can be read at
    // once.
    kit.instanceSettings.getTree().setProperty (InstanceSettings::ReverbPreset, 4, nullptr);

    for (const auto& [id, expected] : huge)
        EXPECT_NEAR (value (id), expected, 1.0e-5) << id;

    // Rows count from 0, so 4 is the last; 5 must leave the values of row 4 in place.
    kit.instanceSettings.getTree().setProperty (InstanceSettings::ReverbPreset, 5, nullptr);
    EXPECT_NEAR (value (ids::reverb::Decay), 0.98, 1.0e-5) << "no sixth preset";

    reverb.ignoreReverbPresetChange = true;
    kit.instanceSettings.getTree().setProperty (InstanceSettings::ReverbPreset, 0, nullptr);
    EXPECT_NEAR (value (ids::reverb::Decay), 0.98, 1.0e-5) << "the guard holds during a restore";

    // The property now holds 0, so setting 1 is a change; the tree tells nobody about a value it
    // already has.
    reverb.ignoreReverbPresetChange = false;
    kit.instanceSettings.getTree().setProperty (InstanceSettings::ReverbPreset, 1, nullptr);
    EXPECT_NEAR (value (ids::reverb::Decay), 0.3599999845027924, 1.0e-5);
    EXPECT_NEAR (value (ids::reverb::Filter), -0.2800000309944153, 1.0e-5);
}

TEST_F (ReverbTest, APresetLeavesALockedParameterAndItsListenersAlone)
{
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++calls; }
        void parameterGestureChanged (int, bool) override {}
        int calls = 0;
    } counter;

    kit.instanceSettings.getTree().setProperty (InstanceSettings::ReverbPreset, 1, nullptr);
    // Row 1 sets the decay to 0.36 and row 4 would set 0.98, so a lock that failed would show.
    const auto decay = value (ids::reverb::Decay);
    kit.parameters.setLocked (ids::reverb::Decay, true, 0);
    kit.parameters.get (ids::reverb::Decay, 0)->addListener (&counter);

    kit.instanceSettings.getTree().setProperty (InstanceSettings::ReverbPreset, 4, nullptr);

    // The parameter outlives the counter on this stack, so it must let go of it before the test
    // ends.
    kit.parameters.get (ids::reverb::Decay, 0)->removeListener (&counter);
    EXPECT_NEAR (value (ids::reverb::Decay), decay, 1.0e-6);
    EXPECT_EQ (counter.calls, 0);
    EXPECT_NEAR (value (ids::reverb::Size), 0.3499999940395355, 1.0e-5) << "the unlocked rest of the row still loads";
}

TEST_F (ReverbTest, TheImpulseResponseAtFullDecayStaysBoundedAndDies)
{
    kit.set (ids::reverb::Level, 1.0f);
    kit.set (ids::reverb::Decay, 1.0f);
    kit.set (ids::reverb::Size, 1.0f);
    kit.set (ids::reverb::ModDepth, 1.0f);
    kit.settle();
    reverb.prepare (kit.spec());

    const auto length = static_cast<int> (kit.sampleRate * 10);
    auto buffer = FxTestKit::impulse (length);
    run (buffer);

    const auto second = static_cast<int> (kit.sampleRate);
    EXPECT_TRUE (allFinite (buffer));
    // Sample 0 carries the dry impulse and is left out.
    EXPECT_LT (peakOf (buffer, 1, length - 1), 1.0) << "past the impulse";

    for (const auto channel : { 0, 1 })
    {
        const auto* data = buffer.getReadPointer (channel);
        EXPECT_LT (rms (data + 9 * second, second), rms (data + 1, second) * 0.5) << "the tail decays";
        EXPECT_GT (rms (data + 9 * second, second), 0.0) << "slowly: still ringing after 9 s";
    }
}

TEST_F (ReverbTest, ABlockOfAnyLengthSoundsLikeItsSubBlocks)
{
    kit.set (ids::reverb::Level, 1.0f);
    kit.set (ids::reverb::Decay, 0.6f);
    // A short pre-delay lets the wet signal arrive within the 1000 samples compared.
    kit.set (ids::reverb::PreDelay, 0.01f);
    kit.settle();
    reverb.prepare (kit.spec());

    const auto input = makeSine (440.0, kit.sampleRate, 1000, 0.5f);
    auto inSubBlocks = FxTestKit::bufferOf (input);
    run (inSubBlocks);

    dsp::Reverb whole (kit.parameters, kit.instanceSettings);
    whole.prepare (kit.spec());
    auto inOneBlock = FxTestKit::bufferOf (input);
    whole.process (inOneBlock, 0, 1000, 1.0f);

    auto wet = 0.0f;
    for (int i = 0; i < 1000; ++i)
        wet = std::max (wet, std::abs (inOneBlock.getSample (0, i) - input[static_cast<size_t> (i)]));
    EXPECT_GT (wet, 0.05f) << "the reverb was heard, not just the dry signal";

    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR (inOneBlock.getSample (1, i), inSubBlocks.getSample (1, i), 1.0e-6f) << i;
}

struct ReverbAt48kTest : ReverbTest
{
    ReverbAt48kTest() : ReverbTest (48000.0) {}
};

TEST_F (ReverbAt48kTest, AFullPreDelayHoldsTheTailBackOneSecond)
{
    kit.set (ids::reverb::Level, 1.0f);
    kit.set (ids::reverb::PreDelay, 1.0f);
    kit.set (ids::reverb::Decay, 0.5f);
    kit.settle();
    reverb.prepare (kit.spec());

    auto buffer = FxTestKit::impulse (50000, 1);
    run (buffer);
    // One second is 48000 samples: 1 to 48000 must be silent, and the tail may start at 48001,
    // which leaves 1999 of the 50000 samples to hear it in.
    EXPECT_EQ (peakAbsolute (buffer.getReadPointer (0) + 1, 48000), 0.0);
    EXPECT_GT (peakAbsolute (buffer.getReadPointer (0) + 48001, 1999), 0.01) << "a mono layer runs the left tank";
}
} // namespace torvane::test
