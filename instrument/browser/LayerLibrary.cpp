/*
 * Runs the layer library panel: filter columns narrow the layer metadata, and the list beside them
 * shows what remains, loading a row into the edited layer when it is selected.
 * populatePatchListbox copies the filtered entries into listTree, sorts them and has
 * syncSelectedRowToCurrentPatch select the edited layer's source. suppressLoad separates that
 * selection, which must load nothing, from clicks and steps, which reach selectLayer through
 * selectedRowsChanged. A source that lies in the current patch but not in the library gets a
 * temporary row, held in temporaryRows as well as in the list.
 */
#include "LayerLibrary.h"

#include <constants/Colours.h>
#include <constants/SkinCatalogue.h>
#include <gui/utils/Assets.h>

#include <KV_Shared_Lib/vorn/views/KV_VORN_LookAndFeel.h>

namespace torvane::components
{
namespace
{
    namespace vornIds = kelvra::vorn::Identifiers;
    using Ids = LibraryManager::Identifiers;
    using Sorter = kelvra::vorn::ListboxSorter;

    const juce::Identifier sortTypeKey { "id" };
    const juce::Identifier selectionRecordKey { "state" };
    constexpr int otherLayerOf (int layer)
    {
        return layer == 1 ? 2 : 1;
    }

    // A node without the property gives 0, so it can't match layer 1 or 2.
    int layerIdOf (const juce::ValueTree& node)
    {
        return static_cast<int> (node.getProperty (Ids::layerId, 0));
    }

    /** The base order, ties broken by layer number in the given direction. */
    template <typename Base>
    int compareThenById (const juce::ValueTree& first, const juce::ValueTree& second, int direction)
    {
        // The layer number counts only when the base order calls both rows equal. With direction
        // 1, layer 1 against layer 2 gives -1 and comes first; with direction -1 it gives 1 and
        // comes second.
        if (const auto result = Base::compareElements (first, second); result != 0)
            return result;
        return direction * (layerIdOf (first) - layerIdOf (second));
    }

    // Returns null when the asset is empty or unreadable. The colour is applied later, in
    // lookAndFeelChanged.
    std::unique_ptr<juce::Drawable> loadIcon (const char* path)
    {
        const auto data = utils::assets::readData (path);
        return data.isEmpty() ? nullptr : juce::Drawable::createFromImageData (data.getData(), data.getSize());
    }

    // The mark keeps one source id per layer, so layer must be 1 or 2 to index the array. Missing
    // or non-numeric text reads as 0, which ensureTemporarySelfLayerRow treats as no source.
    int sourceIdOfMark (const juce::ValueTree& marked, int layer)
    {
        return marked[Ids::selectedPatchLayerId[static_cast<size_t> (layer) - 1]].toString().getIntValue();
    }

    constexpr float rowStripeFraction = 0.025f;
    constexpr float rowBrightening = 0.75f;
    constexpr juce::uint8 currentOutlineAlpha = 0x66;
    constexpr float currentOutlineThickness = 2.0f;
    constexpr int iconInset = 8;
    constexpr int iconShrink = 14;
    constexpr float textLeftFraction = 0.015f;
    constexpr float textWidthFraction = 0.87f;
    constexpr int captionGap = 8;
} // namespace

//======================================================================================================
void SearchBar::resized()
{
    // The base layout goes first because the clear button's bounds are then replaced. At 200 by
    // 50, m is 10 and n is 30, so the button is 35 wide and spans x 165 to 200 and y 10 to 40.
    kelvra::vorn::TextBar::resized();

    const auto w = getWidth();
    const auto h = getHeight();
    const auto m = juce::roundToInt (0.2f * static_cast<float> (h));
    const auto n = juce::roundToInt (0.15f * static_cast<float> (w));
    const auto buttonWidth = juce::jmin (w, static_cast<int> (static_cast<float> (n) + 0.5f * static_cast<float> (m)));
    clearButton.setBounds (w - buttonWidth, m, buttonWidth, juce::jmax (h - 2 * m, 0));
}

LayerLibraryListHeader::LayerLibraryListHeader() : kelvra::vorn::ListHeader ("Layer")
{
    layerSearchBar.optionsButton.setVisible (false);
    addAndMakeVisible (layerSearchBar);
    layerSearchBar.placeholderText = " Search...";
    layerSearchBar.setJustification (juce::Justification::centredLeft);
}

int LayerLibraryListHeader::getTitleEnd() const
{
    // The base header draws the caption behind three spaces when a search bar sits beside it.
    const auto caption = "   " + title;
    return getTitleArea().getX() + static_cast<int> (std::ceil (getTitleFont().getStringWidthFloat (caption))) + captionGap;
}

void LayerLibraryListHeader::lookAndFeelApplied()
{
    // The caption's font comes with the browser's look and feel, and the search bar makes room for it.
    resized();
}

void LayerLibraryListHeader::resized()
{
    if (! hasSearchBar)
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    const auto margin = juce::roundToInt (0.25f * static_cast<float> (w));
    const auto y = juce::roundToInt (0.2f * static_cast<float> (h));
    // The search bar keeps its width but starts after the caption, so "Layer" keeps the other columns'
    // font size.
    const auto x = juce::jlimit (0, w, juce::jmax (margin, getTitleEnd()));
    // At width 400 the margin is 100. A caption ending at 120 gives x 120 and a full width of 200;
    // one ending at 250 leaves only 150, so the bar shrinks rather than running past the edge.
    const auto searchWidth = juce::jmin (w - 2 * margin, w - x);
    layerSearchBar.setBounds (x, y, juce::jmax (0, searchWidth), juce::jmax (0, h - 2 * y));
}

//======================================================================================================
int LayerLibraryList::LayerAtoZ::compareElements (const juce::ValueTree& first, const juce::ValueTree& second)
{
    return compareThenById<Sorter::AtoZ> (first, second, 1);
}

int LayerLibraryList::LayerZtoA::compareElements (const juce::ValueTree& first, const juce::ValueTree& second)
{
    // Ties are reversed as well, so layer 2 comes before layer 1 here.
    return compareThenById<Sorter::ZtoA> (first, second, -1);
}

int LayerLibraryList::LayerFavSort::compareElements (const juce::ValueTree& first, const juce::ValueTree& second)
{
    return compareThenById<Sorter::Fav> (first, second, 1);
}

int LayerLibraryList::LayerAlphaSort::compareElements (const juce::ValueTree& first, const juce::ValueTree& second)
{
    return compareThenById<Sorter::Alpha> (first, second, 1);
}

LayerLibraryList::LayerLibraryList (PatchManager& patchManagerToUse,
                                    kelvra::SharedPointerHandle<kelvra::gui::AlertManager> alerts)
    : kelvra::vorn::PatchLibrary_PatchList (LayerLibrary::LayerValueTreeId, selectionState, selectionRecordKey, patchManagerToUse,
                                            &patchManagerToUse.getLibrary(), std::move (alerts)),
      layerPatchManager (patchManagerToUse),
      layerLibrary (patchManagerToUse.getLibrary())
{
    // Layer rows have no menu: neither a right click nor the dots open one.
    popupBuilt = false;
    // Starts in A to Z order, until sortTypeChanged sets another.
    sortOrder = 1;
    random.setSeedRandomly();
    layerIcons[0] = loadIcon (constants::skin::layerASymbolPath);
    layerIcons[1] = loadIcon (constants::skin::layerBSymbolPath);
}

LayerLibraryList::~LayerLibraryList() = default;

int LayerLibraryList::editedLayer() const
{
    return layerPatchManager.getEditedLayer();
}

juce::Drawable* LayerLibraryList::getLayerIcon (int layer) const
{
    return layer == 1 || layer == 2 ? layerIcons[static_cast<size_t> (layer) - 1].get() : nullptr;
}

// A ValueTree is a handle to shared data, so the caller gets the listed row itself, or an invalid
// tree when there is none.
juce::ValueTree LayerLibraryList::getTemporaryRow (int layer) const
{
    return layer == 1 || layer == 2 ? temporaryRows[static_cast<size_t> (layer) - 1] : juce::ValueTree();
}

//======================================================================================================
void LayerLibraryList::sortLayers (int sortType)
{
    // Numbers outside 1 to 4 leave the order as it is. The false lets the sort swap rows that
    // compare equal, so the comparators' tie-break on layer number is what keeps a fixed order
    // between them.
    switch (sortType)
    {
        case 1: listTree.sort (layerAtoZ, nullptr, false); break;
        case 2: listTree.sort (layerZtoA, nullptr, false); break;
        case 3: listTree.sort (layerFavSort, nullptr, false); break;
        case 4: listTree.sort (layerAlphaSort, nullptr, false); break;
        default: break;
    }
}

// Both keys are needed, since two layers of one patch file share the path. An invalid tree means
// no match, which indexOf later turns into -1.
juce::ValueTree LayerLibraryList::findChildByPathAndLayerId (juce::String path, int id) const
{
    for (const auto& row : listTree)
        if (row[Ids::layerPathId].toString() == path && layerIdOf (row) == id)
            return row;
    return {};
}

bool LayerLibraryList::removeTemporaryLayerRow (int layer)
{
    if (layer != 1 && layer != 2)
        return false;

    auto& row = temporaryRows[static_cast<size_t> (layer) - 1];
    if (! row.isValid())
        return false;

    // Clearing the list may already have detached the row, so it is removed only while it is still
    // a child. The result is true either way, because the held row is gone.
    if (row.getParent() == listTree)
        listTree.removeChild (row, nullptr);
    row = {};
    return true;
}

// Makes the layer's temporary row agree with its marked source and returns whether a row was added
// or dropped. A row is kept or made only when the mark has a path, a source id and a collection,
// the path is the current patch, and neither a regular row nor a non-empty library entry covers
// it. When one of these tests fails, an earlier temporary row is dropped.
bool LayerLibraryList::ensureTemporarySelfLayerRow (const juce::ValueTree& marked, int layer,
                                                    const juce::String& currentPatchPath)
{
    if (layer != 1 && layer != 2)
        return false;

    const auto path = marked[Ids::layerPathId].toString();
    const auto id = sourceIdOfMark (marked, layer);
    if (path.isEmpty() || id < 1)
        return removeTemporaryLayerRow (layer);

    const auto found = findChildByPathAndLayerId (path, id);
    const auto collection = marked[vornIds::collectionID].toString();
    auto& temporary = temporaryRows[static_cast<size_t> (layer) - 1];

    // A source in another patch file gets no temporary row, even when the library doesn't list it.
    if (path != currentPatchPath)
        return removeTemporaryLayerRow (layer);

    // A regular row stands for it already.
    if (found.isValid() && found != temporary)
        return removeTemporaryLayerRow (layer);

    // Listed normally (or filtered out): the layer library has it.
    for (const auto& entry : layerLibrary.layersMetadata)
        if (entry[Ids::layerPathId].toString() == path && layerIdOf (entry) == id
            && ! static_cast<bool> (entry.getProperty (Ids::layerEmptyId, false)))
            return removeTemporaryLayerRow (layer);

    if (collection.isEmpty())
        return removeTemporaryLayerRow (layer);

    // Tree equality compares identity, so this is the row made earlier and the list needs no
    // change.
    if (temporary.isValid() && found == temporary)
        return false;

    // The slot may still hold the row of a previous patch or source.
    removeTemporaryLayerRow (layer);

    auto name = marked[vornIds::ListDataID].toString();
    if (name.isEmpty())
        name = layerPatchManager.getPatchNameFromFile (path);

    // The row carries the properties that painting, lookup and loading read from ordinary rows. It
    // names itself as its source, and its category comes from the layer as it is now, not from the
    // mark.
    juce::ValueTree row (Ids::layerLibraryListItem);
    row.setProperty (vornIds::ListDataID, name, nullptr)
        .setProperty (Ids::layerPathId, path, nullptr)
        .setProperty (Ids::layerId, id, nullptr)
        .setProperty (Ids::layerCategoryId, layerPatchManager.getCurrentLayer (layer)[Ids::layerCategoryId].toString(), nullptr)
        .setProperty (vornIds::collectionID, collection, nullptr)
        .setProperty (Ids::layerFavouriteId, 0, nullptr)
        .setProperty (Ids::sourceLayerPath, path, nullptr)
        .setProperty (Ids::sourceLayerId, id, nullptr);
    // Stored before the nested sync below, which calls this method again: that call finds the
    // listed row equal to the stored one and returns false, so the recursion ends after one level.
    temporary = row;
    listTree.appendChild (row, nullptr);
    sortLayers (sortOrder);
    syncSelectedRowToCurrentPatch();
    return true;
}

// Lines up the temporary rows, the selection and currentRowFlag with the edited layer's source. It
// has to run after each change to the rows or their order, because the list box keeps its
// selection by row index.
void LayerLibraryList::syncSelectedRowToCurrentPatch()
{
    // A selection made here only shows the source: it loads nothing.
    const juce::ScopedValueSetter<bool> noLoad (suppressLoad, true);

    const auto currentPath = layerPatchManager.getCurrentPatchFile().getFullPathName();
    const auto layer = editedLayer();
    if (layer != 1 && layer != 2)
        return;

    auto changed = false;
    if (currentPath.isEmpty())
    {
        changed = removeTemporaryLayerRow (1);
        // The call stands before the ||, so the second row is removed even when the first removal
        // already returned true.
        changed = removeTemporaryLayerRow (2) || changed;
    }
    else
    {
        const auto marked = layerLibrary.findSelectedPatch (layer);
        changed = marked.isValid() ? ensureTemporarySelfLayerRow (marked, layer, currentPath) : removeTemporaryLayerRow (layer);
        // Only the edited layer may have a temporary row, so switching layers drops the other
        // one's.
        changed = removeTemporaryLayerRow (otherLayerOf (layer)) || changed;
    }

    if (changed)
    {
        // The list box must take in the new row count before a row is selected below, or an added
        // last row would be out of its range.
        updateContent();
        repaint();
    }

    const auto marked = layerLibrary.findSelectedPatch (layer);
    if (! marked.isValid())
    {
        // Without a source no row may be drawn as current, so the flag goes off along with the
        // selection.
        deselectAllRows();
        currentRowFlag = false;
        return;
    }

    const auto row =
        listTree.indexOf (findChildByPathAndLayerId (marked[Ids::layerPathId].toString(), sourceIdOfMark (marked, layer)));
    // A source hidden by the filters or the search gives -1. Nothing is selected then, but
    // currentRowFlag still goes on, unlike the case without a source.
    if (row < 0)
    {
        deselectAllRows();
    }
    else
    {
        // A row that is already the only one selected is left alone. selectRow is told not to
        // scroll, as the call after it does that in both cases.
        if (! isRowSelected (row) || getNumSelectedRows() != 1)
            selectRow (row, true, true);
        scrollToEnsureRowIsOnscreen (row);
    }
    currentRowFlag = true;
}

//======================================================================================================
void LayerLibraryList::selectedRowsChanged (int lastRowSelected)
{
    // Returns before anything is stored or loaded, so a sync can't reload the layer it is only
    // showing.
    if (suppressLoad)
        return;

    // The old current row no longer applies; the next sync turns the flag on again once it finds a
    // source.
    currentRowFlag = false;
    writeToPerInstanceState();

    const auto row = listTree.getChild (lastRowSelected);
    // Deselecting can report -1, which must not load anything. The layer comes from editedLayer()
    // at this moment, so the caller has to switch layers before selecting.
    if (lastRowSelected >= 0 && row.isValid())
        layerLibrary.selectLayer (editedLayer(), row[Ids::layerPathId].toString(), layerIdOf (row), true);
}

void LayerLibraryList::step (int direction)
{
    // Steps start from the edited layer's source, not from a selection left by the other layer.
    syncSelectedRowToCurrentPatch();
    const auto numRows = getNumRows();
    if (numRows == 0)
        return;

    // The last selected row can be stale after a deselection, hence the isRowSelected test below.
    // Adding numRows keeps the modulo from going negative: with 5 rows, stepping back from row 0
    // gives (0 - 1 + 5) % 5 = 4, and forward from row 4 gives 5 + 5 = 10, then 0.
    const auto current = getLastRowSelected();
    // Without a selection, next starts at the first row and previous at the last.
    const auto target =
        current >= 0 && isRowSelected (current) ? (current + direction + numRows) % numRows : (direction > 0 ? 0 : numRows - 1);
    // Runs outside suppressLoad, so the new selection loads its layer.
    selectRow (target, true, true);
}

// The argument is ignored, here and in selectNext; both wrap around at the ends.
void LayerLibraryList::selectPrev (bool)
{
    step (-1);
}

void LayerLibraryList::selectNext (bool)
{
    step (1);
}

void LayerLibraryList::selectRandom()
{
    const auto numRows = getNumRows();
    // With a single, selected row the loop below would never end. From two rows on it draws again
    // until it hits an unselected one, so the choice differs from the current row.
    if (numRows < 2)
        return;

    auto row = random.nextInt (numRows);
    while (isRowSelected (row))
        row = random.nextInt (numRows);
    selectRow (row, true, true);
}

// Only passes the gesture on; loading belongs to the selection change.
void LayerLibraryList::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    if (onPatchDoubleClicked)
        onPatchDoubleClicked();
}

//======================================================================================================
void LayerLibraryList::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    const auto row = listTree.getChild (rowNumber);
    if (! row.isValid())
        return;

    const auto id = layerIdOf (row);
    const auto layer = editedLayer();
    // The path and the source id must both match, or both layers of one patch would be drawn as
    // current.
    const auto isCurrent = currentRowFlag
        && row[Ids::layerPathId].toString() == layerPatchManager.getCurrentLayerPatchPath (layer)
        && id == static_cast<int> (layerPatchManager.getCurrentLayer (layer)[Ids::sourceLayerId]);

    auto background = juce::Colours::black;
    if (browserLookAndFeel != nullptr)
        background =
            rowNumber % 2 != 0 ? browserLookAndFeel->getDarkBackgroundColour() : browserLookAndFeel->getBackgroundColour();
    if (isCurrent || rowIsSelected)
        background = background.brighter (rowBrightening);
    g.setColour (background);
    // Reaches one pixel past the row on every side, so no gap shows between neighbours.
    g.fillRect (-1, -1, width + 2, height + 2);

    // At width 400 the stripe is 402 * 0.025, cut to 10 pixels, and covers x 391 to 401, the right
    // end of the overlapping background.
    const auto stripe = juce::jmin (width + 2, static_cast<int> (static_cast<float> (width + 2) * rowStripeFraction));
    g.setColour (findColour (juce::ScrollBar::backgroundColourId));
    g.fillRect (width - stripe + 1, -1, stripe, height + 2);

    // The outline tells the loaded row from the selected one when they differ, since both get the
    // brighter background.
    if (isCurrent && ! rowIsSelected)
    {
        const auto accent = browserLookAndFeel != nullptr ? browserLookAndFeel->getMainAccentColour() : juce::Colours::orange;
        g.setColour (accent.withAlpha (currentOutlineAlpha));
        g.drawRect (
            juce::Rectangle<float> (-1.0f, -1.0f, static_cast<float> (width + 2 - stripe), static_cast<float> (height + 2)),
            currentOutlineThickness);
    }

    // An id other than 1 is drawn with the second layer's icon.
    if (auto* icon = getLayerIcon (id == 1 ? 1 : 2))
    {
        // A row 40 high gives an icon of 26 pixels starting 8 down; rows of 14 or less give zero,
        // not a negative size.
        const auto side = static_cast<float> (juce::jmax (height, iconShrink) - iconShrink);
        icon->drawWithin (g, { static_cast<float> (iconInset), static_cast<float> (iconInset), side, side },
                          juce::RectanglePlacement::fillDestination, 1.0f);
    }

    g.setColour (isCurrent ? lookandfeel::colours::LightGrey : findColour (juce::ListBox::textColourId));
    if (browserLookAndFeel != nullptr)
        g.setFont (browserLookAndFeel->getRegularFont());
    // At 400 by 40 the text starts at 6 + 42 = 48, clear of the icon's square, and is 348 - 42 =
    // 306 wide, so it ends at 354.
    const auto x = juce::roundToInt (textLeftFraction * static_cast<float> (width)) + height + 2;
    g.drawText (row[vornIds::ListDataID].toString(), x, 0,
                juce::roundToInt (textWidthFraction * static_cast<float> (width)) - (height + 2), height,
                juce::Justification::centredLeft, true);
}

// The list box hands over the existing component and owns the one returned, so each path must
// reuse or delete it.
juce::Component* LayerLibraryList::refreshComponentForRow (int rowNumber, bool, juce::Component* existing)
{
    if (rowNumber < 0 || rowNumber >= getNumRows())
    {
        delete existing;
        return nullptr;
    }

    // The cast also fails for null, and deleting null below is harmless, so a first request and a
    // foreign component both end in a new row.
    if (auto* row = dynamic_cast<LayerLibraryListRow*> (existing))
    {
        row->update (rowNumber);
        return row;
    }

    delete existing;
    return new LayerLibraryListRow (*this, rowNumber);
}

void LayerLibraryList::lookAndFeelChanged()
{
    kelvra::vorn::PatchLibrary_PatchList::lookAndFeelChanged();
    // Without a specified text colour, black is replaced by black, which leaves the icons open to
    // colouring by a later look and feel.
    const auto colour = getLookAndFeel().isColourSpecified (juce::ListBox::textColourId)
        ? getLookAndFeel().findColour (juce::ListBox::textColourId)
        : juce::Colours::black;
    for (auto& icon : layerIcons)
        if (icon != nullptr)
            icon->replaceColour (juce::Colours::black, colour);
}

//======================================================================================================
LayerLibraryListRow::LayerLibraryListRow (LayerLibraryList& ownerList, int row)
    : kelvra::vorn::PatchLibrary_Patch_ListRowComponent (ownerList, row)
{
    removeChildComponent (&menuDots);
    heart.onClick = [this]
    {
        // The change is written to the row's node. For rows in listTree,
        // LayerLibrary::valueTreePropertyChanged picks it up from there.
        if (rowNode.isValid())
            rowNode.setProperty (Ids::layerFavouriteId, heart.getToggleState() ? "1" : "0", nullptr);
    };
}

void LayerLibraryListRow::positionIcons()
{
    const auto w = getWidth();
    const auto h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    const auto m = juce::roundToInt (0.1f * static_cast<float> (h));
    const auto iconHeight = juce::jmax (h - 2 * m, 0);
    const auto iconWidth = juce::roundToInt (0.075f * static_cast<float> (w));
    // Places the icons from right to left, with x as the free right edge. At 400 by 40 it starts
    // at 384, the heart takes 354 to 384 and the alpha mark 324 to 354. The minimums keep x from
    // going below zero in narrow rows.
    auto x = w - juce::jmin (w, juce::roundToInt (0.04f * static_cast<float> (w)));

    const auto heartWidth = juce::jmin (iconWidth, x);
    heart.setBounds (x - heartWidth, m, heartWidth, iconHeight);
    x -= heartWidth;
    const auto alphaWidth = juce::jmin (iconWidth, x);
    alphaMark.setBounds (x - alphaWidth, m, alphaWidth, iconHeight);
}

//======================================================================================================
namespace
{
    kelvra::vorn::LibraryStateKeys layerStateKeys()
    {
        return { LayerLibrary::SearchBarTextId, LayerLibrary::CollectionListboxId, LayerLibrary::CategoryListboxId,
                 LayerLibrary::TypeListboxId, LayerLibrary::TimbreListboxId };
    }

    PatchManager& instrumentManager (kelvra::vorn::PatchManager& manager)
    {
        // Casting a reference throws std::bad_cast for any other kind of manager, so this panel
        // can only be built with the instrument's own.
        return dynamic_cast<PatchManager&> (manager);
    }
} // namespace

LayerLibrary::LayerLibrary (juce::Array<juce::File>& directories, kelvra::vorn::PatchManager& manager,
                            std::shared_ptr<juce::ValueTree>& perInstanceStateToUse,
                            kelvra::SharedPointerHandle<kelvra::gui::AlertManager> alerts)
    : kelvra::vorn::PatchLibrary (directories, manager, perInstanceStateToUse, alerts, layerStateKeys()),
      layerList (instrumentManager (manager), alerts),
      layerLibraryManager (instrumentManager (manager).getLibrary())
{
    // The base panel's own search field is out of view: only the layer search reaches the panel.
    patchHeader.searchBar.removeListener (this);
    layerHeader.layerSearchBar.addListener (this);
    // Lets property changes in the rows, such as a clicked heart, reach valueTreePropertyChanged.
    layerList.listTree.addListener (this);

    // These are hidden, not removed: refreshListboxes still updates several of them, and the type
    // and timbre results stay in the filter chain.
    for (auto* hidden : std::initializer_list<juce::Component*> {
             &typeHeader, &timbreHeader, &patchHeader, &typeList, &timbreList, &patchList, &typeToggle, &timbreToggle,
             &refreshButton, &collectionMenuButton, &programChangeHeader, &programChangeList, &clearSlotsButton })
        hidden->setVisible (false);

    // Collections are exported, renamed and deleted from the main browser only.
    collectionList.popupBuilt = false;

    layerHeader.hasSearchBar = true;
    if (const auto stored = (*perInstanceState)[stateKeys.searchText].toString(); stored != layerHeader.layerSearchBar.getText())
        layerHeader.layerSearchBar.setText (stored, true);
    addAndMakeVisible (layerHeader);
    layerList.columnPosition = 1;
    addAndMakeVisible (layerList);

    // The order counts: the sort button is raised above the header added before, and the popup is
    // filled before the listeners are connected, as sortTypeChanged ticks one of its entries.
    initialiseSortPopup();
    connectValueTreeListeners();
    initialise();
    resized();
}

LayerLibrary::~LayerLibrary()
{
    // Both senders are members and outlive this body, so the listeners come off while they still
    // exist.
    layerHeader.layerSearchBar.removeListener (this);
    layerList.listTree.removeListener (this);
}

juce::ValueTree* LayerLibrary::getState()
{
    return &layerLibraryManager.layersMetadata;
}

// Listed in filter order. The last result, by timbre, is what populatePatchListbox shows.
std::array<juce::ValueTree*, 4> LayerLibrary::getFilterResults()
{
    return { &collectionFiltered, &categoryFiltered, &typeFiltered, &timbreFiltered };
}

void LayerLibrary::initialiseSortPopup()
{
    sortPopup.clear();
    addSortOrders (
        [this] (int id)
        {
            // Choosing an order only writes it to the per-user state. perUserListener sees the
            // change and calls sortTypeChanged, so the list and the tick follow the stored value.
            // Without a sort node the choice does nothing.
            auto sortState = perUserState.getChildWithName (Ids::layerSortStateId);
            if (sortState.isValid())
                sortState.setProperty (sortTypeKey, id, nullptr);
        });
    // The button lies over the right end of the layer header and would otherwise be covered by it.
    sortButton.toFront (false);
}

void LayerLibrary::connectValueTreeListeners()
{
    perUserListener.onPropertyChanged = [this] (juce::ValueTree& tree, const juce::Identifier& property)
    {
        // Whichever property changed is read as the sort type, so the sort node must hold nothing
        // else.
        if (tree.hasType (Ids::layerSortStateId))
            sortTypeChanged (static_cast<int> (tree[property]));
    };
    perUserListener.sendInitialUpdate();
}

//======================================================================================================
void LayerLibrary::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // At 800 by 460 the header row is 70 high, with columns of 200, 240 and 360; the lists get the
    // 390 below. Extra width goes to the layer column, as the other two are capped.
    const auto c = juce::jmin (w, 200);
    const auto r = juce::jmin (h, 70);
    const auto k = juce::jmin (w - c, 240);

    collectionHeader.setBounds (0, 0, c, r);
    categoryHeader.setBounds (c, 0, k, r);
    layerHeader.setBounds (c + k, 0, juce::jmin (w - c - k, w - 440), r);

    // The lists take their widths from the headers just placed, which keeps the columns aligned.
    const auto a = juce::jmin (w, collectionHeader.getWidth());
    const auto b = juce::jmin (w - a, categoryHeader.getWidth());
    collectionList.setBounds (0, r, a, h - r);
    categoryList.setBounds (a, r, b, h - r);
    layerList.setBounds (a + b, r, juce::jmin (w - a - b, layerHeader.getWidth()), h - r);
    whiteBorder.setBounds (categoryList.getBounds());
    sortButton.setBounds (w - 44, 8, 36, 53);
}

void LayerLibrary::refreshListboxes()
{
    layerList.update();
    for (auto* list : { &collectionList, &categoryList, &typeList, &timbreList })
        list->update();
    patchList.update();
}

void LayerLibrary::updateListboxData()
{
    // The old rows go first, so the list shows none of them while the metadata columns are
    // rebuilt.
    layerList.listTree.removeAllChildren (nullptr);
    layerList.update();

    categoryValues.clear();
    typeValues.clear();
    timbreValues.clear();
    kelvra::vorn::PatchLibrary::updateListboxData();

    // The filter results still hold copies of the entries from before the rebuild, a renamed collection's
    // old name among them, and listing the categories would bring that name back as a collection row. The
    // columns start again from the whole library, as the "ALL" row selected below shows it.
    for (auto* filtered : getFilterResults())
        filtered->copyPropertiesAndChildrenFrom (*getState(), nullptr);

    // Collected again after the base rebuild, from the layers' own category property, with empty
    // values skipped and duplicates listed once.
    categoryValues.clear();
    for (const auto& entry : *getState())
        if (const auto category = entry[Ids::layerCategoryId].toString(); category.isNotEmpty())
            categoryValues.addIfNotAlreadyThere (category);
    categoryList.setDataList (categoryValues);

    // The timbre result was just filled with the whole library, so this lists every non-empty
    // layer that passes the search.
    populatePatchListbox (true);
    collectionList.selectRow (0, true, false);
}

void LayerLibrary::populatePatchListbox (bool useFilterResult)
{
    auto& source = useFilterResult ? timbreFiltered : *getState();
    auto& rows = layerList.listTree;

    // Temporary rows go before the clearing, so temporaryRows holds no detached row; the sync
    // below makes a new one if it is still needed.
    layerList.removeTemporaryLayerRow (1);
    layerList.removeTemporaryLayerRow (2);
    rows.removeAllChildren (nullptr);
    layerList.update();

    // The layer search looks at names only; a leading "~" asks for the whole library.
    const auto needle = searchText.startsWithChar ('~') ? searchText.substring (1) : searchText;
    for (const auto& entry : source)
    {
        // "~bass" is cut to "bass" and matches "Deep Bass". The "~" itself never takes part in the
        // comparison.
        if (isSearching && ! entry[vornIds::ListDataID].toString().containsIgnoreCase (needle))
            continue;
        if (static_cast<bool> (entry.getProperty (Ids::layerEmptyId, false)))
            continue;

        // A tree node can have only one parent, so each entry is copied into a new row instead of
        // being moved out of its source.
        juce::ValueTree row (Ids::layerLibraryListItem);
        row.copyPropertiesFrom (entry, nullptr);
        rows.appendChild (row, nullptr);
    }

    // Sorting comes first because selection goes by index. The first sync may add or drop a
    // temporary row; the second sets the selection again after the list has been updated.
    layerList.sortLayers (layerList.sortOrder);
    layerList.syncSelectedRowToCurrentPatch();
    layerList.update();
    layerList.syncSelectedRowToCurrentPatch();
}

void LayerLibrary::sortTypeChanged (int sortOrder)
{
    // Stored even when it is outside 1 to 4; the rows then keep their present order.
    layerList.sortOrder = sortOrder;
    if (sortOrder >= 1 && sortOrder <= 4)
        layerList.sortLayers (sortOrder);
    // Sorting moves rows under an unchanged selected index, so the source's row has to be selected
    // again.
    layerList.syncSelectedRowToCurrentPatch();
    sortPopup.tickedItemId = sortOrder;
    layerList.update();
}

// This and the next two steer the layer list, as the panel's own patch list is hidden.
void LayerLibrary::prevPatch()
{
    layerList.selectPrev (false);
}

void LayerLibrary::nextPatch()
{
    layerList.selectNext (false);
}

void LayerLibrary::randomPatch()
{
    layerList.selectRandom();
}

void LayerLibrary::patchChanged (kelvra::vorn::PatchManager*)
{
    // A new patch can change the marked source and the need for a temporary row, so the rows are
    // rebuilt, with the column filters kept.
    populatePatchListbox (true);
}

void LayerLibrary::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes in the list's rows are handled apart from those in other trees, which go to the base
    // panel.
    if (tree.getParent() == layerList.listTree)
    {
        listboxVTChanged (tree, property);
        return;
    }
    kelvra::vorn::PatchLibrary::valueTreePropertyChanged (tree, property);
}
} // namespace torvane::components
