/*
 * Replaces the browser's save panel and directory menu with light fakes that offer the members a
 * browser calls or reads. A few calls leave a trace in public counters and lists for a test to
 * inspect, while others do nothing. The directory menu can point to a save menu and a bottom bar,
 * but owns neither.
 */
#pragma once

#include <KV_Shared_Lib/gui/KV_AlertManager.h>
#include <KV_Shared_Lib/utils/KV_SharedPointerHandle.h>
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <KV_Shared_Lib/vorn/KV_VORN_PatchManager.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_BottomBar.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_GUI_Base.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_ImportExportMenu.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_TransformablePopup.h>

namespace torvane::test
{
/** The save panel as far as the browser drives it: records what it is told. */
struct FakeSaveMenu : kelvra::vorn::GUI_Base, juce::Component
{
    struct AutoFill
    {
        kelvra::vorn::TransformablePopup popup;
    };

    /** A tag list: the rows the browser's saving selects are not kept. */
    struct TagList : juce::ListBox
    {
        void setToValue (int, bool) {}
        // Reports every text as not found, following JUCE's convention of -1.
        int indexOf (const juce::String&) const { return -1; }
    };

    // Takes the three arguments the browser passes and keeps none of them.
    FakeSaveMenu (std::shared_ptr<juce::ValueTree>&, kelvra::vorn::PatchManager&,
                  kelvra::SharedPointerHandle<kelvra::gui::AlertManager>)
    {
    }

    // Copies the name at the moment of selection, so later edits to the node do not alter the
    // record. Selecting the same patch twice adds it twice.
    void patchSelected (juce::ValueTree& node) { selectedNames.add (node[kelvra::vorn::Identifiers::nameID].toString()); }
    void clearTextBoxes() { ++clears; }
    void setSaveMenuVTs() {}
    void showInvalidLocationWarning() {}

    // Empty until someone assigns it, and not called by this fake; a test that calls it must be
    // sure it is set.
    std::function<void (juce::String)> onSaveLocationChanged;
    juce::ValueTree ivtTree { "IVT" };
    TagList collectionList, categoryList, typeList, timbreList;
    juce::File saveLocation;
    AutoFill authorAutoFill;
    juce::TextButton refreshButton, directoryButton;
    bool resetListsOnSelect = false;
    juce::StringArray selectedNames;
    int clears = 0;
};

/** The directory menu as far as the browser drives it. */
struct FakeDirectoryMenu : kelvra::vorn::GUI_Base, juce::Component
{
    struct List
    {
        void update() {}
        kelvra::vorn::TransformablePopup rowPopup;
    };

    FakeDirectoryMenu (kelvra::vorn::PatchManager&, juce::Array<juce::File>&, std::shared_ptr<juce::ValueTree>& state,
                       kelvra::vorn::MDL_Manager* library, juce::String,
                       kelvra::SharedPointerHandle<kelvra::gui::AlertManager> alerts)
        : perInstanceState (state),
          importExportMenu (library, alerts)
    {
    }

    void setOpened() { ++openings; }
    void onExit() { setVisible (false); }
    // True means nothing has changed. A test sets the flag below to true to make this return
    // false.
    bool compareChanges() const { return ! directoriesChanged; }
    void addDirectory (juce::File) {}

    // A reference to the caller's shared pointer, not a share of its own: it follows a later
    // reassignment, and the caller's pointer must outlive this menu.
    std::shared_ptr<juce::ValueTree>& perInstanceState;
    List directoryList;
    juce::Label saveLocationLabel;
    juce::TextButton closeButton { "CLOSE" };
    // The real menu rather than a fake, built on the library and alert handle given to the
    // constructor.
    kelvra::vorn::ImportExportMenu importExportMenu;
    // Not owned, and null until set from outside, as is the save menu pointer below.
    kelvra::vorn::BottomBar* bottomBar = nullptr;
    FakeSaveMenu* saveMenu = nullptr;
    int openings = 0;
    bool directoriesChanged = false;
};
} // namespace torvane::test
