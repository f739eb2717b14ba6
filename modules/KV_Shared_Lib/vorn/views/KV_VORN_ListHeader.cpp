#include "KV_VORN_ListHeader.h"

#include "KV_VORN_LookAndFeel.h"

namespace kelvra::vorn
{
namespace
{
    constexpr float headerShade = 0.8f;

    juce::Colour shaded (juce::Colour colour)
    {
        return juce::Colour ((juce::uint8) ((float) colour.getRed() * headerShade),
                             (juce::uint8) ((float) colour.getGreen() * headerShade),
                             (juce::uint8) ((float) colour.getBlue() * headerShade), colour.getAlpha());
    }
} // namespace

ListHeader::ListHeader (const juce::String& headerTitle) : title (headerTitle)
{
    setOpaque (true);
    searchBar.placeholderText = " Search...";
    searchBar.setJustification (juce::Justification::centredLeft);
    addAndMakeVisible (searchBar);
}

void ListHeader::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    g.setColour (shaded (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId)));
    g.fillRect (-1, -1, w + 2, h + 2);

    g.setColour (findColour (juce::ListBox::textColourId));
    if (browserLookAndFeel != nullptr)
        g.setFont (browserLookAndFeel->getOswaldFont());

    if (hasSearchBar)
        g.drawText ("   " + title, 0, 0, w, h, juce::Justification::centredLeft, true);
    else
        g.drawText (title, 0, 0, w, h, juce::Justification::centred, true);
}

void ListHeader::resized()
{
    if (! hasSearchBar)
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    searchBar.setBounds (getLocalBounds().reduced (juce::roundToInt (0.25f * (float) w), juce::roundToInt (0.2f * (float) h)));
}
} // namespace kelvra::vorn
