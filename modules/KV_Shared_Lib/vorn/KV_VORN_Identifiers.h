#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

/** Node types and property keys of patches, the metadata library, collection files and the patch
    browser's state. Every key is stored as written in patch, library, collection and properties files,
    irregular spellings included. */
namespace kelvra::vorn::Identifiers
{
// Patch metadata and library records. A patch is "patch" with the children "metadata" and
// "parameter_data"; the library "MD_LIB" holds one "Patch" node per file with the same metadata.
inline const juce::Identifier patchID { "patch" };
inline const juce::Identifier metaDataID { "metadata" };
inline const juce::Identifier paramDataID { "parameter_data" };
inline const juce::Identifier pathID { "path" };
inline const juce::Identifier nameID { "name" };
inline const juce::Identifier authorID { "author" };
inline const juce::Identifier collectionID { "collection" };
inline const juce::Identifier notesID { "notes" };
inline const juce::Identifier categoryID { "category" };
inline const juce::Identifier typesID { "types" };
inline const juce::Identifier timbresID { "timbres" };
inline const juce::Identifier favID { "favourite" };
inline const juce::Identifier alphaID { "alpha" };
/** On a library entry whose marks the user's library file keeps, because its patch file is factory data
    or read-only and is never rewritten. */
inline const juce::Identifier marksInLibraryID { "marks_in_library" };
inline const juce::Identifier instrumentID { "instrument" };
inline const juce::Identifier instrumentVersionID { "instrument-version" };
inline const juce::Identifier macroLabel1ID { "macro_label1" };
inline const juce::Identifier macroLabel2ID { "macro_label2" };
inline const juce::Identifier macroLabel3ID { "macro_label3" };
inline const juce::Identifier macroLabel4ID { "macro_label4" };
/** Label key of macro n (1 to 4) at entry n - 1; copies the four keys above, so it is defined after them. */
inline const std::array<juce::Identifier, 4> macroLabelID { macroLabel1ID, macroLabel2ID, macroLabel3ID, macroLabel4ID };
inline const juce::Identifier MetadataLibraryID { "MD_LIB" };
inline const juce::Identifier MdlChildID { "Patch" };
/** Marks the selected library node and list rows; never written to the library file. */
inline const juce::Identifier selectedID { "selected" };

// List trees of the browser views (in memory only).
inline const juce::Identifier ListDataID { "ListData" };
inline const juce::Identifier PatchLibraryListItemID { "PatchLibraryListItem" };
inline const juce::Identifier SaveMenuListItemID { "SaveMenuListItem" };
inline const juce::Identifier ExportListItemID { "ExportListItem" };
inline const juce::Identifier CollectionVT_ID { "Col_VT" };
inline const juce::Identifier CategoryVT_ID { "Cat_VT" };
inline const juce::Identifier TypeVT_ID { "Type_VT" };
inline const juce::Identifier TimbreVT_ID { "Timbre_VT" };
inline const juce::Identifier PatchVT_ID { "Patch_VT" };
inline const juce::Identifier CollectionFilterVT_ID { "Col_FVT" };
inline const juce::Identifier CategoryFilterVT_ID { "Cat_FVT" };
inline const juce::Identifier TypeFilterVT_ID { "Type_FVT" };
inline const juce::Identifier TimbreFilterVT_ID { "Timbre_FVT" };
inline const juce::Identifier EditCollectionID { "Edit_Col_VT" };
inline const juce::Identifier EditCategoryID { "Edit_Cat_VT" };
inline const juce::Identifier EditTypeID { "Edit_Type_VT" };
inline const juce::Identifier EditTimbreID { "Edit_Timbre_VT" };
inline const juce::Identifier ExportVT_ID { "expVT" };
inline const juce::Identifier multidragID { "multidrag" };
inline const juce::Identifier multidragVT_ID { "multidragVT" };
inline const juce::Identifier colOrderID { "colOrder" };

// Fixed row texts.
/** First row of every filter list: filters nothing and sorts before every other row. */
inline const juce::Identifier noFilterID { "ALL" };
/** First row of every save-panel tag list. */
inline const juce::Identifier noTagID { "NO TAG" };

// Per-user browser state, kept in the properties file.
inline const juce::Identifier UserSettingsID { "VORN_Props" };
inline const juce::Identifier programChangeID { "ProgChangeSlots" };
/** Program-change slot n (1 to 128) is the child "Slot" + n of the programChangeID node. */
inline const juce::Identifier programChangeSlotPrefixID { "Slot" };
inline const juce::Identifier assignedPatchID { "assigned_patch" };
/** The assigned patch of a slot that holds none. */
inline const juce::Identifier emptySlotID { "Empty" };
inline const juce::Identifier andOrStateID { "AndOrStates" };
inline const juce::Identifier typeAndFilterStateID { "typeAndFilterState" };
/** Its own key, so the type and timbre filters each keep their and/or mode. */
inline const juce::Identifier timbreAndFilterStateID { "timbreAndFilterState" };
/** The missing "r" is part of the stored key. */
inline const juce::Identifier qsConfirmationStateID { "QsConfimationState" };
inline const juce::Identifier progChangeOverwriteStateID { "ProgChangeOverwriteState" };
inline const juce::Identifier patchSortStateID { "PatchSortState" };
inline const juce::Identifier searchBarStateID { "SearchBarState" };
inline const juce::Identifier lastDirectorySavedID { "LastDirectorySaved" };
inline const juce::Identifier GlobalDirectoryListStateID { "GlobalDirectoryList" };
/** The value of the single-valued state nodes above (confirmations, overwrite mode, last save folder). */
inline const juce::Identifier stateValueID { "state" };

// Per-instance browser state, one tree per editor instance.
inline const juce::Identifier PerInstanceState { "GUIProperties" };
inline const juce::Identifier SaveMenuVisibleID { "saveMenuVisible" };
inline const juce::Identifier DirectoryMenuVisibleID { "addCollectionVisible" };
inline const juce::Identifier SearchBarTextID { "searchBarText" };
inline const juce::Identifier ShowProgramChangeID { "showProgChange" };
inline const juce::Identifier AuditionModeActive { "auditionModeActive" };
inline const juce::Identifier CollectionListboxID { "colLBState" };
inline const juce::Identifier CategoryListboxID { "catLBState" };
inline const juce::Identifier TypeListboxID { "typLBState" };
inline const juce::Identifier TimbreListboxID { "timLBState" };
inline const juce::Identifier PatchListboxID { "patchLBState" };
inline const juce::Identifier EditCollectionListboxID { "colEditLBState" };
inline const juce::Identifier EditCategoryListboxID { "catEditLBState" };
inline const juce::Identifier EditTypeListboxID { "typEditLBState" };
inline const juce::Identifier EditTimbreListboxID { "timEditLBState" };
inline const juce::Identifier IVTState { "IVT_State" };
} // namespace kelvra::vorn::Identifiers

namespace kelvra::vorn
{
/** The settings through which a patch browser's owner drives it. Kept outside the browser template so
    that every instantiation shares the one pair of identifiers, and headless code (the settings trees)
    reaches them without the browser's views; the template names it `StateNodes`. */
struct PatchBrowserStateNodes
{
    /** Per-instance setting ("instanceSettings"): the browser is shown. */
    inline static const juce::Identifier BrowserVisible { "isBrowserVisible" };
    /** Per-user setting ("userSettings"): the browser's font-scale choice. */
    inline static const juce::Identifier VORNFontSize { "vornFontSize" };
};
} // namespace kelvra::vorn
