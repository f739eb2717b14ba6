/*
 * Shows the program-change slots as list rows and writes patches into them by drag and drop. A row
 * component accepts a drop and chooses one of three calls on the list by the drag's description;
 * the list keeps the drop in pendingDrop and pendingDropRow, asks about overwriting if needed, and
 * then writes the slots tree in finishDrop. Row numbers are child positions in that tree, so a
 * change must keep each slot at its position. The per-user state holds both the slots and the
 * overwrite choice.
 */
#include "KV_VORN_ProgramChange_List.h"

#include "KV_VORN_LookAndFeel.h"
#include "KV_VORN_PatchLibrary_PatchList.h"

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

namespace kelvra::vorn
{
namespace ids = Identifiers;

namespace
{
    // Marks a free slot: clearRow writes it, and a slot holding any other text counts as assigned.
    const juce::String emptySlot = ids::emptySlotID.toString();
    const juce::String singleDrop { "ProgramChange" };
    const juce::String multipleDrop { "ProgramChangeMulti" };
    const juce::String reorderDrop { "Reorder" };

    // Gives null when the source component has gone since the drag began or is not a patch row;
    // the callers then copy nothing.
    PatchLibrary_Patch_ListRowComponent* patchRowOf (const juce::DragAndDropTarget::SourceDetails& details)
    {
        return dynamic_cast<PatchLibrary_Patch_ListRowComponent*> (details.sourceComponent.get());
    }

    ProgramChangeComponent_ListRowComponent* slotRowOf (const juce::DragAndDropTarget::SourceDetails& details)
    {
        return dynamic_cast<ProgramChangeComponent_ListRowComponent*> (details.sourceComponent.get());
    }

    // A ValueTree is a handle to shared data, so the by-value slot still writes the node in the
    // tree. The undo manager is null, so the change cannot be undone.
    void assign (juce::ValueTree slot, const juce::ValueTree& patchRow)
    {
        slot.setProperty (ids::assignedPatchID, patchRow[ids::ListDataID].toString(), nullptr);
        slot.setProperty (ids::pathID, patchRow[ids::pathID].toString(), nullptr);
    }
} // namespace

// slots is looked up through the perUserState member, which must stay declared before it. A state
// without the slots child gives an invalid tree: nothing is created, rows paint nothing and drops
// are ignored.
ProgramChange_List::ProgramChange_List (PatchManager& patchManagerToUse, juce::ValueTree perUserStateToUse,
                                        SharedPointerHandle<gui::AlertManager> alerts)
    : perUserState (perUserStateToUse),
      slots (perUserState.getChildWithName (ids::programChangeID)),
      alertManager (std::move (alerts)),
      patchManager (patchManagerToUse)
{
    root = this;
    setModel (this);
    setMultipleSelectionEnabled (false);
}

ProgramChange_List::~ProgramChange_List()
{
    // The ListBoxModel base is destroyed before the ListBox base, so the list must let go of its
    // model first.
    setModel (nullptr);
}

void ProgramChange_List::lookAndFeelApplied()
{
    PatchLibrary_List::applyRowMetrics (*this, browserLookAndFeel);
    updateContent();
}

void ProgramChange_List::resized()
{
    juce::ListBox::resized();
    PatchLibrary_List::applyScrollBarThickness (*this);
}

int ProgramChange_List::getNumRows()
{
    // Fixed, whatever the tree holds: a row past the tree's last child gets no component and
    // paints nothing.
    return numSlots;
}

void ProgramChange_List::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    const auto slot = slots.getChild (rowNumber);
    if (! slot.isValid() || browserLookAndFeel == nullptr)
        return;
    browserLookAndFeel->drawProgChangeListboxRow (rowNumber, g, width, height, slot[ids::assignedPatchID].toString(),
                                                  slot.getType().toString(), rowIsSelected);
}

float ProgramChange_List::getPopupItemHeight()
{
    TransformablePopup sizing (this);
    sizing.transformChanged (transform);
    return sizing.standardItemHeight;
}

// The list box gives up ownership of existing, which must be returned or deleted here. A row
// component can be reused for another row, so its row number is set again on each call.
juce::Component* ProgramChange_List::refreshComponentForRow (int rowNumber, bool, juce::Component* existing)
{
    if (! slots.isValid() || rowNumber < 0 || rowNumber >= slots.getNumChildren())
    {
        delete existing;
        return nullptr;
    }

    auto* row = dynamic_cast<ProgramChangeComponent_ListRowComponent*> (existing);
    if (row == nullptr)
    {
        delete existing;
        row = new ProgramChangeComponent_ListRowComponent (*this, rowNumber);
    }
    row->rowNumber = rowNumber;
    row->popup.standardItemHeight = getPopupItemHeight();
    return row;
}

void ProgramChange_List::refresh()
{
    lookAndFeelApplied();
    repaint();
}

//======================================================================================================
void ProgramChange_List::clearRow (int row)
{
    if (! slots.isValid() || row < 0 || row >= slots.getNumChildren())
        return;

    // The new node goes in at the position just freed, so the other slots keep their rows. Its
    // type counts from 1: row 4 gets the prefix followed by 5. Any further properties of the old
    // node go with it.
    slots.removeChild (row, nullptr);
    juce::ValueTree fresh (ids::programChangeSlotPrefixID.toString() + juce::String (row + 1));
    fresh.setProperty (ids::assignedPatchID, emptySlot, nullptr);
    fresh.setProperty (ids::pathID, juce::String(), nullptr);
    slots.addChild (fresh, row, nullptr);
    refresh();
}

bool ProgramChange_List::testForRowOverwritten (int row) const
{
    const auto slot = slots.getChild (row);
    return slot.isValid() && slot[ids::assignedPatchID].toString() != emptySlot;
}

bool ProgramChange_List::shouldAskBeforeOverwrite() const
{
    // A missing setting reads as false, so without a stored true the drop goes ahead unasked.
    return static_cast<bool> (perUserState.getChildWithName (ids::progChangeOverwriteStateID)[ids::stateValueID]);
}

void ProgramChange_List::assignToSlot (const juce::DragAndDropTarget::SourceDetails& details, int row)
{
    if (! slots.getChild (row).isValid())
        return;
    handleDrop (DropKind::single, details, row, testForRowOverwritten (row));
}

void ProgramChange_List::assignToMultipleSlots (const juce::DragAndDropTarget::SourceDetails& details, int row)
{
    auto* source = patchRowOf (details);
    if (source == nullptr || ! slots.getChild (row).isValid())
        return;

    // Tests just the slots that the drop can reach: with 128 slots, four marked rows dropped on
    // row 126 test rows 126 and 127, the same two that finishDrop fills.
    const auto marked = source->owner.getSortedMultiDragChildren().getNumChildren();
    auto overwrites = false;
    for (int slot = row; slot < row + marked && slot < slots.getNumChildren(); ++slot)
        overwrites = overwrites || testForRowOverwritten (slot);
    handleDrop (DropKind::multiple, details, row, overwrites);
}

void ProgramChange_List::reorderSlots (const juce::DragAndDropTarget::SourceDetails& details, int row)
{
    auto* source = slotRowOf (details);
    if (source == nullptr || source->rowNumber == row || ! slots.getChild (row).isValid())
        return;
    handleDrop (DropKind::reorder, details, row, testForRowOverwritten (row));
}

void ProgramChange_List::handleDrop (DropKind kind, const juce::DragAndDropTarget::SourceDetails& details, int row,
                                     bool overwrites)
{
    // Kept in members because the alert's button may be pressed after this call has returned.
    // There is room for one pending drop: a newer one replaces it.
    pendingDrop = details;
    pendingDropRow = row;

    if (! overwrites || ! shouldAskBeforeOverwrite() || ! alertManager)
    {
        finishDrop (kind);
        return;
    }

    alertManager->createAndShowAlertWithButtons (
        "WARNING",
        "The current drag operation will overwrite pre-existing slots. Do you want to continue?\nPress OK & Hide to to not show "
        "this message again when this plugin is reopened.",
        [this, kind] (gui::AlertWithButtons*, juce::TextButton* button)
        {
            // An alert closed without a button counts as Cancel, and the slots stay as they were.
            const auto choice = button != nullptr ? button->getButtonText() : juce::String ("Cancel");
            if (choice == "Cancel")
                return;
            if (choice == "OK & Hide")
                perUserState.getOrCreateChildWithName (ids::progChangeOverwriteStateID, nullptr)
                    .setProperty (ids::stateValueID, false, nullptr);
            finishDrop (kind);
        },
        { "OK", "OK & Hide", "Cancel" });
}

void ProgramChange_List::finishDrop (DropKind kind)
{
    const auto target = pendingDropRow;
    auto targetSlot = slots.getChild (target);
    // Checked again, as the slots may have changed while the alert was open.
    if (! targetSlot.isValid())
        return;

    if (kind == DropKind::single)
    {
        if (auto* source = patchRowOf (pendingDrop))
            assign (targetSlot, source->rowNode);
    }
    else if (kind == DropKind::multiple)
    {
        if (auto* source = patchRowOf (pendingDrop))
        {
            auto& patchList = source->owner;
            // These are copies in the sorted order, so clearing the marks afterwards does not
            // affect them. Marked rows that would fall past the last slot are left out.
            const auto marked = patchList.getSortedMultiDragChildren();
            for (int j = 0; j < marked.getNumChildren() && target + j < slots.getNumChildren(); ++j)
                assign (slots.getChild (target + j), marked.getChild (j));
            patchList.setAllMultiDragFalse();
            patchList.update();
        }
    }
    else if (auto* source = slotRowOf (pendingDrop))
    {
        const auto from = source->rowNumber;
        const auto sourceSlot = slots.getChild (from);
        if (! sourceSlot.isValid() || from == target)
            return;
        // Copies the properties but not the node type, so the target keeps its own slot name. This
        // is a move, not a swap: dragging row 3 onto row 7 replaces row 7's patch and empties row
        // 3.
        targetSlot.copyPropertiesFrom (sourceSlot, nullptr);
        clearRow (from);
    }

    refresh();
}

//======================================================================================================
ProgramChangeComponent_ListRowComponent::ProgramChangeComponent_ListRowComponent (ProgramChange_List& ownerList, int row)
    : owner (&ownerList),
      popup (&ownerList),
      rowNumber (row)
{
    initPopup();
}

void ProgramChangeComponent_ListRowComponent::initPopup()
{
    // rowNumber is read when the item is chosen, so a reused component clears the slot it shows at
    // that moment.
    popup.addItem ("Clear", [this] { owner->clearRow (rowNumber); });
}

void ProgramChangeComponent_ListRowComponent::mouseDown (const juce::MouseEvent& e)
{
    popup.standardItemHeight = owner->getPopupItemHeight();
    if (e.mods.isRightButtonDown() || e.mods.isCommandDown())
    {
        highlight = true;
        // The popup closes later, when the list may already have deleted this row; the pointer is
        // then null.
        popup.showPopupMenu (
            [safe = juce::Component::SafePointer<ProgramChangeComponent_ListRowComponent> (this)] (int)
            {
                if (safe == nullptr)
                    return;
                safe->highlight = false;
                safe->repaint();
            });
    }
    repaint();
}

void ProgramChangeComponent_ListRowComponent::mouseDrag (const juce::MouseEvent&)
{
    const auto slot = owner->slots.getChild (rowNumber);
    if (! slot.isValid() || slot[ids::assignedPatchID].toString() == emptySlot)
        return;
    // Reached on each drag movement; startDragFrom refuses while a drag is already running, so one
    // gesture starts one drag.
    PatchLibrary_Patch_ListRowComponent::startDragFrom (*this, dragDescription, slot[ids::assignedPatchID].toString());
}

void ProgramChangeComponent_ListRowComponent::paint (juce::Graphics& g)
{
    if (owner->browserLookAndFeel != nullptr)
        owner->browserLookAndFeel->drawProgChangeListboxComponent (g, highlight, getLocalBounds());
}

bool ProgramChangeComponent_ListRowComponent::isInterestedInDragSource (const SourceDetails& details)
{
    const auto description = details.description.toString();
    return description == singleDrop || description == multipleDrop || description == reorderDrop;
}

void ProgramChangeComponent_ListRowComponent::itemDragEnter (const SourceDetails&)
{
    highlight = true;
    repaint();
}

void ProgramChangeComponent_ListRowComponent::itemDragExit (const SourceDetails&)
{
    highlight = false;
    repaint();
}

void ProgramChangeComponent_ListRowComponent::itemDropped (const SourceDetails& details)
{
    const auto description = details.description.toString();
    if (description == singleDrop)
        owner->assignToSlot (details, rowNumber);
    else if (description == multipleDrop)
        owner->assignToMultipleSlots (details, rowNumber);
    else if (description == reorderDrop)
        owner->reorderSlots (details, rowNumber);

    // itemDragExit need not follow a drop, so the highlight is cleared here too.
    highlight = false;
    repaint();
}
} // namespace kelvra::vorn
