#pragma once

#include "KV_VORN_GUI_Base.h"
#include "KV_VORN_TransformablePopup.h"

#include <KV_Shared_Lib/gui/KV_AlertManager.h>
#include <KV_Shared_Lib/utils/KV_SharedPointerHandle.h>
#include <KV_Shared_Lib/vorn/KV_VORN_ListboxSorter.h>
#include <KV_Shared_Lib/vorn/KV_VORN_PatchManager.h>

#include <functional>
#include <memory>

namespace kelvra::vorn
{
class PlatformServices;

/** One column of the library panel: "ALL" and the values found in the library, multi-selectable. The
    selection is stored per instance and mirrored into each row's "selected", which the panel follows to
    narrow the columns after it. The collection column adds a popup to export, rename or delete a
    collection. Message thread only. */
class PatchLibrary_List : public GUI_Base, public juce::ListBox, private juce::ListBoxModel, public MDL_Manager::Listener
{
public:
    PatchLibrary_List (juce::Identifier treeType, std::shared_ptr<juce::ValueTree>& perInstanceState,
                       juce::Identifier selectionKey, PatchManager& patchManager, MDL_Manager* library,
                       SharedPointerHandle<gui::AlertManager> alerts);
    ~PatchLibrary_List() override;

    void lookAndFeelApplied() override;
    void resized() override;
    void parentHierarchyChanged() override;
    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void selectedRowsChanged (int lastRowSelected) override;
    virtual void sortData (int sortType);
    virtual void update();
    bool keyPressed (const juce::KeyPress& key) override;
    virtual void selectPrev (bool extendSelection);
    virtual void selectNext (bool extendSelection);
    void nodeSelected (juce::ValueTree& node) override;
    virtual void setLocalMdlNode (juce::ValueTree& node);
    virtual void initListPopup();
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;

    /** Replaces every row with "ALL" followed by `names`, sorted, and selects "ALL" alone. */
    void setDataList (juce::Array<juce::String> names);
    /** Appends a row for `name` unless one has it already. */
    void setData (juce::String name);
    /** Stores the selected rows under the selection key (not while suppressed or with nothing selected). */
    void writeToPerInstanceState();
    void setChildSelected (int row, bool selected, bool unused = false);
    juce::Array<juce::var> getSelectedRowsAsInts() const;
    /** The first selected row's text; empty when nothing is selected. */
    juce::String getFirstSelectedText() const;
    /** Opens the row popup, as a right click on the selected row does. */
    void showListPopup();
    bool isCollectionList() const;

    /** Where "Show Patch File" reveals and the desktop's trash; null until the panel hands its own over. */
    PlatformServices* platformServices = nullptr;

    std::function<void (juce::String)> onExportCollection;
    std::function<void (juce::Identifier, juce::Identifier)> onRenameCollection;
    std::function<void (juce::String, juce::String)> onRenamePatch;

    std::shared_ptr<juce::ValueTree>& perInstanceState;
    juce::Identifier selectionKey;
    juce::ValueTree listTree;
    PatchManager& patchManager;
    SharedPointerHandle<gui::AlertManager> alertManager;
    MDL_Manager* patchLibrary = nullptr;
    int sortOrder = 1;
    /** -1 the first column, 1 the last, 0 any other: the arrow keys stop at the ends. */
    int columnPosition = 0;
    ListboxSorter::AtoZ atoZ;
    ListboxSorter::ZtoA ztoA;
    ListboxSorter::Collection collectionSorter;
    TransformablePopup popup { this };
    bool popupBuilt = false;
    /** Set while the panel restores stored selections, so restoring writes nothing back. */
    bool suppressSelectionWrite = false;
    /** The library's entry of the loaded patch. */
    juce::ValueTree currentPatchNode;

    /** Row height (never below 1) and scroll steps of a browser list from its look and feel. */
    static void applyRowMetrics (juce::ListBox& list, LookAndFeel* lookAndFeel);
    /** A browser list's scroll bar: a fortieth of its width. */
    static void applyScrollBarThickness (juce::ListBox& list);
    /** Shows the one-button error of files that could not go to the trash. */
    static void showTrashError (SharedPointerHandle<gui::AlertManager>& alerts, const juce::StringArray& fileNames);
    /** Moves every patch file of a collection to the trash through `services`. Entries whose file stayed
        keep their place and are named in the trash error; the others leave the library, whose listeners
        rebuild. The undo history goes with them. */
    static void trashCollection (MDL_Manager& library, PlatformServices& services, SharedPointerHandle<gui::AlertManager>& alerts,
                                 const juce::String& collection);

protected:
    /** Moves keyboard focus to the neighbouring column on the left (-1) or right (1). */
    void moveFocusToNeighbour (int direction);
    void refreshRowHeight();
    void selectAdjacent (int step, bool extendSelection);
    void deleteCollection (const juce::String& name);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchLibrary_List)
};

/** A collection row: lets clicks through to the list, and carries the menu-dots button that opens the
    collection popup on the selected row. */
class PatchLibrary_Collection_ListRowComponent : public juce::Component
{
public:
    PatchLibrary_Collection_ListRowComponent (PatchLibrary_List& owner, int row);

    virtual void update (int row);
    void resized() override;

    PatchLibrary_List& owner;
    juce::ImageButton menuDots;

private:
    void positionIcons();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchLibrary_Collection_ListRowComponent)
};
} // namespace kelvra::vorn
