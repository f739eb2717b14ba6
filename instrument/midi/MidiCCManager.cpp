#include "MidiCCManager.h"

namespace torvane::midi
{
MidiCCManager::MidiCCManager (Parameters& parametersToUse, juce::AudioProcessorValueTreeState& stateToUse,
                              const juce::String& path, const juce::String&)
    : parameters (parametersToUse),
      state (stateToUse),
      propertiesFilePath (path)
{
}

MidiCCManager::~MidiCCManager() = default;
} // namespace torvane::midi
