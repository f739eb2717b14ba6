/*
 * Shows the host's device selector and, when the host reports a possible feedback loop, a mute row
 * above it. The constructor opens the devices before the selector reads them and ties the mute
 * button to the host's own mute value. Height flows upwards: when the selector changes its size,
 * childBoundsChanged resizes the page to the recommended height, which runs resized again. The
 * isResizing flag keeps that layout pass from starting another. A listener callback carries a
 * stored MIDI channel into the selector.
 */
#include "KV_AudioMidiSettingsWindow.h"

#include <KV_Shared_Lib/gui/KV_GlobalStyleSheet.h>
#include <KV_Shared_Lib/gui/KV_PluginSettingsComponent.h>

namespace kelvra::gui
{
namespace
{
    constexpr int numMidiChannels = 16;
    constexpr float separatorThickness = 2.0f;
    constexpr float separatorBrightness = 0.8f;

    struct ChannelLimits
    {
        int inputs = 0, outputs = 0;
    };

    /** The host's first channel configuration, overridden by the processor's first buses. */
    ChannelLimits channelLimits (const AudioDeviceHost& host, juce::AudioProcessor* processor)
    {
        // Later sources win: a host configured for 1 input and a processor whose first input bus
        // defaults to stereo give 2. A processor without an input bus leaves the host's figure,
        // and without either source the limit stays 0.
        ChannelLimits limits;
        if (const auto configured = host.getChannelConfiguration())
        {
            limits.inputs = juce::jmax (0, configured->inputs);
            limits.outputs = juce::jmax (0, configured->outputs);
        }

        if (processor != nullptr)
        {
            if (auto* bus = processor->getBus (true, 0))
                limits.inputs = juce::jmax (0, bus->getDefaultLayout().size());
            if (auto* bus = processor->getBus (false, 0))
                limits.outputs = juce::jmax (0, bus->getDefaultLayout().size());
        }
        return limits;
    }

    /** The page shows the device manager as it is: a host still waiting to open its devices opens them first. */
    AudioDeviceHost& withDevicesOpen (AudioDeviceHost& host)
    {
        // Runs inside the constructor's initialiser list, because the selector is built there on
        // the device manager.
        host.openDevices();
        return host;
    }
} // namespace

AudioDeviceHost* AudioMidiSettingsWindow::findDeviceHost()
{
    if (! isRunningStandalone())
        return nullptr;

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<AudioDeviceHostWindow*> (desktop.getComponent (i)))
            return window->getAudioDeviceHost();
    return nullptr;
}

int AudioMidiSettingsWindow::channelItemIndex (const juce::var& storedChannel)
{
    const auto channel = static_cast<int> (storedChannel);
    // Both ends count as valid: 16 gives item 16, while 17 and -1 give 0.
    return juce::isPositiveAndNotGreaterThan (channel, numMidiChannels) ? channel : 0;
}

AudioMidiSettingsWindow::AudioMidiSettingsWindow (AudioDeviceHost& host, juce::AudioProcessor* processor)
    : deviceSelector (withDevicesOpen (host).getDeviceManager(), 0, channelLimits (host, processor).inputs, 0,
                      channelLimits (host, processor).outputs, true, false, true, false),
      deviceHost (host)
{
    setOpaque (true);
    shouldMuteButton.setClickingTogglesState (true);
    // Button and host share one value from here on, so a change on either side shows on the other.
    shouldMuteButton.getToggleStateValue().referTo (deviceHost.getMuteInputValue());

    addAndMakeVisible (deviceSelector);

    // The button's visibility is settled here, and both resized and getRecommendedHeight go by it.
    if (deviceHost.hasPotentialFeedbackLoop())
    {
        addAndMakeVisible (shouldMuteButton);
        addAndMakeVisible (shouldMuteLabel);
        shouldMuteLabel.attachToComponent (&shouldMuteButton, true);
    }
}

AudioMidiSettingsWindow::~AudioMidiSettingsWindow()
{
    // The button is declared after the label and so is destroyed first; detaching here ends the
    // label's tie to it while both still exist.
    shouldMuteLabel.attachToComponent (nullptr, false);
}

int AudioMidiSettingsWindow::getRecommendedHeight() const
{
    const auto itemHeight = deviceSelector.getItemHeight();
    // Must match the row laid out in resized: an item height of 24 adds 24 + 12 = 36.
    return deviceSelector.getHeight() + (shouldMuteButton.isVisible() ? itemHeight + itemHeight / 2 : 0);
}

void AudioMidiSettingsWindow::paint (juce::Graphics& g)
{
    g.fillAll (GlobalStyleSheet::DarkGrey);
    g.setColour (GlobalStyleSheet::DarkGrey.brighter (separatorBrightness));
    const auto bottom = static_cast<float> (deviceSelector.getBottom());
    g.drawLine (static_cast<float> (deviceSelector.getX()), bottom, static_cast<float> (deviceSelector.getRight()), bottom,
                separatorThickness);
}

void AudioMidiSettingsWindow::resized()
{
    // Setting the selector's bounds below calls childBoundsChanged, which would call setSize in
    // the middle of this layout without the flag.
    const juce::ScopedValueSetter<bool> resizing (isResizing, true);

    if (shouldMuteButton.isVisible())
    {
        const auto h = deviceSelector.getItemHeight();
        // With an item height of 24 the button spans 12 to 36 and the selector starts at 36. The
        // free 35% on the left holds the attached label.
        const auto s = h / 2;
        shouldMuteButton.setBounds (static_cast<int> (0.35 * getWidth()), s, static_cast<int> (0.6 * getWidth()), h);
        deviceSelector.setBounds (0, h + s, getWidth(), juce::jmax (0, getHeight() - h - s));
    }
    else
    {
        deviceSelector.setBounds (getLocalBounds());
    }
}

void AudioMidiSettingsWindow::childBoundsChanged (juce::Component* child)
{
    if (! isResizing && child == &deviceSelector)
        setSize (getWidth(), getRecommendedHeight());
}

void AudioMidiSettingsWindow::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Sends no notification, so following the tree does not come back as a user's choice.
    if (property == StateNodes::ActiveMIDIChannel)
        deviceSelector.midiChannelSelector->setSelectedItemIndex (channelItemIndex (tree[property]), juce::dontSendNotification);
}
} // namespace kelvra::gui
