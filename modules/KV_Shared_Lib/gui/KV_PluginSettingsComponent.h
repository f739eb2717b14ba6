#pragma once

#include <KV_Shared_Lib/gui/KV_GlobalLookAndFeel.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelvra::gui
{
class AudioMidiSettingsWindow;

/** The drop-down list of the settings dialogue: one drop-down a setting, each writing its chosen index as
    an integer into the settings tree. Knows nothing of what a setting means. */
class PluginSettingsComponent : public juce::Component, public juce::ValueTree::Listener
{
public:
    /** Keys of the user settings tree that the list keeps from naming the same modifier key. */
    struct StateNodes
    {
        inline static const juce::Identifier MacroAmountModifier { "macroAmountAdjustmentModifier" };
        inline static const juce::Identifier SteppedVCOTuneModifier { "steppedVcoTuneModifier" };
    };

    struct Setting
    {
        juce::StringArray options;
        juce::String label;
        juce::Identifier id;
    };

    class DropdownOption
    {
    public:
        void init (PluginSettingsComponent& parent, juce::StringArray options, juce::String labelText, juce::Identifier property);

        juce::ComboBox comboBox;
        int selectedIndex = 0;
        juce::Label label;
        juce::Identifier id;
    };

    PluginSettingsComponent (std::shared_ptr<juce::ValueTree> tree, int rowHeightToUse);
    ~PluginSettingsComponent() override;

    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}

    std::shared_ptr<juce::ValueTree> settingsTree;
    const int rowHeight;
    std::vector<std::unique_ptr<DropdownOption>> dropdowns;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSettingsComponent)
};

/** The dialogue's content below its header: the audio and MIDI page in the stand-alone application, then
    the drop-down list. */
class PluginSettingsWindow : public juce::Component
{
public:
    PluginSettingsWindow (std::shared_ptr<juce::ValueTree> tree, std::vector<PluginSettingsComponent::Setting> settings,
                          juce::AudioProcessor* processor);
    ~PluginSettingsWindow() override;

    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    /** The height that shows every row and the audio page. */
    int getContentHeight() const;

    juce::AudioProcessor* processor;
    PluginSettingsComponent settingsComponent;
    std::unique_ptr<AudioMidiSettingsWindow> audioMidiSettings;
    std::shared_ptr<juce::ComboBox> midiChannelBox;
    std::shared_ptr<juce::ValueTree> settingsTree;

private:
    /** The rows below the audio page, in the height left under it. */
    void placeSettingsRows();

    bool layingOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSettingsWindow)
};

/** The settings dialogue's content: logo, version line, "Manual" and the settings, scrolling in the
    stand-alone application. */
class PluginSettingsDialogue : public juce::Component
{
public:
    class DialogLF : public GlobalLookAndFeel
    {
    public:
        DialogLF();

        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        juce::Font getPopupMenuFont() override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        juce::Font getLabelFont (juce::Label&) override;

        static juce::Font getOswaldFont();
    };

    /** The maker's online user manual; the one address the dialogue opens, never taken from input. */
    static const juce::URL& getManualUrl();
    /** Opens an address in the desktop's browser; tests replace it so that nothing is started. */
    using UrlLauncher = std::function<void (const juce::URL&)>;
    static void setUrlLauncher (UrlLauncher launcher);

    PluginSettingsDialogue (std::shared_ptr<juce::ValueTree> tree, std::vector<PluginSettingsComponent::Setting> settings,
                            juce::AudioProcessor* processor);
    ~PluginSettingsDialogue() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    DialogLF dialogLookAndFeel;
    std::unique_ptr<juce::Drawable> logo;
    juce::Label versionLabel;
    juce::TextButton manualButton;
    PluginSettingsWindow settingsWindow;
    juce::Viewport viewport { "viewport" };
    juce::Rectangle<int> contentArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSettingsDialogue)
};

/** True in the stand-alone application: the wrapper type says so and the application factory exists. */
bool isRunningStandalone();
} // namespace kelvra::gui
