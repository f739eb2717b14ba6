#pragma once

#include <KV_Shared_Lib/gui/KV_MidiMappable_GUI_Base.h>
#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace kelvra::gui
{
/** The shared library's slider, base of every value control: relative vertical drags (Shift for the fine,
    velocity-sensitive drag), no keyboard focus on click, MIDI learn, and timebase snapping: while its sync
    parameter is on, a timebase slider's values snap to a list of musical divisions (Shift lets them go).
    The shared library's macro system has no use in this instrument and is left out. */
class Slider : public juce::Slider, public MidiMappable_GUI_Base
{
public:
    Slider();
    ~Slider() override;

    /** The parameter model's tree state; kept for the controls that derive from this slider. */
    virtual void setTreeState (juce::AudioProcessorValueTreeState& state);
    /** Never true here: no key combination makes edits whole-numbered. */
    virtual bool makeDiscreteEditsOnModifier (const juce::ModifierKeys& modifiers);
    /** Sets the divisions (ascending, not empty when `isTimebase`) and follows the sync parameter, when one
        is given. Switches the mouse wheel off, whatever the flag. */
    virtual void setIsTimebaseSlider (bool isTimebase, std::vector<float> values,
                                      juce::RangedAudioParameter* syncParameter = nullptr);
    /** Turning sync on snaps the value at once, so the attached parameter follows. */
    virtual void setSynced (bool shouldBeSynced);

    double snapValue (double attemptedValue, juce::Slider::DragMode dragMode) override;

    void mouseDoubleClick (const juce::MouseEvent& e) override;
    /** Key changes stay with the slider's owner: they do not change the framework's drag mode. */
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;

    bool isTimebase() const noexcept { return timebase; }
    bool isSynced() const noexcept { return synced; }
    juce::AudioProcessorValueTreeState* getTreeState() const noexcept { return treeState; }

protected:
    juce::AudioProcessorValueTreeState* treeState = nullptr;
    bool timebase = false;
    bool synced = false;
    std::vector<float> timebaseValues;
    kelvra::AsyncAudioParameterListener syncListener;
    bool discreteEdits = false;
    std::function<bool (const juce::ModifierKeys&)> isDiscreteAdjustModifierDown = [] (const juce::ModifierKeys&)
    { return false; };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slider)
};
} // namespace kelvra::gui
