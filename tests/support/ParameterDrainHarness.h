#pragma once

#include <parameters/ParameterBase.h>
#include <parameters/ParameterChangeQueue.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <vector>

namespace torvane::test
{
/** The processor's handling of a few parameters, without the processor: sets every parameter to its
    default with a notification and registers it in a change queue (each queued once), prepares the
    parameters for a sample rate, and drains the queue once per sub-block of at most 32 samples. */
class ParameterDrainHarness
{
public:
    static constexpr int maximumSubBlockSize = 32;

    explicit ParameterDrainHarness (juce::AudioProcessor& processorToUse) : processor (processorToUse)
    {
        std::vector<ParameterBase*> parameters;

        for (auto* parameter : processor.getParameters())
        {
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

            if (auto* audioFace = dynamic_cast<ParameterBase*> (parameter))
                parameters.push_back (audioFace);
        }

        queue.registerParameters (parameters);
    }

    void prepareToPlay (double sampleRate, int samplesPerBlock)
    {
        subBlockSize = std::min (samplesPerBlock, maximumSubBlockSize);

        for (auto* parameter : processor.getParameters())
            if (auto* audioFace = dynamic_cast<ParameterBase*> (parameter))
                audioFace->prepare (static_cast<float> (sampleRate));
    }

    /** One host block: a drain per sub-block. */
    void processBlock (int numSamples)
    {
        for (int position = 0; position < numSamples; position += subBlockSize)
            queue.drain (std::min (subBlockSize, numSamples - position));
    }

    /** One sub-block of the prepared size. */
    void processSubBlock() { queue.drain (subBlockSize); }

    int getSubBlockSize() const noexcept { return subBlockSize; }

    ParameterChangeQueue queue;

private:
    juce::AudioProcessor& processor;
    int subBlockSize = maximumSubBlockSize;
};
} // namespace torvane::test
