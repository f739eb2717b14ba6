#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvra
{
/** The group class of both parameter layouts. */
class ProcessorParameterGroup : public juce::AudioProcessorParameterGroup
{
public:
    ProcessorParameterGroup (juce::String groupId, juce::String groupName, juce::String subgroupSeparator)
        : juce::AudioProcessorParameterGroup (std::move (groupId), std::move (groupName), std::move (subgroupSeparator))
    {
    }
};
} // namespace kelvra
