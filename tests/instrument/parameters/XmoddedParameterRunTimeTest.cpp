/*
 * Checks how a parameter's value moves while notes sound, with an X-LFO and an X-ADSR added to its
 * base. Each test stores values in a harness, prepares it, starts, releases or stops voice slots
 * on the two layer synths, and runs sub-blocks before reading the result. Counts, flags and
 * envelope stages change at the call itself, while engine values and X-LFO output move only when a
 * sub-block is processed. The master, global and poly kinds differ in which notes they hear,
 * whether their modulators are shared, and when an envelope resets, so each kind has its own
 * tests.
 */
#include <parameters/XmoddedParameter.h>

#include <xmod/Xadsr.h>
#include <xmod/Xlfo.h>

#include "support/ParameterSetHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace torvane
{
namespace
{
    constexpr double sampleRate = 48000.0;
    // Allowed error for values that pass through normalising and summing in float. Slots expected
    // to carry the bare base are compared with EXPECT_FLOAT_EQ instead, since nothing is added to
    // them.
    constexpr float tolerance = 1.0e-4f;

    /** Counts the requests to be ticked instead of queueing. */
    struct CountingMaster : XmoddedParameterMaster
    {
        using XmoddedParameterMaster::XmoddedParameterMaster;
        // Replaces the base class's queueing, so the tests of the switch functions can count
        // requests without any sub-block running.
        void markForUpdate() override { ++marks; }
        int marks = 0;
    };

    /** Stage times all 0.1 ms and sustain 1: one sub-block after a note start an envelope sits at
        full level, so an X-ADSR adds exactly its Amount. */
    constexpr auto settleSubBlocks = 3;

    /** The harness at 48 kHz in sub-blocks of 32, after a first drain that applies every value. */
    void prepare (test::ParameterSetHarness& harness)
    {
        // Values must be stored before this call when a test relies on them from the first
        // sub-block. It also connects the modulators, so a non-zero Amount stored earlier is
        // already active when the drain runs.
        harness.prepareToPlay (sampleRate, 512);
        harness.processSubBlock();
    }

    // The master and global kinds share one envelope, so their tests pass slot 0. Poly tests pass
    // the slot of the voice they started.
    DADSR::Stage stageOf (const XmoddedParameterBase& parameter, int slot)
    {
        return parameter.getXadsr (slot)->getEnvelope().getStage();
    }
} // namespace

//======================================================================================================
TEST (XmoddedParameterRunTimeTest, AmountSwitchesTheModulatorOnLeavingAndReachingZero)
{
    test::ParameterSetHarness harness;
    kelvra::ProcessorParameterGroup group ("T", "T", " ");
    // Built directly on the harness's parameter set and sync handler, with its own group, so that
    // the counting override is the one being called.
    CountingMaster parameter ("TestMaster", "Test", { 0.0f, 1.0f }, 0.0f, harness.parameters, group, harness.dawSyncHandler,
                              nullptr, nullptr);

    struct Step
    {
        float amount;
        bool marked;
        bool active;
    };

    // The rows form a sequence: what a row expects depends on the state the row before it left. A
    // mark is due only when the flag flips, so 0.3 to 0.5 gives none. The limit is exclusive: the
    // smallest normal float, about 1.18e-38, still counts as zero, and so does 1.0e-39 below it.
    // Reordering rows changes the expected marks.
    const Step steps[] = {
        { 0.0f, false, false }, // a repeated zero does nothing
        { 0.3f, true, true }, // leaves zero
        { 0.5f, false, true }, // between two non-zero amounts
        { 0.0f, true, false }, // reaches zero
        { 1.0e-39f, false, false }, // subnormal: still zero
        { -0.2f, true, true }, // negative amounts modulate
        { -1.0e-39f, true, false },
        { std::numeric_limits<float>::min(), false, false },
        { std::numeric_limits<float>::infinity(), true, true },
    };

    // The first pass ends on infinity and leaves the X-LFO active. The second pass therefore also
    // shows that the X-ADSR asks for its own ticks while the other modulator is already on.
    for (const auto* flag : { &parameter.xlfoActive, &parameter.xadsrActive })
    {
        for (const auto& step : steps)
        {
            // The counter runs on through both passes, so each step looks at the difference, which
            // must be 0 or 1.
            const auto marksBefore = parameter.marks;

            if (flag == &parameter.xlfoActive)
                parameter.switchXlfoActivity (step.amount);
            else
                parameter.switchXadsrActivity (step.amount);

            EXPECT_EQ (parameter.marks - marksBefore, step.marked ? 1 : 0) << step.amount;
            EXPECT_EQ (flag->load(), step.active) << step.amount;
        }
    }
}

TEST (XmoddedParameterRunTimeTest, ConnectingSwitchesOnAtOnceForAStoredAmountAndFollowsLaterChanges)
{
    test::ParameterSetHarness harness;
    const juce::String id = "L1Osc1PulseWidth";
    harness.setXadsr (id, xmod::Xadsr::Amount, 0.4f);

    auto& parameter = harness.xmodded<XmoddedParameterPoly> (id);
    // Storing an Amount does not switch the modulator on by itself. The flag turns true in
    // prepareToPlay, and no sub-block is needed for it.
    EXPECT_FALSE (parameter.xadsrActive.load());

    harness.prepareToPlay (sampleRate, 512);
    EXPECT_TRUE (parameter.xadsrActive.load());
    EXPECT_FALSE (parameter.xlfoActive.load());
    ASSERT_NE (parameter.xlfoAmount, nullptr);
    // The pointer must lead to the very parameter the set holds under the derived ID, not to a
    // copy, or later changes of the Amount would go unseen.
    EXPECT_EQ (parameter.xlfoAmount, &harness.parameter (XmodParameters::getXlfoParamId (id, xmod::Xlfo::Amount)));

    // The listener delivers on the message thread, which this test thread is.
    harness.setXlfo (id, xmod::Xlfo::Amount, -0.25f);
    EXPECT_TRUE (parameter.xlfoActive.load());
    harness.setXadsr (id, xmod::Xadsr::Amount, 0.0f);
    EXPECT_FALSE (parameter.xadsrActive.load());
}

//======================================================================================================
TEST (XmoddedParameterRunTimeTest, GlobalModulatesOnlyWhileVoicesOfEitherLayerSound)
{
    test::ParameterSetHarness harness;
    const juce::String id = "L1PanSpread";
    harness.setReal (id, 0.2f);
    harness.setXadsr (id, xmod::Xadsr::Amount, 0.5f);
    harness.setXlfo (id, xmod::Xlfo::Amount, 0.5f);
    harness.setXlfo (id, xmod::Xlfo::Retrigger, 0.0f);
    prepare (harness);

    auto& global = harness.xmodded<XmoddedParameterGlobal> (id);
    auto& queue = harness.parameters.getChangeQueue();
    // Taken before any note. Equality after several sub-blocks shows that the X-LFO was not
    // advanced, although its Amount of 0.5 makes it active and the parameter stays queued.
    const auto lfoValue = global.getXlfo (0)->getModule().get_value();

    // No voice: the base value, and the X-LFO stands still.
    harness.processSubBlocks (settleSubBlocks);
    EXPECT_NEAR (global.getEngineValue(), 0.2f, tolerance);
    EXPECT_EQ (global.getXlfo (0)->getModule().get_value(), lfoValue);
    EXPECT_TRUE (queue.isQueued (global.getIndex())) << "an active modulator keeps the parameter ticking";

    harness.synthA.startSlot (0);
    harness.processSubBlock();
    EXPECT_NE (global.getXlfo (0)->getModule().get_value(), lfoValue) << "the X-LFO runs while a voice sounds";

    // Turn the X-LFO off again so the value shows the envelope alone.
    harness.setXlfo (id, xmod::Xlfo::Amount, 0.0f);
    harness.processSubBlocks (settleSubBlocks);
    // Base 0.2 plus Amount 0.5 times the envelope's full level 1 gives 0.7. The X-LFO had to be
    // switched off first, because its contribution depends on its phase.
    EXPECT_NEAR (global.getEngineValue(), 0.7f, tolerance);
    EXPECT_EQ (global.soundingVoices, 1);

    // The global kind hears both synths, so this second layer raises the same count. The count and
    // the last voice change in the call, before a sub-block runs.
    harness.synthB.startSlot (4);
    EXPECT_EQ (global.soundingVoices, 2);
    EXPECT_EQ (global.lastVoice.load(), 4);

    // A release of either voice releases the shared envelope, although the other key is held.
    harness.synthA.releaseSlot (0);
    harness.processSubBlocks (settleSubBlocks);
    EXPECT_EQ (stageOf (global, 0), DADSR::idle);
    EXPECT_NEAR (global.getEngineValue(), 0.2f, tolerance);

    // The next note start restarts it.
    harness.synthA.startSlot (1);
    harness.processSubBlock();
    EXPECT_NEAR (global.getEngineValue(), 0.7f, tolerance);
    // Slot 0 of the first synth was released but not stopped, so it still counts beside its slot 1
    // and slot 4 of the second synth.
    EXPECT_EQ (global.soundingVoices, 3);

    harness.synthA.stopSlot (0);
    harness.synthA.stopSlot (1);
    EXPECT_EQ (global.soundingVoices, 1);
    EXPECT_NE (stageOf (global, 0), DADSR::idle) << "one voice still sounds";
    harness.processSubBlock();
    EXPECT_NEAR (global.getEngineValue(), 0.7f, tolerance);

    // The last stop takes the count from 1 to 0 and resets the envelope at once. The engine value
    // returns to 0.2 only with the next sub-block.
    harness.synthB.stopSlot (4);
    EXPECT_EQ (global.soundingVoices, 0);
    EXPECT_EQ (stageOf (global, 0), DADSR::idle);
    harness.processSubBlock();
    EXPECT_NEAR (global.getEngineValue(), 0.2f, tolerance);

    // A stray stop keeps the count at 0.
    harness.synthB.stopSlot (4);
    EXPECT_EQ (global.soundingVoices, 0);
    EXPECT_EQ (stageOf (global, 0), DADSR::idle);
}

TEST (XmoddedParameterRunTimeTest, MasterModulatesAlwaysAndEveryVoiceStopResetsItsEnvelope)
{
    test::ParameterSetHarness harness;
    const juce::String id = "LayersPanA"; // -1 to 1
    harness.setReal (id, -0.5f); // normalised 0.25
    harness.setXadsr (id, xmod::Xadsr::Amount, 0.5f);
    prepare (harness);

    auto& master = harness.xmodded<XmoddedParameterMaster> (id);
    // The Amount is already active here, but an idle envelope contributes nothing, so the value
    // stays at its base.
    harness.processSubBlocks (settleSubBlocks);
    EXPECT_NEAR (master.getEngineValue(), -0.5f, tolerance) << "the envelope is idle before any note";

    harness.synthB.startSlot (3, 64, 0.5f);
    harness.processSubBlocks (settleSubBlocks);
    EXPECT_NEAR (master.getEngineValue(), 0.5f, tolerance); // 0.25 + 0.5 -> 0.75
    EXPECT_EQ (master.lastVoice.load(), 3);
    EXPECT_EQ (master.soundingVoices, 0) << "the master kind counts no voices";

    harness.synthA.startSlot (0);
    EXPECT_EQ (master.lastVoice.load(), 0);
    // This is where the master kind differs from the global one. It keeps no count, so it cannot
    // tell that slot 0 of the other synth still sounds, and any stop resets the envelope. The
    // value falls back to -0.5 until another note starts.
    harness.synthB.stopSlot (3);
    EXPECT_EQ (stageOf (master, 0), DADSR::idle) << "a voice stop resets the shared envelope while another sounds";
    harness.processSubBlock();
    EXPECT_NEAR (master.getEngineValue(), -0.5f, tolerance);

    harness.synthA.startSlot (0);
    harness.processSubBlocks (settleSubBlocks);
    harness.synthA.releaseSlot (0);
    harness.processSubBlocks (settleSubBlocks);
    EXPECT_EQ (stageOf (master, 0), DADSR::idle);
    EXPECT_NEAR (master.getEngineValue(), -0.5f, tolerance);
}

TEST (XmoddedParameterRunTimeTest, TheSumIsClampedToTheRange)
{
    test::ParameterSetHarness harness;
    const juce::String id = "LayersPanB";

    struct Case
    {
        float base, amount, expected;
    };

    // The sum is formed and clamped in the normalised range, then mapped to -1 to 1. Base 0.8 is
    // 0.9, plus 0.5 is 1.4, clamped to 1 and shown as 1.0. Base -0.8 is 0.1, minus 0.5 is -0.4,
    // clamped to 0 and shown as -1.0. The last case, 0.1 plus 0.5, stays inside at 0.6 and maps to
    // 0.2.
    for (const auto& c : { Case { 0.8f, 0.5f, 1.0f }, Case { -0.8f, -0.5f, -1.0f }, Case { -0.8f, 0.5f, 0.2f } })
    {
        harness.setReal (id, c.base); // normalised 0.9 or 0.1
        harness.setXadsr (id, xmod::Xadsr::Amount, c.amount);
        // Preparing again for each case puts the new base in force at once, so the few sub-blocks
        // that follow are enough to reach the expected value.
        prepare (harness);

        harness.synthA.startSlot (2);
        harness.processSubBlocks (settleSubBlocks);
        EXPECT_NEAR (harness.xmodded<XmoddedParameterMaster> (id).getEngineValue(), c.expected, tolerance)
            << c.base << " " << c.amount;
        // Stopping the voice resets the shared envelope, so the next case starts from idle on the
        // same harness.
        harness.synthA.stopSlot (2);
    }
}

TEST (XmoddedParameterRunTimeTest, ARunningModulatorAdvancesExactlyTheSubBlockLength)
{
    test::ParameterSetHarness harness;
    const juce::String id = "MasterVolume";
    harness.setXadsr (id, xmod::Xadsr::Amount, 1.0f);
    harness.setXadsr (id, xmod::Xadsr::Delay, 0.5f); // about 90 ms: the envelope stays in its delay
    prepare (harness);

    auto& master = harness.xmodded<XmoddedParameterMaster> (id);
    harness.synthA.startSlot (0);

    auto expected = 0;
    // The elapsed count must read 1, 2, 7, 39 and 56. A modulator that advanced by a fixed 32
    // would fail at the first length. The total of 56 samples is far below the roughly 4320 of the
    // delay, so no stage change disturbs the count.
    for (const auto length : { 1, 1, 5, 32, 17 })
    {
        harness.processSubBlock (length);
        expected += length;
        EXPECT_EQ (master.getXadsr (0)->getEnvelope().getElapsedSamples(), expected) << length;
    }

    EXPECT_EQ (stageOf (master, 0), DADSR::delay);
}

//======================================================================================================
namespace
{
    /** A poly parameter at base 0.5 with a square X-LFO of depth 0.2 and an X-ADSR of depth 0.1. */
    struct PolyFixture
    {
        // Base and depths keep the sum inside 0 to 1 whatever the sign of the X-LFO: 0.5 + 0.2 +
        // 0.1 is 0.8 and 0.5 - 0.2 + 0.1 is 0.4. Clamping therefore cannot hide a wrong
        // contribution.
        static constexpr float base = 0.5f;
        static constexpr float lfoDepth = 0.2f;
        static constexpr float adsrDepth = 0.1f;
        // A square sits at plus or minus its full depth, so tests can compare the absolute value
        // with lfoDepth without knowing the phase.
        static constexpr int squareShape = 4;

        explicit PolyFixture (bool phaseLock)
        {
            harness.setReal (id, base);
            harness.setXlfo (id, xmod::Xlfo::Amount, lfoDepth);
            harness.setXlfo (id, xmod::Xlfo::Shape, static_cast<float> (squareShape));
            harness.setXlfo (id, xmod::Xlfo::PhaseLock, phaseLock ? 1.0f : 0.0f);
            harness.setXadsr (id, xmod::Xadsr::Amount, adsrDepth);
            prepare (harness);
        }

        float slot (int i) const { return poly.getVoiceValue (i); }

        // Declaration order matters: poly is initialised from harness and id, so both must come
        // before it. All three exist before the constructor body stores values and prepares.
        test::ParameterSetHarness harness;
        const juce::String id { "L2Osc1PulseWidth" };
        XmoddedParameterPoly& poly { harness.xmodded<XmoddedParameterPoly> (id) };
    };
} // namespace

TEST (XmoddedParameterRunTimeTest, PolyUnderPhaseLockSharesOneLfoAcrossEverySlot)
{
    PolyFixture fixture (true);
    auto& poly = fixture.poly;
    EXPECT_TRUE (poly.isPhaseLocked());

    // The fixture's parameter belongs to the second layer, so a note on the first synth must
    // neither count nor set the shared X-LFO adding to the slots.
    fixture.harness.synthA.startSlot (3);
    fixture.harness.processSubBlocks (settleSubBlocks);
    EXPECT_EQ (poly.soundingVoices, 0) << "a poly parameter hears only its own layer";
    EXPECT_FLOAT_EQ (fixture.slot (3), PolyFixture::base);

    fixture.harness.synthB.startSlot (0);
    fixture.harness.synthB.startSlot (3);
    fixture.harness.processSubBlocks (settleSubBlocks);

    const auto lfo = fixture.slot (5) - PolyFixture::base; // slot 5 is silent: base plus the shared X-LFO
    EXPECT_NEAR (std::abs (lfo), PolyFixture::lfoDepth, 1.0e-3f);
    // The sounding slots carry the same X-LFO offset as silent slot 5, plus 0.1 from their own
    // envelopes, so they land on 0.8 or 0.4 together.
    EXPECT_NEAR (fixture.slot (0), PolyFixture::base + lfo + PolyFixture::adsrDepth, tolerance);
    EXPECT_NEAR (fixture.slot (3), fixture.slot (0), tolerance);
    EXPECT_EQ (poly.getXlfo (7), poly.getXlfo (0));
    // Under the lock even an index beyond the voice slots yields X-LFO 0. Without it the same
    // index yields a null pointer, which callers must expect.
    EXPECT_EQ (poly.getXlfo (12), poly.getXlfo (0));

    // The other X-LFOs stand still under the lock.
    const auto standing = poly.xlfos[3]->getModule().get_value();
    fixture.harness.processSubBlocks (settleSubBlocks);
    EXPECT_EQ (poly.xlfos[3]->getModule().get_value(), standing);
}

TEST (XmoddedParameterRunTimeTest, PolyWithoutPhaseLockRunsEachSlotOnItsOwnModulatorsWhileItsVoiceSounds)
{
    PolyFixture fixture (false);
    auto& poly = fixture.poly;
    auto& synth = fixture.harness.synthB;

    synth.startSlot (3);
    fixture.harness.processSubBlocks (settleSubBlocks);

    // Slot 3 carries both modulators, so base and envelope depth are taken off to leave the X-LFO.
    // The silent slots must equal the base exactly, unlike under Phase Lock, where they carry the
    // shared X-LFO.
    const auto lfo = fixture.slot (3) - PolyFixture::base - PolyFixture::adsrDepth;
    EXPECT_NEAR (std::abs (lfo), PolyFixture::lfoDepth, 1.0e-3f);
    EXPECT_FLOAT_EQ (fixture.slot (5), PolyFixture::base);
    EXPECT_FLOAT_EQ (fixture.slot (0), PolyFixture::base);
    EXPECT_EQ (poly.getXlfo (3), poly.xlfos[3]);
    EXPECT_EQ (poly.getXlfo (12), nullptr);

    // X-LFO 0 serves slot 0 only, and stands still while that voice is silent.
    const auto standing = poly.xlfos[0]->getModule().get_value();
    fixture.harness.processSubBlocks (settleSubBlocks);
    EXPECT_EQ (poly.xlfos[0]->getModule().get_value(), standing);

    synth.stopSlot (3);
    EXPECT_EQ (stageOf (poly, 3), DADSR::idle);
    fixture.harness.processSubBlock();
    EXPECT_FLOAT_EQ (fixture.slot (3), PolyFixture::base);
    EXPECT_EQ (poly.soundingVoices, 0);
}

TEST (XmoddedParameterRunTimeTest, ASilentPolyParameterKeepsEverySlotOnItsMovingBase)
{
    // With no slot sounding the slots are stored once and then left alone, but a moving base and the
    // next note still reach them.
    PolyFixture fixture (false);
    fixture.harness.processSubBlocks (settleSubBlocks);

    for (int slot = 0; slot < XmoddedParameterPoly::numVoiceSlots; ++slot)
        EXPECT_FLOAT_EQ (fixture.slot (slot), PolyFixture::base) << slot;

    constexpr float moved = 0.7f;
    // This comes to 77 sub-blocks, or 2464 samples: the 75 that 2400 samples fill, and two to
    // spare. Checking earlier could catch the base still on its way to 0.7.
    constexpr int rampSubBlocks = 2400 / 32 + 2;
    fixture.harness.setReal (fixture.id, moved);
    fixture.harness.processSubBlocks (rampSubBlocks);

    for (int slot = 0; slot < XmoddedParameterPoly::numVoiceSlots; ++slot)
        EXPECT_FLOAT_EQ (fixture.slot (slot), moved) << slot;

    fixture.harness.synthB.startSlot (2);
    fixture.harness.processSubBlocks (settleSubBlocks);
    // The offset is 0.3 or -0.1 depending on the square's sign, so half the envelope depth, 0.05,
    // is a limit both clear. It only has to show that the slot is being written again.
    EXPECT_GT (std::abs (fixture.slot (2) - moved), PolyFixture::adsrDepth * 0.5f);
    EXPECT_FLOAT_EQ (fixture.slot (4), moved);
}

TEST (XmoddedParameterRunTimeTest, PolyReleaseAndPhaseLockSwitchActOnTheirOwnSlot)
{
    PolyFixture fixture (false);
    auto& poly = fixture.poly;
    auto& synth = fixture.harness.synthB;

    synth.startSlot (1);
    synth.startSlot (2);
    // The release acts on slot 1's own envelope in the call itself, which is why the stage can be
    // read before any sub-block.
    synth.releaseSlot (1);
    EXPECT_EQ (poly.getXadsr (1)->getEnvelope().getStage(), DADSR::release);
    EXPECT_NE (poly.getXadsr (2)->getEnvelope().getStage(), DADSR::release);
    EXPECT_EQ (poly.soundingVoices, 2) << "a released voice counts until it stops";

    // Switched on, Phase Lock serves every slot from X-LFO 0 at the next tick.
    fixture.harness.setXlfo (fixture.id, xmod::Xlfo::PhaseLock, 1.0f);
    fixture.harness.processSubBlock();
    EXPECT_EQ (poly.getXlfo (2), poly.xlfos[0]);
    // Slot 7 has no voice, so an offset of 0.2 there can only come from the shared X-LFO. It runs
    // because slots 1 and 2 still count as sounding.
    EXPECT_NEAR (std::abs (fixture.slot (7) - PolyFixture::base), PolyFixture::lfoDepth, 1.0e-3f);
}

TEST (XmoddedParameterRunTimeTest, LastVoiceFollowsTheNotesAndTheDisplaysFollowIt)
{
    test::ParameterSetHarness harness;
    prepare (harness);
    auto& poly = harness.xmodded<XmoddedParameterPoly> ("L1Osc1PulseWidth");
    auto& global = harness.xmodded<XmoddedParameterGlobal> ("L1PanSpread");

    harness.synthA.startSlot (2);
    harness.synthA.startSlot (7);
    EXPECT_EQ (poly.lastVoice.load(), 7);
    // The lookup takes the ID without its layer prefix and the layer number apart, and returns the
    // modulator of the last voice, here slot 7.
    EXPECT_EQ (harness.parameters.getParameterXlfo ("Osc1PulseWidth", 1), poly.xlfos[7]);

    harness.synthA.stopSlot (7);
    // When the latest voice stops, the poly kind falls back to one that still sounds, here slot 2.
    // The global kind makes no such step back and stays on 7.
    EXPECT_EQ (poly.lastVoice.load(), 2);
    harness.synthA.stopSlot (2);
    EXPECT_EQ (poly.lastVoice.load(), 2) << "with no voice sounding it stays";

    EXPECT_EQ (global.lastVoice.load(), 7) << "the global kind keeps the latest note start";
    EXPECT_EQ (global.getXlfo (7), global.xlfos[0]);
    EXPECT_EQ (global.getXadsr (9), global.xadsrs[0]);

    // Slots outside the layer's ten voices are ignored.
    poly.noteOn (10, 60, 1.0f);
    // Valid slots run from 0 to 9, so 10 and -1 are the nearest values outside on either side.
    // Neither may touch the count or the last voice.
    poly.voiceStopped (-1);
    EXPECT_EQ (poly.soundingVoices, 0);
    EXPECT_EQ (poly.lastVoice.load(), 2);
}

//======================================================================================================
// A sounding slot's modulators read their sub-parameters again only when one of them changed: every
// change, of any sub-parameter or of the tempo, must still reach the slot that is already running.
TEST (XmoddedParameterRunTimeTest, ARunningSlotFollowsEverySubParameterAndTempoChange)
{
    using Probe = float (*) (const xmod::Xlfo&, const xmod::Xadsr&);

    struct Case
    {
        const char* name;
        bool lfo;
        int inlet;
        float value;
        Probe probe;
    };

    // Each row pairs one sub-parameter with a reading derived from it. The new value must differ
    // in effect from what the fixture left in place, or the reading would not move and the row
    // would fail. Shape, for instance, goes to 2 because the fixture sets 4. The lambdas capture
    // nothing, so they convert to the plain function pointer Probe.
    const Case cases[] = {
        { "lfo rate", true, xmod::Xlfo::Rate, 0.9f, [] (const xmod::Xlfo& l, const xmod::Xadsr&) { return l.getPeriod(); } },
        { "lfo sync", true, xmod::Xlfo::Sync, 1.0f, [] (const xmod::Xlfo& l, const xmod::Xadsr&) { return l.getPeriod(); } },
        { "lfo intro", true, xmod::Xlfo::Intro, 0.7f, [] (const xmod::Xlfo& l, const xmod::Xadsr&) { return l.getIntroTime(); } },
        { "lfo shape", true, xmod::Xlfo::Shape, 2.0f,
          [] (const xmod::Xlfo& l, const xmod::Xadsr&) { return static_cast<float> (l.getShape()); } },
        { "lfo hold", true, xmod::Xlfo::SampleAndHold, 0.5f,
          [] (const xmod::Xlfo& l, const xmod::Xadsr&) { return l.getModule().snhRatio; } },
        { "adsr delay", false, xmod::Xadsr::Delay, 0.6f,
          [] (const xmod::Xlfo&, const xmod::Xadsr& a) { return static_cast<float> (a.getEnvelope().getDelayLength()); } },
        { "adsr attack", false, xmod::Xadsr::Attack, 0.6f,
          [] (const xmod::Xlfo&, const xmod::Xadsr& a) { return a.getEnvelope().getAttackIncrement(); } },
        { "adsr decay", false, xmod::Xadsr::Decay, 0.6f,
          [] (const xmod::Xlfo&, const xmod::Xadsr& a) { return static_cast<float> (a.getEnvelope().getDecayLength()); } },
        { "adsr sync", false, xmod::Xadsr::Sync, 1.0f,
          [] (const xmod::Xlfo&, const xmod::Xadsr& a) { return static_cast<float> (a.getEnvelope().getDecayLength()); } },
        { "adsr sustain", false, xmod::Xadsr::Sustain, 0.3f,
          [] (const xmod::Xlfo&, const xmod::Xadsr& a) { return a.getEnvelope().getSustainTarget(); } },
        { "adsr loop", false, xmod::Xadsr::Loop, 1.0f,
          [] (const xmod::Xlfo&, const xmod::Xadsr& a) { return a.getEnvelope().isLooping() ? 1.0f : 0.0f; } },
        { "adsr attack curve", false, xmod::Xadsr::AttackCurve, 0.5f,
          [] (const xmod::Xlfo&, const xmod::Xadsr& a) { return a.getEnvelope().getAttackCurve(); } },
        { "adsr decay curve", false, xmod::Xadsr::DecayCurve, 0.5f,
          [] (const xmod::Xlfo&, const xmod::Xadsr& a) { return a.getEnvelope().getDecayCurve(); } },
        { "adsr release curve", false, xmod::Xadsr::ReleaseCurve, 0.5f,
          [] (const xmod::Xlfo&, const xmod::Xadsr& a) { return a.getEnvelope().getReleaseCurve(); } },
    };

    for (const auto& c : cases)
    {
        // A fresh fixture for each row keeps one change from carrying over and making a later row
        // pass for the wrong reason.
        PolyFixture fixture (false);
        auto& poly = fixture.poly;
        fixture.harness.synthB.startSlot (3);
        fixture.harness.processSubBlocks (settleSubBlocks);

        // With Phase Lock off, slot 3 runs on its own pair of modulators, so these references stay
        // on the objects being ticked. The voice is not restarted between the two readings, so a
        // difference must have reached a running slot.
        const auto& xlfo = *poly.xlfos[3];
        const auto& xadsr = *poly.xadsrs[3];
        const auto before = c.probe (xlfo, xadsr);

        if (c.lfo)
            fixture.harness.setXlfo (fixture.id, c.inlet, c.value);
        else
            fixture.harness.setXadsr (fixture.id, c.inlet, c.value);

        fixture.harness.processSubBlocks (2);
        EXPECT_NE (c.probe (xlfo, xadsr), before) << c.name;
    }

    // The tempo moves synced lengths without any sub-parameter moving.
    PolyFixture fixture (false);
    fixture.harness.setXlfo (fixture.id, xmod::Xlfo::Sync, 1.0f);
    fixture.harness.setXadsr (fixture.id, xmod::Xadsr::Sync, 1.0f);
    fixture.harness.synthB.startSlot (3);
    fixture.harness.processSubBlocks (settleSubBlocks);

    const auto period = fixture.poly.xlfos[3]->getPeriod();
    const auto decay = fixture.poly.xadsrs[3]->getEnvelope().getDecayLength();
    fixture.harness.dawSyncHandler.setTempo (fixture.harness.dawSyncHandler.getTempo() * 2.0);
    // The new tempo is stored first and announced here, so that listeners pick up the doubled
    // value.
    fixture.harness.dawSyncHandler.triggerNotification();
    fixture.harness.processSubBlocks (2);

    EXPECT_FLOAT_EQ (fixture.poly.xlfos[3]->getPeriod(), period / 2.0f);
    // Twice the tempo halves each synced length. The decay is a length in samples, so halving may
    // round, and a difference of one is allowed.
    EXPECT_NEAR (fixture.poly.xadsrs[3]->getEnvelope().getDecayLength(), decay / 2, 1);
}
} // namespace torvane
