#pragma once

#include <KV_Shared_Lib/gui/KV_AudioDeviceHost.h>
#include <KV_Shared_Lib/gui/KV_AudioDeviceSelectorComponent.h>
#include <KV_Shared_Lib/utils/KV_GuiSettingsKeys.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvra::gui
{
/** The stand-alone application's audio and MIDI page: the running holder's device selector and, for a
    processor with audio input, the input mute. Follows "activeMidiChannel" in the settings tree. */
class AudioMidiSettingsWindow : public juce::Component, public juce::ValueTree::Listener
{
public:
    using StateNodes = AudioMidiSettingsWindowStateNodes;

    /** The running stand-alone host, found through the desktop's windows; null outside the stand-alone
        application or without its main window. */
    static AudioDeviceHost* findDeviceHost();

    AudioMidiSettingsWindow (AudioDeviceHost& host, juce::AudioProcessor* processor);
    ~AudioMidiSettingsWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    /** The selector's height plus the feedback row when it shows. */
    int getRecommendedHeight() const;

    /** The item of a stored channel: 0 ("ALL") for anything outside 0 to 16, as the processor reads it. */
    static int channelItemIndex (const juce::var& storedChannel);

    AudioDeviceSelectorComponent deviceSelector;
    AudioDeviceHost& deviceHost;
    juce::Label shouldMuteLabel { "Feedback Loop:", "Feedback Loop:" };
    juce::ToggleButton shouldMuteButton { "Mute audio input" };
    bool isResizing = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMidiSettingsWindow)
};
} // namespace kelvra::gui
