#include <KV_Shared_Lib/standalone/KV_JackDevice.h>
#include <KV_Shared_Lib/standalone/KV_JackMidiInput.h>
#include <support/AllocationCounter.h>
#include <support/MessagePump.h>
#include <support/ScopedTestHome.h>

#include <gtest/gtest.h>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using kelvra::JackDeviceType;
using torvane::test::MessagePump;

namespace
{
constexpr int sampleRate = 48000;
constexpr int period = 256;
constexpr int serverTimeoutMilliseconds = 20000;
const juce::String ourClient { "TorvaneJackTest" };

/** A JACK server of the test's own (dummy driver), ended with the test, and with the test's process however
    that ends (a failed assertion, a sanitizer's report, a timeout's kill). */
class DummyServer
{
public:
    explicit DummyServer (const juce::String& name)
    {
        const auto jackd = juce::File ("/usr/bin/jackd");
        if (! jackd.existsAsFile())
            return;

        const auto parent = ::getpid();
        pid = ::fork();
        if (pid == 0)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit (0);
            const auto devNull = ::open ("/dev/null", O_WRONLY);
            ::dup2 (devNull, STDOUT_FILENO);
            ::dup2 (devNull, STDERR_FILENO);
            const auto rate = juce::String (sampleRate), frames = juce::String (period);
            ::execl (jackd.getFullPathName().toRawUTF8(), "jackd", "--no-realtime", "--name", name.toRawUTF8(), "-d", "dummy",
                     "-r", rate.toRawUTF8(), "-p", frames.toRawUTF8(), static_cast<char*> (nullptr));
            ::_exit (127);
        }
    }

    ~DummyServer()
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGTERM);
        ::waitpid (pid, nullptr, 0);
    }

    bool started() const { return pid > 0; }

    /** False once the server has ended (it could not start here). */
    bool running()
    {
        if (int status = 0; pid > 0 && ::waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        }
        return pid > 0;
    }

    /** Asks the server to stop and returns at once: the message loop runs on while it goes down. */
    void askToStop() const
    {
        if (pid > 0)
            ::kill (pid, SIGTERM);
    }

    /** Ends the server outright, as a crash would: it sends no notice and leaves its socket behind. */
    void kill()
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
        pid = -1;
    }

    /** How the server ended, as a shell tells it (128 + the signal); -1 while it runs. */
    int getExitStatus() const { return exitStatus; }

private:
    pid_t pid = -1;
    int exitStatus = -1;
};

/** A client of the test's own that plays note-ons into a port at given frames of one period. */
class Feeder
{
public:
    Feeder()
    {
        client = jack_client_open ("feeder", JackNoStartServer, nullptr);
        if (client == nullptr)
            return;
        out = jack_port_register (client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback (client, process, this);
        jack_activate (client);
    }

    ~Feeder()
    {
        if (client == nullptr)
            return;
        jack_deactivate (client);
        jack_client_close (client);
    }

    bool connectTo (const juce::String& port) const { return jack_connect (client, jack_port_name (out), port.toRawUTF8()) == 0; }
    bool isConnected() const { return jack_port_connected (out) > 0; }

    /** The next period carries a note-on of `note` at each of `frames`. */
    void play (int note, std::vector<jack_nframes_t> frames)
    {
        const std::scoped_lock lock (mutex);
        pendingNote = note;
        pendingFrames = std::move (frames);
    }

    jack_client_t* client = nullptr;

private:
    static int process (jack_nframes_t numFrames, void* self)
    {
        auto& feeder = *static_cast<Feeder*> (self);
        auto* buffer = jack_port_get_buffer (feeder.out, numFrames);
        jack_midi_clear_buffer (buffer);

        const std::scoped_lock lock (feeder.mutex);
        for (const auto frame : feeder.pendingFrames)
        {
            const jack_midi_data_t noteOn[] { 0x90, static_cast<jack_midi_data_t> (feeder.pendingNote), 100 };
            jack_midi_event_write (buffer, frame, noteOn, sizeof (noteOn));
        }
        feeder.pendingFrames.clear();
        return 0;
    }

    jack_port_t* out = nullptr;
    std::mutex mutex;
    int pendingNote = 0;
    std::vector<jack_nframes_t> pendingFrames;
};

/** Takes each block's messages from the collector, as the processor player does, and keeps the note-ons. */
class MidiRecorder : public juce::AudioIODeviceCallback
{
public:
    explicit MidiRecorder (juce::MidiMessageCollector& collectorToUse) : collector (collectorToUse) {}

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override { collector.reset (device->getCurrentSampleRate()); }
    void audioDeviceStopped() override {}

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        // What the audio thread allocated since the last callback ended: the device's own work around the
        // callbacks, the MIDI queued into the collector among it (this callback's own allocations are not).
        if (counter.has_value())
            allocationsOutside.fetch_add (counter->getCount() - countAtEnd);
        else
            counter.emplace();

        record (outputs, numOutputs, numSamples);
        countAtEnd = counter->getCount();
    }

    std::size_t getAllocationsOutside() const { return allocationsOutside.load(); }

    void record (float* const* outputs, int numOutputs, int numSamples)
    {
        juce::MidiBuffer block;
        collector.removeNextBlockOfMessages (block, numSamples);

        const std::scoped_lock lock (mutex);
        ++blocks;
        channelsSeen = numOutputs;
        for (int i = 0; i < numOutputs; ++i)
            juce::FloatVectorOperations::fill (outputs[i], 0.25f, numSamples);
        for (const auto metadata : block)
            if (const auto message = metadata.getMessage(); message.isNoteOn())
                heard.push_back ({ message.getNoteNumber(), metadata.samplePosition, blocks });
    }

    struct Note
    {
        int number, position, block;
    };

    std::vector<Note> notesOf (int number)
    {
        const std::scoped_lock lock (mutex);
        std::vector<Note> found;
        for (const auto& note : heard)
            if (note.number == number)
                found.push_back (note);
        return found;
    }

    int getBlocks()
    {
        const std::scoped_lock lock (mutex);
        return blocks;
    }

    int getChannelsSeen()
    {
        const std::scoped_lock lock (mutex);
        return channelsSeen;
    }

private:
    juce::MidiMessageCollector& collector;
    std::optional<torvane::test::ScopedAllocationCounter> counter;
    std::size_t countAtEnd = 0;
    std::atomic<std::size_t> allocationsOutside { 0 };
    std::mutex mutex;
    std::vector<Note> heard;
    int blocks = 0;
    int channelsSeen = 0;
};

/** Plays note-ons of `note` at `frames` of one period until the recorder has heard that many of them. A period
    the server skips (a client too slow for it, on a loaded or sanitized run) takes its notes with it, so they
    are played again then. */
bool playUntilHeard (Feeder& feeder, MidiRecorder& recorder, int note, const std::vector<jack_nframes_t>& frames)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        feeder.play (note, frames);
        if (MessagePump::runUntil ([&] { return recorder.notesOf (note).size() >= frames.size(); },
                                   serverTimeoutMilliseconds / 4))
            return true;
    }
    return false;
}

/** Stops a started device when its scope ends, a failed assertion's early return included, before the
    callback it plays into (declared before the guard) is gone. */
struct StopOnExit
{
    juce::AudioIODevice& device;
    ~StopOnExit() { device.stop(); }
};

/** Counts the changes of a device type's list of devices. */
struct ListListener : juce::AudioIODeviceType::Listener
{
    void audioDeviceListChanged() override { ++changes; }
    int changes = 0;
};

class JackDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.setVariable ("JACK_DEFAULT_SERVER", serverName);
        server = std::make_unique<DummyServer> (serverName);
        if (! server->started())
            GTEST_SKIP() << "jackd is not installed";
        if (! serverTakesClients())
            GTEST_SKIP() << "the JACK server did not start here";
    }

    /** Whether the server takes clients within the timeout. */
    bool serverTakesClients()
    {
        const kelvra::JackMidiInput::QuietProbe quiet;
        const auto up = MessagePump::runUntil (
            []
            {
                if (auto* probe = jack_client_open ("probe", JackNoStartServer, nullptr))
                {
                    jack_client_close (probe);
                    return true;
                }
                return false;
            },
            serverTimeoutMilliseconds);
        return up && server->running();
    }

    /** A device of `type` playing into the server's playback ports. A client may be refused while other
        servers on the machine start or stop (they share JACK's registry): a few tries before failing. */
    static std::unique_ptr<juce::AudioIODevice> openDevice (JackDeviceType& type)
    {
        constexpr int tries = 5;
        juce::BigInteger outputs;
        outputs.setRange (0, 2, true);
        juce::String error;
        for (int attempt = 0; attempt < tries; ++attempt)
        {
            std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("system", {}));
            if (device == nullptr)
                break;
            error = device->open ({}, outputs, sampleRate, period);
            if (error.isEmpty())
                return device;
            MessagePump::run (100);
        }
        ADD_FAILURE() << "the device did not open: " << error;
        return {};
    }

    /** Opens `device` of `type` playing into `recorder`, then stops the server under it: returns once `type`
        has told `listener` and the server has exited, cleanly. Nothing of ours reaches the server while it
        goes down (a client opened then kills it with SIGPIPE, and its entry stays in JACK's registry of
        servers). */
    void stopServerUnderDevice (JackDeviceType& type, ListListener& listener, std::unique_ptr<juce::AudioIODevice>& device,
                                MidiRecorder& recorder)
    {
        type.addListener (&listener);
        type.scanForDevices();
        device = openDevice (type);
        ASSERT_NE (device, nullptr);
        device->start (&recorder);
        ASSERT_TRUE (MessagePump::runUntil ([&] { return recorder.getBlocks() > 2; }, serverTimeoutMilliseconds));

        server->askToStop();
        ASSERT_TRUE (
            MessagePump::runUntil ([&] { return listener.changes > 0 && ! server->running(); }, serverTimeoutMilliseconds));
        EXPECT_EQ (server->getExitStatus(), 0);
    }

    // JUCE's message thread and timer thread end with the test, not after the process's statics are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    const std::string serverName = "torvane-jack-device-" + std::to_string (::getpid());
    torvane::test::ScopedTestHome home;
    std::unique_ptr<DummyServer> server;
    juce::MidiMessageCollector collector;
};
} // namespace

TEST_F (JackDevice, OneClientCarriesTheAudioAndTheMidiInput)
{
    JackDeviceType type (ourClient, &collector);
    type.scanForDevices();
    EXPECT_TRUE (type.getDeviceNames (false).contains ("system"));
    EXPECT_TRUE (type.getDeviceNames (true).contains ("system"));

    auto device = openDevice (type);
    ASSERT_NE (device, nullptr);
    EXPECT_TRUE (JackDeviceType::carriesMidi (device.get()));
    EXPECT_EQ (device->getCurrentSampleRate(), sampleRate);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), period);

    // Our own client is never offered as a device, and it is the one client of ours: audio and MIDI together.
    type.scanForDevices();
    EXPECT_FALSE (type.getDeviceNames (false).contains (ourClient));
    Feeder feeder;
    ASSERT_NE (feeder.client, nullptr);
    const auto ports = [&feeder] (const juce::String& pattern)
    {
        juce::StringArray names;
        if (const auto** found = jack_get_ports (feeder.client, pattern.toRawUTF8(), nullptr, 0))
        {
            for (int i = 0; found[i] != nullptr; ++i)
                names.add (found[i]);
            jack_free (found);
        }
        return names;
    };
    EXPECT_EQ (ports ("^" + ourClient + ":").joinIntoString (" "),
               ourClient + ":out_1 " + ourClient + ":out_2 " + ourClient + ":midi_in");
    EXPECT_TRUE (ports ("^" + ourClient + " MIDI:").isEmpty());

    // The name the separate MIDI client had still reaches the port.
    ASSERT_TRUE (feeder.connectTo (ourClient + " MIDI:midi_in"));

    MidiRecorder recorder (collector);
    device->start (&recorder);
    const StopOnExit stopsFirst { *device };
    ASSERT_TRUE (MessagePump::runUntil ([&] { return recorder.getBlocks() > 2; }, serverTimeoutMilliseconds));
    EXPECT_EQ (recorder.getChannelsSeen(), 2);

    // Two notes in one period land in one block, in order and apart: queued in the same callback that takes
    // the block, they are not pushed to its end as a message from another client's callback would be.
    ASSERT_TRUE (playUntilHeard (feeder, recorder, 60, { 20, 200 }));
    const auto notes = recorder.notesOf (60);
    const auto& first = notes[notes.size() - 2];
    const auto& second = notes.back();
    EXPECT_EQ (first.block, second.block);
    EXPECT_LT (first.position + 60, second.position) << first.position << " " << second.position;

    device->stop();
    const auto blocksAfterStop = recorder.getBlocks();
    MessagePump::run (50);
    EXPECT_EQ (recorder.getBlocks(), blocksAfterStop);
}

TEST_F (JackDevice, WhoPlaysIntoTheMidiInputPlaysOnAfterTheDeviceReopens)
{
    JackDeviceType type (ourClient, &collector);
    type.scanForDevices();
    Feeder feeder;
    ASSERT_NE (feeder.client, nullptr);

    auto device = openDevice (type);
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (feeder.connectTo (ourClient + ":midi_in"));
    // JACK shows a connection from the next period on.
    const auto connected = [&feeder]
    { return MessagePump::runUntil ([&feeder] { return feeder.isConnected(); }, serverTimeoutMilliseconds); };
    ASSERT_TRUE (connected());

    // Other channels: the same device closes and opens again.
    device->close();
    juce::BigInteger oneOutput;
    oneOutput.setBit (0);
    ASSERT_EQ (device->open ({}, oneOutput, sampleRate, period), "");
    EXPECT_TRUE (connected());

    // Another device (the settings dialogue's choice): the old one goes, the new one takes the connection over.
    device.reset();
    EXPECT_TRUE (MessagePump::runUntil ([&feeder] { return ! feeder.isConnected(); }, serverTimeoutMilliseconds));
    device = openDevice (type);
    ASSERT_NE (device, nullptr);
    EXPECT_TRUE (connected());

    MidiRecorder recorder (collector);
    device->start (&recorder);
    const StopOnExit stopsFirst { *device };
    EXPECT_TRUE (playUntilHeard (feeder, recorder, 64, { 0 }))
        << recorder.getBlocks() << " blocks, server " << (server->running() ? "running" : "gone");
    device->stop();
}

TEST_F (JackDevice, WithoutACollectorThereIsNoMidiPort)
{
    JackDeviceType type (ourClient, nullptr);
    type.scanForDevices();
    auto device = openDevice (type);
    ASSERT_NE (device, nullptr);
    EXPECT_TRUE (device->isOpen());
    EXPECT_FALSE (JackDeviceType::carriesMidi (device.get()));

    Feeder feeder;
    ASSERT_NE (feeder.client, nullptr);
    EXPECT_EQ (jack_port_by_name (feeder.client, (ourClient + ":midi_in").toRawUTF8()), nullptr);
    EXPECT_NE (jack_port_by_name (feeder.client, (ourClient + ":out_1").toRawUTF8()), nullptr);

    // A name that is no client makes no device.
    EXPECT_EQ (std::unique_ptr<juce::AudioIODevice> (type.createDevice ("nobody", "nobody")), nullptr);
}

TEST_F (JackDevice, AMidiBurstIsQueuedWithoutAllocatingOnTheAudioThread)
{
    if (! torvane::test::ScopedAllocationCounter::countsCAllocations())
        GTEST_SKIP() << "the collector's buffer allocates with the C functions, not counted here";

    JackDeviceType type (ourClient, &collector);
    type.scanForDevices();
    auto device = openDevice (type);
    ASSERT_NE (device, nullptr);

    Feeder feeder;
    ASSERT_NE (feeder.client, nullptr);
    ASSERT_TRUE (feeder.connectTo (ourClient + ":midi_in"));

    MidiRecorder recorder (collector);
    device->start (&recorder);
    const StopOnExit stopsFirst { *device };
    ASSERT_TRUE (
        MessagePump::runUntil ([&] { return recorder.getBlocks() > 2 && feeder.isConnected(); }, serverTimeoutMilliseconds));

    // Far more messages in one period than anyone plays: the collector's buffer was made room for when the
    // device opened, so queuing them grows nothing on JACK's thread.
    constexpr int burst = 600;
    std::vector<jack_nframes_t> frames;
    for (int i = 0; i < burst; ++i)
        frames.push_back (static_cast<jack_nframes_t> (i * period / burst));
    feeder.play (64, frames);
    ASSERT_TRUE (MessagePump::runUntil ([&] { return recorder.notesOf (64).size() == burst; }, serverTimeoutMilliseconds));
    device->stop();

    EXPECT_EQ (recorder.getAllocationsOutside(), 0u);
}

TEST_F (JackDevice, WhenTheServerGoesTheDeviceSaysSoAndClosesCleanly)
{
    ListListener listener;
    JackDeviceType type (ourClient, &collector);
    MidiRecorder recorder (collector);
    std::unique_ptr<juce::AudioIODevice> device;

    // The server ends while a callback runs: the device manager hears of it on the message thread and finds
    // no JACK device left to fall back on.
    ASSERT_NO_FATAL_FAILURE (stopServerUnderDevice (type, listener, device, recorder));
    type.scanForDevices();
    EXPECT_TRUE (type.getDeviceNames (false).isEmpty());
    EXPECT_EQ (device->getCurrentSampleRate(), 0.0);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 0);

    const auto blocks = recorder.getBlocks();
    MessagePump::run (50);
    EXPECT_EQ (recorder.getBlocks(), blocks);

    // Closing, opening again and going talk to no server and do not wait on one.
    device->close();
    EXPECT_FALSE (device->isOpen());
    juce::BigInteger outputs;
    outputs.setRange (0, 2, true);
    EXPECT_EQ (device->open ({}, outputs, sampleRate, period), "No JACK server is running");
    device.reset();
    type.removeListener (&listener);
}

TEST_F (JackDevice, WhenAnotherServerRunsTheTypeListsItsDevicesByItself)
{
    ListListener listener;
    JackDeviceType type (ourClient, &collector);
    MidiRecorder recorder (collector);
    std::unique_ptr<juce::AudioIODevice> device;

    ASSERT_NO_FATAL_FAILURE (stopServerUnderDevice (type, listener, device, recorder));
    EXPECT_TRUE (type.isSeekingServer());
    device.reset();

    // Killed outright, too: the next server of the name replaces the socket the killed one left behind.
    for (const auto killed : { false, true })
    {
        const auto changesBefore = listener.changes;
        server = std::make_unique<DummyServer> (serverName);
        ASSERT_TRUE (serverTakesClients());
        ASSERT_TRUE (MessagePump::runUntil ([&] { return listener.changes > changesBefore; }, serverTimeoutMilliseconds))
            << (killed ? "after a kill" : "after a stop");
        EXPECT_FALSE (type.isSeekingServer());
        EXPECT_TRUE (type.getDeviceNames (false).contains ("system"));

        device = openDevice (type);
        ASSERT_NE (device, nullptr);
        MidiRecorder next (collector);
        device->start (&next);
        EXPECT_TRUE (MessagePump::runUntil ([&] { return next.getBlocks() > 2; }, serverTimeoutMilliseconds));
        device->stop();

        if (! killed)
        {
            const auto changesWhilePlaying = listener.changes;
            server->kill();
            ASSERT_TRUE (
                MessagePump::runUntil ([&] { return listener.changes > changesWhilePlaying; }, serverTimeoutMilliseconds));
            device.reset();
        }
    }
    type.removeListener (&listener);
}

TEST_F (JackDevice, AMidiClientOfItsOwnOutlivesItsServer)
{
    // The client the stand-alone opens beside an ALSA device while a JACK server runs.
    auto input = kelvra::JackMidiInput::open (ourClient + " MIDI", collector);
    ASSERT_NE (input, nullptr);
    EXPECT_EQ (input->getPortName(), ourClient + " MIDI:midi_in");
    EXPECT_FALSE (input->hasLostServer());

    server.reset();
    ASSERT_TRUE (MessagePump::runUntil ([&] { return input->hasLostServer(); }, serverTimeoutMilliseconds));
    input.reset();
}
