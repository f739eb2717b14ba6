#include "PatchBrowser.h"

#include <KV_Shared_Lib/gui/KV_GlobalStyleSheet.h>

namespace torvane::components
{
namespace ids = kelvra::vorn::Identifiers;

void PatchBrowser::PatchList::selectPrev (bool)
{
    selectRelative (-1);
}

void PatchBrowser::PatchList::selectNext (bool)
{
    selectRelative (1);
}

void PatchBrowser::PatchList::selectRelative (int step)
{
    auto& library = patchManager.getLibraryManager();
    const auto count = library.mdLib.getNumChildren();
    if (count == 0)
        return;

    const auto current = patchManager.getCurrentPatchFile().getFullPathName();
    int index = -1;
    for (int i = 0; i < count && current.isNotEmpty(); ++i)
        if (library.mdLib.getChild (i)[ids::pathID].toString() == current)
            index = i;

    const auto target = index < 0 ? (step < 0 ? count - 1 : 0) : (index + step + count) % count;
    library.selectPatch (library.mdLib.getChild (target)[ids::pathID].toString(), true);
}

//======================================================================================================
PatchBrowser::PatchBrowser (PatchManager& manager) : patchManager (manager), patchList (manager)
{
    perInstanceState.setProperty (ids::SaveMenuVisibleID, false, nullptr);
    addAndMakeVisible (closeButton);
    addAndMakeVisible (initPatchButton);
}

PatchBrowser::~PatchBrowser() = default;

void PatchBrowser::showLoadMenu (bool)
{
    perInstanceState.setProperty (ids::SaveMenuVisibleID, false, nullptr);
    repaint();
}

void PatchBrowser::showSaveMenu()
{
    perInstanceState.setProperty (ids::SaveMenuVisibleID, true, nullptr);
    repaint();
}

bool PatchBrowser::doQuickSave()
{
    const auto file = patchManager.getCurrentPatchFile();
    if (! file.existsAsFile())
        return false;

    auto metadata = patchManager.getCurrentPatch().getChildWithName (ids::metaDataID).createCopy();
    metadata.setProperty (ids::nameID, file.getFileNameWithoutExtension(), nullptr);
    return patchManager.savePatch (metadata, file.getParentDirectory().getFullPathName(), true);
}

bool PatchBrowser::loadInitPatch()
{
    return patchManager.handlePatchLoad (patchManager.getPathToInitPatch());
}

void PatchBrowser::setPatchFavState (bool isFavourite, juce::ValueTree entry)
{
    if (! entry.isValid())
        return;

    entry.setProperty (ids::favID, isFavourite ? "1" : "0", nullptr);
    if (entry[ids::pathID].toString() == patchManager.getCurrentPatchFile().getFullPathName())
    {
        auto metadata = patchManager.getCurrentPatch().getChildWithName (ids::metaDataID);
        metadata.setProperty (ids::favID, isFavourite ? "1" : "0", nullptr);
    }
}

void PatchBrowser::paint (juce::Graphics& g)
{
    g.fillAll (kelvra::gui::GlobalStyleSheet::MediumGrey);
    g.setColour (kelvra::gui::GlobalStyleSheet::OffWhite);
    g.setFont (24.0f * fontScale);
    g.drawText (isSaveMenuVisible() ? "Save" : "Patches", getLocalBounds().reduced (20), juce::Justification::centredTop);
}

void PatchBrowser::resized()
{
    auto bar = getLocalBounds().removeFromBottom (50).reduced (10, 8);
    closeButton.setBounds (bar.removeFromRight (120));
    bar.removeFromRight (10);
    initPatchButton.setBounds (bar.removeFromRight (120));
}
} // namespace torvane::components
