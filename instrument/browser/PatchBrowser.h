#pragma once

#include <PatchManager.h>

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane::components
{
/** The main patch browser as far as the editor's header drives it: visibility, load and save pages,
    quick save, init patch, favourites, font scale, stepping through the patch list and the bottom bar's
    "Close" and "Init Patch". Serves until the assembled browser with its library views replaces it. */
class PatchBrowser : public juce::Component
{
public:
    /** The patch list's stepping through the metadata library, wrapping round at either end. */
    class PatchList
    {
    public:
        explicit PatchList (PatchManager& manager) : patchManager (manager) {}

        /** Selects (and so loads) the entry before the current patch; the last one when there is none. */
        void selectPrev (bool);
        /** Selects the entry after the current patch; the first one when there is none. */
        void selectNext (bool);

    private:
        void selectRelative (int step);

        PatchManager& patchManager;
    };

    explicit PatchBrowser (PatchManager& manager);
    ~PatchBrowser() override;

    /** Hides the save page and shows the load page. */
    void showLoadMenu (bool);
    void showSaveMenu();
    bool isSaveMenuVisible() const { return (bool) perInstanceState[kelvra::vorn::Identifiers::SaveMenuVisibleID]; }

    /** Overwrites the current patch's file with the current sound; false when there is no such file. */
    bool doQuickSave();
    /** Loads the init patch; false when it cannot be loaded. */
    virtual bool loadInitPatch();
    /** Marks the library entry's patch as a favourite or not. */
    virtual void setPatchFavState (bool isFavourite, juce::ValueTree entry);
    void setFontSize (float scale) { fontScale = scale; }
    /** The editor's scaling transform, which the browser's popups take on. */
    void transformChanged (const juce::AffineTransform& newTransform) { transform = newTransform; }
    const juce::AffineTransform& getEditorTransform() const noexcept { return transform; }
    float getFontSize() const noexcept { return fontScale; }

    PatchList& getPatchList() noexcept { return patchList; }
    juce::Button& getCloseButton() noexcept { return closeButton; }
    juce::Button& getInitPatchButton() noexcept { return initPatchButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The browser's per-instance view state ("saveMenuVisible"). */
    juce::ValueTree perInstanceState { kelvra::vorn::Identifiers::PerInstanceState };

private:
    PatchManager& patchManager;
    PatchList patchList;
    juce::TextButton closeButton { "Close" };
    juce::TextButton initPatchButton { "Init Patch" };
    float fontScale = 1.0f;
    juce::AffineTransform transform;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchBrowser)
};
} // namespace torvane::components
