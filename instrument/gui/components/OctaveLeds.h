#pragma once

#include "Slider.h"

namespace torvane::components
{
/** The octave-transpose control: a row of five LEDs, of which the one clicked is chosen. Built complete
    (artwork of the edited layer, horizontal, one frame's size); its panel only places it. */
class OctaveLeds : public Slider
{
public:
    static constexpr int numLeds = 5;

    /** Built on a knob of `type` (the keyboard side panel gives Type 0). */
    OctaveLeds (juce::String paramId, int type, Parameters& parameters);

    void onLayerChanged (int layer) override;

private:
    void showArtworkFor (int layer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OctaveLeds)
};
} // namespace torvane::components
