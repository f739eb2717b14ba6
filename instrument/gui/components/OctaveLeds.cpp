#include "OctaveLeds.h"

#include <gui/utils/Assets.h>
#include <parameters/Parameters.h>

namespace torvane::components
{
OctaveLeds::OctaveLeds (juce::String id, int type, Parameters& parametersToUse) : Slider (std::move (id), type, parametersToUse)
{
    // A click picks the LED under the mouse.
    setSliderStyle (juce::Slider::LinearHorizontal);
    setSliderSnapsToMousePosition (true);

    // The edited layer's LEDs from the start, not only after the next layer change.
    showArtworkFor (parametersToUse.activeLayerManager.selectedLayer.load());
    setSize (filmStrip.getFrameWidth(), filmStrip.getFrameHeight());
}

void OctaveLeds::showArtworkFor (int layer)
{
    filmStrip.setImage (
        utils::assets::getImage (layer == Parameters::Enums::A ? "misc/octave-leds.png" : "misc/octave-leds-layerb.png"), numLeds,
        false);
    repaint();
}

void OctaveLeds::onLayerChanged (int layer)
{
    Slider::onLayerChanged (layer);
    showArtworkFor (layer);
}
} // namespace torvane::components
