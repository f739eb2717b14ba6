#pragma once

#include "ScopedTestHome.h"

#include <LayerSynth.h>
#include <PluginProcessor.h>

#include <juce_events/juce_events.h>

#include <memory>

namespace torvane::test
{
/** The instrument's processor built headless under a temporary HOME and prepared for a sample rate and
    block size: `HeadlessProcessor instrument { 48000.0 };` */
struct HeadlessProcessor
{
    explicit HeadlessProcessor (double sampleRate, int blockSize = 512, LayerSynthFactory layerFactory = {})
        : processor (std::make_unique<PluginProcessor> (std::move (layerFactory)))
    {
        processor->prepareToPlay (sampleRate, blockSize);
    }

    PluginProcessor* operator->() const noexcept { return processor.get(); }
    PluginProcessor& operator*() const noexcept { return *processor; }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ScopedTestHome home;
    std::unique_ptr<PluginProcessor> processor;
};
} // namespace torvane::test
