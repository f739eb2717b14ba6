/*
 * Shows a shared array of folders as list rows and offers a popup of actions on the selected one.
 * The list is its own model and reads `directories` afresh for each row, so whoever changes the
 * array must call `update` afterwards. Selection drives the rest: the row component shows its menu
 * dots by it, the popup's actions look it up when chosen, and `onSelectionChanged` passes it on.
 */
#include "KV_VORN_DirectoryMenu_List.h"

#include "KV_VORN_Icons.h"
#include "KV_VORN_LookAndFeel.h"
#include "KV_VORN_PlatformServices.h"

#include <KV_Shared_Lib/utils/KV_FolderWalk.h>

namespace kelvra::vorn
{
namespace
{
    constexpr float scrollBarFraction = 0.01f;
    constexpr int firstExtraRow = 2;
    const juce::String extraRowLabel { "Extra Directory " };
    const juce::String labelSeparator { "|  " };
} // namespace

DirectoryMenu_List::DirectoryMenu_List (PatchManager& patchManagerToUse, juce::Array<juce::File>& directoriesToEdit,
                                        SharedPointerHandle<gui::AlertManager> alerts)
    : alertManager (std::move (alerts)),
      patchManager (patchManagerToUse),
      directories (directoriesToEdit)
{
    root = this;
    rowPopup.addItem ("Show Folder",
                      [this]
                      {
                          // Looked up when the item is chosen, because the popup is built once and
                          // serves every row.
                          const auto row = getSelectedRow (0);
                          if (row < 0 || isRowMissing (row) || platformServices == nullptr)
                              return;
                          platformServices->reveal (directories[row]);
                      });
    rowPopup.addItem ("No. of Files", [this] { showFileCount(); });
    setModel (this);
    setMultipleSelectionEnabled (false);
}

DirectoryMenu_List::~DirectoryMenu_List()
{
    // The model is a base of this same object and is destroyed before the `ListBox` base, so the
    // list must let go of it first.
    setModel (nullptr);
    rowPopup.setLookAndFeel (nullptr);
}

void DirectoryMenu_List::lookAndFeelApplied()
{
    // A row is twice the look and feel's list row height, for example 40 for 20, and at least 1.
    // Without a look and feel the height stays as it is, but the rows are still refreshed.
    if (browserLookAndFeel != nullptr)
        setRowHeight (juce::jmax (1, 2 * browserLookAndFeel->getListRowHeight()));
    updateContent();
}

void DirectoryMenu_List::resized()
{
    juce::ListBox::resized();
    // One hundredth of the width, so 7 pixels at 700, and at least 1 so that the bar does not
    // vanish in a narrow list.
    getViewport()->setScrollBarThickness (juce::jmax (1, juce::roundToInt (static_cast<float> (getWidth()) * scrollBarFraction)));
}

void DirectoryMenu_List::update()
{
    lookAndFeelApplied();
    // Replacing a folder leaves the row count unchanged, so the new text needs a repaint of its
    // own.
    repaint();
    if (onSelectionChanged)
        onSelectionChanged();
}

//======================================================================================================
int DirectoryMenu_List::getNumRows()
{
    return directories.size();
}

juce::String DirectoryMenu_List::getRowLabel (int row) const
{
    if (row < firstExtraRow)
        return fixedRowLabels[row];
    // Numbering starts at 1: row 2 becomes "Extra Directory 1".
    return extraRowLabel + juce::String (row - firstExtraRow + 1);
}

juce::String DirectoryMenu_List::getRowText (int row) const
{
    return getRowLabel (row) + labelSeparator + directories[row].getFullPathName();
}

bool DirectoryMenu_List::isRowMissing (int row) const
{
    // An index outside the list, such as the -1 of an empty selection, counts as missing, so
    // callers can pass a selected row unchecked.
    if (! juce::isPositiveAndBelow (row, directories.size()))
        return true;
    const auto& directory = directories.getReference (row);
    // The disk is asked on each call, and painting calls this for each drawn row, so a folder that
    // disappears is shown as missing at the next repaint.
    return directory.getFullPathName().isEmpty() || ! directory.exists();
}

void DirectoryMenu_List::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (browserLookAndFeel == nullptr || rowNumber < 0 || rowNumber >= getNumRows())
        return;
    browserLookAndFeel->drawDirectoryMenuListboxRow (rowNumber, g, width, height, getRowText (rowNumber), rowIsSelected,
                                                     isRowMissing (rowNumber));
}

//======================================================================================================
void DirectoryMenu_List::selectedRowsChanged (int)
{
    if (onSelectionChanged)
        onSelectionChanged();
}

void DirectoryMenu_List::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // `ListBox` selects the clicked row before it calls this, so the popup's actions apply to the
    // row under the mouse.
    if (row >= 0 && row < getNumRows() && (e.mods.isPopupMenu() || e.mods.isCommandDown()))
        showRowPopup();
}

void DirectoryMenu_List::mouseDown (const juce::MouseEvent&)
{
    // Rows take their own clicks; one reaching the list itself landed below the rows.
    deselectAllRows();
}

void DirectoryMenu_List::showRowPopup()
{
    // The callback is empty because each item carries its own action.
    rowPopup.showPopupMenu ([] (int) {});
}

int DirectoryMenu_List::countPatchFiles (int row) const
{
    if (row < 0 || row >= directories.size() || ! directories[row].isDirectory())
        return 0;
    // The same files a rescan reads: the library's pattern, at any depth, hidden ones left out, links
    // into folders already counted not followed.
    return kelvra::findFilesBelow (directories[row], patchManager.getLibraryManager().patchFileWildcard).size();
}

void DirectoryMenu_List::showFileCount()
{
    const auto row = getSelectedRow (0);
    if (row < 0 || ! alertManager)
        return;
    alertManager->createAndShowAlertWithButtons ("Compatible Files Found", juce::String (countPatchFiles (row)), nullptr,
                                                 { "Close" });
}

juce::Component* DirectoryMenu_List::refreshComponentForRow (int rowNumber, bool, juce::Component* existing)
{
    if (rowNumber < 0 || rowNumber >= getNumRows())
    {
        // `ListBox` hands over ownership of `existing`, so a component that is not returned must
        // be deleted here.
        delete existing;
        return nullptr;
    }

    // Rows are reused when scrolling or when the selection changes, so a kept component must be
    // told its current row to show or hide its dots.
    if (auto* row = dynamic_cast<DirectoryMenu_ListRowComponent*> (existing))
    {
        row->update (rowNumber);
        return row;
    }

    delete existing;
    return new DirectoryMenu_ListRowComponent (*this, rowNumber);
}

//======================================================================================================
DirectoryMenu_ListRowComponent::DirectoryMenu_ListRowComponent (DirectoryMenu_List& ownerList, int row) : owner (ownerList)
{
    // The row itself ignores the mouse but its children do not, so a click selects through the
    // list while the dots button still works.
    setInterceptsMouseClicks (false, true);
    Icons::setUpMenuDots (menuDots);
    menuDots.onClick = [this] { owner.showRowPopup(); };
    // Added without being made visible, since `update` decides that.
    addChildComponent (menuDots);
    update (row);
}

void DirectoryMenu_ListRowComponent::update (int row)
{
    // With no selection `getSelectedRow` gives -1, so a row of -1 would match without the first
    // test.
    menuDots.setVisible (row >= 0 && row == owner.getSelectedRow (0));
}

void DirectoryMenu_ListRowComponent::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    menuDots.setBounds (Icons::menuDotsBounds (getWidth(), getHeight()));
}
} // namespace kelvra::vorn
