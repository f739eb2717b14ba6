#pragma once

#include "MidiMappableGuiBase.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace torvane
{
class Parameters;
}

namespace torvane::components
{
/** A button bound to an on/off parameter of the instrument. Each change of the parameter's state that a
    MIDI controller makes (on the audio thread) runs the click action once; a value the instrument restores
    on the message thread runs nothing. A mouse click runs the click action without touching the parameter.
    With no image it draws nothing but the learn badge. It carries the MIDI learn overlay under its
    parameter's ID. */
class Button : public juce::Button,
               public MidiMappableGuiBase,
               private juce::AudioProcessorParameter::Listener,
               private juce::Timer
{
public:
    static constexpr float buttonBadgeOpacity = 0.75f;
    /** The badge takes this share of the button's height, at its bottom. */
    static constexpr float badgeHeightShare = 0.4f;

    /** How often changes made off the message thread are looked for. */
    static constexpr int pollMilliseconds = 20;

    Button (const juce::String& parameterId, Parameters* parametersToUse);
    ~Button() override;

    void setParameters (Parameters* parametersToUse) { parameters = parametersToUse; }
    /** Binds the button to its parameter and to the controller mapping. */
    virtual void updateAttachment();

    /** Runs the click action for every state change that has arrived; called by the button's timer. */
    void handlePendingChanges();

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
    const juce::String& getParameterId() const noexcept { return paramId; }

protected:
    void paintButton (juce::Graphics& g, bool, bool) override;

private:
    void parameterValueChanged (int, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void timerCallback() override { handlePendingChanges(); }
    void detach();

    juce::String paramId;
    Parameters* parameters;
    juce::RangedAudioParameter* parameter = nullptr;
    std::atomic<bool> parameterOn { false };
    std::atomic<int> pendingChanges { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Button)
};
} // namespace torvane::components
