#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace kelvra
{
/** A JACK client with one MIDI input port whose messages go to a message collector. JUCE's JACK device
    carries audio only, so the stand-alone application opens this beside it to be played from JACK MIDI. */
class JackMidiInput
{
public:
    static constexpr const char* portName = "midi_in";

    virtual ~JackMidiInput() = default;

    /** Opens the client when a JACK server runs (it never starts one); null otherwise. Messages arrive
        on JACK's process thread and are queued in the collector with their time within the period. */
    static std::unique_ptr<JackMidiInput> open (const juce::String& clientName, juce::MidiMessageCollector& collector);

    /** The full name of the input port ("client:midi_in"). */
    virtual juce::String getPortName() const = 0;

    /** Keeps libjack quiet while it looks for a server: without one it reports every failed connection,
        which is no error for a program that then plays through ALSA. */
    class QuietProbe
    {
    public:
        QuietProbe();
        ~QuietProbe();

    private:
        void (*errorCallback) (const char*);
        void (*infoCallback) (const char*);
    };
};
} // namespace kelvra
