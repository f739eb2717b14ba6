#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvra::gui
{
/** Binds a slider to a parameter like the framework's slider attachment, but only while its owner has
    switched it on, and never moves the slider from a locked parameter. A drag is one undo transaction
    and one change gesture; a change without a drag is written as one complete gesture. A slider moved
    by another of these attachments' writes passes nothing on, so two sliders bound crosswise (linked
    knobs) move together without writing back. */
class SliderAttachment : private juce::Slider::Listener
{
public:
    /** The two trailing flags are accepted for existing callers and have no effect. Does not copy the
        parameter's value into the slider: call refreshComponent for that. */
    SliderAttachment (juce::RangedAudioParameter* parameter, juce::Slider& slider, juce::UndoManager* undoManager = nullptr,
                      bool = false, bool = false);
    ~SliderAttachment() override;

    /** The parameter changed: moves the slider without telling its listeners. */
    virtual void setValue (float realValue);
    virtual bool parameterIsLocked() const;
    /** Sets the slider to the parameter's value, telling its listeners asynchronously. */
    virtual void refreshComponent();

    /** Both directions pass only while this is true; switched by the owner at any time. */
    bool enabled = false;

private:
    void sliderValueChanged (juce::Slider* changed) override;
    void sliderDragStarted (juce::Slider* changed) override;
    void sliderDragEnded (juce::Slider* changed) override;

    juce::Slider& slider;
    juce::ParameterAttachment attachment;
    juce::RangedAudioParameter* parameter;
    juce::UndoManager* undoManager;
    bool ignoreCallbacks = false;
    bool dragging = false;
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE (SliderAttachment)
};

/** Gives a slider a parameter's range: bounds, interval, skew and the parameter's own conversions. */
void applyParameterRange (juce::Slider& slider, const juce::RangedAudioParameter& parameter);
} // namespace kelvra::gui
