/*
 * Plays keys through a whole layer and checks that notes made by the arpeggiator or the chord
 * generator follow the expression of the key that caused them, and that no voice keeps sounding
 * once the keys are up. GeneratedLayer sets up one route through the two generators; its tests
 * press a key, render until the generated note sounds, send expression messages and read the voice
 * found by note number. The fuzz test drives the harness with seeded random events and balances
 * voice starts against stops. Messages are followed by a render before their effect is read.
 */
#include "support/LayerSynthHarness.h"
#include <constants/ParameterIds.h>

#include <KV_Shared_Lib/dsp/KV_Random.h>
#include <engine/MpeInstrument.h>

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace ids = torvane::parameter::ids;

namespace torvane::synth
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int C = 60, E = 64;
    // A beat at 120 bpm lasts 60 / 120 = 0.5 s, which is 24000 samples at 48000 Hz; the value has
    // to change together with rate.
    constexpr int quarterStep = 24000; // "1/4" at 120 bpm
    constexpr float quarter = 6.0f;

    /** A layer whose arpeggiator plays its second note (not the key) from sample 24000 on. */
    struct GeneratedLayer
    {
        enum Route
        {
            arpOctaveUp,
            chordThroughArp,
            arpThroughChord
        };

        explicit GeneratedLayer (Route route, bool mpe)
        {
            h.setPlainPatch();
            h.set (ids::arp::Enable, 1.0f);
            h.set (ids::arp::Rate, quarter);
            h.set (ids::arp::GateLength, 1.0f);
            // Full depth to the filter cutoff lets the MPE test check the expression at a
            // modulation destination too, not just at the voice's inputs.
            h.set (ids::modulation::AftertouchTimbreDestinationAmounts::FilterCutoff, 1.0f);

            if (route == arpOctaveUp)
                h.set (ids::arp::Octave, 1.0f);

            if (route != arpOctaveUp)
                h.set (ids::chords::Enable, 1.0f);

            // Position 1 puts the chord generator behind the arpeggiator, so each step sounds as a
            // whole chord. The chordThroughArp route leaves the position as the plain patch has
            // it.
            if (route == arpThroughChord)
                h.set (ids::chords::Position, 1.0f);

            // The setting is written to the tree first, as updateMpeMode then applies it; 4800
            // samples (0.1 s) pass before a test sends its first note.
            h.instanceSettings.getTree().setProperty (InstanceSettings::EnableMpe, mpe, nullptr);
            h.synth->updateMpeMode();
            h.render (4800);
        }

        test::LayerSynthHarness h { rate };
    };

    // The generated note sounds on a voice of its own; the key's expression reaches that voice whether the
    // arpeggiator transposed it or it came out of a chord before or after the arpeggiator.
    TEST (GeneratedNoteExpression, MpeBendPressureAndTimbreOfTheKeyReachGeneratedNotes)
    {
        struct Case
        {
            GeneratedLayer::Route route;
            int generatedNote;
        };

        // One octave up turns key 60 into 72; the chord routes look for 64, four semitones above
        // the key.
        for (const auto& c : { Case { GeneratedLayer::arpOctaveUp, C + 12 }, Case { GeneratedLayer::chordThroughArp, E },
                               Case { GeneratedLayer::arpThroughChord, E } })
        {
            GeneratedLayer layer { c.route, true };
            auto& h = layer.h;
            const auto channel = 2;
            // With the chord behind the arpeggiator, E starts on the first step, so 24000 * 0 + 64
            // samples are enough. On the other routes the generated note is the second step and
            // needs 24000 * 1 + 64.
            const auto steps = c.route == GeneratedLayer::arpThroughChord ? 1 : 2;

            h.noteOn (C, 100, channel);
            h.render (quarterStep * (steps - 1) + 64);
            ASSERT_GE (h.voicePlaying (c.generatedNote), 0) << c.route;

            h.message (juce::MidiMessage::pitchWheel (channel, 8192 + 2048)); // a quarter of 48 semitones up
            h.message (juce::MidiMessage::channelPressureChange (channel, 100));
            // Controller 74 carries timbre in MPE; its top value 127 is expected below as a target
            // of 1.
            h.controller (74, 127, channel);
            // 64 + 4800 samples stay well inside the 24000-sample step, so the generated note is
            // still playing when its voice is looked up again.
            h.render (4800);

            auto& voice = h.voice (h.voicePlaying (c.generatedNote));
            EXPECT_NEAR (voice.mpeNoteBend, 12.0f, 0.01f) << c.route;
            EXPECT_NEAR (voice.getExpression().pressureInput, 100.0f / 127.0f, 0.01f) << c.route;
            EXPECT_NEAR (voice.getExpression().timbre.target, 1.0f, 0.01f) << c.route;
            EXPECT_GT (voice.getExpression().amount (ModDestination::FilterCutoff), 0.9f) << c.route;
        }
    }

    TEST (GeneratedNoteExpression, LegacyKeyPressureReachesTheKeysGeneratedNotesOnly)
    {
        GeneratedLayer layer { GeneratedLayer::arpOctaveUp, false };
        auto& h = layer.h;
        // With the arpeggiator's octave back at 0, note 72 can only come from the chord generator,
        // which position 1 makes sound on the first step.
        h.set (ids::arp::Octave, 0.0f);
        h.set (ids::chords::Enable, 1.0f);
        h.set (ids::chords::Mode, 17.0f); // "Octave": the key and the key + 12
        h.set (ids::chords::Position, 1.0f);
        h.set (ids::polymod::FiltEnvAmount, 0.0f);
        h.render (64);

        h.noteOn (C);
        h.render (64);
        const auto generated = h.voicePlaying (C + 12);
        ASSERT_GE (generated, 0);

        // Polyphonic aftertouch is addressed by note number. It names the pressed key 60, so it
        // reaches the voice of 72 only if the layer remembers which key generated that note.
        h.message (juce::MidiMessage::aftertouchChange (1, C, 127));
        h.message (juce::MidiMessage::aftertouchChange (1, E, 127)); // no such key
        h.render (64);

        EXPECT_NEAR (h.voice (generated).getExpression().aftertouch.target, 1.0f, 0.001f);
    }

    //==================================================================================================
    struct CountingListener : Voice::Listener
    {
        void noteOn (int voice, int, float) override { ++starts[static_cast<size_t> (voice)]; }
        // Releases are not counted: a note has ended only when its voice stops, so a voice left
        // ringing shows up as more starts than stops.
        void noteOff (int) override {}
        void voiceStopped (int voice) override { ++stops[static_cast<size_t> (voice)]; }

        std::array<int, Synth::numVoices> starts {}, stops {};
    };

    // Keys, the arpeggiator, the chord generator and their switches at random: once every key is up,
    // every started voice has stopped and nothing is left held anywhere.
    TEST (GeneratedNoteFuzz, SwitchingGeneratorsWhileNotesSoundLeavesNoNoteStuck)
    {
        test::LayerSynthHarness h { rate };
        h.setPlainPatch (0.2f);
        CountingListener counts;

        for (int i = 0; i < Synth::numVoices; ++i)
            h.voice (i).addListener (&counts);

        // The library's generator and the test's own both start from 16, so repeated runs of a
        // build go through the same events.
        kelvra::random::setSeed (16);
        std::mt19937 random (16);
        const auto pick = [&random] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };
        // Pairs of channel and note. Pressing a key that is already down adds no second entry, so
        // it gets one note-off for several note-ons.
        std::set<std::pair<int, int>> down;
        h.set (ids::arp::Rate, 15.0f); // "1/32": a step every 3000 samples

        for (int round = 0; round < 30; ++round)
        {
            for (int event = 0; event < 100; ++event)
            {
                // Of 100 equally likely values, 40 press a key, 38 release one and 22 change a
                // generator setting, so the switches mostly fall while keys are down.
                const auto kind = pick (0, 99);
                // At most 31, while the render that follows covers at least 32 samples, so the
                // event always falls inside it.
                const auto offset = pick (0, 31);

                if (kind < 40)
                {
                    const auto channel = pick (1, 2);
                    const auto note = pick (24, 127);
                    h.noteOn (note, pick (1, 127), channel, offset);
                    down.insert ({ channel, note });
                }
                else if (kind < 78)
                {
                    if (! down.empty())
                    {
                        auto it = down.begin();
                        // The index runs up to size - 1, so the check for an empty set must come
                        // first. A set has no random access, hence the walk from its beginning.
                        std::advance (it, pick (0, static_cast<int> (down.size()) - 1));
                        h.noteOff (it->second, it->first, offset);
                        down.erase (it);
                    }
                }
                else if (kind < 82)
                    h.set (ids::arp::Enable, static_cast<float> (pick (0, 1)));
                else if (kind < 86)
                    h.set (ids::chords::Enable, static_cast<float> (pick (0, 1)));
                else if (kind < 89)
                    h.set (ids::chords::Position, static_cast<float> (pick (0, 1)));
                else if (kind < 91)
                    h.set (ids::chords::Mode, static_cast<float> (pick (0, 17)));
                else if (kind < 93)
                    h.set (ids::chords::Strum, static_cast<float> (pick (-100, 100)));
                else if (kind < 95)
                    h.set (ids::arp::Mode, static_cast<float> (pick (0, 4)));
                else if (kind < 96)
                    h.set (ids::arp::Octave, static_cast<float> (pick (-2, 2)));
                else if (kind < 97)
                    h.set (ids::arp::Pattern, static_cast<float> (pick (1, 25)));
                else
                    h.set (ids::arp::Swing, static_cast<float> (pick (0, 10)) / 10.0f);

                h.render (pick (1, 40) * 32);
            }

            for (const auto& [channel, note] : down)
                h.noteOff (note, channel);

            down.clear();
            // One second without new events lets releases and delayed chord notes run out before
            // the checks, which demand that the voices, held keys, pending events and sounding
            // chords are all gone.
            h.render (static_cast<int> (rate));

            ASSERT_EQ (h.countActiveVoices(), 0) << "round " << round;
            ASSERT_TRUE (h.synth->getHeldNotes().empty());
            ASSERT_TRUE (h.synth->getArp().getState().heldKeys.empty());
            ASSERT_EQ (h.synth->getChords().getNumPendingEvents(), 0);

            for (int key = 0; key < midi::Chords::numKeys; ++key)
                ASSERT_EQ (h.synth->getChords().getSoundingChord (key).count, 0) << "round " << round << ", key " << key;
        }

        for (size_t i = 0; i < counts.starts.size(); ++i)
            EXPECT_EQ (counts.starts[i], counts.stops[i]) << "voice " << i;

        // Without this the comparison above would also pass if nothing had ever sounded, as 0
        // starts equal 0 stops.
        EXPECT_GT (counts.starts[0], 100);

        // The counter is destroyed before the harness, so the voices must let go of it first.
        for (int i = 0; i < Synth::numVoices; ++i)
            h.voice (i).removeListener (&counts);
    }
} // namespace
} // namespace torvane::synth
