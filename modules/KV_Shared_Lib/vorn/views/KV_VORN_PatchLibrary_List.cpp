/*
 * Shows one filter column of the patch library as a list box that is its own model, with row n
 * drawn from child n of listTree. Filling, adding and sorting change that tree and then call
 * updateContent, so the rows keep matching the children. A selection change flows through
 * selectedRowsChanged, which stores the row numbers in the per-instance state and marks the chosen
 * children with selectedID. The collection column differs by its tree type: it has a popup, a row
 * component with menu dots, its own sort order and a mark for the current patch's collection.
 */
#include "KV_VORN_PatchLibrary_List.h"

#include "KV_VORN_Icons.h"
#include "KV_VORN_LookAndFeel.h"
#include "KV_VORN_PatchEdits.h"
#include "KV_VORN_PlatformServices.h"

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

namespace kelvra::vorn
{
namespace ids = Identifiers;

namespace
{
    constexpr int horizontalSingleStep = 20;
    // The scroll bar takes this share of the list's width: 200 pixels give 5, and a width of 10
    // gives 0.25, which rounds to 0 and is raised to 1 by applyScrollBarThickness.
    constexpr float scrollBarFraction = 0.025f;
    const juce::String trashErrorTitle { "ERROR" };
    const juce::String trashErrorMessage { "Could not move the file to the trash.\n" };
} // namespace

PatchLibrary_List::PatchLibrary_List (juce::Identifier treeType, std::shared_ptr<juce::ValueTree>& perInstanceStateToUse,
                                      juce::Identifier selectionKeyToUse, PatchManager& patchManagerToUse, MDL_Manager* library,
                                      SharedPointerHandle<gui::AlertManager> alerts)
    : perInstanceState (perInstanceStateToUse),
      selectionKey (selectionKeyToUse),
      listTree (treeType),
      patchManager (patchManagerToUse),
      alertManager (std::move (alerts)),
      patchLibrary (library)
{
    // The base list box calls back into this object for its rows, so the model is set here and
    // taken away again first thing in the destructor.
    root = this;
    setModel (this);
    if (patchLibrary != nullptr && ! patchLibrary->listeners.contains (this))
        patchLibrary->listeners.add (this);

    // The check reads the type of listTree, which the initialiser list has already set. In the
    // other columns popupBuilt is not set here, and that flag gates both the menu dots and the
    // popup on a click.
    if (isCollectionList())
        initListPopup();
}

PatchLibrary_List::~PatchLibrary_List()
{
    // The base list box outlives this class's members during destruction, so it is detached from
    // the model before anything the callbacks read is gone.
    setModel (nullptr);
    if (patchLibrary != nullptr)
        patchLibrary->listeners.remove (this);
    currentPatchNode = {};
    popup.setLookAndFeel (nullptr);
}

bool PatchLibrary_List::isCollectionList() const
{
    return listTree.hasType (ids::CollectionVT_ID);
}

//======================================================================================================
void PatchLibrary_List::applyRowMetrics (juce::ListBox& list, LookAndFeel* lookAndFeel)
{
    // Without a look and feel the present row height and scroll steps stay as they are.
    if (lookAndFeel == nullptr)
        return;
    const auto rowHeight = juce::jmax (1, lookAndFeel->getListRowHeight());
    list.setRowHeight (rowHeight);
    // The vertical step equals one row, so a single scroll step moves the list by a whole row.
    list.getViewport()->setSingleStepSizes (horizontalSingleStep, rowHeight);
}

void PatchLibrary_List::applyScrollBarThickness (juce::ListBox& list)
{
    list.getViewport()->setScrollBarThickness (
        juce::jmax (1, juce::roundToInt (static_cast<float> (list.getWidth()) * scrollBarFraction)));
}

void PatchLibrary_List::refreshRowHeight()
{
    applyRowMetrics (*this, browserLookAndFeel);
}

void PatchLibrary_List::lookAndFeelApplied()
{
    refreshRowHeight();
    updateContent();
}

void PatchLibrary_List::resized()
{
    juce::ListBox::resized();
    applyScrollBarThickness (*this);
}

void PatchLibrary_List::parentHierarchyChanged()
{
    // A new parent can bring other inherited colours; this call makes the list box look up its
    // background again, adjust its opacity and repaint.
    juce::ListBox::colourChanged();
}

int PatchLibrary_List::getNumRows()
{
    return listTree.isValid() ? listTree.getNumChildren() : 0;
}

void PatchLibrary_List::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    const auto row = listTree.getChild (rowNumber);
    // A row number past the last child yields an invalid tree, and nothing is drawn for it.
    if (! row.isValid())
        return;

    const auto text = row[ids::ListDataID].toString();
    auto marked = false;
    // The mark shows where the current patch lives only while row 0, "ALL", is selected. With a
    // single collection chosen, no row is marked.
    if (isCollectionList() && isRowSelected (0) && currentPatchNode.isValid())
        marked = text == currentPatchNode[ids::collectionID].toString();

    if (browserLookAndFeel != nullptr)
    {
        browserLookAndFeel->drawListboxRow (rowNumber, g, width, height, text, rowIsSelected, marked);
        return;
    }

    // Plain drawing for a list that has not been given the browser's look and feel.
    g.setColour (findColour (juce::ListBox::textColourId));
    g.drawText (text, 0, 0, width, height, juce::Justification::centredLeft, true);
}

//======================================================================================================
void PatchLibrary_List::setDataList (juce::Array<juce::String> names)
{
    // Counting down keeps the remaining indexes valid while children are removed.
    for (int i = listTree.getNumChildren(); --i >= 0;)
        listTree.removeChild (i, nullptr);
    // Updating while the tree is empty makes the list box drop its old selection. That reports a
    // change with no rows selected, which writeToPerInstanceState ignores.
    update();

    listTree.appendChild (juce::ValueTree (ids::PatchLibraryListItemID,
                                           { { ids::ListDataID, ids::noFilterID.toString() }, { ids::selectedID, false } }),
                          nullptr);
    for (const auto& name : names)
        listTree.appendChild (
            juce::ValueTree (ids::PatchLibraryListItemID, { { ids::ListDataID, name }, { ids::selectedID, false } }), nullptr);
    update();

    // Selecting the same row again reports nothing, so the marks are set anew from a clean selection.
    juce::ListBox::deselectAllRows();
    // Selecting "ALL" runs selectedRowsChanged, so the stored selection becomes row 0 unless
    // suppressSelectionWrite is set. A caller that wants to keep the stored rows has to set that
    // flag first.
    selectRow (0, false, true);
}

void PatchLibrary_List::setData (juce::String name)
{
    // Adds a single name without rebuilding the column; a name already present is not added twice.
    // The comparison is case-sensitive.
    auto exists = false;
    for (const auto& row : listTree)
        exists = exists || row[ids::ListDataID].toString() == name;

    if (! exists)
        listTree.appendChild (
            juce::ValueTree (ids::PatchLibraryListItemID, { { ids::ListDataID, name }, { ids::selectedID, false } }), nullptr);
    update();
}

void PatchLibrary_List::writeToPerInstanceState()
{
    // An empty selection is not stored, so clearing or refilling the column does not wipe the rows
    // saved earlier.
    if (suppressSelectionWrite || getNumSelectedRows() == 0 || perInstanceState == nullptr)
        return;
    // Row numbers are stored, not names: rows 2 and 5 become the array [2, 5]. They only mean the
    // same entries again while the column has the same content and order.
    perInstanceState->setProperty (selectionKey, getSelectedRowsAsInts(), nullptr);
}

void PatchLibrary_List::setChildSelected (int row, bool selected, bool)
{
    auto child = listTree.getChild (row);
    if (child.isValid())
        child.setProperty (ids::selectedID, selected, nullptr);
}

juce::Array<juce::var> PatchLibrary_List::getSelectedRowsAsInts() const
{
    juce::Array<juce::var> rows;
    const auto selection = getSelectedRows();
    for (int i = 0; i < selection.size(); ++i)
        rows.add (selection[i]);
    return rows;
}

juce::String PatchLibrary_List::getFirstSelectedText() const
{
    // Selected rows are kept in ascending order, so this is the topmost selected row and not the
    // last one clicked. The result is empty when nothing is selected.
    const auto first = getSelectedRow (0);
    return first >= 0 ? listTree.getChild (first)[ids::ListDataID].toString() : juce::String();
}

// Keeps "ALL" and the named rows apart, stores the selection and renews the selectedID marks. The
// last selected row is -1 when the selection has become empty.
void PatchLibrary_List::selectedRowsChanged (int lastRowSelected)
{
    if (lastRowSelected != 0)
    {
        writeToPerInstanceState();
        // Deselecting row 0 calls this method again before it returns. With "ALL" selected and row
        // 3 added, the state is first written as [0, 3] and then, in the nested call, as [3].
        if (lastRowSelected > 0 && isRowSelected (0))
            deselectRow (0);
    }
    else
    {
        writeToPerInstanceState();
    }

    // The list repaints only the rows whose selection changed, but the collection column's mark of the
    // current patch shows while "ALL" is selected: every row may change.
    if (lastRowSelected == 0 || isCollectionList())
        repaint();

    // All marks are cleared before the selected ones are set, so listeners of listTree see a row
    // that stays selected go to false and back to true.
    for (int i = 0; i < listTree.getNumChildren(); ++i)
        setChildSelected (i, false);
    const auto selection = getSelectedRows();
    for (int i = 0; i < selection.size(); ++i)
        setChildSelected (selection[i], true);
}

void PatchLibrary_List::update()
{
    refreshRowHeight();
    // The list box takes in the new number of rows before the sort, and drops selected rows that
    // no longer exist.
    updateContent();
    sortData (sortOrder);
    // The row components follow the sorted order.
    updateContent();
    repaint();
}

void PatchLibrary_List::sortData (int sortType)
{
    if (listTree.getNumChildren() == 0)
        return;

    if (! isCollectionList())
    {
        // The choice is remembered so that each later update sorts the same way. Type 1 sorts with
        // atoZ and type 2 with ztoA; another value leaves the children in their present order. The
        // collection column ignores the type.
        sortOrder = sortType;
        if (sortType == 1)
            listTree.sort (atoZ, nullptr, false);
        else if (sortType == 2)
            listTree.sort (ztoA, nullptr, false);
        return;
    }

    // Each collection named in the factory order gets its position there as colOrderID, for
    // example 1 for the second name. Names not in that order are not given one here.
    const auto factoryOrder = patchManager.getFactoryCollectionOrder();
    for (auto row : listTree)
        if (const auto index = factoryOrder.indexOf (row[ids::ListDataID].toString()); index >= 0)
            row.setProperty (ids::colOrderID, index, nullptr);

    listTree.sort (collectionSorter, nullptr, false);

    // "ALL" is moved back to the top after the sort, because selection, marking and the menu dots
    // all treat row 0 as "ALL".
    for (int i = 0; i < listTree.getNumChildren(); ++i)
    {
        if (listTree.getChild (i)[ids::ListDataID].toString() == ids::noFilterID.toString())
        {
            if (i != 0)
                listTree.moveChild (i, 0, nullptr);
            break;
        }
    }
}

void PatchLibrary_List::selectPrev (bool extendSelection)
{
    selectAdjacent (-1, extendSelection);
}

void PatchLibrary_List::selectNext (bool extendSelection)
{
    selectAdjacent (1, extendSelection);
}

void PatchLibrary_List::selectAdjacent (int step, bool extendSelection)
{
    const auto numRows = getNumRows();
    if (numRows == 0)
        return;

    const auto last = getLastRowSelected();
    // Nothing selected leads to row 0 in either direction, and the ends do not wrap: with 10 rows,
    // a step down from row 9 is limited to 9.
    const auto target = last < 0 ? 0 : juce::jlimit (0, numRows - 1, last + step);
    if (extendSelection && last >= 0)
        selectRangeOfRows (last, target, false); // adds the range, then selects the target as a click does
    else
        selectRow (target, false, ! extendSelection);
}

// Replaces the list box's own key handling, so keys other than the arrows are passed on to the
// parent.
bool PatchLibrary_List::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::upKey))
    {
        selectPrev (false);
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::downKey))
    {
        selectNext (false);
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::leftKey))
    {
        // A negative columnPosition stops the move to the left and a positive one the move to the
        // right; zero allows both. The key counts as handled even when the focus stays put.
        if (columnPosition >= 0)
            moveFocusToNeighbour (-1);
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::rightKey))
    {
        if (columnPosition <= 0)
            moveFocusToNeighbour (1);
        return true;
    }
    return false;
}

void PatchLibrary_List::moveFocusToNeighbour (int direction)
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    // The headers sit between the columns; only another column takes the focus.
    for (auto index = parent->getIndexOfChildComponent (this) + direction; index >= 0 && index < parent->getNumChildComponents();
         index += direction)
    {
        if (auto* column = dynamic_cast<PatchLibrary_List*> (parent->getChildComponent (index));
            column != nullptr && column->isShowing())
        {
            column->grabKeyboardFocus();
            return;
        }
    }
}

void PatchLibrary_List::nodeSelected (juce::ValueTree& node)
{
    // Only a node being selected is taken; a deselection leaves the previous patch as the current
    // one.
    if (! static_cast<bool> (node[ids::selectedID]))
        return;
    setLocalMdlNode (node);
    // The collection column has to redraw, since its mark depends on the current patch.
    if (isCollectionList())
        update();
}

void PatchLibrary_List::setLocalMdlNode (juce::ValueTree& node)
{
    currentPatchNode = node;
}

//======================================================================================================
void PatchLibrary_List::listBoxItemClicked (int, const juce::MouseEvent& e)
{
    // A command-click on the only selected row switches it off. Falling back to "ALL" keeps the
    // column from being left without a selection.
    if ((e.mods.isShiftDown() || e.mods.isCommandDown()) && getNumSelectedRows() == 0)
        selectRow (0, false, true);

    if (! popupBuilt)
        return;

    // "ALL" is not a collection, so it gets no menu.
    if ((e.mods.isRightButtonDown() || e.mods.isCommandDown()) && getFirstSelectedText() != ids::noFilterID.toString())
        showListPopup();
}

void PatchLibrary_List::showListPopup()
{
    // Each item carries its own action, so the common callback has nothing to do.
    popup.showPopupMenu ([] (int) {});
}

void PatchLibrary_List::initListPopup()
{
    popupBuilt = true;
    popup.addItem ("Export",
                   [this]
                   {
                       if (getNumSelectedRows() > 0 && onExportCollection)
                           onExportCollection (getFirstSelectedText());
                   });
    popup.addItem ("Rename",
                   [this]
                   {
                       if (! alertManager)
                           return;
                       alertManager->createAndShowAlertWithTextbox (
                           "RENAME COLLECTION", "Enter a new name",
                           [this] (gui::AlertWithButtons* alert, juce::TextButton* button)
                           {
                               if (button == nullptr || button->getButtonText() != "Confirm" || ! onRenameCollection)
                                   return;
                               auto* textbox = dynamic_cast<gui::AlertWithTextbox*> (alert);
                               const auto newName = textbox != nullptr && textbox->textEditor != nullptr
                                   ? textbox->textEditor->getText()
                                   : juce::String();
                               // The old name is read when the alert is confirmed, so the rename
                               // applies to the topmost row selected at that moment.
                               const auto oldName = getFirstSelectedText();
                               // An Identifier cannot be empty: an empty text renames nothing.
                               if (newName.isEmpty() || oldName.isEmpty())
                                   return;
                               onRenameCollection (juce::Identifier (newName), juce::Identifier (oldName));
                           },
                           { "Confirm", "Cancel" });
                   });
    popup.addItem ("Delete",
                   [this]
                   {
                       // The name is taken when the item is chosen and copied into the alert's
                       // callback, so a selection change while the question is open does not
                       // redirect the deletion.
                       const auto name = getFirstSelectedText();
                       if (name.isEmpty())
                           return;
                       // One protected patch is enough to refuse the deletion of the whole
                       // collection.
                       if (patchLibrary != nullptr && PatchEdits::holdsProtectedPatch (patchManager, patchLibrary->mdLib, name))
                       {
                           PatchEdits::showCloseAlert (alertManager, PatchEdits::warningTitle,
                                                       PatchEdits::protectedCollectionDeleteMessage);
                           return;
                       }
                       // With no alert manager the question cannot be asked, and the collection is
                       // deleted at once.
                       if (! alertManager)
                       {
                           deleteCollection (name);
                           return;
                       }
                       // A whole collection goes at once and the undo history with it: ask first.
                       alertManager->createAndShowAlertWithButtons (
                           "WARNING", "Move the selected collection to the trash?\nThis action cannot be undone.",
                           [this, name] (gui::AlertWithButtons*, juce::TextButton* button)
                           {
                               if (button != nullptr && button->getButtonText() == "Delete")
                                   deleteCollection (name);
                           },
                           { "Delete", "Cancel" });
                   });
}

void PatchLibrary_List::deleteCollection (const juce::String& name)
{
    // Does nothing until both the library and the platform services are set.
    if (patchLibrary != nullptr && platformServices != nullptr)
        trashCollection (*patchLibrary, *platformServices, alertManager, name);
}

// Works in two passes: files are moved first and their paths gathered, then the entries are
// removed, since removing them inside the loop would disturb the iteration. Of three patches, one
// moved, one already gone from disk and one that cannot be moved, the first two leave the library
// and the third stays and is named in the alert.
void PatchLibrary_List::trashCollection (MDL_Manager& library, PlatformServices& services,
                                         SharedPointerHandle<gui::AlertManager>& alerts, const juce::String& collection)
{
    juce::Array<juce::String> trashed;
    juce::StringArray kept;
    for (const auto& entry : library.mdLib)
    {
        if (entry[ids::collectionID].toString() != collection)
            continue;
        const juce::File file (entry[ids::pathID].toString());
        // A file that no longer exists counts as trashed, so its leftover entry is removed too.
        if (! file.existsAsFile() || services.moveToTrash (file))
            trashed.add (file.getFullPathName());
        else
            kept.add (file.getFileName());
    }

    // The removals below bypass the undo manager, so older undo steps would no longer fit the
    // tree.
    if (library.undoManager != nullptr)
        library.undoManager->clearUndoHistory();
    // Entries are looked up by path because indexes shift with each removal; the stored path has
    // to equal the file's full path name to be found.
    for (const auto& path : trashed)
        library.mdLib.removeChild (library.mdLib.getChildWithProperty (ids::pathID, path), nullptr);
    // Listeners get one message with an empty node for the whole collection, not one per patch, so
    // they must accept an invalid tree.
    juce::ValueTree none;
    library.triggerNodeRemovedMessage (none);

    if (! kept.isEmpty())
        showTrashError (alerts, kept);
}

void PatchLibrary_List::showTrashError (SharedPointerHandle<gui::AlertManager>& alerts, const juce::StringArray& fileNames)
{
    if (alerts)
        alerts->createAndShowAlertWithButtons (trashErrorTitle, trashErrorMessage + fileNames.joinIntoString (", "), nullptr,
                                               { "Close" });
}

juce::Component* PatchLibrary_List::refreshComponentForRow (int rowNumber, bool, juce::Component* existing)
{
    // The list box hands over ownership of the existing component: it must be either returned or
    // deleted here. Columns without menu dots, and rows outside the data, use no component.
    if (! isCollectionList() || rowNumber >= getNumRows() || rowNumber < 0)
    {
        delete existing;
        return nullptr;
    }

    if (auto* row = dynamic_cast<PatchLibrary_Collection_ListRowComponent*> (existing))
    {
        // The list box reuses components for other rows, so the row number is applied afresh each
        // time.
        row->update (rowNumber);
        return row;
    }

    delete existing;
    return new PatchLibrary_Collection_ListRowComponent (*this, rowNumber);
}

//======================================================================================================
PatchLibrary_Collection_ListRowComponent::PatchLibrary_Collection_ListRowComponent (PatchLibrary_List& ownerList, int row)
    : owner (ownerList)
{
    // The row itself lets clicks through to the list, so selecting still works, while the menu
    // dots on top of it receive theirs.
    setInterceptsMouseClicks (false, true);

    Icons::setUpMenuDots (menuDots);
    menuDots.onClick = [this] { owner.showListPopup(); };
    addChildComponent (menuDots);
    update (row);
}

void PatchLibrary_Collection_ListRowComponent::update (int row)
{
    // The dots appear only on the topmost selected row, the one the popup's actions read: with
    // rows 2 and 4 selected, row 2 shows them. Row 0, "ALL", never does.
    menuDots.setVisible (owner.popupBuilt && row >= 1 && row == owner.getSelectedRow (0));
    positionIcons();
}

void PatchLibrary_Collection_ListRowComponent::resized()
{
    positionIcons();
}

void PatchLibrary_Collection_ListRowComponent::positionIcons()
{
    // The constructor gets here before the component has a size; resized places the dots once it
    // has one.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    menuDots.setBounds (Icons::menuDotsBounds (getWidth(), getHeight()));
}
} // namespace kelvra::vorn
