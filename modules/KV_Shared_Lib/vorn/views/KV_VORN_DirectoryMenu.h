#pragma once

#include "KV_VORN_DirectoryMenu_List.h"
#include "KV_VORN_IconButton.h"
#include "KV_VORN_ImportExportMenu.h"
#include "KV_VORN_ListHeader.h"

#include <memory>

namespace kelvra::vorn
{
class BottomBar;
class SaveMenu;

/** The panel that chooses which folders the library scans (factory, user and extra folders), shows where
    new patches are saved, and holds the collection import/export panel on its right. Edits act on the
    patch manager's folder list at once; the browser rescans on "CLOSE" only when `compareChanges` finds
    the list changed since `setOpened`. Message thread only. */
class DirectoryMenu : public GUI_Base, public juce::Component
{
public:
    DirectoryMenu (PatchManager& patchManager, juce::Array<juce::File>& directories,
                   std::shared_ptr<juce::ValueTree>& perInstanceState, MDL_Manager* library, juce::String unused,
                   SharedPointerHandle<gui::AlertManager> alerts);
    ~DirectoryMenu() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelApplied() override;

    /** Remembers the folder list, to compare against on exit. */
    void setOpened();
    /** True while the folder list equals the one remembered by `setOpened` (paths compared ignoring case). */
    bool compareChanges() const;
    /** Hides the menu and gives the bottom bar back its save or load mode. */
    void onExit();
    /** Appends a folder unless it is listed (ignoring case: silently) or lies inside a listed one (warning). */
    void addDirectory (juce::File directory);
    /** Puts a folder in place of the selected row (appends without one), unless listed or inside a listed one. */
    void insertDirectory (juce::File directory);

    /** The save-location label's text for a folder path. */
    static juce::String saveLocationText (const juce::String& path);

    /** Where choosers open, folders are revealed and collections go to the trash: the menu's own desktop
        services until the browser hands over its own (null). Must outlive the menu. */
    void setPlatformServices (PlatformServices* services);

    PatchManager& patchManager;
    std::shared_ptr<juce::ValueTree>& perInstanceState;
    juce::Array<juce::File>& directories;
    juce::Array<juce::File> savedDirectories;
    SharedPointerHandle<gui::AlertManager> alertManager;
    MDL_Manager* library = nullptr;

    DirectoryMenu_List directoryList;
    juce::Label saveLocationLabel;
    IconButton changeSaveDirectoryButton;
    juce::TextButton closeButton { "CLOSE" };
    IconButton addDirectoryButton;
    IconButton removeDirectoryButton;
    juce::TextButton resetButton { "RESET" };
    juce::TextButton editButton { "EDIT" };
    ListHeader header { "DIRECTORIES TO USE" };
    ListHeader footer { {} };
    juce::File lastDirectoryAdded;

    /** The white separator between the folder list and the import/export panel. */
    class WhiteBorder : public juce::Component
    {
    public:
        WhiteBorder();
        void paint (juce::Graphics& g) override;
    };
    WhiteBorder whiteBorder;

    ImportExportMenu importExportMenu;

    /** Set by the browser after construction. */
    BottomBar* bottomBar = nullptr;
    SaveMenu* saveMenu = nullptr;

private:
    void chooseDirectoryToAdd();
    void chooseDirectoryToReplace();
    void removeSelectedDirectory();
    void askToResetDirectories();
    void resetDirectories();
    void selectionChanged();
    /** Listed already (ignoring case), or inside a listed folder. */
    bool isListed (const juce::File& directory) const;
    bool isInsideListed (const juce::File& directory) const;
    void showAlreadyListedWarning();

    std::unique_ptr<PlatformServices> ownPlatformServices;
    PlatformServices* platformServices = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DirectoryMenu)
};
} // namespace kelvra::vorn
