/*
 * Presses keys on a synth layer with its chord generator on and compares the note events reaching
 * the voices with exact expected lists. ChordLayer records each event from the harness's rendered
 * MIDI with its absolute sample position. The tests cover strummed timing, early release, panic
 * controllers, repeated keys, the top of the note range and both placements relative to the
 * arpeggiator. Several also count active voices, to see that the recorded events left no note
 * sounding.
 */
#include "support/LayerSynthHarness.h"
#include <constants/ParameterIds.h>

#include <engine/ChordGenerator.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace ids = torvane::parameter::ids;

namespace torvane::midi
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int C = 60, E = 64, G = 67;

    struct NoteEvent
    {
        juce::int64 sample;
        int note;
        bool on;

        // Lets whole event lists be compared with EXPECT_EQ, so order, time, pitch and direction
        // are all checked at once.
        bool operator== (const NoteEvent& other) const { return sample == other.sample && note == other.note && on == other.on; }
    };

    // Makes GoogleTest print failed lists in readable form, such as "on 60 @0". It has to be in
    // the same namespace as NoteEvent to be found.
    std::ostream& operator<< (std::ostream& os, const NoteEvent& e)
    {
        return os << (e.on ? "on " : "off ") << e.note << " @" << e.sample;
    }

    /** A layer with the chord generator on, recording the notes its voices receive. */
    struct ChordLayer
    {
        ChordLayer()
        {
            h.setPlainPatch();
            h.set (ids::chords::Enable, 1.0f);
            // The callback holds a pointer to this layer, so a layer must not be copied or moved
            // once built.
            h.onRenderedMidi = [this] (const juce::MidiBuffer& midi, juce::int64 start)
            {
                for (const auto metadata : midi)
                {
                    const auto m = metadata.getMessage();

                    if (m.isNoteOnOrOff())
                        events.push_back ({ start + metadata.samplePosition, m.getNoteNumber(), m.isNoteOn() });
                }
            };
        }

        std::vector<int> notesOn() const
        {
            std::vector<int> notes;

            for (const auto& e : events)
                if (e.on)
                    notes.push_back (e.note);

            return notes;
        }

        test::LayerSynthHarness h { rate };
        std::vector<NoteEvent> events;
    };

    struct ChordFixture : ::testing::Test, ChordLayer
    {
    };

    //==================================================================================================
    TEST_F (ChordFixture, AStrumSpreadsTheChordUpwardsOrDownwards)
    {
        struct Case
        {
            float strum;
            std::vector<NoteEvent> expected;
        };

        // A strum of 20 ms is 960 samples at 48 kHz and is the gap between neighbouring notes, not
        // the length of the whole chord. A negative value keeps the gap and starts from the top
        // note.
        for (const auto& c : { Case { 0.0f, { { 0, C, true }, { 0, E, true }, { 0, G, true } } },
                               Case { 20.0f, { { 0, C, true }, { 960, E, true }, { 1920, G, true } } },
                               Case { -20.0f, { { 0, G, true }, { 960, E, true }, { 1920, C, true } } } })
        {
            ChordLayer f;
            f.h.set (ids::chords::Strum, c.strum);
            f.h.noteOn (C);
            f.h.render (4800);
            EXPECT_EQ (f.events, c.expected) << "strum " << c.strum;
            EXPECT_EQ (f.h.countActiveVoices(), 3);
        }
    }

    TEST_F (ChordFixture, ReleasingDuringAStrumStopsThePlayedNotesAndCancelsTheRest)
    {
        h.set (ids::chords::Strum, 20.0f);
        h.noteOn (C);
        // The key goes up at 480, before the second note is due at 960. Only C has sounded, so
        // only C gets a note-off, and the waiting E and G must leave the queue.
        h.noteOff (C, 1, 480);
        h.render (4800);

        EXPECT_EQ (events, (std::vector<NoteEvent> { { 0, C, true }, { 480, C, false } }));
        EXPECT_EQ (h.synth->getChords().getNumPendingEvents(), 0);
    }

    // Hosts send these on stop or panic, often without the key's note-off: the strum stops there and no
    // chord note is left for a note-off that never comes.
    TEST (ChordPanic, AllNotesOffAndAllSoundOffCancelTheStrumAndEndTheChord)
    {
        for (const auto controller : { 123, 120 })
        {
            ChordLayer layer;
            layer.h.set (ids::chords::Strum, 20.0f);
            layer.h.noteOn (C);
            layer.h.controller (controller, 0, 1, 480);
            layer.h.render (4800);

            EXPECT_EQ (layer.events, (std::vector<NoteEvent> { { 0, C, true }, { 480, C, false } })) << controller;
            EXPECT_TRUE (layer.h.synth->getChords().isQuiet()) << controller;
        }
    }

    TEST_F (ChordFixture, AKeyPressedAndReleasedWithinOneBlockStillSounds)
    {
        // Both events lie in one 32-sample block, at offsets 3 and 20. Six recorded events mean
        // three note-ons and three note-offs.
        h.noteOn (C, 100, 1, 3);
        h.noteOff (C, 1, 20);
        h.render (32);

        EXPECT_EQ (notesOn(), (std::vector<int> { C, E, G }));
        EXPECT_EQ (events.size(), 6u);
    }

    TEST_F (ChordFixture, PressingASoundingKeyAgainEndsItsChordFirst)
    {
        h.noteOn (C);
        h.render (64);
        h.noteOn (C, 90, 1, 10);
        h.render (64);

        // The second press comes at 64 + 10 = 74. The old chord's note-offs must precede the new
        // note-ons at that sample, or they would end the notes just started.
        const std::vector<NoteEvent> expected { { 0, C, true },   { 0, E, true },   { 0, G, true },
                                                { 74, C, false }, { 74, E, false }, { 74, G, false },
                                                { 74, C, true },  { 74, E, true },  { 74, G, true } };
        EXPECT_EQ (events, expected);
    }

    // A wide chord on a high key: the notes that would pass 127 are left out, and the rest all end.
    TEST_F (ChordFixture, NotesAbove127AreDroppedAndEveryNoteOnGetsItsNoteOff)
    {
        h.set (ids::chords::Mode, 16.0f); // "13th": 0 4 7 10 14 17 21
        // From 115 the chord would reach 115, 119, 122, 125, 129, 132 and 136. The last three pass
        // 127 and are left out, not clamped.
        h.noteOn (115);
        h.render (64);
        h.noteOff (115);
        h.render (4800);

        EXPECT_EQ (notesOn(), (std::vector<int> { 115, 119, 122, 125 }));

        // Adds one for each note-on and takes one away for each note-off, so a pitch that does not
        // return to 0 has an unmatched event.
        std::map<int, int> balance;

        for (const auto& e : events)
            balance[e.note] += e.on ? 1 : -1;

        for (const auto& [note, count] : balance)
            EXPECT_EQ (count, 0) << note;

        EXPECT_EQ (h.countActiveVoices(), 0);
    }

    TEST_F (ChordFixture, BeforeTheArpeggiatorChordsFeedItAndAfterItFollowItsNotes)
    {
        {
            ChordLayer pre;
            pre.h.set (ids::arp::Enable, 1.0f);
            pre.h.set (ids::arp::Rate, 12.0f); // 6000 samples
            pre.h.set (ids::chords::Strum, 50.0f); // ignored: the arpeggiator does the timing
            pre.h.noteOn (C);
            // Steps start at 0, 6000, 12000 and 18000. The arpeggiator sees the chord's three
            // notes as held keys and plays them in turn, returning to C on the fourth step.
            pre.h.render (6000 * 4 - 100);
            EXPECT_EQ (pre.notesOn(), (std::vector<int> { C, E, G, C }));
        }
        {
            ChordLayer post;
            post.h.set (ids::arp::Enable, 1.0f);
            post.h.set (ids::arp::Rate, 12.0f);
            // Now the arpeggiator steps through the two pressed keys, and each step is widened to
            // a chord: C, E, G first, then E with the notes 4 and 7 semitones above it.
            post.h.set (ids::chords::Position, 1.0f);
            post.h.noteOn (C);
            post.h.noteOn (E);
            post.h.render (6000 * 2 - 100);
            EXPECT_EQ (post.notesOn(), (std::vector<int> { C, E, G, E, E + 4, E + 7 }));
        }
    }

    TEST_F (ChordFixture, SwitchingTheGeneratorOffReleasesEveryChordAndLetsNotesThrough)
    {
        h.noteOn (C);
        h.render (64);
        // The key is still down, so the chord must be ended by the switch itself and not by a
        // note-off. The later E starts at 64 + 64 = 128 and sounds as one voice.
        h.set (ids::chords::Enable, 0.0f);
        h.render (64);
        EXPECT_EQ (h.countActiveVoices(), 0);

        h.noteOn (E);
        h.render (64);
        EXPECT_EQ (events.back(), (NoteEvent { 128, E, true }));
        EXPECT_EQ (h.countActiveVoices(), 1);
    }
} // namespace
} // namespace torvane::midi
