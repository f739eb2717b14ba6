#pragma once

#include "SubBlockDriver.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>

namespace torvane::synth
{
/** Runs the host's blocks on one absolute grid of whole 32-sample sub-blocks, whatever sizes the host
    passes, so the engine's output does not depend on them: parameter changes, X-Mod ticks, random draws
    and the synthesiser's event handling fall on the same samples for every block size.

    The MIDI of a sub-block that a call leaves unfinished is carried over to the next call, with its own
    positions, and the sub-block renders once the call that completes it arrives. The output therefore
    comes `latency` samples late (one sub-block less a sample, the most a call can leave unfinished). */
class SubBlockGrid
{
public:
    static constexpr int size = SubBlockDriver::maximumSize;
    static constexpr int latency = size - 1;
    static constexpr int maximumChannels = 2;

    explicit SubBlockGrid (ParameterChangeQueue& changeQueue) : driver (changeQueue) {}

    /** Off the audio thread: sizes the MIDI storage for blocks of up to `maximumBlockSize` samples and
        starts from silence with nothing carried. */
    void prepare (int maximumBlockSize, int midiBytesPerSample)
    {
        const auto bytes = static_cast<size_t> (std::max (0, maximumBlockSize) + size) * static_cast<size_t> (midiBytesPerSample);
        pending.ensureSize (bytes);
        spare.ensureSize (bytes);
        driver.prepare();
        reset();
    }

    /** Drops the carried MIDI and silences the samples still on their way out. */
    void reset() noexcept
    {
        pending.clear();
        carried = 0;
        for (auto& channel : delayed)
            channel.fill (0.0f);
        readIndex = 0;
        numDelayed = latency;
    }

    /** Audio thread. `midi` holds the call's events at positions within `output`. Each sub-block that is
        now complete goes through `handleMidi (subBlockMidi)`, the change queue's drain and then
        `render (cell, subBlockMidi)`, which adds the sub-block's sound into the cleared `cell` (the
        output's channel count, `size` samples). `output` is overwritten with the delayed sound. */
    template <typename HandleMidi, typename Render>
    void process (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, HandleMidi&& handleMidi, Render&& render)
    {
        const auto numSamples = output.getNumSamples();
        const auto numChannels = std::min (output.getNumChannels(), maximumChannels);

        pending.addEvents (midi, 0, numSamples, carried);
        const auto available = carried + numSamples;
        const auto complete = available - available % size;

        int written = 0;
        auto deliver = [&]
        {
            const auto count = std::min (numDelayed, numSamples - written);

            // The ring's samples in at most two runs, either side of its end.
            for (int done = 0; done < count;)
            {
                const auto index = (readIndex + done) % capacity;
                const auto run = std::min (count - done, capacity - index);

                for (int channel = 0; channel < numChannels; ++channel)
                    output.copyFrom (channel, written + done, delayed[static_cast<size_t> (channel)].data() + index, run);

                done += run;
            }

            readIndex = (readIndex + count) % capacity;
            numDelayed -= count;
            written += count;
        };

        cell.setSize (numChannels, size, false, false, true);
        driver.process (pending, complete, handleMidi,
                        [&] (juce::MidiBuffer& subBlockMidi, int, int)
                        {
                            cell.clear();
                            render (cell, subBlockMidi);

                            const auto writeIndex = (readIndex + numDelayed) % capacity;
                            const auto firstRun = std::min (size, capacity - writeIndex);

                            for (int channel = 0; channel < numChannels; ++channel)
                            {
                                const auto* samples = cell.getReadPointer (channel);
                                auto& ring = delayed[static_cast<size_t> (channel)];
                                std::copy (samples, samples + firstRun, ring.begin() + writeIndex);
                                std::copy (samples + firstRun, samples + size, ring.begin());
                            }
                            numDelayed += size;
                            deliver();
                        });
        deliver();
        jassert (written == numSamples);

        // What is left belongs to the unfinished sub-block: it waits at its own positions from 0.
        spare.clear();
        spare.addEvents (pending, complete, available - complete, -complete);
        pending.swapWith (spare);
        carried = available - complete;

        for (int channel = numChannels; channel < output.getNumChannels(); ++channel)
            output.clear (channel, 0, numSamples);
    }

    /** Samples of the unfinished sub-block the next call completes. */
    int getNumCarried() const noexcept { return carried; }

private:
    static constexpr int capacity = 2 * size;

    SubBlockDriver driver;
    juce::MidiBuffer pending;
    juce::MidiBuffer spare;
    int carried = 0;
    juce::AudioBuffer<float> cell { maximumChannels, size };
    std::array<std::array<float, capacity>, maximumChannels> delayed {};
    int readIndex = 0;
    int numDelayed = latency;
};
} // namespace torvane::synth
