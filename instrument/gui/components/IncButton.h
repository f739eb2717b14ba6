#pragma once

#include "Slider.h"

namespace torvane::components
{
/** A push button with a row of LEDs: each click, with any button or modifier, sets the next value and
    goes back to the first after the last. While both layers are edited the other layer's copy gets the
    same value, unless it is locked. No drag, no double-click reset, no learn focus from a press. */
class IncButton : public Slider
{
public:
    enum Type
    {
        TwoLedTwoStatesBlack = 0,
        TwoLedThreeStatesBlack = 1,
        TwoLedThreeStatesOnWhite = 2,
        TwoLedWhite = 3
    };

    IncButton (juce::String paramId, int buttonType, Parameters& parameters);

    /** The value the next click sets. */
    virtual int getNextValue();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    const int buttonType;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IncButton)
};

/** The layers panel's mode button: steps A, B, Stack and back to A; from Split or Alternate it goes to A.
    Its LEDs show A, B, both, or none for Split and Alternate. */
class LayerSelectorButton : public IncButton
{
public:
    LayerSelectorButton (const juce::String& paramId, Parameters& parameters);

    int getNextValue() override;
    void updateAttachment() override;

    /** The LED button's four states repacked into one per layer mode: A, B, both, then none. */
    static juce::Image repackStates (const juce::Image& source, int numModes);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerSelectorButton)
};
} // namespace torvane::components
