// The audio thread stays quiet with the editor open and a live message loop: controllers mapped to every
// kind of target, MPE playing and the edited layer switched by a controller neither allocate, nor lock,
// nor post a message there, and the editor's controls still follow.

#include <PluginEditor.h>
#include <PluginProcessor.h>
#include <midi/MidiCCManager.h>
#include <parameters/XmodParameters.h>
#include <support/AllocationCounter.h>
#include <support/HeadlessProcessor.h>
#include <support/MessagePump.h>
#include <xmod/Xlfo.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace torvane
{
namespace
{
    constexpr int blockSize = 256;

    /** One mapping per kind of target: per-layer continuous, on/off and voicing (whose change the engine
        answers on the message thread), global, effect, X-Mod sub-parameter, the layer selector, and an
        ID that names nothing. */
    const std::vector<std::pair<int, juce::String>>& mappingTable()
    {
        // Built on first use: the X-Mod ID is made from strings that static initialisation may not have built yet.
        static const std::vector<std::pair<int, juce::String>> table {
            { 74, "FilterCutoff" },
            { 15, "Osc1Sawtooth" },
            { 112, "ControlsUnison" },
            { 113, "ControlsPoly" },
            { 7, "MasterVolume" },
            { 20, "FxSlot1" },
            { 21, XmodParameters::getXlfoParamId ("FilterCutoff", xmod::Xlfo::Amount) },
            { 80, "SelectedLayer" },
            { 81, "NoSuchParameter" },
        };
        return table;
    }

    struct EditorRealTime : ::testing::Test
    {
        EditorRealTime()
        {
            auto& manager = *instrument->parameters.midiCCManager;
            for (const auto& [cc, id] : mappingTable())
            {
                manager.setFocussedParam (id);
                manager.createMapping (cc);
            }

            instrument->instanceSettings.getTree().setProperty (InstanceSettings::EnableMpe, true, nullptr);
            midi.ensureSize (16384);
        }

        /** A block of MPE notes with their own bend, pressure and timbre, and every mapped controller moved. */
        void fillBlock (int block)
        {
            midi.clear();
            const auto channel = 2 + block % 14;
            midi.addEvent (juce::MidiMessage::noteOn (channel, 36 + (block * 7) % 60, (juce::uint8) (40 + block % 80)), 0);
            midi.addEvent (juce::MidiMessage::pitchWheel (channel, (block * 997) % 16384), 20);
            midi.addEvent (juce::MidiMessage::channelPressureChange (channel, block % 128), 30);
            if (block >= 4)
                midi.addEvent (juce::MidiMessage::noteOff (2 + (block - 4) % 14, 36 + ((block - 4) * 7) % 60, (juce::uint8) 64),
                               40);

            int position = 50;
            for (const auto& mapping : mappingTable())
                for (int i = 0; i < 3; ++i)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, mapping.first, (block * 13 + i * 50) % 128),
                                   position++);
        }

        test::HeadlessProcessor instrument { 48000.0, blockSize };
        juce::MidiBuffer midi;
    };

    TEST_F (EditorRealTime, BlocksWithEveryKindOfMappingAndMpeNeitherAllocateNorPost)
    {
        PluginEditor editor (*instrument);
        std::atomic<bool> done { false };
        std::size_t allocations = 0, writes = 0;

        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                fillBlock (0);
                instrument->processBlock (buffer, midi);

                for (int block = 1; block < 400; ++block)
                {
                    fillBlock (block);
                    const test::ScopedAllocationCounter counter;
                    instrument->processBlock (buffer, midi);
                    allocations += counter.getCount();
                    writes += counter.getWriteCount();
                }

                done = true;
            });

        // The message loop runs meanwhile, as in the application: it tells the editor, and now and then
        // offset editing comes on, so controllers move both layers.
        for (int slice = 0; ! done; ++slice)
        {
            instrument->parameters.offsetEditManager.setAltKeyDown (slice % 10 >= 6);
            test::MessagePump::run (test::MessagePump::sliceMilliseconds);
        }
        audio.join();
        instrument->parameters.offsetEditManager.setAltKeyDown (false);

        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (writes, 0u) << "the audio thread posted messages";
    }

    TEST_F (EditorRealTime, TheControllerPathTakesNoLockAndTheEditorFollows)
    {
        PluginEditor editor (*instrument);
        auto& manager = *instrument->parameters.midiCCManager;
        auto* cutoff = instrument->parameters.get ("FilterCutoff", 1);
        auto* volume = instrument->parameters.get ("MasterVolume", 0);
        ASSERT_NE (cutoff, nullptr);
        ASSERT_NE (volume, nullptr);

        std::size_t allocations = 0, writes = 0, locks = 0;
        std::thread audio (
            [&]
            {
                for (int round = 0; round < 50; ++round)
                    for (const auto& mapping : mappingTable())
                    {
                        const auto value = mapping.first == 80 ? 0 : (round * 37) % 128;
                        const test::ScopedAllocationCounter counter;
                        manager.handleControllerMessage (1, mapping.first, value);
                        allocations += counter.getCount();
                        writes += counter.getWriteCount();
                        locks += counter.getLockCount();
                    }

                manager.handleControllerMessage (1, 74, 127);
                manager.handleControllerMessage (1, 7, 0);
            });
        audio.join();

        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (writes, 0u);
        EXPECT_EQ (locks, 0u);
        EXPECT_FLOAT_EQ (cutoff->getValue(), 1.0f) << "the engine's value moved at once";

        // The listeners (the state tree the patch saves, the editor's controls) hear on the message thread.
        auto& state = *instrument->parameters.mainState;
        const auto heard = [&] (juce::RangedAudioParameter& parameter, float normalised)
        {
            const auto value = parameter.convertFrom0to1 (normalised);
            const auto stored = state.copyState().getChildWithProperty ("id", parameter.getParameterID());
            return juce::approximatelyEqual (state.getRawParameterValue (parameter.getParameterID())->load(), value)
                && juce::approximatelyEqual ((float) stored["value"], value);
        };
        EXPECT_TRUE (test::MessagePump::runUntil ([&] { return heard (*cutoff, 1.0f) && heard (*volume, 0.0f); }));
    }
} // namespace
} // namespace torvane
