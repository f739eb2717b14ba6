#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace kelvra
{
/** JACK as one client that carries the audio ports and the MIDI input together, in place of JUCE's JACK
    device type (audio only) beside a second client for MIDI: one client means one process callback, so JACK
    wakes one thread of ours a period instead of two.

    The devices offered are the other clients with audio ports, as JUCE's JACK type offers them: each
    channel of the chosen client gets a port of ours (`in_N`, `out_N`) connected to it. When a message
    collector is given, the client also has a MIDI input `midi_in`, aliased `<client> MIDI:midi_in` (the port
    a separate MIDI client had before), and its messages are queued in the collector at their time in the
    period, just before the audio callback runs. */
class JackDeviceType : public juce::AudioIODeviceType, private juce::Timer
{
public:
    static constexpr const char* typeName = "JACK";
    static constexpr const char* midiPortName = "midi_in";

    /** `clientName` is ours (never offered as a device); `midiCollector` may be null (no MIDI port). */
    JackDeviceType (const juce::String& clientName, juce::MidiMessageCollector* midiCollector);
    ~JackDeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    /** Whether `device` is one of ours with a MIDI input port registered. */
    static bool carriesMidi (juce::AudioIODevice* device);

    /** The name the MIDI port's alias gives the client: "<client> MIDI". */
    static juce::String midiAliasClientName (const juce::String& clientName) { return clientName + " MIDI"; }

    /** From a device's server's shutdown notice until another server's devices are listed. */
    bool isSeekingServer() const noexcept { return seekingServer; }

    /** How often, after a server's shutdown notice, the type looks for another server. */
    static constexpr int watchIntervalMilliseconds = 500;

private:
    class Device;

    /** A device's server sent its shutdown notice: the list empties without asking JACK, and the type
        watches for another server, whose devices it lists and announces once it runs. */
    void serverWentAway();
    void timerCallback() override;

    juce::String clientName;
    juce::MidiMessageCollector* collector;
    juce::StringArray inputNames, outputNames;
    /** The ports that fed the MIDI input when the last device closed. */
    juce::StringArray midiSources;
    /** From a server's shutdown notice until another server's devices are listed. */
    bool seekingServer = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackDeviceType)
};
} // namespace kelvra
