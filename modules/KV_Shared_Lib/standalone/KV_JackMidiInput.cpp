#include "KV_JackMidiInput.h"

#include "KV_JackCallbackTarget.h"
#include "KV_JackServerWatch.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>

namespace kelvra
{
namespace
{
    /** Notes, controllers and the other short messages; system exclusive is left out, since queuing it
        would allocate on JACK's thread and the instrument reads none. */
    constexpr std::uint32_t longestShortMessage = 3;

    void ignoreMessage (const char*)
    {
    }

    class JackMidiClient final : public JackMidiInput
    {
    public:
        JackMidiClient (jack_client_t* clientToUse, juce::MidiMessageCollector& collectorToUse)
            : client (clientToUse),
              collector (collectorToUse)
        {
        }

        ~JackMidiClient() override
        {
            if (! serverGone)
            {
                // The close ends libjack's threads of the client.
                jack_deactivate (client);
                jack_client_close (client);
                delete target;
                return;
            }

            // A client whose server went away is left as it is, with its target (see JackCallbackTarget).
            Target::detachAndKeep (target);
        }

        bool start()
        {
            port = jack_port_register (client, portName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
            if (port == nullptr || jack_set_process_callback (client, processCallback, target) != 0)
                return false;

            jack_on_info_shutdown (client, shutdownCallback, target);
            return jack_activate (client) == 0;
        }

        juce::String getPortName() const override { return jack_port_name (port); }
        bool hasLostServer() const noexcept override { return serverGone; }

    private:
        using Target = JackCallbackTarget<JackMidiClient>;

        static int processCallback (jack_nframes_t numFrames, void* target)
        {
            static_cast<Target*> (target)->call ([numFrames] (JackMidiClient& input) { input.process (numFrames); });
            return 0;
        }

        static void shutdownCallback (jack_status_t, const char*, void* target)
        {
            static_cast<Target*> (target)->call (
                [] (JackMidiClient& input)
                {
                    JackServerWatch::get().serverWentAway();
                    input.serverGone = true;
                });
        }

        void process (jack_nframes_t numFrames)
        {
            queuePeriod (jack_port_get_buffer (port, numFrames), numFrames, static_cast<double> (jack_get_sample_rate (client)),
                         collector);
        }

        jack_client_t* client;
        Target* target = new Target (*this);
        jack_port_t* port = nullptr;
        juce::MidiMessageCollector& collector;
        std::atomic<bool> serverGone { false };
    };
} // namespace

void JackMidiInput::queuePeriod (void* portBuffer, std::uint32_t numFrames, double sampleRate,
                                 juce::MidiMessageCollector& collector)
{
    const auto count = jack_midi_get_event_count (portBuffer);
    if (count == 0 || sampleRate <= 0.0)
        return;

    // The collector places a message by its time since the block it last gave out: the period that has just
    // passed ends now.
    const auto periodStart = juce::Time::getMillisecondCounterHiRes() * 0.001 - numFrames / sampleRate;

    for (jack_nframes_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event;
        if (jack_midi_event_get (&event, portBuffer, i) != 0 || event.size == 0 || event.size > longestShortMessage)
            continue;

        collector.addMessageToQueue (
            juce::MidiMessage (event.buffer, static_cast<int> (event.size), periodStart + event.time / sampleRate));
    }
}

JackMidiInput::QuietProbe::QuietProbe() : errorCallback (jack_error_callback), infoCallback (jack_info_callback)
{
    jack_set_error_function (ignoreMessage);
    jack_set_info_function (ignoreMessage);
}

JackMidiInput::QuietProbe::~QuietProbe()
{
    jack_set_error_function (errorCallback);
    jack_set_info_function (infoCallback);
}

void JackMidiInput::reserve (juce::MidiMessageCollector& collector)
{
    // A short message takes its bytes, a 4-byte time and a 2-byte size in the collector's buffer.
    constexpr std::size_t denselyPlayedPeriod = 1024 * (4 + 2 + 3);
    collector.ensureStorageAllocated (denselyPlayedPeriod);
}

std::unique_ptr<JackMidiInput> JackMidiInput::open (const juce::String& clientName, juce::MidiMessageCollector& collector)
{
    reserve (collector);

    if (! JackServerWatch::get().mayOpenClient())
        return {};

    jack_status_t status {};
    auto* client = jack_client_open (clientName.toRawUTF8(), JackNoStartServer, &status);
    if (client == nullptr)
        return {};
    JackServerWatch::get().connected();

    auto input = std::make_unique<JackMidiClient> (client, collector);
    if (! input->start())
        return {};

    return input;
}
} // namespace kelvra
