#pragma once

#include "ScopedTestHome.h"

#include <LayerSynth.h>
#include <PluginProcessor.h>
#include <utils/Paths.h>

#include <KV_Shared_Lib/utils/KV_GzipHandler.h>

#include <juce_events/juce_events.h>

#include <memory>

namespace torvane::test
{
/** Points the patch browser at the user's own patch folder only (through the properties file the
    processor reads), so a processor built afterwards loads no factory patch at start-up. */
inline void usePatchFolders (const juce::Array<juce::File>& folders)
{
    juce::ValueTree list ("GlobalDirectoryList");
    for (int i = 0; i < folders.size(); ++i)
        list.setProperty ("Dir" + juce::String (i), folders[i].getFullPathName(), nullptr);

    juce::ValueTree browserState ("VORN_Props");
    browserState.appendChild (list, nullptr);
    juce::ValueTree props ("props");
    props.appendChild (browserState, nullptr);
    KV_GzipHandler::writeValueTreeToFile (props, torvane::utils::paths::getPluginPropertiesFile());
}

/** The instrument's processor built headless under a temporary HOME and prepared for a sample rate and
    block size: `HeadlessProcessor instrument { 48000.0 };`. It starts from the parameter defaults: no
    patch loads at start-up. */
struct HeadlessProcessor
{
    explicit HeadlessProcessor (double sampleRate, int blockSize = 512, LayerSynthFactory layerFactory = {})
        : processor ((usePatchFolders ({ torvane::utils::paths::getUserPatchFolder() }),
                      std::make_unique<PluginProcessor> (std::move (layerFactory))))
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
