/*
 * Edits a shared array of folders through buttons, folder choosers and a confirmation alert, and
 * lays out the panel around them. An accepted edit changes `directories` in place and ends in
 * `directoryList.update()`, which refreshes the rows and comes back through `selectionChanged` to
 * set the buttons. The choosers and the reset alert answer through callbacks that hold a safe
 * pointer, since the menu may be gone by then. `setOpened` has to run before the user edits,
 * because `compareChanges` measures against the copy it takes.
 */
#include "KV_VORN_DirectoryMenu.h"

#include "KV_VORN_BottomBar.h"
#include "KV_VORN_LookAndFeel.h"
#include "KV_VORN_PatchEdits.h"
#include "KV_VORN_PlatformServices.h"
#include "KV_VORN_SaveMenu.h"

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <BinaryData.h>

namespace kelvra::vorn
{
namespace ids = Identifiers;

namespace
{
    const juce::String saveLocationPrefix { "Save Location: " };
    // Rows 0 and 1 are the factory and user folders, so extra folders start at index 2. The list's
    // own file defines the same constant, and the two must agree or labels and removal would treat
    // a row differently.
    constexpr int firstExtraRow = 2;

    /** The menu's layout, in fractions of its width or height: the directory list with its header and footer on
        the left, the import and export menu on the right. */
    namespace layout
    {
        // The two widths add up to 1, so the panels meet without a gap or an overlap, give or take
        // a rounded pixel.
        constexpr double listWidth = 0.7, importExportWidth = 0.3;
        constexpr double headerHeight = 0.1, footerHeight = 0.1;
        // The header's buttons, all one size, in one row from the left.
        constexpr double buttonWidth = 0.05, buttonHeight = 0.05, buttonTop = 0.025;
        // Left edges are fractions of the whole menu's width, not of the list's. "EDIT" ends at
        // 0.525 + 0.05 = 0.575, inside the list's 0.7, and the add button ends at 0.2, exactly
        // where the remove button begins.
        constexpr double closeLeft = 0.01, addLeft = 0.15, removeLeft = 0.2, resetLeft = 0.45, editLeft = 0.525;
        // The footer's save-folder button, then its label.
        constexpr double footerButtonLeft = 0.01, footerButtonWidth = 0.05, footerButtonMargin = 0.03;
    } // namespace layout

    juce::File desktopFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    }

    int rnd (double value)
    {
        return juce::roundToInt (value);
    }
} // namespace

// `patchManager`, `perInstanceState` and `directories` are kept as references, so their owners
// must outlive the menu. `savedDirectories` is a real copy, which gives `compareChanges` a
// baseline even before the first `setOpened`.
DirectoryMenu::DirectoryMenu (PatchManager& patchManagerToUse, juce::Array<juce::File>& directoriesToEdit,
                              std::shared_ptr<juce::ValueTree>& perInstanceStateToUse, MDL_Manager* libraryToUse, juce::String,
                              SharedPointerHandle<gui::AlertManager> alerts)
    : patchManager (patchManagerToUse),
      perInstanceState (perInstanceStateToUse),
      directories (directoriesToEdit),
      savedDirectories (directoriesToEdit),
      alertManager (alerts),
      library (libraryToUse),
      directoryList (patchManagerToUse, directoriesToEdit, alerts),
      changeSaveDirectoryButton (BinaryData::folder_svg, static_cast<size_t> (BinaryData::folder_svgSize),
                                 "Change Saving Directory"),
      addDirectoryButton (BinaryData::add_svg, static_cast<size_t> (BinaryData::add_svgSize), "Add Extra Directory"),
      removeDirectoryButton (BinaryData::remove_svg, static_cast<size_t> (BinaryData::remove_svgSize), "Remove Extra Directory"),
      importExportMenu (libraryToUse, alerts)
{
    root = this;
    // Null makes the menu create its own desktop services, so the choosers and both child panels
    // have services to call before the browser supplies any.
    setPlatformServices (nullptr);

    // The user folder of a fresh install is made once a browser shows it; failing that its row shows it
    // missing, and a save names the failure.
    if (directories.size() > 1 && directories.getReference (1) == patchManager.getUserPatchDirectory())
        patchManager.createUserPatchDirectoryIfMissing();

    // With no folder stored yet, the missing child gives an invalid tree and its property an empty
    // string, so the label shows the prefix alone.
    const auto lastSaved =
        patchManager.getPerUserState().getChildWithName (ids::lastDirectorySavedID)[ids::stateValueID].toString();
    saveLocationLabel.setText (saveLocationText (lastSaved), juce::dontSendNotification);

    // The library pointer may be null. In that case no collection is reported as holding a
    // protected patch.
    importExportMenu.holdsProtectedPatch = [this] (const juce::String& collection)
    { return library != nullptr && PatchEdits::holdsProtectedPatch (patchManager, library->mdLib, collection); };
    directoryList.onSelectionChanged = [this] { selectionChanged(); };
    addDirectoryButton.onClick = [this] { chooseDirectoryToAdd(); };
    removeDirectoryButton.onClick = [this] { removeSelectedDirectory(); };
    resetButton.onClick = [this] { askToResetDirectories(); };
    editButton.onClick = [this] { chooseDirectoryToReplace(); };
    // The save panel asks for the folder and keeps it; the browser relabels this menu when it changes.
    changeSaveDirectoryButton.onClick = [this]
    {
        if (saveMenu != nullptr)
            saveMenu->chooseDirectory();
    };

    // Order here is stacking order, the last child on top. The header and footer come before their
    // buttons so that they do not cover them, and the border comes last so that its line is drawn
    // over the list.
    for (auto* child : std::initializer_list<juce::Component*> {
             &header, &footer, &directoryList, &closeButton, &addDirectoryButton, &removeDirectoryButton, &resetButton,
             &editButton, &changeSaveDirectoryButton, &saveLocationLabel, &importExportMenu, &whiteBorder })
        addAndMakeVisible (child);
}

// Defined here because deleting `ownPlatformServices` needs the complete `PlatformServices` type,
// which this file includes.
DirectoryMenu::~DirectoryMenu() = default;

juce::String DirectoryMenu::saveLocationText (const juce::String& path)
{
    return saveLocationPrefix + path;
}

void DirectoryMenu::setPlatformServices (PlatformServices* services)
{
    // The fallback is made once and then kept, so passing null again later returns to the same
    // object.
    if (services == nullptr && ownPlatformServices == nullptr)
        ownPlatformServices = std::make_unique<DesktopPlatformServices>();
    platformServices = services != nullptr ? services : ownPlatformServices.get();
    // Both children hold plain copies of the pointer, so each change has to be passed on to them
    // here or they would go on using the previous services.
    directoryList.platformServices = platformServices;
    importExportMenu.platformServices = platformServices;
}

// `update` takes the new row height and also calls `onSelectionChanged`, so the remove and edit
// buttons get their enabled state here as well.
void DirectoryMenu::lookAndFeelApplied()
{
    directoryList.update();
}

//======================================================================================================
void DirectoryMenu::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    // Reaches one pixel past each edge, so the fill covers the panel right up to its border.
    g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);
}

void DirectoryMenu::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // For a menu of 1000 by 600, the list gets x 0 to 700 and the import and export panel 700 to
    // 1000. That panel is placed from the right edge, so it stays flush there whatever the
    // rounding does.
    const auto listWidth = juce::jmin (w, rnd (layout::listWidth * w));
    const auto importExportWidth = juce::jmin (w, rnd (layout::importExportWidth * w));
    importExportMenu.setBounds (w - importExportWidth, 0, importExportWidth, h);
    whiteBorder.setBounds (0, 0, listWidth, h);

    const auto headerHeight = juce::jmin (h, rnd (layout::headerHeight * h));
    header.setBounds (0, 0, listWidth, headerHeight);

    const auto buttonWidth = rnd (layout::buttonWidth * w);
    const auto buttonHeight = rnd (layout::buttonHeight * h);
    const auto buttonY = rnd (layout::buttonTop * h);
    closeButton.setBounds (rnd (layout::closeLeft * w), buttonY, buttonWidth, buttonHeight);
    addDirectoryButton.setBounds (rnd (layout::addLeft * w), buttonY, buttonWidth, buttonHeight);
    removeDirectoryButton.setBounds (rnd (layout::removeLeft * w), buttonY, buttonWidth, buttonHeight);
    resetButton.setBounds (rnd (layout::resetLeft * w), buttonY, buttonWidth, buttonHeight);
    editButton.setBounds (rnd (layout::editLeft * w), buttonY, buttonWidth, buttonHeight);

    // The footer may take only what the header leaves, so the list's height never falls below
    // zero. At a height of 600, header and footer get 60 each and the list 480.
    const auto footerHeight = juce::jmin (h - headerHeight, rnd (layout::footerHeight * h));
    directoryList.setBounds (0, headerHeight, listWidth, h - headerHeight - footerHeight);
    footer.setBounds (0, h - footerHeight, listWidth, footerHeight);

    const auto footerButtonX = juce::jmin (listWidth, rnd (layout::footerButtonLeft * w));
    const auto footerButtonWidth = juce::jmin (listWidth - footerButtonX, rnd (layout::footerButtonWidth * w));
    const auto footerMargin = rnd (layout::footerButtonMargin * h);
    // At 1000 by 600 the margin is 18, so the button sits at y 540 + 18 = 558 with height 60 - 36
    // = 24. `jmax` turns the negative sizes of a very small menu into zero.
    changeSaveDirectoryButton.setBounds (footerButtonX, h - footerHeight + footerMargin, juce::jmax (0, footerButtonWidth),
                                         juce::jmax (0, footerHeight - 2 * footerMargin));
    saveLocationLabel.setBounds (footerButtonX + footerButtonWidth, h - footerHeight,
                                 juce::jmax (0, listWidth - footerButtonX - footerButtonWidth), footerHeight);
}

DirectoryMenu::WhiteBorder::WhiteBorder()
{
    // The border component spans the whole list side and lies on top of it. If it took clicks,
    // neither the list nor the header and footer buttons would receive them.
    setInterceptsMouseClicks (false, false);
}

void DirectoryMenu::WhiteBorder::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    // The line is 2 pixels thick and centred 2 pixels in from the right edge: at width 700 it
    // covers x 697 to 699.
    g.drawLine (static_cast<float> (getWidth()) - 2.0f, 0.0f, static_cast<float> (getWidth()) - 2.0f,
                static_cast<float> (getHeight()), 2.0f);
}

//======================================================================================================
void DirectoryMenu::setOpened()
{
    savedDirectories = directories;
}

bool DirectoryMenu::compareChanges() const
{
    // Sizes are compared first because `getReference` needs a valid index in both arrays.
    if (directories.size() != savedDirectories.size())
        return false;
    // Rows are compared by position, so the same folders in another order count as a change, while
    // a path that differs only in case does not.
    for (int i = 0; i < directories.size(); ++i)
        if (! directories.getReference (i).getFullPathName().equalsIgnoreCase (
                savedDirectories.getReference (i).getFullPathName()))
            return false;
    return true;
}

void DirectoryMenu::onExit()
{
    // Hiding comes first, so the menu closes even when there is no per-instance state or bottom
    // bar to tell.
    setVisible (false);
    if (perInstanceState == nullptr)
        return;
    perInstanceState->setProperty (ids::DirectoryMenuVisibleID, false, nullptr);
    if (bottomBar == nullptr)
        return;
    // A property that was never set reads as false, which selects the load bar.
    if (static_cast<bool> ((*perInstanceState)[ids::SaveMenuVisibleID]))
        bottomBar->showSaveMenuBar();
    else
        bottomBar->showLoadMenuBar();
}

//======================================================================================================
bool DirectoryMenu::isListed (const juce::File& directory) const
{
    for (const auto& entry : directories)
        if (entry.getFullPathName().equalsIgnoreCase (directory.getFullPathName()))
            return true;
    return false;
}

bool DirectoryMenu::isInsideListed (const juce::File& directory) const
{
    // Any depth counts, but in one direction only: with /a/b listed, /a/b/c is inside, while /a
    // and /a/b itself are not. A row cleared to an empty path contains nothing.
    for (const auto& entry : directories)
        if (directory.isAChildOf (entry))
            return true;
    return false;
}

void DirectoryMenu::showAlreadyListedWarning()
{
    // Without an alert manager the folder is still refused, just without a message.
    if (alertManager)
        alertManager->createAndShowAlertWithButtons ("WARNING",
                                                     "This directory already exists in the list or as a subfolder in a existing "
                                                     "directory\nCannot add it to the Directory list again.",
                                                     nullptr, { "Close" });
}

void DirectoryMenu::addDirectory (juce::File directory)
{
    // This test comes before the subfolder test so that picking a listed folder again does
    // nothing, without a warning.
    if (isListed (directory))
        return;
    if (isInsideListed (directory))
    {
        showAlreadyListedWarning();
        return;
    }
    lastDirectoryAdded = directory;
    directories.add (directory);
    directoryList.update();
}

void DirectoryMenu::insertDirectory (juce::File directory)
{
    // The selected row's own folder is part of this check, so choosing it again, or a folder
    // inside it, is refused with the warning and the row stays as it was.
    if (isListed (directory) || isInsideListed (directory))
    {
        showAlreadyListedWarning();
        return;
    }

    lastDirectoryAdded = directory;
    // Gives -1 when nothing is selected, which leads to the append below.
    const auto row = directoryList.getSelectedRow (0);
    if (row >= 0 && row < directories.size())
    {
        // Removing and inserting at the same index keeps the other rows in place: with rows F, U,
        // X and row 1 selected, N gives F, X and then F, N, X.
        directories.remove (row);
        directories.insert (row, directory);
    }
    else
    {
        directories.add (directory);
    }
    directoryList.update();
}

//======================================================================================================
void DirectoryMenu::chooseDirectoryToAdd()
{
    // The callback reads the selection when the answer arrives, not when the chooser opens, so the
    // row selected at that moment decides between replacing and appending.
    platformServices->chooseFolder ("Select a directory to add to the browser", desktopFolder(),
                                    [safeThis = juce::Component::SafePointer<DirectoryMenu> (this)] (const juce::File& chosen)
                                    {
                                        // An empty path means no folder was chosen, and the list
                                        // is left alone.
                                        if (safeThis == nullptr || chosen.getFullPathName().isEmpty())
                                            return;
                                        // A chosen folder takes the place of a missing factory or user folder.
                                        const auto row = safeThis->directoryList.getSelectedRow (0);
                                        if (row >= 0 && row < firstExtraRow && row < safeThis->directories.size()
                                            && safeThis->directoryList.isRowMissing (row))
                                            safeThis->insertDirectory (chosen);
                                        else
                                            safeThis->addDirectory (chosen);
                                    });
}

void DirectoryMenu::chooseDirectoryToReplace()
{
    // `insertDirectory` appends when no row is selected, so without this test "EDIT" could add a
    // folder instead of replacing one.
    if (directoryList.getNumSelectedRows() == 0)
        return;
    platformServices->chooseFolder ("Select a new directory to replace the selected row", desktopFolder(),
                                    [safeThis = juce::Component::SafePointer<DirectoryMenu> (this)] (const juce::File& chosen)
                                    {
                                        if (safeThis != nullptr && chosen.getFullPathName().isNotEmpty())
                                            safeThis->insertDirectory (chosen);
                                    });
}

void DirectoryMenu::removeSelectedDirectory()
{
    const auto row = directoryList.getSelectedRow (0);
    // Later extra rows move up and are renumbered: removing row 2 turns "Extra Directory 2" into
    // "Extra Directory 1". The first two rows are emptied instead, because removing one would
    // shift an extra folder into a fixed place.
    if (row >= firstExtraRow && row < directories.size())
        directories.remove (row);
    else if (row >= 0 && row < directories.size())
        directories.set (row, juce::File()); // the factory and user rows stay, with no folder
    directoryList.update();
}

void DirectoryMenu::askToResetDirectories()
{
    if (! alertManager)
        return;
    alertManager->createAndShowAlertWithButtons (
        "WARNING", "This will reset the Factory and User Directory back to their default locations.\nDo you want to continue?",
        [safeThis = juce::Component::SafePointer<DirectoryMenu> (this)] (gui::AlertWithButtons*, juce::TextButton* button)
        {
            // The answer is recognised by the button's text, so "Yes" here must match the label
            // passed below. Any other button, or none, leaves the folders unchanged.
            if (safeThis != nullptr && button != nullptr && button->getButtonText() == "Yes")
                safeThis->resetDirectories();
        },
        { "Yes", "No" });
}

void DirectoryMenu::resetDirectories()
{
    // Only rows 0 and 1 are written, and extra folders from row 2 on stay. An empty list grows to
    // one entry here and to two below.
    if (directories.isEmpty())
        directories.insert (0, patchManager.getFactoryPatchDirectory());
    else
        directories.set (0, patchManager.getFactoryPatchDirectory());

    // Row 0 exists by now, so a list shorter than two has exactly one entry and `add` puts the
    // user folder at index 1.
    if (directories.size() < firstExtraRow)
        directories.add (patchManager.getUserPatchDirectory());
    else
        directories.set (1, patchManager.getUserPatchDirectory());
    directoryList.update();
}

void DirectoryMenu::selectionChanged()
{
    // Removing and replacing both act on a selected row, so their buttons follow the selection.
    // Adding works without one and is not touched.
    const auto hasSelection = directoryList.getNumSelectedRows() > 0;
    removeDirectoryButton.setEnabled (hasSelection);
    editButton.setEnabled (hasSelection);
}
} // namespace kelvra::vorn
