#pragma once

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <PluginProcessor.h>
#include <support/HeadlessProcessor.h>
#include <utils/Paths.h>

namespace torvane::test
{
/** Saves patches into the user folder, so the library has entries to step through and the current patch
    has a file. */
inline void savePatches (PluginProcessor& processor, const juce::StringArray& names)
{
    namespace ids = kelvra::vorn::Identifiers;
    const auto folder = torvane::utils::paths::getUserPatchFolder();
    folder.createDirectory();
    for (const auto& name : names)
    {
        juce::ValueTree metadata (ids::metaDataID);
        metadata.setProperty (ids::nameID, name, nullptr);
        processor.patchManager.savePatch (metadata, folder.getFullPathName(), false);
    }
}

inline juce::String currentPatchName (PluginProcessor& processor)
{
    return processor.patchManager.getCurrentPatchFile().getFileNameWithoutExtension();
}
} // namespace torvane::test
