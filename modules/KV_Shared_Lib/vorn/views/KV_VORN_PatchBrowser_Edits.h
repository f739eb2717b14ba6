#pragma once

// Saving, the init patch and run-time edits of stored patches: the browser's operations that change patch
// files and the library. Included at the end of KV_VORN_PatchBrowser.h.

#include "KV_VORN_PatchBrowser.h"

namespace kelvra::vorn
{
template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::doQuickSave()
{
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::doSaveAs()
{
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::saveActions (juce::String, bool)
{
}

template <typename L, typename B, typename M, typename D, typename S>
bool PatchBrowser<L, B, M, D, S>::loadInitPatch()
{
    return false;
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::editPatchAtRuntime (juce::ValueTree, std::function<void (juce::ValueTree)>)
{
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::setPatchFavState (bool, juce::ValueTree)
{
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::setPatchAlphaState (int, juce::ValueTree)
{
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::renamePatch (juce::String, juce::String)
{
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::renameCollection (juce::Identifier, juce::Identifier)
{
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::showImportAlert (int, int, int)
{
}
} // namespace kelvra::vorn
