/*
 * Plays the same MIDI into JUCE's MPE instrument, adapted by two overrides, and into
 * MpeInstrument, and demands the same behaviour from both after each message. Recorders turn the
 * listener calls into text, and Pair::agree() compares those logs, then the notes, the mode, the
 * zones and the lookups by channel and key. JUCE has to handle each event first, because its
 * recorder notes which total bends are defined and the other recorder reads that list. A fixed
 * script and seeded random streams drive the comparison. Two further tests use MpeInstrument
 * alone, for allocations and for its capacity.
 */
#include <engine/MpeInstrument.h>

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <set>

#include <random>
#include <string>
#include <vector>

namespace torvane::synth
{
namespace
{
    /** JUCE's instrument with the layer's two additions (legacy key pressure widened to 14 bits, a
        channel's pressure reset once its last key is up): what the fixed-storage instrument replaces. */
    struct JuceReference : juce::MPEInstrument
    {
        // Starts in legacy mode, so a caller that wants MPE has to switch it on.
        JuceReference()
        {
            juce::MPEZoneLayout layout;
            layout.setLowerZone (MpeInstrument::memberChannels, MpeInstrument::notePitchbendRange,
                                 MpeInstrument::masterPitchbendRange);
            setZoneLayout (layout);
            setMpeEnabled (false);
        }

        // The mode decides who receives channel pressure: in MPE only the last note played on the
        // channel, in legacy mode all the notes on it.
        void setMpeEnabled (bool on)
        {
            if (on)
            {
                juce::MPEZoneLayout layout;
                layout.setLowerZone (MpeInstrument::memberChannels, MpeInstrument::notePitchbendRange,
                                     MpeInstrument::masterPitchbendRange);
                setZoneLayout (layout);
                setPressureTrackingMode (lastNotePlayedOnChannel);
            }
            else
            {
                // The end of a juce::Range is exclusive, so 1 to 17 covers channels 1 to 16.
                enableLegacyMode (MpeInstrument::legacyPitchbendRange, juce::Range<int> (1, 17));
                setPressureTrackingMode (allNotesOnChannel);
            }
        }

        void processNextMidiEvent (const juce::MidiMessage& message) override
        {
            if (isLegacyModeEnabled() && message.isAftertouch())
            {
                // The 7-bit value goes through MpeInstrument's own widening, so the reference
                // holds the same 14-bit pressure. The return below keeps the base class from
                // applying the message a second time with its own conversion.
                polyAftertouch (message.getChannel(), message.getNoteNumber(),
                                juce::MPEValue::from14BitInt (MpeInstrument::widenPolyPressure (message.getAfterTouchValue())));
                return;
            }

            juce::MPEInstrument::processNextMidiEvent (message);
        }

        void noteOff (int channel, int note, juce::MPEValue velocity) override
        {
            // The base class goes first: the scan below must see the released key as gone or
            // merely sustained, or it would find that key still down and never reset the pressure.
            juce::MPEInstrument::noteOff (channel, note, velocity);

            if (! isLegacyModeEnabled() || channel < 1 || channel > 16)
                return;

            // The list holds the notes of all channels. A note that only a pedal keeps sounding
            // does not count as held. With keys 60 and 64 down on one channel, releasing 60 leaves
            // the pressure alone and releasing 64 resets it.
            for (int i = 0; i < getNumPlayingNotes(); ++i)
            {
                const auto playing = getNote (i);
                if (playing.midiChannel == channel
                    && (playing.keyState == juce::MPENote::keyDown || playing.keyState == juce::MPENote::keyDownAndSustained))
                    return;
            }

            // Also resets the value remembered for the channel, which the next note would
            // otherwise start with. Notes still sustained on the channel drop to zero pressure
            // too.
            pressure (channel, juce::MPEValue::minValue());
        }
    };

    /** JUCE sets a new note's total bend only for a channel in legacy mode or in an active zone; elsewhere,
        and in its empty note, the field is left uninitialised. */
    bool totalIsSet (const juce::MPEInstrument& instrument, int channel)
    {
        // Legacy mode is set up here for all 16 channels, so no channel needs a closer look.
        if (instrument.isLegacyModeEnabled())
            return true;

        const auto layout = instrument.getZoneLayout();

        // The test for an active zone is needed as well: a zone without members still has a master
        // channel, which isUsing() would accept.
        for (const auto& zone : { layout.getLowerZone(), layout.getUpperZone() })
            if (zone.isActive() && zone.isUsing (channel))
                return true;

        return false;
    }

    /** The notes JUCE started with an uninitialised total bend, by note ID, as JUCE currently holds them. */
    using UnsetTotals = std::set<juce::uint16>;

    /** The note's fields as text; the total bend only when it is known to be set. */
    std::string describe (const juce::MPENote& note, bool totalSet)
    {
        // An empty note stops here, before its undefined total bend could be read.
        if (! note.isValid())
            return "none";

        // A dash stands in for an undefined total on both sides. Printing the value would compare
        // leftover memory and make the tests fail at random.
        const auto total = totalSet ? std::to_string (note.totalPitchbendInSemitones) : std::string ("-");
        return std::to_string (note.noteID) + " ch" + std::to_string (note.midiChannel) + " n" + std::to_string (note.initialNote)
            + " v" + std::to_string (note.noteOnVelocity.as14BitInt()) + " pb" + std::to_string (note.pitchbend.as14BitInt())
            + " pr" + std::to_string (note.pressure.as14BitInt()) + " tb" + std::to_string (note.timbre.as14BitInt()) + " off"
            + std::to_string (note.noteOffVelocity.as14BitInt()) + " total" + total + " key"
            + std::to_string (static_cast<int> (note.keyState));
    }

    /** The listener calls of either instrument, in order, as text, and for each of JUCE's calls whether its
        note's total bend was set (the own instrument's call of the same index is described alike). */
    struct CallLog
    {
        std::vector<std::string> calls;
        // Points to the list owned by the Pair, with one entry per JUCE call. It stays null when
        // an OwnRecorder is used without a reference.
        std::vector<bool>* totalsSet = nullptr;
    };

    // Writes the list of defined totals that OwnRecorder reads. Each callback must push exactly
    // one entry to both vectors, or the entries after it would describe the wrong calls.
    struct JuceRecorder : juce::MPEInstrument::Listener, CallLog
    {
        const juce::MPEInstrument* instrument = nullptr;
        UnsetTotals unsetTotals;

        void add (const char* what, const juce::MPENote& note)
        {
            const auto set = unsetTotals.count (note.noteID) == 0;
            totalsSet->push_back (set);
            calls.push_back (std::string (what) + " " + describe (note, set));
        }

        void noteAdded (juce::MPENote n) override
        {
            // This has to be settled before add(), which looks the ID up. The erase matters when
            // an ID comes back: a key first struck outside any zone may be struck again after a
            // change of layout, this time with a defined total.
            if (totalIsSet (*instrument, n.midiChannel))
                unsetTotals.erase (n.noteID);
            else
                unsetTotals.insert (n.noteID);

            add ("added", n);
        }
        void notePressureChanged (juce::MPENote n) override { add ("pressure", n); }
        void notePitchbendChanged (juce::MPENote n) override { add ("bend", n); }
        void noteTimbreChanged (juce::MPENote n) override { add ("timbre", n); }
        void noteKeyStateChanged (juce::MPENote n) override { add ("key", n); }
        void noteReleased (juce::MPENote n) override { add ("released", n); }
        void zoneLayoutChanged() override
        {
            // A layout call carries no note; its entry only keeps the two vectors in step.
            totalsSet->push_back (true);
            calls.emplace_back ("layout");
        }
    };

    struct OwnRecorder : MpeInstrument::Listener, CallLog
    {
        void add (const char* what, const juce::MPENote& note)
        {
            // Taken before the push, this is the index the new call will have. If JUCE made fewer
            // calls, there is no entry to follow and the total is printed; agree() then fails on
            // the extra call anyway.
            const auto index = calls.size();
            const auto set = totalsSet == nullptr || index >= totalsSet->size() || (*totalsSet)[index];
            calls.push_back (std::string (what) + " " + describe (note, set));
        }

        void noteAdded (juce::MPENote n) override { add ("added", n); }
        void notePressureChanged (juce::MPENote n) override { add ("pressure", n); }
        void notePitchbendChanged (juce::MPENote n) override { add ("bend", n); }
        void noteTimbreChanged (juce::MPENote n) override { add ("timbre", n); }
        void noteKeyStateChanged (juce::MPENote n) override { add ("key", n); }
        void noteReleased (juce::MPENote n) override { add ("released", n); }
        void zoneLayoutChanged() override { calls.emplace_back ("layout"); }
    };

    // Holds both instruments, their recorders and the list the recorders share. Use feed() and
    // setMpeEnabled() for changes, then agree() to compare what they caused.
    struct Pair
    {
        JuceReference reference;
        MpeInstrument own;
        JuceRecorder referenceLog;
        OwnRecorder ownLog;
        std::vector<bool> totalsSet;

        Pair()
        {
            // The instrument and the list must be known before the recorder is added, since its
            // callbacks use both pointers unchecked.
            referenceLog.instrument = &reference;
            referenceLog.totalsSet = ownLog.totalsSet = &totalsSet;
            reference.addListener (&referenceLog);
            own.addListener (&ownLog);
        }

        // Members are destroyed in reverse order, so the recorder dies before the instrument it is
        // registered with. It is taken off the list while both still exist.
        ~Pair() { reference.removeListener (&referenceLog); }

        void feed (const juce::MidiMessage& message)
        {
            // JUCE first: OwnRecorder looks up the entry of the matching JUCE call while its own
            // call is being logged.
            reference.processNextMidiEvent (message);
            own.processNextMidiEvent (message);
        }

        void setMpeEnabled (bool on)
        {
            reference.setMpeEnabled (on);
            own.setMpeEnabled (on);
        }

        /** Whether JUCE set the total bend of this note of its own. */
        bool isSet (const juce::MPENote& note) const { return referenceLog.unsetTotals.count (note.noteID) == 0; }

        /** Same calls and same notes so far; the context names the message that parted them. */
        ::testing::AssertionResult agree()
        {
            // The logs are compared first, since they show the order of events and not just where
            // they ended.
            if (referenceLog.calls != ownLog.calls)
            {
                auto text = std::string ("listener calls differ:\n");
                // Runs to the end of the longer log and prints a dash where the other has no call,
                // so a missing or extra call shows up in its place.
                for (size_t i = 0; i < std::max (referenceLog.calls.size(), ownLog.calls.size()); ++i)
                    text += "  juce: " + (i < referenceLog.calls.size() ? referenceLog.calls[i] : std::string ("-"))
                        + "\n  own:  " + (i < ownLog.calls.size() ? ownLog.calls[i] : std::string ("-")) + "\n";
                return ::testing::AssertionFailure() << text;
            }

            // Equal counts are needed before the loop below may use one index for both
            // instruments.
            if (reference.getNumPlayingNotes() != own.getNumPlayingNotes())
                return ::testing::AssertionFailure()
                    << "notes: juce " << reference.getNumPlayingNotes() << ", own " << own.getNumPlayingNotes();

            // Comparing index by index also demands the same order of notes. Both descriptions ask
            // isSet() about JUCE's note, because only JUCE can leave the total undefined.
            for (int i = 0; i < own.getNumPlayingNotes(); ++i)
                if (describe (reference.getNote (i), isSet (reference.getNote (i)))
                    != describe (own.getNote (i), isSet (reference.getNote (i))))
                    return ::testing::AssertionFailure()
                        << "note " << i << ": juce " << describe (reference.getNote (i), isSet (reference.getNote (i)))
                        << ", own " << describe (own.getNote (i), isSet (reference.getNote (i)));

            if (reference.isLegacyModeEnabled() != own.isLegacyModeEnabled() || reference.getZoneLayout() != own.getZoneLayout())
                return ::testing::AssertionFailure() << "zone layout or legacy mode differs";

            for (int channel = 1; channel <= 16; ++channel)
            {
                const auto theirs =
                    describe (reference.getMostRecentNote (channel), isSet (reference.getMostRecentNote (channel)));
                const auto ours = describe (own.getMostRecentNote (channel), isSet (reference.getMostRecentNote (channel)));

                if (theirs != ours)
                    return ::testing::AssertionFailure()
                        << "most recent note of channel " << channel << " differs: juce " << theirs << ", own " << ours;

                // Steps of 7 probe 19 keys per channel, from 0 to 126, which keeps the check
                // affordable after each message. Of the random keys 58 to 66 only 63 is looked up
                // this way; the others are still compared in the loop over the playing notes.
                for (int note = 0; note < 128; note += 7)
                {
                    const auto theirNote =
                        describe (reference.getNote (channel, note), isSet (reference.getNote (channel, note)));
                    const auto ourNote = describe (own.getNote (channel, note), isSet (reference.getNote (channel, note)));

                    if (theirNote != ourNote)
                        return ::testing::AssertionFailure() << "note " << note << " on channel " << channel << " differs: juce "
                                                             << theirNote << ", own " << ourNote;
                }
            }

            // Only success clears the logs, so each call to agree() covers what happened since the
            // last one that passed. The list of totals goes with them because it is indexed by
            // call; the set of unset IDs stays, as its notes may still be sounding.
            referenceLog.calls.clear();
            ownLog.calls.clear();
            totalsSet.clear();
            return ::testing::AssertionSuccess();
        }
    };

    /** A MIDI message drawn to hit every path: notes on few channels and keys (so they collide),
        expression, pedals, resets and MPE configuration. */
    juce::MidiMessage randomMessage (std::mt19937& random)
    {
        auto pick = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); };
        // One draw in ten uses channel 16, the master channel of an upper zone; the rest share
        // channels 1 to 4. With nine keys that makes 45 combinations, so repeated and overlapping
        // notes are frequent.
        const auto channel = pick (0, 9) == 0 ? 16 : pick (1, 4);
        const auto note = pick (58, 66);

        // Of the sixteen equally likely cases three start a note and three end one, counting the
        // note-on with velocity 0, which MIDI defines as a note-off. This keeps notes from piling
        // up.
        switch (pick (0, 15))
        {
            case 0:
            case 1:
            case 2: return juce::MidiMessage::noteOn (channel, note, (juce::uint8) pick (1, 127));
            case 3:
            case 4: return juce::MidiMessage::noteOff (channel, note, (juce::uint8) pick (0, 127));
            case 5: return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 0);
            case 6: return juce::MidiMessage::pitchWheel (channel, pick (0, 16383));
            case 7: return juce::MidiMessage::channelPressureChange (channel, pick (0, 127));
            case 8: return juce::MidiMessage::aftertouchChange (channel, note, pick (0, 127));
            // Controllers 64 and 66 are the sustain and sostenuto pedals; the product gives either
            // 0 or 127, fully up or fully down.
            case 9: return juce::MidiMessage::controllerEvent (channel, pick (0, 1) == 0 ? 64 : 66, pick (0, 1) * 127);
            // JUCE reads controllers 70 and 74 as the upper seven bits of pressure and timbre, and
            // 102 and 106 in the next case as their lower seven.
            case 10: return juce::MidiMessage::controllerEvent (channel, pick (0, 1) == 0 ? 70 : 74, pick (0, 127));
            case 11: return juce::MidiMessage::controllerEvent (channel, pick (0, 1) == 0 ? 102 : 106, pick (0, 127));
            case 12:
                // All-notes-off comes up in one of 160 messages. More often it would keep cutting
                // short the tangled states the test is after. The same holds for the controller
                // reset in the next case.
                return pick (0, 9) == 0 ? juce::MidiMessage::allNotesOff (channel)
                                        : juce::MidiMessage::controllerEvent (channel, 1, pick (0, 127));
            case 13:
                return pick (0, 9) == 0 ? juce::MidiMessage::controllerEvent (channel, 121, 0)
                                        : juce::MidiMessage::controllerEvent (channel, 7, pick (0, 127));
            case 14:
                // RPN 0 (bend range) and RPN 6 (MPE zone) on a master channel, data entry after.
                return juce::MidiMessage::controllerEvent (pick (0, 1) == 0 ? 1 : 16, pick (0, 1) == 0 ? 100 : 101,
                                                           pick (0, 1) == 0 ? 0 : 6);
            // Data entry for whichever parameter the case above has selected so far. For the MPE
            // zone the value is the number of member channels, and 0 switches the zone off.
            default: return juce::MidiMessage::controllerEvent (pick (0, 1) == 0 ? 1 : 16, 6, pick (0, 15));
        }
    }

    TEST (MpeInstrument, ScriptedPlayingMatchesJuce)
    {
        for (const auto mpe : { false, true })
        {
            SCOPED_TRACE (mpe ? "MPE" : "legacy");
            Pair pair;
            pair.setMpeEnabled (mpe);
            ASSERT_TRUE (pair.agree());

            // Pedal and all-notes-off messages go to channel 1 as well as to the channel being
            // played. In legacy mode JUCE applies them per channel, in MPE per zone and only from
            // the master channel, so each mode needs its own copy to reach the notes.
            const juce::MidiMessage script[] = {
                juce::MidiMessage::channelPressureChange (2, 90), // before the note: its starting pressure
                juce::MidiMessage::pitchWheel (2, 12000),
                juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100),
                juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90), // joins a played channel: neutral start
                juce::MidiMessage::pitchWheel (2, 4000),
                juce::MidiMessage::channelPressureChange (2, 70),
                juce::MidiMessage::controllerEvent (2, 106, 5),
                juce::MidiMessage::controllerEvent (2, 74, 100),
                juce::MidiMessage::aftertouchChange (2, 60, 100),
                juce::MidiMessage::pitchWheel (1, 1000), // the master channel in MPE
                juce::MidiMessage::controllerEvent (1, 64, 127),
                juce::MidiMessage::controllerEvent (2, 64, 127),
                juce::MidiMessage::noteOff (2, 60, (juce::uint8) 30),
                juce::MidiMessage::noteOn (2, 64, (juce::uint8) 80), // retriggered key
                juce::MidiMessage::noteOff (2, 64, (juce::uint8) 20),
                juce::MidiMessage::controllerEvent (1, 64, 0),
                juce::MidiMessage::controllerEvent (2, 64, 0),
                juce::MidiMessage::noteOn (3, 50, (juce::uint8) 60),
                juce::MidiMessage::controllerEvent (3, 66, 127),
                juce::MidiMessage::noteOff (3, 50, (juce::uint8) 60),
                juce::MidiMessage::controllerEvent (3, 66, 0),
                juce::MidiMessage::noteOn (4, 70, (juce::uint8) 60),
                juce::MidiMessage::allNotesOff (4),
                juce::MidiMessage::allNotesOff (1),
            };

            for (const auto& message : script)
            {
                // Comparing after each message lets a failure name the message that caused it.
                pair.feed (message);
                ASSERT_TRUE (pair.agree()) << message.getDescription();
            }

            pair.setMpeEnabled (! mpe);
            EXPECT_TRUE (pair.agree());
        }
    }

    TEST (MpeInstrument, SeededRandomMidiMatchesJuce)
    {
        // Odd seeds begin in legacy mode, even ones in MPE. Each seed gets a fresh Pair, so no
        // notes or logs carry over.
        for (const auto seed : { 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u })
        {
            SCOPED_TRACE ("seed " + std::to_string (seed));
            // A seed repeats its stream with the same standard library;
            // std::uniform_int_distribution may draw other values in another one.
            std::mt19937 random (seed);
            Pair pair;
            pair.setMpeEnabled (seed % 2 == 0);

            for (int i = 0; i < 3000; ++i)
            {
                // Switches at 699, 1399, 2099 and 2799, in the middle of whatever is sounding.
                // Passing the current legacy flag turns the mode over.
                if (i % 700 == 699)
                {
                    pair.setMpeEnabled (pair.own.isLegacyModeEnabled());
                    ASSERT_TRUE (pair.agree()) << "mode switch at " << i;
                }

                const auto message = randomMessage (random);
                pair.feed (message);
                ASSERT_TRUE (pair.agree()) << i << ": " << message.getDescription();
            }

            // The notes left over are released on both sides, JUCE first as in feed(), so the
            // closing calls are compared too.
            pair.reference.releaseAllNotes();
            pair.own.releaseAllNotes();
            EXPECT_TRUE (pair.agree());
        }
    }

    TEST (MpeInstrument, ChordsComingAndGoingNeverAllocate)
    {
        for (const auto mpe : { false, true })
        {
            MpeInstrument instrument;
            // Never added as a listener: the strings it builds would allocate and spoil the count.
            OwnRecorder unused;
            instrument.setMpeEnabled (mpe);
            // Starts after construction and the mode switch, so only the playing is counted.
            test::ScopedAllocationCounter counter;

            for (int round = 0; round < 50; ++round)
            {
                // Every third key on 16 channels makes 43 x 16 = 688 note-ons before the first
                // release. Fifty rounds would also reveal storage that grows only after repeated
                // use.
                for (int channel = 1; channel <= 16; ++channel)
                    for (int note = 0; note < 128; note += 3)
                        instrument.processNextMidiEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100));

                instrument.processNextMidiEvent (juce::MidiMessage::pitchWheel (2, round * 100));
                instrument.processNextMidiEvent (juce::MidiMessage::channelPressureChange (1, round));

                for (int channel = 1; channel <= 16; ++channel)
                    for (int note = 0; note < 128; note += 3)
                        instrument.processNextMidiEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0));
            }

            EXPECT_EQ (counter.getCount(), 0u) << (mpe ? "MPE" : "legacy");
        }
    }

    TEST (MpeInstrument, EveryKeyOfEveryChannelFitsAndListenersStayUnique)
    {
        MpeInstrument instrument;
        OwnRecorder log;
        instrument.addListener (&log);
        // Adding the same listener again must have no effect. If it were kept twice, each note
        // would be logged twice and the count of calls below would double.
        instrument.addListener (&log);

        // Strikes 16 x 128 = 2048 different keys and releases none, so all of them need room at
        // once.
        for (int channel = 1; channel <= 16; ++channel)
            for (int note = 0; note < 128; ++note)
                instrument.noteOn (channel, note, juce::MPEValue::from7BitInt (100));

        EXPECT_EQ (instrument.getNumPlayingNotes(), MpeInstrument::maximumNotes);
        EXPECT_EQ (log.calls.size(), static_cast<size_t> (MpeInstrument::maximumNotes));

        // One removal must be enough despite the two additions. The release that follows may
        // therefore add nothing to the log, whose size is checked again at the end.
        instrument.removeListener (&log);
        instrument.releaseAllNotes();
        EXPECT_EQ (instrument.getNumPlayingNotes(), 0);
        EXPECT_EQ (log.calls.size(), static_cast<size_t> (MpeInstrument::maximumNotes));
    }
} // namespace
} // namespace torvane::synth
