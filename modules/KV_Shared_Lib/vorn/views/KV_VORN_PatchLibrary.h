#pragma once

#include "KV_VORN_FittedTextButton.h"
#include "KV_VORN_IconButton.h"
#include "KV_VORN_ListHeader.h"
#include "KV_VORN_PatchLibrary_PatchList.h"
#include "KV_VORN_ProgramChange_List.h"

#include <KV_Shared_Lib/utils/KV_ValueTreeListener.h>
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

namespace kelvra::vorn
{
class DirectoryMenu;
class SaveMenu;
class MetadataDisplay;
class PlatformServices;

/** The per-instance keys a library panel keeps its search text and column selections under: a second
    panel over the same per-instance state (the layer browser's) takes its own, so the two never mix. */
struct LibraryStateKeys
{
    juce::Identifier searchText { Identifiers::SearchBarTextID };
    juce::Identifier collection { Identifiers::CollectionListboxID };
    juce::Identifier category { Identifiers::CategoryListboxID };
    juce::Identifier type { Identifiers::TypeListboxID };
    juce::Identifier timbre { Identifiers::TimbreListboxID };
};

/** The library panel of the patch browser: the collection, category, type and timbre columns narrow the
    library level by level (types and timbres each with an and/or mode) down to the patch column, which
    searches and sorts; the program-change column sits beside it when switched on. Restores an instance's
    column selections when built and rebuilds its columns after removals and rescans. Message thread only;
    a rescan runs on an alert's thread, and the columns are rebuilt once it has finished. */
class PatchLibrary : public GUI_Base,
                     public juce::Component,
                     public juce::ValueTree::Listener,
                     public juce::TextEditor::Listener,
                     public PatchManager::Listener,
                     public MDL_Manager::Listener
{
public:
    PatchLibrary (juce::Array<juce::File>& directories, PatchManager& patchManager,
                  std::shared_ptr<juce::ValueTree>& perInstanceState, SharedPointerHandle<gui::AlertManager> alerts,
                  LibraryStateKeys keys = {});
    ~PatchLibrary() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    virtual void refreshListboxes();
    virtual void updateListboxData();
    virtual void populatePatchListbox (bool useFilterResult);
    virtual void prevPatch();
    virtual void nextPatch();
    virtual void randomPatch();
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void nodeRemoved (juce::ValueTree& node) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    virtual void sortTypeChanged (int sortOrder);
    virtual bool launchLegacyPatchesDialogue();
    virtual juce::ValueTree* getState();

    void initialise();
    void listboxVTChanged (juce::ValueTree& row, const juce::Identifier& property);
    void filter (juce::ValueTree& source, juce::ValueTree& destination, juce::String value, bool selected,
                 juce::Identifier property);
    void doAndOrFiltering (bool andMode, juce::ValueTree& source, juce::ValueTree& destination, juce::String value, bool selected,
                           juce::Identifier property, juce::ValueTree& listTree);
    void populateFilterListboxes (juce::ValueTree patch);
    void setAndOrButtonText (juce::TextButton& toggle, bool& flag);
    void updateListboxesAfterSave (juce::ValueTree state);
    /** Rescans the patch folders behind a "REFRESHING..." progress alert, then rebuilds the columns. */
    void refreshFromPatchFiles();
    void launchInvalidPatchesDialogue();
    /** Rebuilds the columns (collection "ALL" selected), the save panel's tag lists and the import/export
        list from the library as it is now: after a rescan, and after a collection rename re-read the library. */
    void rebuildListsFromLibrary();

    /** The texts of the rescan dialogues: names of the invalid and the duplicate files, at most 11 in all. */
    static juce::String makeInvalidNamesText (const std::vector<juce::File>& invalid);
    static juce::String makeDuplicateNamesText (const std::vector<juce::File>& invalid,
                                                const std::vector<juce::File>& duplicates);

    /** Where files are revealed and invalid files go to the trash; the panel's own desktop services until
        the browser hands over its own. */
    void setPlatformServices (PlatformServices* services);
    PlatformServices& getPlatformServices() const;
    /** Shows or hides the program-change column (the per-instance "showProgChange"). */
    void setProgramChangeView (bool shouldShow);

    std::function<void (bool, juce::ValueTree&)> onPatchFavouriteChanged;
    std::function<void (int, juce::ValueTree&)> onPatchAlphaChanged;

    const LibraryStateKeys stateKeys;
    ValueTreeListener perUserListener;
    juce::ValueTree perUserState;
    std::shared_ptr<juce::ValueTree>& perInstanceState;
    PatchManager& patchManager;
    SharedPointerHandle<gui::AlertManager> alertManager;
    MDL_Manager* library = nullptr;
    DirectoryMenu* directoryMenu = nullptr;
    SaveMenu* saveMenu = nullptr;
    MetadataDisplay* metadataDisplay = nullptr;

    juce::ValueTree collectionFiltered { Identifiers::CollectionFilterVT_ID };
    juce::ValueTree categoryFiltered { Identifiers::CategoryFilterVT_ID };
    juce::ValueTree typeFiltered { Identifiers::TypeFilterVT_ID };
    juce::ValueTree timbreFiltered { Identifiers::TimbreFilterVT_ID };
    juce::String collectionFilterValue, categoryFilterValue, typeFilterValue, timbreFilterValue;
    juce::Array<juce::String> categoryValues, typeValues, timbreValues;

    bool typeFilterIsAnd = false;
    FittedTextButton typeToggle;
    bool timbreFilterIsAnd = false;
    FittedTextButton timbreToggle;

    ListHeader collectionHeader { "Collection" };
    PatchLibrary_List collectionList;
    ListHeader categoryHeader { "Category" };
    PatchLibrary_List categoryList;
    ListHeader typeHeader { "Types" };
    PatchLibrary_List typeList;
    ListHeader timbreHeader { "Timbres" };
    PatchLibrary_List timbreList;
    ListHeader patchHeader { "Patch" };
    PatchLibrary_PatchList patchList;
    ListHeader programChangeHeader { "Program Change" };
    ProgramChange_List programChangeList;

    bool showProgChange = false;
    juce::String searchText;
    bool isSearching = false;
    TransformablePopup sortPopup { this };
    /** Adds the four sort orders (item ids 1 to 4) to the sort popup; a choice calls `choose` with its id. */
    void addSortOrders (std::function<void (int)> choose);

    IconButton sortButton;
    IconButton refreshButton;
    IconButton collectionMenuButton;
    IconButton clearSlotsButton;
    float columnCount = 5.0f;

    /** The white separator between the filter columns and the patch column. */
    class WhiteBorder : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
    };
    WhiteBorder whiteBorder;

private:
    void initSortTypesPopup();
    void onToggleClicked (juce::TextButton& toggle, bool& flag, const juce::Identifier& key, PatchLibrary_List& list);
    void perUserPropertyChanged (juce::ValueTree& tree, const juce::Identifier& property);
    std::array<PatchLibrary_List*, 4> getFilterLists();
    void restoreSelections (const juce::ValueTree& state, bool scrollToEachRow);
    void rebuildAfterRescan();
    void moveInvalidFilesToTrash();

    std::unique_ptr<PlatformServices> ownPlatformServices;
    PlatformServices* platformServices = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchLibrary)
};
} // namespace kelvra::vorn
