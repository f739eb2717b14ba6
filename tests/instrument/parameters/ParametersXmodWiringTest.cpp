#include <constants/ParameterIds.h>
#include <parameters/Parameters.h>
#include <parameters/XmoddedParameter.h>

#include <xmod/Xadsr.h>
#include <xmod/Xlfo.h>

#include "support/AllocationCounter.h"
#include "support/ParameterSetHarness.h"

#include <gtest/gtest.h>

namespace ids = torvane::parameter::ids;

namespace torvane
{
namespace
{
    constexpr double sampleRate = 44100.0;
    // Both layers have 23 Poly parameters of their own, so the total is 2 x 23 + 27 + 24 = 97,
    // although a single voice is heard by 74 of them.
    constexpr int numXmodParameters = 97;
    /** Every voice of a layer is heard by that layer's 23 Poly parameters and all 27 Global and 24 Master ones. */
    constexpr int listenersPerVoice = 23 + 27 + 24;

    // Looks at the flag of every index instead of draining, so counting leaves the queue as it
    // was.
    size_t countQueued (const ParameterChangeQueue& queue)
    {
        size_t queued = 0;
        for (size_t i = 0; i < queue.size(); ++i)
            queued += queue.isQueued (i) ? 1 : 0;
        return queued;
    }

    /** Sets both Amounts of every X-Mod parameter, as a patch that modulates everything would. */
    void modulateEverything (test::ParameterSetHarness& harness, float amount)
    {
        for (auto* xmodded : harness.parameters.getXmoddedParameters())
        {
            harness.setXlfo (xmodded->getParameterID(), xmod::Xlfo::Amount, amount);
            harness.setXadsr (xmodded->getParameterID(), xmod::Xadsr::Amount, amount);
        }
    }

    /** A sub-block's worth of note traffic on both layers, walking through the slots. */
    void playNotes (test::ParameterSetHarness& harness, int subBlock)
    {
        // A note takes three sub-blocks: start, release, stop. The slot advances with the
        // sub-block, so the later steps reach back by one and two modulo 10: sub-block 3 starts
        // slot 3, sub-block 4 releases (4 + 9) % 10 = 3, and sub-block 5 stops (5 + 8) % 10 = 3.
        const auto slot = subBlock % test::StandInSynth::numVoiceSlots;

        switch (subBlock % 3)
        {
            case 0:
                harness.synthA.startSlot (slot, 60, 0.8f);
                harness.synthB.startSlot (slot, 67, 0.4f);
                break;
            case 1:
                harness.synthA.releaseSlot ((slot + 9) % 10);
                harness.synthB.releaseSlot ((slot + 9) % 10);
                break;
            default:
                harness.synthA.stopSlot ((slot + 8) % 10);
                harness.synthB.stopSlot ((slot + 8) % 10);
                break;
        }
    }
} // namespace

TEST (ParametersXmodWiringTest, PreparationConnectsEveryXmodParameterAndRepeatsWithoutDoubling)
{
    test::ParameterSetHarness harness;
    const auto& xmodded = harness.parameters.getXmoddedParameters();
    ASSERT_EQ (xmodded.size(), static_cast<size_t> (numXmodParameters));

    // The second round prepares the same harness again. If listeners were added without removing
    // the earlier ones, the count per voice would reach 148 instead of 74.
    for (int round = 0; round < 2; ++round)
    {
        harness.prepareToPlay (sampleRate, 16);
        EXPECT_EQ (harness.subBlockSize, 16);

        for (auto* parameter : xmodded)
        {
            EXPECT_FLOAT_EQ (parameter->getSampleRate(), static_cast<float> (sampleRate));
            EXPECT_NE (parameter->xlfoAmount, nullptr) << parameter->getParameterID();
            EXPECT_NE (parameter->xadsrAmount, nullptr) << parameter->getParameterID();

            for (auto* xlfo : parameter->xlfos)
                EXPECT_TRUE (xlfo->isConnected()) << parameter->getParameterID();
            for (auto* xadsr : parameter->xadsrs)
                EXPECT_TRUE (xadsr->isConnected()) << parameter->getParameterID();
        }

        for (auto* synth : { &harness.synthA, &harness.synthB })
            for (int slot = 0; slot < test::StandInSynth::numVoiceSlots; ++slot)
                EXPECT_EQ (synth->voice (slot).getNumListeners(), listenersPerVoice) << "round " << round << " slot " << slot;
    }

    // Every other parameter with an audio face is prepared too.
    auto* plain = dynamic_cast<ParameterBase*> (harness.parameters.get (ids::controls::PitchBendUpper, 2));
    ASSERT_NE (plain, nullptr);
    EXPECT_FLOAT_EQ (plain->getSampleRate(), static_cast<float> (sampleRate));
    auto* internal = dynamic_cast<ParameterBase*> (harness.parameters.get (ids::fx::Slot1));
    ASSERT_NE (internal, nullptr);
    EXPECT_FLOAT_EQ (internal->getSampleRate(), static_cast<float> (sampleRate));

    // A Poly parameter hears its own layer only; the others hear both.
    harness.synthB.startSlot (0);
    // Only layer B has a started voice, so the L1 Poly parameter must stay at 0. L1PanSpread
    // counts it despite its L1 prefix, because it is a Global parameter.
    EXPECT_EQ (harness.xmodded<XmoddedParameterPoly> ("L1FilterCutoff").soundingVoices, 0);
    EXPECT_EQ (harness.xmodded<XmoddedParameterPoly> ("L2FilterCutoff").soundingVoices, 1);
    EXPECT_EQ (harness.xmodded<XmoddedParameterGlobal> ("L1PanSpread").soundingVoices, 1);
}

TEST (ParametersXmodWiringTest, DrainsBeforePreparationRunNoModulator)
{
    test::ParameterSetHarness harness;
    // Amounts are set before anything is prepared, so a parameter that started its modulators on
    // the Amount alone would show up below.
    modulateEverything (harness, 0.5f);

    // The constructor queued every parameter; nothing is connected yet.
    harness.processSubBlocks (2);

    // The Amounts still ramp, but without connected modulators nothing keeps the X-Mod parameters ticking.
    const auto& queue = harness.parameters.getChangeQueue();
    for (auto* parameter : harness.parameters.getXmoddedParameters())
    {
        EXPECT_FALSE (parameter->xlfoActive.load());
        EXPECT_FALSE (parameter->xadsrActive.load());
        EXPECT_FALSE (queue.isQueued (parameter->getIndex())) << parameter->getParameterID();
    }

    // With no modulator running, the engine value must be exactly the converted base value, with
    // no offset from the 0.5 Amounts.
    auto& volume = harness.xmodded<XmoddedParameterMaster> ("MasterVolume");
    EXPECT_FLOAT_EQ (volume.getEngineValue(), volume.convertFrom0to1 (volume.getValue()));
}

TEST (ParametersXmodWiringTest, AnUntouchedPatchLeavesTheQueueAndAModulatedParameterStaysInIt)
{
    test::ParameterSetHarness harness;
    harness.prepareToPlay (sampleRate, 512);
    auto& queue = harness.parameters.getChangeQueue();

    // Empties what construction and preparation queued, so that whatever is queued later comes
    // from the Amount set below.
    harness.processSubBlock();
    EXPECT_EQ (countQueued (queue), 0u) << "no ramps and no modulator after the first drain";

    const juce::String id = "L2Osc2Fine";
    auto& poly = harness.xmodded<XmoddedParameterPoly> (id);
    harness.setXlfo (id, xmod::Xlfo::Amount, 0.3f);

    for (int i = 0; i < 200; ++i)
    {
        harness.processSubBlock();
        ASSERT_TRUE (queue.isQueued (poly.getIndex())) << i;
    }

    // Back to zero: ticked until the Amount's ramp has ended, then left alone.
    harness.setXlfo (id, xmod::Xlfo::Amount, 0.0f);
    // The division drops a partial sub-block, and the 2 extra ones cover it with one to spare: a
    // length of 100 at a size of 16 gives 6 + 2 = 8 sub-blocks.
    const auto rampSubBlocks = poly.xlfoAmount->getRampLength() / harness.subBlockSize + 2;
    harness.processSubBlocks (rampSubBlocks);
    EXPECT_EQ (countQueued (queue), 0u);
}

TEST (ParametersXmodWiringTest, TicksAndVoiceEventsAllocateNothingFromConstructionToDestruction)
{
    auto harness = std::make_unique<test::ParameterSetHarness>();
    modulateEverything (*harness, 0.5f);
    harness->prepareToPlay (sampleRate, 512);
    // The first drain handles every parameter queued so far, and is kept outside the counted
    // region.
    harness->processSubBlock();

    size_t allocations = 0;
    {
        // The inner scope ends the counting before the expectations run, so the count has to be
        // copied out while the counter still exists.
        test::ScopedAllocationCounter counter;

        for (int subBlock = 0; subBlock < 100; ++subBlock)
        {
            harness->processSubBlock();
            playNotes (*harness, subBlock);
        }

        allocations = counter.getCount();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (countQueued (harness->parameters.getChangeQueue()), static_cast<size_t> (numXmodParameters))
        << "every modulated parameter stays queued";

    // Destroys the harness inside the test body while notes are still on: sub-block 99 started
    // slot 9 on both layers, and nothing released it.
    harness.reset();
}
} // namespace torvane
