#include "LayerRender.h"

#include "Voice.h"

namespace torvane::synth
{
namespace
{
    /** Whether the rest of a voice's block may end its note. It ends once all three envelopes are idle;
        the filter envelopes have already run for the block, and the amplifier envelope can only reach idle
        where it is already idle, releasing or fading out (notes are released by events alone). */
    bool mayEndAfterLadder (Voice& voice) noexcept
    {
        using Segment = dsp::AnalogEnvelope::Segment;
        const auto segment = voice.getAmplifierEnvelope().getSegment();
        const auto amplifierMayEnd = segment == Segment::idle || segment == Segment::releaseLinear
            || segment == Segment::releaseExponential || segment == Segment::fastFade;

        return amplifierMayEnd && voice.getRev12Filter().getEnvelope().isIdle() && voice.getRev3Filter().getEnvelope().isIdle();
    }
} // namespace

const LadderWork& LayerRender::startBlock() noexcept
{
    ladderWork = {};
    lastStretchWaits = false;
    return ladderWork;
}

const LadderWork& LayerRender::renderUpToLastLadders (const juce::MidiBuffer& midi, juce::AudioBuffer<float>& buffer,
                                                      int numSamples, EventHandler& handler)
{
    // juce::Synthesiser's split: a stretch ends at an event at least minimumRenderSubdivision samples on
    // (the first event at any distance), and events at or past the end follow the last stretch. The one
    // difference: the first event past the end is handled once, not twice.
    const auto renders = buffer.getNumChannels() > 0;
    auto event = midi.findNextSamplePosition (0);
    eventsEnd = midi.cend();
    auto firstEvent = true;
    int start = 0;

    for (; numSamples > 0; ++event)
    {
        const auto toEvent = event == eventsEnd ? numSamples : (*event).samplePosition - start;

        if (toEvent >= numSamples)
        {
            if (renders)
                renderUpToLadders (start, numSamples);

            break;
        }

        const auto message = (*event).getMessage();

        if (toEvent < (firstEvent ? 1 : minimumRenderSubdivision))
        {
            handler.handleEvent (message);
            continue;
        }

        firstEvent = false;

        if (renders)
            renderStretch (buffer, start, toEvent);

        handler.handleEvent (message);
        start += toEvent;
        numSamples -= toEvent;
    }

    eventsLeft = event;

    if (! lastStretchWaits)
        ladderWork = {};

    // An event after the last stretch may start or end a note.
    if (eventsLeft != eventsEnd)
        ladderWork.finishMayReachListeners = true;

    return ladderWork;
}

void LayerRender::finishBlock (juce::AudioBuffer<float>& buffer, EventHandler& handler)
{
    if (lastStretchWaits)
        renderFromLadders (buffer, ladderWork.startSample, ladderWork.numSamples);

    for (; eventsLeft != eventsEnd; ++eventsLeft)
        handler.handleEvent ((*eventsLeft).getMessage());
}

void LayerRender::renderStretch (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    renderUpToLadders (startSample, numSamples);
    ladderWork.runAlone();
    renderFromLadders (output, startSample, numSamples);
}

void LayerRender::renderUpToLadders (int startSample, int numSamples)
{
    ladderWork = {};
    ladderWork.startSample = startSample;
    ladderWork.numSamples = numSamples;
    ladderWork.rev12Runs = rev12Runs.data();
    ladderWork.rev3Runs = rev3Runs.data();
    lastStretchWaits = true;

    const auto count = juce::jmin (voices.size(), numVoices);

    // The oscillators that hold their pitch for the block run side by side, between the voices' settings
    // and the rest of their sources.
    std::array<bool, numVoices> sounding {};
    static_assert (dsp::oscillatorLanes::maximumRuns >= 2 * numVoices);
    int numOscillatorRuns = 0;

    for (int i = 0; i < count; ++i)
    {
        auto* voice = voices.get (i);

        if (voice != nullptr && voice->renderUpToSources (numSamples))
        {
            sounding[static_cast<size_t> (i)] = true;
            numOscillatorRuns += voice->beginHeldOscillators (oscillatorRuns.data() + numOscillatorRuns, startSample, numSamples);
        }
    }

    dsp::oscillatorLanes::generateSideBySide (oscillatorRuns.data(), numOscillatorRuns, numSamples);

    for (int i = 0; i < count; ++i)
    {
        auto* voice = voices.get (i);
        const auto stage =
            sounding[static_cast<size_t> (i)] ? voice->renderFromSources (startSample, numSamples) : Voice::Stage::done;
        voicesAtLadders[static_cast<size_t> (i)] = stage != Voice::Stage::done;

        if (stage == Voice::Stage::rev12Ladder)
        {
            rev12Runs[static_cast<size_t> (ladderWork.numRev12++)] = voice->getRev12Filter().getLadderRun();
            ladderWork.rev12Dc = voice->getRev12Filter().getDcCoefficient();
        }
        else if (stage == Voice::Stage::rev3Ladder)
        {
            rev3Runs[static_cast<size_t> (ladderWork.numRev3++)] = voice->getRev3Filter().getLadderRun();
            ladderWork.rev3Dc = voice->getRev3Filter().getDcCoefficient();
        }

        if (stage != Voice::Stage::done && mayEndAfterLadder (*voice))
            ladderWork.finishMayReachListeners = true;
    }
}

void LayerRender::renderFromLadders (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    lastStretchWaits = false;
    const auto count = juce::jmin (voices.size(), numVoices);

    for (int i = 0; i < count; ++i)
        if (voicesAtLadders[static_cast<size_t> (i)])
            voices.get (i)->renderFromLadder (output, startSample, numSamples);
}
} // namespace torvane::synth
