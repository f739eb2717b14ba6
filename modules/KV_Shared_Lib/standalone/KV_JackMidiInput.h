#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <cstdint>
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
    /** Whether the server went away; the client then hears nothing more. */
    virtual bool hasLostServer() const noexcept = 0;

    /** JACK's process thread: queues the short messages of one period's MIDI port buffer in the collector,
        each at its time within the period that has just passed, so that the next block taken from the
        collector has them at their frames. System exclusive is left out: queuing it would allocate. */
    static void queuePeriod (void* portBuffer, std::uint32_t numFrames, double sampleRate, juce::MidiMessageCollector& collector);

    /** Message thread, before JACK's process thread queues into the collector: room for a dense period
        (about a thousand short messages), so queuing never grows the collector's buffer on that thread. Its
        block hand-over and resets keep the room. */
    static void reserve (juce::MidiMessageCollector& collector);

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
