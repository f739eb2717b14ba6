#pragma once

#include "FilterLanes.h"
#include "LayerLadders.h"
#include "OscillatorLanes.h"
#include "VoicePool.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace torvane::synth
{
/** Renders the layer's voices through a sub-block split at its MIDI events, as juce::Synthesiser splits
    it, with the held oscillators of all voices side by side. The last stretch stops at the voices'
    filter ladders, so that the processor can run both layers' ladders in one pass, and finishes once
    they have run. */
class LayerRender
{
public:
    static constexpr int numVoices = VoicePool::numVoices;
    static constexpr int minimumRenderSubdivision = 32;

    /** Handles one MIDI event between two stretches, as the synthesiser would. */
    struct EventHandler
    {
        virtual ~EventHandler() = default;
        virtual void handleEvent (const juce::MidiMessage& message) = 0;
    };

    explicit LayerRender (VoicePool& voicePool) : voices (voicePool) {}

    /** A sub-block starts: nothing waits. */
    const LadderWork& startBlock() noexcept;
    /** Renders the sub-block's stretches into `buffer` and handles the events between them, up to the
        ladders of the last stretch; returns the runs that wait (none when the stretch has no ladders). */
    const LadderWork& renderUpToLastLadders (const juce::MidiBuffer& midi, juce::AudioBuffer<float>& buffer, int numSamples,
                                             EventHandler& handler);
    /** After the ladders: the rest of the last stretch, then the events at or past the sub-block's end. */
    void finishBlock (juce::AudioBuffer<float>& buffer, EventHandler& handler);
    /** One stretch, ladders included. */
    void renderStretch (juce::AudioBuffer<float>& output, int startSample, int numSamples);

    const LadderWork& getLadderWork() const noexcept { return ladderWork; }

private:
    /** renderStretch's halves: up to the ladders (filling ladderWork), and from them on. */
    void renderUpToLadders (int startSample, int numSamples);
    void renderFromLadders (juce::AudioBuffer<float>& output, int startSample, int numSamples);

    VoicePool& voices;

    // The lists of runs, kept here: built on the stack they were set up anew every sub-block.
    std::array<dsp::oscillatorLanes::Run, dsp::oscillatorLanes::maximumRuns> oscillatorRuns;
    std::array<dsp::lanes::Rev12Run, numVoices> rev12Runs;
    std::array<dsp::lanes::Rev3Run, numVoices> rev3Runs;
    std::array<bool, numVoices> voicesAtLadders {};
    LadderWork ladderWork;

    // Between the two halves: whether the last stretch waits on the ladders, and the events after it.
    bool lastStretchWaits = false;
    juce::MidiBufferIterator eventsLeft;
    juce::MidiBufferIterator eventsEnd;
};
} // namespace torvane::synth
