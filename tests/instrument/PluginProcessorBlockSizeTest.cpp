// The host's block size does not change the sound: the processor renders whole sub-blocks on one grid
// and reports the latency that costs.

#include "support/HeadlessProcessor.h"
#include "support/SignalMeasure.h"

#include <midi/MidiCCManager.h>

#include <KV_Shared_Lib/dsp/KV_Random.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace torvane
{
namespace
{
    constexpr int numChannels = 2;
    constexpr int cutoffController = 74;

    /** One seeded random draw of every parameter, a few notes and a mapped controller at fixed samples,
        rendered in host blocks of `blockSize`. */
    juce::AudioBuffer<float> renderDraw (double rate, unsigned seed, int blockSize, int numSamples)
    {
        // The library's generator is reseeded before the processor exists, so whatever draws from
        // it during construction or rendering starts from the same state in each call.
        kelvra::random::setSeed (seed);
        test::HeadlessProcessor instrument { rate, blockSize };

        // A separate generator fixes the parameter values by seed and parameter order alone, never
        // by block size. Adding or reordering parameters shifts the later draws and so changes
        // what a seed sounds like.
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        for (auto* parameter : instrument->getParameters())
            parameter->setValueNotifyingHost (unit (random));

        // Audible whatever the draw: both layers on, at a useful level.
        for (const auto& [id, value] : { std::pair { "MasterVolume", 0.8f }, { "LayerMode", 2.0f } })
        {
            // This has to follow the random loop, which would otherwise overwrite it. The listed
            // values are in the parameter's own units, hence the conversion to the 0 to 1 range
            // that the setter takes.
            auto* parameter = instrument->parameters.get (id, 1);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        auto& mapping = *instrument->parameters.midiCCManager;
        // createMapping receives only the controller number, so the parameter it binds to has to
        // be focussed first.
        mapping.setFocussedParam ("FilterCutoff");
        mapping.createMapping (cutoffController);

        juce::MidiBuffer schedule;
        // The cast truncates: 0.0101 s at 44100 Hz is 445.41, so the note starts at sample 445,
        // inside a block of 32 or 33 rather than on its edge.
        const auto at = [rate] (double seconds) { return static_cast<int> (seconds * rate); };
        schedule.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
        schedule.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), at (0.0101));
        schedule.addEvent (juce::MidiMessage::controllerEvent (1, cutoffController, 20), at (0.0213));
        schedule.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 127), at (0.0377));
        schedule.addEvent (juce::MidiMessage::controllerEvent (1, cutoffController, 110), at (0.0519));
        schedule.addEvent (juce::MidiMessage::noteOff (1, 60), at (0.0733));

        juce::AudioBuffer<float> output (numChannels, numSamples);
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            const auto length = std::min (blockSize, numSamples - start);
            // The last block may be shorter: 4410 samples in blocks of 4096 leave 314. The final
            // argument keeps the storage already allocated.
            block.setSize (numChannels, length, false, false, true);
            midi.clear();
            // Takes the events from start up to, but not including, start + length and makes their
            // positions relative to the block. With blocks of 256, the event at 445 lands at 189
            // in the second block.
            midi.addEvents (schedule, start, length, -start);
            instrument->processBlock (block, midi);

            for (int channel = 0; channel < numChannels; ++channel)
                output.copyFrom (channel, start, block, channel, 0, length);
        }

        return output;
    }

    // Exact comparison without a tolerance; a NaN fails even against itself. Both buffers need
    // numChannels channels, and b at least as many samples as a.
    bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            if (! std::equal (a.getReadPointer (channel), a.getReadPointer (channel) + a.getNumSamples(),
                              b.getReadPointer (channel)))
                return false;

        return true;
    }

    TEST (PluginProcessorBlockSize, EveryHostBlockSizeRendersTheSameSamples)
    {
        for (const auto rate : { 44100.0, 192000.0 })
            for (const unsigned seed : { 3u, 11u })
            {
                const auto numSamples = static_cast<int> (0.1 * rate);
                const auto reference = renderDraw (rate, seed, 32, numSamples);
                // Two silent renders would compare equal and prove nothing, so silence ends the
                // whole test here.
                ASSERT_GT (test::peakOf (reference), 1.0e-4) << rate << " Hz, seed " << seed << ": the draw is silent";

                // Sizes below the reference's 32, just off it, a multiple of it, and one so long
                // that at 44100 Hz every scheduled event falls in the first block.
                for (const auto blockSize : { 1, 33, 256, 4096 })
                    EXPECT_TRUE (sameSamples (renderDraw (rate, seed, blockSize, numSamples), reference))
                        << rate << " Hz, seed " << seed << ", blocks of " << blockSize;
            }
    }

    TEST (PluginProcessorBlockSize, ReportsTheGridLatency)
    {
        test::HeadlessProcessor instrument { 48000.0, 100 };
        EXPECT_EQ (instrument->getLatencySamples(), PluginProcessor::latencySamples);
        EXPECT_LT (PluginProcessor::latencySamples, 32);

        // The reference tone comes one latency late, in blocks that do not fit the grid as in any other.
        instrument->globalTuningProvider.setReferenceToneOn (true);
        juce::AudioBuffer<float> block (numChannels, 7);
        juce::MidiBuffer midi;
        // Ten blocks of 7 fill the 70 samples exactly, so no shorter last block arises. The
        // latency bound checked above leaves at least 39 samples in which the tone can be heard.
        juce::AudioBuffer<float> output (numChannels, 70);

        for (int start = 0; start < 70; start += 7)
        {
            instrument->processBlock (block, midi);
            for (int channel = 0; channel < numChannels; ++channel)
                output.copyFrom (channel, start, block, channel, 0, 7);
        }

        // The samples before the latency has passed must be exactly zero, not merely quiet; the
        // next check then rules out a tone that never arrives.
        EXPECT_EQ (test::peakOf (output, 0, PluginProcessor::latencySamples), 0.0);
        EXPECT_GT (test::peakOf (output, PluginProcessor::latencySamples, 70 - PluginProcessor::latencySamples), 1.0e-3);
    }
} // namespace
} // namespace torvane
