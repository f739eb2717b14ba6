#pragma once

#include "KV_VORN_PatchLibrary_List.h"

namespace kelvra::vorn
{
class PatchLibrary_Patch_ListRowComponent;

/** The patch column: one row per patch that passes the panel's filters and search. Selecting a row loads
    its patch through the library, and the selection follows the loaded patch. Serves previous, next and
    random, reloads and closes on a double click, and holds the marks of a multi-row drag onto the
    program-change slots. Message thread only. */
class PatchLibrary_PatchList : public PatchLibrary_List, public juce::ValueTree::Listener
{
public:
    PatchLibrary_PatchList (std::shared_ptr<juce::ValueTree>& perInstanceState, PatchManager& patchManager, MDL_Manager* library,
                            SharedPointerHandle<gui::AlertManager> alerts);
    /** A list of another row type whose selection goes under `selectionKey` of `perInstanceState`. */
    PatchLibrary_PatchList (juce::Identifier treeType, std::shared_ptr<juce::ValueTree>& perInstanceState,
                            juce::Identifier selectionKey, PatchManager& patchManager, MDL_Manager* library,
                            SharedPointerHandle<gui::AlertManager> alerts);
    ~PatchLibrary_PatchList() override;

    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void update() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void selectPrev (bool) override;
    void selectNext (bool) override;
    void nodeSelected (juce::ValueTree& node) override;
    void setLocalMdlNode (juce::ValueTree& node) override;
    void initListPopup() override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;
    void paintOverChildren (juce::Graphics&) override {}
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
    virtual void syncSelectedRowToCurrentPatch();
    virtual void selectRandom();
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Sorts the rows: 1 A to Z, 2 Z to A, 3 favourites first, 4 alpha marks first; kept for later fills. */
    void sortPatchData (int sortType);
    void setAllMultiDragFalse();
    /** Copies of the marked rows, in the current sort order ("multidragVT"). */
    juce::ValueTree getSortedMultiDragChildren();
    int getNumMultiDragRows() const;
    /** The row component shown for a row, or null when the row is off screen. */
    PatchLibrary_Patch_ListRowComponent* getRowComponent (int row) const;

    int multiDragAnchor = -1;
    std::function<void()> onPatchDoubleClicked;
    ListboxSorter::Fav favSorter;
    ListboxSorter::Alpha alphaSorter;
    juce::Random random;
    bool programChangeView = false;
    /** Set while the selection follows the loaded patch: that selection loads nothing. */
    bool suppressLoad = false;

private:
    void sortTree (juce::ValueTree& tree, int sortType);
    void loadRow (int row);
    void loadRelative (int step);
    void deleteSelectedPatch();
    void revealSelectedPatch();
    void renameSelectedPatch();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchLibrary_PatchList)
};

/** A patch row: the name through the browser's look, the favourite heart, the alpha mark and, on the
    selected row, the menu dots. In program-change view it takes the clicks itself to mark rows and to drag
    them onto the slots. */
class PatchLibrary_Patch_ListRowComponent : public juce::Component
{
public:
    PatchLibrary_Patch_ListRowComponent (PatchLibrary_PatchList& owner, int row);

    virtual void update (int row);
    virtual void positionIcons();
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The drag's label and image: the name in white over a clear row, ellipsised. */
    static juce::Image createDragImage (const juce::String& label, int width, int height);
    /** Starts a drag from `source` through its drag-and-drop container; false when there is none or one
        is dragging already. */
    static bool startDragFrom (juce::Component& source, const juce::String& description, const juce::String& label);

    int rowNumber = -1;
    juce::ValueTree rowNode;
    PatchLibrary_PatchList& owner;
    juce::String dragDescription { "ProgramChange" };
    juce::ImageButton heart;
    juce::ImageButton alphaMark;
    juce::ImageButton menuDots;
    bool shownAsSelected = false;

private:
    void applyMouseHandling();
    void setIconColour (juce::Colour colour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchLibrary_Patch_ListRowComponent)
};
} // namespace kelvra::vorn
