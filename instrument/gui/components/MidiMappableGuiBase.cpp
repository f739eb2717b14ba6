#include "MidiMappableGuiBase.h"

#include <constants/Colours.h>

namespace torvane::components
{
void MidiMappableGuiBase::drawInstrumentBadge (kelvra::gui::MidiMappable_GUI_Base& control, juce::Graphics& g,
                                               juce::Rectangle<float> area, float fontHeight)
{
    namespace colours = lookandfeel::colours;
    control.drawBadge (g, area, fontHeight, colours::CcOverlayBackground,
                       control.isHighlighted() ? colours::Accent : juce::Colours::white);
}

void MidiMappableGuiBase::drawMidiCCNumber (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight)
{
    drawInstrumentBadge (*this, g, area, fontHeight);
}
} // namespace torvane::components
