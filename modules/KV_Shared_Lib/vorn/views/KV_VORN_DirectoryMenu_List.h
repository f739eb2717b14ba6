#pragma once

#include "KV_VORN_GUI_Base.h"
#include "KV_VORN_TransformablePopup.h"

#include <KV_Shared_Lib/gui/KV_AlertManager.h>
#include <KV_Shared_Lib/utils/KV_SharedPointerHandle.h>
#include <KV_Shared_Lib/vorn/KV_VORN_PatchManager.h>

#include <functional>

namespace kelvra::vorn
{
class PlatformServices;

/** The patch folders the library scans, one row each: the factory folder, the user folder, then the extra
    folders in the order added. Edits the patch manager's list in place; a missing folder keeps its row and
    is drawn as missing. Single selection; the selected row's popup reveals the folder or counts its
    patch files. Message thread only. */
class DirectoryMenu_List : public GUI_Base, public juce::ListBox, private juce::ListBoxModel
{
public:
    DirectoryMenu_List (PatchManager& patchManager, juce::Array<juce::File>& directories,
                        SharedPointerHandle<gui::AlertManager> alerts);
    ~DirectoryMenu_List() override;

    void lookAndFeelApplied() override;
    void resized() override;
    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;

    /** Row height from the look and feel, rows refreshed, repainted, and `onSelectionChanged` told. */
    void update();

    /** "Factory Directory", "User Directory", then "Extra Directory 1", 2, ... */
    juce::String getRowLabel (int row) const;
    /** The drawn text: the label, a bar, two spaces and the folder's full path. */
    juce::String getRowText (int row) const;
    /** No path, or a path where no folder is. */
    bool isRowMissing (int row) const;
    /** The patch files below the selected row's folder, at any depth (0 for a missing folder). */
    int countPatchFiles (int row) const;
    /** Opens the row popup on the selected row, as a right click does. */
    void showRowPopup();

    /** Called after every selection change and every `update`. */
    std::function<void()> onSelectionChanged;

    SharedPointerHandle<gui::AlertManager> alertManager;
    PatchManager& patchManager;
    juce::Array<juce::File>& directories;
    TransformablePopup rowPopup { this };
    const juce::StringArray fixedRowLabels { "Factory Directory", "User Directory" };
    /** Where "Show Folder" reveals; set by the menu. */
    PlatformServices* platformServices = nullptr;

private:
    void showFileCount();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DirectoryMenu_List)
};

/** A directory row: lets clicks through to the list; its menu-dots button, shown on the selected row only,
    opens the row popup. */
class DirectoryMenu_ListRowComponent : public juce::Component
{
public:
    DirectoryMenu_ListRowComponent (DirectoryMenu_List& owner, int row);

    virtual void update (int row);
    void resized() override;

    DirectoryMenu_List& owner;
    juce::ImageButton menuDots;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DirectoryMenu_ListRowComponent)
};
} // namespace kelvra::vorn
