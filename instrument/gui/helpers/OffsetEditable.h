#pragma once

#include "LayeredParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

namespace torvane::helpers
{
/** Editing both layers with one slider: while offset editing is on, a user gesture on a per-layer
    control moves the other layer's copy by the same amount in real units, measured from the values at
    the gesture's start and clamped to the other parameter's range. Values that arrive while no user
    gesture is open (automation, patch loads, undo) never move the other layer, nor does a locked copy. */
class OffsetEditable : public LayeredParameter
{
public:
    using LayeredParameter::LayeredParameter;
    ~OffsetEditable() override;

    /** After every value change of the slider and once at each press. */
    void handleOffsetEditing();
    /** Around each user gesture: a press to its release, a wheel step, a double-click, a step. */
    void beginUserGesture();
    void endUserGesture();

    /** The other layer's copy of the parameter while it is free to follow (exists and is unlocked). */
    juce::RangedAudioParameter* findFollowingParameter() const;
    /** Measures the next offsets from the slider's and the other copy's current values. */
    void rebaseOffsetOn (const juce::RangedAudioParameter& other);

    juce::Slider* offsetSlider = nullptr;
    juce::RangedAudioParameter* otherParameter = nullptr;
    int thisLayer = 0;
    int otherLayer = 0;
    float startValue = 0.0f;
    float otherStartValue = 0.0f;
    float lastValue = 0.0f;
    bool userGestureActive = false;
    bool offsetGestureActive = false;
    float lastSentValue = std::numeric_limits<float>::quiet_NaN();

protected:
    /** Ends the other copy's change gesture if one is open and forgets the copy. */
    void releaseOtherParameter();

private:
    float sliderValue() const { return static_cast<float> (offsetSlider->getValue()); }
    void takeLayersFromEditedLayer();
    bool isOffsetEditingOn() const;
};
} // namespace torvane::helpers
