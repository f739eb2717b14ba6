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
    const juce::Identifier stateID { "state" };
    const juce::String saveLocationPrefix { "Save Location: " };
    constexpr int firstExtraRow = 2;

    juce::File desktopFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    }

    int rnd (double value)
    {
        return juce::roundToInt (value);
    }
} // namespace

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
    setPlatformServices (nullptr);

    // The user folder of a fresh install is made once a browser shows it; failing that its row shows it
    // missing, and a save names the failure.
    if (directories.size() > 1 && directories.getReference (1) == patchManager.getUserPatchDirectory())
        patchManager.createUserPatchDirectoryIfMissing();

    const auto lastSaved = patchManager.getPerUserState().getChildWithName (ids::lastDirectorySavedID)[stateID].toString();
    saveLocationLabel.setText (saveLocationText (lastSaved), juce::dontSendNotification);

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

    for (auto* child : std::initializer_list<juce::Component*> {
             &header, &footer, &directoryList, &closeButton, &addDirectoryButton, &removeDirectoryButton, &resetButton,
             &editButton, &changeSaveDirectoryButton, &saveLocationLabel, &importExportMenu, &whiteBorder })
        addAndMakeVisible (child);
}

DirectoryMenu::~DirectoryMenu() = default;

juce::String DirectoryMenu::saveLocationText (const juce::String& path)
{
    return saveLocationPrefix + path;
}

void DirectoryMenu::setPlatformServices (PlatformServices* services)
{
    if (services == nullptr && ownPlatformServices == nullptr)
        ownPlatformServices = std::make_unique<DesktopPlatformServices>();
    platformServices = services != nullptr ? services : ownPlatformServices.get();
    directoryList.platformServices = platformServices;
    importExportMenu.platformServices = platformServices;
}

void DirectoryMenu::lookAndFeelApplied()
{
    directoryList.update();
}

//======================================================================================================
void DirectoryMenu::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);
}

void DirectoryMenu::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto leftWidth = juce::jmin (w, rnd (0.7 * w));
    const auto importExportWidth = juce::jmin (w, rnd (0.3 * w));
    importExportMenu.setBounds (w - importExportWidth, 0, importExportWidth, h);
    whiteBorder.setBounds (0, 0, leftWidth, h);

    const auto headerHeight = juce::jmin (h, rnd (0.1 * h));
    header.setBounds (0, 0, leftWidth, headerHeight);

    const auto buttonWidth = rnd (0.05 * w);
    const auto buttonHeight = rnd (0.05 * h);
    const auto buttonY = rnd (0.025 * h);
    closeButton.setBounds (rnd (0.01 * w), buttonY, buttonWidth, buttonHeight);
    addDirectoryButton.setBounds (rnd (0.15 * w), buttonY, buttonWidth, buttonHeight);
    removeDirectoryButton.setBounds (rnd (0.2 * w), buttonY, buttonWidth, buttonHeight);
    resetButton.setBounds (rnd (0.45 * w), buttonY, buttonWidth, buttonHeight);
    editButton.setBounds (rnd (0.525 * w), buttonY, buttonWidth, buttonHeight);

    const auto footerHeight = juce::jmin (h - headerHeight, rnd (0.1 * h));
    directoryList.setBounds (0, headerHeight, leftWidth, h - headerHeight - footerHeight);
    footer.setBounds (0, h - footerHeight, leftWidth, footerHeight);

    const auto x0 = juce::jmin (leftWidth, rnd (0.01 * w));
    const auto footerButtonWidth = juce::jmin (leftWidth - x0, rnd (0.05 * w));
    const auto margin = rnd (0.03 * h);
    changeSaveDirectoryButton.setBounds (x0, h - footerHeight + margin, juce::jmax (0, footerButtonWidth),
                                         juce::jmax (0, footerHeight - 2 * margin));
    saveLocationLabel.setBounds (x0 + footerButtonWidth, h - footerHeight, juce::jmax (0, leftWidth - x0 - footerButtonWidth),
                                 footerHeight);
}

DirectoryMenu::WhiteBorder::WhiteBorder()
{
    setInterceptsMouseClicks (false, false);
}

void DirectoryMenu::WhiteBorder::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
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
    if (directories.size() != savedDirectories.size())
        return false;
    for (int i = 0; i < directories.size(); ++i)
        if (! directories.getReference (i).getFullPathName().equalsIgnoreCase (
                savedDirectories.getReference (i).getFullPathName()))
            return false;
    return true;
}

void DirectoryMenu::onExit()
{
    setVisible (false);
    if (perInstanceState == nullptr)
        return;
    perInstanceState->setProperty (ids::DirectoryMenuVisibleID, false, nullptr);
    if (bottomBar == nullptr)
        return;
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
    for (const auto& entry : directories)
        if (directory.isAChildOf (entry))
            return true;
    return false;
}

void DirectoryMenu::showAlreadyListedWarning()
{
    if (alertManager)
        alertManager->createAndShowAlertWithButtons ("WARNING",
                                                     "This directory already exists in the list or as a subfolder in a existing "
                                                     "directory\nCannot add it to the Directory list again.",
                                                     nullptr, { "Close" });
}

void DirectoryMenu::addDirectory (juce::File directory)
{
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
    if (isListed (directory) || isInsideListed (directory))
    {
        showAlreadyListedWarning();
        return;
    }

    lastDirectoryAdded = directory;
    const auto row = directoryList.getSelectedRow (0);
    if (row >= 0 && row < directories.size())
    {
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
    platformServices->chooseFolder ("Select a directory to add to the browser", desktopFolder(),
                                    [safeThis = juce::Component::SafePointer<DirectoryMenu> (this)] (const juce::File& chosen)
                                    {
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
            if (safeThis != nullptr && button != nullptr && button->getButtonText() == "Yes")
                safeThis->resetDirectories();
        },
        { "Yes", "No" });
}

void DirectoryMenu::resetDirectories()
{
    if (directories.isEmpty())
        directories.insert (0, patchManager.getFactoryPatchDirectory());
    else
        directories.set (0, patchManager.getFactoryPatchDirectory());

    if (directories.size() < firstExtraRow)
        directories.add (patchManager.getUserPatchDirectory());
    else
        directories.set (1, patchManager.getUserPatchDirectory());
    directoryList.update();
}

void DirectoryMenu::selectionChanged()
{
    const auto hasSelection = directoryList.getNumSelectedRows() > 0;
    removeDirectoryButton.setEnabled (hasSelection);
    editButton.setEnabled (hasSelection);
}
} // namespace kelvra::vorn
