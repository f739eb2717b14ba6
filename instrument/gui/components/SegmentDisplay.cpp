/*
 * Turns a plain click on a digit display into one step of its value, and shows the digits in the
 * artwork of the edited layer. On a layer change the film strip is swapped first and Dropdown is
 * told afterwards.
 */
#include "SegmentDisplay.h"

#include <constants/SkinCatalogue.h>
#include <gui/utils/Assets.h>
#include <parameters/Parameters.h>

namespace torvane::components
{
namespace
{
    struct DisplayArtwork
    {
        const char* layerA;
        const char* layerB;
    };

    constexpr DisplayArtwork displayArtwork[] = {
        { "displays/polyphony.png", "displays/polyphony-layerb.png" },
        { "displays/pitch-bend-range.png", "displays/pitch-bend-range-layerb.png" },
    };
} // namespace

SegmentDisplay::SegmentDisplay (const juce::String& id, int typeToUse, Parameters& parametersToUse)
    : Dropdown (id, Dropdown::VelocityDestination, parametersToUse),
      displayType (typeToUse)
{
    // The edited layer's digits from the start, not only after the next layer change.
    showArtworkFor (parametersToUse.activeLayerManager.selectedLayer.load());
    // The size comes from the strip's frame, so the artwork has to be loaded before this.
    setSize (filmStrip.getFrameWidth(), filmStrip.getFrameHeight());
}

void SegmentDisplay::showArtworkFor (int layer)
{
    juce::String path;
    if (juce::isPositiveAndBelow (displayType, static_cast<int> (std::size (displayArtwork))))
        path = layer == Parameters::Enums::A ? displayArtwork[displayType].layerA : displayArtwork[displayType].layerB;

    const auto* entry = constants::skin::find (path);
    // An image the catalogue does not list is treated as a single frame.
    filmStrip.setImage (utils::assets::getImage (path), entry != nullptr ? entry->getNumStates() : 1, false);
    repaint();
}

void SegmentDisplay::onLayerChanged (int layer)
{
    showArtworkFor (layer);
    Dropdown::onLayerChanged (layer);
}

void SegmentDisplay::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || e.mods.isCommandDown() || e.mods.isAltDown() || wasDragged (e))
    {
        Dropdown::mouseUp (e);
        return;
    }

    if (! isEnabled())
        return;

    const auto value = getValue();
    const auto min = getMinimum(), max = getMaximum();
    // Integer division decides the middle: at a height of 21 the upper half is rows 0 to 9, and
    // row 10 already steps down.
    const auto upperHalf = juce::Rectangle<int> (getWidth(), getHeight() / 2).contains (e.position.toInt());
    // With a range of 1 to 8, a step up from 8 gives 1 and a step down from 1 gives 8.
    const auto next = upperHalf ? (value >= max ? min : value + 1.0) : (value <= min ? max : value - 1.0);

    // A step of its own: the press's gesture ends here, so later outside changes never move the other layer.
    applyStep (next);
    // Passes over Dropdown::mouseUp, yet still gives the framework the release that belongs to its
    // press.
    kelvra::gui::Slider::mouseUp (e);
}
} // namespace torvane::components
