/*
 * Shows the patches of the library as rows of a shared value tree and loads the one the user
 * picks. A user's selection stores itself and asks the library to load that row's path; when the
 * library reports a selected node, the list remembers it and moves its highlight to the row with
 * the same path, with loading suppressed so the two directions don't feed each other. Favourites
 * and drag marks live as properties on the row nodes, so the row components can be recycled freely
 * while scrolling. In program change view the row components take the mouse themselves, to mark
 * rows and drag one or several out.
 */
#include "KV_VORN_PatchLibrary_PatchList.h"

#include "KV_VORN_PatchEdits.h"

#include "KV_VORN_Icons.h"
#include "KV_VORN_LookAndFeel.h"
#include "KV_VORN_PlatformServices.h"

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

namespace kelvra::vorn
{
namespace ids = Identifiers;

namespace
{
    // Share of the row width left for the name: a 400 pixel row gives it 300 when the row has the
    // alpha property and 340 when it doesn't.
    constexpr float textWidthWithAlpha = 0.75f;
    constexpr float textWidthWithoutAlpha = 0.85f;
    constexpr float dragImageScale = 0.9f;
    constexpr float dragImageResolution = 2.0f;
    constexpr float dragFontFraction = 0.8f;
    constexpr int minimumIconWidth = 35;
    constexpr float outlineCorner = 8.0f;
    constexpr float outlineThickness = 2.0f;
    constexpr int outlineInset = 3;
} // namespace

PatchLibrary_PatchList::PatchLibrary_PatchList (std::shared_ptr<juce::ValueTree>& perInstanceStateToUse,
                                                PatchManager& patchManagerToUse, MDL_Manager* library,
                                                SharedPointerHandle<gui::AlertManager> alerts)
    : PatchLibrary_PatchList (ids::PatchVT_ID, perInstanceStateToUse, ids::PatchListboxID, patchManagerToUse, library,
                              std::move (alerts))
{
}

PatchLibrary_PatchList::PatchLibrary_PatchList (juce::Identifier treeType,
                                                std::shared_ptr<juce::ValueTree>& perInstanceStateToUse,
                                                juce::Identifier selectionKeyToUse, PatchManager& patchManagerToUse,
                                                MDL_Manager* library, SharedPointerHandle<gui::AlertManager> alerts)
    : PatchLibrary_List (treeType, perInstanceStateToUse, selectionKeyToUse, patchManagerToUse, library, std::move (alerts))
{
    columnPosition = 1;
    // A virtual call made during construction resolves to this class's version, so the patch menu
    // is the one built here.
    initListPopup();
    listTree.addListener (this);
}

PatchLibrary_PatchList::~PatchLibrary_PatchList()
{
    // Detached before anything else, so the list box can't call the row methods overridden here
    // once this part of the object is gone.
    setModel (nullptr);
    listTree.removeListener (this);
    onPatchDoubleClicked = nullptr;
}

//======================================================================================================
void PatchLibrary_PatchList::selectedRowsChanged (int lastRowSelected)
{
    // Set while the highlight is moved to match the loaded patch. Such a change must neither be
    // stored nor load the patch again.
    if (suppressLoad)
        return;

    writeToPerInstanceState();
    // A negative row means that nothing was selected, for instance after a deselection, so there
    // is no patch to load.
    if (lastRowSelected >= 0 && patchLibrary != nullptr)
        patchLibrary->selectPatch (listTree.getChild (lastRowSelected)[ids::pathID].toString(), true);
}

void PatchLibrary_PatchList::nodeSelected (juce::ValueTree& node)
{
    // Nodes reported as no longer selected are ignored, so the last loaded patch stays the
    // reference for highlighting and stepping.
    if (static_cast<bool> (node[ids::selectedID]))
        setLocalMdlNode (node);
}

void PatchLibrary_PatchList::setLocalMdlNode (juce::ValueTree& node)
{
    currentPatchNode = node;
    syncSelectedRowToCurrentPatch();
}

// Matches by path, not by node, and stops at the first hit. If the path isn't listed, for example
// because the rows are narrowed to another collection, the present selection stays as it is.
void PatchLibrary_PatchList::syncSelectedRowToCurrentPatch()
{
    const auto path = currentPatchNode[ids::pathID].toString();
    if (! currentPatchNode.isValid() || path.isEmpty())
        return;

    // selectRow calls selectedRowsChanged before it returns, so the flag has to cover the whole
    // loop. The setter restores the earlier value on every way out.
    const juce::ScopedValueSetter<bool> noLoad (suppressLoad, true);
    for (int row = 0; row < listTree.getNumChildren(); ++row)
    {
        if (listTree.getChild (row)[ids::pathID].toString() != path)
            continue;

        // Reselects only when this row isn't already the single selected one. The first true tells
        // the list not to scroll and the second drops other selections.
        if (getSelectedRow (0) != row || getNumSelectedRows() != 1)
            selectRow (row, true, true);
        // Kept apart from the selection so that a row which was already highlighted, but had been
        // scrolled away, is brought back into view too.
        scrollToEnsureRowIsOnscreen (row);
        return;
    }
}

void PatchLibrary_PatchList::update()
{
    refreshRowHeight();
    updateContent();
    updateContent();
    repaint();
    // Comes after updateContent because the list box ignores a selection beyond the row count it
    // last read.
    syncSelectedRowToCurrentPatch();
}

//======================================================================================================
void PatchLibrary_PatchList::sortTree (juce::ValueTree& tree, int sortType)
{
    // Codes 1 to 4 choose a sorter and other values leave the order alone. The false argument lets
    // rows that compare equal change places.
    switch (sortType)
    {
        case 1: tree.sort (atoZ, nullptr, false); break;
        case 2: tree.sort (ztoA, nullptr, false); break;
        case 3: tree.sort (favSorter, nullptr, false); break;
        case 4: tree.sort (alphaSorter, nullptr, false); break;
        default: break;
    }
}

void PatchLibrary_PatchList::sortPatchData (int sortType)
{
    // Kept so that getSortedMultiDragChildren can put the dragged rows in the order seen on
    // screen.
    sortOrder = sortType;
    sortTree (listTree, sortType);
    // Row components show the rows in their new order.
    updateContent();
    // The list box remembers selected row numbers, not nodes. If sorting moves the loaded patch
    // from row 2 to row 7, the highlight would stay on row 2 without this.
    syncSelectedRowToCurrentPatch();
}

void PatchLibrary_PatchList::setAllMultiDragFalse()
{
    // Each row is a handle to the shared node, so setting the property on the loop's copy changes
    // the list itself.
    for (auto row : listTree)
        row.setProperty (ids::multidragID, false, nullptr);
    // -1 means no anchor. Callers that want one must set it after this call, as mouseDown does.
    multiDragAnchor = -1;
}

int PatchLibrary_PatchList::getNumMultiDragRows() const
{
    int count = 0;
    for (const auto& row : listTree)
        if (static_cast<bool> (row[ids::multidragID]))
            ++count;
    return count;
}

juce::ValueTree PatchLibrary_PatchList::getSortedMultiDragChildren()
{
    juce::ValueTree marked (ids::multidragVT_ID);
    // A node can have just one parent, so copies go into the new tree and the originals stay in
    // the list. Changes made to the result don't reach the library rows.
    for (const auto& row : listTree)
        if (static_cast<bool> (row[ids::multidragID]))
            marked.appendChild (row.createCopy(), nullptr);
    sortTree (marked, sortOrder);
    return marked;
}

PatchLibrary_Patch_ListRowComponent* PatchLibrary_PatchList::getRowComponent (int row) const
{
    // Null for a row that is scrolled out of view, since the list box keeps components just for
    // the rows it shows.
    return dynamic_cast<PatchLibrary_Patch_ListRowComponent*> (getComponentForRowNumber (row));
}

//======================================================================================================
void PatchLibrary_PatchList::loadRow (int row)
{
    // Leaves the highlight alone. That moves in setLocalMdlNode, once the library's node arrives.
    // Rows out of range, such as -1 for no selection, are ignored.
    if (patchLibrary != nullptr && row >= 0 && row < listTree.getNumChildren())
        patchLibrary->selectPatch (listTree.getChild (row)[ids::pathID].toString(), true);
}

// Steps from the loaded patch rather than the highlighted row, so it also works when the two
// differ.
void PatchLibrary_PatchList::loadRelative (int step)
{
    const auto numRows = listTree.getNumChildren();
    if (numRows == 0)
        return;

    const auto path = currentPatchNode[ids::pathID].toString();
    auto current = -1;
    // An empty path skips the search, as it would otherwise match a row that has no path.
    for (int row = 0; row < numRows && path.isNotEmpty(); ++row)
    {
        if (listTree.getChild (row)[ids::pathID].toString() == path)
        {
            current = row;
            break;
        }
    }

    // Past either end, or with the current patch not listed, start again from the first (last) row.
    auto target = current < 0 ? -1 : current + step;
    // With five rows, stepping on from row 4 gives 5 and wraps to 0, and stepping back from row 0
    // gives -1 and wraps to 4.
    if (target < 0 || target >= numRows)
        target = step > 0 ? 0 : numRows - 1;
    loadRow (target);
}

// The extend flag is ignored: one patch is loaded at a time, so there is no range to grow.
void PatchLibrary_PatchList::selectPrev (bool)
{
    loadRelative (-1);
}

void PatchLibrary_PatchList::selectNext (bool)
{
    loadRelative (1);
}

void PatchLibrary_PatchList::selectRandom()
{
    const auto numRows = listTree.getNumChildren();
    // With a single row that is already selected, the loop below could never draw a different one.
    if (numRows < 2)
        return;

    auto row = random.nextInt (numRows);
    while (isRowSelected (row))
        row = random.nextInt (numRows);
    loadRow (row);
}

void PatchLibrary_PatchList::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    if (! onPatchDoubleClicked || programChangeView)
        return;
    // Loads before the callback runs, so whoever handles the double click does so after the load
    // was requested.
    loadRow (getLastRowSelected());
    onPatchDoubleClicked();
}

//======================================================================================================
void PatchLibrary_PatchList::initListPopup()
{
    // listBoxItemClicked opens the menu only once this is set.
    popupBuilt = true;
    popup.addItem ("Delete Patch", [this] { deleteSelectedPatch(); });
    popup.addItem ("Show Patch File", [this] { revealSelectedPatch(); });
    popup.addItem ("Rename Patch", [this] { renameSelectedPatch(); });
}

void PatchLibrary_PatchList::deleteSelectedPatch()
{
    const auto first = getSelectedRow (0);
    if (first < 0 || patchLibrary == nullptr)
        return;

    const auto path = listTree.getChild (first)[ids::pathID].toString();
    // juce::File expects an absolute path, so that is tested first. A protected file ends here
    // with a warning and nothing is removed.
    if (juce::File::isAbsolutePath (path) && patchManager.isProtectedPatchFile (juce::File (path)))
    {
        if (alertManager)
            alertManager->createAndShowAlertWithButtons ("WARNING", PatchEdits::protectedDeleteMessage, nullptr, { "Close" });
        return;
    }

    if (! patchLibrary->removePatch (path, true, true))
        showTrashError (alertManager, { juce::File (path).getFileName() });
}

void PatchLibrary_PatchList::revealSelectedPatch()
{
    // With no selection the row is -1, getChild returns an invalid tree and the path comes out
    // empty, which the next check catches.
    const auto path = listTree.getChild (getSelectedRow (0))[ids::pathID].toString();
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile()
        || platformServices == nullptr)
        return;
    platformServices->reveal (juce::File (path));
}

void PatchLibrary_PatchList::renameSelectedPatch()
{
    if (! alertManager)
        return;

    // The callback runs when a button is pressed, not now, so it looks up the selected row again
    // at that moment and gives up if there is none.
    alertManager->createAndShowAlertWithTextbox (
        "RENAME PATCH", "Enter a new name",
        [this] (gui::AlertWithButtons* alert, juce::TextButton* button)
        {
            if (button == nullptr || button->getButtonText() != "Confirm" || ! onRenamePatch)
                return;

            const auto row = listTree.getChild (getSelectedRow (0));
            if (! row.isValid())
                return;

            auto* textbox = dynamic_cast<gui::AlertWithTextbox*> (alert);
            const auto newName =
                textbox != nullptr && textbox->textEditor != nullptr ? textbox->textEditor->getText() : juce::String();
            // The typed name names the new file in the old folder, however the old file was named. Joined as
            // text, so a name with a slash stays one name and the browser's name check refuses it.
            const auto oldPath = row[ids::pathID].toString();
            const auto folder = juce::File (oldPath).getParentDirectory().getFullPathName();
            const auto extension = patchLibrary != nullptr ? patchLibrary->getPatchFileExtension() : juce::String ("xml");
            // For an old path of /Presets/Bass/Old.xml, the typed name New and the extension xml,
            // the first argument is /Presets/Bass/New.xml and the second is the old path.
            onRenamePatch (folder + "/" + newName + "." + extension, oldPath);
        },
        { "Confirm", "Cancel" });
}

void PatchLibrary_PatchList::listBoxItemClicked (int, const juce::MouseEvent& e)
{
    // The second click of a double click is left out so that it doesn't open the menu. A click
    // with the command key counts as a right click.
    if (e.getNumberOfClicks() < 2 && ! programChangeView && popupBuilt && (e.mods.isRightButtonDown() || e.mods.isCommandDown()))
        showListPopup();
}

bool PatchLibrary_PatchList::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey))
    {
        // Returning false leaves the arrow key unhandled, so a parent component can still use it.
        if (programChangeView)
            return false;
        if (key.isKeyCode (juce::KeyPress::upKey))
            selectPrev (false);
        else
            selectNext (false);
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::leftKey))
    {
        moveFocusToNeighbour (-1);
        return true;
    }
    // This is the last column, so the right arrow is swallowed without moving focus. Other keys
    // are passed on.
    return key.isKeyCode (juce::KeyPress::rightKey);
}

void PatchLibrary_PatchList::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    const auto row = listTree.getChild (rowNumber);
    if (! row.isValid() || browserLookAndFeel == nullptr)
        return;

    if (programChangeView)
    {
        // Drawn with no text and no highlight here, because in this view the row component, which
        // lies on top, passes the name to its own drawing call.
        browserLookAndFeel->drawPatchListboxRow (rowNumber, g, width, height, width, {}, false);
        return;
    }

    // The presence of the property counts, not its value, here and wherever the alpha mark is
    // shown or hidden.
    const auto fraction = row.hasProperty (ids::alphaID) ? textWidthWithAlpha : textWidthWithoutAlpha;
    browserLookAndFeel->drawPatchListboxRow (rowNumber, g, width, height,
                                             juce::roundToInt (static_cast<float> (width) * fraction),
                                             row[ids::ListDataID].toString(), rowIsSelected);
}

// The list box hands over ownership of the existing component: it must be returned or deleted. A
// component of the right type is pointed at its new row, which keeps scrolling cheap.
juce::Component* PatchLibrary_PatchList::refreshComponentForRow (int rowNumber, bool, juce::Component* existing)
{
    if (rowNumber < 0 || rowNumber >= listTree.getNumChildren())
    {
        delete existing;
        return nullptr;
    }

    if (auto* row = dynamic_cast<PatchLibrary_Patch_ListRowComponent*> (existing))
    {
        row->update (rowNumber);
        return row;
    }

    delete existing;
    return new PatchLibrary_Patch_ListRowComponent (*this, rowNumber);
}

void PatchLibrary_PatchList::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Lets through changes to the rows themselves, not to the list node or to anything nested
    // deeper.
    if (tree.getParent() != listTree)
        return;

    auto* component = getRowComponent (listTree.indexOf (tree));
    if (component == nullptr)
        return;

    // Without dontSendNotification the button would run its onClick and write the value back to
    // the tree. Rows out of view need nothing, as update reads both properties when they appear.
    if (property == ids::favID)
        component->heart.setToggleState (static_cast<bool> (tree[ids::favID]), juce::dontSendNotification);
    else if (property == ids::alphaID)
        component->alphaMark.setVisible (tree.hasProperty (ids::alphaID));
}

//======================================================================================================
PatchLibrary_Patch_ListRowComponent::PatchLibrary_Patch_ListRowComponent (PatchLibrary_PatchList& ownerList, int row)
    : owner (ownerList)
{
    const auto& dots = Icons::get()[Icons::menuDots];
    menuDots.setImages (false, false, true, dots, 1.0f, juce::Colours::black, dots, 1.0f, juce::Colours::grey, dots, 1.0f,
                        juce::Colours::black);
    setIconColour (juce::Colours::white);
    applyMouseHandling();

    alphaMark.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (alphaMark);
    addAndMakeVisible (heart);
    // Added hidden; update shows it on the highlighted row only, which is also the row the menu
    // acts on.
    addChildComponent (menuDots);
    heart.setClickingTogglesState (true);

    // The button has already toggled when onClick runs, so its state is the new value. Writing it
    // to the node changes the list's own row.
    heart.onClick = [this]
    {
        if (rowNode.isValid())
            rowNode.setProperty (ids::favID, heart.getToggleState(), nullptr);
    };
    menuDots.onClick = [this] { owner.showListPopup(); };

    update (row);
}

void PatchLibrary_Patch_ListRowComponent::setIconColour (juce::Colour colour)
{
    const auto& icons = Icons::get();
    // An image button draws its third image while pressed and also while toggled on, which is how
    // a favourite gets the filled heart.
    heart.setImages (false, false, true, icons[Icons::heartOutline], 1.0f, colour, icons[Icons::heartOutline], 1.0f,
                     juce::Colours::grey, icons[Icons::heartFilled], 1.0f, colour);
    alphaMark.setImages (false, false, true, icons[Icons::alpha], 1.0f, colour, icons[Icons::alpha], 1.0f, colour,
                         icons[Icons::alpha], 1.0f, colour);
}

// Normally the row lets clicks fall through to the list box, which handles selection, while the
// heart and dots still receive theirs. In program change view the row takes them, so mouseDown and
// mouseDrag run.
void PatchLibrary_Patch_ListRowComponent::applyMouseHandling()
{
    if (owner.programChangeView)
        setInterceptsMouseClicks (true, true);
    else
        setInterceptsMouseClicks (false, true);
}

void PatchLibrary_Patch_ListRowComponent::update (int row)
{
    rowNumber = row;
    rowNode = owner.listTree.getChild (row);
    applyMouseHandling();

    const auto selected = owner.getSelectedRow (0) == rowNumber;
    const auto highlighted = selected && ! owner.programChangeView;
    // Icons are rebuilt only for a row that is highlighted or was selected at the last update. A
    // row that loses its selection passes once more to turn white and hide its dots, then is
    // skipped.
    if (shownAsSelected || highlighted)
    {
        setIconColour (highlighted ? juce::Colours::black : juce::Colours::white);
        menuDots.setVisible (highlighted);
    }

    heart.setToggleState (static_cast<bool> (rowNode[ids::favID]), juce::dontSendNotification);
    alphaMark.setVisible (rowNode.hasProperty (ids::alphaID));
    shownAsSelected = selected;
    resized();
}

void PatchLibrary_Patch_ListRowComponent::resized()
{
    positionIcons();
}

void PatchLibrary_Patch_ListRowComponent::positionIcons()
{
    const auto w = getWidth();
    const auto h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    // For a row of 800 by 40, icons are 60 wide, the right margin is 32 and the vertical inset 4.
    // The dots slot starts at 708, the heart at 648 and the alpha mark at 588.
    const auto iconWidth = juce::jmax (minimumIconWidth, juce::roundToInt (static_cast<float> (w) * 0.075f));
    const auto rightMargin = juce::jmin (w, juce::roundToInt (static_cast<float> (w) * 0.04f));
    const auto verticalInset = juce::roundToInt (static_cast<float> (h) * 0.1f);
    const auto innerHeight = juce::jmax (0, h - 2 * verticalInset);
    const auto dotInset = juce::roundToInt (static_cast<float> (iconWidth) * 0.1f);

    auto right = w - rightMargin;
    // Hands out slots from right to left and shrinks them when space runs out. A row 80 wide has a
    // margin of 3, so the slots are 35, 35 and 7 wide and none goes below zero.
    auto nextSlot = [&right, iconWidth]
    {
        const auto width = juce::jmin (iconWidth, juce::jmax (0, right));
        right -= width;
        return juce::Rectangle<int> (right, 0, width, 0);
    };

    // Reserved even while the dots are hidden, so the heart and alpha mark don't shift when the
    // selection changes.
    const auto dotsSlot = nextSlot();
    menuDots.setBounds (dotsSlot.getX() + dotInset, verticalInset + dotInset, juce::jmax (0, dotsSlot.getWidth() - 2 * dotInset),
                        juce::jmax (0, innerHeight - 2 * dotInset));
    const auto heartSlot = nextSlot();
    heart.setBounds (heartSlot.getX(), verticalInset, heartSlot.getWidth(), innerHeight);
    const auto alphaSlot = nextSlot();
    alphaMark.setBounds (alphaSlot.getX(), verticalInset, alphaSlot.getWidth(), innerHeight);
}

void PatchLibrary_Patch_ListRowComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! rowNode.isValid())
        return;

    auto setMark = [] (juce::ValueTree row, bool marked) { row.setProperty (ids::multidragID, marked, nullptr); };

    if (e.mods.isCommandDown())
    {
        setMark (rowNode, ! static_cast<bool> (rowNode[ids::multidragID]));
    }
    else if (e.mods.isShiftDown())
    {
        // With no marks yet, a shift click marks from the top: clicking row 3 marks rows 0 to 3.
        if (owner.getNumMultiDragRows() == 0)
        {
            owner.setAllMultiDragFalse();
            for (int row = 0; row <= rowNumber; ++row)
                setMark (owner.listTree.getChild (row), true);
        }
        else
        {
            // Works in both directions: with the anchor at 5, a shift click on row 2 marks 2 to 5.
            // Marks outside that range stay.
            const auto anchor = owner.multiDragAnchor < 0 ? rowNumber : owner.multiDragAnchor;
            for (int row = juce::jmin (anchor, rowNumber); row <= juce::jmax (anchor, rowNumber); ++row)
                setMark (owner.listTree.getChild (row), true);
        }
    }
    else if (! static_cast<bool> (rowNode[ids::multidragID]))
    {
        owner.setAllMultiDragFalse();
        setMark (rowNode, true);
    }

    // Set last because setAllMultiDragFalse clears it. Shift clicks move it too, so the next range
    // starts from the row clicked most recently.
    owner.multiDragAnchor = rowNumber;
    // Marks may have changed on other rows, and valueTreePropertyChanged doesn't react to them, so
    // the whole list is redrawn.
    owner.repaint();
}

void PatchLibrary_Patch_ListRowComponent::mouseDrag (const juce::MouseEvent&)
{
    const auto marked = owner.getNumMultiDragRows();
    // Happens when a command click has just unmarked this row while others stay marked: dragging
    // from it then starts nothing.
    if (marked > 0 && ! static_cast<bool> (rowNode[ids::multidragID]))
        return;

    const auto name = rowNode[ids::ListDataID].toString();
    if (marked < 2)
    {
        dragDescription = "ProgramChange";
        startDragFrom (*this, dragDescription, name);
        return;
    }

    dragDescription = "ProgramChangeMulti";
    // With three rows marked the label reads as this row's name followed by " + 2 more".
    startDragFrom (*this, dragDescription, name + " + " + juce::String (marked - 1) + " more");
}

juce::Image PatchLibrary_Patch_ListRowComponent::createDragImage (const juce::String& label, int width, int height)
{
    // An image needs at least one pixel each way. The last argument clears it to transparent, so
    // only the text shows while dragging.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (dragFontFraction * static_cast<float> (height));
    g.drawText (label, 0, 0, width, height, juce::Justification::centredLeft, true);
    return image;
}

bool PatchLibrary_Patch_ListRowComponent::startDragFrom (juce::Component& source, const juce::String& description,
                                                         const juce::String& label)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&source);
    // mouseDrag keeps arriving while the mouse moves, so a drag already under way must not be
    // started again.
    if (container == nullptr || container->isDragAndDropActive())
        return false;

    const auto image = createDragImage (label, source.getWidth(), source.getHeight());
    const auto scaled =
        image.rescaled (juce::jmax (1, juce::roundToInt (dragImageScale * static_cast<float> (source.getWidth()))),
                        juce::jmax (1, juce::roundToInt (dragImageScale * static_cast<float> (source.getHeight()))));
    // A source of 200 by 40 is rescaled to 180 by 36 pixels. At a scale of 2 that is drawn 90 by
    // 18 units large, which keeps it sharp on dense displays.
    container->startDragging (description, &source, juce::ScaledImage (scaled, dragImageResolution), false, nullptr, nullptr);
    return true;
}

void PatchLibrary_Patch_ListRowComponent::paint (juce::Graphics& g)
{
    // Looks the row up by its node rather than the stored number, so the result holds even if the
    // tree was reordered before update ran.
    const auto selected = owner.isRowSelected (owner.listTree.indexOf (rowNode));
    if (owner.browserLookAndFeel != nullptr)
        owner.browserLookAndFeel->drawPatchListboxComponent (g, getWidth(), getHeight(), owner.programChangeView,
                                                             selected && ! owner.programChangeView,
                                                             rowNode[ids::ListDataID].toString(), getLocalBounds());

    if (static_cast<bool> (rowNode[ids::multidragID]) && owner.programChangeView)
    {
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (juce::Rectangle<int> (outlineInset, outlineInset, juce::jmax (0, getWidth() - 2 * outlineInset),
                                                      juce::jmax (0, getHeight() - 2 * outlineInset))
                                    .toFloat(),
                                outlineCorner, outlineThickness);
    }
}
} // namespace kelvra::vorn
