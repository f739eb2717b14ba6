/*
 * Adds an echo to a layer: parameter callbacks turn knob values into settings on two delay lines,
 * which render into the wet buffer before addWet puts the result beside the dry signal. Both times
 * pass through timeBase, so a sync switch or a tempo change has to deliver them again. When the
 * input and the running lines are silent, a block just advances the lines through skip. prepare
 * must run before audio, as it sets the rate for synced times and connects the lines to each
 * other.
 */
#include "Delay.h"

#include "Bindings.h"

#include <constants/ParameterIds.h>

#include <cmath>

namespace torvane::dsp
{
namespace ids = parameter::ids::delay;

Delay::Delay (Parameters& parameters, DawSyncHandler& tempoSource)
    : tempoHandler (tempoSource),
      lines (numLines),
      timeLeft (bind<float> (parameters, ids::TimeLeft)),
      timeRight (bind<float> (parameters, ids::TimeRight)),
      modulationFrequency (bind<float> (parameters, ids::ModFrequency)),
      modulationDepth (bind<float> (parameters, ids::ModDepth)),
      highPass (bind<float> (parameters, ids::HighPassFilter)),
      feedback (bind<float> (parameters, ids::Feedback)),
      levelParameter (bind<float> (parameters, ids::Level)),
      sync (bind<bool> (parameters, ids::Sync)),
      crossfeed (bind<bool> (parameters, ids::Crossfeed))
{
    timeLeft.callback = [this] (float v) { setTime (0, v); };
    timeRight.callback = [this] (float v) { setTime (1, v); };
    modulationFrequency.callback = [this] (float v)
    {
        for (auto& line : lines)
            line.setModulationFrequency (v);
    };
    modulationDepth.callback = [this] (float v)
    {
        for (auto& line : lines)
            line.modulationDepth = v * modulationDepthScale;
    };
    highPass.callback = [this] (float v)
    {
        for (auto& line : lines)
            line.setHighPass (v);
    };
    feedback.callback = [this] (float v) { feedbackChanged (v); };
    levelParameter.callback = [this] (float v) { setLevel (v); };
    sync.callback = [this] (bool on)
    {
        // The base switches before the times are delivered, because setTime asks it which of the
        // two units applies.
        timeBase.setSync (on);
        timeLeft.deliver();
        timeRight.deliver();
    };
    crossfeed.callback = [this] (bool on) { crossfeedChanged (on); };

    tempoHandler.addListener (this);
    timeBase.setHostTempo (getTempo());
}

Delay::~Delay()
{
    tempoHandler.removeListener (this);
}

void Delay::setTime (int line, float value)
{
    auto& target = lines[static_cast<size_t> (line)];

    // A synced value counts beats and becomes samples: at 120 bpm and 48 kHz a beat is 48000 /
    // (120 / 60) = 24000 samples, so 0.5 gives 12000. A free value is handed on unconverted.
    if (timeBase.isSynced())
        target.setSyncedTime (value * (lineSampleRate / (static_cast<float> (timeBase.getTempo()) / secondsPerMinute)));
    else
        target.setFreeTime (value);
}

void Delay::feedbackChanged (float value)
{
    // Damping stays at 0.3 up to the knee, then rises by 0.2 per unit of feedback: 0.9 gives 0.3 +
    // 0.4 * 0.2 = 0.38.
    const auto damping = value > dampingKnee ? 0.3f + (value - dampingKnee) * dampingSlope : 0.3f;

    for (auto& line : lines)
    {
        line.setFeedbackAmount (value, line.pingPong);
        line.setDamping (damping);
    }
}

void Delay::crossfeedChanged (bool on)
{
    for (auto& line : lines)
    {
        // A line already in the wanted mode must be left alone: the amount below is read from the
        // path being left, which here would be the one not in use.
        if (line.pingPong == on)
            continue;

        line.setFeedbackAmount (on ? line.feedback : line.crossfeed, on);
    }
}

void Delay::timeInfoChanged (DawSyncHandler::TimeInfo info)
{
    timeBase.setHostTempo (info.bpm);
    timeLeft.deliver();
    timeRight.deliver();
}

void Delay::prepare (const juce::dsp::ProcessSpec& spec)
{
    AuxFxBase::prepare (spec);
    lineSampleRate = static_cast<float> (spec.sampleRate);

    for (auto& line : lines)
        line.prepare (lineSampleRate);

    // Delivered after lineSampleRate is set, since a synced length in samples depends on it: a
    // beat of 24000 samples at 48 kHz takes 48000 at 96 kHz.
    timeLeft.deliver();
    timeRight.deliver();

    // Nothing has sounded at the new rate yet: the heads start where the times put them, not gliding.
    for (auto& line : lines)
        line.jumpToTarget();

    const auto stereo = spec.numChannels == 2;
    // These pointers lead into the elements of lines, so the vector must keep the size the
    // constructor gave it. Without a stereo pair a line crosses into itself.
    lines[0].crossSource = stereo ? &lines[1].lastOutput : &lines[0].lastOutput;
    lines[1].crossSource = stereo ? &lines[0].lastOutput : &lines[1].lastOutput;
}

void Delay::reset()
{
    AuxFxBase::reset();

    for (auto& line : lines)
        line.clear();
}

void Delay::process (juce::AudioBuffer<float>& layer, int startSample, int numSamples, float switchValue)
{
    setSwitch (switchValue != 0.0f);

    // The two switches come before the knobs, so a time or feedback value that changed in the same
    // block is applied under the new mode. Settings are also picked up while the delay is idle.
    sync.update();
    crossfeed.update();

    for (auto* binding : { &timeLeft, &timeRight, &modulationFrequency, &modulationDepth, &highPass, &feedback, &levelParameter })
        binding->update();

    if (isIdle())
        return;

    numSamples = juce::jmin (numSamples, buffer.getNumSamples());
    const auto channels = juce::jmin (layer.getNumChannels(), buffer.getNumChannels(), numLines);

    const float* inputs[numLines] {};
    float* outputs[numLines] {};

    for (int c = 0; c < channels; ++c)
    {
        inputs[c] = layer.getReadPointer (c, startSample);
        outputs[c] = buffer.getWritePointer (c);
        juce::FloatVectorOperations::clear (outputs[c], numSamples);
    }

    // Stored before restsOn is asked, which counts lines by it; isResting and skip go on using it
    // between blocks.
    activeLines = channels;

    if (restsOn (layer, startSample, numSamples))
    {
        skip (numSamples);
        return;
    }

    InterpDelay::renderLines (lines.data(), channels, inputs, outputs, numSamples);

    addWet (layer, startSample, numSamples);
}

bool Delay::linesSilent() const noexcept
{
    // With no active lines the loop is empty and the answer is true.
    for (int c = 0; c < activeLines; ++c)
        if (! lines[static_cast<size_t> (c)].isSilent())
            return false;

    return true;
}

bool Delay::restsOn (const juce::AudioBuffer<float>& layer, int startSample, int numSamples) const noexcept
{
    if (gain.isSmoothing() || ! linesSilent())
        return false;

    // Positive zeros only: the wet silence added to them leaves every bit as it is.
    return isPositiveSilence (juce::dsp::AudioBlock<const float> (layer)
                                  .getSubsetChannelBlock (0, static_cast<size_t> (activeLines))
                                  .getSubBlock (static_cast<size_t> (startSample), static_cast<size_t> (numSamples)));
}

bool Delay::isResting() const noexcept
{
    return isIdle() || (! gain.isSmoothing() && linesSilent());
}

void Delay::skip (int numSamples) noexcept
{
    // process leaves the lines alone when idle as well, so the heads stand still either way.
    if (isIdle())
        return;

    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    for (int c = 0; c < activeLines; ++c)
        lines[static_cast<size_t> (c)].skipSilence (numSamples);
}
} // namespace torvane::dsp
