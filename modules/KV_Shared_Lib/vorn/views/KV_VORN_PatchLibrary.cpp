/*
 * Narrows the patch library through four filter columns (collection, category, type, timbre) into
 * a patch list that can be searched and sorted. A selection change arrives as a property change on
 * a row's tree; the handler reruns that level and the ones below it, each level reading the
 * filtered copies the level above left behind. Patch rows are rebuilt by the timbre level or by a
 * change of the search text or option. Search option, sort order and AND/OR modes live in the
 * per-user tree, selections and search text in the per-instance tree. Listeners and modes have to
 * be in place before the stored selections are restored, because restoring them drives the same
 * filter chain. A rescan or a removed patch empties the columns and rebuilds them from collection
 * row 0.
 */
#include "KV_VORN_PatchLibrary.h"

#include "KV_VORN_DirectoryMenu.h"
#include "KV_VORN_LookAndFeel.h"
#include "KV_VORN_PlatformServices.h"
#include "KV_VORN_SaveMenu.h"

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <BinaryData.h>

namespace kelvra::vorn
{
namespace ids = Identifiers;

namespace
{
    // Property holding the chosen number in both the search option and the sort order child of the
    // per-user state.
    const juce::Identifier idID { "id" };
    const juce::String andMode { "and" };
    const juce::String orMode { "or" };
    const juce::String allText = ids::noFilterID.toString();
    // Deselecting a tag looks at the indices 0 to 9 of a patch, so a tag stored at index 10 or
    // above would not be found there.
    constexpr int maximumTags = 10;
    // Budget of file names in a scan alert; makeDuplicateNamesText shares it between invalid and
    // duplicate files.
    constexpr int maximumNamedFiles = 11;
    // What the four filter columns give up is what the patch column gains: 4 * 0.015 = 0.06. With
    // five columns that makes four times 18.5 % plus 26 %, which fills the width; change both
    // values together.
    constexpr float filterColumnNarrowing = 0.015f;
    constexpr float patchColumnWidening = 0.06f;
    constexpr float headerFraction = 0.1f;
    constexpr float headerControlMargin = 0.03f;
    constexpr float borderThickness = 2.0f;

    // Tags are stored as numbered properties: index 2 gives the property's name with "2" appended,
    // and numbering starts at 0.
    juce::Identifier tagKey (const juce::Identifier& property, int index)
    {
        return juce::Identifier (property.toString() + juce::String (index));
    }

    // Types and timbres can hold several values per patch; the other filtered properties hold one
    // value under their plain name.
    bool isTagProperty (const juce::Identifier& property)
    {
        return property == ids::typesID || property == ids::timbresID;
    }

    /** Whether the patch carries the tag, reading its numbered tags in order up to the first gap. */
    bool carriesTag (const juce::ValueTree& patch, const juce::Identifier& property, const juce::String& value)
    {
        for (int i = 0; patch.hasProperty (tagKey (property, i)); ++i)
            if (patch[tagKey (property, i)].toString() == value)
                return true;
        return false;
    }

    // The path serves as a patch's identity here, since filtered trees hold copies and nodes
    // cannot be compared directly.
    bool hasChildWithPath (const juce::ValueTree& tree, const juce::var& path)
    {
        return tree.getChildWithProperty (ids::pathID, path).isValid();
    }

    // Row 0 of the filter lists is the entry that shows everything, so a new state starts
    // unfiltered; -1 stands for no selected patch.
    juce::ValueTree makeDefaultPerInstanceState()
    {
        juce::ValueTree state (ids::PerInstanceState);
        state.setProperty (ids::SearchBarTextID, juce::String(), nullptr);
        state.setProperty (ids::ShowProgramChangeID, false, nullptr);
        for (const auto* key : { &ids::CollectionListboxID, &ids::CategoryListboxID, &ids::TypeListboxID, &ids::TimbreListboxID })
            state.setProperty (*key, juce::Array<juce::var> { 0 }, nullptr);
        state.setProperty (ids::PatchListboxID, juce::Array<juce::var> { -1 }, nullptr);
        return state;
    }

    // Takes the pointer by reference so that a newly made state also reaches the caller, and both
    // then share one tree.
    std::shared_ptr<juce::ValueTree>& ensureState (std::shared_ptr<juce::ValueTree>& state)
    {
        // A panel built on its own (without a browser that made the state) starts from the browser's defaults.
        if (state == nullptr)
            state = std::make_shared<juce::ValueTree> (makeDefaultPerInstanceState());
        return state;
    }
} // namespace

PatchLibrary::PatchLibrary (juce::Array<juce::File>&, PatchManager& patchManagerToUse,
                            std::shared_ptr<juce::ValueTree>& perInstanceStateToUse,
                            SharedPointerHandle<gui::AlertManager> alerts, LibraryStateKeys keys)
    : stateKeys (std::move (keys)),
      perUserState (patchManagerToUse.getPerUserState()),
      perInstanceState (ensureState (perInstanceStateToUse)),
      patchManager (patchManagerToUse),
      alertManager (alerts),
      library (&patchManagerToUse.getLibraryManager()),
      collectionList (ids::CollectionVT_ID, perInstanceState, stateKeys.collection, patchManager, library, alerts),
      categoryList (ids::CategoryVT_ID, perInstanceState, stateKeys.category, patchManager, library, alerts),
      typeList (ids::TypeVT_ID, perInstanceState, stateKeys.type, patchManager, library, alerts),
      timbreList (ids::TimbreVT_ID, perInstanceState, stateKeys.timbre, patchManager, library, alerts),
      patchList (perInstanceState, patchManager, library, alerts),
      programChangeList (patchManager, perUserState, alerts),
      sortButton (BinaryData::sort_svg, static_cast<size_t> (BinaryData::sort_svgSize), "Sort Patches"),
      refreshButton (BinaryData::refreshclockwise_svg, static_cast<size_t> (BinaryData::refreshclockwise_svgSize),
                     "Refresh Patches"),
      collectionMenuButton (BinaryData::folder_svg, static_cast<size_t> (BinaryData::folder_svgSize), "Open Collection Menu"),
      clearSlotsButton (BinaryData::bin_svg, static_cast<size_t> (BinaryData::bin_svgSize), "Clear All Slots")
{
    root = this;
    // Null selects the desktop services, so platformServices is set before anything can call
    // getPlatformServices.
    setPlatformServices (nullptr);

    // The library's listener list is shared, so the check keeps this panel from being entered
    // twice.
    if (! library->listeners.contains (this))
        library->listeners.add (this);

    collectionList.columnPosition = -1;
    for (auto [header, list] : { std::pair<ListHeader*, PatchLibrary_List*> { &collectionHeader, &collectionList },
                                 { &categoryHeader, &categoryList },
                                 { &typeHeader, &typeList },
                                 { &timbreHeader, &timbreList } })
    {
        addAndMakeVisible (*header);
        addAndMakeVisible (*list);
        list->setMultipleSelectionEnabled (true);
        // Filtering is driven by the rows' "selected" property in these trees, not by list box
        // callbacks.
        list->listTree.addListener (this);
    }

    patchHeader.hasSearchBar = true;
    addAndMakeVisible (patchHeader);
    auto& searchBar = patchHeader.searchBar;
    searchBar.addListener (this);
    // The stored text goes in before the per-user listener is attached below. A search option
    // reported there runs textEditorTextChanged, which writes the editor's text to the
    // per-instance state and would otherwise replace the stored text with an empty one.
    if (const auto stored = (*perInstanceState)[stateKeys.searchText].toString(); stored != searchBar.getText())
        searchBar.setText (stored, true);
    addAndMakeVisible (patchList);
    patchList.columnPosition = 1;
    patchList.listTree.addListener (this);

    showProgChange = static_cast<bool> ((*perInstanceState)[ids::ShowProgramChangeID]);
    patchList.programChangeView = showProgChange;
    programChangeList.programChangeView = showProgChange;
    // Added hidden, then shown according to the stored flag; setProgramChangeView switches the
    // same members later and has to stay in step with this block.
    addChildComponent (programChangeHeader);
    addChildComponent (programChangeList);
    programChangeHeader.setVisible (showProgChange);
    programChangeList.setVisible (showProgChange);
    columnCount = showProgChange ? 6.0f : 5.0f;

    // The header buttons are added after the headers because they sit on top of them, and later
    // children are drawn in front.
    addAndMakeVisible (sortButton);
    initSortTypesPopup();
    // The result is ignored because each menu item carries its own action.
    sortButton.onClick = [this] { sortPopup.showPopupMenu ([] (int) {}); };

    searchBar.onSearchOptionChanged = [this] (int option)
    {
        // Numbers of 0 or less are not stored. A stored change comes back through perUserListener,
        // which ticks the menu entry and repeats the search.
        if (option > 0)
            perUserState.getOrCreateChildWithName (ids::searchBarStateID, nullptr).setProperty (idID, option, nullptr);
    };
    perUserListener.tree = &perUserState;
    perUserListener.onPropertyChanged = [this] (juce::ValueTree& tree, const juce::Identifier& property)
    { perUserPropertyChanged (tree, property); };
    perUserState.addListener (&perUserListener);
    perUserListener.sendInitialUpdate();

    addAndMakeVisible (collectionMenuButton);
    addAndMakeVisible (refreshButton);
    addChildComponent (clearSlotsButton);
    clearSlotsButton.setVisible (showProgChange);
    clearSlotsButton.onClick = [this]
    {
        if (! alertManager)
            return;
        alertManager->createAndShowAlertWithButtons ("WARNING",
                                                     "Clear all Program Change assignments?\nThis action cannot be undone.",
                                                     [this] (gui::AlertWithButtons*, juce::TextButton* button)
                                                     {
                                                         // The answer is recognised by the button's text, so
                                                         // it must match the labels given below; a null
                                                         // button counts as not confirmed.
                                                         if (button == nullptr || button->getButtonText() != "Clear")
                                                             return;
                                                         for (int row = 0; row < ProgramChange_List::numSlots; ++row)
                                                             programChangeList.clearRow (row);
                                                         programChangeList.updateContent();
                                                         programChangeList.repaint();
                                                     },
                                                     { "Clear", "Cancel" });
    };

    // Without a stored child this is an invalid tree whose properties read as empty, so both
    // toggles start in OR mode.
    const auto andOr = perUserState.getChildWithName (ids::andOrStateID);
    for (auto [toggle, flag, key, list] : { std::tuple<juce::TextButton*, bool*, const juce::Identifier*, PatchLibrary_List*> {
                                                &typeToggle, &typeFilterIsAnd, &ids::typeAndFilterStateID, &typeList },
                                            { &timbreToggle, &timbreFilterIsAnd, &ids::timbreAndFilterStateID, &timbreList } })
    {
        addAndMakeVisible (*toggle);
        toggle->setClickingTogglesState (true);
        // Set without notification, so restoring the mode does not run a filter; the next call
        // copies it into the flag that initialise's filtering reads.
        toggle->setToggleState (andOr[*key].toString() == andMode, juce::dontSendNotification);
        setAndOrButtonText (*toggle, *flag);
        // The pointers are captured by initialisers because structured bindings cannot be captured
        // directly in C++17.
        toggle->onClick = [this, toggle = toggle, flag = flag, key = key, list = list]
        { onToggleClicked (*toggle, *flag, *key, *list); };
    }

    addAndMakeVisible (whiteBorder);
    // The border lies over the timbre list, so clicks have to pass through it to the rows.
    whiteBorder.setInterceptsMouseClicks (false, false);
    patchManager.addListener (this);
    // Comes after the listeners and AND/OR flags, since the rows selected here are filtered
    // through them.
    initialise();
    resized();
}

// The library, the patch manager and the per-user tree are shared with others, so this object has
// to leave their listener lists before it goes.
PatchLibrary::~PatchLibrary()
{
    library->listeners.remove (this);
    for (auto* list : getFilterLists())
        list->listTree.removeListener (this);
    patchList.listTree.removeListener (this);
    patchManager.removeListener (this);
    patchHeader.searchBar.removeListener (this);
    perUserState.removeListener (&perUserListener);
    perUserListener.tree = nullptr;
    sortPopup.setLookAndFeel (nullptr);
}

// The order is that of the filter chain. Code that restores selections relies on it, because
// selecting in one list can refill the lists after it.
std::array<PatchLibrary_List*, 4> PatchLibrary::getFilterLists()
{
    return { &collectionList, &categoryList, &typeList, &timbreList };
}

// Points at the library's own tree, not a copy: it is the source of the collection filter and of a
// search through the whole library.
juce::ValueTree* PatchLibrary::getState()
{
    return &library->mdLib;
}

// Given services are only pointed to, so they have to outlive their use here. The desktop fallback
// is created on the first null and then kept, so a later null returns to the same object. The two
// lists hold their own pointers and are updated along with this one.
void PatchLibrary::setPlatformServices (PlatformServices* services)
{
    if (services == nullptr && ownPlatformServices == nullptr)
        ownPlatformServices = std::make_unique<DesktopPlatformServices>();
    platformServices = services != nullptr ? services : ownPlatformServices.get();
    patchList.platformServices = platformServices;
    collectionList.platformServices = platformServices;
}

PlatformServices& PatchLibrary::getPlatformServices() const
{
    return *platformServices;
}

//======================================================================================================
void PatchLibrary::initSortTypesPopup()
{
    // Choosing an order only stores its number; the sorting happens when perUserListener reports
    // the change, so stored and fresh choices take the same path.
    addSortOrders ([this] (int id)
                   { perUserState.getOrCreateChildWithName (ids::patchSortStateID, nullptr).setProperty (idID, id, nullptr); });
}

// Each item keeps its own copy of the callback, so the menu can be used long after this call
// returns.
void PatchLibrary::addSortOrders (std::function<void (int)> choose)
{
    const char* orders[] = { "A - Z", "Z - A", "Favourites", "Alpha Patches" };
    for (int i = 0; i < 4; ++i)
    {
        // Numbers start at 1 because a popup menu uses 0 for being dismissed; "A - Z" is 1 and
        // "Alpha Patches" is 4.
        const auto id = i + 1;
        juce::PopupMenu::Item item (orders[i]);
        item.itemID = id;
        item.action = [choose, id] { choose (id); };
        sortPopup.addItem (std::move (item));
    }
}

void PatchLibrary::perUserPropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.hasType (ids::searchBarStateID))
    {
        patchHeader.searchBar.optionsPopup.tickedItemId = static_cast<int> (tree[property]);
        // The text is unchanged, but it has to be matched again against the newly chosen field.
        textEditorTextChanged (patchHeader.searchBar);
    }
    else if (tree.hasType (ids::patchSortStateID))
    {
        sortTypeChanged (static_cast<int> (tree[property]));
    }
}

// The button's toggle state is the source; flag is the copy that the filters read, so it is
// updated even when the label already fits.
void PatchLibrary::setAndOrButtonText (juce::TextButton& toggle, bool& flag)
{
    flag = toggle.getToggleState();
    const auto text = flag ? "AND" : "OR";
    if (toggle.getButtonText() != text)
    {
        toggle.setButtonText (text);
        toggle.repaint();
    }
}

void PatchLibrary::onToggleClicked (juce::TextButton& toggle, bool& flag, const juce::Identifier& key, PatchLibrary_List& list)
{
    setAndOrButtonText (toggle, flag);
    perUserState.getOrCreateChildWithName (ids::andOrStateID, nullptr).setProperty (key, flag ? andMode : orMode, nullptr);

    // With only the "show everything" row selected, AND and OR give the same result, so nothing
    // has to be filtered again.
    const auto rows = list.getSelectedRowsAsInts();
    if (rows.size() == 1 && static_cast<int> (rows[0]) == 0)
        return;

    // The list box reports nothing for a row selected again, so the rows are selected afresh from an empty
    // selection: each selection reruns the filter chain in the new mode.
    list.deselectAllRows();
    for (const auto& row : rows)
        list.selectRow (static_cast<int> (row), false, false);
}

//======================================================================================================
void PatchLibrary::initialise()
{
    // Rebuilds the collection rows first, since stored row numbers can only be selected once rows
    // exist.
    updateListboxData();

    // The deselecting and selecting below must not be stored as user choices while the stored rows
    // are still being read. The previous flags are kept, so a suppression already in force stays
    // in force afterwards.
    std::array<bool, 4> suppressed {};
    const auto lists = getFilterLists();
    for (size_t i = 0; i < lists.size(); ++i)
    {
        suppressed[i] = lists[i]->suppressSelectionWrite;
        lists[i]->suppressSelectionWrite = true;
    }

    for (size_t i = 0; i < lists.size(); ++i)
    {
        auto* list = lists[i];
        list->deselectAllRows();
        const auto dontScroll = list == &collectionList || list == &categoryList;
        // A missing or non-array value gives null here, which leaves the list empty and leads to
        // the row 0 fallback.
        if (const auto* stored = (*perInstanceState)[list->selectionKey].getArray())
            for (const auto& row : *stored)
                list->selectRow (static_cast<int> (row), dontScroll, false);

        // Stored rows past the end (the library shrank meanwhile) select nothing: show everything then.
        if (list->getNumSelectedRows() == 0)
            list->selectRow (0, dontScroll, true);
    }

    for (size_t i = 0; i < lists.size(); ++i)
        lists[i]->suppressSelectionWrite = suppressed[i];
}

void PatchLibrary::refreshListboxes()
{
    for (auto* list : getFilterLists())
        list->update();
    patchList.update();
}

// Empties the five lists and refills only the collection column. The other columns fill up when a
// collection row is selected, so callers follow this with a selection.
void PatchLibrary::updateListboxData()
{
    for (auto* list : { &collectionList, &categoryList, &typeList, &timbreList, static_cast<PatchLibrary_List*> (&patchList) })
    {
        // Runs backwards so that removing a row does not shift the ones still to be visited.
        for (int i = list->listTree.getNumChildren(); --i >= 0;)
            list->listTree.removeChild (i, nullptr);
        list->update();
    }

    // Added before the patches' collections, which makes it row 0, the row used elsewhere as the
    // unfiltered default.
    collectionList.setData (allText);
    for (const auto& patch : *getState())
        populateFilterListboxes (patch);
}

// Collections become rows at once, while categories and tags are only gathered in the value arrays
// until setDataList hands them over. During filtering the collections are already listed, so the
// repeated calls add no rows.
void PatchLibrary::populateFilterListboxes (juce::ValueTree patch)
{
    const auto collection = patch[ids::collectionID].toString();
    if (! collectionList.listTree.getChildWithProperty (ids::ListDataID, collection).isValid())
        collectionList.setData (collection);

    const auto category = patch[ids::categoryID].toString();
    if (category.isNotEmpty())
        categoryValues.addIfNotAlreadyThere (category);

    for (auto [property, values] :
         { std::pair<const juce::Identifier*, juce::Array<juce::String>*> { &ids::typesID, &typeValues },
           { &ids::timbresID, &timbreValues } })
    {
        // An empty tag is skipped but does not end the loop; the first missing index does.
        for (int i = 0; patch.hasProperty (tagKey (*property, i)); ++i)
            if (const auto tag = patch[tagKey (*property, i)].toString(); tag.isNotEmpty())
                values->addIfNotAlreadyThere (tag);
    }
}

//======================================================================================================
void PatchLibrary::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only changes on a direct child of one of the list trees count, which is how a row is told
    // from other nodes.
    const auto parent = tree.getParent();
    for (auto* list : { &collectionList, &categoryList, &typeList, &timbreList, static_cast<PatchLibrary_List*> (&patchList) })
    {
        if (parent == list->listTree)
        {
            listboxVTChanged (tree, property);
            return;
        }
    }
}

void PatchLibrary::listboxVTChanged (juce::ValueTree& row, const juce::Identifier& property)
{
    if (property == ids::favID)
    {
        if (onPatchFavouriteChanged)
            onPatchFavouriteChanged (row[ids::favID].toString() == "1", row);
        return;
    }
    if (property == ids::alphaID)
    {
        // A removed "alpha" is reported as -1, matching populatePatchListbox, which leaves the
        // property off for negative values.
        if (onPatchAlphaChanged)
            onPatchAlphaChanged (row.hasProperty (ids::alphaID) ? static_cast<int> (row[ids::alphaID]) : -1, row);
        return;
    }
    // From here on only selection changes matter. A selected patch row passes through without
    // effect, since its parent's type matches none of the four levels.
    if (property != ids::selectedID)
        return;

    const auto selected = static_cast<bool> (row[ids::selectedID]);
    const auto value = row[ids::ListDataID].toString();
    const auto level = row.getParent().getType();

    // The two helpers use the filter value last chosen at their own level together with the
    // selection state of the row that changed, so a change higher up carries on downwards.
    auto filterTypes = [&]
    {
        doAndOrFiltering (typeFilterIsAnd, categoryFiltered, typeFiltered, typeFilterValue, selected, ids::typesID,
                          typeList.listTree);
    };
    auto filterTimbres = [&]
    {
        doAndOrFiltering (timbreFilterIsAnd, typeFiltered, timbreFiltered, timbreFilterValue, selected, ids::timbresID,
                          timbreList.listTree);
    };

    if (level == ids::CollectionVT_ID)
    {
        // The stages run from top to bottom because each reads the tree the previous one has just
        // updated; another order would filter from outdated patches.
        collectionFilterValue = value;
        filter (*getState(), collectionFiltered, collectionFilterValue, selected, ids::collectionID);
        filter (collectionFiltered, categoryFiltered, categoryFilterValue, selected, ids::categoryID);
        filterTypes();
        filterTimbres();
        // The values are cleared so that the lower columns offer only what occurs in the
        // collections now selected. The category and type levels do the same for the columns below
        // them.
        categoryValues.clear();
        typeValues.clear();
        timbreValues.clear();
        for (const auto& patch : collectionFiltered)
            populateFilterListboxes (patch);
        categoryList.setDataList (categoryValues);
        typeList.setDataList (typeValues);
        timbreList.setDataList (timbreValues);
    }
    else if (level == ids::CategoryVT_ID)
    {
        categoryFilterValue = value;
        filter (collectionFiltered, categoryFiltered, categoryFilterValue, selected, ids::categoryID);
        filterTypes();
        filterTimbres();
        typeValues.clear();
        timbreValues.clear();
        // This gathers categories too, but they are not handed to the category list, so the column
        // being clicked keeps its rows.
        for (const auto& patch : categoryFiltered)
            populateFilterListboxes (patch);
        typeList.setDataList (typeValues);
        timbreList.setDataList (timbreValues);
    }
    else if (level == ids::TypeVT_ID)
    {
        typeFilterValue = value;
        filterTypes();
        filterTimbres();
        timbreValues.clear();
        for (const auto& patch : typeFiltered)
            populateFilterListboxes (patch);
        timbreList.setDataList (timbreValues);
    }
    else if (level == ids::TimbreVT_ID)
    {
        timbreFilterValue = value;
        filterTimbres();
        // The last level is the only one in this chain that fills the patch list, so a change
        // higher up becomes visible there once a timbre row's selection changes.
        populatePatchListbox (true);
    }
}

// Updates destination for one row being selected or deselected. Selecting adds the matching
// patches to those already there, so several selected rows give their union.
void PatchLibrary::filter (juce::ValueTree& source, juce::ValueTree& destination, juce::String value, bool selected,
                           juce::Identifier property)
{
    if (value == allText)
    {
        // Selecting the row that shows everything replaces the whole content; deselecting it
        // leaves nothing, ready for single values to be added.
        if (selected)
            destination.copyPropertiesAndChildrenFrom (source, nullptr);
        else
            destination.removeAllChildren (nullptr);
        return;
    }

    const auto tags = isTagProperty (property);
    if (selected)
    {
        for (const auto& child : source)
        {
            // A patch tagged with two selected values would be added once for each, so tags are
            // checked by path. Collection and category hold one value per patch, so two different
            // rows cannot both match it.
            if (tags ? (carriesTag (child, property, value) && ! hasChildWithPath (destination, child[ids::pathID]))
                     : child[property].toString() == value)
                destination.appendChild (child.createCopy(), nullptr);
        }
        return;
    }

    // Deselection looks at every tag index, gaps included.
    for (int i = destination.getNumChildren(); --i >= 0;)
    {
        const auto child = destination.getChild (i);
        auto matches = false;
        if (tags)
        {
            // A missing tag reads as empty text, which cannot match because doAndOrFiltering turns
            // empty values away first.
            for (int tag = 0; tag < maximumTags && ! matches; ++tag)
                matches = child[tagKey (property, tag)].toString() == value;
        }
        else
        {
            matches = child[property].toString() == value;
        }
        if (matches)
            destination.removeChild (i, nullptr);
    }
}

// OR mode passes the single changed row to filter. AND mode starts again from source with the tags
// selected in listTree, because an intersection cannot be updated from one row alone.
void PatchLibrary::doAndOrFiltering (bool isAnd, juce::ValueTree& source, juce::ValueTree& destination, juce::String value,
                                     bool selected, juce::Identifier property, juce::ValueTree& listTree)
{
    // The value is empty until a row of that level has been selected, for example while the first
    // collection is being chosen.
    if (value.isEmpty())
        return;

    if (! isAnd || value == allText)
    {
        filter (source, destination, value, selected, property);
        return;
    }

    juce::StringArray tags;
    // The tags come from the rows' current state, so the result is the same for selecting and
    // deselecting.
    for (const auto& row : listTree)
        if (static_cast<bool> (row[ids::selectedID]))
            tags.add (row[ids::ListDataID].toString());
    if (tags.isEmpty())
        return;

    // Each tag thins out what the previous one left. With patches tagged {Warm, Dark}, {Warm} and
    // {Dark}, the tag Warm leaves the first two and Dark then leaves only the first.
    auto working = source.createCopy();
    for (const auto& tag : tags)
    {
        destination.removeAllChildren (nullptr);
        // Each patch once, however often it carries the tag.
        for (const auto& child : working)
            if (carriesTag (child, property, tag))
                destination.appendChild (child.createCopy(), nullptr);
        // Has to be a copy: a plain assignment would refer to the same tree, which the next pass
        // empties before reading.
        working = destination.createCopy();
    }
}

//======================================================================================================
void PatchLibrary::populatePatchListbox (bool useFilterResult)
{
    // The filtered source is the end of the chain, the timbre result; otherwise the whole library
    // is listed whatever the columns select.
    auto& source = useFilterResult ? timbreFiltered : *getState();
    auto& rows = patchList.listTree;

    for (int i = rows.getNumChildren(); --i >= 0;)
        rows.removeChild (i, nullptr);
    patchList.update();

    juce::Identifier searched = ids::nameID;
    if (isSearching)
    {
        // A missing option reads as 0 and falls back to the name; 2 searches the author and 3 the
        // notes.
        const auto option = static_cast<int> (perUserState.getChildWithName (ids::searchBarStateID)[idID]);
        searched = option == 3 ? ids::notesID : option == 2 ? ids::authorID : ids::nameID;
    }
    // A leading "~" asks for the whole library; the text after it is what is searched for.
    const auto needle = searchText.startsWithChar ('~') ? searchText.substring (1) : searchText;

    for (const auto& patch : source)
    {
        if (isSearching && ! patch[searched].toString().containsIgnoreCase (needle))
            continue;

        // Rows are small nodes of their own with only the displayed properties; the path is what
        // links a row back to its library entry.
        juce::ValueTree row (ids::PatchLibraryListItemID);
        row.setProperty (ids::ListDataID, patch[ids::nameID], nullptr);
        row.setProperty (ids::pathID, patch[ids::pathID], nullptr);
        row.setProperty (ids::favID, patch[ids::favID], nullptr);
        // Negative values are left out, so a row without the property and a row without the mark
        // are the same thing.
        if (patch.hasProperty (ids::alphaID) && static_cast<int> (patch[ids::alphaID]) >= 0)
            row.setProperty (ids::alphaID, static_cast<int> (patch[ids::alphaID]), nullptr);
        rows.appendChild (row, nullptr);
    }

    // The rows were added in source order, so the current sort order has to be applied after each
    // rebuild.
    patchList.sortPatchData (patchList.sortOrder);
    patchList.update();
}

// Also called directly when the search option changes. The members are set first because
// populatePatchListbox reads them.
void PatchLibrary::textEditorTextChanged (juce::TextEditor& editor)
{
    searchText = editor.getText();
    isSearching = searchText.isNotEmpty();
    // A leading "~" turns off the filter result, so the columns' selections do not limit the
    // search.
    populatePatchListbox (! searchText.startsWithChar ('~'));
    perInstanceState->setProperty (stateKeys.searchText, searchText, nullptr);
}

void PatchLibrary::sortTypeChanged (int sortOrder)
{
    patchList.sortPatchData (sortOrder);
    sortPopup.tickedItemId = sortOrder;
    patchList.update();
}

void PatchLibrary::prevPatch()
{
    patchList.selectPrev (false);
}

void PatchLibrary::nextPatch()
{
    patchList.selectNext (false);
}

void PatchLibrary::randomPatch()
{
    patchList.selectRandom();
}

//======================================================================================================
void PatchLibrary::restoreSelections (const juce::ValueTree& state, bool scrollToEachRow)
{
    for (auto* list : getFilterLists())
    {
        if (const auto* stored = state[list->selectionKey].getArray())
        {
            for (const auto& row : *stored)
            {
                list->selectRow (static_cast<int> (row), false, false);
                if (scrollToEachRow)
                    list->scrollToEnsureRowIsOnscreen (static_cast<int> (row));
            }
        }
    }
}

void PatchLibrary::updateListboxesAfterSave (juce::ValueTree state)
{
    restoreSelections (state, true);
}

// Rebuilds the columns after a removal while keeping the user's selections and scroll position as
// far as the shorter list allows.
void PatchLibrary::nodeRemoved (juce::ValueTree&)
{
    // Copied up front because selecting row 0 below can change the stored selections that are to
    // be restored.
    const auto stored = perInstanceState->createCopy();

    auto* viewport = patchList.getViewport();
    const auto scrollRange =
        viewport->getViewedComponent() != nullptr ? viewport->getViewedComponent()->getHeight() - viewport->getViewHeight() : 0;
    // Kept as a share of the scrollable height, since the list may get shorter: position 300 of
    // 1200 is 0.25, and with a new range of 1180 it becomes 295. A list that fits its view has no
    // range and gives 0.
    const auto proportion =
        scrollRange > 0 ? static_cast<double> (viewport->getViewPositionY()) / static_cast<double> (scrollRange) : 0.0;

    // Writing comes before reading; otherwise the older file content would bring the removed entry
    // back.
    library->writeToFile();
    library->populateVTFromFile();

    updateListboxData();
    collectionList.selectRow (0, true, true);
    updateListboxesAfterSave (stored);
    // The patch manager emptied the slots of the files that went.
    programChangeList.repaint();

    const auto newRange =
        viewport->getViewedComponent() != nullptr ? viewport->getViewedComponent()->getHeight() - viewport->getViewHeight() : 0;
    // The new range is negative when the content is shorter than the view, so the position is held
    // at 0 or above.
    viewport->setViewPosition (viewport->getViewPositionX(),
                               juce::jmax (0, juce::roundToInt (proportion * static_cast<double> (newRange))));
}

//======================================================================================================
void PatchLibrary::refreshFromPatchFiles()
{
    if (! alertManager)
        return;

    // The scan gets the library and the manager instead of this panel, so it does not depend on
    // the panel while it runs; the completion checks whether the panel still exists.
    auto* libraryToScan = library;
    auto* manager = &patchManager;
    alertManager->createAndShowAlertWithThread (
        "REFRESHING...",
        [libraryToScan, manager] (gui::AlertWithThread* alert)
        {
            // No file is classed as legacy: the instrument has no older patch format to convert.
            std::function<bool (juce::File)> noLegacyTest;
            libraryToScan->rescanFromPatchFiles (alert, manager->rescanDirectories, noLegacyTest);
        },
        [safeThis = juce::Component::SafePointer<PatchLibrary> (this)]
        {
            if (safeThis != nullptr)
                safeThis->rebuildAfterRescan();
        });
}

void PatchLibrary::rebuildAfterRescan()
{
    rebuildListsFromLibrary();
    // When the legacy question appears, the one about invalid files waits until a conversion has
    // finished, so the two do not compete.
    if (! launchLegacyPatchesDialogue())
        launchInvalidPatchesDialogue();
}

void PatchLibrary::rebuildListsFromLibrary()
{
    updateListboxData();
    // Filling the data leaves the lower columns empty; this selection runs the filter chain that
    // fills them again.
    collectionList.selectRow (0, true, true);
    // The menus exist only some of the time, and they show library content too, so those present
    // are refreshed along with the columns.
    if (saveMenu != nullptr)
        saveMenu->setSaveMenuVTs();
    if (directoryMenu != nullptr)
        directoryMenu->importExportMenu.populateList();
}

// Returns whether the question was shown, which tells the caller to hold back the next dialogue.
bool PatchLibrary::launchLegacyPatchesDialogue()
{
    if (library->skippedPatchFiles.empty() || ! alertManager)
        return false;

    alertManager->createAndShowAlertWithButtons (
        "WARNING",
        juce::String (static_cast<int> (library->skippedPatchFiles.size()))
            + " legacy patches/banks detected.\n Would you like to convert them to be compatible with this instrument?\n(These will "
              "be saved into your default save location).",
        [safeThis = juce::Component::SafePointer<PatchLibrary> (this)] (gui::AlertWithButtons*, juce::TextButton* button)
        {
            if (safeThis == nullptr || button == nullptr || button->getButtonText() != "Yes")
                return;
            // There is no older format to convert: the conversion only rebuilds the columns.
            safeThis->alertManager->createAndShowAlertWithThread (
                "CONVERTING...", [] (gui::AlertWithThread*) {},
                [safeThis]
                {
                    if (safeThis == nullptr)
                        return;
                    safeThis->rebuildListsFromLibrary();
                    safeThis->launchInvalidPatchesDialogue();
                });
        },
        { "Yes", "No" });
    return true;
}

// Twelve invalid files give eleven names followed by "..."; exactly eleven give the names alone.
juce::String PatchLibrary::makeInvalidNamesText (const std::vector<juce::File>& invalid)
{
    juce::String text;
    for (size_t i = 0; i < invalid.size() && i < static_cast<size_t> (maximumNamedFiles); ++i)
        text << invalid[i].getFileNameWithoutExtension() << ", ";
    if (invalid.size() > static_cast<size_t> (maximumNamedFiles))
        text << "...";
    return text;
}

juce::String PatchLibrary::makeDuplicateNamesText (const std::vector<juce::File>& invalid,
                                                   const std::vector<juce::File>& duplicates)
{
    // Invalid files use up part of the shared budget of eleven. With 4 of them, the ellipsis falls
    // at the 8th duplicate, after 7 names. More than eleven invalid files count as 0, so the
    // duplicates then get the full budget.
    const auto namedInvalid = invalid.size() > static_cast<size_t> (maximumNamedFiles) ? 0 : static_cast<int> (invalid.size());
    juce::String text;
    for (size_t i = 0; i < duplicates.size(); ++i)
    {
        if (static_cast<int> (i) + 1 == maximumNamedFiles + 1 - namedInvalid)
        {
            text << "...";
            break;
        }
        text << duplicates[i].getFileNameWithoutExtension() << ", ";
    }
    return text;
}

void PatchLibrary::launchInvalidPatchesDialogue()
{
    if (! alertManager)
        return;

    const auto& invalid = library->invalidPatchFiles;
    const auto& duplicates = library->duplicatePatchFiles;

    // The two alerts are independent: duplicates are only reported, while invalid files come with
    // a question, and both can be raised by one scan.
    if (! duplicates.empty())
        alertManager->createAndShowAlertWithButtons (
            "WARNING",
            juce::String (static_cast<int> (duplicates.size()))
                + " patch(es) with identical Name and Collection detected.\nOnly one version of these patches will be available. "
                  "Consider renaming the patches or saving them into unique collections.\n\n"
                + makeDuplicateNamesText (invalid, duplicates),
            nullptr, { "Close" });

    if (! invalid.empty())
        alertManager->createAndShowAlertWithButtons (
            "WARNING",
            juce::String (static_cast<int> (invalid.size()))
                + " invalid patch(es) detected.\nWould you like to move these files to trash?\n\n"
                + makeInvalidNamesText (invalid),
            [safeThis = juce::Component::SafePointer<PatchLibrary> (this)] (gui::AlertWithButtons*, juce::TextButton* button)
            {
                if (safeThis != nullptr && button != nullptr && button->getButtonText() == "Yes")
                    safeThis->moveInvalidFilesToTrash();
            },
            { "Yes", "No" });
}

void PatchLibrary::moveInvalidFilesToTrash()
{
    // Failures are collected so that one alert can name them together, and one file that cannot be
    // moved does not stop the rest.
    juce::StringArray unmoved;
    for (const auto& file : library->invalidPatchFiles)
        if (! getPlatformServices().moveToTrash (file))
            unmoved.add (file.getFileName());

    if (! unmoved.isEmpty())
        PatchLibrary_List::showTrashError (alertManager, unmoved);
}

//======================================================================================================
void PatchLibrary::setProgramChangeView (bool shouldShow)
{
    // The flag and the column count are set before resized, which divides the width by that count
    // and places the sixth column only when the flag is set.
    showProgChange = shouldShow;
    patchList.programChangeView = shouldShow;
    programChangeList.programChangeView = shouldShow;
    programChangeHeader.setVisible (shouldShow);
    programChangeList.setVisible (shouldShow);
    clearSlotsButton.setVisible (shouldShow);
    columnCount = shouldShow ? 6.0f : 5.0f;
    perInstanceState->setProperty (ids::ShowProgramChangeID, shouldShow, nullptr);
    resized();
    patchList.updateContent();
    patchList.repaint();
}

void PatchLibrary::paint (juce::Graphics& g)
{
    auto& lookAndFeel = getLookAndFeel();
    g.fillAll (lookAndFeel.isColourSpecified (juce::ResizableWindow::backgroundColourId)
                   ? lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId)
                   : juce::Colours::black);
}

void PatchLibrary::WhiteBorder::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    // The line is centred on its coordinate, so at a width of 100 it is drawn at 98 and covers 97
    // to 99.
    const auto x = static_cast<float> (getWidth()) - borderThickness;
    g.drawLine (x, 0.0f, x, static_cast<float> (getHeight()), borderThickness);
}

void PatchLibrary::resized()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto n = columnCount;
    // Casting to int rounds the widths down, so the columns may end a few pixels short of the
    // right edge but do not overrun it.
    const auto colW = static_cast<int> ((1.0f / n - filterColumnNarrowing) * w);
    const auto patchW = static_cast<int> ((1.0f / n + patchColumnWidening) * w);
    const auto programW = static_cast<int> ((1.0f / n) * w);
    const auto headerH = static_cast<int> (juce::jmin (h, headerFraction * h));
    const auto listH = juce::jmax (0, getHeight() - headerH);

    auto x = 0;
    // Places one column at x and moves x on, so the order of the calls is the order on screen. The
    // width is limited to what remains, and the returned header area serves to position the
    // buttons.
    auto place = [this, &x, headerH, listH] (ListHeader& header, juce::Component& list, int width)
    {
        width = juce::jlimit (0, juce::jmax (0, getWidth() - x), width);
        header.setBounds (x, 0, width, headerH);
        list.setBounds (x, headerH, width, listH);
        x += width;
        return juce::Rectangle<int> (header.getX(), 0, width, headerH);
    };

    const auto collectionSlot = place (collectionHeader, collectionList, colW);
    place (categoryHeader, categoryList, colW);
    const auto typeSlot = place (typeHeader, typeList, colW);
    const auto timbreSlot = place (timbreHeader, timbreList, colW);
    const auto patchSlot = place (patchHeader, patchList, patchW);
    if (showProgChange)
        place (programChangeHeader, programChangeList, programW);

    whiteBorder.setBounds (timbreList.getBounds());

    // At a height of 500 the header is 50 high, the margins are 15 each and the controls get the
    // remaining 20.
    const auto margin = static_cast<int> (headerControlMargin * h);
    const auto controlH = juce::jmax (0, headerH - 2 * margin);
    // A header is divided into thirds with a twelfth of the column free on either side of a
    // control. A column of 180 gives thirds of 60 and controls 30 wide; index 2 starts 135 from
    // the column's left edge.
    const auto third = static_cast<int> (static_cast<float> (colW) / 3.0f);
    const auto side = static_cast<int> (static_cast<float> (colW) / 12.0f);
    auto inThird = [margin, controlH, third, side] (juce::Component& control, juce::Rectangle<int> slot, int index)
    { control.setBounds (slot.getX() + index * third + side, margin, juce::jmax (0, third - 2 * side), controlH); };

    inThird (collectionMenuButton, collectionSlot, 0);
    inThird (refreshButton, collectionSlot, 2);
    inThird (typeToggle, typeSlot, 2);
    inThird (timbreToggle, timbreSlot, 2);

    // The sort button uses the last fifth of the patch header: at a width of 200 it is 20 wide and
    // starts 30 before the right edge.
    const auto fifth = static_cast<int> (static_cast<float> (patchSlot.getWidth()) / 5.0f);
    const auto patchSide = static_cast<int> (static_cast<float> (patchSlot.getWidth()) / 20.0f);
    sortButton.setBounds (patchSlot.getRight() - fifth + patchSide, margin, juce::jmax (0, fifth - 2 * patchSide), controlH);
    // Aligned to the panel's right edge, over the program change column, but sized from the patch
    // column's fifth.
    if (showProgChange)
        clearSlotsButton.setBounds (getWidth() - fifth, margin, fifth, controlH);
}
} // namespace kelvra::vorn
