#pragma once

#include "LayerLibrary.h"
#include "PatchLibrary.h"

#include <gui/helpers/GlobalPosition.h>
#include <gui/lookandfeel/PatchBrowser.h>

#include <KV_Shared_Lib/vorn/views/KV_VORN_BottomBar.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_DirectoryMenu.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_MetadataDisplay.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_PatchBrowser.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_SaveMenu.h>

#include <array>

namespace torvane
{
class UserSettings;
}

namespace torvane::components
{
class PatchBrowser;

/** The layer browser's bar: "Init Layer", "Prev", "Next", "Close" and "Random"; no programme changes and
    no audition. It has one mode: the save and directory modes of the browser it shares its state with
    never reach it. */
class LayerBrowserBottomBar : public kelvra::vorn::BottomBar
{
public:
    explicit LayerBrowserBottomBar (kelvra::vorn::AuditionProcessor* auditionProcessor);
    void resized() override;
    void showLoadMenuBar() override;
    void showSaveMenuBar() override;
    void showAddColMenuBar() override;
};

using LayerBrowserBase = kelvra::vorn::PatchBrowser<LayerLibrary, LayerBrowserBottomBar, kelvra::vorn::MetadataDisplay,
                                                    kelvra::vorn::DirectoryMenu, kelvra::vorn::SaveMenu>;

/** The layer browser: lists the layers of every library patch and loads one into the edited layer, leaving
    the other alone. Follows the main browser's library, marks for each layer the entry it came from, and
    writes layer favourites into the patch files. Starts hidden; the layer name displays open and close it.
    Only the layer library and its bar are laid out: the save panel and the directory menu are built but
    nothing here opens them. Message thread only. */
class LayerBrowser : public LayerBrowserBase, public helpers::GlobalPosition<LayerBrowser>, public PatchLibrary::Listener
{
public:
    static constexpr int width = 822;
    static constexpr int height = 500;

    LayerBrowser (PatchManager& patchManager, components::PatchBrowser& mainBrowser, UserSettings& userSettings);
    ~LayerBrowser() override;

    LayerLibrary& getLibrary() noexcept { return library; }
    LayerLibraryList& getLayerList() noexcept { return library.layerList; }
    /** Collection, category, type and timbre. */
    std::array<kelvra::vorn::PatchLibrary_List*, 4> getFilterLists() noexcept;
    kelvra::vorn::PatchLibrary_PatchList& getLibraryPatchList() noexcept { return library.patchList; }
    LayerBrowserBottomBar& getBottomBar() noexcept { return bottomBar; }
    kelvra::gui::AlertManager& getAlertManager() noexcept { return *alertManager; }

    /** Refreshes the layer list, the filter lists and the hidden patch list, then selects the row of the
        edited layer's source. */
    void refreshLists();

    /** Loads the Init patch's layer of the edited layer's number into the edited layer; warns when the Init
        patch is missing. */
    bool loadInitPatch() override;
    /** Writes a layer's favourite mark into its patch file, then into every copy of that layer's node. */
    void setPatchFavState (bool favourite, juce::ValueTree layerNode) override;
    /** Marks, for layers A and B, the library entry each was loaded from, loading nothing. */
    static void restoreLayerSelections (PatchManager& patchManager);
    /** The main browser's library rebuilt its lists: rebuild ours and restore the marks. */
    void onListboxesUpdated() override;

    static juce::ValueTree findLayerNodeByPathAndLayerId (const juce::ValueTree& parent, const juce::String& path, int layerId);
    static bool isMatchingLayerNode (const juce::ValueTree& node, const juce::String& path, int layerId);

    void resized() override;

private:
    void showFavouriteError();

    PatchManager& instrumentManager;
    components::PatchBrowser& mainBrowser;
    /** The instrument's browser colours; the views reach it through the view base's pointer. */
    lookandfeel::PatchBrowser layerLookAndFeel;
    bool revertingFavourite = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerBrowser)
};
} // namespace torvane::components
