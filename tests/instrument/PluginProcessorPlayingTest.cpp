#include <PluginProcessor.h>

#include <constants/ParameterIds.h>
#include <engine/Synth.h>
#include <engine/Voice.h>

#include "support/AllocationCounter.h"
#include "support/HeadlessProcessor.h"
#include "support/InstrumentPlayer.h"
#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

// The whole instrument played through the processor: MIDI in, both real layer synthesisers, stereo out.
namespace torvane
{
namespace
{
    namespace ids = parameter::ids;
    using LayerMode = Parameters::Enums::LayerMode;

    constexpr int A4 = 69;
    constexpr int blockSize = test::InstrumentPlayer::blockSize;
    constexpr int numChannels = test::InstrumentPlayer::numChannels;
    using test::allFinite;
    using test::peakOf;

    double semitonesBetween (double frequency, double reference)
    {
        return 12.0 * std::log2 (frequency / reference);
    }

    /** Renders one block of the player's pending MIDI on a thread of its own, as an audio thread would, and
        counts what it allocates. */
    std::size_t allocationsOfOneBlock (test::InstrumentPlayer& player, juce::AudioBuffer<float>& block)
    {
        std::size_t count = 0;
        block.clear();
        std::thread audioThread (
            [&]
            {
                const test::ScopedAllocationCounter counter;
                player.instrument->processBlock (block, player.midi);
                count = counter.getCount();
            });
        audioThread.join();
        return count;
    }
} // namespace

//======================================================================================================
TEST (PluginProcessorPlaying, A4SoundsAt440HzInEitherLayerAtBothRates)
{
    for (const auto rate : { 44100.0, 48000.0 })
    {
        for (const auto mode : { LayerMode::LayerA, LayerMode::LayerB })
        {
            test::InstrumentPlayer player { rate };
            player.setPlainPatch();
            player.set (ids::layers::Mode, static_cast<float> (mode));
            player.noteOn (A4);
            const auto out = player.render (static_cast<int> (rate));

            const auto skip = static_cast<int> (rate) / 10;
            const auto pitch = test::pitchByZeroCrossings (out.getReadPointer (0) + skip, out.getNumSamples() - skip, rate);
            EXPECT_NEAR (semitonesBetween (pitch, 440.0), 0.0, 0.1)
                << rate << " Hz, layer mode " << mode << ": " << pitch << " Hz";
            EXPECT_GT (test::rms (out.getReadPointer (1) + skip, out.getNumSamples() - skip), 0.01) << "stereo";
        }
    }
}

// With layer A panned hard left and layer B hard right, each channel tells which layer sounds.
TEST (PluginProcessorPlaying, NoteOnsReachTheLayersOfTheLayerMode)
{
    struct Case
    {
        LayerMode mode;
        bool layerASounds;
        bool layerBSounds;
    };

    for (const auto& c : { Case { LayerMode::LayerA, true, false }, Case { LayerMode::LayerB, false, true },
                           Case { LayerMode::Stack, true, true } })
    {
        test::InstrumentPlayer player { 48000.0 };
        player.setPlainPatch();
        player.set (ids::layers::PanA, -1.0f);
        player.set (ids::layers::PanB, 1.0f);
        player.set (ids::layers::Mode, static_cast<float> (c.mode));
        player.noteOn (60);
        player.noteOn (64);
        const auto out = player.render (9600);

        EXPECT_EQ (player.countActiveVoices (1), c.layerASounds ? 2 : 0) << "mode " << c.mode;
        EXPECT_EQ (player.countActiveVoices (2), c.layerBSounds ? 2 : 0) << "mode " << c.mode;

        for (const auto& [channel, sounds] : { std::pair { 0, c.layerASounds }, { 1, c.layerBSounds } })
        {
            const auto level = test::rms (out.getReadPointer (channel) + 4800, 4800);

            if (sounds)
                EXPECT_GT (level, 0.01) << "mode " << c.mode << ", channel " << channel;
            else
                EXPECT_LT (level, 1.0e-4) << "mode " << c.mode << ", channel " << channel;
        }
    }
}

// All sound off cuts every voice of both layers and the very next block is silent; all notes off
// releases them, so the tails go on.
TEST (PluginProcessorPlaying, AllSoundOffSilencesTheNextBlockWhileAllNotesOffKeepsTheTails)
{
    struct Case
    {
        int controllerNumber;
        bool keepsTails;
    };

    for (const auto& c : { Case { 120, false }, Case { 123, true } })
    {
        test::InstrumentPlayer player { 44100.0 };
        player.setPlainPatch (0.9f);
        player.set (ids::layers::Mode, static_cast<float> (LayerMode::Stack));

        for (const auto note : { 60, 64, 67 })
            player.noteOn (note);

        const auto held = player.render (4410);
        const auto heldPeak = peakOf (held, 4410 - blockSize, blockSize);
        ASSERT_GT (heldPeak, 0.05);

        player.controller (c.controllerNumber, 0, 100);
        player.render (blockSize);
        const auto next = player.render (blockSize);
        const auto nextPeak = peakOf (next, 0, blockSize);

        for (const auto layer : { 1, 2 })
        {
            EXPECT_TRUE (player.layer (layer).getHeldNotes().empty()) << "CC" << c.controllerNumber;
            EXPECT_EQ (player.countActiveVoices (layer), c.keepsTails ? 3 : 0)
                << "CC" << c.controllerNumber << ", layer " << layer;

            for (int i = 0; i < synth::Synth::numVoices; ++i)
                EXPECT_FALSE (player.layer (layer).getTorvaneVoice (i)->isKeyDown());
        }

        if (c.keepsTails)
            EXPECT_GT (peakOf (next, blockSize - 32, 32), 0.1 * heldPeak) << "release tails";
        else
            EXPECT_EQ (nextPeak, 0.0);
    }
}

//======================================================================================================
// A seeded storm of MIDI in host blocks of random sizes, on both layers in different voicing modes: once
// every key and pedal is up and the releases have run, no voice of either layer is left sounding.
TEST (PluginProcessorPlaying, NoStuckNotesAfterThousandsOfRandomMidiEvents)
{
    struct Case
    {
        Parameters::Enums::PolyMode modeA;
        Parameters::Enums::PolyMode modeB;
        bool unisonB;
        int voicesA; // voices each layer must have sounded at once
        int voicesB;
    };

    constexpr int numEvents = 3000;
    constexpr double rate = 48000.0;

    for (const auto& c : { Case { Parameters::Enums::Poly, Parameters::Enums::Legato, false, 5, 1 },
                           Case { Parameters::Enums::Mono, Parameters::Enums::Mono, true, 1, 5 } })
    {
        test::InstrumentPlayer player { rate };
        player.setPlainPatch (0.3f);
        player.set (ids::layers::Mode, static_cast<float> (LayerMode::Stack));
        player.set (ids::voicing::PolyMode, static_cast<float> (c.modeA), 1);
        player.set (ids::voicing::PolyMode, static_cast<float> (c.modeB), 2);
        player.set (ids::voicing::Unison, c.unisonB ? 1.0f : 0.0f, 2);

        std::mt19937 random (20261216);
        const auto pick = [&random] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };
        std::set<std::pair<int, int>> down; // channel, note
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer& midi = player.midi;
        bool finite = true;
        int mostVoicesA = 0, mostVoicesB = 0;

        for (int sent = 0; sent < numEvents;)
        {
            const auto length = pick (1, blockSize);
            // In time order, so that the keys tracked as down are the keys the instrument holds.
            std::vector<int> positions (static_cast<size_t> (pick (0, 8)));
            for (auto& position : positions)
                position = pick (0, length - 1);
            std::sort (positions.begin(), positions.end());

            for (const auto position : positions)
            {
                ++sent;
                const auto channel = pick (1, 16);
                const auto kind = pick (0, 99);

                if (kind < 45)
                {
                    // Velocity 0 is a note-off.
                    const auto note = pick (0, 127);
                    const auto velocity = pick (0, 127);
                    midi.addEvent (juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (velocity)), position);

                    if (velocity > 0)
                        down.insert ({ channel, note });
                    else
                        down.erase ({ channel, note });
                }
                else if (kind < 85)
                {
                    // Mostly a held key, sometimes one that is not down.
                    auto key = std::pair { channel, pick (0, 127) };

                    if (! down.empty() && pick (0, 3) > 0)
                        key = *std::next (down.begin(), pick (0, static_cast<int> (down.size()) - 1));

                    midi.addEvent (juce::MidiMessage::noteOff (key.first, key.second, static_cast<juce::uint8> (pick (0, 127))),
                                   position);
                    down.erase (key);
                }
                else if (kind < 91)
                {
                    // The layers take controller 64 as no pedal; a host sends it all the same.
                    midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, pick (0, 1) * 127), position);
                }
                else if (kind < 95)
                {
                    midi.addEvent (juce::MidiMessage::pitchWheel (channel, pick (0, 16383)), position);
                }
                else if (kind < 97)
                {
                    // The instrument's own sustain: held keys released while Hold is on sound until it is off.
                    player.set (ids::global::Hold, static_cast<float> (pick (0, 1)));
                }
                else
                {
                    midi.addEvent (juce::MidiMessage::controllerEvent (channel, pick (0, 1) == 0 ? 120 : 123, 0), position);
                    down.clear();
                }
            }

            block.setSize (numChannels, length, false, false, true);
            player.instrument->processBlock (block, midi);
            finite = finite && allFinite (block);
            mostVoicesA = std::max (mostVoicesA, player.countActiveVoices (1));
            mostVoicesB = std::max (mostVoicesB, player.countActiveVoices (2));
        }

        // Every key still down comes up, and every sustain pedal and Hold.
        for (const auto& [channel, note] : down)
            midi.addEvent (juce::MidiMessage::noteOff (channel, note, static_cast<juce::uint8> (64)), 0);

        for (int channel = 1; channel <= 16; ++channel)
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, 0), 0);

        player.set (ids::global::Hold, 0.0f);

        const auto tail = player.render (static_cast<int> (rate) * 3);
        finite = finite && allFinite (tail);

        EXPECT_TRUE (finite);
        EXPECT_GE (mostVoicesA, c.voicesA) << "the storm played layer A";
        EXPECT_GE (mostVoicesB, c.voicesB) << "the storm played layer B";

        for (const auto layer : { 1, 2 })
        {
            EXPECT_EQ (player.countActiveVoices (layer), 0) << "layer " << layer;
            EXPECT_TRUE (player.layer (layer).getHeldNotes().empty()) << "layer " << layer;
        }

        EXPECT_EQ (peakOf (tail, tail.getNumSamples() - blockSize, blockSize), 0.0);
    }
}

//======================================================================================================
// Garbage in, no crash out: every parameter of the main tree at its lower end, at its upper end and at
// random values, then a chord.
TEST (PluginProcessorPlaying, EveryParameterAtItsEndsGivesFiniteBoundedOutput)
{
    static const auto bound = juce::Decibels::decibelsToGain (24.0);
    constexpr int randomValues = -1;

    test::InstrumentPlayer player { 48000.0 };
    std::mt19937 random (7);
    std::uniform_real_distribution<float> anywhere (0.0f, 1.0f);

    for (const auto end : { 0, 1, randomValues })
    {
        for (auto* p : player.instrument->getParameters())
            p->setValueNotifyingHost (end == randomValues ? anywhere (random) : static_cast<float> (end));

        for (const auto note : { 36, 60, 64, 67, 71, 96 })
            player.noteOn (note);

        const auto played = player.render (48000);

        for (const auto note : { 36, 60, 64, 67, 71, 96 })
            player.midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);

        const auto released = player.render (24000);

        EXPECT_TRUE (allFinite (played) && allFinite (released)) << "end " << end;
        EXPECT_LT (std::max (peakOf (played, 0, played.getNumSamples()), peakOf (released, 0, released.getNumSamples())), bound)
            << "end " << end;
    }
}

// A raw host or JACK buffer can hold channel messages that are cut short or carry data bytes of 0x80 and
// above: none of them reaches the layers, and no voice starts on a note number past 127.
TEST (PluginProcessorPlaying, MalformedChannelMessagesStartNothing)
{
    const std::vector<std::vector<juce::uint8>> cases {
        { 0x90, 200, 100 }, { 0x90, 60, 0xFF }, { 0x91, 0x80, 0x80 }, { 0x90, 60 }
    };

    for (const auto& bytes : cases)
    {
        test::InstrumentPlayer player (48000.0);
        player.setPlainPatch (0.1f);
        player.set (ids::layers::Mode, static_cast<float> (LayerMode::Stack));
        player.midi.addEvent (bytes.data(), static_cast<int> (bytes.size()), 0);
        player.render (4800);

        EXPECT_EQ (player.countActiveVoices (1) + player.countActiveVoices (2), 0) << (int) bytes[1];
    }
}

// System-exclusive data arriving while both generators play (a controller's dump, or a host passing it
// on): the audio thread allocates nothing for it and the notes play on.
TEST (PluginProcessorPlaying, SystemExclusiveWithArpeggiatorAndChordsAllocatesNothing)
{
    test::InstrumentPlayer player (48000.0);
    player.setPlainPatch (0.1f);
    player.set (ids::layers::Mode, static_cast<float> (LayerMode::Stack));
    player.set (ids::arp::Enable, 1.0f, 1);
    player.set (ids::chords::Enable, 1.0f, 2);
    player.set (ids::chords::Strum, 20.0f, 2);
    player.noteOn (60);
    player.render (4800);

    std::vector<juce::uint8> dump (64, 0x11);
    dump.front() = 0xF0;
    dump.back() = 0xF7;

    juce::AudioBuffer<float> block (numChannels, blockSize);
    std::size_t allocations = 0;

    for (int round = 0; round < 8; ++round)
    {
        for (int position = 0; position < blockSize; position += 64)
            player.midi.addEvent (dump.data(), static_cast<int> (dump.size()), position);

        const auto counted = allocationsOfOneBlock (player, block);
        allocations += round > 0 ? counted : 0; // the first round warms every path
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_GT (player.countActiveVoices (1), 0);
    EXPECT_GT (player.countActiveVoices (2), 0);
}

// Wheel moves flooding in while the arpeggiator and the chord generator play: the audio thread allocates
// nothing, and every move still returns into the layers once the message thread has set its parameter.
TEST (PluginProcessorPlaying, AWheelAndBendFloodWithArpeggiatorAndChordsAllocatesNothing)
{
    test::InstrumentPlayer player (48000.0);
    player.setPlainPatch (0.1f);
    player.set (ids::arp::Enable, 1.0f, 1);
    player.set (ids::arp::Rate, 15.0f, 1); // "1/32"
    player.set (ids::arp::GateLength, 1.0f, 1);
    player.set (ids::chords::Enable, 1.0f, 1);
    player.noteOn (60);
    player.noteOn (64);
    player.render (4800);

    juce::AudioBuffer<float> block (numChannels, blockSize);
    std::size_t allocations = 0;
    int lastWheel = 0;

    for (int round = 0; round < 40; ++round)
    {
        for (int i = 0; i < 128; ++i)
        {
            lastWheel = (round * 128 + i) % 128;
            player.midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, lastWheel), i * 4);
            player.midi.addEvent (juce::MidiMessage::pitchWheel (1, (i * 128) % 16384), i * 4);
        }

        const auto counted = allocationsOfOneBlock (player, block);
        allocations += round > 0 ? counted : 0; // the first round warms every path

        // The message thread's turn: the router's timer sets the wheel parameters.
        player.instrument->layerRouter->handleIncomingWheelValues();
    }

    EXPECT_EQ (allocations, 0u);

    // The last moves waited for their sub-block to complete: one more block routes them, the message
    // thread's turn sets the parameter, and the next block brings it into the layers.
    block.clear();
    player.instrument->processBlock (block, player.midi);
    player.instrument->layerRouter->handleIncomingWheelValues();
    player.instrument->processBlock (block, player.midi);
    EXPECT_FLOAT_EQ (player.layer (1).getWheelMod().modWheelAmount, (float) lastWheel / 127.0f);
    EXPECT_FLOAT_EQ (player.layer (2).getWheelMod().modWheelAmount, (float) lastWheel / 127.0f);
    EXPECT_GT (player.countActiveVoices (1), 0);
}
} // namespace torvane
