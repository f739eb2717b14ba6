#pragma once

#include <KV_Shared_Lib/gui/KV_MidiMappable_GUI_Base.h>

namespace torvane::components
{
/** The instrument's learn badge: the controller number on a dark field at the control's badge opacity,
    in the accent colour while the control is the learn target. */
class MidiMappableGuiBase : public kelvra::gui::MidiMappable_GUI_Base
{
public:
    using MidiMappable_GUI_Base::MidiMappable_GUI_Base;

    void drawMidiCCNumber (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight) override;

    /** The same badge for any mappable control (the knob carries it without deriving from this class). */
    static void drawInstrumentBadge (kelvra::gui::MidiMappable_GUI_Base& control, juce::Graphics& g, juce::Rectangle<float> area,
                                     float fontHeight);
};

/** Controls that select what is edited (the edited layer, the effect slots) take no part in MIDI learn. */
bool isLearnableParameterId (const juce::String& baseId);
} // namespace torvane::components
