/*
 * Draws a plain titled panel with a close button under the layer browser's class name; it lists no
 * layers, and the constructor only stores the references it is given.
 */
#include "LayerBrowserStandIn.h"

#include <constants/Colours.h>
#include <gui/lookandfeel/Fonts.h>

namespace torvane::components
{
LayerBrowser::LayerBrowser (PatchManager& manager, PatchBrowser& browser, UserSettings& settings)
    : patchManager (manager),
      mainBrowser (browser),
      userSettings (settings)
{
    setSize (width, height);
    // Closing only hides the panel, so it can be shown again.
    closeButton.onClick = [this] { setVisible (false); };
    addAndMakeVisible (closeButton);
}

LayerBrowser::~LayerBrowser() = default;

void LayerBrowser::paint (juce::Graphics& g)
{
    constexpr float cornerRadius = 8.0f;
    g.setColour (juce::Colour (0xF0181716));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);
    g.setColour (lookandfeel::colours::LightGrey);
    g.setFont (lookandfeel::fonts::Label());
    g.drawText ("Layer library", getLocalBounds().reduced (20), juce::Justification::centredTop);
}

void LayerBrowser::resized()
{
    constexpr int margin = 10, barHeight = 60, buttonWidth = 160;
    const auto bar = getLocalBounds().reduced (margin).removeFromBottom (barHeight);
    // The button is half the bar's height and centred in it: in a panel of 822 by 500 it is 160 by
    // 30 at x 331, y 445.
    closeButton.setBounds (bar.withSizeKeepingCentre (buttonWidth, barHeight / 2));
}
} // namespace torvane::components
