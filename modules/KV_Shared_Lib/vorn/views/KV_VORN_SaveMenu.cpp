/*
 * Builds the panel in which a patch's name, author, notes and tags are edited. The input is
 * gathered in ivtTree: the metadata bars write to it through their change callbacks, and the four
 * tag lists through the selectedID of their rows, which reaches listboxSelectionChanged. Selecting
 * a patch runs the other way, with patchSelected filling bars, lists and ivtTree from the patch's
 * node. The constructor restores the tree from the per-instance state and the destructor puts it
 * back there, so the input survives closing and reopening the panel. Layout and painting work in
 * fractions of the panel's size.
 */
#include "KV_VORN_SaveMenu.h"

#include "KV_VORN_LookAndFeel.h"
#include "KV_VORN_PlatformServices.h"

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <BinaryData.h>

namespace kelvra::vorn
{
namespace ids = Identifiers;

namespace
{
    const juce::Identifier ivtTreeType { "IVT" };
    const juce::String noTagText = ids::noTagID.toString();
    const juce::String userCollection { "User" };
    const juce::String invalidTagMessage { "Invalid tag name. Please do not use commas or exclusively whitespace characters" };
    const juce::String invalidCollectionTagMessage {
        "Invalid collection name. Please do not start it with a dot or use any of \\ / : * ? \" < > | or control characters"
    };
    constexpr int tagCharacterLimit = 15;
    constexpr int numberedTags = SaveMenu_List::maximumTags;

    juce::Identifier tagKey (const juce::Identifier& property, int index)
    {
        return juce::Identifier (property.toString() + juce::String (index));
    }

    // The pointer is taken by reference, so the caller's own one is filled in as well.
    std::shared_ptr<juce::ValueTree>& ensureState (std::shared_ptr<juce::ValueTree>& state)
    {
        // A panel built without a browser (which makes the state) keeps its input in a state of its own.
        if (state == nullptr)
            state = std::make_shared<juce::ValueTree> (ids::PerInstanceState);
        return state;
    }

    // juce::File expects an absolute path; an empty or relative text gives an empty file instead.
    juce::File fileOfPath (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    // Rounds to whole pixels, while cut drops the fraction: 35.8 becomes 36 here and 35 there.
    // Both turn a negative size into 0.
    int nearest (double x)
    {
        return juce::jmax (0, juce::roundToInt (x));
    }

    int cut (double x)
    {
        return juce::jmax (0, static_cast<int> (x));
    }

    /** The panel's layout, in fractions of its width W, its height H or a part's own size: four tag columns
        (collection, category, type, timbre), each a caption, a list and an add row, then the metadata column. */
    namespace layout
    {
        constexpr double tagColumnWidth = 0.185; // of W
        constexpr double metadataColumnWidth = 0.26; // of W
        constexpr double rowHeight = 0.1; // of H: captions, add rows and the metadata column's rows
        constexpr double addRowOverlap = 0.004278075; // of H: an add row reaches this far up into its list
        constexpr double addRowMargin = 0.05; // of the row height, round an add row's text bar
        constexpr double addButtonWidth = 0.2; // of the text bar's width, at its right end
        constexpr double addButtonMaximumWidth = 0.04; // of W
        constexpr double addButtonInset = 0.02; // of H, above and below the add button
        // The author caption's auto-fill button follows the caption's text, in what the text's height leaves.
        constexpr double captionIndent = 0.125; // of the metadata column's width
        constexpr double captionTextWidth = 0.75, captionTextHeight = 0.75; // of the caption's size
        // The directory and refresh buttons on the "Collection" caption: each in a third of the column,
        // inset a twelfth of the column each side.
        constexpr double captionButtonMargin = 0.03; // of H, above and below them
        constexpr double captionSlotsPerColumn = 3.0, captionInsetsPerColumn = 12.0;
        // Drawn darker: the strip under the tag lists and the metadata column.
        constexpr float footerTop = 0.89f, footerWidth = 0.74f, footerHeight = 0.11f;
        constexpr float metadataLeft = 0.74f, metadataWidth = 0.26f;
        constexpr float darkening = 0.8f;
    } // namespace layout
} // namespace

//======================================================================================================
TriangleButton::TriangleButton()
    : juce::ShapeButton ("Triangle", juce::Colours::white, juce::Colours::white, juce::Colours::white)
{
    rebuildShape();
}

void TriangleButton::rebuildShape()
{
    juce::Path triangle;
    const auto [x, y, w, h] = std::tuple (box.getX(), box.getY(), box.getWidth(), box.getHeight());
    // The two flat corners lie on the top edge when the triangle points down, on the bottom edge
    // otherwise, with the tip in the middle of the opposite edge. Changing pointsDown has no
    // effect until this runs again.
    if (pointsDown)
        triangle.addTriangle (x, y, x + w / 2.0f, y + h, x + w, y);
    else
        triangle.addTriangle (x, y + h, x + w / 2.0f, y, x + w, y + h);
    setShape (triangle, false, true, false);
}

SaveMenu::AutoFillComponent::AutoFillComponent (juce::Component* popupOwner) : popup (popupOwner)
{
    // Menu ids start at 1 in showSuggestions, so 0 ticks none of them.
    popup.tickedItemId = 0;
}

SaveMenu::AddNewComp::AddNewComp() : button (BinaryData::add_svg, static_cast<size_t> (BinaryData::add_svgSize), "Add Tag")
{
}

//======================================================================================================
SaveMenu::KV_FocusTraverser::KV_FocusTraverser (juce::Component* ownerToUse) : owner (ownerToUse)
{
}

void SaveMenu::KV_FocusTraverser::setCompList (std::vector<juce::Component*> components)
{
    // The list holds plain pointers and owns none of them; its order is the focus order.
    compList = std::move (components);
}

juce::Component* SaveMenu::KV_FocusTraverser::getDefaultComponent (juce::Component*)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Keeps the focus where it is when it lies inside the panel. Otherwise there is no default
    // component, so the panel does not claim the focus for its first bar.
    return owner != nullptr && owner->isParentOf (focused) ? focused : nullptr;
}

// Walks from current in the given direction, 1 or -1, to the next component that shows and has a
// size. It does not wrap round: going forwards from the notes bar, the hidden macro bars are
// passed over and current itself comes back.
juce::Component* SaveMenu::KV_FocusTraverser::step (juce::Component* current, int direction) const
{
    const auto position = std::find (compList.begin(), compList.end(), current);
    // A component outside the list, such as a button, has no neighbours here and gets itself back.
    if (position == compList.end())
        return current;

    // Only a component the user can see takes the focus: the macro bars are never laid out.
    for (auto index = static_cast<int> (std::distance (compList.begin(), position)) + direction;
         index >= 0 && index < static_cast<int> (compList.size()); index += direction)
        if (auto* candidate = compList[static_cast<size_t> (index)]; candidate->isShowing() && ! candidate->getBounds().isEmpty())
            return candidate;
    return current;
}

juce::Component* SaveMenu::KV_FocusTraverser::getNextComponent (juce::Component* current)
{
    return step (current, 1);
}

juce::Component* SaveMenu::KV_FocusTraverser::getPreviousComponent (juce::Component* current)
{
    return step (current, -1);
}

std::vector<juce::Component*> SaveMenu::KV_FocusTraverser::getAllComponents (juce::Component*)
{
    std::vector<juce::Component*> showing;
    for (auto* component : compList)
        if (component->isShowing() && ! component->getBounds().isEmpty())
            showing.push_back (component);
    return showing;
}

//======================================================================================================
SaveMenu::SaveMenu (std::shared_ptr<juce::ValueTree>& perInstanceStateToUse, PatchManager& patchManagerToUse,
                    SharedPointerHandle<gui::AlertManager> alerts)
    : alertManager (std::move (alerts)),
      patchManager (patchManagerToUse),
      library (&patchManagerToUse.getLibraryManager()),
      perInstanceState (ensureState (perInstanceStateToUse)),
      ivtTree (ivtTreeType),
      collectionList (ids::EditCollectionID, patchManager, library, perInstanceState, ids::EditCollectionListboxID),
      categoryList (ids::EditCategoryID, patchManager, library, perInstanceState, ids::EditCategoryListboxID),
      typeList (ids::EditTypeID, patchManager, library, perInstanceState, ids::EditTypeListboxID),
      timbreList (ids::EditTimbreID, patchManager, library, perInstanceState, ids::EditTimbreListboxID),
      refreshButton (BinaryData::refreshclockwise_svg, static_cast<size_t> (BinaryData::refreshclockwise_svgSize),
                     "Refresh Patches"),
      directoryButton (BinaryData::folder_svg, static_cast<size_t> (BinaryData::folder_svgSize), "Open Directory Menu")
{
    root = this;
    setPlatformServices (nullptr);

    if (! library->listeners.contains (this))
        library->listeners.add (this);

    // Collection and category allow one choice, type and timbre several, so the last two lists
    // select several rows and toggle them by clicks. Listening to each list tree is what carries
    // selections into ivtTree.
    for (auto [list, header, multi] :
         { std::tuple<SaveMenu_List*, ListHeader*, bool> { &collectionList, &collectionHeader, false },
           { &categoryList, &categoryHeader, false },
           { &typeList, &typeHeader, true },
           { &timbreList, &timbreHeader, true } })
    {
        addAndMakeVisible (*list);
        addAndMakeVisible (*header);
        list->setMultipleSelectionEnabled (multi);
        list->setClickingTogglesRowSelection (multi);
        list->multiSelect = multi;
        list->listTree.addListener (this);
    }
    collectionList.edgePosition = -1;
    timbreList.edgePosition = 1;
    addAndMakeVisible (metadataHeader);

    const auto& perUser = patchManager.getPerUserState();
    saveLocation = fileOfPath (perUser.getChildWithName (ids::lastDirectorySavedID)[ids::stateValueID].toString());

    initAddNewComp (addCollection, collectionList, "Add Collection Tag");
    initAddNewComp (addCategory, categoryList, "Add Category Tag");
    initAddNewComp (addType, typeList, "Add Type Tag");
    initAddNewComp (addTimbre, timbreList, "Add Timbre Tag");

    // Entry i belongs to bar i of getTextBars, so both tables must keep the same order. The number
    // is the character limit.
    const std::array<std::pair<juce::String, int>, 7> barSetup { { { "Add Patch Name", 50 },
                                                                   { "Add Author", 30 },
                                                                   { "Add Notes", 200 },
                                                                   { "Add Macro", 15 },
                                                                   { "Add Macro", 15 },
                                                                   { "Add Macro", 15 },
                                                                   { "Add Macro", 15 } } };
    const auto bars = getTextBars();
    for (size_t i = 0; i < bars.size(); ++i)
    {
        auto [bar, key] = bars[i];
        // The callback copies the pointer and the key, as the pair they come from goes with the
        // local array. The bar itself is a member of the panel.
        initTextBar (*bar, barSetup[i].first, barSetup[i].second,
                     [this, bar = bar, key = key] { ivtTree.setProperty (key, bar->getText(), nullptr); });
    }
    // The macro bars and their captions are never laid out; hidden, they can take no keyboard focus.
    for (auto* bar : { &macroBar1, &macroBar2, &macroBar3, &macroBar4 })
        bar->setVisible (false);

    for (auto* header : { &nameHeader, &authorHeader, &notesHeader })
        addAndMakeVisible (*header);
    for (auto* header : { &macroHeader1, &macroHeader2, &macroHeader3, &macroHeader4 })
        addChildComponent (*header);

    initAutoFillComponent (authorAutoFill, authorBar, ids::authorID);

    addAndMakeVisible (refreshButton);
    addAndMakeVisible (directoryButton);
    // The border is laid over the timbre list, so mouse clicks have to pass through it.
    whiteBorder.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (whiteBorder);

    // The order matters: the lists are filled, the remembered input is copied in, the lists are
    // sorted, and then the stored selections are applied. Those are row numbers and could hit
    // other rows in an unsorted list.
    setSaveMenuVTs();
    const auto remembered = perInstanceState->getChildWithName (ids::IVTState);
    if (remembered.isValid())
        ivtTree.copyPropertiesAndChildrenFrom (remembered, nullptr);
    for (auto* list : getLists())
        list->sortData();
    setListboxState (false, ids::EditCollectionListboxID, collectionList);
    setListboxState (false, ids::EditCategoryListboxID, categoryList);
    setListboxState (true, ids::EditTypeListboxID, typeList);
    setListboxState (true, ids::EditTimbreListboxID, timbreList);

    // With nothing remembered the tree is invalid and each property reads as empty text, so the
    // bars start blank.
    for (const auto& [bar, key] : getTextBars())
        bar->setText (remembered[key].toString(), true);

    // Comes last, so a callback from the patch manager finds the lists, the bars and ivtTree
    // filled.
    patchManager.addListener (this);
}

SaveMenu::~SaveMenu()
{
    library->listeners.remove (this);

    // A text set just before the panel goes has not reached the edit tree yet.
    for (const auto& [bar, key] : getTextBars())
        ivtTree.setProperty (key, bar->getText(), nullptr);
    // The constructor reads this child back. The copy follows the loop above so that the latest
    // texts are part of it.
    perInstanceState->getOrCreateChildWithName (ids::IVTState, nullptr).copyPropertiesAndChildrenFrom (ivtTree, nullptr);

    patchManager.removeListener (this);
    for (auto* list : getLists())
        list->listTree.removeListener (this);
    for (auto* box : getAddBoxes())
        box->bar.removeListener (this);
    authorAutoFill.popup.setLookAndFeel (nullptr);
}

void SaveMenu::visibilityChanged()
{
    if (isVisible())
        for (auto* list : getLists())
            list->scrollToTop();
}

std::array<SaveMenu_List*, 4> SaveMenu::getLists()
{
    return { &collectionList, &categoryList, &typeList, &timbreList };
}

std::array<SaveMenu::AddNewComp*, 4> SaveMenu::getAddBoxes()
{
    return { &addCollection, &addCategory, &addType, &addTimbre };
}

std::array<std::pair<TextBar*, juce::Identifier>, 7> SaveMenu::getTextBars()
{
    // Ties each metadata bar to its property. Setup, restoring, clearing and loading a patch all
    // go through this table, so a new bar needs an entry here and one in barSetup.
    return { { { &nameBar, ids::nameID },
               { &authorBar, ids::authorID },
               { &notesBar, ids::notesID },
               { &macroBar1, ids::macroLabelID[0] },
               { &macroBar2, ids::macroLabelID[1] },
               { &macroBar3, ids::macroLabelID[2] },
               { &macroBar4, ids::macroLabelID[3] } } };
}

void SaveMenu::setPlatformServices (PlatformServices* services)
{
    // A passed object stays the caller's and must outlive its use here. Null chooses the panel's
    // own desktop services, which are made once and then kept.
    if (services == nullptr)
    {
        if (ownPlatformServices == nullptr)
            ownPlatformServices = std::make_unique<DesktopPlatformServices>();
        services = ownPlatformServices.get();
    }
    platformServices = services;
}

//======================================================================================================
void SaveMenu::initTextBar (TextBar& bar, juce::String placeholder, int maxChars, std::function<void()> onChange)
{
    addAndMakeVisible (bar);
    bar.setName ("textbar");
    bar.setWantsKeyboardFocus (true);
    bar.setHasFocusOutline (true);
    bar.placeholderText = " " + placeholder;
    bar.maxCharacters = maxChars;
    bar.onTextChanged = std::move (onChange);
}

void SaveMenu::initAddNewComp (AddNewComp& box, SaveMenu_List& list, juce::String placeholder)
{
    initTextBar (box.bar, placeholder, tagCharacterLimit, nullptr);
    box.bar.addListener (this);
    // Stays disabled until textEditorTextChanged sees some text.
    box.button.setEnabled (false);
    addAndMakeVisible (box.button);
    // box and list are captured by reference; both are members of the panel, like the button that
    // holds the callback.
    box.button.onClick = [this, &box, &list] { addTag (box, list); };
}

void SaveMenu::initAutoFillComponent (AutoFillComponent& autoFill, TextBar& bar, const juce::Identifier& key)
{
    addAndMakeVisible (autoFill);
    autoFill.pointsDown = true;
    autoFill.rebuildShape();
    autoFill.onClick = [this, &autoFill, &bar, key] { showSuggestions (autoFill, bar, key); };
    autoFill.popup.owner = this;
}

void SaveMenu::setListboxState (bool isMultiSelect, juce::Identifier stateId, SaveMenu_List& list)
{
    // Clears the list box's own selection as well as the selectedID of each row. The list trees
    // are already being listened to, so a selectedID that changes here runs
    // listboxSelectionChanged, which can rewrite the tags in ivtTree.
    list.deselectAllRows();
    for (auto row : list.listTree)
        row.setProperty (ids::selectedID, false, nullptr);

    const auto stored = (*perInstanceState)[stateId];
    // A state that holds no array leaves the list with nothing selected.
    if (const auto* rows = stored.getArray())
    {
        for (const auto& index : *rows)
        {
            list.setToValue (static_cast<int> (index), ! isMultiSelect);
            list.scrollToEnsureRowIsOnscreen (static_cast<int> (index));
        }
    }
}

//======================================================================================================
void SaveMenu::setSaveMenuVTs()
{
    // Reads the tags afresh from the library. The flag is true for type and timbre, which a patch
    // stores as numbered properties, and false for the two it stores once.
    const auto& libraryTree = library->mdLib;
    collectionList.setDataList (libraryTree, ids::collectionID.toString(), false);
    categoryList.setDataList (libraryTree, ids::categoryID.toString(), false);
    typeList.setDataList (libraryTree, ids::typesID.toString(), true);
    timbreList.setDataList (libraryTree, ids::timbresID.toString(), true);
    for (auto* list : getLists())
        list->updatePaintedRows();
}

void SaveMenu::clearTextBoxes()
{
    for (const auto& entry : getTextBars())
        entry.first->setText ({}, true);
}

void SaveMenu::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The listener on a list tree hears its children too, so tree is here the row that changed,
    // not the list.
    listboxSelectionChanged (tree, property);
}

void SaveMenu::listboxSelectionChanged (juce::ValueTree& row, const juce::Identifier& property)
{
    if (property != ids::selectedID)
        return;

    // Read through text, which turns a stored true into "1" and then 1, and a missing value into
    // 0.
    const auto sel = row[ids::selectedID].toString().getIntValue();
    const auto text = row[ids::ListDataID].toString();
    const auto listTree = row.getParent();

    if (listTree.hasType (ids::EditCollectionID))
    {
        // A row that loses its selection is ignored. When the choice moves from one collection to
        // another, the order in which the two rows change therefore does not matter.
        if (sel != 0)
            ivtTree.setProperty (ids::collectionID, text == noTagText ? userCollection : text, nullptr);
        return;
    }
    if (listTree.hasType (ids::EditCategoryID))
    {
        // The no-tag row gives an empty category here, whereas for a collection it gives "User".
        if (sel != 0)
            ivtTree.setProperty (ids::categoryID, text == noTagText ? juce::String() : text, nullptr);
        return;
    }

    if (! listTree.hasType (ids::EditTypeID) && ! listTree.hasType (ids::EditTimbreID))
        return;
    const auto& key = listTree.hasType (ids::EditTypeID) ? ids::typesID : ids::timbresID;

    // All numbers are blanked first, so going from three tags to two leaves no old third one
    // behind.
    for (int i = 0; i < numberedTags; ++i)
        ivtTree.setProperty (tagKey (key, i), juce::String(), nullptr);
    // A change to the no-tag row itself ends here, with all numbered tags blank.
    if (text == noTagText)
        return;

    // Tags are stored in list order, whatever order they were clicked in.
    auto next = 0;
    for (const auto& child : listTree)
    {
        if (next >= numberedTags)
            break;
        // next counts just the stored tags, which leaves no gaps: with rows A, B and C, selecting
        // C and then A gives A number 0 and C number 1.
        if (static_cast<bool> (child[ids::selectedID]) && child[ids::ListDataID].toString() != noTagText)
            ivtTree.setProperty (tagKey (key, next++), child[ids::ListDataID], nullptr);
    }
}

//======================================================================================================
void SaveMenu::addTag (AddNewComp& box, SaveMenu_List& list)
{
    const auto text = box.bar.getText();
    // Whitespace alone is refused, but the check does not alter the text: spaces round a name are
    // kept.
    if (text.trim().isEmpty() || text.containsChar (','))
    {
        if (alertManager)
            alertManager->createAndShowAlertWithButtons ("WARNING", invalidTagMessage, nullptr, { "Close" });
        return;
    }

    // A collection tag is a collection name, held to the patch names' rules.
    if (&list == &collectionList && ! MDL_Manager::isUsableCollectionName (text))
    {
        if (alertManager)
            alertManager->createAndShowAlertWithButtons ("WARNING", invalidCollectionTagMessage, nullptr, { "Close" });
        return;
    }

    // A tag already listed is neither added nor selected, and its text stays in the bar.
    if (list.indexOf (text) < 0)
    {
        list.listTree.appendChild (juce::ValueTree (ids::SaveMenuListItemID, { { ids::ListDataID, text } }), nullptr);
        // Sorting may move the new row, so its number is looked up afterwards.
        list.sortData();
        list.setToValue (list.indexOf (text), false);
        box.bar.setText ({}, true);
    }
    box.button.moveKeyboardFocusToSibling (false);
}

void SaveMenu::textEditorTextChanged (juce::TextEditor& editor)
{
    // The four add bars share this listener, so the editor's address tells which button to switch.
    // Whitespace already enables it; addTag judges the text.
    for (auto* box : getAddBoxes())
        if (&box->bar == &editor)
            box->button.setEnabled (editor.getText().isNotEmpty());
}

void SaveMenu::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // Goes through the button, so Return meets the same checks in addTag as a click.
    for (auto* box : getAddBoxes())
        if (&box->bar == &editor)
            box->button.triggerClick();
}

//======================================================================================================
bool SaveMenu::isFactoryOnly (const juce::ValueTree& patchNode) const
{
    // A node without an absolute path gives an empty file, which lies in no folder, so it does not
    // count as factory-only. Nor does a patch in the factory folder whose collection is "User".
    const auto file = fileOfPath (patchNode[ids::pathID].toString());
    return patchNode[ids::collectionID].toString() != userCollection && file.isAChildOf (patchManager.getFactoryPatchDirectory());
}

void SaveMenu::showSuggestions (AutoFillComponent& autoFill, TextBar& bar, const juce::Identifier& key)
{
    // The suggestions are collected afresh for each popup and stay in autoFill, where its callback
    // can still read them.
    autoFill.suggestions.clear();
    autoFill.popup.clear();

    for (const auto& node : library->mdLib)
    {
        if (! node.hasType (ids::MdlChildID) || isFactoryOnly (node))
            continue;
        const auto value = node[key].toString();
        // Each value is taken once, in the order of first appearance; the comparison is
        // case-sensitive.
        if (value.isNotEmpty()
            && std::find (autoFill.suggestions.begin(), autoFill.suggestions.end(), value) == autoFill.suggestions.end())
            autoFill.suggestions.push_back (value);
    }

    // Ids begin at 1 because a result of 0 means that nothing was chosen; result 3 thus picks
    // suggestions[2].
    for (size_t i = 0; i < autoFill.suggestions.size(); ++i)
        autoFill.popup.addItem (static_cast<int> (i) + 1, autoFill.suggestions[i], true, false);

    autoFill.popup.showPopupMenu (
        [&autoFill, &bar] (int result)
        {
            if (result <= 0 || static_cast<size_t> (result) > autoFill.suggestions.size())
                return;
            if (const auto& chosen = autoFill.suggestions[static_cast<size_t> (result) - 1]; chosen.isNotEmpty())
                bar.setText (chosen, true);
        });
}

//======================================================================================================
void SaveMenu::patchSelected (juce::ValueTree& patchNode)
{
    // Puts each list back to row 0 before the patch's own tags are applied. Without the reset, a
    // list that finds no match keeps the selection it had.
    if (resetListsOnSelect)
        for (auto* list : getLists())
            list->setToValue (0, true);

    clearTextBoxes();

    // The init patch ends here, with blank bars and none of its node copied into ivtTree.
    if (patchNode[ids::pathID].toString() == patchManager.getPathToInitPatch())
        return;

    for (const auto& [bar, key] : getTextBars())
        bar->setText (patchNode[key].toString(), true);

    // The path and the favourite state have neither bar nor list, so this copy is what brings them
    // along.
    for (const auto* key : { &ids::nameID, &ids::pathID, &ids::authorID, &ids::collectionID, &ids::categoryID, &ids::favID })
        ivtTree.setProperty (*key, patchNode[*key], nullptr);
    // A negative value such as -1 removes the property; 0 and above are copied, and a missing one
    // reads as 0.
    if (const auto alpha = patchNode[ids::alphaID]; static_cast<int> (alpha) >= 0)
        ivtTree.setProperty (ids::alphaID, alpha, nullptr);
    else
        ivtTree.removeProperty (ids::alphaID, nullptr);
    // Each number is copied, even an empty one: where the patch has fewer tags, the empty values
    // replace those of the patch before.
    for (int i = 0; i < numberedTags; ++i)
    {
        ivtTree.setProperty (tagKey (ids::typesID, i), patchNode[tagKey (ids::typesID, i)], nullptr);
        ivtTree.setProperty (tagKey (ids::timbresID, i), patchNode[tagKey (ids::timbresID, i)], nullptr);
    }
    for (const auto& key : ids::macroLabelID)
        ivtTree.setProperty (key, patchNode[key], nullptr);

    for (auto [list, key] : { std::pair<SaveMenu_List*, juce::Identifier> { &collectionList, ids::collectionID },
                              { &categoryList, ids::categoryID } })
        if (const auto value = patchNode[key].toString(); value.isNotEmpty())
            if (const auto row = list->indexOf (value); row >= 0)
                list->setToValue (row, true);

    // Rows are selected after the copy above. One whose selectedID changes makes
    // listboxSelectionChanged renumber the tags by list order, so they may end up in another order
    // than in the patch.
    for (int i = 0; i < numberedTags; ++i)
    {
        for (auto [list, key] :
             { std::pair<SaveMenu_List*, juce::Identifier> { &typeList, ids::typesID }, { &timbreList, ids::timbresID } })
            if (const auto value = patchNode[tagKey (key, i)].toString(); value.isNotEmpty())
                if (const auto row = list->indexOf (value); row >= 0)
                    list->setToValue (row, false);
    }
}

void SaveMenu::nodeSelected (juce::ValueTree& node)
{
    if (static_cast<bool> (node[ids::selectedID]))
        patchSelected (node);
}

void SaveMenu::nodeRemoved (juce::ValueTree&)
{
    // The removed patch may have been the last to use a tag, so the lists are read from the
    // library again.
    setSaveMenuVTs();
    clearTextBoxes();
}

//======================================================================================================
void SaveMenu::chooseDirectory()
{
    if (platformServices == nullptr)
        return;

    platformServices->chooseFolder ("Select a directory to save your patch...",
                                    juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
                                    [safeThis = juce::Component::SafePointer<SaveMenu> (this)] (const juce::File& chosen)
                                    {
                                        // The dialog can outlast the panel, and a cancelled one
                                        // returns an empty file; in both cases nothing is stored.
                                        if (safeThis == nullptr || chosen.getFileName().isEmpty())
                                            return;
                                        safeThis->saveLocation = chosen;
                                        const auto path = chosen.getFullPathName();
                                        // Stored where the constructor looks for it, so the next
                                        // panel starts with this folder.
                                        safeThis->patchManager.getPerUserState()
                                            .getOrCreateChildWithName (ids::lastDirectorySavedID, nullptr)
                                            .setProperty (ids::stateValueID, path, nullptr);
                                        if (safeThis->onSaveLocationChanged)
                                            safeThis->onSaveLocationChanged (path);
                                    });
}

void SaveMenu::showInvalidLocationWarning()
{
    if (alertManager)
        alertManager->createAndShowAlertWithButtons ("WARNING", "Invalid save location!", nullptr, { "Close" });
}

std::unique_ptr<juce::ComponentTraverser> SaveMenu::createKeyboardFocusTraverser()
{
    auto traverser = std::make_unique<KV_FocusTraverser> (this);
    // The focus order: the four add bars from left to right, then the metadata bars from top to
    // bottom. Buttons and lists are left out.
    traverser->setCompList ({ &addCollection.bar, &addCategory.bar, &addType.bar, &addTimbre.bar, &nameBar, &authorBar, &notesBar,
                              &macroBar1, &macroBar2, &macroBar3, &macroBar4 });
    return traverser;
}

//======================================================================================================
void SaveMenu::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto colourId = juce::ResizableWindow::backgroundColourId;
    const auto background = getLookAndFeel().isColourSpecified (colourId) ? findColour (colourId) : juce::Colours::black;
    g.setColour (background);
    g.fillRect (-1.0f, -1.0f, w + 2.0f, h + 2.0f);

    // Each colour channel is scaled by 0.8 and cut to a whole number, so 101 becomes 80; alpha
    // stays the same.
    const auto darker = juce::Colour (static_cast<juce::uint8> (background.getRed() * layout::darkening),
                                      static_cast<juce::uint8> (background.getGreen() * layout::darkening),
                                      static_cast<juce::uint8> (background.getBlue() * layout::darkening), background.getAlpha());
    g.setColour (darker);
    // Ends at 0.74 of the width, the four tag columns of 0.185 each, where the metadata column's
    // darker area begins.
    g.fillRect (0.0f, layout::footerTop * h, layout::footerWidth * w, layout::footerHeight * h);
    g.fillRect (layout::metadataLeft * w, 0.0f, layout::metadataWidth * w, h);
}

void SaveMenu::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto W = static_cast<double> (width);
    const auto H = static_cast<double> (height);

    // For a panel of 1000 by 600: tag columns 185 wide, metadata column 260, rows 60 high, add-row
    // margin 3, button inset 12, button limit 40 and overlap 3, rounded from 2.57.
    const auto tagColumnWidth = nearest (layout::tagColumnWidth * W);
    const auto metadataWidth = nearest (layout::metadataColumnWidth * W);
    const auto rowHeight = nearest (layout::rowHeight * H);
    const auto addRowMargin = nearest (layout::addRowMargin * rowHeight);
    const auto addButtonInset = nearest (layout::addButtonInset * H);
    const auto addButtonMaximumWidth = nearest (layout::addButtonMaximumWidth * W);
    const auto addRowOverlap = nearest (H * layout::addRowOverlap);

    // Left part: captions, lists, then the add row.
    const auto captionHeight = juce::jmin (height, rowHeight);
    const auto addRowHeight = juce::jmax (0, juce::jmin (height - captionHeight, rowHeight));
    const auto listHeight = juce::jmax (0, height - captionHeight - addRowHeight);
    auto x = 0;
    for (auto [header, list, box] :
         { std::tuple<ListHeader*, SaveMenu_List*, AddNewComp*> { &collectionHeader, &collectionList, &addCollection },
           { &categoryHeader, &categoryList, &addCategory },
           { &typeHeader, &typeList, &addType },
           { &timbreHeader, &timbreList, &addTimbre } })
    {
        // At most the space that is left, so rounding up cannot push the last column past the
        // right edge.
        const auto columnWidth = juce::jmax (0, juce::jmin (width - x, tagColumnWidth));
        header->setBounds (x, 0, columnWidth, captionHeight);
        list->setBounds (x, captionHeight, columnWidth, listHeight);

        const auto boxBounds = juce::Rectangle<int> (x + addRowMargin, captionHeight + listHeight - addRowOverlap + addRowMargin,
                                                     juce::jmax (0, columnWidth - 2 * addRowMargin),
                                                     juce::jmax (0, addRowHeight - 2 * addRowMargin));
        box->bar.setBounds (boxBounds);
        const auto buttonArea = boxBounds.reduced (0, addButtonInset);
        // In the example the text bar runs from x 3 to 182. A fifth of its 179 is 35.8, cut to 35,
        // so the button starts at 147. The limit shortens the button without moving its left edge.
        const auto buttonWidth = juce::jmin (boxBounds.getWidth(), cut (layout::addButtonWidth * boxBounds.getWidth()));
        box->button.setBounds (boxBounds.getRight() - buttonWidth, buttonArea.getY(),
                               juce::jmin (buttonWidth, addButtonMaximumWidth), buttonArea.getHeight());
        x += columnWidth;
    }

    // Right column.
    const auto columnWidth = juce::jmin (width, metadataWidth);
    auto y = 0;
    // y carries on from call to call, so the order of the calls is the order from top to bottom. A
    // part that no longer fits gets a height of 0, which also takes it out of the focus order.
    auto stack = [&] (juce::Component& component, int stackedHeight)
    {
        const auto rowH = juce::jmax (0, juce::jmin (height - y, stackedHeight));
        component.setBounds (width - columnWidth, y, columnWidth, rowH);
        y += rowH;
    };
    stack (metadataHeader, rowHeight);
    stack (nameHeader, rowHeight);
    stack (nameBar, rowHeight);
    stack (authorHeader, rowHeight);
    stack (authorBar, rowHeight);
    stack (notesHeader, rowHeight);
    // Six single rows and this one of three take about nine tenths of the height; the rest stays
    // free.
    stack (notesBar, 3 * rowHeight);

    const auto caption = authorHeader.getBounds();
    // In the example the caption is 260 by 60 at x 740, y 180: the indent is 32, the text 195 by
    // 45, and the button gets 33 by 9 at x 967, y 183.
    const auto indent = juce::jmin (caption.getWidth(), cut (layout::captionIndent * metadataWidth));
    const auto textWidth = juce::jmin (caption.getWidth() - indent, cut (layout::captionTextWidth * caption.getWidth()));
    const auto textHeight = juce::jmin (caption.getHeight(), cut (layout::captionTextHeight * caption.getHeight()));
    authorAutoFill.setBounds (caption.getX() + indent + textWidth, caption.getY() + addRowMargin,
                              juce::jmax (0, caption.getWidth() - indent - textWidth),
                              juce::jmax (0, caption.getHeight() - textHeight - 2 * addRowMargin));

    whiteBorder.setBounds (timbreList.getBounds());

    // The directory and refresh buttons sit on the "Collection" caption, with one slot left empty between them.
    const auto buttonMargin = nearest (layout::captionButtonMargin * H);
    // In the example a slot is 62 wide with an inset of 15, so both buttons are 32 wide, at x 15
    // and, past the empty slot, at x 139.
    const auto slotInset = nearest (tagColumnWidth / layout::captionInsetsPerColumn);
    const auto slotWidth = nearest (tagColumnWidth / layout::captionSlotsPerColumn);
    const auto buttonHeight = juce::jmax (0, juce::jmin (height, rowHeight) - 2 * buttonMargin);
    const auto firstSlot = juce::jmin (width, slotWidth);
    directoryButton.setBounds (slotInset, buttonMargin, juce::jmax (0, firstSlot - 2 * slotInset), buttonHeight);
    const auto emptySlot = juce::jmin (width - firstSlot, slotWidth);
    const auto lastSlot = juce::jmin (width - firstSlot - emptySlot, slotWidth);
    refreshButton.setBounds (firstSlot + emptySlot + slotInset, buttonMargin, juce::jmax (0, lastSlot - 2 * slotInset),
                             buttonHeight);
}
} // namespace kelvra::vorn
