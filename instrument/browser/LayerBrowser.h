#pragma once

#include "LayerLibrary.h"

#include <gui/helpers/GlobalPosition.h>
#include <gui/lookandfeel/PatchBrowser.h>

#include <KV_Shared_Lib/gui/KV_AlertManager.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_BottomBar.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace torvane
{
class UserSettings;
}

namespace torvane::components
{
class PatchBrowser;

/** The layer browser's bar: "Init Layer", "Prev", "Next", "Close" and "Random"; no programme changes and
    no audition. */
class LayerBrowserBottomBar : public kelvra::vorn::BottomBar
{
public:
    explicit LayerBrowserBottomBar (kelvra::vorn::AuditionProcessor* auditionProcessor);
    void resized() override;
};

/** The layer browser: lists the layers of every library patch and loads one into the edited layer, leaving
    the other alone. Follows the main browser's library, marks for each layer the entry it came from, and
    writes layer favourites into the patch files. Starts hidden; the layer name displays open and close it.
    Message thread only. */
class LayerBrowser : public kelvra::vorn::GUI_Base, public juce::Component, public helpers::GlobalPosition<LayerBrowser>
{
public:
    static constexpr int width = 822;
    static constexpr int height = 500;

    LayerBrowser (PatchManager& patchManager, PatchBrowser& mainBrowser, UserSettings& userSettings);
    ~LayerBrowser() override;

    LayerLibrary& getLibrary() noexcept { return library; }
    LayerLibraryList& getLayerList() noexcept { return library.layerList; }
    /** Collection, category, type and timbre. */
    std::array<kelvra::vorn::PatchLibrary_List*, 4> getFilterLists() noexcept;
    kelvra::vorn::PatchLibrary_PatchList& getLibraryPatchList() noexcept { return library.patchList; }
    LayerBrowserBottomBar& getBottomBar() noexcept { return bottomBar; }
    kelvra::gui::AlertManager& getAlertManager() noexcept { return *alerts; }

    /** Refreshes the layer list, the filter lists and the hidden patch list, then selects the row of the
        edited layer's source. */
    void refreshLists();

    /** Loads the Init patch's layer of the edited layer's number into the edited layer; warns when the Init
        patch is missing. */
    bool loadInitPatch();
    /** Writes a layer's favourite mark into its patch file, then into every copy of that layer's node. */
    void setPatchFavState (bool favourite, juce::ValueTree layerNode);
    /** Marks, for layers A and B, the library entry each was loaded from, loading nothing. */
    void restoreLayerSelections();
    /** The main browser's library rebuilt its lists: rebuild ours and restore the marks. */
    void onListboxesUpdated();

    static juce::ValueTree findLayerNodeByPathAndLayerId (const juce::ValueTree& parent, const juce::String& path, int layerId);
    static bool isMatchingLayerNode (const juce::ValueTree& node, const juce::String& path, int layerId);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

private:
    void showFavouriteError();

    PatchManager& patchManager;
    PatchBrowser& mainBrowser;
    lookandfeel::PatchBrowser lookAndFeel;
    std::shared_ptr<kelvra::gui::AlertManager> alerts;
    std::shared_ptr<juce::ValueTree> perInstanceState;
    juce::Array<juce::File> directories;
    LayerLibrary library;
    LayerBrowserBottomBar bottomBar;
    bool revertingFavourite = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerBrowser)
};
} // namespace torvane::components
