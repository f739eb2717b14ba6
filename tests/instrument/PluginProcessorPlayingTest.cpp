#include <PluginProcessor.h>

#include <constants/ParameterIds.h>
#include <engine/Synth.h>
#include <engine/Voice.h>

#include "support/HeadlessProcessor.h"
#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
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
    constexpr int blockSize = 512;
    constexpr int numChannels = 2;

    double semitonesBetween (double frequency, double reference)
    {
        return 12.0 * std::log2 (frequency / reference);
    }

    bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return false;

        return true;
    }

    double peakOf (const juce::AudioBuffer<float>& buffer, int start, int length)
    {
        double peak = 0.0;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            peak = std::max (peak, test::peakAbsolute (buffer.getReadPointer (channel) + start, length));

        return peak;
    }

    /** The instrument at a sample rate with a plain sound on both layers, played block by block. */
    struct PlayingInstrument
    {
        explicit PlayingInstrument (double rate) : sampleRate (rate), instrument (rate, blockSize) { midi.ensureSize (8192); }

        /** Sets a parameter by its real value (an index for choices); layer 0 for a global one. */
        void set (const juce::String& id, float realValue, int layer = 0)
        {
            auto* p = instrument->parameters.get (id, layer);
            ASSERT_NE (p, nullptr) << id;
            p->setValueNotifyingHost (p->convertTo0to1 (realValue));
        }

        /** Oscillator 1 sawtooth alone through the open filter, instant attack, full sustain, centred. */
        void setPlainPatch (float release = 0.0f)
        {
            for (const auto layer : { 1, 2 })
            {
                for (const auto& [id, value] : { std::pair { ids::osc1::Sawtooth, 1.0f }, { ids::osc1::Square, 0.0f },
                                                 { ids::osc2::Sawtooth, 0.0f },           { ids::osc2::Square, 0.0f },
                                                 { ids::osc2::Triangle, 0.0f },           { ids::mixer::Osc1Level, 1.0f },
                                                 { ids::mixer::Osc2Level, 0.0f },         { ids::mixer::NoiseLevel, 0.0f },
                                                 { ids::filter::Cutoff, 1.0f },           { ids::filter::Resonance, 0.0f },
                                                 { ids::filter::EnvelopeAmount, 0.0f },   { ids::filter::Keyboard, 0.0f },
                                                 { ids::filter::Attack, 0.0f },           { ids::filter::Sustain, 1.0f },
                                                 { ids::filter::Release, release },       { ids::amplifier::Attack, 0.0f },
                                                 { ids::amplifier::Decay, 0.0f },         { ids::amplifier::Sustain, 1.0f },
                                                 { ids::amplifier::Release, release },    { ids::voicing::Vintage, 0.0f },
                                                 { ids::voicing::Glide, 0.0f },           { ids::controls::Volume, 1.0f },
                                                 { ids::controls::PanSpread, 0.0f },      { ids::polymod::FiltEnvAmount, 0.0f },
                                                 { ids::polymod::Osc2Amount, 0.0f } })
                    set (id, value, layer);
            }

            set (ids::global::Release, 1.0f);
            set (ids::layers::PanA, 0.0f);
            set (ids::layers::PanB, 0.0f);
        }

        void noteOn (int note, int channel = 1, int position = 0)
        {
            midi.addEvent (juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (100)), position);
        }

        void controller (int number, int value, int position = 0)
        {
            midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), position);
        }

        /** Processes the pending MIDI in the first block of numSamples, in host blocks of blockSize. */
        juce::AudioBuffer<float> render (int numSamples)
        {
            juce::AudioBuffer<float> output (numChannels, numSamples);
            juce::AudioBuffer<float> block (numChannels, blockSize);

            for (int start = 0; start < numSamples; start += blockSize)
            {
                const auto length = std::min (blockSize, numSamples - start);
                block.setSize (numChannels, length, false, false, true);
                instrument->processBlock (block, midi);

                for (int channel = 0; channel < numChannels; ++channel)
                    output.copyFrom (channel, start, block, channel, 0, length);
            }

            return output;
        }

        synth::Synth& layer (int number) const
        {
            auto* host = (number == 1 ? instrument->synthA : instrument->synthB)->getVoiceHost();
            return *dynamic_cast<synth::Synth*> (host);
        }

        int countActiveVoices (int layerNumber) const
        {
            int count = 0;

            for (int i = 0; i < synth::Synth::numVoices; ++i)
                count += layer (layerNumber).getTorvaneVoice (i)->isVoiceActive() ? 1 : 0;

            return count;
        }

        double sampleRate;
        test::HeadlessProcessor instrument;
        juce::MidiBuffer midi;
    };
} // namespace

//======================================================================================================
TEST (PluginProcessorPlaying, A4SoundsAt440HzInEitherLayerAtBothRates)
{
    for (const auto rate : { 44100.0, 48000.0 })
    {
        for (const auto mode : { LayerMode::LayerA, LayerMode::LayerB })
        {
            PlayingInstrument player { rate };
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
        PlayingInstrument player { 48000.0 };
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
        PlayingInstrument player { 44100.0 };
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
        PlayingInstrument player { rate };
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

    PlayingInstrument player { 48000.0 };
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
} // namespace torvane
