#pragma once

#include "KV_VORN_ListHeader.h"

#include <KV_Shared_Lib/gui/KV_AlertManager.h>
#include <KV_Shared_Lib/utils/KV_SharedPointerHandle.h>
#include <KV_Shared_Lib/vorn/KV_VORN_MDL_Manager.h>

#include <functional>

namespace kelvra::vorn
{
class PlatformServices;
class PatchLibrary_List;

/** The collection list of the import/export panel: one row per collection, single selection. A click hands
    the row's collection to the panel; a click below the rows deselects without forgetting it. */
class ImportExportMenu_List : public GUI_Base, public juce::ListBox, private juce::ListBoxModel
{
public:
    explicit ImportExportMenu_List (juce::ValueTree* exportTree);
    ~ImportExportMenu_List() override;

    void lookAndFeelApplied() override;
    void resized() override;
    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

    std::function<void (juce::String)> onRowClicked;
    juce::ValueTree* exportTree = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImportExportMenu_List)
};

/** Exports a collection of the library into one collection file, imports such a file into the user patch
    folder behind an "IMPORTING..." progress alert, and moves a whole collection to the trash. Message thread,
    except the import itself, which runs on the alert's thread. */
class ImportExportMenu : public GUI_Base, public juce::Component
{
public:
    /** Collection files: the extension export writes (a dot, the plug-in code "kvtn", "Col") and the import
        chooser's patterns, which also offer the ".cpt2" files earlier versions wrote (same content). */
    inline static const juce::String collectionExtension { ".kvtnCol" };
    inline static const juce::String collectionPattern { "*.kvtnCol;*.cpt2" };

    ImportExportMenu (MDL_Manager* library, SharedPointerHandle<gui::AlertManager> alerts);
    ~ImportExportMenu() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelApplied() override;

    /** Lists the library's collections in library order (first occurrence) and forgets the chosen one. */
    void populateList();
    /** Asks where to write `selectedCollection`; the "Export" button also needs a selected row. */
    void exportCollection (bool skipSelectionCheck);
    /** Asks for a collection file and imports it. */
    void importCollection();
    /** Asks, then moves every patch file of `selectedCollection` to the trash. */
    void deleteCollection();
    void showErrorAlert (juce::String message);
    void showErrorMessage (MDL_Manager::ErrorFlag flag, juce::String name, juce::String unused = {});
    /** The collection list's popup exports through this panel, with no row of its own selected. */
    void connectExportOf (PatchLibrary_List& collectionList);

    /** Where choosers open and the trash; tests hand over a fake. Must outlive the panel. */
    PlatformServices* platformServices = nullptr;

    /** Whether a collection holds factory or read-only patches, which are never moved to the trash. */
    std::function<bool (const juce::String&)> holdsProtectedPatch;
    /** Receives the imported, invalid and duplicate counts of a finished import. */
    std::function<void (int, int, int)> onImportFinished;

    SharedPointerHandle<gui::AlertManager> alertManager;
    MDL_Manager* library = nullptr;
    int importResult = 0;
    juce::String importPath;
    juce::ValueTree exportTree { "expVT" };
    juce::String exportFileName;
    juce::String selectedCollection;
    int importedCount = 0, invalidCount = 0, duplicateCount = 0;
    ImportExportMenu_List exportList { &exportTree };
    ListHeader header { "IMPORT/EXPORT COLLECTION" };
    ListHeader footer { {} };
    juce::TextButton exportButton { "Export" }, importButton { "Import" }, deleteButton { "Delete" };
    int cachedWidth = 0, cachedParentHeight = 0;

private:
    void writeExport (const juce::File& chosen);
    void finishImport();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImportExportMenu)
};
} // namespace kelvra::vorn
