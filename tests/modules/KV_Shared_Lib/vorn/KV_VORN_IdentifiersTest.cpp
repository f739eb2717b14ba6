/*
 * Compares identifier constants with the literal texts they stand for, so that a change to a key
 * is caught before it reaches stored data. One table pairs constants with their texts; the
 * remaining tests check relations between keys, such as the order of the macro labels and the
 * absence of duplicates among sibling nodes. The comparison matters because a ValueTree finds its
 * properties and children by these texts: after a change, a lookup in an older file would come
 * back empty without any error.
 */
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <KV_Shared_Lib/vorn/KV_VORN_MDL_Manager.h>
#include <KV_Shared_Lib/vorn/KV_VORN_PatchManager.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
namespace ids = kelvra::vorn::Identifiers;

// Pairs a constant with the text it must have. Both members refer to data that lives elsewhere:
// the constants and the string literals outlast the table.
struct KeyCase
{
    const juce::Identifier& constant;
    const char* stored;
};
} // namespace

// These keys are written into patch, library, collection and properties files exactly as they are.
TEST (VornIdentifiers, EveryKeyIsTheStoredText)
{
    // The right-hand texts are written out by hand on purpose and cannot be derived from the names
    // on the left: DirectoryMenuVisibleID, for instance, is stored as "addCollectionVisible".
    // Unusual spellings such as "QsConfimationState" are part of the stored format and have to
    // stay as they are. A new stored key needs its own row here to be covered.
    const std::vector<KeyCase> keys {
        { ids::metaDataID, "metadata" },
        { ids::paramDataID, "parameter_data" },
        { ids::pathID, "path" },
        { ids::nameID, "name" },
        { ids::authorID, "author" },
        { ids::collectionID, "collection" },
        { ids::notesID, "notes" },
        { ids::categoryID, "category" },
        { ids::typesID, "types" },
        { ids::timbresID, "timbres" },
        { ids::favID, "favourite" },
        { ids::alphaID, "alpha" },
        { ids::instrumentID, "instrument" },
        { ids::instrumentVersionID, "instrument-version" },
        { ids::macroLabel1ID, "macro_label1" },
        { ids::macroLabel2ID, "macro_label2" },
        { ids::macroLabel3ID, "macro_label3" },
        { ids::macroLabel4ID, "macro_label4" },
        { ids::MetadataLibraryID, "MD_LIB" },
        { ids::MdlChildID, "Patch" },
        { ids::selectedID, "selected" },

        { ids::ListDataID, "ListData" },
        { ids::PatchLibraryListItemID, "PatchLibraryListItem" },
        { ids::SaveMenuListItemID, "SaveMenuListItem" },
        { ids::ExportListItemID, "ExportListItem" },
        { ids::CollectionVT_ID, "Col_VT" },
        { ids::CategoryVT_ID, "Cat_VT" },
        { ids::TypeVT_ID, "Type_VT" },
        { ids::TimbreVT_ID, "Timbre_VT" },
        { ids::PatchVT_ID, "Patch_VT" },
        { ids::CollectionFilterVT_ID, "Col_FVT" },
        { ids::CategoryFilterVT_ID, "Cat_FVT" },
        { ids::TypeFilterVT_ID, "Type_FVT" },
        { ids::TimbreFilterVT_ID, "Timbre_FVT" },
        { ids::EditCollectionID, "Edit_Col_VT" },
        { ids::EditCategoryID, "Edit_Cat_VT" },
        { ids::EditTypeID, "Edit_Type_VT" },
        { ids::EditTimbreID, "Edit_Timbre_VT" },
        { ids::ExportVT_ID, "expVT" },
        { ids::multidragID, "multidrag" },
        { ids::multidragVT_ID, "multidragVT" },
        { ids::colOrderID, "colOrder" },
        { ids::noFilterID, "ALL" },
        { ids::noTagID, "NO TAG" },

        { ids::UserSettingsID, "VORN_Props" },
        { ids::programChangeID, "ProgChangeSlots" },
        { ids::assignedPatchID, "assigned_patch" },
        { ids::andOrStateID, "AndOrStates" },
        { ids::typeAndFilterStateID, "typeAndFilterState" },
        { ids::qsConfirmationStateID, "QsConfimationState" },
        { ids::progChangeOverwriteStateID, "ProgChangeOverwriteState" },
        { ids::patchSortStateID, "PatchSortState" },
        { ids::searchBarStateID, "SearchBarState" },
        { ids::lastDirectorySavedID, "LastDirectorySaved" },
        { ids::GlobalDirectoryListStateID, "GlobalDirectoryList" },

        { ids::PerInstanceState, "GUIProperties" },
        { ids::SaveMenuVisibleID, "saveMenuVisible" },
        { ids::DirectoryMenuVisibleID, "addCollectionVisible" },
        { ids::SearchBarTextID, "searchBarText" },
        { ids::ShowProgramChangeID, "showProgChange" },
        { ids::AuditionModeActive, "auditionModeActive" },
        { ids::CollectionListboxID, "colLBState" },
        { ids::CategoryListboxID, "catLBState" },
        { ids::TypeListboxID, "typLBState" },
        { ids::TimbreListboxID, "timLBState" },
        { ids::PatchListboxID, "patchLBState" },
        { ids::EditCollectionListboxID, "colEditLBState" },
        { ids::EditCategoryListboxID, "catEditLBState" },
        { ids::EditTypeListboxID, "typEditLBState" },
        { ids::EditTimbreListboxID, "timEditLBState" },
        { ids::IVTState, "IVT_State" },

        { kelvra::vorn::MDL_Manager::FileID, "KELVRA_COLLECTION" },
        { kelvra::vorn::PatchManager::StateNodes::PrevPatch, "PrevPatch" },
        { kelvra::vorn::PatchManager::StateNodes::NextPatch, "NextPatch" },
    };

    // EXPECT_EQ does not stop the loop, so a single run reports every key that differs.
    for (const auto& k : keys)
        EXPECT_EQ (k.constant.toString(), k.stored);
}

TEST (VornIdentifiers, MacroLabelOfMacroNIsEntryNMinusOne)
{
    // Holds pointers because a vector cannot hold references. The order is the macro order, which
    // the loop below relies on.
    const std::vector<const juce::Identifier*> labels { &ids::macroLabel1ID, &ids::macroLabel2ID, &ids::macroLabel3ID,
                                                        &ids::macroLabel4ID };

    // Has to be an ASSERT: the loop indexes both containers with the same n, and a shorter
    // macroLabelID would be read past its end.
    ASSERT_EQ (ids::macroLabelID.size(), labels.size());
    // n is the macro number, counted from 1, while the array counts from 0. Macro 1 is entry 0
    // with "macro_label1", and macro 4 is entry 3 with "macro_label4".
    for (size_t n = 1; n <= labels.size(); ++n)
    {
        EXPECT_EQ (ids::macroLabelID[n - 1], *labels[n - 1]);
        EXPECT_EQ (ids::macroLabelID[n - 1].toString(), "macro_label" + juce::String (n));
    }
}

TEST (VornIdentifiers, TypeAndTimbreFiltersKeepTheirOwnAndOrMode)
{
    EXPECT_NE (ids::timbreAndFilterStateID, ids::typeAndFilterStateID);
    // For the timbre key this test asks that it is not empty and differs from the type key; it
    // does not pin the exact text.
    EXPECT_TRUE (ids::timbreAndFilterStateID.isValid());

    // Both modes live side by side in the one "AndOrStates" child.
    juce::ValueTree andOrStates { ids::andOrStateID };
    andOrStates.setProperty (ids::typeAndFilterStateID, "and", nullptr);
    andOrStates.setProperty (ids::timbreAndFilterStateID, "or", nullptr);
    // Both values are read after both writes. With one shared key the second write would have
    // replaced "and", and this line would see "or".
    EXPECT_EQ (andOrStates[ids::typeAndFilterStateID].toString(), "and");
    EXPECT_EQ (andOrStates[ids::timbreAndFilterStateID].toString(), "or");
}

TEST (VornIdentifiers, PerUserStateChildrenAreDistinct)
{
    // Each child of "VORN_Props" is looked up by type; two sharing a key would overwrite each other.
    const std::vector<const juce::Identifier*> children {
        &ids::programChangeID,  &ids::andOrStateID,     &ids::qsConfirmationStateID, &ids::progChangeOverwriteStateID,
        &ids::patchSortStateID, &ids::searchBarStateID, &ids::lastDirectorySavedID,  &ids::GlobalDirectoryListStateID,
    };

    // insert() returns a pair whose second member is false when the text is already in the set, so
    // the later one of two equal keys fails and is named in the message. The list above is kept by
    // hand, so a new child type has to be added there to be checked.
    std::set<juce::String> seen;
    for (const auto* child : children)
        EXPECT_TRUE (seen.insert (child->toString()).second) << child->toString();
}
