/*
 * Connects the controls for the two layers to parameters, instance settings and the patch manager,
 * and keeps them in step with whatever changes there. The constructor registers the panel with the
 * active-layer manager, the offset-edit manager and the patch manager, then applies the current
 * states by calling its own callbacks once. After that, a layer change swaps the solo and copy
 * buttons, an offset-edit change relights the layer selects, and a mode change dims a name
 * display. Layer and patch changes both end in refreshLayerBrowser. The destructor undoes the
 * registrations, so the managers must outlive the panel.
 */
#include "LayersPanel.h"

#include "Placement.h"

#include <constants/Colours.h>
#include <constants/PanelLayout.h>
#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <gui/lookandfeel/Fonts.h>

namespace torvane::panels
{
namespace
{
    namespace ids = parameter::ids;
    namespace layout = constants::layout;
    using components::Button;
    using components::Slider;
    using components::ToggleButton;
    using Layer = Parameters::Enums::Layer;
    using LayerMode = Parameters::Enums::LayerMode;

    // Stands for "no layer is soloed", so neither layer's own number may be 0. A settings tree
    // without the property also reads as 0 and therefore counts as no solo.
    constexpr int noSolo = 0;
    constexpr int labelWidth = 66;
    constexpr int labelHeight = 16;
    constexpr int editLabelGap = 12;

    void setUpLabel (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (lookandfeel::fonts::Label());
        label.setColour (juce::Label::textColourId, lookandfeel::colours::White);
        label.setJustificationType (juce::Justification::centred);
    }

    /** A label centred under a control. */
    juce::Rectangle<int> under (const juce::Component& control, int gap)
    {
        // Half the width difference shifts the label, to the left when the control is the narrower
        // one. A control at x 100 with width 40 gives 100 + (40 - 66) / 2 = 87, so the label spans
        // 87 to 153 and shares the control's centre at 120.
        return { control.getX() + (control.getWidth() - labelWidth) / 2, control.getBottom() + gap, labelWidth, labelHeight };
    }
} // namespace

LayersPanel::LayersPanel (Parameters& params, InstanceSettings& settings, PatchManager& manager,
                          components::PatchBrowser& patchBrowser, UserSettings& userSettings)
    : parameters (params),
      instanceSettings (settings),
      glassImage ("backgrounds/layers-glass.png"),
      patchManager (manager),
      layerBrowser (*this, manager, patchBrowser, userSettings),
      layerASelect (ids::global::SelectedLayer, ToggleButton::LayerA, params, Layer::A, Layer::A),
      layerBSelect (ids::global::SelectedLayer, ToggleButton::LayerB, params, Layer::B, Layer::B),
      editBothButton ("edit_both", Button::Both),
      layerDisplayA (params, settings, manager, layerBrowser, Layer::A),
      layerDisplayB (params, settings, manager, layerBrowser, Layer::B),
      soloA (InstanceSettings::SoloedLayer, ToggleButton::Solo, settings.getTree(), static_cast<int> (Layer::A), noSolo),
      soloB (InstanceSettings::SoloedLayer, ToggleButton::Solo, settings.getTree(), static_cast<int> (Layer::B), noSolo),
      copyAToB ("copy", Button::CopyAToB),
      copyBToA ("copy", Button::CopyBToA),
      panA (ids::layers::PanA, Slider::White, params),
      panB (ids::layers::PanB, Slider::White, params),
      volumeA (params.getLayeredParamId (ids::controls::Volume, Layer::A), Slider::White, params),
      volumeB (params.getLayeredParamId (ids::controls::Volume, Layer::B), Slider::White, params),
      layerSelector (ids::layers::Mode, params),
      splitToggle (ids::layers::Mode, ToggleButton::OneLedWhite, params, LayerMode::Split, LayerMode::Split),
      alternateToggle (ids::layers::Mode, ToggleButton::OneLedWhite, params, LayerMode::Alternate, LayerMode::Alternate)
{
    auto& offsetEdit = parameters.offsetEditManager;
    parameters.activeLayerManager.addLayerListener (this);
    offsetEdit.addOffsetEditListener (this);
    // Registering only covers later changes, so the current flags are applied by hand to give the
    // buttons their starting look.
    onOffsetEditChanged (offsetEdit.offsetEditEnabled.load(), offsetEdit.altKeyDown.load());
    patchManager.addListener (this);

    // A copy reports the replaced layer, which ends edit-both there; the panel opens no transaction of its own.
    copyAToB.onClick = [this] { patchManager.copyLayerFromTreeState (Layer::A, Layer::B); };
    copyBToA.onClick = [this] { patchManager.copyLayerFromTreeState (Layer::B, Layer::A); };
    editBothButton.setTooltip ("Enable offset editing of both layers");
    editBothButton.setShowsToggleState (true);
    // The click only asks the manager to toggle. The button's lit state is set in
    // onOffsetEditChanged, which also takes the held key into account.
    editBothButton.onClick = [this] { parameters.offsetEditManager.toggleOffsetEdit(); };

    setUpLabel (editLabel, "EDIT");
    setUpLabel (panLabel, "PAN");
    setUpLabel (ampLabel, "AMP");

    // Clicks on the bare panel fall through to whatever lies behind it, while its child controls
    // still receive theirs.
    setInterceptsMouseClicks (false, true);
    // The glass is added last below and so lies over the other controls. It has to let clicks
    // through, or it would block those it covers.
    glassImage.setInterceptsMouseClicks (false, false);

    // Without a mode parameter nothing is attached, and both name displays stay as they are.
    if (auto* mode = parameters.get (ids::layers::Mode))
        layerModeListener.attachToValueTreeParameter (mode, [this] (float m) { layerModeChanged (m); });

    for (auto* child : std::initializer_list<juce::Component*> {
             &layerASelect, &layerBSelect, &editBothButton, &layerDisplayA, &layerDisplayB,   &soloA,     &soloB,
             &copyAToB,     &copyBToA,     &panA,           &panB,          &volumeA,         &volumeB,   &editLabel,
             &panLabel,     &ampLabel,     &layerSelector,  &splitToggle,   &alternateToggle, &glassImage })
        addAndMakeVisible (child);

    // Show the edited layer's solo and copy buttons from the start, not all four over one another.
    onLayerChanged (parameters.activeLayerManager.selectedLayer.load());
}

LayersPanel::~LayersPanel()
{
    patchManager.removeListener (this);
    parameters.offsetEditManager.removeOffsetEditListener (this);
    parameters.activeLayerManager.removeLayerListener (this);
    // The callback captures this panel and changes the displays, so it is detached before the
    // members are destroyed.
    layerModeListener.swapAttachedParameter (nullptr);
}

void LayersPanel::resized()
{
    placeFromLayout (layerASelect, "layer A select");
    placeFromLayout (layerBSelect, "layer B select");
    placeFromLayout (layerDisplayA, "layer A display");
    placeFromLayout (layerDisplayB, "layer B display");
    placeFromLayout (soloA, "solo A");
    placeFromLayout (copyBToA, "copy B to A");
    placeFromLayout (soloB, "solo B");
    placeFromLayout (copyAToB, "copy A to B");
    placeFromLayout (panA, "pan A");
    placeFromLayout (panB, "pan B");
    placeFromLayout (volumeA, "volume A");
    placeFromLayout (volumeB, "volume B");

    // The labels are placed from the current bounds of their controls, so these lines must come
    // after the placing of layer B select, pan B and volume B. Moved ahead of it, the labels would
    // land under the old positions.
    editLabel.setBounds (under (layerBSelect, editLabelGap));
    panLabel.setBounds (under (panB, 0));
    ampLabel.setBounds (under (volumeB, 0));
    placeFromLayout (editBothButton, "edit both");

    placeFromLayout (layerSelector, "layer mode");
    placeFromLayout (splitToggle, "split");
    placeFromLayout (alternateToggle, "alternate");
    layerBrowser.setGlobalPosition (layout::sections::layerBrowser.x, layout::sections::layerBrowser.y);
    glassImage.setGlobalPosition (layout::sections::layersGlass.x, layout::sections::layersGlass.y);
}

// The visible copy button is the one that copies from the edited layer onto the other: with A
// edited, A to B shows and B to A is hidden. The paired buttons are switched together, so at most
// one of each pair is visible.
void LayersPanel::onLayerChanged (int layer)
{
    soloA.setVisible (layer == Layer::A);
    copyAToB.setVisible (layer == Layer::A);
    soloB.setVisible (layer == Layer::B);
    copyBToA.setVisible (layer == Layer::B);

    // An active solo follows the edited layer.
    auto& tree = instanceSettings.getTree();
    const auto soloed = static_cast<int> (tree[InstanceSettings::SoloedLayer]);
    // With A soloed and B selected, the property changes from A to B; with no solo it stays 0, so
    // selecting a layer never starts one. The test for A or B keeps any other layer number out of
    // the setting. The null undo manager keeps this follow-up out of the undo history.
    if (soloed != noSolo && (layer == Layer::A || layer == Layer::B) && layer != soloed)
        tree.setProperty (InstanceSettings::SoloedLayer, layer, nullptr);

    refreshLayerBrowser();
}

void LayersPanel::onOffsetEditChanged (bool modeOn, bool keyHeld)
{
    // Either source is enough: with the mode off and the key held, the result is still on, and
    // releasing the key turns it off again.
    const auto on = modeOn || keyHeld;
    // Sent silently, because a click notification would run onClick and toggle the mode that is
    // just being reported.
    editBothButton.setToggleState (on, juce::dontSendNotification);

    for (auto* select : { &layerASelect, &layerBSelect })
    {
        // While editing both, the two selects get the same state, whichever layer is selected.
        // Otherwise the optional is emptied rather than set to false, which removes the override
        // instead of forcing the buttons dark.
        select->decorativeState = on ? std::optional<bool> (true) : std::nullopt;
        select->updateFilmStripForDecorativeState();
    }
}

void LayersPanel::layerPatchChanged (int)
{
    // Offsets between two layers mean nothing once one of them is replaced; a held key stays the user's.
    parameters.offsetEditManager.endOffsetEdit();
    refreshLayerBrowser();
}

void LayersPanel::patchChanged (kelvra::vorn::PatchManager*)
{
    refreshLayerBrowser();
}

void LayersPanel::refreshLayerBrowser()
{
    // Only a browser that already exists and is on screen is refreshed, so a layer or patch change
    // costs nothing here while it is closed.
    auto* browser = layerBrowser.getIfBuilt();
    if (browser == nullptr || ! browser->isShowing())
        return;

    auto& layerList = browser->getLayerList();
    layerList.update();
    for (auto* list : browser->getFilterLists())
        list->update();
    browser->getLibraryPatchList().update();
    // The row is selected after the lists are updated, so that it is looked up among the new rows
    // and not the old ones.
    layerList.syncSelectedRowToCurrentPatch();
    browser->setVisible (true);
}

void LayersPanel::layerModeChanged (float mode)
{
    // A layer the mode silences has its name dimmed.
    const auto m = static_cast<int> (mode);
    // The tests are crossed: mode LayerB leaves A silent, so A drops to 0.5 and B stays at 1.0.
    // Split and Alternate match neither test and keep both names at full opacity.
    layerDisplayA.setAlpha (m == LayerMode::LayerB ? 0.5f : 1.0f);
    layerDisplayB.setAlpha (m == LayerMode::LayerA ? 0.5f : 1.0f);
}
} // namespace torvane::panels
