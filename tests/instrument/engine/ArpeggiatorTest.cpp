/*
 * Plays held keys through a whole synth layer with its arpeggiator on and compares the notes that
 * reach the voices, by sample position and pitch. ArpLayer sets up the patch, hooks the harness's
 * rendered MIDI and stores each note event with its time; the tests set parameters, press keys,
 * render a number of samples and read the stored list. Tests that change a smoothed parameter and
 * need exact results call settle first, which lets ramps finish and moves time zero. The last test
 * drives the arpeggiator directly, without a layer.
 */
#include "support/LayerSynthHarness.h"
#include <constants/ParameterIds.h>

#include <KV_Shared_Lib/dsp/KV_Random.h>
#include <engine/Arpeggiator.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace ids = torvane::parameter::ids;

namespace torvane::midi
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int C = 60, E = 64, G = 67;
    // Position of "1/16" in the rate parameter's list. At 120 BPM a quarter note is 24000 samples
    // at 48 kHz, so a sixteenth step is 6000, the unit behind most of the expected times here.
    constexpr float sixteenth = 12.0f; // "1/16"

    // The time is counted from the layer's origin, not from the start of a block.
    struct NoteEvent
    {
        juce::int64 sample;
        int note;
        bool on;
    };

    /** A layer with the arpeggiator on, recording the notes its voices receive. */
    struct ArpLayer
    {
        ArpLayer()
        {
            h.setPlainPatch();
            h.set (ids::arp::Enable, 1.0f);
            h.set (ids::arp::Rate, sixteenth);
            h.set (ids::arp::GateLength, 0.5f);
            // The callback keeps a pointer to this layer, so the object must stay where it was
            // built: a copied or moved layer would still record into the old one.
            h.onRenderedMidi = [this] (const juce::MidiBuffer& midi, juce::int64 start)
            {
                for (const auto metadata : midi)
                {
                    const auto m = metadata.getMessage();

                    if (m.isNoteOnOrOff())
                        events.push_back ({ start + metadata.samplePosition - origin, m.getNoteNumber(), m.isNoteOn() });
                }
            };
        }

        /** Lets the float parameters finish their ramps; times count from the end of it. */
        void settle()
        {
            h.render (4800);
            // Events already stored keep their old times, so this belongs before the first key is
            // pressed.
            origin = h.rendered;
        }

        std::vector<NoteEvent> ons() const
        {
            std::vector<NoteEvent> result;

            for (const auto& e : events)
                if (e.on)
                    result.push_back (e);

            return result;
        }

        std::vector<int> notesPlayed() const
        {
            std::vector<int> notes;

            for (const auto& e : ons())
                notes.push_back (e.note);

            return notes;
        }

        void hold (std::initializer_list<int> keys)
        {
            for (const auto key : keys)
                h.noteOn (key);
        }

        test::LayerSynthHarness h { rate };
        std::vector<NoteEvent> events;
        juce::int64 origin = 0;
    };

    // Inheriting from ArpLayer gives each test a fresh layer whose members can be used directly.
    // Tests that loop over several cases build their own layer per case instead.
    struct ArpFixture : ::testing::Test, ArpLayer
    {
    };

    //==================================================================================================
    TEST_F (ArpFixture, SixteenthsAt120BpmStep6000SamplesWithHalfLengthGates)
    {
        hold ({ C });
        // Steps fall on 0, 6000, 12000, 18000 and 24000. The one due at 30000 is just past the
        // rendered range, hence five notes.
        h.render (30000);

        const auto on = ons();
        ASSERT_EQ (on.size(), 5u);

        for (size_t i = 0; i < on.size(); ++i)
            EXPECT_EQ (on[i].sample, static_cast<juce::int64> (i) * 6000);

        for (const auto& e : events)
            EXPECT_TRUE (e.on || e.sample % 6000 == 3000) << e.sample;
    }

    TEST_F (ArpFixture, AHostTempoChangeMovesTheNextSteps)
    {
        hold ({ C });
        h.render (6000);
        // The step at 6000 was already due when the tempo halves, so it stays. Its own length is
        // then 12000 samples, which puts the following note at 18000.
        h.dawSyncHandler.processHostTempo (60.0);
        h.render (30000);

        const auto on = ons();
        ASSERT_GE (on.size(), 3u);
        EXPECT_EQ (on[1].sample, 6000);
        EXPECT_EQ (on[2].sample, 18000);
    }

    TEST_F (ArpFixture, ModesOctavesAndPatternsOrderTheNotes)
    {
        struct Case
        {
            const char* name;
            int mode;
            int octave;
            int pattern;
            std::vector<int> keys;
            std::vector<int> expected;
        };

        // Up/Down does not repeat the end notes, so three keys make a cycle of four: C, E, G, E.
        // For the clamped case, 120 + 12 and 120 + 24 both exceed the MIDI range and become 127,
        // yet each still takes its step.
        const std::vector<Case> cases {
            { "Up", 0, 0, 1, { G, C, E }, { C, E, G, C, E, G } },
            { "Down", 1, 0, 1, { C, E, G }, { G, E, C, G, E, C } },
            { "Up/Down", 2, 0, 1, { C, E, G }, { C, E, G, E, C, E, G, E } },
            { "Up/Down one key", 2, 0, 1, { E }, { E, E, E } },
            { "Assign keeps the press order", 4, 0, 1, { G, C, E }, { G, C, E, G } },
            { "three octaves", 0, 2, 1, { C, E }, { C, E, C + 12, E + 12, C + 24, E + 24, C } },
            { "an octave below", 0, -1, 1, { C, E }, { C, E, C - 12, E - 12, C } },
            { "a note above 127 is clamped", 0, 2, 1, { 120 }, { 120, 127, 127, 120 } },
        };

        for (const auto& c : cases)
        {
            // A new layer per case, so neither held keys nor the place in the cycle carries over.
            ArpLayer f;
            f.h.set (ids::arp::Mode, static_cast<float> (c.mode));
            f.h.set (ids::arp::Octave, static_cast<float> (c.octave));

            for (const auto key : c.keys)
                f.h.noteOn (key);

            // Stops 100 samples short of the next step, so exactly as many steps play as there are
            // expected notes: six notes render 35900 samples, and the last starts at 30000.
            f.h.render (6000 * static_cast<int> (c.expected.size()) - 100);
            EXPECT_EQ (f.notesPlayed(), c.expected) << c.name;
        }
    }

    TEST_F (ArpFixture, APatternRestSkipsTheStepButTheOrderStillAdvances)
    {
        h.set (ids::arp::Pattern, 3.0f); // 1 0 0
        hold ({ C, E });
        // Seven steps fit, numbered 0 to 6, and the pattern sounds 0, 3 and 6. Counted over two
        // alternating keys, those steps land on C, E and C.
        h.render (6000 * 7 - 100);

        const auto on = ons();
        ASSERT_EQ (on.size(), 3u);
        EXPECT_EQ (on[0].sample, 0);
        EXPECT_EQ (on[1].sample, 18000);
        EXPECT_EQ (on[2].sample, 36000);
        EXPECT_EQ (notesPlayed(), (std::vector<int> { C, E, C }));
    }

    TEST_F (ArpFixture, ChanceZeroPlaysNothing)
    {
        h.set (ids::arp::Chance, 0.0f);
        // The chance must have reached zero before a key is pressed; during its ramp a step could
        // still play.
        settle();
        hold ({ C, E });
        h.render (60000);
        EXPECT_TRUE (events.empty());
        EXPECT_EQ (h.countActiveVoices(), 0);
    }

    TEST_F (ArpFixture, RandomModeOnlyPlaysHeldKeys)
    {
        // A fixed seed makes the run repeatable. The set comparison demands that no other note
        // plays and that all three keys turn up within 200 steps.
        kelvra::random::setSeed (7);
        h.set (ids::arp::Mode, 3.0f);
        h.set (ids::arp::Rate, 15.0f); // "1/32", 3000 samples
        hold ({ C, E, G });
        h.render (3000 * 200);

        std::set<int> played;

        for (const auto note : notesPlayed())
            played.insert (note);

        EXPECT_EQ (played, (std::set<int> { C, E, G }));
    }

    TEST_F (ArpFixture, SwingDelaysEverySecondStepAndShortensItsGate)
    {
        // Half swing delays the odd steps by half a step, 3000 samples: 6000 becomes 9000 and
        // 18000 becomes 21000, while the even steps stay in place.
        h.set (ids::arp::Swing, 0.5f);
        settle();
        hold ({ C });
        h.render (24000);

        std::vector<juce::int64> onTimes, offTimes;

        for (const auto& e : events)
            (e.on ? onTimes : offTimes).push_back (e.sample);

        EXPECT_EQ (onTimes, (std::vector<juce::int64> { 0, 9000, 12000, 21000 }));
        // Gates of 3000 on straight steps and (6000 - 3000) x 0.5 = 1500 on swung ones.
        EXPECT_EQ (offTimes, (std::vector<juce::int64> { 3000, 10500, 15000, 22500 }));
    }

    TEST_F (ArpFixture, GateLengthSetsTheNoteLength)
    {
        for (const auto gate : { 0.1f, 1.0f })
        {
            ArpLayer f;
            f.h.set (ids::arp::GateLength, gate);
            f.settle();
            f.h.noteOn (C);
            // Gates of 0.1 and 1.0 end the note after 600 and 6000 samples. At full length the
            // note-off falls on the same sample as the next note-on and must come before it, since
            // the second event has to be an off.
            f.h.render (6000 * 2 - 1);

            ASSERT_FALSE (f.events.empty());
            ASSERT_FALSE (f.events[1].on);
            EXPECT_EQ (f.events[1].sample, static_cast<juce::int64> (6000 * gate));
        }
    }

    TEST_F (ArpFixture, ReleasingTheLastKeyEndsTheNoteAtTheStartOfItsBlockAndRestartsTheCycle)
    {
        hold ({ C, E });
        // At 6640 the second step's note, E, is still sounding, as its gate runs to 9000. The keys
        // go up at offset 5 of the next block, but the expected note-off is at that block's first
        // sample.
        h.render (6000 + 640);
        h.noteOff (C, 1, 5);
        h.noteOff (E, 1, 5);
        h.render (32);

        ASSERT_FALSE (events.back().on);
        EXPECT_EQ (events.back().note, E);
        EXPECT_EQ (events.back().sample, 6000 + 640);

        h.noteOn (G);
        h.noteOn (E);
        h.render (32);
        EXPECT_EQ (events.back().note, E); // step 0 of a fresh cycle: the lowest key
        EXPECT_EQ (events.back().sample, 6000 + 640 + 32);
    }

    TEST_F (ArpFixture, SwitchingOffReleasesTheKeysAndLetsNotesThrough)
    {
        hold ({ C });
        h.render (1000);
        // C is still held when the arpeggiator goes off. Its key has to be forgotten, and the
        // later G must pass straight through at 2000, the first sample of the third block.
        h.set (ids::arp::Enable, 0.0f);
        h.render (1000);
        h.noteOn (G);
        h.render (32);

        EXPECT_TRUE (h.synth->getArp().getState().heldKeys.empty());
        ASSERT_GE (events.size(), 2u);
        EXPECT_EQ (events.back().note, G);
        EXPECT_TRUE (events.back().on);
        EXPECT_EQ (events.back().sample, 2000);
    }

    // Hosts send these on stop or panic, often without the note-offs of the keys: the arpeggio ends with
    // them instead of running on for ever.
    TEST (ArpPanic, AllNotesOffAndAllSoundOffEndTheArpeggio)
    {
        // 123 is the MIDI controller for all notes off and 120 the one for all sound off.
        for (const auto controller : { 123, 120 })
        {
            ArpLayer layer;
            layer.settle();
            layer.hold ({ C, E });
            layer.h.render (6000 + 640);
            layer.h.controller (controller, 0, 1, 5);
            // Long enough for four more steps, so an arpeggio that kept running would show
            // note-ons after 6000.
            layer.h.render (24000);

            EXPECT_TRUE (layer.h.synth->getArp().getState().heldKeys.empty()) << controller;
            ASSERT_FALSE (layer.events.empty());
            EXPECT_LE (layer.ons().back().sample, 6000) << controller;
            EXPECT_FALSE (layer.events.back().on) << controller;
        }
    }

    // A rate faster than a sample (a tiny sample rate at the top tempo) steps once per sample rather
    // than never leaving the block.
    TEST (ArpExtremes, AStepLastsAtLeastOneSample)
    {
        test::ParameterSetModel model;
        Arp arp { model.parameters, model.dawSyncHandler, 1 };
        model.parameters.get (ids::arp::Enable, 1)->setValueNotifyingHost (1.0f);
        model.parameters.get (ids::arp::Rate, 1)->setValueNotifyingHost (1.0f);
        model.parameters.getChangeQueue().drain (32);
        model.dawSyncHandler.processHostTempo (dsp::DawSyncHandler::MaxTempo);
        arp.prepare (100.0, 32);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, C, static_cast<juce::uint8> (100)), 0);
        arp.renderNextBlock (midi, 32);

        // At 100 samples per second the chosen step would be shorter than a sample. With the
        // one-sample minimum, a block of 32 samples holds 32 note-ons.
        EXPECT_EQ (arp.getNoteOnLog().count, 32);
    }
} // namespace
} // namespace torvane::midi
