#pragma once

#include "Dropdown.h"

namespace torvane::components
{
/** Digits of a small whole-number value (voice count, pitch-bend range): a click in the upper half adds
    one, in the lower half (and on the middle line) takes one away, wrapping at the ends; a right-click or
    Ctrl-click opens the menu of all values. Shows the edited layer's artwork. */
class SegmentDisplay : public Dropdown
{
public:
    enum Type
    {
        Polyphony = 0,
        PitchBendRange = 1
    };

    SegmentDisplay (const juce::String& paramId, int displayType, Parameters& parameters);

    void mouseUp (const juce::MouseEvent& e) override;
    void onLayerChanged (int layer) override;

    const int displayType;

private:
    void showArtworkFor (int layer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentDisplay)
};
} // namespace torvane::components
