#pragma once

#include <parameters/ParameterChangeQueue.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <utility>

namespace torvane::synth
{
/** Runs a device block the way the engine expects it: in sub-blocks of at most 32 samples, each with the
    MIDI that falls in it (moved to start at 0) and every parameter change queued before it. Parameter
    ramps, X-Mod ticks and MIDI timing are all exact to the sub-block, whatever the host's block size. */
class SubBlockDriver
{
public:
    static constexpr int maximumSize = 32;
    static constexpr int midiBytes = 2048;

    explicit SubBlockDriver (ParameterChangeQueue& changeQueue) : queue (changeQueue) {}

    /** Sizes the sub-block MIDI buffer, off the audio thread. */
    void prepare() { subBlockMidi.ensureSize (midiBytes); }

    /** Audio thread: for each sub-block of `numSamples`, `handleMidi (midi)` first sees (and may change)
        the sub-block's MIDI, then the change queue drains, then `render (midi, start, length)`. A message
        handled first can so move a parameter that the same sub-block already plays. */
    template <typename HandleMidi, typename Render>
    void process (const juce::MidiBuffer& midi, int numSamples, HandleMidi&& handleMidi, Render&& render)
    {
        for (int start = 0; start < numSamples; start += maximumSize)
        {
            const auto length = std::min (maximumSize, numSamples - start);

            subBlockMidi.clear();
            subBlockMidi.addEvents (midi, start, length, -start);

            handleMidi (subBlockMidi);
            queue.drain (length);
            render (subBlockMidi, start, length);
        }
    }

    /** As above for a block without MIDI. */
    template <typename Render>
    void process (int numSamples, Render&& render)
    {
        process (
            juce::MidiBuffer {}, numSamples, [] (juce::MidiBuffer&) {}, std::forward<Render> (render));
    }

private:
    ParameterChangeQueue& queue;
    juce::MidiBuffer subBlockMidi;
};
} // namespace torvane::synth
