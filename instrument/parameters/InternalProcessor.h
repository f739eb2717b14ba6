#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace torvane::helpers
{
/** A processor that does nothing but host parameters: the internal parameters, so that they are
    not host parameters of the instrument, and the parameter trees of tools and tests. */
class InternalProcessor : public juce::AudioProcessor
{
public:
    InternalProcessor() : juce::AudioProcessor (BusesProperties()) {}

    const juce::String getName() const override { return "Internal"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    JUCE_DECLARE_NON_COPYABLE (InternalProcessor)
};
} // namespace torvane::helpers
