/*
 * Sends MIDI sub-blocks through the router and compares, message by message, what each of the two
 * layers receives. Notes are shared out by the layer mode and Hold keeps their releases back, both
 * taking effect in the routed block. Wheel moves take a detour: routing removes the message,
 * handleIncomingWheelValues sets the parameter on the message thread, and the next routed block
 * sends the value to both layers. This is why many tests route an empty block after a change. The
 * last tests count allocations during routing under heavy input.
 */
#include "support/ParameterSetModel.h"
#include <engine/LayerRouter.h>

#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <dsp/DawSyncHandler.h>
#include <engine/MpeInstrument.h>
#include <parameters/Parameters.h>

#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace torvane::midi
{
namespace
{
    namespace ids = parameter::ids;

    /** One routed message: its position and bytes. */
    struct Routed
    {
        int position;
        std::vector<int> bytes;
        // Lets whole vectors be compared, so a wrong order, a shifted position or an extra message
        // fails a test just as a wrong byte does.
        bool operator== (const Routed& other) const { return position == other.position && bytes == other.bytes; }
    };

    // Copies the bytes out, so a result stays valid when the next call to route refills the
    // buffer.
    std::vector<Routed> contents (const juce::MidiBuffer& buffer)
    {
        std::vector<Routed> result;
        for (const auto metadata : buffer)
            result.push_back ({ metadata.samplePosition, std::vector<int> (metadata.data, metadata.data + metadata.numBytes) });
        return result;
    }

    // The status byte holds the channel counted from 0 in its low four bits: channel 1 gives 0x90,
    // channel 4 gives 0x93.
    Routed on (int note, int velocity = 100, int position = 0, int channel = 1)
    {
        return { position, { 0x90 | (channel - 1), note, velocity } };
    }
    // The velocity here is the release velocity, which the router has to preserve while Hold keeps
    // the note-off back.
    Routed off (int note, int velocity = 0, int position = 0, int channel = 1)
    {
        return { position, { 0x80 | (channel - 1), note, velocity } };
    }

    struct LayerRouterTest : ::testing::Test, test::ParameterSetModel
    {
        synth::MpeInstrument mpe;
        // Must follow mpe, whose address it takes; parameters comes from a base class and so
        // exists before either of them.
        LayerRouter router { parameters, &mpe };
        juce::MidiBuffer input, layerA, layerB;

        void set (const juce::String& id, float realValue)
        {
            // The setter takes a normalised value from 0 to 1, hence the conversion. It notifies
            // the parameter's listeners, which a silent write would bypass.
            auto* parameter = parameters.get (id, 0);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
        }

        void setMode (Parameters::Enums::LayerMode mode) { set (ids::layers::Mode, static_cast<float> (mode)); }

        /** Routes the messages as one sub-block, each at its own position. */
        void route (const std::vector<Routed>& messages)
        {
            // Only the input is cleared here. The layer buffers are left to routeMidiBuffer, and
            // the tests that route several times depend on it dropping the previous block's
            // messages.
            input.clear();
            for (const auto& message : messages)
            {
                std::vector<juce::uint8> bytes (message.bytes.begin(), message.bytes.end());
                input.addEvent (bytes.data(), static_cast<int> (bytes.size()), message.position);
            }
            router.routeMidiBuffer (input, layerA, layerB);
        }

        float value (const juce::String& id) { return parameters.getValue (id, 0); }
    };
} // namespace

TEST_F (LayerRouterTest, SplitSendsEachNoteToOneLayerAndNoteOffsToBoth)
{
    setMode (Parameters::Enums::Split);
    // Key 59 falls to layer A and key 60 to layer B. Both note-offs reach both layers, so a layer
    // must cope with the release of a key it never received.
    route ({ on (59, 100, 1), on (60, 100, 2), off (59, 0, 3), off (60, 0, 4) });

    EXPECT_EQ (contents (layerA), (std::vector<Routed> { on (59, 100, 1), off (59, 0, 3), off (60, 0, 4) }));
    EXPECT_EQ (contents (layerB), (std::vector<Routed> { on (60, 100, 2), off (59, 0, 3), off (60, 0, 4) }));
}

TEST_F (LayerRouterTest, StackSendsEveryNoteToBothLayers)
{
    setMode (Parameters::Enums::Stack);
    // Controller 64, the sustain pedal, shows that Stack copies messages other than notes as well.
    route ({ on (64), { 5, { 0xB0, 64, 127 } } });
    EXPECT_EQ (contents (layerA), (std::vector<Routed> { on (64), { 5, { 0xB0, 64, 127 } } }));
    EXPECT_EQ (contents (layerA), contents (layerB));
}

TEST_F (LayerRouterTest, AlternateStartsAtLayerAEachTimeItIsEntered)
{
    setMode (Parameters::Enums::Stack);
    // The empty block lets the router run once in Stack, so that the switch to Alternate is a real
    // change of mode for it.
    route ({});
    setMode (Parameters::Enums::Alternate);
    route ({ on (60), on (62, 100, 1), on (64, 100, 2) });
    EXPECT_EQ (contents (layerA), (std::vector<Routed> { on (60), on (64, 100, 2) }));
    EXPECT_EQ (contents (layerB), (std::vector<Routed> { on (62, 100, 1) }));

    // Three notes have left layer B next in turn. That 65 still goes to layer A shows that the
    // turn starts over on entering Alternate, not that it merely continues.
    setMode (Parameters::Enums::LayerB);
    route ({});
    setMode (Parameters::Enums::Alternate);
    route ({ on (65), on (67, 100, 1) });
    EXPECT_EQ (contents (layerA), (std::vector<Routed> { on (65) }));
    EXPECT_EQ (contents (layerB), (std::vector<Routed> { on (67, 100, 1) }));
}

TEST_F (LayerRouterTest, HoldSustainsReleasedKeysUntilItIsSwitchedOff)
{
    set (ids::global::Hold, 1.0f);
    EXPECT_TRUE (router.isHoldOn());

    // Both releases of 60 are kept back, while its second note-on at position 4 passes. The
    // release at 5 replaces the one at 3, so velocity 90 remains instead of 70. Key 61 was never
    // pressed, so there is nothing to sustain.
    route ({ on (60), off (60, 70, 3), on (60, 100, 4), off (60, 90, 5), off (61, 10, 6) });
    EXPECT_EQ (contents (layerA), (std::vector<Routed> { on (60), on (60, 100, 4), off (61, 10, 6) }))
        << "a key not held passes its note-off on";

    set (ids::global::Hold, 0.0f);
    route ({});
    EXPECT_EQ (contents (layerA), (std::vector<Routed> { off (60, 90, 0) })) << "one note-off, with the last release velocity";
    EXPECT_TRUE (contents (layerB).empty()) << "layer B held nothing";

    // The kept release is forgotten once sent; a second block must not repeat it.
    route ({});
    EXPECT_TRUE (contents (layerA).empty());
}

// A sustained key pressed again is down once more: switching Hold off leaves it sounding until its own
// release, in either layer that holds it.
TEST_F (LayerRouterTest, ReleasingHoldSparesAKeyPressedAgain)
{
    setMode (Parameters::Enums::Stack);
    set (ids::global::Hold, 1.0f);
    // The note-on at position 2 cancels the release kept at position 1, so switching Hold off
    // finds nothing to send.
    route ({ on (60), off (60, 70, 1), on (60, 100, 2) });

    set (ids::global::Hold, 0.0f);
    route ({});
    EXPECT_TRUE (contents (layerA).empty());
    EXPECT_TRUE (contents (layerB).empty());

    // Hold is off now, so the release goes straight through with its own velocity and position.
    route ({ off (60, 50, 4) });
    EXPECT_EQ (contents (layerA), (std::vector<Routed> { off (60, 50, 4) }));
    EXPECT_EQ (contents (layerB), (std::vector<Routed> { off (60, 50, 4) }));
}

TEST_F (LayerRouterTest, TheModWheelRoundTripsThroughItsParameter)
{
    route ({ { 2, { 0xB3, 1, 100 } }, on (60, 100, 3) });
    EXPECT_FLOAT_EQ (value (ids::global::ModWheel), 0.0f) << "the audio thread leaves the parameter to the message thread";
    EXPECT_EQ (contents (layerA), (std::vector<Routed> { on (60, 100, 3) })) << "the controller itself is not passed on";

    // The router's own timer sets the parameter on the message thread.
    EXPECT_TRUE (test::MessagePump::runUntil ([this] { return value (ids::global::ModWheel) > 0.0f; }));
    EXPECT_FLOAT_EQ (value (ids::global::ModWheel), 100.0f / 127.0f);

    route ({});
    // The move came in on channel 4 (0xB3) at position 2 but leaves on channel 1 at position 0:
    // the parameter in between carries only the value.
    const std::vector<Routed> wheel { { 0, { 0xB0, 1, 100 } } };
    EXPECT_EQ (contents (layerA), wheel);
    EXPECT_EQ (contents (layerB), wheel);

    // The same value again makes no gesture and queues nothing.
    route ({ { 0, { 0xB0, 1, 100 } } });
    // Calls directly what the timer would otherwise run, so the test need not wait for the message
    // loop.
    router.handleIncomingWheelValues();
    route ({});
    EXPECT_TRUE (contents (layerA).empty());
}

TEST_F (LayerRouterTest, PitchBendCentreRoundTripsAsTheSameValue)
{
    // Pitch bend sends its low seven bits first: 0x00 and 0x40 make 0x40 * 128 = 8192, the centre.
    route ({ { 0, { 0xE0, 0x00, 0x40 } } });
    router.handleIncomingWheelValues();
    // With 16383 as the top value the centre does not land exactly on 0 but on 1 / 16383, about
    // 0.00006. The way back must still give 8192 and not 8191.
    EXPECT_FLOAT_EQ (value (ids::global::PitchBend), 8192.0f / 16383.0f * 2.0f - 1.0f);
    EXPECT_TRUE (contents (layerA).empty());

    route ({});
    EXPECT_EQ (contents (layerB), (std::vector<Routed> { { 0, { 0xE0, 0x00, 0x40 } } }));
}

TEST_F (LayerRouterTest, WithMpeOnlyTheMasterChannelBendsTheWheel)
{
    mpe.setMpeEnabled (true);

    // 0xE4 is channel 5, a member channel whose bend belongs to a single note, so it bypasses the
    // parameter and reaches the layers in the same block.
    route ({ { 0, { 0xE4, 0x00, 0x60 } } });
    router.handleIncomingWheelValues();
    EXPECT_FLOAT_EQ (value (ids::global::PitchBend), 0.0f);
    EXPECT_EQ (contents (layerA), (std::vector<Routed> { { 0, { 0xE4, 0x00, 0x60 } } }))
        << "a member channel's bend reaches the layers";
    EXPECT_EQ (contents (layerA), contents (layerB));

    route ({ { 0, { 0xE0, 0x00, 0x60 } } });
    router.handleIncomingWheelValues();
    // On the master channel 0x60 * 128 = 12288 becomes 12288 / 16383 * 2 - 1, about 0.5.
    EXPECT_GT (value (ids::global::PitchBend), 0.4f);
    EXPECT_TRUE (contents (layerA).empty());
}

// A full queue keeps 127 moves; of the moves after them only the latest survives, so the layers end on
// the wheel's final value.
TEST_F (LayerRouterTest, TheWheelQueueKeeps127MovesAndTheLatestOfTheRest)
{
    auto* wheel = parameters.get (ids::global::ModWheel, 0);
    // No block is routed between these moves, so nothing empties the queue and the last 73 find it
    // full.
    for (int i = 1; i <= 200; ++i)
        wheel->setValueNotifyingHost (static_cast<float> (i) / 200.0f);

    EXPECT_EQ (router.getNumQueuedWheelEvents(), 127);
    route ({});
    const auto routed = contents (layerA);
    ASSERT_EQ (routed.size(), 128u);
    // Index 126 is the 127th move, with the value 127 / 200: 127 * 127 / 200 = 80.6, cut to 80.
    // The one message after it carries the final move, 200 / 200, as 127.
    EXPECT_EQ (routed[126].bytes[2], (int) (127.0f * 127.0f / 200.0f));
    EXPECT_EQ (routed.back().bytes[2], 127);
    EXPECT_EQ (router.getNumQueuedWheelEvents(), 0);
    EXPECT_FLOAT_EQ (value (ids::global::ModWheel), 1.0f) << "the parameter keeps every value";

    route ({});
    EXPECT_TRUE (contents (layerA).empty());
}

// A flood of wheel messages on the audio thread allocates nothing and notifies nobody there; the message
// thread then sets each parameter, ending on the last value even past the queue's size.
TEST_F (LayerRouterTest, AWheelFloodAllocatesNothingAndEndsOnTheLastValue)
{
    struct Listener : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        int changes = 0;
    } listener;

    auto* wheel = parameters.get (ids::global::ModWheel, 0);
    auto* bend = parameters.get (ids::global::PitchBend, 0);
    wheel->addListener (&listener);
    bend->addListener (&listener);

    // The buffers get their room beforehand, so an allocation counted below would come from the
    // routing itself.
    input.ensureSize (65536);
    layerA.ensureSize (4096);
    layerB.ensureSize (4096);

    // 1500 rounds put 3000 wheel messages into one block, far more than the 127 moves kept on the
    // way to the layers.
    for (int i = 0; i < 1500; ++i)
    {
        const juce::uint8 modWheel[] = { 0xB0, 1, (juce::uint8) (i % 128) };
        const juce::uint8 pitchWheel[] = { 0xE0, (juce::uint8) (i & 0x7F), (juce::uint8) ((i * 7) % 128) };
        input.addEvent (modWheel, 3, 0);
        input.addEvent (pitchWheel, 3, 0);
    }

    {
        test::ScopedAllocationCounter counter;
        router.routeMidiBuffer (input, layerA, layerB);
        EXPECT_EQ (counter.getCount(), 0u);
    }

    // Nothing may be notified during routing; the changes appear only after the message thread's
    // turn below.
    EXPECT_EQ (listener.changes, 0);
    EXPECT_TRUE (contents (layerA).empty());

    router.handleIncomingWheelValues();
    // For i = 1499 the wheel ends on 1499 % 128 = 91. The bend ends on 125 * 128 + 91 = 16091,
    // about 0.964 in the parameter's range of -1 to 1.
    EXPECT_FLOAT_EQ (value (ids::global::ModWheel), (float) (1499 % 128) / 127.0f);
    EXPECT_FLOAT_EQ (value (ids::global::PitchBend), (float) ((1499 * 7) % 128 * 128 + (1499 & 0x7F)) / 16383.0f * 2.0f - 1.0f);
    // More than 500 changes show that the earlier moves are applied too, not just the last one.
    EXPECT_GT (listener.changes, 500);

    // The listener is local and goes before the fixture's parameters, so they must drop it here.
    wheel->removeListener (&listener);
    bend->removeListener (&listener);
}

TEST_F (LayerRouterTest, RoutingNotesAndHoldAllocatesNothing)
{
    setMode (Parameters::Enums::Stack);
    set (ids::global::Hold, 1.0f);
    layerA.ensureSize (2048);
    layerB.ensureSize (2048);
    std::vector<Routed> notes;
    for (int i = 0; i < 40; ++i)
        notes.push_back (on (30 + i, 100, i % 32));
    std::vector<Routed> releases;
    for (int i = 0; i < 40; ++i)
        releases.push_back (off (30 + i, 64, i % 32));

    input.ensureSize (4096);
    // The input is filled before the counter starts, and the count is taken before any comparison
    // can allocate, so the result covers routeMidiBuffer alone.
    auto routeCounted = [&] (const std::vector<Routed>& messages)
    {
        input.clear();
        for (const auto& message : messages)
        {
            const juce::uint8 bytes[] = { static_cast<juce::uint8> (message.bytes[0]),
                                          static_cast<juce::uint8> (message.bytes[1]),
                                          static_cast<juce::uint8> (message.bytes[2]) };
            input.addEvent (bytes, 3, message.position);
        }
        test::ScopedAllocationCounter counter;
        router.routeMidiBuffer (input, layerA, layerB);
        return counter.getCount();
    };

    EXPECT_EQ (routeCounted (notes), 0u);
    EXPECT_EQ (routeCounted (releases), 0u);
    set (ids::global::Hold, 0.0f);
    // An empty block is enough to send the 40 kept releases, and this too must do without new
    // memory.
    EXPECT_EQ (routeCounted ({}), 0u);
    EXPECT_EQ (contents (layerA).size(), 40u);
    set (ids::global::Hold, 1.0f);
    EXPECT_EQ (routeCounted (notes), 0u) << "a released Hold keeps its storage";
    EXPECT_EQ (routeCounted (releases), 0u);
}

// Note-ons without note-offs on every channel hold far more keys than the lists reserve; they stop growing
// instead of allocating on the audio thread.
TEST_F (LayerRouterTest, HeldNoteListsStayWithinTheirReserveUnderAStorm)
{
    setMode (Parameters::Enums::Stack);
    layerA.ensureSize (1 << 16);
    layerB.ensureSize (1 << 16);
    input.ensureSize (1 << 16);

    input.clear();
    // 16 channels of 128 notes make 2048 held keys. The cast selects the overload of noteOn that
    // takes the velocity as a byte; the other takes a float from 0 to 1.
    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
            input.addEvent (juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (100)), 0);

    test::ScopedAllocationCounter counter;
    router.routeMidiBuffer (input, layerA, layerB);
    EXPECT_EQ (counter.getCount(), 0u);
}
} // namespace torvane::midi
