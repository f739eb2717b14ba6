#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>

namespace kelvra::gui
{
/** What the stand-alone host lends the editor's audio and MIDI page. The host sits above the editor, so
    the editor knows it only through this. */
class AudioDeviceHost
{
public:
    struct Channels
    {
        int inputs = 0, outputs = 0;
    };

    virtual ~AudioDeviceHost() = default;

    virtual juce::AudioDeviceManager& getDeviceManager() = 0;
    /** True while the audio input is muted against feedback. */
    virtual juce::Value& getMuteInputValue() = 0;
    virtual bool hasPotentialFeedbackLoop() const = 0;
    /** The first channel configuration the host was given, if any. */
    virtual std::optional<Channels> getChannelConfiguration() const = 0;
    /** Opens the devices now if the host has not tried yet (it may wait for its window's first paint). */
    virtual void openDevices() {}
    /** Runs `callback` on the message thread once the host has tried to open its devices: at once if it has. */
    virtual void callOnceDevicesTried (std::function<void()> callback) { callback(); }
};

/** A top-level window that holds the running audio device host. */
class AudioDeviceHostWindow
{
public:
    virtual ~AudioDeviceHostWindow() = default;
    virtual AudioDeviceHost* getAudioDeviceHost() = 0;
};
} // namespace kelvra::gui
