/*
 * Assembles the browser panel from view types given as template parameters and joins them by
 * assigning callbacks to their buttons and lists. The constructor takes the shared state from the
 * patch manager, builds the views over it, restores the panel that was open, shows the current
 * patch and applies the look and feel last. After that a click travels from a view's callback to a
 * method here, which changes what is visible and records it in the state tree, so the next browser
 * over the same patch manager opens the same way. Font size and transform are pushed from here to
 * the views and popups that need them.
 */
#pragma once

#include "KV_VORN_GUI_Base.h"
#include "KV_VORN_LookAndFeel.h"
#include "KV_VORN_MacroSection.h"
#include "KV_VORN_PlatformServices.h"
#include "KV_VORN_TextBar.h"

#include <KV_Shared_Lib/gui/KV_AlertManager.h>
#include <KV_Shared_Lib/utils/KV_SharedPointerHandle.h>
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <KV_Shared_Lib/vorn/KV_VORN_MDL_Manager.h>
#include <KV_Shared_Lib/vorn/KV_VORN_PatchManager.h>

#include <functional>
#include <memory>

namespace kelvra::vorn
{
/** The logo in the top left corner of every browser. */
juce::Image getPatchBrowserLogo();

/** A colour of the component's look and feel; black where it gives none. */
inline juce::Colour colourOrBlack (juce::Component& component, int colourId)
{
    // findColour is asked only for a colour the look and feel holds, since JUCE asserts in debug
    // builds on one it lacks.
    auto& look = component.getLookAndFeel();
    return look.isColourSpecified (colourId) ? look.findColour (colourId) : juce::Colours::black;
}

/** The whole patch-browser panel over its five exchangeable views: it owns them, keeps the browser's
    per-instance state (shared by every browser over one patch manager and kept there while the editor is
    closed), connects the views through the function objects they expose, lays them out and offers what
    the panel's owner drives: the save panel or the library, saving, the init patch, run-time edits of
    stored patches, the browser font size and the editor transform. Message thread only. */
template <typename Library, typename BottomBar, typename MetadataDisplay, typename DirectoryMenu, typename SaveMenu>
class PatchBrowser : public GUI_Base, public juce::Component
{
public:
    using StateNodes = PatchBrowserStateNodes;

    /** A running collection rename. */
    struct RenameColData
    {
        juce::String newName;
        juce::String oldName;
        juce::ValueTree stateCopy;
    };

    /** The separator lines between the top band, the library and the bottom bar. */
    class BrowserBorder : public juce::Component
    {
    public:
        // The border covers the whole panel and lies in front of it, so it must let every click
        // through to the views below.
        BrowserBorder() { setInterceptsMouseClicks (false, false); }

        void paint (juce::Graphics& g) override
        {
            static constexpr float thickness = 2.0f;
            static constexpr float topEdge = 0.2f;
            static constexpr float bottomEdge = 0.9f;
            const auto height = static_cast<float> (getHeight());
            g.setColour (colourOrBlack (*this, juce::ListBox::outlineColourId));
            // Each line is centred on its edge: at a height of 600 they cover y 119 to 121 and 539
            // to 541. The edges match the shares in PatchBrowser::resized, where the top band
            // takes 0.2 and the library 0.7 of the height; change them together.
            for (const auto edge : { topEdge, bottomEdge })
                g.fillRect (
                    juce::Rectangle<float> (0.0f, edge * height - thickness * 0.5f, static_cast<float> (getWidth()), thickness));
        }
    };

    PatchBrowser (PatchManager& patchManagerToUse, int unused);
    ~PatchBrowser() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    virtual bool loadInitPatch();
    virtual void editPatchAtRuntime (juce::ValueTree node, std::function<void (juce::ValueTree)> edit);
    virtual void setPatchFavState (bool favourite, juce::ValueTree node);
    void parentHierarchyChanged() override;

    void showSaveMenu();
    void showLoadMenu (bool unused = false);
    /** Writes the sound over the current patch's file; a factory or read-only patch's sound goes to a copy
        in the user's patch folder instead (see saveCopyOfProtectedPatch). */
    void doQuickSave();
    /** The quick save of a factory or read-only patch: the sound under the first free name of "<name> 2",
        "<name> 3", ... in the user's patch folder, which becomes the current patch. */
    void saveCopyOfProtectedPatch();
    void doSaveAs();
    void saveActions (juce::String directory, bool overwrite);
    void setPatchAlphaState (int alpha, juce::ValueTree node);
    void renamePatch (juce::String newPath, juce::String oldPath);
    void renameCollection (juce::Identifier newName, juce::Identifier oldName);
    void showImportAlert (int imported, int invalid, int duplicate);

    void setFontSize (float scale);
    void transformChanged (juce::AffineTransform newTransform);

    /** Shows the directory menu over the library or the save panel. */
    void openDirectoryMenu();
    /** Switches the library between its filter columns and the program-change slots. */
    void toggleProgramChangeView();
    /** The directory menu's line naming where new patches go. */
    void setSaveLocationLabel (const juce::String& path);

    /** Hands one desktop-services object to the library, the save panel and the directory menu (null: the
        browser's own desktop services again). Must outlive the browser. */
    void setPlatformServices (PlatformServices* services);
    PlatformServices& getPlatformServices() const noexcept { return *platformServices; }

    /** A "GUIProperties" tree holding every default. */
    static juce::ValueTree createDefaultPerInstanceState();

    // The last transform handed out. setFontSize sends it again to the popups.
    juce::AffineTransform transform;
    std::shared_ptr<juce::ValueTree> perUserState;
    // Declared before the views, so it is destroyed after them.
    kelvra::vorn::LookAndFeel lookAndFeel;
    SharedPointerHandle<gui::AlertManager> alertManager;
    // A reference, like directories below: the patch manager must outlive the browser, whose
    // destructor still uses it.
    PatchManager& patchManager;
    // Members are initialised in the order of their declaration. This pointer, the directories and
    // the state tree must stay above the views, whose constructors receive them.
    MDL_Manager* mdl = nullptr;
    juce::Array<juce::File>& directories;
    std::shared_ptr<juce::ValueTree> perInstanceState;
    /** Made before the views and gone after them: they keep pointers to the services in use. */
    std::unique_ptr<PlatformServices> ownPlatformServices = std::make_unique<DesktopPlatformServices>();
    // Never null: setPlatformServices puts the browser's own services in place of a null pointer,
    // so getPlatformServices can dereference it.
    PlatformServices* platformServices = ownPlatformServices.get();
    MacroSection macroSection;
    MetadataDisplay metadataDisplay;
    Library library;
    SaveMenu saveMenu;
    BottomBar bottomBar;
    DirectoryMenu directoryMenu;
    juce::ImageComponent logo { "kvLogo" };
    // A juce::FileChooser opened asynchronously must stay alive until its callback has run, which
    // a local variable would not.
    std::unique_ptr<juce::FileChooser> saveAsChooser;
    RenameColData renameColData;
    BrowserBorder border;
    /** The key whose click on the save button quick-saves, as the user's keyboard names it. */
#if JUCE_MAC
    juce::String quickSaveKeyName { "Command" };
#else
    juce::String quickSaveKeyName { "Ctrl" };
#endif

private:
    /** The slot's tree, made from the defaults when this is the first browser over the patch manager. */
    static std::shared_ptr<juce::ValueTree> adoptOrCreateState (PatchManager& manager);
    void wireLibrary();
    void wireBottomBar();
    void wireSaveMenu();
    void wireDirectoryMenu();
    void showCurrentPatch();
    bool isDirectoryMenuShownAtStart() const;

    JUCE_DECLARE_NON_COPYABLE (PatchBrowser)
};

//======================================================================================================
template <typename L, typename B, typename M, typename D, typename S>
PatchBrowser<L, B, M, D, S>::PatchBrowser (PatchManager& patchManagerToUse, int)
    : perUserState (patchManagerToUse.perUserState),
      alertManager (std::make_shared<gui::AlertManager> (this)),
      patchManager (patchManagerToUse),
      mdl (&patchManagerToUse.getLibraryManager()),
      directories (patchManagerToUse.directories),
      perInstanceState (adoptOrCreateState (patchManagerToUse)),
      macroSection (mdl, 0),
      metadataDisplay (mdl),
      library (directories, patchManager, perInstanceState, alertManager),
      saveMenu (perInstanceState, patchManager, alertManager),
      bottomBar (&patchManager.auditionProcessor),
      directoryMenu (patchManager, directories, perInstanceState, mdl, juce::String(), alertManager)
{
    namespace ids = Identifiers;
    // Read once, so the bottom bar and the save panel start from the same answer.
    const auto saveMenuVisible = static_cast<bool> (perInstanceState->getProperty (ids::SaveMenuVisibleID));

    // An opaque component must fill its whole area in paint, which the fillAll there does.
    setOpaque (true);
    addAndMakeVisible (metadataDisplay);
    metadataDisplay.setOpaque (true);
    addAndMakeVisible (library);
    // Gives the three views the browser's own desktop services. Both the views and the services
    // exist by now, as all of them are members.
    setPlatformServices (nullptr);

    // The library gets plain pointers to its sibling views. They are members of the same browser,
    // so no ownership passes.
    library.saveMenu = &saveMenu;
    library.directoryMenu = &directoryMenu;
    library.metadataDisplay = &metadataDisplay;
    wireLibrary();

    addAndMakeVisible (bottomBar);
    bottomBar.setOpaque (true);
    // The directory menu comes first, but isDirectoryMenuShownAtStart is false whenever the save
    // panel is marked visible. With both flags set, the save bar therefore appears together with
    // the save panel.
    if (isDirectoryMenuShownAtStart())
        bottomBar.showAddColMenuBar();
    else if (saveMenuVisible)
        bottomBar.showSaveMenuBar();
    else
        bottomBar.showLoadMenuBar();
    bottomBar.setPerInstanceState (perInstanceState);
    wireBottomBar();

    // JUCE draws children in the order they were added. The save panel follows the library and the
    // directory menu follows the save panel, so each covers what came before it when they share
    // the same bounds.
    addChildComponent (saveMenu);
    saveMenu.setOpaque (true);
    saveMenu.setVisible (saveMenuVisible);
    wireSaveMenu();

    addChildComponent (directoryMenu);
    directoryMenu.setOpaque (true);
    directoryMenu.setVisible (isDirectoryMenuShownAtStart());
    directoryMenu.bottomBar = &bottomBar;
    directoryMenu.saveMenu = &saveMenu;
    wireDirectoryMenu();

    logo.setImage (getPatchBrowserLogo(), juce::RectanglePlacement::centred);
    addAndMakeVisible (logo);
    // Added last, so the separator lines are drawn over the edges of the views.
    addAndMakeVisible (border);

    // Fills the views by hand, for the patch was loaded before they could hear of its selection.
    showCurrentPatch();

    // The panel's own pointers are set before the walk that starts at it, and the walk comes after
    // the views have been added as its children.
    browserLookAndFeel = &lookAndFeel;
    root = this;
    setLookAndFeel (&lookAndFeel);
    applyLookAndFeelRecursively (this);

    // Set last, so the patchSelected call made through showCurrentPatch still ran with the flag's
    // initial value.
    saveMenu.resetListsOnSelect = true;
}

template <typename L, typename B, typename M, typename D, typename S>
PatchBrowser<L, B, M, D, S>::~PatchBrowser()
{
    // A note left sounding would hang once the browser that could switch it off is gone.
    patchManager.auditionProcessor.stopNote();
    // The look and feel is a member and goes before the Component base, so the component must let
    // go of it here.
    setLookAndFeel (nullptr);
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::setPlatformServices (PlatformServices* services)
{
    // All three views are given the same object, so a replacement reaches them together and none
    // keeps the former pointer.
    platformServices = services != nullptr ? services : ownPlatformServices.get();
    library.setPlatformServices (platformServices);
    saveMenu.setPlatformServices (platformServices);
    directoryMenu.setPlatformServices (platformServices);
}

template <typename L, typename B, typename M, typename D, typename S>
juce::ValueTree PatchBrowser<L, B, M, D, S>::createDefaultPerInstanceState()
{
    namespace ids = Identifiers;
    // A list's state is an array of row numbers, here with a single entry. The filter and edit
    // lists start on row 0; the patch list starts on -1, which is no valid row.
    const auto listState = [] (int row) { return juce::var (juce::Array<juce::var> { row }); };

    juce::ValueTree state (ids::PerInstanceState);
    state.setProperty (ids::DirectoryMenuVisibleID, false, nullptr)
        .setProperty (ids::SaveMenuVisibleID, false, nullptr)
        .setProperty (ids::SearchBarTextID, juce::String(), nullptr)
        .setProperty (ids::ShowProgramChangeID, false, nullptr)
        .setProperty (ids::CollectionListboxID, listState (0), nullptr)
        .setProperty (ids::CategoryListboxID, listState (0), nullptr)
        .setProperty (ids::TypeListboxID, listState (0), nullptr)
        .setProperty (ids::TimbreListboxID, listState (0), nullptr)
        .setProperty (ids::PatchListboxID, listState (-1), nullptr)
        .setProperty (ids::EditCollectionListboxID, listState (0), nullptr)
        .setProperty (ids::EditCategoryListboxID, listState (0), nullptr)
        .setProperty (ids::EditTypeListboxID, listState (0), nullptr)
        .setProperty (ids::EditTimbreListboxID, listState (0), nullptr)
        .setProperty (ids::AuditionModeActive, false, nullptr);

    // The child tree holds the default entries for a patch's metadata, with "Untitled" as the name
    // and "User" as the collection.
    juce::ValueTree input (ids::IVTState);
    input.setProperty (ids::nameID, "Untitled", nullptr)
        .setProperty (ids::authorID, juce::String(), nullptr)
        .setProperty (ids::collectionID, "User", nullptr)
        .setProperty (ids::categoryID, juce::String(), nullptr);
    // Adds twenty empty properties: the types name and the timbres name, each followed by a digit
    // from 0 to 9. MetadataDisplay reads numbered types and timbres over the same range of digits.
    for (int digit = 0; digit < 10; ++digit)
    {
        input.setProperty (ids::typesID.toString() + juce::String (digit), juce::String(), nullptr);
        input.setProperty (ids::timbresID.toString() + juce::String (digit), juce::String(), nullptr);
    }
    state.appendChild (input, nullptr);
    return state;
}

template <typename L, typename B, typename M, typename D, typename S>
std::shared_ptr<juce::ValueTree> PatchBrowser<L, B, M, D, S>::adoptOrCreateState (PatchManager& manager)
{
    // Only an empty slot is filled, so a browser opened later finds the state as the last one left
    // it. The pointer returned shares the tree with the slot: a property set through one browser
    // is seen by every other browser on this manager.
    if (manager.perInstanceBrowserState == nullptr)
        manager.perInstanceBrowserState = std::make_shared<juce::ValueTree> (createDefaultPerInstanceState().createCopy());
    return manager.perInstanceBrowserState;
}

template <typename L, typename B, typename M, typename D, typename S>
bool PatchBrowser<L, B, M, D, S>::isDirectoryMenuShownAtStart() const
{
    namespace ids = Identifiers;
    // The save panel wins when both flags are set, which happens when the directory menu is opened
    // from the save panel.
    return static_cast<bool> (perInstanceState->getProperty (ids::DirectoryMenuVisibleID))
        && ! static_cast<bool> (perInstanceState->getProperty (ids::SaveMenuVisibleID));
}

//======================================================================================================
template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::wireLibrary()
{
    // The callbacks here and in the other wire methods capture this. They are stored in views the
    // browser owns, so they do not outlive it in normal use.
    library.refreshButton.onClick = [this] { library.refreshFromPatchFiles(); };
    // triggerClick posts the click as a message, so the browser closes after the list has finished
    // handling the mouse event and by the same path as the close button.
    library.patchList.onPatchDoubleClicked = [this] { bottomBar.closeButton.triggerClick(); };
    // A ValueTree is a handle to shared data, so the copy passed on still refers to the row that
    // changed.
    library.onPatchFavouriteChanged = [this] (bool favourite, juce::ValueTree& row) { setPatchFavState (favourite, row); };
    library.onPatchAlphaChanged = [this] (int alpha, juce::ValueTree& row) { setPatchAlphaState (alpha, row); };
    library.collectionList.onRenameCollection = [this] (juce::Identifier newName, juce::Identifier oldName)
    { renameCollection (newName, oldName); };
    library.patchList.onRenamePatch = [this] (juce::String newPath, juce::String oldPath) { renamePatch (newPath, oldPath); };
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::wireBottomBar()
{
    bottomBar.prevButton.onClick = [this] { library.patchList.selectPrev (false); };
    bottomBar.nextButton.onClick = [this] { library.patchList.selectNext (false); };
    bottomBar.randomButton.onClick = [this] { library.patchList.selectRandom(); };
    // The key state is read from the button at the moment of the click: held means quick save over
    // the current patch, otherwise save as.
    bottomBar.saveButton.onClick = [this]
    {
        if (bottomBar.saveButton.commandHeld)
            doQuickSave();
        else
            doSaveAs();
    };
    bottomBar.clearBoxesButton.onClick = [this] { saveMenu.clearTextBoxes(); };
    // Closing only hides the panel. The views and their state stay, and setVisible (true) brings
    // them back.
    bottomBar.closeButton.onClick = [this] { setVisible (false); };
    bottomBar.progChangeButton.onClick = [this] { toggleProgramChangeView(); };
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::wireSaveMenu()
{
    saveMenu.refreshButton.onClick = [this] { library.refreshFromPatchFiles(); };
    saveMenu.directoryButton.onClick = [this] { openDirectoryMenu(); };
    saveMenu.onSaveLocationChanged = [this] (juce::String path) { setSaveLocationLabel (path); };
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::wireDirectoryMenu()
{
    // The library's button and the save panel's button both end in openDirectoryMenu, so the menu
    // opens the same way from either.
    library.collectionMenuButton.onClick = [this] { openDirectoryMenu(); };
    directoryMenu.closeButton.onClick = [this]
    {
        // onExit runs first, then compareChanges decides: the library reads the patch files again
        // only if it returns false, which spares a rescan when it returns true.
        directoryMenu.onExit();
        if (! directoryMenu.compareChanges())
            library.refreshFromPatchFiles();
    };
    directoryMenu.importExportMenu.onImportFinished = [this] (int imported, int invalid, int duplicate)
    { showImportAlert (imported, invalid, duplicate); };
    library.collectionList.onExportCollection = [this] (juce::String name)
    {
        // exportCollection takes no name, so the collection must be selected before the call.
        directoryMenu.importExportMenu.selectedCollection = name;
        directoryMenu.importExportMenu.exportCollection (true);
    };
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::showCurrentPatch()
{
    // Works on a copy, so nothing done here can alter the patch manager's current patch.
    auto patch = patchManager.getCurrentPatch().createCopy();
    const auto path = patchManager.getCurrentPatchFile().getFullPathName();
    // An invalid patch leaves the views as they were built, with nothing selected or captioned
    // from here.
    if (MDL_Manager::testForInvalidPatch (patch, juce::File (path)))
        return;

    auto node = MDL_Manager::parsePatchMetadata (patch, path);
    // Set before the node is handed round, because a nodeSelected handler such as the one in
    // MacroSection ignores a node without it. The last two views are called through setLabels and
    // setDisplay directly, which do not check the flag.
    node.setProperty (Identifiers::selectedID, true, nullptr);
    library.patchList.nodeSelected (node);
    library.collectionList.nodeSelected (node);
    saveMenu.patchSelected (node);
    macroSection.setLabels (node);
    metadataDisplay.setDisplay (node);
}

//======================================================================================================
template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::showSaveMenu()
{
    // The panel, its stored flag and the bottom bar change together, so a browser opened later
    // agrees with this one. The directory menu's flag is left alone, since the save flag takes
    // precedence at the start.
    saveMenu.setVisible (true);
    perInstanceState->setProperty (Identifiers::SaveMenuVisibleID, true, nullptr);
    bottomBar.showSaveMenuBar();
    directoryMenu.setVisible (false);
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::showLoadMenu (bool)
{
    // Hiding both panels uncovers the library, which is never hidden itself. Both flags are
    // cleared, so the next browser also starts on the library.
    saveMenu.setVisible (false);
    perInstanceState->setProperty (Identifiers::SaveMenuVisibleID, false, nullptr);
    bottomBar.showLoadMenuBar();
    directoryMenu.setVisible (false);
    perInstanceState->setProperty (Identifiers::DirectoryMenuVisibleID, false, nullptr);
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::openDirectoryMenu()
{
    // The library or the save panel stays visible behind the menu, which has the same bounds and
    // lies in front. The save flag is not touched either, so the panel below is still there once
    // the menu is hidden.
    directoryMenu.setVisible (true);
    directoryMenu.setOpened();
    perInstanceState->setProperty (Identifiers::DirectoryMenuVisibleID, true, nullptr);
    bottomBar.showAddColMenuBar();
    // The export list is filled on every opening, so it follows collections added or renamed since
    // the last time.
    directoryMenu.importExportMenu.populateList();
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::toggleProgramChangeView()
{
    // The library shows or hides the slot column, its header and "Clear All Slots", sets its column count,
    // lays itself out again and writes "showProgChange".
    library.setProgramChangeView (! library.showProgChange);
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::setSaveLocationLabel (const juce::String& path)
{
    // The view type supplies the wording through a static function, so this class passes only the
    // path. Listeners of the label are told later, through the message queue.
    directoryMenu.saveLocationLabel.setText (D::saveLocationText (path), juce::sendNotificationAsync);
}

//======================================================================================================
template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::setFontSize (float scale)
{
    auto& browserLook = browserLookAndFeel != nullptr ? *browserLookAndFeel : lookAndFeel;
    // Must come before the font and row height are fetched and before any view is refreshed, as
    // they are derived from the scale.
    browserLook.scale = scale;
    const auto font = browserLook.getRegularFont();
    // Keeps a row at least one pixel high, however small the scale.
    const auto rowHeight = juce::jmax (1, browserLook.getListRowHeight());

    const auto refreshRows = [] (juce::ListBox& list, int height)
    {
        // The repaint is needed as well: a new font changes how the rows look even when their
        // number does not.
        list.setRowHeight (height);
        list.updateContent();
        list.repaint();
    };

    directoryMenu.directoryList.update();
    // Rows of the export list are twice as high as the others: with a list row height of 24 they
    // get 48.
    refreshRows (directoryMenu.importExportMenu.exportList, juce::jmax (1, 2 * browserLook.getListRowHeight()));

    // The casts give the four list types one common pointer type, which the braced list needs.
    for (juce::ListBox* list :
         { static_cast<juce::ListBox*> (&saveMenu.collectionList), static_cast<juce::ListBox*> (&saveMenu.categoryList),
           static_cast<juce::ListBox*> (&saveMenu.typeList), static_cast<juce::ListBox*> (&saveMenu.timbreList) })
        refreshRows (*list, rowHeight);

    // The text bars and the add-tag boxes are every text bar of the save panel.
    std::function<void (juce::Component&)> applyFont = [&] (juce::Component& component)
    {
        // Goes through the children at every depth, so a text bar nested inside another component
        // is found too. The function is held in a std::function because a lambda cannot otherwise
        // call itself by name.
        for (auto* child : component.getChildren())
        {
            if (auto* bar = dynamic_cast<TextBar*> (child))
                bar->applyFontToAllText (font);
            applyFont (*child);
        }
    };
    applyFont (saveMenu);

    for (auto* list : { &library.collectionList, &library.categoryList, &library.typeList, &library.timbreList })
        list->update();
    library.patchList.update();
    refreshRows (library.programChangeList, rowHeight);
    library.patchHeader.searchBar.applyFontToAllText (font);

    // The labels scale their text while painting, so a repaint is enough for them; their fonts
    // need no change.
    for (auto* label : metadataDisplay.getChildren())
        label->repaint();
    // Called directly, as setting the same bounds again would not trigger it. Tag widths grow with
    // the scale: text of 40 pixels takes 60 at 1.5, which can push the last tags out of view.
    metadataDisplay.resized();
    transformChanged (transform);
    for (auto& knob : macroSection.knobs)
        knob.slider.repaint();
    repaint();
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::transformChanged (juce::AffineTransform newTransform)
{
    // Kept for setFontSize, which calls this method again with the stored value. A popup added to
    // one of the views needs its own line here, or it keeps its former transform. The
    // program-change list takes the value as a plain field; the others are told through
    // transformChanged.
    transform = newTransform;
    directoryMenu.directoryList.rowPopup.transformChanged (transform);
    library.collectionList.popup.transformChanged (transform);
    library.patchList.popup.transformChanged (transform);
    saveMenu.authorAutoFill.popup.transformChanged (transform);
    library.programChangeList.transform = transform;
    library.sortPopup.transformChanged (transform);
    library.patchHeader.searchBar.optionsPopup.transformChanged (transform);
    bottomBar.auditionComponent.noteButton.popup.transformChanged (transform);
}

//======================================================================================================
template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::paint (juce::Graphics& g)
{
    // Black stands in for a missing background colour, so the opaque panel is still filled
    // completely.
    g.fillAll (colourOrBlack (*this, juce::ResizableWindow::backgroundColourId));
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::resized()
{
    static constexpr float topBandShare = 0.2f;
    static constexpr float macroOffsetShare = 0.15f;
    static constexpr float macroShare = 0.35f;
    static constexpr float libraryShare = 0.7f;
    static constexpr float logoXShare = 0.025f;
    static constexpr float logoShare = 0.1f;

    // At 1000 by 600 the top band is 120 high. Its first 150 pixels are left for the logo, the
    // next 350 go to the macros and the remaining 500 to the metadata. The library gets 420 and
    // the bottom bar 60.
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    auto area = getLocalBounds();

    auto topBand = area.removeFromTop (static_cast<int> (topBandShare * height));
    topBand.removeFromLeft (static_cast<int> (macroOffsetShare * width));
    macroSection.setBounds (topBand.removeFromLeft (static_cast<int> (macroShare * width)));
    metadataDisplay.setBounds (topBand);

    // Sizes are cut down to whole pixels and the bottom bar takes what is left, so no gap opens.
    // At a height of 605 the parts are 121, 423 and 61.
    library.setBounds (area.removeFromTop (static_cast<int> (libraryShare * height)));
    bottomBar.setBounds (area);
    // The save panel and the directory menu take exactly the library's place, which is how showing
    // one of them hides the library without changing its visibility.
    saveMenu.setBounds (library.getBounds());
    directoryMenu.setBounds (library.getBounds());

    // The logo sits in the strip skipped above: at 1000 by 600 it covers x 25 to 125 and y 0 to
    // 60.
    const auto logoX = juce::jmin (getWidth(), static_cast<int> (logoXShare * width));
    logo.setBounds (logoX, 0, juce::jmin (getWidth() - logoX, static_cast<int> (logoShare * width)),
                    juce::jmin (getHeight(), static_cast<int> (logoShare * height)));
    border.setBounds (getLocalBounds());
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::parentHierarchyChanged()
{
    // Alerts cover the parent, so they darken the whole editor rather than the browser alone.
    if (auto* parent = getParentComponent())
        alertManager->setOwner (parent);
}
} // namespace kelvra::vorn

#include "KV_VORN_PatchBrowser_Edits.h"
