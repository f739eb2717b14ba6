/*
 * Keeps one layer's name, source icon and edited mark in step with the patch manager, and turns
 * clicks into layer selection, browser visibility and list steps. A load arrives in
 * layerPatchChanged, which wraps it in an undoable action whose two directions both end in
 * updateLayerView. A parameter edit arrives in the value-tree callback, which defers the mark to
 * handleAsyncUpdate. loadCounter joins the two paths: a load that lands between an edit's callback
 * and its deferred update cancels the mark.
 */
#include "LayerDisplay.h"

#include "LayerBrowserSlot.h"

#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <constants/SkinCatalogue.h>
#include <gui/helpers/LambdaUndoableAction.h>
#include <gui/utils/Assets.h>

namespace torvane::components
{
namespace
{
    using Ids = LibraryManager::Identifiers;
    const juce::Identifier valueKey { "value" };
    const juce::Identifier idKey { "id" };
    constexpr int iconInset = 8;
    constexpr int labelInset = 4;
    constexpr int editedShift = 3;
    constexpr float fontShare = 0.6f;

    // Gives null for empty data or data that can't be read as a drawable, so callers test the
    // result. Only the black parts take the colour.
    std::unique_ptr<juce::Drawable> loadIcon (const char* path, juce::Colour colour)
    {
        const auto data = utils::assets::readData (path);
        auto icon = data.isEmpty() ? nullptr : juce::Drawable::createFromImageData (data.getData(), data.getSize());
        if (icon != nullptr)
            icon->replaceColour (juce::Colours::black, colour);
        return icon;
    }

    const juce::Identifier& editedKeyOf (int layer)
    {
        return layer == 1 ? InstanceSettings::LayerAEdited : InstanceSettings::LayerBEdited;
    }
} // namespace

LayerDisplay::LayerDisplay (Parameters& params, InstanceSettings& settings, PatchManager& manager, LayerBrowserSlot& browser,
                            Parameters::Enums::Layer layer)
    : displayButton ("layer_display", Button::LayerDisplay),
      arrowUp ("arrow_up", Button::ArrowUp),
      arrowDown ("arrow_down", Button::ArrowDown),
      parameters (params),
      instanceSettings (settings),
      patchManager (manager),
      layerBrowser (browser),
      undoManager (params.hasMainTree() ? params.mainState->undoManager : nullptr),
      ownLayer (static_cast<int> (layer))
{
    const auto iconColour = getLookAndFeel().findColour (juce::ListBox::textColourId);
    iconA = loadIcon (constants::skin::layerASymbolPath, iconColour);
    iconB = loadIcon (constants::skin::layerBSymbolPath, iconColour);

    parameters.activeLayerManager.addLayerListener (this);
    patchManager.addListener (this);
    if (parameters.hasMainTree())
        parameters.mainState->state.addListener (this);

    displayButton.onClick = [this] { toggleBrowser(); };
    arrowUp.onClick = [this] { stepList (-1); };
    arrowDown.onClick = [this] { stepList (1); };

    for (auto* child : std::initializer_list<juce::Component*> { &displayButton, &arrowUp, &arrowDown, &nameLabel })
        addAndMakeVisible (child);
    for (auto* icon : { iconA.get(), iconB.get() })
        if (icon != nullptr)
            addChildComponent (icon);
    setSize (displayButton.getWidth(), displayButton.getHeight());
    // The name and the icons let clicks through to the display's button.
    nameLabel.setInterceptsMouseClicks (false, false);
    for (auto* icon : { iconA.get(), iconB.get() })
        if (icon != nullptr)
            icon->setInterceptsMouseClicks (false, false);

    // Bound without an undo manager, so writing the mark never adds an undo step of its own. A
    // missing property reads as false.
    editedFlag.referTo (instanceSettings.getTree(), editedKeyOf (ownLayer), nullptr, false);

    // Runs while initialised is still false, so a mark already stored in the instance settings is
    // kept instead of being cleared as after a load.
    layerPatchChanged (ownLayer);
    initialised = true;
}

LayerDisplay::~LayerDisplay()
{
    cancelPendingUpdate();
    if (parameters.hasMainTree())
        parameters.mainState->state.removeListener (this);
    patchManager.removeListener (this);
    parameters.activeLayerManager.removeLayerListener (this);
}

int LayerDisplay::getShownIcon() const
{
    if (iconA != nullptr && iconA->isVisible())
        return 1;
    if (iconB != nullptr && iconB->isVisible())
        return 2;
    return 0;
}

//======================================================================================================
void LayerDisplay::makeOwnLayerEdited()
{
    if (auto* selected = parameters.get (parameter::ids::global::SelectedLayer))
    {
        // setValue takes a normalised value, so the layer number goes through the parameter's
        // range first. Listeners are told separately because setValue alone doesn't tell them.
        const auto value = selected->convertTo0to1 (static_cast<float> (ownLayer));
        selected->setValue (value);
        selected->sendValueChangedMessageToListeners (value);
    }
}

void LayerDisplay::toggleBrowser()
{
    // Decided before makeOwnLayerEdited, which can change selectedLayer through onLayerChanged.
    // With own layer 2, layer 1 selected and the browser open, show is true and the browser stays
    // open for layer 2; a second click gives false and closes it.
    const auto show = ! (ownLayer == selectedLayer && layerBrowser.isVisible());
    makeOwnLayerEdited();
    if (show)
        layerBrowser.get().refreshLists();
    if (auto* browser = layerBrowser.getIfBuilt())
        browser->setVisible (show);
}

void LayerDisplay::stepList (int direction)
{
    // Must come before the step, because LayerLibraryList loads the row it steps to into the layer
    // being edited.
    makeOwnLayerEdited();
    auto& list = layerBrowser.get().getLayerList();
    if (direction < 0)
        list.selectPrev (false);
    else
        list.selectNext (false);
}

//======================================================================================================
void LayerDisplay::onLayerChanged (int layer)
{
    selectedLayer = layer;
    // An open browser follows the switch to this layer; a closed one stays closed.
    if (layer == ownLayer && layerBrowser.isVisible())
    {
        auto& browser = layerBrowser.get();
        browser.refreshLists();
        browser.setVisible (true);
    }
}

void LayerDisplay::layerPatchChanged (int layer)
{
    if (layer != ownLayer)
        return;

    const auto& source = patchManager.getCurrentLayer (ownLayer);
    const auto newId = static_cast<int> (source[Ids::sourceLayerId]);
    // Undo needs the source shown before this load. Without a record the new id is used, so undo
    // then brings back only the old name.
    const auto previous = patchManager.previousSourceIds.find (ownLayer);
    const auto previousId = previous != patchManager.previousSourceIds.end() ? previous->second : newId;
    const auto oldName = nameLabel.getText();
    const auto newName = static_cast<bool> (source.getProperty (Ids::layerEmptyId, false))
        ? juce::String()
        : patchManager.getCurrentLayerPatchName (ownLayer);

    if (initialised)
    {
        // A load starts unedited. Raising the counter also voids an edit noted before it: a
        // snapshot of 4 no longer matches a counter of 5 in handleAsyncUpdate.
        setEdited (false);
        ++loadCounter;
    }

    // The mark is read when the action runs, not when it is made, so the first fill shows the
    // stored mark and a load shows the one just cleared.
    auto* action = new helpers::LambdaUndoableAction (
        [this, newId, newName]
        {
            updateLayerView (newId, newName, editedFlag.get());
            triggerAsyncUpdate();
            return true;
        },
        [this, previousId, oldName]
        {
            updateLayerView (previousId, oldName, false);
            triggerAsyncUpdate();
            return true;
        });

    // The undo manager takes ownership of the action and performs it at once; without one, the
    // temporary unique_ptr runs it and deletes it.
    if (undoManager != nullptr)
        undoManager->perform (action);
    else
        std::unique_ptr<helpers::LambdaUndoableAction> (action)->perform();
}

void LayerDisplay::layerCopied (int layer)
{
    if (layer != ownLayer)
        return;

    // The layer passed in is the copy's target, so it takes over the other layer's mark: display 2
    // reads the key of layer 1.
    const auto otherEdited = static_cast<bool> (instanceSettings.getTree()[editedKeyOf (ownLayer == 1 ? 2 : 1)]);
    setEdited (otherEdited);
    applyItalic();
    resized();
}

void LayerDisplay::updateLayerView (int sourceLayerId, const juce::String& name, bool edited)
{
    setEdited (edited);
    nameLabel.setText (name, juce::dontSendNotification);
    applyItalic();
    resized();

    if (iconA != nullptr)
        iconA->setVisible (sourceLayerId == 1 && name.isNotEmpty());
    if (iconB != nullptr)
        iconB->setVisible (sourceLayerId == 2 && name.isNotEmpty());
    // The label's left edge depends on which icon is visible, so the layout must follow the
    // visibility changes.
    resized();
}

void LayerDisplay::setEdited (bool edited)
{
    // While the property is absent the value is written even if it equals the default, which
    // stores it explicitly; after that, equal values are skipped.
    if (editedFlag.isUsingDefault() || editedFlag.get() != edited)
        editedFlag = edited;
}

void LayerDisplay::applyItalic()
{
    auto font = nameLabel.getFont();
    font.setItalic (editedFlag.get());
    nameLabel.setFont (font);
}

//======================================================================================================
void LayerDisplay::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != valueKey || editedFlag.get())
        return;

    if (tree[idKey].toString().startsWith (Parameters::getLayerPrefix (ownLayer)))
    {
        // Stored before pending is raised, so handleAsyncUpdate never sees the flag with an older
        // snapshot than the edit that raised it.
        counterSnapshot.store (loadCounter.load());
        pending.store (true);
        triggerAsyncUpdate();
    }
}

void LayerDisplay::handleAsyncUpdate()
{
    // exchange consumes the edit once. Updates triggered by a load or an undo alone find pending
    // false and only resync the list's selection.
    if (pending.exchange (false) && loadCounter.load() == counterSnapshot.load())
    {
        setEdited (true);
        applyItalic();
        resized();
    }
    if (auto* browser = layerBrowser.getIfBuilt())
        browser->getLayerList().syncSelectedRowToCurrentPatch();
}

//======================================================================================================
void LayerDisplay::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    for (auto* icon : { iconA.get(), iconB.get() })
    {
        if (icon == nullptr)
            continue;
        // A height of 40 gives a 24-pixel icon; below 16 the size stops at zero instead of turning
        // negative.
        const auto inner = static_cast<float> (juce::jmax (h, 2 * iconInset) - 2 * iconInset);
        icon->setTransformToFit ({ static_cast<float> (iconInset), static_cast<float> (iconInset), inner, inner },
                                 juce::RectanglePlacement::centred);
    }

    displayButton.setBounds (0, 0, displayButton.getWidth(), displayButton.getHeight());
    const auto y = (h - arrowUp.getHeight()) / 2;
    arrowDown.setTopLeftPosition (w - y - arrowDown.getWidth(), y);
    arrowUp.setTopLeftPosition (arrowDown.getX() - arrowUp.getWidth(), y);

    const auto edited = editedFlag.get();
    const auto iconShown = getShownIcon() != 0;
    const auto x = (iconShown ? h : labelInset) - (edited ? editedShift : 0);
    // With w 200, h 40, an icon, the edited mark and arrows 16 wide and 20 high, x is 37 and the
    // width 163 - 3 - 32 = 128. The label ends at 165 while the up arrow starts at 158, so 7
    // pixels lie under the arrows.
    auto width = juce::jmax (w - x, 0) - (edited ? editedShift : 0) - arrowUp.getWidth() - arrowDown.getWidth();
    nameLabel.setBounds (x, 0, juce::jmax (width, 0), h);
    nameLabel.setFont (nameLabel.getFont().withHeight (fontShare * static_cast<float> (h)));
    // The label reaches under the arrows by their right margin: its text, ellipsis included, stops short of them.
    const auto underArrows = juce::jmax (0, nameLabel.getRight() - arrowUp.getX());
    const auto border = nameLabel.getBorderSize();
    // The right border is rebuilt from the left one, not from its own last value, so repeated
    // layouts don't add up.
    nameLabel.setBorderSize ({ border.getTop(), border.getLeft(), border.getBottom(), border.getLeft() + underArrows });

    if (auto* browser = layerBrowser.getIfBuilt())
        browser->setSize (LayerBrowser::width, LayerBrowser::height);
}
} // namespace torvane::components
