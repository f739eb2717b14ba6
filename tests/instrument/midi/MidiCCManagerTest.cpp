/*
 * Drives a headless instrument with MIDI controller messages and checks which parameters move and
 * how mappings are made, undone and removed. In the fixture's tests the test body acts as the
 * message thread: it changes the mapping tree through map or applyLayout, runs a block with play
 * and reads back normalised values. What a block only queues, such as learned mappings and handler
 * calls, takes effect once messages are pumped, so those tests wait for it. The last test instead
 * runs the controllers on a second thread while the mappings change.
 */
#include <midi/MidiCCManager.h>

#include <constants/ParameterIds.h>

#include "support/AllocationCounter.h"
#include "support/HeadlessProcessor.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

// Controllers played through the processor onto the instrument's layered parameters.
namespace torvane
{
namespace
{
    namespace ids = parameter::ids;
    using Nodes = kelvra::MidiCCManager::StateNodes;

    constexpr int blockSize = 512;

    // Keeps each call as one string, in order, so that a test can compare kinds, IDs and
    // controller numbers with a single vector. It lives on a test's stack, so the test removes it
    // from the manager before it ends.
    struct RecordingListener : kelvra::MidiCCManager::Listener
    {
        void onLearnModeChange (bool on) override { events.push_back (on ? "learn on" : "learn off"); }
        void onMappingChanged (juce::String id, int cc) override
        {
            events.push_back ("changed " + id.toStdString() + " " + std::to_string (cc));
        }
        void onMappingCreated (juce::String id, int cc) override
        {
            events.push_back ("created " + id.toStdString() + " " + std::to_string (cc));
        }
        void onMappingRemoved (juce::String id) override { events.push_back ("removed " + id.toStdString()); }

        std::vector<std::string> events;
    };

    // Runs a 48 kHz instrument with 512-sample blocks. For the layered parameters layer 1 is layer
    // A and 2 is layer B; layer 0 addresses the global ones.
    struct ControlledInstrument : ::testing::Test
    {
        ControlledInstrument()
        {
            midi.ensureSize (16384);
            audio.setSize (2, blockSize);
        }

        midi::MidiCCManager& manager() const { return *instrument->parameters.midiCCManager; }
        juce::UndoManager& undo() const { return instrument->undoManager; }

        juce::RangedAudioParameter& parameter (const juce::String& id, int layer = 0) const
        {
            auto* p = instrument->parameters.get (id, layer);
            EXPECT_NE (p, nullptr) << id;
            return *p;
        }

        float valueOf (const juce::String& id, int layer = 0) const { return parameter (id, layer).getValue(); }
        void setValue (const juce::String& id, int layer, float normalised) const
        {
            parameter (id, layer).setValueNotifyingHost (normalised);
        }

        /** One block carrying the controller messages (channel 1) and any other messages. */
        void play (std::initializer_list<std::pair<int, int>> controllers, std::initializer_list<juce::MidiMessage> others = {})
        {
            midi.clear();
            int position = 0;
            // One sample apart, so that the processor gets them in the order listed; past 512
            // messages the position wraps to the start of the block.
            for (const auto& [cc, value] : controllers)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, value), position++ % blockSize);
            for (const auto& message : others)
                midi.addEvent (message, 0);
            instrument->processBlock (audio, midi);
        }

        void map (int cc, const juce::String& id) const
        {
            // createMapping works on the focussed parameter, so the focus must be set first, and
            // it stays on this parameter afterwards. A call that changes the mapping makes one
            // undo step.
            manager().setFocussedParam (id);
            manager().createMapping (cc);
        }

        void selectLayer (int layer) const
        {
            setValue (ids::global::SelectedLayer, 0, parameter (ids::global::SelectedLayer).convertTo0to1 ((float) layer));
            // The layer manager follows the parameter once messages run, so a test that went on at
            // once could still find the old layer selected.
            ASSERT_TRUE (test::MessagePump::runUntil (
                [&] { return instrument->parameters.activeLayerManager.selectedLayer.load() == layer; }));
        }

        int selectedLayerParameter() const
        {
            // Reads the parameter itself, which a controller moves within the block, not the layer
            // manager that follows later.
            auto& selector = parameter (ids::global::SelectedLayer);
            return juce::roundToInt (selector.convertFrom0to1 (selector.getValue()));
        }

        test::HeadlessProcessor instrument { 48000.0, blockSize };
        juce::AudioBuffer<float> audio;
        juce::MidiBuffer midi;
    };
} // namespace

TEST_F (ControlledInstrument, StartsWithoutMappingsLearnOffAndTheVolumeFocussed)
{
    EXPECT_EQ (manager().state.getNumChildren(), 0);
    EXPECT_EQ (manager().state[Nodes::FocussedParam].toString(), "MasterVolume");
    EXPECT_EQ (manager().state[Nodes::Instrument].toString(), "Torvane");
    EXPECT_FALSE (manager().isLearning());
    EXPECT_EQ (manager().defaultState.getNumChildren(), 54) << "the suggested table is built but not applied";
}

TEST_F (ControlledInstrument, ALearnedControllerServesBothLayersThroughTheEditedOne)
{
    RecordingListener listener;
    manager().addListener (&listener);

    manager().setLearnMode (true);
    // Focussed through layer 2's ID, yet the mapping below is stored under the plain ID and found
    // from both layers.
    manager().setFocussedParam ("L2" + ids::filter::Cutoff);
    // Both start at 0, so that a controller sent at 127 would show if it moved either.
    setValue (ids::filter::Cutoff, 1, 0.0f);
    setValue (ids::filter::Cutoff, 2, 0.0f);

    // While learning, the controller moves nothing but the notes still play.
    play ({ { 74, 127 } }, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    EXPECT_FLOAT_EQ (valueOf (ids::filter::Cutoff, 1), 0.0f);
    EXPECT_GT (audio.getMagnitude (0, blockSize), 0.0f);

    ASSERT_TRUE (test::MessagePump::runUntil ([&] { return manager().state.getNumChildren() == 1; }));
    EXPECT_EQ (manager().state.getChild (0)[Nodes::ParameterID].toString(), ids::filter::Cutoff);
    EXPECT_EQ (manager().getCCNumberForParam ("L1" + ids::filter::Cutoff), 74);
    EXPECT_EQ (manager().getCCNumberForParam ("L2" + ids::filter::Cutoff), 74);
    // One mapping is told three times, under the plain ID and under each layer's, so that a
    // control listening for any of these IDs hears it.
    EXPECT_EQ (listener.events,
               (std::vector<std::string> { "learn on", "created FilterCutoff 74", "created L1FilterCutoff 74",
                                           "created L2FilterCutoff 74" }));

    manager().setLearnMode (false);
    play ({ { 74, 127 } });
    EXPECT_FLOAT_EQ (valueOf (ids::filter::Cutoff, 1), 1.0f) << "layer A is edited";
    EXPECT_FLOAT_EQ (valueOf (ids::filter::Cutoff, 2), 0.0f);

    selectLayer (2);
    // Layer B is at 0 already, so this only shows that layer A no longer moves; the 64 after it
    // shows that layer B does.
    play ({ { 74, 0 } });
    EXPECT_FLOAT_EQ (valueOf (ids::filter::Cutoff, 1), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (ids::filter::Cutoff, 2), 0.0f);
    play ({ { 74, 64 } });
    EXPECT_FLOAT_EQ (valueOf (ids::filter::Cutoff, 2), 64.0f / 127.0f);

    manager().removeListener (&listener);
}

// A layout may hold a per-layer mapping under a layer's ID, or a parameter twice: the editor still finds
// it, and relearning or removing it leaves no controller behind that moves the parameter unseen.
TEST_F (ControlledInstrument, ALayoutsMappingUnderALayerIdOrTwiceIsRelearnedAndRemovedAsOne)
{
    const auto cutoff = ids::filter::Cutoff;
    juce::ValueTree layout (Nodes::Root);
    layout.setProperty (Nodes::Instrument, "Torvane", nullptr);
    // The cutoff is in here twice, as layer 1's on 74 and plain on 75; the volume on 7 is there to
    // show that other mappings stay.
    for (const auto& [id, cc] : { std::pair { "L1" + cutoff, 74 }, { cutoff, 75 }, { juce::String ("MasterVolume"), 7 } })
        layout.appendChild (juce::ValueTree (Nodes::Mapping, { { Nodes::ParameterID, id }, { Nodes::MidiCCNumber, cc } }),
                            nullptr);
    ASSERT_TRUE (manager().applyLayout (layout).wasOk());

    // Layer 2's ID finds the entry stored for layer 1, and of the two entries the first in the
    // tree answers.
    EXPECT_EQ (manager().getCCNumberForParam ("L2" + cutoff), 74);

    map (20, "L2" + cutoff);
    EXPECT_EQ (manager().getCCNumberForParam ("L1" + cutoff), 20);
    setValue (cutoff, 1, 0.0f);
    play ({ { 74, 127 }, { 75, 127 } });
    EXPECT_FLOAT_EQ (valueOf (cutoff, 1), 0.0f) << "the old controllers are gone";
    play ({ { 20, 127 } });
    EXPECT_FLOAT_EQ (valueOf (cutoff, 1), 1.0f);

    // Brings both entries back, so that the removal also has two to find.
    ASSERT_TRUE (manager().applyLayout (layout).wasOk());
    manager().removeMapping ("L2" + cutoff);
    EXPECT_EQ (manager().getCCNumberForParam ("L1" + cutoff), -1);
    // The cutoff was left at 1, so either controller would pull it down if it still worked.
    play ({ { 74, 0 }, { 75, 0 } });
    EXPECT_FLOAT_EQ (valueOf (cutoff, 1), 1.0f) << "no controller moves a removed mapping";
    EXPECT_EQ (manager().state.getNumChildren(), 1);

    undo().undo();
    EXPECT_EQ (manager().state.getNumChildren(), 3) << "the removal is one undo step";
}

// A damaged layout or properties file can keep a mapping's ID but lose its number: it maps nothing, rather
// than the bank select that controller 0 carries.
TEST_F (ControlledInstrument, AMappingWithoutAControllerNumberMovesNothing)
{
    juce::ValueTree layout (Nodes::Root);
    layout.setProperty (Nodes::Instrument, "Torvane", nullptr);
    for (const auto& id : { juce::String ("MasterVolume"), ids::filter::Cutoff })
        layout.appendChild (juce::ValueTree (Nodes::Mapping, { { Nodes::ParameterID, id } }), nullptr);
    ASSERT_TRUE (manager().applyLayout (layout).wasOk());

    // Both stand at 1, so a value of 0 on controller 0 would show. A missing property reads as 0,
    // which is itself a valid controller number, so absence has to be told apart from it.
    setValue (ids::global::Volume, 0, 1.0f);
    setValue (ids::filter::Cutoff, 1, 1.0f);
    play ({ { 0, 0 } });

    EXPECT_FLOAT_EQ (valueOf (ids::global::Volume), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (ids::filter::Cutoff, 1), 1.0f);
    EXPECT_EQ (manager().getCCNumberForParam (ids::global::Volume), -1);
}

TEST_F (ControlledInstrument, EveryControllerMovedWhileLearningIsItsOwnUndoStep)
{
    manager().setLearnMode (true);
    manager().setFocussedParam (ids::global::Volume);

    play ({ { 20, 1 }, { 21, 1 }, { 21, 5 } });
    ASSERT_TRUE (test::MessagePump::runUntil ([&] { return manager().getCCNumberForParam (ids::global::Volume) == 21; }));
    // The wait above ends with the first 21; this gives the second one time to be taken before the
    // steps are undone.
    test::MessagePump::run (20);

    // 20, then 21; the second 21 changes nothing and leaves no step.
    ASSERT_TRUE (undo().undo());
    EXPECT_EQ (manager().getCCNumberForParam (ids::global::Volume), 20);
    ASSERT_TRUE (undo().undo());
    EXPECT_EQ (manager().getCCNumberForParam (ids::global::Volume), -1);
    EXPECT_EQ (manager().state.getNumChildren(), 0);
    EXPECT_TRUE (manager().isLearning()) << "the learn switch was its own, earlier step";

    // Switching learn off drops what the timer has not taken yet.
    play ({ { 30, 1 } });
    // No messages are pumped between the block and this call, so controller 30 is still waiting.
    manager().setLearnMode (false);
    test::MessagePump::run (20);
    EXPECT_EQ (manager().state.getNumChildren(), 0);
}

TEST_F (ControlledInstrument, UndoingALearnedMappingTellsBothLayers)
{
    RecordingListener listener;
    manager().addListener (&listener);

    map (74, "L1" + ids::filter::Cutoff);
    map (75, "L2" + ids::filter::Cutoff);
    // The same controller again for the same mapping: it changes nothing and makes no undo step,
    // so the first undo below goes from 75 back to 74.
    map (75, "L1" + ids::filter::Cutoff);
    EXPECT_EQ (manager().state.getNumChildren(), 1);

    listener.events.clear();
    ASSERT_TRUE (undo().undo());
    EXPECT_EQ (
        listener.events,
        (std::vector<std::string> { "changed FilterCutoff 74", "changed L1FilterCutoff 74", "changed L2FilterCutoff 74" }));

    listener.events.clear();
    ASSERT_TRUE (undo().undo());
    EXPECT_EQ (listener.events,
               (std::vector<std::string> { "removed FilterCutoff", "removed L1FilterCutoff", "removed L2FilterCutoff" }));

    // Three different parameters, so three mappings; they must all go and come back together.
    map (74, ids::global::Volume);
    map (75, ids::layers::PanA);
    map (76, "L2" + ids::filter::Cutoff);
    manager().removeAllMappings();
    EXPECT_EQ (manager().state.getNumChildren(), 0);
    ASSERT_TRUE (undo().undo());
    EXPECT_EQ (manager().state.getNumChildren(), 3) << "clearing all is one step";

    manager().removeMapping ("L2" + ids::filter::Cutoff);
    EXPECT_EQ (manager().getCCNumberForParam ("L1" + ids::filter::Cutoff), -1);

    manager().removeListener (&listener);
}

TEST_F (ControlledInstrument, ControllerValuesFollowTheParameterRange)
{
    struct Case
    {
        juce::String id;
        int value;
        float expected;
    };

    // At 64 the pan and L1VDAAmp land on exactly 0.5, where 64 / 127 would give about 0.504, the
    // value expected for the volume. A switch such as the sawtooth turns on between 63 and 64.
    for (const auto& c :
         { Case { ids::layers::PanA, 64, 0.5f }, Case { ids::layers::PanA, 127, 1.0f }, Case { "L1VDAAmp", 64, 0.5f },
           Case { ids::global::Volume, 64, 64.0f / 127.0f }, Case { "L1" + ids::osc1::Sawtooth, 63, 0.0f },
           Case { "L1" + ids::osc1::Sawtooth, 64, 1.0f }, Case { ids::global::Volume, 0, 0.0f } })
    {
        // Controller 40 serves every case, so the mapping of the case before has to go first.
        manager().removeAllMappings();
        map (40, c.id);
        play ({ { 40, c.value } });
        EXPECT_FLOAT_EQ (valueOf (c.id, 1), c.expected) << c.id << " at " << c.value;
    }
}

TEST_F (ControlledInstrument, AControllerOnALockedParameterMovesItNorTellsItsListeners)
{
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++count; }
        void parameterGestureChanged (int, bool) override {}
        std::atomic<int> count { 0 };
    } counter;

    map (40, ids::global::Volume);
    auto& volume = parameter (ids::global::Volume);
    const auto held = volume.getValue();
    instrument->parameters.setLocked (ids::global::Volume, true, 0);
    volume.addListener (&counter);

    play ({ { 40, 0 } });
    EXPECT_EQ (volume.getValue(), held);
    EXPECT_EQ (counter.count.load(), 0);

    instrument->parameters.setLocked (ids::global::Volume, false, 0);
    // The same message as before, so only the lock can have held the volume; the mapping outlived
    // it.
    play ({ { 40, 0 } });
    EXPECT_EQ (volume.getValue(), 0.0f);
    // The listeners hear on the message thread.
    EXPECT_TRUE (test::MessagePump::runUntil ([&] { return counter.count.load() > 0; }));
    volume.removeListener (&counter);
}

TEST_F (ControlledInstrument, OffsetEditingKeepsTheOtherLayersDistance)
{
    map (74, ids::filter::Cutoff);
    map (75, "L2" + ids::voicing::PolyMode);
    map (76, ids::osc1::Sawtooth);
    instrument->parameters.offsetEditManager.toggleOffsetEdit();

    struct Case
    {
        float layerA, layerB;
        int value;
        float expectedB;
    };

    // The distance from A to B is added to A's new value and the sum kept within 0 to 1. In the
    // first case 102 / 127 = 0.803 plus 0.3 gives 1.103, held at 1; the second gives 0.504 + 0.1 =
    // 0.604; the third gives 0 - 0.5, held at 0.
    for (const auto& c :
         { Case { 0.2f, 0.5f, 102, 1.0f }, Case { 0.2f, 0.3f, 64, 64.0f / 127.0f + 0.1f }, Case { 0.6f, 0.1f, 0, 0.0f } })
    {
        setValue (ids::filter::Cutoff, 1, c.layerA);
        setValue (ids::filter::Cutoff, 2, c.layerB);
        play ({ { 74, c.value } });
        EXPECT_FLOAT_EQ (valueOf (ids::filter::Cutoff, 1), (float) c.value / 127.0f);
        EXPECT_NEAR (valueOf (ids::filter::Cutoff, 2), c.expectedB, 1.0e-6f) << c.layerA << " " << c.layerB << " " << c.value;
    }

    // Stepped parameters take the same value on both layers.
    setValue (ids::voicing::PolyMode, 2, 0.0f);
    // 75 was mapped through layer 2's ID and 76 through the plain one; with offset editing on,
    // each moves both layers.
    play ({ { 75, 127 }, { 76, 64 } });
    for (const auto layer : { 1, 2 })
    {
        EXPECT_FLOAT_EQ (valueOf (ids::voicing::PolyMode, layer), 1.0f) << layer;
        EXPECT_FLOAT_EQ (valueOf (ids::osc1::Sawtooth, layer), 1.0f) << layer;
    }

    instrument->parameters.offsetEditManager.toggleOffsetEdit();
    setValue (ids::filter::Cutoff, 2, 0.25f);
    play ({ { 74, 0 } });
    EXPECT_FLOAT_EQ (valueOf (ids::filter::Cutoff, 2), 0.25f) << "off again: only the edited layer";
}

TEST_F (ControlledInstrument, ALayerSwitchControllerSelectsTheLayerAndEndsItsMessage)
{
    map (20, ids::global::SelectedLayer);
    map (20, ids::global::Volume); // after the switch in the tree: never moved
    setValue (ids::global::Volume, 0, 0.3f);

    // 0 and 1 pick the layers directly, and from 2 up the halves of the range do, so a controller
    // sending 0 and 1 works as well as one sending 0 and 127. The order makes the layer change at
    // 1, 2, 64 and 5.
    for (const auto& [value, layer] : { std::pair { 0, 1 }, { 1, 2 }, { 2, 1 }, { 63, 1 }, { 64, 2 }, { 127, 2 }, { 5, 1 } })
    {
        play ({ { 20, value } });
        EXPECT_EQ (selectedLayerParameter(), layer) << value;
    }
    EXPECT_FLOAT_EQ (valueOf (ids::global::Volume), 0.3f);
}

TEST_F (ControlledInstrument, ASpecialHandlerStandsInForItsParameterOncePerMessage)
{
    std::vector<std::pair<std::string, float>> calls;
    for (const auto& id : { ids::global::NextPreset, ids::fx::Slot1 })
        ASSERT_TRUE (manager().registerSpecialHandler (id, [&calls, id] (float v) { calls.emplace_back (id.toStdString(), v); }));
    // An ID takes one handler at a time: the second is refused and the first stays.
    EXPECT_FALSE (manager().registerSpecialHandler (ids::global::NextPreset, [] (float) {}));

    map (30, ids::global::NextPreset);
    map (30, ids::filter::Cutoff); // a layered mapping beside it: the handler still runs once
    map (31, ids::global::PreviousPreset);
    map (32, ids::fx::Slot1);
    const auto slotBefore = valueOf (ids::fx::Slot1);

    // Four messages but three calls, as 31 has no handler.
    play ({ { 30, 127 }, { 30, 0 }, { 31, 127 }, { 32, 127 } });
    ASSERT_TRUE (test::MessagePump::runUntil ([&] { return calls.size() >= 3; }));
    // The wait ends at three calls; the extra time lets a surplus one, such as from the second
    // mapping on 30, turn up.
    test::MessagePump::run (30);
    EXPECT_EQ (
        calls,
        (std::vector<std::pair<std::string, float>> { { "NextPreset", 1.0f }, { "NextPreset", 0.0f }, { "FxSlot1", 1.0f } }));
    EXPECT_FLOAT_EQ (valueOf (ids::global::NextPreset), 0.0f) << "the handler takes the parameter's place";
    EXPECT_FLOAT_EQ (valueOf (ids::fx::Slot1), slotBefore);
    EXPECT_FLOAT_EQ (valueOf (ids::global::PreviousPreset), 1.0f) << "no handler: the internal parameter moves";

    // Queued, then removed with its control: never called.
    play ({ { 30, 127 } });
    manager().removeSpecialHandler (ids::global::NextPreset);
    test::MessagePump::run (50);
    EXPECT_EQ (calls.size(), 3u);

    // A handler may remove itself while it runs; the second message then finds none.
    int selfRemoving = 0;
    ASSERT_TRUE (manager().registerSpecialHandler (ids::fx::Slot2,
                                                   [&] (float)
                                                   {
                                                       ++selfRemoving;
                                                       manager().removeSpecialHandler (ids::fx::Slot2);
                                                   }));
    map (33, ids::fx::Slot2);
    play ({ { 33, 1 }, { 33, 2 } });
    test::MessagePump::run (50);
    EXPECT_EQ (selfRemoving, 1);
}

TEST_F (ControlledInstrument, ControllerFloodsAllocateNothingOnTheAudioThread)
{
    // Different kinds of mapping, so that each path is counted: layered, global, a layer's pan,
    // stepped, an ID that names no parameter and a special handler. The flood uses controllers 1
    // to 7, so 7 has no mapping.
    map (1, ids::filter::Cutoff);
    map (2, ids::global::Volume);
    map (3, ids::layers::PanA);
    map (4, "L2" + ids::voicing::PolyMode);
    map (5, "UnknownThing");
    ASSERT_TRUE (manager().registerSpecialHandler (ids::global::NextPreset, [] (float) {}));
    map (6, ids::global::NextPreset);
    instrument->parameters.offsetEditManager.toggleOffsetEdit();

    const auto flood = [this]
    {
        midi.clear();
        for (int i = 0; i < 2000; ++i)
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + i % 16, 1 + i % 7, i % 128), i % blockSize);
    };

    // A first flood outside the count, so that buffers which grow on first use have grown.
    flood();
    instrument->processBlock (audio, midi);
    test::MessagePump::run (30);

    for (const auto learning : { false, true })
    {
        // Learning is switched on through the state tree, so the same flood now takes the learning
        // path.
        if (learning)
            manager().state.setProperty (Nodes::MidiLearn, true, nullptr);

        flood();
        std::size_t allocations = 0;
        {
            // The inner scope measures nothing but the block; filling the MIDI buffer and pumping
            // messages may allocate.
            const test::ScopedAllocationCounter counter;
            instrument->processBlock (audio, midi);
            allocations = counter.getCount();
        }
        EXPECT_EQ (allocations, 0u) << (learning ? "learning" : "playing");
        test::MessagePump::run (30);
    }
}

TEST (MidiCCManagerConcurrency, ControllersPlayWhileTheMappingsChange)
{
    test::HeadlessProcessor instrument { 48000.0, 64 };
    auto& manager = *instrument->parameters.midiCCManager;
    std::atomic<bool> running { true };
    std::atomic<int> audioRounds { 0 }, messageRounds { 0 };
    // The audio side keeps a bounded lead over the message side: while learning, each controller it sends
    // becomes a mapping edit, and an unpaced sender on a slow (sanitized) run piles up hours of them.
    constexpr int audioRoundsPerMessageRound = 64;

    std::thread audio (
        [&]
        {
            juce::MidiBuffer buffer;
            buffer.ensureSize (1024);
            for (int i = 0; running.load(); ++i)
            {
                // Lets rounds 0 to 63 run before the first message round ends, 64 to 127 after it,
                // and so on. It also watches running, so that the thread can leave while it waits
                // and join returns.
                while (running.load() && i >= (messageRounds.load() + 1) * audioRoundsPerMessageRound)
                    std::this_thread::yield();
                audioRounds.store (i + 1);
                buffer.clear();
                // Controllers 0 to 3 are the ones the message side maps, so the messages meet
                // mappings as they change.
                buffer.addEvent (juce::MidiMessage::controllerEvent (1, i % 4, i % 128), 0);
                manager.processMidiBuffer (buffer);
                if (! manager.isLearning())
                    manager.handleControllerMessage (1, i % 4, i % 128);
            }
        });

    const juce::StringArray targets { "FilterCutoff", "MasterVolume", "LayersPanA", "SelectedLayer", "NextPreset" };
    for (int round = 0; round < 300; ++round)
    {
        // Five targets against four controllers: it takes 20 rounds for a pair to come round
        // again.
        manager.setFocussedParam (targets[round % targets.size()]);
        manager.createMapping (round % 4);
        // The steps 7, 11, 13 and 17 share no factor, so the edits meet in changing combinations.
        // Learning goes on at 0, 22, 44 and off at 11, 33, 55.
        if (round % 7 == 0)
            manager.removeAllMappings();
        if (round % 11 == 0)
            manager.setLearnMode (round % 22 == 0);
        if (round % 13 == 0)
            manager.registerSpecialHandler (ids::global::NextPreset, [] (float) {});
        if (round % 17 == 0)
            manager.removeSpecialHandler (ids::global::NextPreset);
        test::MessagePump::run (1);
        messageRounds.store (round + 1);
    }

    // The audio thread uses the manager by reference, so it has to be joined before the instrument
    // goes.
    running.store (false);
    audio.join();
    EXPECT_GT (audioRounds.load(), 0);

    // The races leave tables that still serve: a fresh mapping moves its parameter.
    manager.setLearnMode (false);
    manager.removeAllMappings();
    test::MessagePump::run (5);
    manager.setFocussedParam (ids::global::Volume);
    manager.createMapping (7);
    test::MessagePump::run (5);
    EXPECT_EQ (manager.getCCNumberForParam (ids::global::Volume), 7);
    for (const auto value : { 0, 127 })
    {
        // 0 / 127 and 127 / 127 are exactly 0 and 1, so the comparison below can be exact.
        manager.handleControllerMessage (1, 7, value);
        ASSERT_TRUE (test::MessagePump::runUntil (
            [&] { return instrument->parameters.get (ids::global::Volume, 0)->getValue() == (value == 0 ? 0.0f : 1.0f); }))
            << value;
    }
}
} // namespace torvane
