#pragma once

#include "KV_CCLayoutPopupMenu.h"
#include "KV_DrawableButton.h"
#include "KV_HeaderComponent_LookAndFeel.h"

#include <KV_Shared_Lib/midi/KV_MidiCCManager.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelvra::gui
{
class AlertManager;

/** The bar across the bottom of an instrument's editor: reference-tone switch and global tuning, tempo,
    the MIDI controller learn controls ("CC", and while learning "Clear", "Load", "Save"), undo and redo. */
class PluginFooterComponent : public juce::Component, public juce::ValueTree::Listener
{
public:
    struct Texts
    {
        inline static const juce::String learn { "CC" };
        inline static const juce::String clear { "Clear" };
        inline static const juce::String load { "Load" };
        inline static const juce::String save { "Save" };
        inline static const juce::String clearTitle { "Clear MIDI CC Mappings" };
        inline static const juce::String clearQuestion {
            "Pressing Yes will reset every current CC assignment for every parameter. Are you sure you want to do this? If you "
            "want to remove specific CC assignments, we suggest you press Cancel and then double click on the control to reset "
            "individual assignments."
        };
        inline static const juce::String yes { "Yes" };
        inline static const juce::String cancel { "Cancel" };
        inline static const juce::String close { "Close" };
        inline static const juce::String saveChooserTitle { "Save CC Mapping" };
    };

    static constexpr double rightAreaShare = 0.3;

    /** `flag` is kept for other instruments of the maker; this footer ignores it. */
    PluginFooterComponent (juce::AudioProcessorValueTreeState& state, bool flag);
    ~PluginFooterComponent() override;

    /** Empty here: the instrument connects the reference tone. */
    virtual void tuningForkClicked (bool isOn);
    /** Follows learn mode ("learn" of the mapping state): toggle and visibility of the learn controls. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Binds the learn controls to the mapping; their questions and results appear over the editor. */
    void setMidiCCManager (kelvra::MidiCCManager* manager, AlertManager* alerts);

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==================================================================================================
    // The learn controls' actions; the file choosers only hand their results to these.

    /** The answer to the clear question: only "Yes" removes the assignments, in one undo step. */
    void clearAnswered (const juce::String& buttonText);
    /** The save chooser's file: the mapping is written there (".kvcc" appended when missing). */
    void saveChosen (const juce::File& file);
    /** Opens the save chooser on the layouts folder, making the folder first. */
    void launchSaveChooser();
    /** Shows the layout menu above the load and save buttons. */
    void showLayoutMenu();

    /** Tells the user how a layout action went; an alert with "Close" unless replaced. */
    std::function<void (const LayoutNotice&)> onNotice;
    /** Asks a question with the given buttons and hands the clicked button's text on; an alert unless
        replaced. */
    std::function<void (const juce::String& title, const juce::String& message, const juce::StringArray& buttons,
                        std::function<void (const juce::String& answer)> onAnswer)>
        onQuestion;
    /** The component the layout menu is shown in; the top-level component unless replaced. */
    std::function<juce::Component*()> getMenuParent;

    juce::Slider& getTuningKnob() noexcept { return tuningKnob; }
    juce::Slider& getTempoKnob() noexcept { return tempoKnob; }
    DrawableButton& getTuningForkButton() noexcept { return tuningForkButton; }
    DrawableButton* getUndoButton() noexcept { return undoButton.get(); }
    DrawableButton* getRedoButton() noexcept { return redoButton.get(); }
    juce::TextButton& getLearnButton() noexcept { return learnButton; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    CCLayoutPopupMenu* getLayoutMenu() noexcept { return layoutMenu.get(); }
    juce::Rectangle<float> getTempoIconArea() const noexcept { return tempoIconArea; }

protected:
    /** Lays the bar out; `beforeLearn`, when given, takes the slot right of the learn button. */
    void layOut (juce::Component* beforeLearn);

    juce::AudioProcessorValueTreeState& parameterState;
    std::unique_ptr<HeaderComponent_LookAndFeel> lookAndFeel;
    juce::Slider tuningKnob;
    juce::Slider tempoKnob;
    juce::DrawablePath tempoIcon;
    juce::Rectangle<float> tempoIconArea;
    DrawableButton tuningForkButton;
    std::unique_ptr<DrawableButton> undoButton;
    std::unique_ptr<DrawableButton> redoButton;
    juce::TextButton learnButton;
    juce::TextButton clearButton;
    juce::String clearQuestion { Texts::clearQuestion };
    juce::TextButton loadButton;
    juce::TextButton saveButton;
    kelvra::MidiCCManager* midiCCManager = nullptr;
    AlertManager* alertManager = nullptr;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<CCLayoutPopupMenu> layoutMenu;

private:
    void notify (const LayoutNotice& notice);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginFooterComponent)
};
} // namespace kelvra::gui
