// torvane-jack-probe: plays notes into a JACK MIDI input and records JACK audio outputs.
//
//   torvane-jack-probe --midi-to PORT --record-from CLIENT [--note NOTE@START:LENGTH[:VELOCITY]]...
//                      [--seconds S] [--timeout S] [--out FILE.wav]
//
// Connects to the running JACK server (JACK_DEFAULT_SERVER names another than the default; none is started),
// waits up to --timeout seconds (default 60) for the port PORT and the audio output ports of client CLIENT,
// connects them to its own ports, then records --seconds (default 3) while the notes sound (default one,
// 69@0.5:1.5, velocity 100; times in seconds from the start of the recording). Prints one line:
// peak_dbfs=<x> rms_dbfs=<x> frequencies_hz=<f1>,<f2>,... frames=<n>: the peak of the whole recording, the
// level while notes are held, and each note's pitch taken while it is held alone (0 when none is found).
// Writes the recording as a 32-bit float WAV with --out.
// Exits with status 1 and a one-line message on a bad option, with no server, or when the ports never
// appear or cannot be connected.

#include <common/ToolMain.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
constexpr int numRecordedChannels = 2;
constexpr double lowestPitch = 30.0, highestPitch = 4000.0;
/** The part of a note left out of its figures: the envelope's attack and the glide into it. */
constexpr double attackSeconds = 0.2;

struct Note
{
    int number = 69, velocity = 100;
    double start = 0.5, length = 1.5;
};

struct Options
{
    juce::String midiTo, recordFrom, out;
    std::vector<Note> notes;
    double seconds = 3.0, timeout = 60.0;
};

Note parseNote (const juce::String& text)
{
    const auto bad = [&] { return std::runtime_error ("bad note " + text.toStdString() + " (NOTE@START:LENGTH[:VELOCITY])"); };
    const auto number = text.upToFirstOccurrenceOf ("@", false, false);
    auto parts = juce::StringArray::fromTokens (text.fromFirstOccurrenceOf ("@", false, false), ":", {});
    if (! text.contains ("@") || (parts.size() != 2 && parts.size() != 3))
        throw bad();
    parts.add (number);
    for (const auto& part : parts)
        if (part.isEmpty() || ! part.containsOnly ("0123456789."))
            throw bad();

    Note note { number.getIntValue(), parts.size() == 4 ? parts[2].getIntValue() : 100, parts[0].getDoubleValue(),
                parts[1].getDoubleValue() };
    if (note.number > 127 || note.velocity < 1 || note.velocity > 127 || note.length <= 0.0)
        throw bad();
    return note;
}

Options parse (const juce::StringArray& args)
{
    Options options;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& name = args[i];
        if (i + 1 >= args.size())
            throw std::runtime_error ("missing value after " + name.toStdString());
        const auto value = args[++i];

        const auto number = [&] (double low, double high)
        {
            const auto parsed = value.getDoubleValue();
            if (! value.containsOnly ("0123456789.") || value.isEmpty() || parsed < low || parsed > high)
                throw std::runtime_error ("bad value for " + name.toStdString() + ": " + value.toStdString());
            return parsed;
        };

        if (name == "--note")
            options.notes.push_back (parseNote (value));
        else if (name == "--midi-to")
            options.midiTo = value;
        else if (name == "--record-from")
            options.recordFrom = value;
        else if (name == "--out")
            options.out = value;
        else if (name == "--seconds")
            options.seconds = number (0.1, 600);
        else if (name == "--timeout")
            options.timeout = number (1, 3600);
        else
            throw std::runtime_error ("unknown option " + name.toStdString());
    }

    if (options.midiTo.isEmpty() || options.recordFrom.isEmpty())
        throw std::runtime_error ("usage: torvane-jack-probe --midi-to PORT --record-from CLIENT [options]");
    if (options.notes.empty())
        options.notes.push_back ({});
    for (const auto& note : options.notes)
        if (note.start + note.length > options.seconds)
            throw std::runtime_error ("every note must end within the recording");
    return options;
}

/** The pitch of a held tone from its autocorrelation: the first lag whose correlation comes close to the
    strongest, so a tone is not taken an octave low. */
double pitchByAutocorrelation (const float* samples, int numSamples, double sampleRate)
{
    const auto shortestLag = static_cast<int> (sampleRate / highestPitch);
    const auto longestLag = std::min (numSamples / 2, static_cast<int> (sampleRate / lowestPitch));
    if (longestLag <= shortestLag)
        return 0.0;

    std::vector<double> correlation (static_cast<size_t> (longestLag) + 2, 0.0);
    double energy = 0.0;
    for (int i = 0; i < numSamples - longestLag; ++i)
        energy += static_cast<double> (samples[i]) * samples[i];
    if (energy <= 0.0)
        return 0.0;

    double strongest = 0.0;
    for (int lag = shortestLag; lag <= longestLag + 1; ++lag)
    {
        double sum = 0.0;
        for (int i = 0; i < numSamples - longestLag; ++i)
            sum += static_cast<double> (samples[i]) * samples[i + lag];
        correlation[static_cast<size_t> (lag)] = sum / energy;
        if (lag <= longestLag)
            strongest = std::max (strongest, correlation[static_cast<size_t> (lag)]);
    }
    if (strongest < 0.3)
        return 0.0;

    for (int lag = shortestLag + 1; lag <= longestLag; ++lag)
    {
        const auto here = correlation[static_cast<size_t> (lag)];
        if (here >= 0.9 * strongest && here >= correlation[static_cast<size_t> (lag) - 1]
            && here >= correlation[static_cast<size_t> (lag) + 1])
        {
            // A parabola through the peak and its neighbours places it between samples.
            const auto before = correlation[static_cast<size_t> (lag) - 1], after = correlation[static_cast<size_t> (lag) + 1];
            const auto curvature = before - 2.0 * here + after;
            const auto offset = curvature < 0.0 ? 0.5 * (before - after) / curvature : 0.0;
            return sampleRate / (lag + offset);
        }
    }
    return 0.0;
}

class Probe
{
public:
    explicit Probe (const Options& optionsToUse) : options (optionsToUse)
    {
        // libjack reports a missing server at length; the one line below says it.
        jack_set_error_function ([] (const char*) {});
        jack_set_info_function ([] (const char*) {});
        jack_status_t status {};
        client = jack_client_open ("torvane-jack-probe", JackNoStartServer, &status);
        if (client == nullptr)
            throw std::runtime_error ("no JACK server is running");

        sampleRate = jack_get_sample_rate (client);
        totalFrames = static_cast<jack_nframes_t> (std::lround (options.seconds * sampleRate));
        for (const auto& note : options.notes)
        {
            const NoteEvents event { static_cast<jack_nframes_t> (std::lround (note.start * sampleRate)),
                                     static_cast<jack_nframes_t> (std::lround ((note.start + note.length) * sampleRate)), note };
            events.push_back (event);
            messages.push_back (
                { event.on, { 0x90, static_cast<juce::uint8> (note.number), static_cast<juce::uint8> (note.velocity) } });
            messages.push_back ({ event.off, { 0x80, static_cast<juce::uint8> (note.number), 0 } });
        }
        // JACK takes a period's events in time order; at one frame a note ends before the next starts.
        std::stable_sort (messages.begin(), messages.end(),
                          [] (const Message& a, const Message& b)
                          { return a.frame != b.frame ? a.frame < b.frame : a.bytes[0] < b.bytes[0]; });
        recording.setSize (numRecordedChannels, static_cast<int> (totalFrames));
        recording.clear();

        midiOut = jack_port_register (client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        for (int channel = 0; channel < numRecordedChannels; ++channel)
            inputs.push_back (jack_port_register (client, ("in_" + std::to_string (channel + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                                  JackPortIsInput, 0));
        if (midiOut == nullptr || inputs.back() == nullptr || jack_set_process_callback (client, processCallback, this) != 0
            || jack_activate (client) != 0)
            throw std::runtime_error ("could not set up the JACK client");
    }

    ~Probe()
    {
        jack_deactivate (client);
        jack_client_close (client);
    }

    /** Waits for the target's ports and connects them; false when they never appeared. */
    bool connect()
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + options.timeout * 1000.0;
        while (juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            const auto outputs = findPorts ("^" + options.recordFrom + ":", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
            const bool midiThere = jack_port_by_name (client, options.midiTo.toRawUTF8()) != nullptr;

            // A client registers its ports before it is active, and JACK refuses to connect them until then:
            // a refusal means "not yet".
            if (midiThere && ! outputs.isEmpty())
            {
                bool connected = connectPorts (jack_port_name (midiOut), options.midiTo);
                for (int channel = 0; channel < numRecordedChannels; ++channel)
                    connected = connectPorts (outputs[std::min (channel, outputs.size() - 1)],
                                              jack_port_name (inputs[static_cast<size_t> (channel)]))
                        && connected;
                if (connected)
                    return true;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
        return false;
    }

    /** Records until the recording is full; false when the server stopped delivering periods in time. */
    bool record()
    {
        started = true;
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + (options.seconds + options.timeout) * 1000.0;
        while (framesDone.load() < totalFrames)
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        return true;
    }

    juce::String describe() const
    {
        double peak = 0.0, sumOfSquares = 0.0;
        int heldFrames = 0;
        juce::StringArray frequencies;

        for (const auto& event : events)
        {
            // From past the attack to the release, or to the next note's start when one begins before.
            auto heldTo = static_cast<int> (event.off);
            for (const auto& other : events)
                if (other.on > event.on && static_cast<int> (other.on) < heldTo)
                    heldTo = static_cast<int> (other.on);
            const auto heldFrom = std::min (heldTo, static_cast<int> (event.on) + static_cast<int> (attackSeconds * sampleRate));

            for (int i = heldFrom; i < heldTo; ++i)
                sumOfSquares += static_cast<double> (recording.getSample (0, i)) * recording.getSample (0, i);
            heldFrames += heldTo - heldFrom;
            frequencies.add (
                juce::String (pitchByAutocorrelation (recording.getReadPointer (0, heldFrom), heldTo - heldFrom, sampleRate), 2));
        }
        for (int channel = 0; channel < numRecordedChannels; ++channel)
            peak = std::max (peak, static_cast<double> (recording.getMagnitude (channel, 0, recording.getNumSamples())));

        const auto rms = heldFrames > 0 ? std::sqrt (sumOfSquares / heldFrames) : 0.0;
        const auto decibels = [] (double gain) { return juce::String (juce::Decibels::gainToDecibels (gain, -200.0), 2); };

        return "peak_dbfs=" + decibels (peak) + " rms_dbfs=" + decibels (rms)
            + " frequencies_hz=" + frequencies.joinIntoString (",") + " frames=" + juce::String (static_cast<int> (totalFrames));
    }

    void write (const juce::File& file) const
    {
        file.deleteFile();
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            stream != nullptr ? juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, numRecordedChannels, 32, {}, 0)
                              : nullptr);
        if (writer == nullptr)
            throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
        stream.release();
        writer->writeFromAudioSampleBuffer (recording, 0, recording.getNumSamples());
    }

private:
    juce::StringArray findPorts (const juce::String& pattern, const char* type, unsigned long flags) const
    {
        juce::StringArray found;
        if (const auto** ports = jack_get_ports (client, pattern.toRawUTF8(), type, flags))
        {
            for (int i = 0; ports[i] != nullptr; ++i)
                found.add (ports[i]);
            jack_free (ports);
        }
        return found;
    }

    bool connectPorts (const juce::String& source, const juce::String& destination)
    {
        const auto result = jack_connect (client, source.toRawUTF8(), destination.toRawUTF8());
        return result == 0 || result == EEXIST;
    }

    static int processCallback (jack_nframes_t numFrames, void* self)
    {
        static_cast<Probe*> (self)->process (numFrames);
        return 0;
    }

    void process (jack_nframes_t numFrames)
    {
        auto* midi = jack_port_get_buffer (midiOut, numFrames);
        jack_midi_clear_buffer (midi);
        if (! started.load())
            return;

        const auto start = framesDone.load();
        if (start >= totalFrames)
            return;

        for (; nextMessage < messages.size() && messages[nextMessage].frame < start + numFrames; ++nextMessage)
        {
            const auto& message = messages[nextMessage];
            const auto frame = message.frame > start ? message.frame - start : 0;
            jack_midi_event_write (midi, frame, message.bytes, sizeof (message.bytes));
        }

        const auto count = std::min (numFrames, totalFrames - start);
        for (int channel = 0; channel < numRecordedChannels; ++channel)
        {
            const auto* in = static_cast<const float*> (jack_port_get_buffer (inputs[static_cast<size_t> (channel)], numFrames));
            recording.copyFrom (channel, static_cast<int> (start), in, static_cast<int> (count));
        }
        framesDone = start + count;
    }

    const Options options;
    jack_client_t* client = nullptr;
    jack_port_t* midiOut = nullptr;
    std::vector<jack_port_t*> inputs;
    double sampleRate = 0.0;
    jack_nframes_t totalFrames = 0;

    struct NoteEvents
    {
        jack_nframes_t on, off;
        Note note;
    };
    std::vector<NoteEvents> events;

    struct Message
    {
        jack_nframes_t frame;
        juce::uint8 bytes[3];
    };
    std::vector<Message> messages;
    size_t nextMessage = 0; // the process thread's alone
    juce::AudioBuffer<float> recording;
    std::atomic<bool> started { false };
    std::atomic<jack_nframes_t> framesDone { 0 };
};
} // namespace

int main (int argc, char* argv[])
{
    return torvane::tools::runToolMain ("torvane-jack-probe", argc, argv,
                                        [] (const juce::StringArray& args)
                                        {
                                            const auto options = parse (args);
                                            Probe probe (options);
                                            if (! probe.connect())
                                                throw std::runtime_error ("the ports of " + options.recordFrom.toStdString()
                                                                          + " and " + options.midiTo.toStdString()
                                                                          + " did not appear or could not be connected");
                                            if (! probe.record())
                                                throw std::runtime_error ("the JACK server stopped delivering audio");
                                            if (options.out.isNotEmpty())
                                                probe.write (juce::File::getCurrentWorkingDirectory().getChildFile (options.out));
                                            std::cout << probe.describe() << std::endl;
                                            return 0;
                                        });
}
