/*
 * Presents the other clients of a running JACK server as audio devices. JackDeviceType scans for
 * client names and creates a Device, which opens its own JACK client, registers ports to match the
 * chosen clients and connects them in open(). JACK's threads reach the device through a
 * heap-allocated callback target, and the process callback hands port buffers to the current JUCE
 * callback. When the server goes away, serverGone stops further libjack calls by the device, an
 * async update empties the type's lists, and the type's timer scans until a server with clients
 * answers.
 */
#include "KV_JackDevice.h"

#include "KV_JackCallbackTarget.h"
#include "KV_JackMidiInput.h"
#include "KV_JackServerWatch.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

namespace kelvra
{
namespace
{
    /** The full names of the ports of one kind, as JACK lists them. */
    juce::StringArray listPorts (jack_client_t* client, const char* type, unsigned long flags)
    {
        juce::StringArray names;
        if (client == nullptr)
            return names;

        // JACK hands over a null-terminated array that must be released with jack_free; the names
        // are copied first.
        if (const auto** ports = jack_get_ports (client, nullptr, type, flags))
        {
            for (int i = 0; ports[i] != nullptr; ++i)
                names.add (juce::CharPointer_UTF8 (ports[i]));
            jack_free (ports);
        }
        return names;
    }

    juce::String clientOf (const juce::String& portName)
    {
        // JACK's full port names read client:port, so system:capture_1 gives system.
        return portName.upToFirstOccurrenceOf (":", false, false);
    }

    /** The audio ports of `clientName` that feed us (`ourInputs`) or that we feed. */
    juce::StringArray portsOfClient (jack_client_t* client, const juce::String& clientName, bool ourInputs)
    {
        juce::StringArray found;
        if (clientName.isEmpty())
            return found;

        // The direction is seen from the other client: what feeds our inputs is one of its output
        // ports.
        for (const auto& port : listPorts (client, JACK_DEFAULT_AUDIO_TYPE, ourInputs ? JackPortIsOutput : JackPortIsInput))
            if (clientOf (port) == clientName)
                found.add (port);
        return found;
    }
} // namespace

//======================================================================================================
class JackDeviceType::Device final : public juce::AudioIODevice, private juce::AsyncUpdater
{
public:
    // The device takes the output client's name, or the input client's when there is no output.
    // The early returns below leave client null, which the other methods check for; target already
    // exists by then, so the destructor can release it in all cases.
    Device (JackDeviceType& ownerType, const juce::String& inputName, const juce::String& outputName)
        : juce::AudioIODevice (outputName.isNotEmpty() ? outputName : inputName, JackDeviceType::typeName),
          inputClientName (inputName),
          outputClientName (outputName),
          owner (ownerType),
          collector (ownerType.collector)
    {
        if (! JackServerWatch::get().mayOpenClient())
            return;

        const JackMidiInput::QuietProbe quiet;
        jack_status_t status {};
        // JackNoStartServer makes the open fail when no server runs, instead of launching one.
        client = jack_client_open (owner.clientName.toRawUTF8(), JackNoStartServer, &status);
        if (client == nullptr)
            return;
        JackServerWatch::get().connected();

        sources = portsOfClient (client, inputClientName, true);
        destinations = portsOfClient (client, outputClientName, false);

        // Our port i belongs to sources[i], and likewise for destinations; open() relies on the
        // equal order when it connects them. The port names count from 1.
        for (int i = 0; i < sources.size(); ++i)
            inputPorts.push_back (registerPort ("in_" + juce::String (i + 1), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput));
        for (int i = 0; i < destinations.size(); ++i)
            outputPorts.push_back (registerPort ("out_" + juce::String (i + 1), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput));

        // midiPort is set only when there is a collector, which lets process() use the collector
        // after checking the port alone.
        if (collector != nullptr)
        {
            JackMidiInput::reserve (*collector);
            midiPort = registerPort (midiPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
            if (midiPort != nullptr)
            {
                // Asks JACK for the client's name, since the server may have altered the requested
                // one to make it unique.
                const auto alias = midiAliasClientName (jack_get_client_name (client)) + ":" + midiPortName;
                jack_port_set_alias (midiPort, alias.toRawUTF8());
            }
        }

        // Sized here so that process() need not allocate. The one extra entry keeps data()
        // pointing at a real element when there are no ports.
        inputPointers.resize (inputPorts.size() + 1, nullptr);
        outputPointers.resize (outputPorts.size() + 1, nullptr);

        // Set while inactive, as JACK requires; the callbacks do nothing until the device runs.
        jack_set_process_callback (client, processCallback, target);
        jack_set_xrun_callback (client, xrunCallback, target);
        jack_on_info_shutdown (client, shutdownCallback, target);
    }

    ~Device() override
    {
        cancelPendingUpdate();
        // Comes before the client is closed, because it still reads the MIDI connections and
        // deactivates the client.
        close();
        if (client == nullptr || ! serverGone)
        {
            // The close ends libjack's threads of the client.
            if (client != nullptr)
                jack_client_close (client);
            // Deleted after the client's close, since until then JACK's threads may still use the
            // pointer.
            delete target;
            return;
        }

        // A client whose server went away is left as it is, with its target (see JackCallbackTarget).
        Target::detachAndKeep (target);
    }

    bool carriesMidi() const noexcept { return midiPort != nullptr && active; }

    juce::StringArray getOutputChannelNames() override { return channelNames (destinations); }
    juce::StringArray getInputChannelNames() override { return channelNames (sources); }

    // The server fixes the rate and the block size, so the current value is the only choice
    // offered. Without a client or a server the list is empty, and the getters for the current
    // values below give 0.
    juce::Array<double> getAvailableSampleRates() override
    {
        if (client == nullptr || serverGone)
            return {};
        return { static_cast<double> (jack_get_sample_rate (client)) };
    }

    juce::Array<int> getAvailableBufferSizes() override
    {
        if (client == nullptr || serverGone)
            return {};
        return { static_cast<int> (jack_get_buffer_size (client)) };
    }

    int getDefaultBufferSize() override { return getCurrentBufferSizeSamples(); }
    int getCurrentBufferSizeSamples() override
    {
        return client != nullptr && ! serverGone ? static_cast<int> (jack_get_buffer_size (client)) : 0;
    }
    double getCurrentSampleRate() override
    {
        return client != nullptr && ! serverGone ? static_cast<double> (jack_get_sample_rate (client)) : 0.0;
    }
    // JACK's default audio type carries 32 bit floats.
    int getCurrentBitDepth() override { return 32; }

    // The requested sample rate and buffer size are ignored, as the server sets both.
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double, int) override
    {
        // Closing first also saves the current MIDI connections, which are restored further down.
        close();
        if (client == nullptr || serverGone)
            return lastError = "No JACK server is running";

        activeInputs = inputChannels;
        // Drops the channels that have no port: with 2 ports and bits 0 to 7 requested, the bits
        // from 2 upwards are cleared. Both masks are written before activation because process()
        // reads them without a lock.
        activeInputs.setRange (static_cast<int> (inputPorts.size()), activeInputs.getHighestBit() + 1, false);
        activeOutputs = outputChannels;
        activeOutputs.setRange (static_cast<int> (outputPorts.size()), activeOutputs.getHighestBit() + 1, false);

        // Must precede the connections below, since JACK connects only the ports of an active
        // client.
        if (jack_activate (client) != 0)
            return lastError = "JACK did not start the client";
        active = true;

        // jack_connect takes the sending port first, so the other client's port leads here and
        // ours leads in the output loop.
        for (int i = 0; i < static_cast<int> (inputPorts.size()); ++i)
            if (activeInputs[i])
                jack_connect (client, sources[i].toRawUTF8(), jack_port_name (inputPorts[static_cast<size_t> (i)]));
        for (int i = 0; i < static_cast<int> (outputPorts.size()); ++i)
            if (activeOutputs[i])
                jack_connect (client, jack_port_name (outputPorts[static_cast<size_t> (i)]), destinations[i].toRawUTF8());

        // Whoever played into the MIDI port before a reopen (a new device, other channels) plays on.
        if (midiPort != nullptr)
            for (const auto& source : owner.midiSources)
                jack_connect (client, source.toRawUTF8(), jack_port_name (midiPort));

        lastError.clear();
        return {};
    }

    void close() override
    {
        // The audio callback is taken out and told it has stopped before the client is
        // deactivated.
        stop();
        if (! active)
            return;

        // Read before deactivating, which disconnects the ports. The list lives in the owner, so a
        // newly created device can pick it up as well.
        if (midiPort != nullptr && ! serverGone)
            owner.midiSources = connectionsOf (midiPort);

        // With the server gone libjack is left alone and only our own state changes.
        if (! serverGone)
            jack_deactivate (client);
        active = false;
    }

    bool isOpen() override { return active; }

    // Swaps the running callback; stop() is the same swap with null. Passing the callback already
    // in place does nothing, so a repeated stop() sends no second audioDeviceStopped.
    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (! active || newCallback == callback.load())
            return;

        // Prepared before the swap, because the next period may already call it.
        if (newCallback != nullptr)
            newCallback->audioDeviceAboutToStart (this);

        // The order matters: swap, wait for a period in flight, and only then tell the previous
        // callback, which may release its resources once it has been stopped.
        auto* previous = callback.exchange (newCallback);
        waitForProcessToLeave();

        if (previous != nullptr)
            previous->audioDeviceStopped();
    }

    void stop() override { start (nullptr); }

    bool isPlaying() override { return callback.load() != nullptr; }
    juce::String getLastError() override { return lastError; }
    // Relaxed order is enough for a counter that guards no other data.
    int getXRunCount() const noexcept override { return xruns.load (std::memory_order_relaxed); }

    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }

    int getOutputLatencyInSamples() override { return latencyOf (outputPorts, JackPlaybackLatency); }
    int getInputLatencyInSamples() override { return latencyOf (inputPorts, JackCaptureLatency); }

    const juce::String inputClientName, outputClientName;

private:
    jack_port_t* registerPort (const juce::String& name, const char* type, unsigned long flags)
    {
        return jack_port_register (client, name.toRawUTF8(), type, flags, 0);
    }

    static juce::StringArray channelNames (const juce::StringArray& ports)
    {
        // Shows only the part after the colon: system:capture_1 becomes capture_1.
        juce::StringArray names;
        for (const auto& port : ports)
            names.add (port.fromFirstOccurrenceOf (":", false, false));
        return names;
    }

    static juce::StringArray connectionsOf (const jack_port_t* port)
    {
        juce::StringArray names;
        // A null result means the port has no connections and leaves the list empty.
        if (const auto** connections = jack_port_get_connections (port))
        {
            for (int i = 0; connections[i] != nullptr; ++i)
                names.add (juce::CharPointer_UTF8 (connections[i]));
            jack_free (connections);
        }
        return names;
    }

    // Reports the worst case, the largest maximum over the ports; with no ports it is 0.
    int latencyOf (const std::vector<jack_port_t*>& ports, jack_latency_callback_mode_t mode) const
    {
        jack_nframes_t latency = 0;
        if (serverGone)
            return 0;
        for (auto* port : ports)
        {
            jack_latency_range_t range {};
            jack_port_get_latency_range (port, mode, &range);
            latency = std::max (latency, range.max);
        }
        return static_cast<int> (latency);
    }

    /** The process callback reads the callback once per period: after the swap, one wait for a period in
        flight is enough to know the previous callback is not used any more. */
    void waitForProcessToLeave() const
    {
        while (processing.load())
            juce::Thread::yield();
    }

    using Target = JackCallbackTarget<Device>;

    static int processCallback (jack_nframes_t numFrames, void* target)
    {
        // Going through the target means that nothing runs once the device has detached.
        static_cast<Target*> (target)->call ([numFrames] (Device& device) { device.process (numFrames); });
        // A non-zero result would make JACK drop the client from its process graph.
        return 0;
    }

    void process (jack_nframes_t numFrames)
    {
        // Raised before the callback is read. With sequentially consistent atomics, either start()
        // sees the flag and waits, or this period already sees the new callback.
        processing.store (true);
        auto* current = callback.load();

        // Active channels are packed to the front: with bits 0 and 2 set, entries 0 and 1 hold the
        // buffers of ports 0 and 2, and numIns is 2.
        int numIns = 0, numOuts = 0;
        for (size_t i = 0; i < inputPorts.size(); ++i)
            if (activeInputs[static_cast<int> (i)])
                inputPointers[static_cast<size_t> (numIns++)] =
                    static_cast<const float*> (jack_port_get_buffer (inputPorts[i], numFrames));
        for (size_t i = 0; i < outputPorts.size(); ++i)
            if (activeOutputs[static_cast<int> (i)])
                outputPointers[static_cast<size_t> (numOuts++)] =
                    static_cast<float*> (jack_port_get_buffer (outputPorts[i], numFrames));

        if (current != nullptr)
        {
            // Queued before the block is asked for, so the messages land in this very block.
            if (midiPort != nullptr)
                JackMidiInput::queuePeriod (jack_port_get_buffer (midiPort, numFrames), numFrames,
                                            static_cast<double> (jack_get_sample_rate (client)), *collector);

            current->audioDeviceIOCallbackWithContext (inputPointers.data(), numIns, outputPointers.data(), numOuts,
                                                       static_cast<int> (numFrames), {});
        }
        else
        {
            // JACK does not silence output buffers by itself, so without a callback old samples
            // could be heard.
            for (int i = 0; i < numOuts; ++i)
                juce::FloatVectorOperations::clear (outputPointers[static_cast<size_t> (i)], static_cast<int> (numFrames));
        }

        // Lowered last, after the final use of the callback, since start() takes it as proof that
        // the period is over.
        processing.store (false);
    }

    static int xrunCallback (void* target)
    {
        static_cast<Target*> (target)->call ([] (Device& device) { device.xruns.fetch_add (1, std::memory_order_relaxed); });
        return 0;
    }

    /** The server went away: the device manager hears that its device list changed and falls back. */
    static void shutdownCallback (jack_status_t, const char*, void* target)
    {
        static_cast<Target*> (target)->call (
            [] (Device& device)
            {
                JackServerWatch::get().serverWentAway();
                // Set before the update is triggered, so the device has stopped calling the lost
                // server by the time the owner reacts.
                device.serverGone = true;
                device.triggerAsyncUpdate();
            });
    }

    // Runs on the message thread, which keeps the owner's lists and listeners off JACK's thread.
    void handleAsyncUpdate() override { owner.serverWentAway(); }

    // The device writes its MIDI sources back here and calls it on a lost server, so the type has
    // to outlive its devices.
    JackDeviceType& owner;
    juce::MidiMessageCollector* collector;
    // On the heap because it may have to outlive the device. This initialiser runs before the
    // constructor body, ahead of the early returns there.
    Target* target = new Target (*this);
    jack_client_t* client = nullptr;
    juce::StringArray sources, destinations;
    std::vector<jack_port_t*> inputPorts, outputPorts;
    jack_port_t* midiPort = nullptr;
    std::vector<const float*> inputPointers;
    std::vector<float*> outputPointers;
    juce::BigInteger activeInputs, activeOutputs;
    bool active = false;
    juce::String lastError;

    std::atomic<juce::AudioIODeviceCallback*> callback { nullptr };
    std::atomic<bool> processing { false };
    std::atomic<bool> serverGone { false };
    std::atomic<int> xruns { 0 };
};

//======================================================================================================
JackDeviceType::JackDeviceType (const juce::String& clientNameToUse, juce::MidiMessageCollector* midiCollector)
    : juce::AudioIODeviceType (typeName),
      clientName (clientNameToUse),
      collector (midiCollector)
{
    // Also for a MIDI client of the stand-alone's own, whose server may go while no device of ours runs.
    startTimer (watchIntervalMilliseconds);
}

JackDeviceType::~JackDeviceType() = default;

void JackDeviceType::serverWentAway()
{
    // Set first so that the timer looks for a new server; the lists are emptied before the
    // listeners are called, so they find no devices from the lost one.
    seekingServer = true;
    inputNames.clear();
    outputNames.clear();
    callDeviceChangeListeners();
}

void JackDeviceType::timerCallback()
{
    auto& watch = JackServerWatch::get();
    // Latches: once a search has begun it goes on over later ticks until a scan finds a device.
    seekingServer = seekingServer || watch.isAwaitingServer();
    if (! seekingServer || ! watch.mayOpenClient())
        return;

    // A server that has just made its socket may not take clients yet: the next tick asks again.
    scanForDevices();
    if (inputNames.isEmpty() && outputNames.isEmpty())
        return;

    seekingServer = false;
    callDeviceChangeListeners();
}

void JackDeviceType::scanForDevices()
{
    // Emptied before the early returns, so a failed scan leaves no stale names.
    inputNames.clear();
    outputNames.clear();

    // Never while a server that sent its notice goes down; the timer lists the next server's devices.
    if (! JackServerWatch::get().mayOpenClient())
        return;

    const JackMidiInput::QuietProbe quiet;
    jack_status_t status {};
    // A short-lived client under its own name does the listing, so a scan needs no open device.
    auto* client = jack_client_open ((clientName + " scan").toRawUTF8(), JackNoStartServer, &status);
    if (client == nullptr)
        return;
    JackServerWatch::get().connected();

    // Other clients' outputs are our inputs. Several ports of one client give one entry:
    // system:capture_1 and system:capture_2 add system once. Our own client is skipped, so the
    // device is not offered to itself.
    for (const auto& port : listPorts (client, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput))
        if (const auto name = clientOf (port); name != clientName)
            inputNames.addIfNotAlreadyThere (name);
    for (const auto& port : listPorts (client, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput))
        if (const auto name = clientOf (port); name != clientName)
            outputNames.addIfNotAlreadyThere (name);

    jack_client_close (client);
}

juce::StringArray JackDeviceType::getDeviceNames (bool wantInputNames) const
{
    return wantInputNames ? inputNames : outputNames;
}

int JackDeviceType::getDefaultDeviceIndex (bool) const
{
    return 0;
}

int JackDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // A device of another type fails the cast and gets -1.
    if (auto* ours = dynamic_cast<Device*> (device))
        return asInput ? inputNames.indexOf (ours->inputClientName) : outputNames.indexOf (ours->outputClientName);
    return -1;
}

juce::AudioIODevice* JackDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    // One known side is enough. An unknown name is passed on as an empty string, for which
    // portsOfClient finds no ports, giving an input-only or output-only device.
    if (! inputNames.contains (inputDeviceName) && ! outputNames.contains (outputDeviceName))
        return nullptr;

    return new Device (*this, inputNames.contains (inputDeviceName) ? inputDeviceName : juce::String(),
                       outputNames.contains (outputDeviceName) ? outputDeviceName : juce::String());
}

bool JackDeviceType::carriesMidi (juce::AudioIODevice* device)
{
    // The cast gives null for a null pointer or another type's device, and both count as carrying
    // no MIDI.
    auto* ours = dynamic_cast<Device*> (device);
    return ours != nullptr && ours->carriesMidi();
}
} // namespace kelvra
