/*
 * Presents audio and MIDI device choices as JUCE components that all work on an AudioDeviceManager
 * owned elsewhere. An outer component chooses the device type and holds a settings panel bound to
 * that one type, along with the MIDI lists. Settings live in the manager rather than in the
 * widgets: both components listen for its change messages, and their updateAllControls methods
 * refill the widgets from it. The list boxes act as their own models, so the rows on screen follow
 * the item arrays they store. The manager has to outlive these components, since they keep plain
 * references or pointers to it.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelvra::gui
{
/** The entry of a device box that means "no device"; always id -1. */
juce::String getNoDeviceString();

/** Draws one list row's text in the owner's list-box text colour, dimmed when not enabled. */
void drawTextLayout (juce::Graphics&, juce::Component& owner, juce::StringRef text, const juce::Rectangle<int>& bounds,
                     bool enabled);

struct AudioDeviceSetupDetails
{
    // Not owned, and null until the caller fills it in. Copying the struct copies this pointer, so
    // the copies still share one manager.
    juce::AudioDeviceManager* manager = nullptr;
    int minNumInputChannels = 0, maxNumInputChannels = 0;
    int minNumOutputChannels = 0, maxNumOutputChannels = 0;
    bool useStereoPairs = true;
};

/** Shows the manager's input level while the panel is showing. */
class SimpleDeviceManagerInputLevelMeter : public juce::Component, public juce::Timer
{
public:
    explicit SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& manager);

    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    juce::AudioDeviceManager& manager;
    // Reference counted, so the meter object stays alive as long as this component holds it.
    juce::AudioDeviceManager::LevelMeter::Ptr inputLevelGetter;
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleDeviceManagerInputLevelMeter)
};

/** The settings of the current device of one device type: device boxes, channel lists, rate and size. */
class AudioDeviceSettingsPanel : public juce::Component, private juce::ChangeListener
{
public:
    // The device type is taken by reference and cannot be exchanged later, so showing another type
    // needs a new panel.
    AudioDeviceSettingsPanel (juce::AudioIODeviceType& type, const AudioDeviceSetupDetails& setupDetails,
                              bool hideAdvancedOptionsWithButton);
    ~AudioDeviceSettingsPanel() override;

    void resized() override;
    /** Refills every control from the device the manager has open. */
    void updateAllControls();

    /** One row per channel or stereo pair, ticked when active in the manager's setup. */
    class ChannelSelectorListBox : public juce::ListBox, private juce::ListBoxModel
    {
    public:
        // The enum is unscoped and converts silently to bool. Input is 0, so passing a BoxType
        // where a method expects isInput would turn audioInputType into false and select the
        // output side.
        enum BoxType
        {
            audioInputType = 0,
            audioOutputType = 1
        };

        ChannelSelectorListBox (const AudioDeviceSetupDetails& setupDetails, BoxType type, const juce::String& noItemsText);

        void refresh();
        // Runs after the child components have painted, so what is drawn here lands on top of the
        // list's viewport instead of under it.
        void paintOverChildren (juce::Graphics&) override;
        int getNumRows() override { return items.size(); }
        // JUCE may ask for a row past the end of the list, for instance to fill the visible area,
        // so row has to be checked against the items before it is used as an index.
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        // A double-click arrives in addition to the ordinary click callbacks, so an action run
        // from both would happen more than once per gesture.
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        void returnKeyPressed (int row) override;

        const juce::StringArray& getItems() const noexcept { return items; }
        bool isRowActive (int row) const;
        /** The row text of two channel names: the first trimmed, " + ", the second without their common
            start up to a word break. */
        static juce::String getNameForChannelPair (const juce::String& first, const juce::String& second);

    private:
        void flipEnablement (int row);

        AudioDeviceSetupDetails setup;
        BoxType type;
        juce::String noItemsMessage;
        // Indexed by row, which is not always a channel number: with stereo pairs, row 3 is the
        // fourth pair, channels 6 and 7 counted from zero.
        juce::StringArray items;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSelectorListBox)
    };

    // These getters lend a pointer that the panel still owns. The result is null when that control
    // does not exist, so callers test it before use.
    juce::ComboBox* getOutputDeviceBox() const noexcept { return outputDeviceDropDown.get(); }
    juce::ComboBox* getSampleRateBox() const noexcept { return sampleRateDropDown.get(); }
    juce::ComboBox* getBufferSizeBox() const noexcept { return bufferSizeDropDown.get(); }
    juce::TextButton* getTestButton() const noexcept { return testButton.get(); }
    juce::TextButton* getControlPanelButton() const noexcept { return showUIButton.get(); }
    juce::TextButton* getResetButton() const noexcept { return resetDeviceButton.get(); }
    ChannelSelectorListBox* getOutputChannelList() const noexcept { return outputChanList.get(); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    // Four adjacent bools compile in any order. Here output comes before input, the reverse of
    // AudioDeviceSetupDetails, where the input limits come first.
    void updateConfig (bool updateOutputDevice, bool updateInputDevice, bool updateSampleRate, bool updateBufferSize);
    void showCorrectDeviceName (juce::ComboBox* box, bool isInput);
    void addNamesToDeviceBox (juce::ComboBox& box, bool isInputs);
    void updateOutputsComboBox();
    void updateInputsComboBox();
    void updateControlPanelButton();
    void updateResetButton();
    void updateSampleRateComboBox (juce::AudioIODevice& device);
    void updateBufferSizeComboBox (juce::AudioIODevice& device);
    void showDeviceControlPanel();
    void resetDevice();

    juce::AudioIODeviceType& type;
    // The const covers the limits and the pointer itself, not the manager it points to, which can
    // still be changed through it.
    const AudioDeviceSetupDetails setup;

    // Members are destroyed before the Component base, so the child controls detach themselves
    // while their parent still exists.
    std::unique_ptr<juce::ComboBox> outputDeviceDropDown, inputDeviceDropDown, sampleRateDropDown, bufferSizeDropDown;
    std::unique_ptr<juce::Label> outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel, inputChanLabel,
        outputChanLabel;
    std::unique_ptr<juce::TextButton> testButton;
    std::unique_ptr<juce::Component> inputLevelMeter;
    std::unique_ptr<juce::TextButton> showUIButton, showAdvancedSettingsButton, resetDeviceButton;
    std::unique_ptr<ChannelSelectorListBox> inputChanList, outputChanList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsPanel)
};

/** The stand-alone application's device panel: device type, the device's settings, MIDI inputs and the
    active MIDI channel, applied to the manager at once and brought back in line by its change messages. */
class AudioDeviceSelectorComponent : public juce::Component, private juce::ChangeListener, private juce::Timer
{
public:
    // Four ints and then four bools, which convert to one another, so a misplaced argument
    // compiles without an error.
    AudioDeviceSelectorComponent (juce::AudioDeviceManager& manager, int minAudioInputChannels, int maxAudioInputChannels,
                                  int minAudioOutputChannels, int maxAudioOutputChannels, bool showMidiInputOptions,
                                  bool showMidiOutputSelector, bool showChannelsAsStereoPairs,
                                  bool hideAdvancedOptionsWithButton);
    ~AudioDeviceSelectorComponent() override;

    void resized() override;
    int getItemHeight() const noexcept { return itemHeight; }

    /** Lists the MIDI inputs; the system's by default. Tests list their own. */
    using MidiInputLister = std::function<juce::Array<juce::MidiDeviceInfo>()>;
    // Static, so the lister applies to the whole process rather than to one component, and stays
    // in force until it is set again.
    static void setMidiInputLister (MidiInputLister lister);
    static juce::Array<juce::MidiDeviceInfo> getMidiInputs();

    class MidiInputSelectorComponentListBox : public juce::ListBox, private juce::ListBoxModel
    {
    public:
        MidiInputSelectorComponentListBox (juce::AudioDeviceManager& manager, const juce::String& noItemsText);

        void updateDevices();
        void paintOverChildren (juce::Graphics&) override;
        int getNumRows() override { return items.size(); }
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        void returnKeyPressed (int row) override;

    private:
        void flipEnablement (int row);

        juce::AudioDeviceManager& deviceManager;
        juce::String noItemsMessage;
        // A snapshot that getNumRows measures, so a device plugged in or removed does not alter
        // the rows until the array is refilled.
        juce::Array<juce::MidiDeviceInfo> items;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputSelectorComponentListBox)
    };

    juce::ComboBox* getDeviceTypeBox() const noexcept { return deviceTypeDropDown.get(); }
    AudioDeviceSettingsPanel* getSettingsPanel() const noexcept
    {
        // Gives null both when no settings component exists and when the one held is of another
        // class.
        return dynamic_cast<AudioDeviceSettingsPanel*> (audioDeviceSettingsComp.get());
    }
    MidiInputSelectorComponentListBox* getMidiInputList() const noexcept { return midiInputsList.get(); }

    /** Runs the full update: type box, panel, MIDI devices, layout. */
    void updateAllControls();

private:
    // Change messages and timer ticks both arrive on the message thread, so these two callbacks
    // cannot run at the same time.
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void updateDeviceType();
    void updateMidiOutput();

    juce::AudioDeviceManager& deviceManager;

public:
    // Shared, so code that copies this pointer can keep the box alive after the component is gone.
    std::shared_ptr<juce::ComboBox> midiChannelSelector;
    std::unique_ptr<juce::Label> midiChannelLabel;

private:
    std::unique_ptr<juce::ComboBox> deviceTypeDropDown;
    std::unique_ptr<juce::Label> deviceTypeDropDownLabel;
    std::unique_ptr<juce::Component> audioDeviceSettingsComp;
    juce::String audioDeviceSettingsCompType;
    const int itemHeight = 24;
    // Declared with the output limits first, while the constructor takes the input limits first.
    // Members are initialised in declaration order, whatever order an initialiser list uses.
    const int minOutputChannels, maxOutputChannels, minInputChannels, maxInputChannels;
    const bool showChannelsAsStereoPairs;
    const bool hideAdvancedOptionsWithButton;
    juce::Array<juce::MidiDeviceInfo> currentMidiOutputs;
    std::unique_ptr<MidiInputSelectorComponentListBox> midiInputsList;
    std::unique_ptr<juce::ComboBox> midiOutputSelector;
    std::unique_ptr<juce::Label> midiInputsLabel, midiOutputLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSelectorComponent)
};
} // namespace kelvra::gui
