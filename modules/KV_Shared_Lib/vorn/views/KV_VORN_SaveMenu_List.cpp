/*
 * Backs one tag list of the save panel with a tree whose children are the rows, row 0 standing for
 * "no tag". Changes in the tree reach the list box through the listener callbacks, which make it
 * read the row count again. Clicks and keys end in `selectedRowsChanged`, which enforces the
 * selection rules, mirrors the result into each row's `selectedID` and stores the row numbers in
 * the per-instance state. A rebuild with `setDataList` leaves nothing selected, so
 * `updatePaintedRows` has to follow it to bring back the tags that still occur.
 */
#include "KV_VORN_SaveMenu_List.h"

#include "KV_VORN_LookAndFeel.h"
#include "KV_VORN_PatchLibrary_List.h"

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <KV_Shared_Lib/vorn/KV_VORN_ListboxSorter.h>

namespace kelvra::vorn
{
namespace ids = Identifiers;

namespace
{
    const juce::String noTagText = ids::noTagID.toString();

    juce::ValueTree makeRow (const juce::var& text)
    {
        return juce::ValueTree (ids::SaveMenuListItemID, { { ids::ListDataID, text } });
    }
} // namespace

SaveMenu_List::SaveMenu_List (juce::Identifier treeType, PatchManager& patchManagerToUse, MDL_Manager* libraryToUse,
                              std::shared_ptr<juce::ValueTree>& perInstanceStateToUse, juce::Identifier stateIdToUse)
    : juce::ListBox (treeType.toString(), nullptr),
      patchManager (patchManagerToUse),
      library (libraryToUse),
      perInstanceState (perInstanceStateToUse),
      stateId (stateIdToUse),
      listTree (treeType)
{
    root = this;
    setModel (this);
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    setHasFocusOutline (true);
    listTree.addListener (this);
}

SaveMenu_List::~SaveMenu_List()
{
    listTree.removeListener (this);
    // The `ListBox` base is destroyed after this part of the object and must not be left with a
    // model pointer to it.
    setModel (nullptr);
}

bool SaveMenu_List::isCollectionList() const
{
    // The tree type given to the constructor decides this, and with it the sort order.
    return listTree.hasType (ids::EditCollectionID);
}

//======================================================================================================
void SaveMenu_List::lookAndFeelApplied()
{
    PatchLibrary_List::applyRowMetrics (*this, browserLookAndFeel);
    updateContent();
}

void SaveMenu_List::resized()
{
    // True whenever the height goes from none to some, so it must be worked out before
    // `laidOutHeight` is overwritten.
    const auto firstLayout = laidOutHeight <= 0 && getHeight() > 0;
    laidOutHeight = getHeight();
    juce::ListBox::resized();
    PatchLibrary_List::applyScrollBarThickness (*this);

    // Tags selected before the list had a height scrolled it by a row height of no meaning.
    if (firstLayout)
        scrollToTop();
}

void SaveMenu_List::scrollToTop()
{
    if (auto* viewport = getViewport())
        viewport->setViewPosition (viewport->getViewPositionX(), 0);
}

int SaveMenu_List::getNumRows()
{
    return listTree.isValid() ? listTree.getNumChildren() : 0;
}

void SaveMenu_List::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // Row 0 is drawn without asking the tree. A row past the end yields an invalid child and so an
    // empty text.
    const auto text = rowNumber <= 0 ? noTagText : listTree.getChild (rowNumber)[ids::ListDataID].toString();
    if (browserLookAndFeel != nullptr)
    {
        browserLookAndFeel->drawListboxRow (rowNumber, g, width, height, text, rowIsSelected, false);
        return;
    }
    g.setColour (findColour (juce::ListBox::textColourId));
    g.drawText (text, 0, 0, width, height, juce::Justification::centredLeft, true);
}

void SaveMenu_List::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    // The list box selects only rows below the count it last read, so it has to update its content
    // before a new row can be selected.
    lookAndFeelApplied();
    repaint();
}

void SaveMenu_List::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    lookAndFeelApplied();
    repaint();
}

//======================================================================================================
void SaveMenu_List::setDataList (const juce::ValueTree& libraryTree, juce::String key, bool numbered)
{
    // Remembered as texts because the row nodes are thrown away below and their numbers may
    // change. `updatePaintedRows` looks them up again.
    selectedNames.clear();
    const auto selection = getSelectedRows();
    for (int i = 0; i < selection.size(); ++i)
        selectedNames.add (listTree.getChild (selection[i])[ids::ListDataID].toString());

    // Each removal lets the list box drop the row from its selection, which falls back to "NO TAG" as
    // long as rows remain.
    for (int i = listTree.getNumChildren(); --i >= 0;)
        listTree.removeChild (i, nullptr);
    lookAndFeelApplied();
    repaint();

    // Added before the library's values, so that a tag with the same text counts as a duplicate
    // and is dropped.
    listTree.addChild (makeRow (noTagText), 0, nullptr);

    auto addValue = [this] (const juce::var& value)
    {
        // A missing property converts to an empty text, so unused tag slots are skipped here too.
        if (value.toString().isNotEmpty() && indexOf (value.toString()) < 0)
            listTree.appendChild (makeRow (value), nullptr);
    };
    for (const auto& entry : libraryTree)
    {
        if (! numbered)
        {
            addValue (entry[juce::Identifier (key)]);
            continue;
        }
        // Numbered keys start at 0: a key `k` is read as `k0`, `k1` and so on, up to `maximumTags
        // - 1`.
        for (int i = 0; i < maximumTags; ++i)
            addValue (entry[juce::Identifier (key + juce::String (i))]);
    }

    sortData();
    lookAndFeelApplied();
    repaint();
}

void SaveMenu_List::sortData()
{
    if (listTree.getNumChildren() == 0)
        return;

    // Holds the nodes rather than row numbers, since a node can still be found with `indexOf`
    // after the sort has moved it.
    juce::Array<juce::ValueTree> selectedRows;
    const auto selection = getSelectedRows();
    for (int i = 0; i < selection.size(); ++i)
        selectedRows.add (listTree.getChild (selection[i]));

    if (isCollectionList())
    {
        // The third name in the factory order gets index 2; a collection not named there gets no
        // index.
        const auto factoryOrder = patchManager.getFactoryCollectionOrder();
        for (auto row : listTree)
            if (const auto index = factoryOrder.indexOf (row[ids::ListDataID].toString()); index >= 0)
                row.setProperty (ids::colOrderID, index, nullptr);
        ListboxSorter::Collection sorter;
        listTree.sort (sorter, nullptr, false);
    }
    else
    {
        ListboxSorter::AtoZ sorter;
        listTree.sort (sorter, nullptr, false);
    }

    // The sort treats this row like any other, but painting and the selection rules rely on it
    // being row 0.
    if (const auto noTagRow = indexOf (noTagText); noTagRow > 0)
        listTree.moveChild (noTagRow, 0, nullptr);

    // The selection follows its rows to their new places, and nothing is reported for the move.
    juce::SparseSet<int> moved;
    for (const auto& row : selectedRows)
        if (const auto index = listTree.indexOf (row); index >= 0)
            moved.addRange ({ index, index + 1 });
    setSelectedRows (moved, juce::dontSendNotification);
    repaint();
}

void SaveMenu_List::updatePaintedRows()
{
    // Names that no longer occur are passed over. Each match goes through `selectedRowsChanged`,
    // which sets the flags and stores the selection.
    for (const auto& name : selectedNames)
        if (name.isNotEmpty())
            if (const auto row = indexOf (name); row >= 0)
                selectWithoutScrolling (row);
}

void SaveMenu_List::setToValue (int row, bool dontScroll)
{
    selectRow (row, dontScroll, false);
    // Flags what the list box holds: an eleventh tag it refused stays unflagged.
    if (auto child = listTree.getChild (row); child.isValid())
        child.setProperty (ids::selectedID, isRowSelected (row), nullptr);
}

juce::Array<juce::var> SaveMenu_List::getSelectedRowsAsInts() const
{
    juce::Array<juce::var> rows;
    const auto selection = getSelectedRows();
    for (int i = 0; i < selection.size(); ++i)
        rows.add (selection[i]);
    return rows;
}

int SaveMenu_List::indexOf (const juce::String& text) const
{
    for (int i = 0; i < listTree.getNumChildren(); ++i)
        if (listTree.getChild (i)[ids::ListDataID].toString() == text)
            return i;
    return -1;
}

void SaveMenu_List::storeSelection()
{
    if (perInstanceState != nullptr)
        perInstanceState->setProperty (stateId, getSelectedRowsAsInts(), nullptr);
}

void SaveMenu_List::selectWithoutScrolling (int row)
{
    // Other rows stay selected if the list box allows several; otherwise it replaces the selection
    // itself.
    selectRow (row, true, false);
}

//======================================================================================================
void SaveMenu_List::selectedRowsChanged (int lastRowSelected)
{
    // An empty selection is not stored here; `selectNoTagOnly` stores row 0 in its place.
    if (getNumSelectedRows() > 0)
        storeSelection();

    // A real tag displaces "no tag": with rows 0 and 3 selected and 3 the latest, only 3 remains.
    // Deselecting calls this method again before it returns.
    if (isRowSelected (0) && lastRowSelected > 0)
        deselectRow (0);

    // Choosing row 0 clears all tags, and losing the last tag falls back to row 0.
    if (getNumSelectedRows() == 0 || lastRowSelected == 0)
    {
        selectNoTagOnly();
        return;
    }

    if (multiSelect && getNumSelectedRows() > maximumTags)
    {
        // The list box reports the undone row anew.
        deselectRow (getLastRowSelected());
        return;
    }

    // Old flags are cleared before new ones are set, so going from row 2 to row 5 never shows a
    // listener both flagged.
    for (int i = 0; i < listTree.getNumChildren(); ++i)
        if (! isRowSelected (i))
            listTree.getChild (i).setProperty (ids::selectedID, false, nullptr);
    for (int i = 0; i < listTree.getNumChildren(); ++i)
        if (isRowSelected (i))
            listTree.getChild (i).setProperty (ids::selectedID, true, nullptr);
}

void SaveMenu_List::selectNoTagOnly()
{
    // Without rows there is nothing to fall back to, and the stored selection stays as it is.
    if (getNumRows() == 0)
        return;

    // Set quietly: selecting "NO TAG" with a notification would come straight back here.
    juce::SparseSet<int> noTagOnly;
    noTagOnly.addRange ({ 0, 1 });
    setSelectedRows (noTagOnly, juce::dontSendNotification);
    for (int i = 1; i < listTree.getNumChildren(); ++i)
        listTree.getChild (i).setProperty (ids::selectedID, false, nullptr);
    // Row 0 is already selected at this point, so this only sets its flag.
    setToValue (0, true);
    storeSelection();
}

void SaveMenu_List::listBoxItemClicked (int, const juce::MouseEvent& e)
{
    if (e.mods.isCommandDown() && getNumSelectedRows() == 0)
        setToValue (0, true);
}

bool SaveMenu_List::keyPressed (const juce::KeyPress& key)
{
    const auto last = getLastRowSelected();
    if (key.isKeyCode (juce::KeyPress::upKey))
    {
        // Moving up from row 1 reaches row 0, which drops all tags. With nothing selected, `last`
        // is -1 and row 0 is chosen as well.
        selectWithoutScrolling (juce::jmax (last - 1, 0));
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::downKey))
    {
        // Stops at the last row; with five rows, pressing down on row 4 stays there.
        if (const auto numRows = getNumRows(); numRows > 0)
            selectWithoutScrolling (last < 0 ? 0 : juce::jmin (last + 1, numRows - 1));
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::leftKey))
    {
        // A negative `edgePosition` keeps focus from leaving to the left, a positive one to the
        // right, and 0 allows both. The key counts as handled either way.
        if (edgePosition >= 0)
            moveKeyboardFocusToSibling (false);
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::rightKey))
    {
        if (edgePosition <= 0)
            moveKeyboardFocusToSibling (true);
        return true;
    }
    return false;
}
} // namespace kelvra::vorn
