/*
 * Drives the program-change slots of the patch library panel by handing drag details straight to
 * the slot list, without simulating the drag itself. Each test starts from a built panel already
 * switched to program-change view. Assignments, moves and clears end up in a tree of 128 slots,
 * which the tests read back as a patch ID and a path, with "Empty" as the ID of a free slot.
 * Changes that would lose an assignment stop at an alert, and the test must click one of its
 * buttons before the outcome can be checked.
 */
#include "PatchLibraryFixture.h"

namespace
{
namespace ids = kelvra::vorn::Identifiers;
using Details = juce::DragAndDropTarget::SourceDetails;
using kelvra::vorn::ProgramChangeComponent_ListRowComponent;

// Helpers here take slot numbers from 1 to 128, whereas the list's own methods take row indexes
// from 0 to 127. A call such as assignToSlot (..., 2) is therefore checked with assigned (3).
struct ProgramChangeSlots : torvane::test::PatchLibraryFixture
{
    void SetUp() override
    {
        // The panel has to be built before its view can be switched.
        build();
        panel->setProgramChangeView (true);
    }

    kelvra::vorn::ProgramChange_List& slots() { return panel->programChangeList; }

    juce::ValueTree slot (int number) { return slots().slots.getChild (number - 1); }
    juce::String assigned (int number) { return slot (number)[ids::assignedPatchID].toString(); }

    /** A drag from the on-screen row of a patch, as the row itself describes it. */
    Details fromPatch (const juce::String& name, const juce::String& description = "ProgramChange")
    {
        auto* row = panel->patchList.getRowComponent (rowOf (panel->patchList, name));
        // An ASSERT cannot be used in a function that returns a value, so a row that is not found
        // is recorded as a failure here and the details are still returned.
        EXPECT_NE (row, nullptr) << name;
        return Details (description, row, {});
    }

    Details fromSlot (int number)
    {
        // A list box has components only for rows on or near the screen, so the slot asked for
        // must be scrolled into view.
        auto* row = dynamic_cast<ProgramChangeComponent_ListRowComponent*> (slots().getComponentForRowNumber (number - 1));
        EXPECT_NE (row, nullptr) << number;
        return Details ("Reorder", row, {});
    }

    // Names come back in the list's order, not in the order of the clicks, because the flags are
    // read by walking the list's tree.
    juce::StringArray marked() const
    {
        juce::StringArray names;
        for (const auto& row : panel->patchList.listTree)
            if ((bool) row[ids::multidragID])
                names.add (row[ids::ListDataID].toString());
        return names;
    }

    void askOnOverwrite (bool ask)
    {
        patchManager->getPerUserState().getChildWithName (ids::progChangeOverwriteStateID).setProperty ("state", ask, nullptr);
    }

    bool asking() const { return alerts->getNumAlerts() > 0; }
};
} // namespace

TEST_F (ProgramChangeSlots, ClicksMarkRowsForADrag)
{
    clickRow (panel->patchList, "Glass Pad");
    clickRow (panel->patchList, "Lead 9", juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (marked(), juce::StringArray ("Glass Pad", "Lead 9"));
    clickRow (panel->patchList, "Lead 9");
    EXPECT_EQ (marked(), juce::StringArray ("Glass Pad", "Lead 9")) << "a plain click on a marked row keeps the group";
    clickRow (panel->patchList, "Rim Shot");
    EXPECT_EQ (marked(), juce::StringArray ("Rim Shot"));

    // With the earlier mark gone, Shift has no marked row to extend from, so a click on row index
    // 2 covers rows 0, 1 and 2.
    panel->patchList.setAllMultiDragFalse();
    clickRow (panel->patchList, 2, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (marked().size(), 3) << "Shift with no marks marks from the first row";
    EXPECT_EQ (currentPatchName(), "") << "program-change view loads nothing";
}

TEST_F (ProgramChangeSlots, ThreeMarkedRowsOnSlot127FillTheLastTwoInSortOrder)
{
    // Marked in another order than the list's (alpha marks first: Warm Pad 1, Brass Stab 3, then by name).
    clickRow (panel->patchList, "Glass Pad");
    clickRow (panel->patchList, "Brass Stab", juce::ModifierKeys::ctrlModifier);
    clickRow (panel->patchList, "Warm Pad", juce::ModifierKeys::ctrlModifier);

    // Row index 126 is slot 127, which leaves room for two of the three patches. Warm Pad takes
    // 127, Brass Stab takes 128, and Glass Pad, last in sort order, is dropped. Slot 126 staying
    // empty shows that the group is not shifted back to fit, and a completed drop removes the
    // marks.
    slots().assignToMultipleSlots (fromPatch ("Glass Pad", "ProgramChangeMulti"), 126);
    EXPECT_FALSE (asking());
    EXPECT_EQ (assigned (127), "Warm Pad");
    EXPECT_EQ (slot (127)[ids::pathID].toString(), pathOf ("Warm Pad"));
    EXPECT_EQ (assigned (128), "Brass Stab");
    EXPECT_EQ (assigned (126), "Empty");
    EXPECT_TRUE (marked().isEmpty());
}

TEST_F (ProgramChangeSlots, OverwritingAsksUnlessHidden)
{
    slots().assignToSlot (fromPatch ("Acid Bass"), 0);
    EXPECT_FALSE (asking()) << "a free slot takes the patch at once";
    EXPECT_EQ (assigned (1), "Acid Bass");

    slots().assignToSlot (fromPatch ("Rim Shot"), 0);
    ASSERT_TRUE (asking());
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Cancel"));
    EXPECT_EQ (assigned (1), "Acid Bass");

    clickRow (panel->patchList, "Lead 9");
    clickRow (panel->patchList, "Lead 10", juce::ModifierKeys::ctrlModifier);
    // Two patches from row index 0 would fill slots 1 and 2. Only slot 1 is taken, and that is
    // enough to ask about the whole group.
    slots().assignToMultipleSlots (fromPatch ("Lead 9", "ProgramChangeMulti"), 0);
    ASSERT_TRUE (asking());
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Cancel"));
    EXPECT_EQ (marked().size(), 2) << "Cancel keeps the marks";

    slots().assignToSlot (fromPatch ("Rim Shot"), 0);
    // This button carries out the pending overwrite and also silences later ones, so the cases
    // that expect an alert have to come before it.
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "OK & Hide"));
    EXPECT_EQ (assigned (1), "Rim Shot");
    slots().assignToSlot (fromPatch ("Twice"), 0);
    EXPECT_FALSE (asking()) << "hidden from now on";
    EXPECT_EQ (assigned (1), "Twice");
}

TEST_F (ProgramChangeSlots, MovesClearsAndLeavesASlotDroppedOnItself)
{
    slots().assignToSlot (fromPatch ("Acid Bass"), 2);
    slots().assignToSlot (fromPatch ("Rim Shot"), 4);

    // Source and target are both slot 3, one given as a number and the other as a row index.
    // Handled as an ordinary move, emptying the source would wipe the patch just placed there.
    slots().reorderSlots (fromSlot (3), 2);
    EXPECT_FALSE (asking());
    EXPECT_EQ (assigned (3), "Acid Bass");

    slots().reorderSlots (fromSlot (3), 9);
    EXPECT_EQ (assigned (10), "Acid Bass");
    // Only the contents move: the target keeps its own type name, Slot10, and the source loses
    // both its patch ID and its path.
    EXPECT_EQ (slot (10).getType().toString(), "Slot10");
    EXPECT_EQ (slot (10)[ids::pathID].toString(), pathOf ("Acid Bass"));
    EXPECT_EQ (assigned (3), "Empty");
    EXPECT_EQ (slot (3)[ids::pathID].toString(), "");

    // Row index 4 is slot 5, which still holds Rim Shot, so this move needs consent before Acid
    // Bass replaces it.
    slots().reorderSlots (fromSlot (10), 4);
    ASSERT_TRUE (asking()) << "moving onto an assigned slot asks";
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "OK"));
    EXPECT_EQ (assigned (5), "Acid Bass");
    EXPECT_EQ (assigned (10), "Empty");

    auto* row = dynamic_cast<ProgramChangeComponent_ListRowComponent*> (slots().getComponentForRowNumber (4));
    ASSERT_NE (row, nullptr);
    mouse->press (mouse->centreOf (*row), juce::ModifierKeys::rightButtonModifier);
    mouse->release (mouse->centreOf (*row));
    // The row stays highlighted while its popup is open, and choosing an item ends the highlight.
    EXPECT_TRUE (row->highlight);
    ASSERT_TRUE (presenter.choose ("Clear"));
    EXPECT_FALSE (row->highlight);
    EXPECT_EQ (assigned (5), "Empty");
    EXPECT_EQ (slot (5).getType().toString(), "Slot5");
}

TEST_F (ProgramChangeSlots, ClearAllSlotsAsksFirst)
{
    slots().assignToSlot (fromPatch ("Acid Bass"), 0);
    // Row indexes 0 and 127 are the first and last slots, so the clear is tried at both ends of
    // the range.
    slots().assignToSlot (fromPatch ("Rim Shot"), 127);
    ASSERT_TRUE (panel->clearSlotsButton.isVisible());

    panel->clearSlotsButton.triggerClick();
    // triggerClick only posts the click, so the alert cannot appear until the message loop has
    // run.
    ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return asking(); }));
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Cancel"));
    EXPECT_EQ (assigned (1), "Acid Bass");

    panel->clearSlotsButton.triggerClick();
    ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return asking(); }));
    ASSERT_TRUE (torvane::test::clickAlertButton (*alerts, "Clear"));
    // Clearing resets the slots in place: all 128 children remain, each with its numbered type, so
    // lookups by position still work afterwards.
    ASSERT_EQ (slots().slots.getNumChildren(), 128);
    for (int number = 1; number <= 128; ++number)
    {
        EXPECT_EQ (assigned (number), "Empty");
        EXPECT_EQ (slot (number).getType().toString(), "Slot" + juce::String (number));
    }
}

TEST_F (ProgramChangeSlots, TheViewAddsAColumnAndKeepsThePatchListQuiet)
{
    EXPECT_EQ (panel->columnCount, 6.0f);
    EXPECT_TRUE ((bool) (*perInstanceState)[ids::ShowProgramChangeID]);
    EXPECT_GT (slots().getWidth(), 0);
    EXPECT_EQ (slots().getX(), panel->patchList.getRight());

    clickRow (panel->patchList, rowOf (panel->patchList, "Twice"), {}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (presenter.isOpen()) << "no patch popup in program-change view";
    // Returning false means the key was not consumed, and the empty patch name below confirms that
    // neither the key nor the click loaded anything.
    EXPECT_FALSE (panel->patchList.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (currentPatchName(), "");

    // Leaving the view takes back the sixth column and hides the slot list together with its clear
    // button.
    panel->setProgramChangeView (false);
    EXPECT_EQ (panel->columnCount, 5.0f);
    EXPECT_FALSE (slots().isVisible());
    EXPECT_FALSE (panel->clearSlotsButton.isVisible());
}
