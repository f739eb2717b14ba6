#pragma once

#include "KV_VORN_IconButton.h"
#include "KV_VORN_ListHeader.h"
#include "KV_VORN_PatchLibrary.h"
#include "KV_VORN_SaveMenu_List.h"
#include "KV_VORN_TextBar.h"
#include "KV_VORN_TransformablePopup.h"

#include <KV_Shared_Lib/gui/KV_AlertManager.h>
#include <KV_Shared_Lib/utils/KV_SharedPointerHandle.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelvra::vorn
{
class PlatformServices;

/** A white triangle drawn in a button, pointing up, or down once `pointsDown` is set and the shape rebuilt. */
class TriangleButton : public juce::ShapeButton
{
public:
    TriangleButton();

    /** Builds the shape from `box` in the direction `pointsDown` gives. */
    void rebuildShape();

    bool pointsDown = false;
    juce::Rectangle<float> box { 10.0f, 25.0f, 45.0f, 20.0f };
};

/** The save panel: the description of the patch about to be saved (collection, category, types and timbres
    in four tag lists, name, author and notes, macro labels) in its edit tree `ivtTree`, and the directory
    new patches go to. Follows every patch selection of the library, and keeps its input per instance
    ("IVT_State") so that it outlives the editor. Message thread only. */
class SaveMenu : public GUI_Base,
                 public juce::Component,
                 public juce::ValueTree::Listener,
                 public PatchManager::Listener,
                 public juce::TextEditor::Listener,
                 public MDL_Manager::Listener
{
public:
    /** A box for a new tag with its add button. */
    struct AddNewComp
    {
        AddNewComp();

        TextBar bar;
        IconButton button;
    };

    /** The triangle on the "Author" caption: offers the library's authors for the bar it is bound to. */
    class AutoFillComponent : public TriangleButton
    {
    public:
        explicit AutoFillComponent (juce::Component* popupOwner);

        std::vector<juce::String> suggestions;
        TransformablePopup popup;
    };

    /** The save panel's own Tab order over the tag boxes and text bars; entries not showing are passed
        over, and it never wraps around. */
    class KV_FocusTraverser : public juce::ComponentTraverser
    {
    public:
        explicit KV_FocusTraverser (juce::Component* owner);

        void setCompList (std::vector<juce::Component*> components);
        juce::Component* getDefaultComponent (juce::Component* parentComponent) override;
        juce::Component* getNextComponent (juce::Component* current) override;
        juce::Component* getPreviousComponent (juce::Component* current) override;
        std::vector<juce::Component*> getAllComponents (juce::Component* parentComponent) override;

        juce::Component* owner = nullptr;
        std::vector<juce::Component*> compList;

    private:
        juce::Component* step (juce::Component* current, int direction) const;
    };

    using WhiteBorder = PatchLibrary::WhiteBorder;

    SaveMenu (std::shared_ptr<juce::ValueTree>& perInstanceState, PatchManager& patchManager,
              SharedPointerHandle<gui::AlertManager> alerts);
    ~SaveMenu() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Shown again, the tag lists open at their tops. */
    void visibilityChanged() override;
    /** Fills the panel from a library "Patch" node; the init patch only clears it. */
    virtual void patchSelected (juce::ValueTree& patchNode);
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void nodeSelected (juce::ValueTree& node) override;
    void nodeRemoved (juce::ValueTree& node) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    /** Rebuilds the four tag lists from the library, keeping the selected tags that still occur. */
    void setSaveMenuVTs();
    /** Empties the seven text bars (the tag boxes keep their text). */
    void clearTextBoxes();
    /** Asks for the directory new patches are saved into. */
    void chooseDirectory();
    void showInvalidLocationWarning();

    /** Where the directory chooser opens; the panel's own desktop services until the browser hands over its
        own. Must outlive the panel. */
    void setPlatformServices (PlatformServices* services);

    std::function<void (juce::String)> onSaveLocationChanged;

    SharedPointerHandle<gui::AlertManager> alertManager;
    PatchManager& patchManager;
    MDL_Manager* library = nullptr;
    std::shared_ptr<juce::ValueTree>& perInstanceState;

    juce::ValueTree ivtTree;

    SaveMenu_List collectionList;
    ListHeader collectionHeader { "Collection" };
    SaveMenu_List categoryList;
    ListHeader categoryHeader { "Category" };
    SaveMenu_List typeList;
    ListHeader typeHeader { "Types" };
    SaveMenu_List timbreList;
    ListHeader timbreHeader { "Timbres" };
    ListHeader metadataHeader { "Metadata" };

    TextBar nameBar, authorBar, notesBar, macroBar1, macroBar2, macroBar3, macroBar4;
    ListHeader nameHeader { "Name" }, authorHeader { "Author" }, notesHeader { "Notes" };
    ListHeader macroHeader1 { "Macro 1" }, macroHeader2 { "Macro 2" }, macroHeader3 { "Macro 3" }, macroHeader4 { "Macro 4" };

    bool resetListsOnSelect = false;
    AutoFillComponent authorAutoFill { this };
    AddNewComp addCollection, addCategory, addType, addTimbre;
    juce::File saveLocation;
    IconButton refreshButton;
    IconButton directoryButton;
    WhiteBorder whiteBorder;

private:
    void initTextBar (TextBar& bar, juce::String placeholder, int maxChars, std::function<void()> onChange);
    void initAddNewComp (AddNewComp& box, SaveMenu_List& list, juce::String placeholder);
    void initAutoFillComponent (AutoFillComponent& autoFill, TextBar& bar, const juce::Identifier& key);
    void setListboxState (bool isMultiSelect, juce::Identifier stateId, SaveMenu_List& list);
    void listboxSelectionChanged (juce::ValueTree& row, const juce::Identifier& property);
    void addTag (AddNewComp& box, SaveMenu_List& list);
    void showSuggestions (AutoFillComponent& autoFill, TextBar& bar, const juce::Identifier& key);
    bool isFactoryOnly (const juce::ValueTree& patchNode) const;
    std::array<SaveMenu_List*, 4> getLists();
    std::array<AddNewComp*, 4> getAddBoxes();
    std::array<std::pair<TextBar*, juce::Identifier>, 7> getTextBars();

    std::unique_ptr<PlatformServices> ownPlatformServices;
    PlatformServices* platformServices = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveMenu)
};
} // namespace kelvra::vorn
