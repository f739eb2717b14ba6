#pragma once

#include "KV_VORN_GUI_Base.h"

#include <KV_Shared_Lib/vorn/KV_VORN_PatchManager.h>

#include <memory>

namespace kelvra::vorn
{
/** One tag list of the save panel: "NO TAG" first, then every distinct value of its tag in the library and
    the tags the user added. Collection and category take one tag, types and timbres up to ten. The list box
    selection is mirrored into each row's "selected", which the panel turns into the patch's metadata, and
    stored per instance as row indices. Message thread only. */
class SaveMenu_List : public GUI_Base, public juce::ListBox, private juce::ListBoxModel, public juce::ValueTree::Listener
{
public:
    /** Numbered tags ("types0".."types9") stop at this many, so no more may be selected. */
    static constexpr int maximumTags = 10;

    SaveMenu_List (juce::Identifier treeType, PatchManager& patchManager, MDL_Manager* library,
                   std::shared_ptr<juce::ValueTree>& perInstanceState, juce::Identifier stateId);
    ~SaveMenu_List() override;

    void lookAndFeelApplied() override;
    void resized() override;
    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Rebuilds the rows from the library's `key` values ("key0".."key9" when `numbered`), remembering the
        texts that were selected for `updatePaintedRows`. */
    void setDataList (const juce::ValueTree& library, juce::String key, bool numbered);
    /** Sorts the rows and puts "NO TAG" first; the selected rows stay selected. */
    void sortData();
    /** Selects again the remembered tags that still have a row. */
    void updatePaintedRows();
    /** Adds `row` to the selection (a single-choice list replaces it) and flags it. */
    void setToValue (int row, bool dontScroll);
    juce::Array<juce::var> getSelectedRowsAsInts() const;
    /** The row holding exactly `text`, or -1. */
    int indexOf (const juce::String& text) const;
    bool isCollectionList() const;
    /** Shows the first row at the top, whole. */
    void scrollToTop();

    /** -1 the leftmost list, 1 the rightmost, 0 any other: the arrow keys stop at the ends. */
    int edgePosition = 0;
    PatchManager& patchManager;
    MDL_Manager* library = nullptr;
    std::shared_ptr<juce::ValueTree> perInstanceState;
    juce::Identifier stateId;
    bool multiSelect = false;
    juce::ValueTree listTree;
    juce::StringArray selectedNames;

private:
    /** The height of the last layout: a list laid out for the first time opens at its top. */
    int laidOutHeight = 0;

    void selectNoTagOnly();
    void storeSelection();
    void selectWithoutScrolling (int row);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveMenu_List)
};
} // namespace kelvra::vorn
