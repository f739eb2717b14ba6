/*
 * Draws the controller-number badge in the instrument's colours and decides which parameters can
 * be learned. The member function forwards to the static one, so both routes give the same badge.
 */
#include "MidiMappableGuiBase.h"

#include <constants/Colours.h>
#include <constants/ParameterIds.h>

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

bool isLearnableParameterId (const juce::String& baseId)
{
    namespace ids = parameter::ids;
    // The match is exact, so the ID must be passed without a layer prefix.
    return baseId != ids::global::SelectedLayer && baseId != ids::fx::Slot1 && baseId != ids::fx::Slot2;
}
} // namespace torvane::components
