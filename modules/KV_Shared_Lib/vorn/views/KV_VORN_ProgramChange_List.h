#pragma once

#include "KV_VORN_GUI_Base.h"
#include "KV_VORN_TransformablePopup.h"

#include <KV_Shared_Lib/gui/KV_AlertManager.h>
#include <KV_Shared_Lib/utils/KV_SharedPointerHandle.h>
#include <KV_Shared_Lib/vorn/KV_VORN_PatchManager.h>

namespace kelvra::vorn
{
/** The 128 program-change slots beside the patch list: patches are dropped onto slots from the patch list
    (one or several marked rows), slots are moved by dragging one onto another and cleared from a popup.
    Overwriting an assigned slot asks first unless the user chose "OK & Hide". The slots live in the
    per-user state, so every instance shares them. Message thread only. */
class ProgramChange_List : public GUI_Base, public juce::ListBox, private juce::ListBoxModel
{
public:
    static constexpr int numSlots = 128;

    ProgramChange_List (PatchManager& patchManager, juce::ValueTree perUserState, SharedPointerHandle<gui::AlertManager> alerts);
    ~ProgramChange_List() override;

    void lookAndFeelApplied() override;
    void resized() override;
    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;

    /** Empties a slot: a fresh node of the same type in its place. */
    void clearRow (int row);
    bool testForRowOverwritten (int row) const;
    /** Drops from the patch list ("ProgramChange", "ProgramChangeMulti") and from a slot ("Reorder"). */
    void assignToSlot (const juce::DragAndDropTarget::SourceDetails& details, int row);
    void assignToMultipleSlots (const juce::DragAndDropTarget::SourceDetails& details, int row);
    void reorderSlots (const juce::DragAndDropTarget::SourceDetails& details, int row);
    /** The popup item height of the slots' popups under the browser's transform. */
    float getPopupItemHeight();

    juce::ValueTree perUserState;
    juce::ValueTree slots;
    SharedPointerHandle<gui::AlertManager> alertManager;
    PatchManager& patchManager;
    juce::AffineTransform transform;
    int pendingDropRow = -1;
    juce::DragAndDropTarget::SourceDetails pendingDrop { {}, nullptr, {} };
    bool programChangeView = false;

private:
    enum class DropKind
    {
        single,
        multiple,
        reorder
    };

    /** Stores the drop, then asks first when it overwrites and the user still wants to be asked. */
    void handleDrop (DropKind kind, const juce::DragAndDropTarget::SourceDetails& details, int row, bool overwrites);
    void finishDrop (DropKind kind);
    bool shouldAskBeforeOverwrite() const;
    void refresh();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramChange_List)
};

/** One slot row: a drop target for patches and slots, a drag source of its own assignment, and a "Clear"
    popup on a right click. */
class ProgramChangeComponent_ListRowComponent : public juce::Component, public juce::DragAndDropTarget
{
public:
    ProgramChangeComponent_ListRowComponent (ProgramChange_List& owner, int row);

    void initPopup();
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    ProgramChange_List* owner;
    TransformablePopup popup;
    bool highlight = false;
    int rowNumber;
    juce::String dragDescription { "Reorder" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramChangeComponent_ListRowComponent)
};
} // namespace kelvra::vorn
