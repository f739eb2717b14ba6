#pragma once

#include "support/ParameterSetModel.h"

#include <engine/SubBlockDriver.h>
#include <parameters/ParameterChangeQueue.h>

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace torvane::test
{
/** The parameter set behind one effect unit, driven by the processor's sub-block driver: the parameter
    queue drained before each sub-block of at most 32 samples, then the unit run on that sub-block in place. */
struct FxTestKit : ParameterSetModel
{
    static constexpr int subBlockSize = synth::SubBlockDriver::maximumSize;

    explicit FxTestKit (double sampleRateToUse = 44100.0) : sampleRate (sampleRateToUse) { parameters.prepareXmod (sampleRate); }

    juce::dsp::ProcessSpec spec (int channels = 2) const
    {
        return { sampleRate, static_cast<juce::uint32> (subBlockSize), static_cast<juce::uint32> (channels) };
    }

    /** Sets a parameter by its real value (an index for choices), as the editor would. */
    void set (const juce::String& id, float realValue)
    {
        auto* parameter = parameters.get (id, 0);

        if (parameter == nullptr)
            throw std::runtime_error ("no parameter " + id.toStdString());

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
    }

    /** Lets every parameter ramp reach its value (floats ramp over 50 ms). */
    void settle()
    {
        for (int i = 0; i < static_cast<int> (sampleRate * 0.1) / subBlockSize; ++i)
            parameters.getChangeQueue().drain (subBlockSize);
    }

    /** Runs a slot effect over the buffer in sub-blocks, in place, with its switch on or off. */
    template <typename Effect>
    void runSlot (Effect& effect, juce::AudioBuffer<float>& buffer, bool on)
    {
        forEachSubBlock (buffer,
                         [&] (juce::dsp::AudioBlock<float>& block, int, int)
                         {
                             effect.setSwitch (on);
                             effect.process (juce::dsp::ProcessContextReplacing<float> (block));
                         });
    }

    /** Calls f (sub-block, start, length) after draining the parameter queue for each sub-block. */
    template <typename Function>
    void forEachSubBlock (juce::AudioBuffer<float>& buffer, Function&& f)
    {
        juce::dsp::AudioBlock<float> whole (buffer);

        subBlocks.process (buffer.getNumSamples(),
                           [&] (juce::MidiBuffer&, int start, int length)
                           {
                               auto block = whole.getSubBlock (static_cast<size_t> (start), static_cast<size_t> (length));
                               f (block, start, length);
                           });
    }

    /** A buffer with the same signal on every channel. */
    static juce::AudioBuffer<float> bufferOf (const std::vector<float>& signal, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, static_cast<int> (signal.size()));

        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, signal.data(), static_cast<int> (signal.size()));

        return buffer;
    }

    static juce::AudioBuffer<float> impulse (int numSamples, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        buffer.clear();

        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, 0, 1.0f);

        return buffer;
    }

    double sampleRate;
    synth::SubBlockDriver subBlocks { parameters.getChangeQueue() };
};
} // namespace torvane::test
