#pragma once

#include "HeadlessProcessor.h"

#include <PluginProcessor.h>
#include <constants/ParameterIds.h>
#include <engine/Synth.h>
#include <engine/Voice.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace torvane::test
{
/** The instrument played through its processor, headless: MIDI in, both real layer synthesisers, stereo
    out. `auto player = InstrumentPlayer::plain(); player->noteOn (60); auto out = player->render (48000);` */
/** The instrument at a sample rate with a plain sound on both layers, played block by block. */
struct InstrumentPlayer
{
    static constexpr int blockSize = 512;
    static constexpr int numChannels = 2;

    explicit InstrumentPlayer (double rate) : sampleRate (rate), instrument (rate, blockSize) { midi.ensureSize (8192); }

    /** The one-liner: a prepared instrument with the plain patch on both layers. */
    static std::unique_ptr<InstrumentPlayer> plain (double rate = 48000.0)
    {
        auto player = std::make_unique<InstrumentPlayer> (rate);
        player->setPlainPatch();
        return player;
    }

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
            for (const auto& [id, value] :
                 { std::pair { parameter::ids::osc1::Sawtooth, 1.0f }, { parameter::ids::osc1::Square, 0.0f },
                   { parameter::ids::osc2::Sawtooth, 0.0f },           { parameter::ids::osc2::Square, 0.0f },
                   { parameter::ids::osc2::Triangle, 0.0f },           { parameter::ids::mixer::Osc1Level, 1.0f },
                   { parameter::ids::mixer::Osc2Level, 0.0f },         { parameter::ids::mixer::NoiseLevel, 0.0f },
                   { parameter::ids::filter::Cutoff, 1.0f },           { parameter::ids::filter::Resonance, 0.0f },
                   { parameter::ids::filter::EnvelopeAmount, 0.0f },   { parameter::ids::filter::Keyboard, 0.0f },
                   { parameter::ids::filter::Attack, 0.0f },           { parameter::ids::filter::Sustain, 1.0f },
                   { parameter::ids::filter::Release, release },       { parameter::ids::amplifier::Attack, 0.0f },
                   { parameter::ids::amplifier::Decay, 0.0f },         { parameter::ids::amplifier::Sustain, 1.0f },
                   { parameter::ids::amplifier::Release, release },    { parameter::ids::voicing::Vintage, 0.0f },
                   { parameter::ids::voicing::Glide, 0.0f },           { parameter::ids::controls::Volume, 1.0f },
                   { parameter::ids::controls::PanSpread, 0.0f },      { parameter::ids::polymod::FiltEnvAmount, 0.0f },
                   { parameter::ids::polymod::Osc2Amount, 0.0f } })
                set (id, value, layer);
        }

        set (parameter::ids::global::Release, 1.0f);
        set (parameter::ids::layers::PanA, 0.0f);
        set (parameter::ids::layers::PanB, 0.0f);
    }

    void noteOn (int note, int channel = 1, int position = 0, int velocity = 100)
    {
        midi.addEvent (juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (velocity)), position);
    }

    void controller (int number, int value, int position = 0)
    {
        midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), position);
    }

    void message (const juce::MidiMessage& message, int position = 0) { midi.addEvent (message, position); }

    /** Processes the pending MIDI in the first block of numSamples, in host blocks of blockSize, and
        returns the output from the MIDI's time on: the processor's latency is taken off, as a host does. */
    juce::AudioBuffer<float> render (int numSamples)
    {
        const auto latency = instrument->getLatencySamples();
        const auto total = numSamples + latency;
        juce::AudioBuffer<float> output (numChannels, numSamples);
        juce::AudioBuffer<float> block (numChannels, blockSize);

        for (int start = 0; start < total; start += blockSize)
        {
            const auto length = std::min (blockSize, total - start);
            block.setSize (numChannels, length, false, false, true);
            instrument->processBlock (block, midi);

            const auto first = std::max (start, latency);
            if (first < start + length)
                for (int channel = 0; channel < numChannels; ++channel)
                    output.copyFrom (channel, first - latency, block, channel, first - start, start + length - first);
        }

        return output;
    }

    /** Processes the pending MIDI into the player's own host block and returns it: a host's callback,
        which allocates nothing once the first block has run. */
    const juce::AudioBuffer<float>& renderBlock()
    {
        instrument->processBlock (hostBlock, midi);
        return hostBlock;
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
    HeadlessProcessor instrument;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> hostBlock { numChannels, blockSize };
};
} // namespace torvane::test
