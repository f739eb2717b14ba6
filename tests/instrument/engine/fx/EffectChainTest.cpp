/*
 * Checks that slot effects bypass exactly, that a layer obeys its own delay switch, and that the
 * full chain stays finite without allocating while it renders. One test drives single units
 * through FxTestKit, where queued parameter changes are drained before each sub-block; the others
 * play notes through LayerSynthHarness and measure the rendered output. In both setups the
 * settings go in before the audio that is meant to show them.
 */
#include "FxTestKit.h"
#include <constants/ParameterIds.h>

#include <engine/fx/Chorus.h>
#include <engine/fx/Compressor.h>
#include <engine/fx/Distortion.h>
#include <engine/fx/FilterFx.h>
#include <engine/fx/PhaserFx.h>
#include <engine/fx/Tremolo.h>
#include <support/AllocationCounter.h>
#include <support/LayerSynthHarness.h>
#include <support/SignalMeasure.h>

#include <gtest/gtest.h>

#include <random>

namespace ids = torvane::parameter::ids;

// The effect chain as the layer runs it: slot units behind their switches, then the delay and the reverb.
namespace torvane::test
{
namespace
{
    /** A slot unit with settings that change the sound audibly. */
    std::unique_ptr<dsp::MasterFxBase> makeAudibleUnit (int type, FxTestKit& kit)
    {
        switch (type)
        {
            case 1: kit.set (ids::chorus::Mix, 1.0f); return std::make_unique<dsp::Chorus> (kit.parameters);
            case 2:
                kit.set (ids::phaser::Mix, 1.0f);
                kit.set (ids::phaser::Depth, 1.0f);
                return std::make_unique<dsp::PhaserFx> (kit.parameters, kit.dawSyncHandler);
            case 3:
                kit.set (ids::distortion::Mix, 1.0f);
                kit.set (ids::distortion::Drive, 0.7f);
                return std::make_unique<dsp::Distortion> (kit.parameters);
            case 4: kit.set (ids::filterfx::Cutoff, 0.3f); return std::make_unique<dsp::FilterFx> (kit.parameters);
            case 5:
                kit.set (ids::tremolo::Depth, 1.0f);
                return std::make_unique<dsp::Tremolo> (kit.parameters, kit.dawSyncHandler);
            // The compressor answers to 6 and to any number not listed above.
            default:
                kit.set (ids::compressor::Mix, 1.0f);
                kit.set (ids::compressor::Threshold, -30.0f);
                kit.set (ids::compressor::Gain, 6.0f);
                return std::make_unique<dsp::Compressor> (kit.parameters);
        }
    }

    /** A steady layer with every effect on, in both slots and for both layers' switches. */
    void switchEverythingOn (LayerSynthHarness& h, int slot1, int slot2)
    {
        for (const auto& id : { "FxSlot1EnableA", "FxSlot1EnableB", "FxSlot2EnableA", "FxSlot2EnableB", "FxDelayEnableA",
                                "FxDelayEnableB", "FxReverbEnableA", "FxReverbEnableB" })
            h.set (id, 1.0f, 0);

        h.set (ids::fx::Slot1, static_cast<float> (slot1), 0);
        h.set (ids::fx::Slot2, static_cast<float> (slot2), 0);
    }
} // namespace

TEST (EffectChainTest, ASwitchedOffSlotPassesItsInputBitForBitOnceSettled)
{
    for (int type = 1; type <= 6; ++type)
    {
        // A fresh kit for each type keeps one effect's settings from carrying over to the next.
        FxTestKit kit;
        auto unit = makeAudibleUnit (type, kit);
        // At 44.1 kHz this drains 4410 / 32 = 137 whole sub-blocks, about 99 ms, which outlasts
        // the 50 ms parameter ramps.
        kit.settle();
        unit->prepare (kit.spec());

        constexpr int length = 4410 * 3;
        const auto input = makeSine (220.0, kit.sampleRate, length, 0.5f);
        auto on = FxTestKit::bufferOf (input);
        kit.runSlot (*unit, on, true);

        float change = 0.0f;
        // Only the second half counts, from sample 6615 (150 ms) on, well after the fade-in.
        // Without this check, a unit that changed nothing would pass the bypass test below
        // trivially.
        for (int i = length / 2; i < length; ++i)
            change = std::max (change, std::abs (on.getSample (0, i) - input[static_cast<size_t> (i)]));
        EXPECT_GT (change, 0.05f) << "type " << type << " is audible while on";

        auto off = FxTestKit::bufferOf (input);
        // The unit carries on from the switched-on run, so this run includes the fade to dry and
        // would show an effect tail leaking through after it.
        kit.runSlot (*unit, off, false);

        // The mixer's ramp to dry ends after 50 ms (2205 samples), rounded up to whole sub-blocks.
        for (int c = 0; c < 2; ++c)
            for (int i = 2208; i < length; ++i)
                ASSERT_EQ (off.getSample (c, i), input[static_cast<size_t> (i)]) << "type " << type << " sample " << i;
    }
}

TEST (EffectChainTest, EachLayerSwitchesItsOwnDelayAndTheFilterEffectTracksItsNotes)
{
    LayerSynthHarness h (44100.0, Parameters::Enums::B);
    h.setPlainPatch();
    h.set (ids::delay::Level, 1.0f, 0);
    h.set (ids::fx::DelayEnableA, 1.0f, 0);
    h.set (ids::fx::DelayEnableB, 0.0f, 0);

    h.noteOn (72);
    h.noteOff (72, 1, 441);
    const auto withoutEcho = h.render (8000);
    EXPECT_EQ (h.synth->getFilterFx().lastNote, 72.0f);
    // The note is released 441 samples (10 ms) in and an echo would start near sample 5512, so the
    // window from 5000 to the end at 8000 would catch it.
    EXPECT_LT (peakAbsolute (withoutEcho.getReadPointer (0) + 5000, 3000), 1.0e-4) << "layer A's switch is not layer B's";

    h.set (ids::fx::DelayEnableB, 1.0f, 0);
    h.render (32);
    h.noteOn (48);
    h.noteOff (48, 1, 441);
    const auto withEcho = h.render (8000);
    // 48 lies below the earlier 72, so the latest note is kept rather than the highest, and its
    // release does not clear it.
    EXPECT_EQ (h.synth->getFilterFx().lastNote, 48.0f);
    // 0.125 s at 44.1 kHz is 5512.5 samples; the window starts at 5512 and is as long as the note
    // was held.
    EXPECT_GT (peakAbsolute (withEcho.getReadPointer (0) + 5512, 441), 0.05) << "the echo 0.125 s later";
}

TEST (EffectChainTest, EveryEffectWithRandomSettingsStaysFiniteAndProcessingAllocatesNothing)
{
    for (const auto layer : { Parameters::Enums::A, Parameters::Enums::B })
    {
        LayerSynthHarness h (48000.0, layer);
        h.setPlainPatch (0.3f);

        // The fixed seed, renewed for each layer, gives both layers the same settings and makes a
        // failure repeatable.
        std::mt19937 random (11);
        std::uniform_real_distribution<float> anywhere (0.0f, 1.0f);
        const juce::StringArray effectIds { "Chorus", "Phaser", "Dist", "FilterFx", "Tremolo", "Compressor", "Delay", "Reverb" };
        juce::AudioBuffer<float> block (2, 4800);

        // Each round renders two blocks of 4800 samples, 0.2 s at 48 kHz.
        for (int round = 0; round < 20; ++round) // ten seconds
        {
            // The values are normalised, so one range from 0 to 1 suits every kind of parameter.
            for (auto* p : h.processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                    for (const auto& prefix : effectIds)
                        if (ranged->getParameterID().startsWith (prefix))
                            ranged->setValueNotifyingHost (anywhere (random));

            // The two slots never get the same type: rounds 0 to 5 give the pairs 1-4, 2-3, 3-2,
            // 4-1, 5-6 and 6-5, then repeat, so each type visits both slots.
            switchEverythingOn (h, 1 + round % 6, 1 + (round * 5 + 3) % 6);

            // Rounds 0, 4, 8, 12 and 16 add notes 40, 44, 48, 52 and 56; none is released here, so
            // held notes pile up.
            if (round % 4 == 0)
                h.noteOn (40 + round, 110);

            block.clear();
            h.renderInto (block);

            // The notes are started; measure a block with no new MIDI.
            block.clear();
            // The count is read before any failure text is built, so that text cannot add to it.
            const ScopedAllocationCounter allocations;
            h.renderInto (block);
            EXPECT_EQ (allocations.getCount(), 0u) << "layer " << layer << " round " << round;

            ASSERT_TRUE (isFiniteAndBounded (block, 64.0))
                << "layer " << layer << " round " << round << ", peak " << peakOf (block);
        }
    }
}
} // namespace torvane::test
