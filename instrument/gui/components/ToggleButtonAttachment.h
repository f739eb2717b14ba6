#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane
{
class Parameters;
}

namespace torvane::attachments
{
/** Binds a toggle to a parameter: the toggle is on while the parameter's real value (truncated) equals
    the on value. A click writes the on value (a radio button) or flips between 0 and 1, as one undo step;
    while both layers are edited, the other layer's unlocked copy of a per-layer parameter gets the same
    value. */
class ToggleButtonAttachment : private juce::Button::Listener
{
public:
    ToggleButtonAttachment (juce::Button& button, Parameters& parameters, juce::RangedAudioParameter& parameter, int onValue,
                            bool radio);
    ~ToggleButtonAttachment() override;

    /** The parameter's real value, from the parameter's side. */
    void setValue (float value);

    const juce::String& getBaseId() const noexcept { return baseId; }
    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

private:
    void buttonClicked (juce::Button*) override;
    void writeOtherLayer (float value);

    juce::Button& button;
    Parameters& parameters;
    juce::RangedAudioParameter& parameter;
    juce::ParameterAttachment attachment;
    bool ignoreCallbacks = false;
    int onValue;
    bool radio;
    juce::String baseId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButtonAttachment)
};
} // namespace torvane::attachments
