/*
 * Builds four rotary knobs with a caption under each and keeps the captions in step with the patch
 * selected in the library. The section listens to the library manager from its constructor to its
 * destructor; nodeSelected receives the node and hands it to setLabels if it is marked as
 * selected. Knob and caption positions are fractions of the component's size, worked out afresh in
 * resized.
 */
#include "KV_VORN_MacroSection.h"

#include "KV_VORN_LookAndFeel.h"

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

namespace kelvra::vorn
{
namespace
{
    constexpr int knobCount = 4;

    int scaled (float fraction, int size)
    {
        return juce::roundToInt (fraction * static_cast<float> (size));
    }
} // namespace

MacroSection::MacroSection (MDL_Manager* library, int) : mdl (library)
{
    // Counts from 1, so the first knob is named "Macro1", captioned "MACRO 1" and given the
    // component ID "1".
    for (int n = 1; n <= knobCount; ++n)
    {
        auto& knob = knobs.emplace_back();
        const auto number = juce::String (n);

        addAndMakeVisible (knob.slider);
        knob.slider.setName ("Macro" + number);
        knob.slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob.slider.setRange (0.0, 1.0, 0.0);
        knob.slider.setComponentID (number);

        addAndMakeVisible (knob.label);
        knob.label.setText ("MACRO " + number, juce::dontSendNotification);
        knob.label.setJustificationType (juce::Justification::centred);
        knob.label.setComponentID (number);
    }

    if (mdl != nullptr)
        mdl->listeners.add (this);
}

MacroSection::~MacroSection()
{
    if (mdl != nullptr)
        mdl->listeners.remove (this);
    knobs.clear();
}

void MacroSection::setLabels (juce::ValueTree node)
{
    // Stops at the shorter of the two lists. A label the node lacks reads as an empty string and
    // falls back to the numbered caption, "Macro 1" for i = 0.
    for (size_t i = 0; i < knobs.size() && i < Identifiers::macroLabelID.size(); ++i)
    {
        const auto label = node[Identifiers::macroLabelID[i]].toString();
        knobs[i].label.setText (label.isNotEmpty() ? label : "Macro " + juce::String (static_cast<int> (i) + 1),
                                juce::dontSendNotification);
    }
}

void MacroSection::nodeSelected (juce::ValueTree& node)
{
    if (static_cast<bool> (node[Identifiers::selectedID]))
        setLabels (node);
}

void MacroSection::lookAndFeelApplied()
{
    if (browserLookAndFeel == nullptr)
        return;

    for (auto& knob : knobs)
        knob.label.setFont (browserLookAndFeel->getOswaldFont());
}

void MacroSection::paint (juce::Graphics& g)
{
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);
}

void MacroSection::resized()
{
    if (knobs.empty())
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    const auto n = static_cast<int> (knobs.size());
    const auto size = scaled (0.8f, h);
    const auto e = scaled (0.125f, w);
    const auto knobCentreY = scaled (0.4f, h);
    const auto captionCentreY = scaled (0.875f, h);
    const auto captionHeight = scaled (0.2f, h);

    for (int i = 0; i < n; ++i)
    {
        auto& knob = knobs[static_cast<size_t> (i)];
        // The width is split into knobCount columns of 2 * e, with a knob at the middle of each.
        // At w = 800, e is 100 and the centres are 101, 301, 501 and 701. With fewer knobs than
        // columns, i - n + knobCount shifts them to the rightmost columns.
        const auto centreX = (i - n + knobCount) * 2 * e + e + 1;
        knob.slider.setSize (size, size);
        knob.slider.setCentrePosition (centreX, knobCentreY);
        knob.label.setSize (knob.slider.getWidth(), captionHeight);
        knob.label.setCentrePosition (centreX, captionCentreY);
    }
}
} // namespace kelvra::vorn
