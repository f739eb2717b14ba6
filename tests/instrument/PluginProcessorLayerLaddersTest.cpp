// Both layers' filter ladders in one pass: the processor renders the same samples whether the layers
// share their ladder passes or run them apart, whatever the block size, the notes' timing, the filter
// models, the layer mode and the features in play.

#include "support/InstrumentPlayer.h"
#include "support/SignalMeasure.h"

#include <KV_Shared_Lib/dsp/KV_Random.h>
#include <constants/ParameterIds.h>
#include <parameters/XmodParameters.h>
#include <xmod/Xadsr.h>
#include <xmod/Xlfo.h>

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace torvane
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int totalSamples = 24000;
    constexpr std::uint64_t seed = 5;

    struct Case
    {
        const char* name;
        int block;
        int layerMode;
        float filterRevA; // 0: Rev1/2, 1: Rev3
        float filterRevB;
        bool xmod = false;
        bool arpAndChordsOnB = false;
        int soloedLayer = 0;
        bool mpe = false;
        bool shortNotes = false;
        double newRateHalfway = 0.0; // prepared again at this rate halfway through
    };

    /** Ten keys held through the render, starting inside blocks; four more below and above middle C come
        and go, so voices start and end in both layers (the split case gives them one layer each). */
    std::vector<std::pair<int, juce::MidiMessage>> events()
    {
        std::vector<std::pair<int, juce::MidiMessage>> list;

        for (int i = 0; i < 10; ++i)
            list.emplace_back (101 + 37 * i, juce::MidiMessage::noteOn (1, 62 + 2 * i, static_cast<juce::uint8> (60 + 5 * i)));

        for (int round = 0; round < 4; ++round)
        {
            const auto start = 3000 + 5000 * round;

            for (int i = 0; i < 4; ++i)
            {
                const auto note = i < 2 ? 40 + 3 * i + round : 90 + 3 * i + round;
                list.emplace_back (start + 211 * i, juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (90)));
                list.emplace_back (start + 1900 + 173 * i, juce::MidiMessage::noteOff (1, note));
            }
        }

        list.emplace_back (7000, juce::MidiMessage::pitchWheel (1, 12000));
        list.emplace_back (9000, juce::MidiMessage::controllerEvent (1, 1, 100));
        list.emplace_back (12000, juce::MidiMessage::channelPressureChange (1, 90));
        return list;
    }

    /** Split: short notes in layer A that end with no release while layer B starts a note in every
        sub-block, under the master volume's X-ADSR, whose envelope every voice of either layer restarts
        and every ending voice resets: that order is what the listeners hear. */
    std::vector<std::pair<int, juce::MidiMessage>> shortNoteEvents()
    {
        std::vector<std::pair<int, juce::MidiMessage>> list;

        for (int k = 0; 64 * k < totalSamples; ++k)
        {
            const auto aNote = 40 + k % 12;
            list.emplace_back (64 * k + 5 + k % 7, juce::MidiMessage::noteOn (1, aNote, static_cast<juce::uint8> (100)));
            list.emplace_back (64 * k + 40, juce::MidiMessage::noteOff (1, aNote));

            for (const auto offset : { 3 + k % 11, 35 + k % 13 })
            {
                const auto bNote = 72 + (2 * k + (offset > 32 ? 1 : 0)) % 24;
                list.emplace_back (64 * k + offset, juce::MidiMessage::noteOn (1, bNote, static_cast<juce::uint8> (80)));
                list.emplace_back (64 * k + offset + 150, juce::MidiMessage::noteOff (1, bNote));
            }
        }

        return list;
    }

    struct Render
    {
        juce::AudioBuffer<float> output { 2, totalSamples };
        int passesTogether = 0;
    };

    Render play (const Case& c, bool together)
    {
        kelvra::random::setSeed (seed);
        test::InstrumentPlayer player { rate };
        player.instrument->setLayerLaddersTogether (together);

        namespace ids = parameter::ids;
        player.set (ids::layers::Mode, static_cast<float> (c.layerMode));
        player.set (ids::voicing::Polyphony, 10.0f, 1);
        player.set (ids::voicing::Polyphony, 10.0f, 2);
        player.set (ids::filter::Rev, c.filterRevA, 1);
        player.set (ids::filter::Rev, c.filterRevB, 2);
        player.set (ids::filter::Resonance, 0.8f, 1);
        player.set (ids::filter::Resonance, 0.6f, 2);
        player.set (ids::amplifier::Release, c.shortNotes ? 0.0f : 0.2f, 1);
        player.set (ids::amplifier::Release, 0.3f, 2);

        if (c.shortNotes)
            player.set (XmodParameters::getXadsrParamId (ids::global::Volume, xmod::Xadsr::Amount), 0.8f);

        // Per-layer and global X-Mod modulators; a global one (Vintage, LFO frequency) hears both layers' voices.
        if (c.xmod)
            for (const auto* id : { "FilterCutoff", "Osc2Fine", "AmplifierSustain", "ControlsVintage", "LfoFrequency" })
                for (const auto& modulatorId : { XmodParameters::getXlfoParamId (id, xmod::Xlfo::Amount),
                                                 XmodParameters::getXadsrParamId (id, xmod::Xadsr::Amount) })
                {
                    const auto layered = player.instrument->parameters.isLayeredParamId (modulatorId);
                    for (const auto layer : layered ? std::vector<int> { 1, 2 } : std::vector<int> { 0 })
                        player.set (modulatorId, 0.5f, layer);
                }

        if (c.arpAndChordsOnB)
        {
            player.set (ids::arp::Enable, 1.0f, 2);
            player.set (ids::chords::Enable, 1.0f, 2);
        }

        auto& settings = player.instrument->instanceSettings.getTree();
        settings.setProperty (InstanceSettings::SoloedLayer, c.soloedLayer, nullptr);
        settings.setProperty (InstanceSettings::EnableMpe, c.mpe, nullptr);

        Render render;
        juce::AudioBuffer<float> block (2, c.block);
        juce::MidiBuffer midi;
        const auto schedule = c.shortNotes ? shortNoteEvents() : events();

        for (int start = 0; start < totalSamples; start += c.block)
        {
            const auto length = std::min (c.block, totalSamples - start);
            block.setSize (2, length, false, false, true);
            midi.clear();

            for (const auto& [position, message] : schedule)
                if (position >= start && position < start + length)
                    midi.addEvent (message, position - start);

            if (c.newRateHalfway > 0.0 && start <= totalSamples / 2 && start + length > totalSamples / 2)
                player.instrument->prepareToPlay (c.newRateHalfway, test::InstrumentPlayer::blockSize);

            player.instrument->processBlock (block, midi);

            for (int channel = 0; channel < 2; ++channel)
                render.output.copyFrom (channel, start, block, channel, 0, length);
        }

        render.passesTogether = player.instrument->getLayerLadders().getPassesTogether();
        return render;
    }

    /** The first sample where two renders differ in any bit, or -1. */
    int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int i = 0; i < totalSamples; ++i)
            for (int channel = 0; channel < 2; ++channel)
                if (std::memcmp (a.getReadPointer (channel) + i, b.getReadPointer (channel) + i, sizeof (float)) != 0)
                    return i;

        return -1;
    }

    TEST (PluginProcessorLayerLadders, LaddersTogetherRenderTheSameSamplesAsEachLayerApart)
    {
        using Enums = Parameters::Enums;

        const Case cases[] = {
            { "stack, Rev1/2 both, host block 256", 256, Enums::Stack, 0.0f, 0.0f },
            { "stack, Rev1/2 and Rev3, host block 32, X-Mod", 32, Enums::Stack, 0.0f, 1.0f, true },
            { "stack, Rev3 both, host block 100, X-Mod", 100, Enums::Stack, 1.0f, 1.0f, true },
            { "stack, Rev3 both, host block 7, arpeggiator and chords on B", 7, Enums::Stack, 1.0f, 1.0f, false, true },
            { "split, Rev1/2 both, X-Mod", 256, Enums::Split, 0.0f, 0.0f, true },
            { "stack, B soloed, MPE", 64, Enums::Stack, 0.0f, 0.0f, false, false, 2, true },
            { "layer A alone, B silent", 256, Enums::LayerA, 0.0f, 0.0f },
            { "stack, Rev1/2 both, 96 kHz from halfway", 256, Enums::Stack, 0.0f, 0.0f, true, false, 0, false, false, 96000.0 },
            { "split, short notes ending in A as B starts notes", 128, Enums::Split, 0.0f, 0.0f, true, false, 0, false, true },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto apart = play (c, false);
            const auto together = play (c, true);

            EXPECT_EQ (apart.passesTogether, 0);
            EXPECT_EQ (firstDifference (apart.output, together.output), -1);
            EXPECT_GT (test::peakOf (together.output), 0.01);

            // A silent layer has no ladders to share, nor has a layer whose filter model differs.
            if (c.layerMode == Enums::LayerA || c.filterRevA > c.filterRevB || c.filterRevA < c.filterRevB)
                EXPECT_EQ (together.passesTogether, 0);
            else
                EXPECT_GT (together.passesTogether, 0);
        }
    }
} // namespace
} // namespace torvane
