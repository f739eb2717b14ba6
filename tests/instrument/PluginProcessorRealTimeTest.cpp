// The processor under real-time conditions: any parameter value keeps the output finite and within
// headroom, a block allocates nothing with every feature playing, and the message thread may change
// things while blocks render.

#include "support/AllocationCounter.h"
#include "support/InstrumentPlayer.h"
#include "support/SignalMeasure.h"
#include <constants/ParameterIds.h>

#include <engine/GlobalTuningProvider.h>
#include <parameters/XmodParameters.h>
#include <xmod/Xadsr.h>
#include <xmod/Xlfo.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace ids = torvane::parameter::ids;

namespace torvane
{
namespace
{
    constexpr int blockSize = test::InstrumentPlayer::blockSize;
    constexpr float peakCeiling = 3.981f; // +12 dBFS
    /* Unison stacks a layer's ten voices on one note, nearly in phase and with no level compensation,
       so its ceiling is ten times higher: what must not happen is a runaway, not a loud stack. */
    constexpr float unisonVoices = 10.0f;

    /** Peak and finiteness over several blocks, by the check every DSP unit's output must pass. */
    struct Level
    {
        // A new Level counts as finite with a peak of 0, so one that measured nothing passes
        // isSafe.
        double peak = 0.0;
        bool finite = true;

        // Adds one block to the running result. finite latches: after the first bad block it stays
        // false. It is kept apart from peak because std::max (peak, NaN) returns the old peak, so
        // a NaN would not show there.
        void measure (const juce::AudioBuffer<float>& buffer)
        {
            finite = finite && test::allFinite (buffer);
            peak = std::max (peak, test::peakOf (buffer));
        }

        ::testing::AssertionResult isSafe (float ceiling = peakCeiling) const
        {
            // The comparison is strict, so a peak equal to the ceiling fails.
            if (finite && peak < ceiling)
                return ::testing::AssertionSuccess();

            return ::testing::AssertionFailure() << (finite ? "" : "not finite, ") << "peak " << peak;
        }
    };

    /** Plays a spread of keys at full velocity, held, with the wheels moved. */
    void startNotes (test::InstrumentPlayer& player)
    {
        // Eight keys an octave apart, 24 to 108, queued at sample 0 with no note-off, so they are
        // still down when the caller renders. The wheel moves follow at samples 10 and 20; nothing
        // sounds until the next block is processed.
        for (int note = 24; note <= 108; note += 12)
            player.noteOn (note, 1, 0, 127);
        // 16383 is the top of the 14-bit pitch wheel range.
        player.message (juce::MidiMessage::pitchWheel (1, 16383), 10);
        player.controller (1, 127, 20);
    }

    // Accumulates into the caller's Level without resetting it, so several calls can share one
    // verdict.
    void render (test::InstrumentPlayer& player, int numBlocks, Level& level)
    {
        for (int i = 0; i < numBlocks; ++i)
            level.measure (player.renderBlock());
    }

    // Hands out the processor's own list by reference, so the processor must outlive it.
    const juce::Array<juce::AudioProcessorParameter*>& everyParameter (PluginProcessor& processor)
    {
        return processor.getParameters();
    }

    // True when either layer has unison on. getValue is normalised, so a switch reads as on above
    // 0.5.
    bool isUnisonOn (PluginProcessor& processor)
    {
        for (const auto layer : { 1, 2 })
            if (processor.parameters.get (ids::voicing::Unison, layer)->getValue() > 0.5f)
                return true;

        return false;
    }

    // Reads the parameters as they stand now, so call it after they are set. With unison on in
    // either layer the ceiling is 10 * 3.981 = 39.81, otherwise 3.981.
    float ceilingFor (PluginProcessor& processor)
    {
        return isUnisonOn (processor) ? unisonVoices * peakCeiling : peakCeiling;
    }

    // Three rates, two extremes and unison off or on make twelve runs, each with a new player, so
    // no tail or voice carries over from one run to the next.
    TEST (PluginProcessorRealTime, EveryParameterAtItsExtremesKeepsTheOutputFiniteAndWithinHeadroom)
    {
        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
            for (const auto extreme : { 0.0f, 1.0f })
                for (const auto unison : { false, true })
                {
                    test::InstrumentPlayer player { rate };

                    for (auto* parameter : everyParameter (*player.instrument))
                        parameter->setValueNotifyingHost (extreme);

                    // Must come after the loop above, which has just moved the unison switches to
                    // the extreme too. Setting them here separates unison from the other
                    // parameters, so that each extreme is tried with and without it.
                    for (const auto layer : { 1, 2 })
                        player.instrument->parameters.get (ids::voicing::Unison, layer)
                            ->setValueNotifyingHost (unison ? 1.0f : 0.0f);

                    startNotes (player);
                    Level level;
                    // About one second of audio, rounded down to whole blocks.
                    render (player, static_cast<int> (rate / blockSize), level);
                    EXPECT_TRUE (level.isSafe (ceilingFor (*player.instrument)))
                        << rate << " Hz, every parameter at " << (extreme > 0.5f ? "maximum" : "minimum") << ", unison "
                        << unison;
                }
    }

    // One player per rate lives through its thousand draws, so voices and effect tails from one
    // parameter set run on into the next. This exercises the jumps between sets as well as the
    // sets themselves.
    TEST (PluginProcessorRealTime, SeededRandomParameterSetsKeepTheOutputFiniteAndWithinHeadroom)
    {
        constexpr int draws = 1000;
        constexpr int samplesPerDraw = 2 * blockSize;

        for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            test::InstrumentPlayer player { rate };
            auto& parameters = everyParameter (*player.instrument);
            // Seeding with the rate gives each rate its own sequence, the same on each run, so a
            // reported draw can be reached again.
            std::mt19937 random (static_cast<unsigned> (rate));
            std::uniform_real_distribution<float> unit (0.0f, 1.0f);
            // Hosts pass any block size, up to past the announced one.
            std::uniform_int_distribution<int> hostBlock (1, 4096);
            // Allocated once at the largest size hostBlock can give; the setSize calls below pass
            // true for avoidReallocating and so reuse this memory.
            juce::AudioBuffer<float> buffer (2, 4096);

            for (int draw = 0; draw < draws; ++draw)
            {
                for (auto* parameter : parameters)
                    parameter->setValueNotifyingHost (unit (random));

                // Fresh notes every few draws; the others keep sounding through the change.
                if (draw % 8 == 0)
                    startNotes (player);

                // Starts afresh for each draw, so a failure belongs to the draw named in the
                // message and not to an earlier one.
                Level level;
                // Even draws use the announced size and odd draws a random one. Fresh notes come
                // on multiples of 8, which are even, so the events startNotes puts at samples 10
                // and 20 meet a block of the announced size.
                const auto size = draw % 2 == 0 ? blockSize : hostBlock (random);
                // Each draw renders samplesPerDraw samples whatever the size. A size of blockSize
                // takes two passes, a size of 1 takes samplesPerDraw passes, and a size above
                // samplesPerDraw takes one pass, cut short by the std::min below.
                for (int done = 0; done < samplesPerDraw; done += size)
                {
                    buffer.setSize (2, std::min (size, samplesPerDraw - done), false, false, true);
                    player.instrument->processBlock (buffer, player.midi);
                    level.measure (buffer);
                }
                // ASSERT ends the test at the first bad draw, since a non-finite state could spoil
                // the draws after it.
                ASSERT_TRUE (level.isSafe (ceilingFor (*player.instrument)))
                    << rate << " Hz, draw " << draw << ", blocks of " << size;
            }
        }
    }

    /** Both layers, both slots, delay and reverb, X-Mod, arpeggiator and chords, MPE expression and
        floods of wheel moves, for ten seconds of blocks: nothing allocates once the first block ran. */
    TEST (PluginProcessorRealTime, TenSecondsWithEveryFeatureOnAllocateNothingAfterTheFirstBlock)
    {
        constexpr double rate = 48000.0;
        test::InstrumentPlayer player { rate };
        auto& parameters = player.instrument->parameters;

        // Takes a value in the parameter's own units. A layered id is set on both layers; any
        // other id is looked up once, through layer 1.
        auto set = [&] (const juce::String& id, float value)
        {
            const std::vector<juce::RangedAudioParameter*> targets = parameters.isLayeredParamId (id)
                ? std::vector<juce::RangedAudioParameter*> { parameters.get (id, 1), parameters.get (id, 2) }
                : std::vector<juce::RangedAudioParameter*> { parameters.get (id, 1) };
            for (auto* parameter : targets)
            {
                // A missing id fails the test but returns from this lambda alone, so the caller
                // goes on to the next id. This also requires the lambda to return void.
                ASSERT_NE (parameter, nullptr) << id;
                // setValueNotifyingHost expects 0 to 1, so a plain value such as 10 for
                // ControlsPoly has to be converted first.
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            }
        };

        for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> { { "LayerMode", 2.0f },
                                                                                              { "ControlsPoly", 10.0f },
                                                                                              { "FilterResonance", 0.8f },
                                                                                              { "FxSlot1", 1.0f },
                                                                                              { "FxSlot2", 3.0f },
                                                                                              { "FxSlot1EnableA", 1.0f },
                                                                                              { "FxSlot1EnableB", 1.0f },
                                                                                              { "FxSlot2EnableA", 1.0f },
                                                                                              { "FxSlot2EnableB", 1.0f },
                                                                                              { "FxDelayEnableA", 1.0f },
                                                                                              { "FxDelayEnableB", 1.0f },
                                                                                              { "FxReverbEnableA", 1.0f },
                                                                                              { "FxReverbEnableB", 1.0f },
                                                                                              { "ArpEnable", 1.0f },
                                                                                              { "ChordsEnable", 1.0f },
                                                                                              { "ControlsUnison", 1.0f } })
            set (id, value);

        for (const auto* id :
             { "FilterCutoff", "FilterResonance", "Osc1PulseWidth", "Osc2Fine", "LayerVolume", "MixerOsc1Level" })
        {
            // Each of the six targets gets an LFO and an envelope amount of 0.6, so both kinds of
            // modulation act on the same parameter at once.
            set (XmodParameters::getXlfoParamId (id, xmod::Xlfo::Amount), 0.6f);
            set (XmodParameters::getXadsrParamId (id, xmod::Xadsr::Amount), 0.6f);
        }

        // MPE on: notes on member channels with their own bend, pressure and timbre.
        player.instrument->instanceSettings.getTree().setProperty (InstanceSettings::EnableMpe, true, nullptr);

        // Queues one block's MIDI, renders it and returns that block's level. Positions run up to
        // 500, so blockSize must be larger for the events to fall inside the block. Notes and
        // channels derive from the block number alone, which lets a later call work out what an
        // earlier one started.
        auto playBlock = [&] (int block)
        {
            auto& midi = player.midi;
            // Member channels cycle through 2 to 15, leaving channel 1 to the master messages
            // below.
            const auto channel = 2 + block % 14;
            // Steps of 7 within 60 keys, 36 to 95. As 7 and 60 share no factor, a key comes back
            // only after 60 blocks. Block 9 gives 63 % 60 = 3, so key 39 on channel 11.
            const auto note = 36 + (block * 7) % 60;

            // Velocity runs from 40 to 119 and so never reaches 0, which would mean note-off.
            midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (40 + block % 80)), 0);
            midi.addEvent (juce::MidiMessage::pitchWheel (channel, (block * 997) % 16384), 50);
            midi.addEvent (juce::MidiMessage::channelPressureChange (channel, block % 128), 60);
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, 74, (block * 3) % 128), 70);

            // A flood of wheel moves on the master channel, more than the wheel queue holds.
            for (int i = 0; i < 200; ++i)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, (block + i) % 128), 100 + i);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 131) % 16384), 400);
            // Controller 64 goes down on even blocks and up on odd ones.
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 2 == 0 ? 127 : 0), 450);

            // Releases the note of four blocks ago by repeating its formulas: block 4 lifts key 36
            // on channel 2, started by block 0. From then on five keys are down until sample 500
            // and four after it. Changing the channel or note formula above means changing it here
            // too.
            if (block >= 4)
                midi.addEvent (juce::MidiMessage::noteOff (2 + (block - 4) % 14, 36 + ((block - 4) * 7) % 60, (juce::uint8) 64),
                               500);

            Level level;
            render (player, 1, level);
            return level;
        };

        // Runs before any counter exists, so first-use allocations are not counted; the level it
        // returns is dropped.
        playBlock (0);

        const auto numBlocks = static_cast<int> (10.0 * rate / blockSize);
        std::size_t allocations = 0;
        Level level;

        // On each 50th block four parameters jump to a normalised (block % 7) / 7: block 50 gives
        // 1/7, block 350 gives 0.
        for (int block = 1; block < numBlocks; ++block)
        {
            // A patch-like change between blocks: a handful of parameters jump, as a load sets them.
            if (block % 50 == 0)
                for (const auto* id : { "FilterCutoff", "AmplifierRelease", "Osc2Freq", "LfoFrequency" })
                    set (id, parameters.get (id, 1)->convertFrom0to1 (static_cast<float> (block % 7) / 7.0f));

            // Created after the parameter jump, whose strings may allocate on the message side. It
            // covers the queuing of MIDI as well as the rendering, so both must manage without new
            // memory.
            test::ScopedAllocationCounter counter;
            const auto blockLevel = playBlock (block);
            allocations += counter.getCount();
            level.finite = level.finite && blockLevel.finite;
            level.peak = std::max (level.peak, blockLevel.peak);
        }

        EXPECT_EQ (allocations, 0u);
        // Uses the default ceiling of 3.981, without the unison factor.
        EXPECT_TRUE (level.isSafe());
        // The blocks went through both layers' ladders in shared passes too.
        EXPECT_GT (player.instrument->getLayerLadders().getPassesTogether(), 0);
    }

    //==================================================================================================
    /** The message thread tunes, registers tuning listeners, plays the on-screen keyboard, moves
        parameters and both wheels while an audio thread renders: run under ThreadSanitizer. */
    TEST (PluginProcessorConcurrency, MessageThreadChangesWhileBlocksRender)
    {
        test::InstrumentPlayer player { 48000.0 };
        auto& processor = *player.instrument;
        std::atomic<bool> done { false };

        std::thread audio (
            [&]
            {
                // The buffer and MIDI belong to this thread. player.midi is left alone, so what
                // the two threads share is the processor and the done flag.
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;
                // Reserves room up front so that adding the few events of a block need not grow
                // the buffer.
                midi.ensureSize (1024);

                for (int block = 0; block < 200; ++block)
                {
                    // Without this the events of earlier blocks could be played again.
                    midi.clear();
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 24, (juce::uint8) 100), 0);
                    // Lifts the key started twelve blocks earlier: block 0 starts 48 and block 12
                    // releases it. The first twelve blocks therefore release keys this thread has
                    // not yet started.
                    midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (block + 12) % 24, (juce::uint8) 0), 100);
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 200);
                    processor.processBlock (buffer, midi);
                }

                done = true;
            });

        auto* modWheel = processor.parameters.get (ids::global::ModWheel, 1);
        auto* pitchBend = processor.parameters.get (ids::global::PitchBend, 1);
        auto* cutoff = processor.parameters.get (ids::filter::Cutoff, 1);
        ASSERT_NE (modWheel, nullptr);
        ASSERT_NE (pitchBend, nullptr);
        ASSERT_NE (cutoff, nullptr);

        GlobalTuningProvider::Listener listener;
        int step = 0;

        // Runs for as long as the audio thread has blocks left, so the number of steps depends on
        // timing.
        while (! done)
        {
            const auto x = static_cast<float> (step % 100) / 100.0f;
            // x climbs from 0 to 0.99 over 100 steps and starts again, moving the tuning between
            // 435 and 444.9 Hz.
            processor.globalTuningProvider.setFrequency (435.0f + 10.0f * x);

            // Even steps add the listener and odd steps remove it, so the listener list keeps
            // changing while blocks render.
            if (step % 2 == 0)
                processor.globalTuningProvider.addListener (&listener);
            else
                processor.globalTuningProvider.removeListener (&listener);

            // Keys 60 to 71, each released six steps after it starts: step 0 presses 60 and step 6
            // releases it. The range overlaps the audio thread's 48 to 71 on the same channel, so
            // both threads work on the same keys.
            processor.keyboardState.noteOn (1, 60 + step % 12, 0.8f);
            processor.keyboardState.noteOff (1, 60 + (step + 6) % 12, 0.0f);
            // The audio thread is sending controller 1 at the same time, so the wheel is moved
            // from both sides.
            modWheel->setValueNotifyingHost (x);
            pitchBend->setValueNotifyingHost (1.0f - x);
            cutoff->setValueNotifyingHost (x);
            ++step;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }

        // The thread's lambda refers to locals of this test, so it has to finish before they go
        // out of scope.
        audio.join();
        // After an odd number of steps the listener is still registered. It is destroyed before
        // the player, which was declared earlier, so it must be taken off the list first.
        processor.globalTuningProvider.removeListener (&listener);
        // Shows that at least one round of changes was made before the audio thread finished.
        EXPECT_GT (step, 0);
    }
} // namespace
} // namespace torvane
