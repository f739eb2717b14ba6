#include "support/AllocationCounter.h"
#include "support/LayerSynthHarness.h"
#include "support/MessagePump.h"
#include "support/SignalMeasure.h"
#include <constants/ParameterIds.h>

#include <dsp/Glider.h>
#include <engine/MpeInstrument.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace ids = torvane::parameter::ids;

namespace torvane::synth
{
namespace
{
    constexpr double rate = 44100.0;
    constexpr int C = 60, D = 62, E = 64, F = 65, G = 67, A = 69;

    double semitonesBetween (double frequency, double reference)
    {
        return 12.0 * std::log2 (frequency / reference);
    }

    double peakOf (const juce::AudioBuffer<float>& buffer, int start, int length)
    {
        double peak = 0.0;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            peak = std::max (peak, test::peakAbsolute (buffer.getReadPointer (channel) + start, length));

        return peak;
    }

    /** Counts every voice's notices and checks they come in a sound order. */
    struct VoiceLog : Voice::Listener
    {
        void noteOn (int voice, int, float) override
        {
            ++noteOns[static_cast<size_t> (voice)];
            outOfOrder += sounding[static_cast<size_t> (voice)] ? 1 : 0;
            sounding[static_cast<size_t> (voice)] = true;
        }

        void noteOff (int voice) override { ++noteOffs[static_cast<size_t> (voice)]; }

        void voiceStopped (int voice) override
        {
            ++stops[static_cast<size_t> (voice)];
            outOfOrder += sounding[static_cast<size_t> (voice)] ? 0 : 1;
            sounding[static_cast<size_t> (voice)] = false;
        }

        std::array<int, 10> noteOns {}, noteOffs {}, stops {};
        std::array<bool, 10> sounding {};
        int outOfOrder = 0;
    };

    struct SynthFixture : ::testing::Test
    {
        SynthFixture()
        {
            h.setPlainPatch();

            for (int i = 0; i < Synth::numVoices; ++i)
                h.voice (i).addListener (&log);
        }

        ~SynthFixture() override
        {
            for (int i = 0; i < Synth::numVoices; ++i)
                h.voice (i).removeListener (&log);
        }

        test::LayerSynthHarness h { rate };
        VoiceLog log;
    };

    //==================================================================================================
    TEST_F (SynthFixture, A4PlaysAt440HzWithinATenthOfASemitoneWithTheFilterOpen)
    {
        h.noteOn (A);
        const auto out = h.render (44100);

        const auto skip = 4410;
        const auto pitch = test::pitchByZeroCrossings (out.getReadPointer (0) + skip, out.getNumSamples() - skip, rate);
        EXPECT_NEAR (semitonesBetween (pitch, 440.0), 0.0, 0.1) << pitch << " Hz";

        // Stereo, centred.
        const auto left = test::rms (out.getReadPointer (0) + skip, 4410);
        const auto right = test::rms (out.getReadPointer (1) + skip, 4410);
        EXPECT_GT (left, 0.01);
        EXPECT_NEAR (left, right, left * 0.01);
    }

    // Each layer reads its own pan, panned hard to one side, and ignores the other layer's.
    TEST (SynthLayers, EachLayerPlaysInStereoThroughItsOwnPan)
    {
        struct Case
        {
            int layer;
            float panA;
            float panB;
            int loudChannel;
        };

        for (const auto& c : { Case { 1, -1.0f, 1.0f, 0 }, Case { 2, -1.0f, 1.0f, 1 }, Case { 2, 1.0f, -1.0f, 0 } })
        {
            test::LayerSynthHarness h { rate, c.layer };
            h.setPlainPatch();
            h.set (ids::layers::PanA, c.panA, 0);
            h.set (ids::layers::PanB, c.panB, 0);
            h.render (4410);
            h.noteOn (A);
            const auto out = h.render (8820);

            const auto loud = test::rms (out.getReadPointer (c.loudChannel) + 4410, 4410);
            const auto quiet = test::rms (out.getReadPointer (1 - c.loudChannel) + 4410, 4410);
            EXPECT_GT (loud, 0.01) << "layer " << c.layer;
            EXPECT_LT (quiet, loud * 0.001) << "layer " << c.layer;
        }
    }

    TEST_F (SynthFixture, TheGlobalTuningMovesThePitch)
    {
        h.tuning.setFrequency (432.0f);
        h.tuning.deliverPendingChange();
        h.noteOn (A);
        const auto out = h.render (22050);
        const auto pitch = test::pitchByZeroCrossings (out.getReadPointer (0) + 4410, out.getNumSamples() - 4410, rate);
        EXPECT_NEAR (semitonesBetween (pitch, 432.0), 0.0, 0.1) << pitch << " Hz";
    }

    TEST_F (SynthFixture, WithTheReleaseSwitchOffANoteOffFadesWithinSevenAndAHalfMilliseconds)
    {
        h.setPlainPatch (0.9f);
        h.set (ids::global::Release, 0.0f);
        h.noteOn (A);
        h.render (4410);
        h.noteOff (A);
        const auto out = h.render (331 + 64);
        EXPECT_EQ (h.countActiveVoices(), 0);
        EXPECT_EQ (peakOf (out, 331 + 32, 32), 0.0);
        EXPECT_EQ (log.noteOffs[0], 1);
        EXPECT_EQ (log.stops[0], 1);
    }

    TEST_F (SynthFixture, ThePitchWheelBendsByTheUpperAndLowerRanges)
    {
        struct Case
        {
            int wheel;
            float expectedSemitones;
        };

        h.set (ids::controls::PitchBendUpper, 7.0f);
        h.set (ids::controls::PitchBendLower, 12.0f);
        h.noteOn (A);
        h.render (4410);

        for (const auto& c : { Case { 16383, 7.0f * 8191.0f / 8192.0f }, Case { 0, -12.0f }, Case { 8192, 0.0f } })
        {
            h.message (juce::MidiMessage::pitchWheel (1, c.wheel));
            h.render (32);
            EXPECT_FLOAT_EQ (h.voice (0).getOscillator (0).pitchOffset, c.expectedSemitones) << c.wheel;
            EXPECT_FLOAT_EQ (h.voice (0).getOscillator (1).pitchOffset, c.expectedSemitones) << c.wheel;
        }
    }

    TEST_F (SynthFixture, GlissandoMovesInWholeSemitones)
    {
        h.set (ids::voicing::PolyMode, static_cast<float> (Parameters::Enums::Mono));
        h.set (ids::voicing::PortaGliss, 2.0f);
        h.set (ids::voicing::Glide, 0.9f);
        h.render (4410);
        h.noteOn (C);
        h.render (64);
        h.noteOn (G);

        std::set<float> pitches;

        for (int block = 0; block < 1400; ++block)
        {
            h.render (32);
            const auto p = h.voice (0).getOscillator (0).notePitch;
            const auto curve = p / 127.0f - 0.5f;
            pitches.insert (std::round ((p - 2.0f * curve * curve) * 1000.0f) / 1000.0f);
        }

        EXPECT_GT (pitches.size(), 2u);

        for (auto p : pitches)
            EXPECT_NEAR (p, std::round (p), 0.01f) << p;
    }

    //==================================================================================================
    // With five voices all in use, the oldest voice goes, unless a released note is still ringing.
    TEST_F (SynthFixture, PolyphonyFiveStealsTheOldestVoiceOrAReleasedOne)
    {
        struct Case
        {
            std::vector<int> released;
            int expectedStolen;
        };

        for (const auto& c : { Case { {}, C }, Case { { E }, E } })
        {
            test::LayerSynthHarness poly { rate };
            poly.setPlainPatch (0.8f);
            poly.set (ids::voicing::Polyphony, 5.0f);
            poly.render (64);

            for (auto note : { C, D, E, F, G })
            {
                poly.noteOn (note);
                poly.render (64);
            }

            for (auto note : c.released)
                poly.noteOff (note);

            poly.render (256);
            ASSERT_EQ (poly.countActiveVoices(), 5);

            const auto stolenVoice = poly.voicePlaying (c.expectedStolen);
            ASSERT_GE (stolenVoice, 0);

            poly.noteOn (A);
            poly.render (64);

            EXPECT_EQ (poly.voicePlaying (A), stolenVoice) << "expected the voice of note " << c.expectedStolen;
            EXPECT_EQ (poly.voicePlaying (c.expectedStolen), -1);

            for (auto note : { C, D, E, F, G })
            {
                if (note != c.expectedStolen)
                {
                    EXPECT_GE (poly.voicePlaying (note), 0) << note;
                }
            }

            for (int i = 5; i < Synth::numVoices; ++i)
                EXPECT_FALSE (poly.voice (i).isVoiceActive()) << i;
        }
    }

    TEST_F (SynthFixture, RestrikingANoteReusesItsVoiceInNormalAndTheNextVoiceInRoundRobin)
    {
        for (const auto roundRobin : { false, true })
        {
            test::LayerSynthHarness poly { rate };
            poly.setPlainPatch (0.8f);
            poly.userSettings.getTree().setProperty (UserSettings::VoiceAllocationMode, roundRobin, nullptr);
            poly.noteOn (C);
            poly.render (64);
            const auto first = poly.voicePlaying (C);
            poly.noteOn (C);
            poly.render (64);

            if (roundRobin)
            {
                EXPECT_EQ (poly.countActiveVoices(), 2);
                EXPECT_EQ (poly.voicePlaying (C), first) << "the old voice releases";
                EXPECT_TRUE (poly.voice (first + 1).isVoiceActive());
            }
            else
            {
                EXPECT_EQ (poly.countActiveVoices(), 1);
                EXPECT_EQ (poly.voicePlaying (C), first);
            }
        }
    }

    //==================================================================================================
    // Mono retriggers on every key and returns to the last key still held; Legato moves without restart.
    TEST_F (SynthFixture, MonoAndLegatoFollowTheLastKeyHeld)
    {
        struct Step
        {
            bool on;
            int note;
            int expectedNote; // last note voice 0 started; -1: voice 0 released or silent
            int expectedStarts; // note starts of voice 0 so far
        };

        struct Case
        {
            Parameters::Enums::PolyMode mode;
            std::vector<Step> steps;
        };

        const std::vector<Case> cases {
            { Parameters::Enums::Mono, { { true, C, C, 1 }, { true, E, E, 2 }, { false, E, C, 3 }, { false, C, -1, 3 } } },
            { Parameters::Enums::Mono, { { true, C, C, 1 }, { true, E, E, 2 }, { false, C, E, 2 }, { false, E, -1, 2 } } },
            { Parameters::Enums::Legato, { { true, C, C, 1 }, { true, E, E, 1 }, { false, E, C, 1 }, { false, C, -1, 1 } } },
            { Parameters::Enums::Legato, { { true, C, C, 1 }, { true, E, E, 1 }, { false, C, E, 1 }, { true, G, G, 1 } } },
        };

        for (size_t c = 0; c < cases.size(); ++c)
        {
            test::LayerSynthHarness mono { rate };
            VoiceLog monoLog;
            mono.setPlainPatch (0.5f);
            mono.set (ids::voicing::PolyMode, static_cast<float> (cases[c].mode));
            mono.voice (0).addListener (&monoLog);
            mono.render (64);
            ASSERT_EQ (mono.synth->getPolyMode(), cases[c].mode);

            for (size_t s = 0; s < cases[c].steps.size(); ++s)
            {
                const auto& step = cases[c].steps[s];

                if (step.on)
                    mono.noteOn (step.note);
                else
                    mono.noteOff (step.note);

                mono.render (64);

                const auto& v = mono.voice (0);
                const auto context = ::testing::Message() << "case " << c << " step " << s;

                if (step.expectedNote < 0)
                {
                    EXPECT_FALSE (v.isKeyDown()) << context;
                    EXPECT_EQ (monoLog.noteOffs[0], 1) << context;
                }
                else
                {
                    EXPECT_EQ (v.getLastStartedNote(), step.expectedNote) << context;
                    EXPECT_TRUE (v.isVoiceActive()) << context;
                }

                EXPECT_EQ (monoLog.noteOns[0], step.expectedStarts) << context;

                for (int i = 1; i < Synth::numVoices; ++i)
                    EXPECT_FALSE (mono.voice (i).isVoiceActive()) << context << " voice " << i;
            }

            mono.voice (0).removeListener (&monoLog);
        }
    }

    TEST_F (SynthFixture, LegatoGlidesFromTheHeldNoteAtTheGlideRate)
    {
        h.set (ids::voicing::PolyMode, static_cast<float> (Parameters::Enums::Legato));
        h.set (ids::voicing::Glide, 0.8f);
        h.render (4410); // past the parameter ramp
        h.noteOn (C);
        h.render (256);
        EXPECT_FLOAT_EQ (h.voice (0).getGlidePitch(), static_cast<float> (C)) << "the first note never glides";

        h.noteOn (G);
        h.render (64);
        const auto pitch = h.voice (0).getGlidePitch();
        EXPECT_GT (pitch, static_cast<float> (C));
        EXPECT_LT (pitch, static_cast<float> (G));
        EXPECT_FLOAT_EQ (h.voice (0).getGlideTarget(), static_cast<float> (G));

        // Rate / 12 seconds per semitone.
        const auto secondsPerOctave = Glider::m_lookupTable (127.0f * 0.8f);
        EXPECT_NEAR (h.voice (0).getGlideTime(), secondsPerOctave / 12.0f * static_cast<float> (G - C), 1.0e-4f);
        EXPECT_NEAR (pitch, static_cast<float> (C) + 64.0f / (h.voice (0).getGlideTime() * 44100.0f) * static_cast<float> (G - C),
                     0.01f);
        EXPECT_EQ (log.noteOns[0], 1) << "no restart";
    }

    // Leaving Legato mid-glide: the voice answers to the key it glided to, so releasing the keys in Poly
    // ends it whichever key it started on, and whichever order they come up in; a sustain pedal held over
    // the releases on both channels leaves nothing sounding once it is up.
    TEST_F (SynthFixture, LeavingLegatoDuringAGlideLeavesNoNoteSounding)
    {
        struct Key
        {
            int note, channel;
        };

        struct Case
        {
            int channelOfG;
            std::vector<Key> legatoUp; // released while still in Legato
            std::vector<Key> polyUp; // released after the switch to Poly
            bool pedal = false;
        };

        const std::vector<Case> cases {
            { 1, { { C, 1 } }, { { G, 1 } } }, // one channel
            { 2, { { C, 1 } }, { { G, 2 } } }, // the glide moved the voice to channel 2
            { 1, {}, { { G, 1 }, { C, 1 } } }, // both keys up in Poly, newest first
            { 1, {}, { { C, 1 }, { G, 1 } } }, // oldest first
            { 2, { { C, 1 } }, { { G, 2 } }, true }, // with the pedal held
            { 2, {}, { { G, 2 }, { C, 1 } }, true }, // with the pedal held
        };

        for (size_t c = 0; c < cases.size(); ++c)
        {
            test::LayerSynthHarness layer { rate };
            VoiceLog voices;
            layer.setPlainPatch (0.1f);
            layer.set (ids::voicing::PolyMode, static_cast<float> (Parameters::Enums::Legato));
            layer.set (ids::voicing::Glide, 0.8f);
            layer.voice (0).addListener (&voices);
            layer.render (4410);

            layer.noteOn (C);
            layer.render (256);
            layer.noteOn (G, 100, cases[c].channelOfG);
            layer.render (64);
            ASSERT_LT (layer.voice (0).getGlidePitch(), static_cast<float> (G)) << "case " << c << ": the glide runs";

            const auto pedal = [&] (int value)
            {
                for (const auto channel : { 1, 2 })
                    layer.controller (64, value, channel);
                layer.render (64);
            };

            if (cases[c].pedal)
                pedal (127);

            for (const auto& key : cases[c].legatoUp)
                layer.noteOff (key.note, key.channel);

            layer.render (64);
            layer.set (ids::voicing::PolyMode, static_cast<float> (Parameters::Enums::Poly));
            layer.render (64);
            ASSERT_EQ (layer.synth->getPolyMode(), Parameters::Enums::Poly);
            EXPECT_TRUE (layer.voice (0).isKeyDown()) << "case " << c << ": a key is still held";

            for (const auto& key : cases[c].polyUp)
            {
                layer.noteOff (key.note, key.channel);
                layer.render (64);
            }

            if (cases[c].pedal)
                pedal (0);

            EXPECT_FALSE (layer.voice (0).isKeyDown()) << "case " << c;
            layer.render (static_cast<int> (rate));
            EXPECT_EQ (layer.countActiveVoices(), 0) << "case " << c;
            EXPECT_EQ (voices.noteOns[0], voices.stops[0]) << "case " << c;
            EXPECT_LT (peakOf (layer.render (4410), 0, 4410), 1.0e-4) << "case " << c;
            layer.voice (0).removeListener (&voices);
        }
    }

    //==================================================================================================
    TEST_F (SynthFixture, UnisonAndPolyExcludeEachOther)
    {
        // The correction comes in a message of its own, outside the changed parameter's listener lock.
        h.set (ids::voicing::Unison, 1.0f);
        EXPECT_TRUE (test::MessagePump::runUntil ([this] { return h.synth->getPolyMode() == Parameters::Enums::Legato; }));
        EXPECT_EQ (static_cast<int> (h.parameters.getValue (ids::voicing::PolyMode, 1)), Parameters::Enums::Legato);
        EXPECT_TRUE (h.synth->isUnison());

        h.set (ids::voicing::PolyMode, static_cast<float> (Parameters::Enums::Poly));
        EXPECT_TRUE (test::MessagePump::runUntil ([this] { return ! h.synth->isUnison(); }));
        EXPECT_EQ (h.parameters.getValue (ids::voicing::Unison, 1), 0.0f);
        EXPECT_EQ (h.synth->getPolyMode(), Parameters::Enums::Poly);
    }

    /** A parameter listener that, on another thread, sits inside a change of its parameter (and so inside
        that parameter's listener lock) until released or two seconds have passed. */
    struct LockHolder : juce::AudioProcessorParameter::Listener, MpeInstrument::Listener
    {
        void parameterValueChanged (int, float) override { hold(); }
        void parameterGestureChanged (int, bool) override {}
        void noteAdded (juce::MPENote) override { hold(); }

        void hold()
        {
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                return;
            entered.signal();
            releasedInTime = release.wait (2000);
        }

        juce::WaitableEvent entered, release;
        std::atomic<bool> releasedInTime { false };
    };

    TEST_F (SynthFixture, ChangingPolyModeNeverWaitsForUnisonsListeners)
    {
        // Poly mode used to set unison from inside its own listener lock, and unison poly mode from inside
        // its: two changes on two threads could each hold one lock and wait for the other.
        h.set (ids::voicing::Unison, 1.0f);
        h.set (ids::voicing::PolyMode, static_cast<float> (Parameters::Enums::Legato));
        auto& unisonParameter = h.parameter (ids::voicing::Unison);
        LockHolder holder;
        unisonParameter.addListener (&holder);

        std::thread other ([&] { unisonParameter.setValueNotifyingHost (1.0f); });
        ASSERT_TRUE (holder.entered.wait (2000));
        h.set (ids::voicing::PolyMode, static_cast<float> (Parameters::Enums::Poly));
        holder.release.signal();
        other.join();
        unisonParameter.removeListener (&holder);

        EXPECT_TRUE (holder.releasedInTime);
        EXPECT_TRUE (test::MessagePump::runUntil ([this] { return ! h.synth->isUnison(); }));
    }

    TEST_F (SynthFixture, AllNotesOffNeverWaitsForTheMpeInstrument)
    {
        // Rendering takes the MPE instrument's lock and then the synthesiser's (its callbacks); all notes
        // off, with the synthesiser's lock held, used to take the MPE instrument's.
        h.noteOn (C);
        h.render (64);
        LockHolder holder;
        h.synth->getMpeInstrument().addListener (&holder);

        std::thread other ([&] { h.synth->getMpeInstrument().processNextMidiEvent (juce::MidiMessage::noteOn (1, E, 0.5f)); });
        ASSERT_TRUE (holder.entered.wait (2000));
        h.synth->allNotesOff (0, false);
        holder.release.signal();
        other.join();
        h.synth->getMpeInstrument().removeListener (&holder);
        EXPECT_TRUE (holder.releasedInTime);

        // The instrument's notes are released at the next render.
        h.render (64);
        EXPECT_EQ (h.synth->getMpeInstrument().getNumPlayingNotes(), 0);
        for (int i = 0; i < Synth::numVoices; ++i)
            EXPECT_FALSE (h.voice (i).isVoiceActive()) << i;
    }

    TEST_F (SynthFixture, UnisonStartsEveryVoiceInUseWithTheDetuneFan)
    {
        h.set (ids::voicing::Polyphony, 6.0f);
        h.set (ids::voicing::Unison, 1.0f);
        h.set (ids::voicing::PolyMode, static_cast<float> (Parameters::Enums::Legato));
        h.set (ids::voicing::Detune, 0.5f);
        h.noteOn (C);
        h.render (64);

        for (int i = 0; i < Synth::numVoices; ++i)
            EXPECT_EQ (h.voice (i).getCurrentlyPlayingNote(), i < 6 ? C : -1) << i;

        constexpr std::array<float, 6> factors { 0.0f, 0.0f, 0.25f, 0.25f, -0.41666667f, -0.41666667f };

        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR (h.voice (i).getUnisonDetuneFactor(), factors[static_cast<size_t> (i)], 1.0e-6f) << i;

        h.noteOff (C);
        h.render (22050);
        EXPECT_EQ (h.countActiveVoices(), 0);
    }

    //==================================================================================================
    TEST_F (SynthFixture, LoweringPolyphonyFromTenToFourSilencesVoicesFourToNine)
    {
        h.userSettings.getTree().setProperty (UserSettings::VoiceAllocationMode, true, nullptr);
        h.set (ids::voicing::Polyphony, 10.0f);
        h.render (64);

        for (int n = 0; n < 7; ++n)
            h.noteOn (48 + n);

        h.render (64);
        ASSERT_EQ (h.synth->getRoundRobinIndex(), 7);

        for (int n = 7; n < 10; ++n)
            h.noteOn (48 + n);

        h.render (64);
        ASSERT_EQ (h.countActiveVoices(), 10);

        h.set (ids::voicing::Polyphony, 4.0f);
        h.render (32);

        for (int i = 0; i < Synth::numVoices; ++i)
        {
            EXPECT_EQ (h.voice (i).isVoiceActive(), i < 4) << i;
        }

        EXPECT_EQ (h.synth->getPolyphony(), 4);
        EXPECT_LT (h.synth->getRoundRobinIndex(), 4);
        EXPECT_EQ (log.outOfOrder, 0);

        for (int i = 4; i < Synth::numVoices; ++i)
            EXPECT_EQ (log.stops[static_cast<size_t> (i)], 1) << i;
    }

    TEST (SynthConstruction, PlaysFiveVoicesUntilTheFirstBlock)
    {
        test::LayerSynthHarness h { rate };
        h.synth = nullptr;
        h.synth = std::make_unique<Synth> (h.parameters, h.dawSyncHandler, h.instanceSettings, h.userSettings, h.destinations,
                                           Parameters::Enums::A, h.tuning);
        EXPECT_EQ (h.synth->getPolyphony(), Synth::initialPolyphony);
        h.prepare();
        h.render (32);
        EXPECT_EQ (h.synth->getPolyphony(), static_cast<int> (h.parameters.getValue (ids::voicing::Polyphony, 1)));
    }

    //==================================================================================================
    TEST_F (SynthFixture, AllSoundOffCutsAtTheNextBlockWhileAllNotesOffKeepsTheTails)
    {
        for (const auto controllerNumber : { 120, 123 })
        {
            test::LayerSynthHarness panic { rate };
            panic.setPlainPatch (0.9f);

            for (auto note : { C, E, G })
                panic.noteOn (note);

            panic.render (4410);
            panic.controller (controllerNumber, 0);
            panic.render (32);
            const auto next = panic.render (1024);

            EXPECT_TRUE (panic.synth->getHeldNotes().empty());

            if (controllerNumber == 120)
            {
                EXPECT_EQ (panic.countActiveVoices(), 0);
                EXPECT_EQ (peakOf (next, 0, next.getNumSamples()), 0.0);
            }
            else
            {
                EXPECT_EQ (panic.countActiveVoices(), 3);
                EXPECT_GT (peakOf (next, next.getNumSamples() - 32, 32), 0.01) << "release tails";

                for (int i = 0; i < 3; ++i)
                    EXPECT_FALSE (panic.voice (i).isKeyDown());
            }
        }
    }

    // Outside MPE, polyphonic key pressure reaches only the pressed note's voice, and channel pressure
    // every voice on the channel, both as aftertouch.
    TEST_F (SynthFixture, KeyPressureReachesItsNoteAndChannelPressureTheWholeChannel)
    {
        h.noteOn (C);
        h.noteOn (G);
        h.render (64);
        const auto c = h.voicePlaying (C);
        const auto g = h.voicePlaying (G);
        ASSERT_GE (c, 0);
        ASSERT_GE (g, 0);

        h.message (juce::MidiMessage::aftertouchChange (1, G, 127));
        h.render (4410);
        EXPECT_FLOAT_EQ (h.voice (g).getExpression().aftertouch.current, 1.0f);
        EXPECT_FLOAT_EQ (h.voice (c).getExpression().aftertouch.current, 0.0f);

        h.message (juce::MidiMessage::channelPressureChange (1, 64));
        h.render (4410);
        EXPECT_NEAR (h.voice (c).getExpression().aftertouch.current, 64.0f / 127.0f, 1.0e-4f);
        EXPECT_NEAR (h.synth->getExpression().aftertouch.current, 64.0f / 127.0f, 1.0e-4f);
    }

    TEST_F (SynthFixture, ModWheelSetsTheWheelAmount)
    {
        h.controller (1, 127);
        h.render (32);
        EXPECT_FLOAT_EQ (h.synth->getWheelMod().modWheelAmount, 1.0f);
    }

    //==================================================================================================
    TEST_F (SynthFixture, PatchLoadFadesOutToExactlyZeroIn573SamplesThenInOverHalfASecond)
    {
        h.noteOn (A);
        h.render (4410);

        h.synth->prePatchChange (nullptr);
        const auto fadeOut = h.render (640);
        EXPECT_GT (peakOf (fadeOut, 540, 32), 0.0);
        EXPECT_EQ (peakOf (fadeOut, 572, 640 - 572), 0.0) << "silent from sample 573 on";
        EXPECT_EQ (h.synth->getFadeState(), Synth::FadeState::Silent);
        EXPECT_EQ (h.synth->getFadeGain(), 0.0f);

        // A layer told of the other layer's load stays silent.
        h.synth->layerPatchChanged (2);
        h.render (64);
        EXPECT_EQ (h.synth->getFadeState(), Synth::FadeState::Silent);

        h.synth->layerPatchChanged (1);
        h.noteOn (A);
        h.render (32);
        EXPECT_EQ (h.synth->getFadeState(), Synth::FadeState::FadingIn);
        h.render (22050 - 64);
        EXPECT_EQ (h.synth->getFadeState(), Synth::FadeState::FadingIn);
        h.render (64);
        EXPECT_EQ (h.synth->getFadeState(), Synth::FadeState::Idle);
        EXPECT_EQ (h.synth->getFadeGain(), 1.0f);
    }

    TEST_F (SynthFixture, ALoadOfBothCallsBeforeABlockResetsFadesOutAndOnlyThenFadesIn)
    {
        h.noteOn (A);
        h.render (4410);

        h.synth->prePatchChange (nullptr);
        h.synth->layerPatchChanged (1);
        h.render (32);
        EXPECT_EQ (h.countActiveVoices(), 0) << "reset at the start of the block";
        EXPECT_EQ (log.outOfOrder, 0);
        EXPECT_EQ (log.stops[0], 1);

        h.render (576 - 32);
        EXPECT_EQ (h.synth->getFadeState(), Synth::FadeState::Silent);
        h.render (32);
        EXPECT_EQ (h.synth->getFadeState(), Synth::FadeState::FadingIn);
    }

    TEST_F (SynthFixture, ALayerLoadedAloneResetsWithoutAnAudibleFade)
    {
        h.noteOn (A);
        h.render (4410);
        h.synth->layerPatchChanged (1);
        h.noteOn (C, 100, 1, 0);
        const auto out = h.render (64);
        EXPECT_EQ (h.synth->getFadeState(), Synth::FadeState::Idle);
        EXPECT_EQ (h.voicePlaying (A), -1);
        EXPECT_GE (h.voicePlaying (C), 0);
        EXPECT_GT (peakOf (out, 32, 32), 0.0);
    }

    //==================================================================================================
    TEST_F (SynthFixture, SoloingTheOtherLayerRampsThisOneToSilenceOverFiftyMilliseconds)
    {
        h.noteOn (A);
        h.render (4410);

        h.instanceSettings.getTree().setProperty (InstanceSettings::SoloedLayer, 2, nullptr);
        const auto soloed = h.render (2205 + 64);
        EXPECT_GT (peakOf (soloed, 1000, 32), 0.0);
        EXPECT_EQ (peakOf (soloed, 2205 + 32, 32), 0.0);
        EXPECT_TRUE (h.voice (h.voicePlaying (A)).isVoiceActive()) << "keeps rendering";

        h.instanceSettings.getTree().setProperty (InstanceSettings::SoloedLayer, 1, nullptr);
        const auto back = h.render (4410);
        EXPECT_GT (peakOf (back, 4410 - 64, 64), 0.01);
    }

    //==================================================================================================
    // A seeded storm of MIDI across the voicing modes: every started voice is stopped once, and once the
    // keys are up nothing keeps sounding.
    TEST (SynthFuzz, NoStuckNotesAfterThousandsOfRandomEvents)
    {
        test::LayerSynthHarness h { rate };
        VoiceLog log;
        h.setPlainPatch (0.3f);

        for (int i = 0; i < Synth::numVoices; ++i)
            h.voice (i).addListener (&log);

        std::mt19937 random (20261216);
        std::set<std::pair<int, int>> down;
        const auto pick = [&random] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };

        for (int event = 0; event < 4000; ++event)
        {
            const auto kind = pick (0, 99);
            const auto offset = pick (0, 31);

            if (kind < 45)
            {
                const auto channel = pick (1, 2);
                const auto note = pick (40, 80);
                h.noteOn (note, pick (1, 127), channel, offset);
                down.insert ({ channel, note });
            }
            else if (kind < 85)
            {
                if (! down.empty())
                {
                    auto it = down.begin();
                    std::advance (it, pick (0, static_cast<int> (down.size()) - 1));
                    h.noteOff (it->second, it->first, offset);
                    down.erase (it);
                }
            }
            else if (kind < 88)
            {
                h.message (juce::MidiMessage::pitchWheel (1, pick (0, 16383)), offset);
            }
            else if (kind < 90)
            {
                h.set (ids::voicing::PolyMode, static_cast<float> (pick (0, 2)));
            }
            else if (kind < 92)
            {
                h.set (ids::voicing::Unison, static_cast<float> (pick (0, 1)));
            }
            else if (kind < 94)
            {
                h.set (ids::voicing::Polyphony, static_cast<float> (pick (1, 10)));
            }
            else if (kind < 95)
            {
                h.set (ids::voicing::PortaGliss, static_cast<float> (pick (0, 3)));
            }
            else if (kind < 96)
            {
                h.userSettings.getTree().setProperty (UserSettings::VoiceAllocationMode, pick (0, 1) == 1, nullptr);
            }
            else if (kind < 97)
            {
                h.controller (pick (0, 1) == 0 ? 120 : 123, 0, 1, offset);
                down.clear();
            }

            h.render (pick (1, 3) * 32);
        }

        for (const auto& [channel, note] : down)
            h.noteOff (note, channel);

        h.render (static_cast<int> (rate * 3));

        EXPECT_EQ (h.countActiveVoices(), 0);
        EXPECT_TRUE (h.synth->getHeldNotes().empty());
        EXPECT_EQ (log.outOfOrder, 0);

        for (size_t i = 0; i < log.noteOns.size(); ++i)
            EXPECT_EQ (log.noteOns[i], log.stops[i]) << "voice " << i;

        EXPECT_GT (log.noteOns[0], 100);

        for (int i = 0; i < Synth::numVoices; ++i)
            h.voice (i).removeListener (&log);
    }

    //==================================================================================================
    /* The layer's note tracking keeps its notes in fixed storage, so once every code path has run,
       chords coming and going, wheels and bends allocate nothing at all. */
    TEST (SynthRealTime, RenderingAllocatesNothing)
    {
        test::LayerSynthHarness h { rate };
        h.setPlainPatch (0.3f);
        juce::AudioBuffer<float> block (2, 4410);

        // The first round warms every code path up; the second is measured.
        for (int round = 0; round < 2; ++round)
        {
            const test::ScopedAllocationCounter counter;

            for (int n = 0; n < 12; ++n)
            {
                h.noteOn (48 + n, 100, 1, 0);
                h.noteOn (60 + n, 100, 1, 10);
                h.noteOn (67 + n, 100, 1, 20);
                h.noteOff (48 + n, 1, 2000);
                h.noteOff (60 + n, 1, 2100);
                h.noteOff (67 + n, 1, 2200);
                h.controller (1, n * 10, 1, 100);
                h.message (juce::MidiMessage::pitchWheel (1, 1000 * n), 300);
                block.clear();
                h.renderInto (block);
            }

            if (round == 1)
            {
                EXPECT_EQ (counter.getCount(), 0u);
            }
        }
    }
} // namespace
} // namespace torvane::synth
