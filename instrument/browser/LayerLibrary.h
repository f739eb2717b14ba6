#pragma once

#include <LibraryManager.h>
#include <PatchManager.h>

#include <KV_Shared_Lib/vorn/views/KV_VORN_PatchLibrary.h>

#include <array>
#include <memory>

namespace torvane::components
{
/** The layer column's search field: names only, so no option menu; the clear button at its right end. */
class SearchBar : public kelvra::vorn::SearchBar
{
public:
    void resized() override;
};

/** The "Layer" caption bar with its search field. */
class LayerLibraryListHeader : public kelvra::vorn::ListHeader
{
public:
    LayerLibraryListHeader();
    void resized() override;
    void lookAndFeelApplied() override;

    /** Where the caption, drawn in the browser's header font, ends. */
    int getTitleEnd() const;

    /** The search field it shows; the base header's own stays without a size. */
    SearchBar layerSearchBar;
};

namespace detail
{
    /** The layer list's selection record: a tree nothing reads or saves, made before the list base that
        keeps a reference to it. */
    struct PrivateSelectionState
    {
        std::shared_ptr<juce::ValueTree> selectionState = std::make_shared<juce::ValueTree> ("props");
    };
} // namespace detail

/** The layer column: one row per listed layer, each a copy of its layer-library entry ("path" and "id"
    name it). A click loads that layer of that patch into the edited layer as one undoable step; the
    selection follows the edited layer's source, with a temporary row for a layer of the current patch that
    has no row of its own. Message thread only. */
class LayerLibraryList : private detail::PrivateSelectionState, public kelvra::vorn::PatchLibrary_PatchList
{
public:
    /** Row orders: the patch list's, with ties broken by the layer number. */
    struct LayerAtoZ
    {
        static int compareElements (const juce::ValueTree& first, const juce::ValueTree& second);
    };
    struct LayerZtoA
    {
        static int compareElements (const juce::ValueTree& first, const juce::ValueTree& second);
    };
    struct LayerFavSort
    {
        static int compareElements (const juce::ValueTree& first, const juce::ValueTree& second);
    };
    struct LayerAlphaSort
    {
        static int compareElements (const juce::ValueTree& first, const juce::ValueTree& second);
    };

    LayerLibraryList (PatchManager& patchManager, kelvra::SharedPointerHandle<kelvra::gui::AlertManager> alerts);
    ~LayerLibraryList() override;

    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void selectPrev (bool) override;
    void selectNext (bool) override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
    void syncSelectedRowToCurrentPatch() override;
    void selectRandom() override;
    void lookAndFeelChanged() override;

    /** Sorts the rows by a sort type (1 A to Z, 2 Z to A, 3 favourites, 4 alpha; others keep the order). */
    void sortLayers (int sortType);
    bool ensureTemporarySelfLayerRow (const juce::ValueTree& marked, int layer, const juce::String& currentPatchPath);
    bool removeTemporaryLayerRow (int layer);
    juce::ValueTree findChildByPathAndLayerId (juce::String path, int id) const;
    /** The temporary row of a layer (1 or 2); invalid when there is none. */
    juce::ValueTree getTemporaryRow (int layer) const;
    bool isCurrentRowShown() const noexcept { return currentRowFlag; }
    /** The icon of a source layer (1 = A, 2 = B); null when it could not be read. */
    juce::Drawable* getLayerIcon (int layer) const;

    PatchManager& layerPatchManager;
    LibraryManager& layerLibrary;

private:
    void step (int direction);
    int editedLayer() const;

    std::array<std::unique_ptr<juce::Drawable>, 2> layerIcons;
    std::array<juce::ValueTree, 2> temporaryRows;
    bool currentRowFlag = false;
    LayerAtoZ layerAtoZ;
    LayerZtoA layerZtoA;
    LayerFavSort layerFavSort;
    LayerAlphaSort layerAlphaSort;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerLibraryList)
};

/** A layer row: the favourite heart only (no menu, no alpha mark on layers). */
class LayerLibraryListRow : public kelvra::vorn::PatchLibrary_Patch_ListRowComponent
{
public:
    LayerLibraryListRow (LayerLibraryList& owner, int row);
    void positionIcons() override;
};

/** The layer browser's library panel: the collection and category columns over the layer library, and
    the layer column with its search and sort. Keeps its search and column selections in the per-instance
    state under keys of its own, beside the main browser's. Message thread only. */
class LayerLibrary : public kelvra::vorn::PatchLibrary
{
public:
    /** Type of the layer list's tree. */
    inline static const juce::Identifier LayerValueTreeId { "LayerValueTree" };
    inline static const juce::Identifier SearchBarTextId { "layerSearchBarText" };
    inline static const juce::Identifier CollectionListboxId { "layerColLBState" };
    inline static const juce::Identifier CategoryListboxId { "layerCatLBState" };
    inline static const juce::Identifier TypeListboxId { "layerTypLBState" };
    inline static const juce::Identifier TimbreListboxId { "layerTimLBState" };

    LayerLibrary (juce::Array<juce::File>& directories, kelvra::vorn::PatchManager& patchManager,
                  std::shared_ptr<juce::ValueTree>& perInstanceState,
                  kelvra::SharedPointerHandle<kelvra::gui::AlertManager> alerts);
    ~LayerLibrary() override;

    void resized() override;
    void refreshListboxes() override;
    void updateListboxData() override;
    void populatePatchListbox (bool useFilterResult) override;
    void prevPatch() override;
    void nextPatch() override;
    void randomPatch() override;
    void sortTypeChanged (int sortOrder) override;
    juce::ValueTree* getState() override;
    void patchChanged (kelvra::vorn::PatchManager*) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** The filter result trees of the four columns, in column order. */
    std::array<juce::ValueTree*, 4> getFilterResults();

    LayerLibraryListHeader layerHeader;
    LayerLibraryList layerList;
    LibraryManager& layerLibraryManager;

private:
    void initialiseSortPopup();
    void connectValueTreeListeners();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerLibrary)
};
} // namespace torvane::components
