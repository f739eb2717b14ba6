/*
 * Draws a button face with the layer's patch name over it and fetches that name again when the
 * patch manager reports a change. A click selects the layer through its parameter and then shows
 * or hides the browser it was given.
 */
#include "LayerDisplayStandIn.h"

#include "LayerBrowserStandIn.h"

#include <constants/Colours.h>
#include <constants/ParameterIds.h>
#include <constants/SkinCatalogue.h>
#include <gui/lookandfeel/Fonts.h>
#include <gui/utils/Assets.h>

namespace torvane::components
{
namespace
{
    constexpr const char* facePath = "buttons/layer-display.png";
}

LayerDisplay::LayerDisplay (Parameters& params, InstanceSettings&, PatchManager& manager, LayerBrowser& browser,
                            Parameters::Enums::Layer layer)
    : parameters (params),
      patchManager (manager),
      layerBrowser (browser),
      ownLayer ((int) layer)
{
    face = utils::assets::getImage (facePath);
    // Without a catalogue entry no size is set here, and the component stays empty until its
    // parent gives it bounds.
    if (const auto* entry = constants::skin::find (facePath))
        setSize (entry->frameWidth, entry->frameHeight);

    patchManager.addListener (this);
    layerPatchChanged (ownLayer);
}

LayerDisplay::~LayerDisplay()
{
    patchManager.removeListener (this);
}

void LayerDisplay::paint (juce::Graphics& g)
{
    if (face.isValid())
        g.drawImage (face, 0, 0, getWidth(), getHeight(), 0, 0, getWidth(), getHeight());

    constexpr int textInset = 14;
    g.setColour (lookandfeel::colours::White);
    g.setFont (lookandfeel::fonts::Label());
    g.drawFittedText (name, getLocalBounds().reduced (textInset, 0), juce::Justification::centredLeft, 1);
}

void LayerDisplay::mouseUp (const juce::MouseEvent& e)
{
    // Releasing the mouse outside the display cancels the click.
    if (! getLocalBounds().contains (e.getPosition()))
        return;

    // Worked out before the parameter changes: with own layer 2, layer 1 selected and the browser
    // open, the browser stays open, and only the next click closes it.
    const auto show = ! (parameters.activeLayerManager.selectedLayer.load() == ownLayer && layerBrowser.isVisible());
    if (auto* selected = parameters.get (parameter::ids::global::SelectedLayer))
    {
        const auto value = selected->convertTo0to1 ((float) ownLayer);
        selected->setValueNotifyingHost (value);
    }
    layerBrowser.setVisible (show);
}

void LayerDisplay::layerPatchChanged (int layer)
{
    if (layer != ownLayer)
        return;

    const auto& source = patchManager.getCurrentLayer (ownLayer);
    // An invalid tree doesn't count as empty; the name then still comes from the patch manager.
    const auto empty = source.isValid() && (bool) source.getProperty (LibraryManager::Identifiers::layerEmptyId, false);
    name = empty ? juce::String() : patchManager.getCurrentLayerPatchName (ownLayer);
    repaint();
}
} // namespace torvane::components
