#pragma once

#include <KV_Shared_Lib/vorn/KV_VORN_PatchManager.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace kelvra::gui
{
/** Names the current patch; for a while after an event it shows something else: "Patch Quick Saved"
    after a quick save, or the name and value of a parameter whose slider was pressed. */
class Parameter_Display : public juce::Component,
                          public kelvra::vorn::PatchManager::Listener,
                          public juce::ValueTree::Listener,
                          public juce::AudioProcessorValueTreeState::Listener,
                          public juce::AsyncUpdater,
                          public juce::Timer
{
public:
    /** How long a parameter value or the quick-save message stays before the patch name returns. */
    static constexpr int holdMilliseconds = 4000;
    inline static const juce::String quickSavedText { "Patch Quick Saved" };
    inline static const juce::String initName { "Init" };
    /** Follows the name of a patch whose file went away while its sound stayed loaded. */
    inline static const juce::String unsavedSuffix { " (unsaved)" };
    static constexpr int parameterNameLength = 50;
    static constexpr int parameterTextLength = 5;

    /** The value label, editable on a single click; editing it holds the display. */
    class ParamValueLabel : public juce::Label
    {
    public:
        ParamValueLabel (std::atomic<juce::RangedAudioParameter*>& currentParameter, Parameter_Display& owner);

        void textWasEdited() override;
        void editorShown (juce::TextEditor*) override;
        void editorAboutToBeHidden (juce::TextEditor*) override;

        /** Run after an edit; the preset display sets none, so an edit changes only the text. */
        std::function<void()> onTextEdited;

    private:
        std::atomic<juce::RangedAudioParameter*>* currentParameter;
        Parameter_Display* owner;
    };

    /** `patchManager` may be null: the display then shows only parameter values. */
    Parameter_Display (juce::AudioProcessorValueTreeState& parameterState, kelvra::vorn::PatchManager* patchManager);
    ~Parameter_Display() override;

    virtual void addListeners();
    virtual void removeListeners();
    virtual void initLabelText();

    /** Any thread: shows the parameter's value (on the message thread at once, else asynchronously). */
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void patchChanged (kelvra::vorn::PatchManager* manager) override;
    void patchOverwritten (kelvra::vorn::PatchManager* manager) override;
    void currentPatchFileRemoved (kelvra::vorn::PatchManager* manager) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    /** Shows the value of the slider's parameter, named by the slider's component name. */
    virtual void sliderClicked (juce::Slider* slider);

    void resized() override;

    /** Shows the text in the name label and hides the value label. */
    void setText (juce::String text);
    juce::String getText() const { return nameLabel.getText(); }
    juce::String getValueText() const { return valueLabel.getText(); }
    bool isShowingValue() const { return valueLabel.isVisible(); }
    bool isEditingValue() const { return valueLabel.isBeingEdited(); }

    juce::Label& getNameLabel() noexcept { return nameLabel; }
    ParamValueLabel& getValueLabel() noexcept { return valueLabel; }

private:
    /** The current patch's name, as stored. */
    juce::String getCurrentPatchName() const;
    /** The name as the display shows it: marked unsaved once the patch's file went away. */
    juce::String getShownPatchName() const;

    juce::AudioProcessorValueTreeState& parameterState;
    kelvra::vorn::PatchManager* patchManager;
    juce::Label nameLabel;
    std::atomic<bool> guard { false };
    std::atomic<juce::RangedAudioParameter*> currentParameter { nullptr };
    std::atomic<double> currentValue { 0.0 };
    juce::String lastText;
    juce::Font labelFont;
    ParamValueLabel valueLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Parameter_Display)
};
} // namespace kelvra::gui
