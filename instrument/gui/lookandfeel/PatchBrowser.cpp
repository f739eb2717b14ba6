#include "PatchBrowser.h"

#include <constants/Colours.h>

namespace torvane::lookandfeel
{
PatchBrowser::PatchBrowser()
{
    // The base constructor ran only its own set-up: virtual calls there cannot reach this class.
    initColours();
}

void PatchBrowser::initColours()
{
    kelvra::vorn::LookAndFeel::initColours();
    setColour (juce::ScrollBar::thumbColourId, colours::Accent);
    setColour (juce::ProgressBar::foregroundColourId, colours::Accent);
    setColour (juce::ListBox::outlineColourId, colours::Accent);
    setColour (juce::CaretComponent::caretColourId, colours::Accent);
}

juce::Colour PatchBrowser::getMainAccentColour()
{
    return colours::Accent;
}
} // namespace torvane::lookandfeel
