/*
 * Checks how a keyboard state queues notes played by hand and merges them into a MIDI block, and
 * how notes already in a block update the held keys. Tests play notes at chosen times, call merge,
 * then compare the block's raw bytes and the listener's recorded calls. The block is not cleared
 * between merges, so a test that merges again clears it first when it wants to see just the new
 * events. The last test drops the fixture and runs a playing thread against a merging one.
 */
#include <KV_Shared_Lib/midi/KV_MidiKeyboardState.h>

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
/** Plays notes at chosen millisecond times instead of the clock's. */
struct TimedKeyboardState : kelvra::MidiKeyboardState
{
    using kelvra::MidiKeyboardState::noteOffAt;
    using kelvra::MidiKeyboardState::noteOnAt;
};

// One MIDI message flattened to its sample position and up to three raw bytes, so that whole
// blocks can be compared with a single EXPECT_EQ.
struct Event
{
    int position;
    juce::uint8 status, data1, data2;
    bool operator== (const Event& other) const
    {
        return position == other.position && status == other.status && data1 == other.data1 && data2 == other.data2;
    }
};

std::ostream& operator<< (std::ostream& os, const Event& e)
{
    // The status is printed in hex so that 0x91 reads as a note-on for channel 2. std::dec then
    // restores decimal for the data bytes, and the casts keep the bytes from printing as
    // characters.
    return os << "{" << e.position << ": " << std::hex << static_cast<int> (e.status) << " " << std::dec
              << static_cast<int> (e.data1) << " " << static_cast<int> (e.data2) << "}";
}

std::vector<Event> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Event> events;
    // Messages shorter than three bytes get zeros for the missing data. Longer ones, such as
    // sysex, are cut to their first three bytes, so equality here does not cover their whole
    // content.
    for (const auto m : buffer)
        events.push_back ({ m.samplePosition, m.data[0], m.numBytes > 1 ? m.data[1] : juce::uint8 {},
                            m.numBytes > 2 ? m.data[2] : juce::uint8 {} });
    return events;
}

struct Call
{
    bool on;
    int channel, note;
    float velocity;
};

// Keeps the callbacks in the order they arrive, with on set to true for a note-on and false for a
// note-off.
struct RecordingListener : kelvra::MidiKeyboardState::Listener
{
    std::vector<Call> calls;
    void handleNoteOn (kelvra::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        calls.push_back ({ true, channel, note, velocity });
    }
    void handleNoteOff (kelvra::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        calls.push_back ({ false, channel, note, velocity });
    }
};

struct KeyboardFixture : ::testing::Test
{
    TimedKeyboardState state;
    RecordingListener listener;
    juce::MidiBuffer block;

    void SetUp() override { state.addListener (&listener); }
    // The listener is destroyed before the state, because members die in reverse order of
    // declaration. Removing it here keeps the state from holding a dangling pointer in between.
    void TearDown() override { state.removeListener (&listener); }

    std::vector<Event> merge (int startSample, int numSamples)
    {
        // The final true asks for the queued notes to be merged into the block next to the events
        // already there.
        state.processNextMidiBuffer (block, startSample, numSamples, true);
        return eventsOf (block);
    }
};

TEST_F (KeyboardFixture, HeldNoteIsQueuedAgainButNotStartedAgain)
{
    state.noteOnAt (1, 60, 1.0f, 1000);
    state.noteOnAt (1, 60, 0.5f, 1000);

    EXPECT_TRUE (state.isNoteOn (1, 60));
    ASSERT_EQ (listener.calls.size(), 1u) << "the listeners hear the note once";
    EXPECT_EQ (listener.calls[0].velocity, 1.0f);

    // Both presses carry the same time, so both land on sample 0. Velocity 0.5 is 63.5 of 127 and
    // comes out as 64.
    EXPECT_EQ (merge (0, 64), (std::vector<Event> { { 0, 0x90, 60, 127 }, { 0, 0x90, 60, 64 } }));
}

TEST_F (KeyboardFixture, NoteOffOfANoteNotHeldQueuesNothing)
{
    state.noteOffAt (1, 60, 0.0f, 1000);
    state.noteOnAt (2, 60, 0.8f, 1000);
    state.noteOffAt (1, 60, 0.0f, 1001); // held on channel 2 only
    EXPECT_EQ (listener.calls.size(), 1u);

    state.noteOffAt (2, 60, 0.3f, 1002);
    EXPECT_FALSE (state.isNoteOn (2, 60));
    ASSERT_EQ (listener.calls.size(), 2u);
    EXPECT_FALSE (listener.calls[1].on);

    // Velocity 0.8 is 101.6 of 127, sent as 102. The events at 1000 and 1002 ms span three
    // milliseconds counted inclusively, so three samples give one sample per millisecond and
    // positions 0 and 2. The release carries velocity 0 although 0.3 was passed in.
    EXPECT_EQ (merge (0, 3), (std::vector<Event> { { 0, 0x91, 60, 102 }, { 2, 0x81, 60, 0 } }));
}

TEST_F (KeyboardFixture, QueuedNotesAreSpreadOverTheBlockByTheirTiming)
{
    state.noteOnAt (1, 60, 1.0f, 5000);
    state.noteOnAt (1, 62, 1.0f, 5010);
    state.noteOnAt (1, 64, 1.0f, 5020);

    // The times cover 21 ms counted inclusively (5000 to 5020), so each millisecond is 512 / 21 =
    // 24.38 samples. The offsets of 10 and 20 ms become 243.8 and 487.6, rounded to 244 and 488.
    // Counting the last millisecond keeps the latest event inside the block.
    const auto events = merge (0, 512);
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].position, 0);
    EXPECT_EQ (events[1].position, 244);
    EXPECT_EQ (events[2].position, 488);

    // The queue was taken: the next block merges nothing.
    block.clear();
    EXPECT_TRUE (merge (0, 512).empty());
}

TEST_F (KeyboardFixture, SingleQueuedEventLandsAtTheStartSample)
{
    state.noteOnAt (3, 40, 1.0f, 77);
    // A lone event is its own time origin, so its offset is 0 and just the start sample, 100,
    // remains.
    EXPECT_EQ (merge (100, 32), (std::vector<Event> { { 100, 0x92, 40, 127 } }));
}

TEST_F (KeyboardFixture, DropsQueuedEventsOlderThanHalfASecondBeforeTheLatest)
{
    state.noteOnAt (1, 50, 1.0f, 1000);
    state.noteOnAt (1, 51, 1.0f, 1100);
    state.noteOnAt (1, 52, 1.0f, 1600); // 1100 is exactly 500 ms older: kept

    // The note at 1000 is 600 ms older than the latest and is dropped. The two that are left span
    // 501 ms inclusively, which matches the 501 samples.
    const auto events = merge (0, 501);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].data1, 51);
    EXPECT_EQ (events[1].data1, 52);
    EXPECT_TRUE (state.isNoteOn (1, 50)) << "dropping the message does not release the key";
}

TEST_F (KeyboardFixture, IncomingNotesUpdateTheStateAndStayInTheBuffer)
{
    block.addEvent (juce::MidiMessage::noteOn (2, 61, static_cast<juce::uint8> (100)), 3);
    block.addEvent (juce::MidiMessage::noteOn (1, 61, static_cast<juce::uint8> (90)), 4);
    block.addEvent (juce::MidiMessage::noteOn (2, 61, static_cast<juce::uint8> (0)), 9); // a note-off in disguise
    block.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 10);
    // Snapshot taken before the merge. Nothing is queued, so the block must come back identical,
    // controller message included.
    const auto incoming = eventsOf (block);

    EXPECT_EQ (merge (0, 16), incoming);
    EXPECT_FALSE (state.isNoteOn (2, 61));
    EXPECT_TRUE (state.isNoteOn (1, 61));
    // The first argument is a bit mask with channel 1 in the lowest bit, so 0b10 asks about
    // channel 2.
    EXPECT_TRUE (state.isNoteOnForChannels (0b01, 61));
    EXPECT_FALSE (state.isNoteOnForChannels (0b10, 61));

    // Two note-ons and the zero-velocity note-on treated as a release make three calls. The
    // controller message makes none.
    ASSERT_EQ (listener.calls.size(), 3u);
    EXPECT_NEAR (listener.calls[0].velocity, 100.0f / 127.0f, 1.0e-6f);
    EXPECT_FALSE (listener.calls[2].on);
    EXPECT_EQ (listener.calls[2].velocity, 0.0f);
}

TEST_F (KeyboardFixture, AllNotesOffReleasesOnlyItsChannel)
{
    state.noteOnAt (1, 60, 1.0f, 0);
    state.noteOnAt (2, 60, 1.0f, 0);
    state.noteOnAt (2, 72, 1.0f, 0);
    block.addEvent (juce::MidiMessage::allNotesOff (2), 0);
    merge (0, 32);

    EXPECT_TRUE (state.isNoteOn (1, 60));
    EXPECT_FALSE (state.isNoteOn (2, 60));
    EXPECT_FALSE (state.isNoteOn (2, 72));
    // Three note-ons plus one note-off for each of the two keys held on channel 2.
    EXPECT_EQ (listener.calls.size(), 5u);
}

TEST_F (KeyboardFixture, ChannelsOutsideTheRangeUseTheNearestChannel)
{
    state.noteOnAt (0, 60, 1.0f, 0);
    state.noteOnAt (17, 61, 1.0f, 0);
    EXPECT_TRUE (state.isNoteOn (1, 60));
    EXPECT_TRUE (state.isNoteOn (16, 61));

    // The matching note-offs are found again, so no note is left hanging in the engine.
    state.noteOffAt (0, 60, 0.0f, 1);
    // Channel 0 is taken as 1 and channel 17 as 16, on release as on press. If only the press were
    // clamped, the release would find no held key and queue nothing.
    state.noteOffAt (17, 61, 0.0f, 1);

    EXPECT_EQ (merge (0, 2),
               (std::vector<Event> { { 0, 0x90, 60, 127 }, { 0, 0x9F, 61, 127 }, { 1, 0x80, 60, 0 }, { 1, 0x8F, 61, 0 } }));

    // Notes outside 0 to 127 do nothing.
    state.noteOnAt (1, 128, 1.0f, 2);
    state.noteOnAt (1, -1, 1.0f, 2);
    block.clear();
    EXPECT_TRUE (merge (0, 2).empty());
}

TEST_F (KeyboardFixture, EmptyBlockKeepsTheQueueForTheNextBlock)
{
    // A release played just before a zero-length block must still reach the engine.
    state.noteOnAt (1, 60, 1.0f, 0);
    state.noteOffAt (1, 60, 0.0f, 10);
    // A block without samples has no position to place an event at, so the queue has to survive
    // it.
    EXPECT_TRUE (merge (0, 0).empty());
    EXPECT_EQ (merge (0, 32).size(), 2u);
}

TEST_F (KeyboardFixture, MergeWithReservedStorageDoesNotAllocate)
{
    block.ensureSize (4096);
    const juce::uint8 sysex[] = { 0xF0, 0x7D, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7 };
    block.addEvent (sysex, static_cast<int> (sizeof (sysex)), 0);
    block.addEvent (juce::MidiMessage::noteOn (1, 30, static_cast<juce::uint8> (90)), 1);
    state.noteOnAt (1, 60, 1.0f, 0);
    state.noteOnAt (1, 64, 1.0f, 5);
    // The merge reports the incoming note 30 to the listener, whose push_back could otherwise grow
    // the vector and be counted as an allocation of the merge.
    listener.calls.reserve (16);

    // Counting starts after the setup, and the count is read before eventsOf, which allocates a
    // vector of its own.
    torvane::test::ScopedAllocationCounter allocations;
    state.processNextMidiBuffer (block, 0, 256, true);
    EXPECT_EQ (allocations.getCount(), 0u);
    EXPECT_EQ (eventsOf (block).size(), 4u);
    EXPECT_TRUE (state.isNoteOn (1, 30));
}

TEST (MidiKeyboardState, NotesPlayedWhileBlocksRunAreAllMergedOnce)
{
    // The message thread plays while the audio thread merges; every message arrives exactly once.
    kelvra::MidiKeyboardState state;
    constexpr int notesPlayed = 3000;
    std::atomic<bool> done { false };
    // Plain integers suffice: the audio thread alone writes them, and they are read after join.
    int noteOns = 0, noteOffs = 0;

    std::thread audio (
        [&]
        {
            juce::MidiBuffer block;
            block.ensureSize (1 << 16);
            while (! done.load())
            {
                block.clear();
                state.processNextMidiBuffer (block, 0, 64, true);
                for (const auto m : block)
                    (m.data[0] & 0xF0) == 0x90 ? ++noteOns : ++noteOffs;
            }
            // One more merge after the loop has seen done. The flag is set after the last noteOff,
            // so this pass picks up whatever was queued after the previous merge.
            block.clear();
            state.processNextMidiBuffer (block, 0, 64, true);
            for (const auto m : block)
                (m.data[0] & 0xF0) == 0x90 ? ++noteOns : ++noteOffs;
        });

    for (int i = 0; i < notesPlayed; ++i)
    {
        // The remainder keeps the note within 0 to 127, since others are ignored. Each key is
        // released before it is pressed again, so each noteOff finds a held note and queues a
        // message.
        state.noteOn (1, i % 128, 0.7f);
        state.noteOff (1, i % 128, 0.0f);
    }
    done = true;
    audio.join();

    EXPECT_EQ (noteOns, notesPlayed);
    EXPECT_EQ (noteOffs, notesPlayed);
}
} // namespace
