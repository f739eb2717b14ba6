#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace torvane
{
class Parameters;
}

namespace torvane::midi
{
/** The instrument's MIDI controller mapping, owned by the parameter set.

    For now it only keeps what it is built with; learning, the stored mapping and the default
    assignments come with the controller-mapping subsystem. */
class MidiCCManager
{
public:
    MidiCCManager (Parameters& parameters, juce::AudioProcessorValueTreeState& state, const juce::String& propertiesFilePath,
                   const juce::String& unused);
    ~MidiCCManager();

    Parameters& getParameters() const noexcept { return parameters; }
    juce::AudioProcessorValueTreeState& getState() const noexcept { return state; }
    const juce::String& getPropertiesFilePath() const noexcept { return propertiesFilePath; }

private:
    Parameters& parameters;
    juce::AudioProcessorValueTreeState& state;
    juce::String propertiesFilePath;

    JUCE_DECLARE_NON_COPYABLE (MidiCCManager)
};
} // namespace torvane::midi
