// torvane-appbench: what the stand-alone application costs a musician's machine.
//
//   torvane-appbench [--app PATH] [--seconds S] [--notes N] [--period FRAMES] [--perf PREFIX]
//
// Starts its own Xvfb display and JACK server (dummy driver, 48 kHz, --period frames, default 256) and runs
// the application on them from fresh per-user folders: once to time the first start, then again for the
// figures. The editor is shown; the start-up patch is the one the fresh folders mark as default. Prints:
//
//   start first_s=<x> warm_s=<x>                      start to the first painted window
//   app state=idle|notesN cpu_pct=<x> wakeups_per_s=<x> rss_mb=<x> jack_shm_mb=<x> threads=<name>:<pct>,...
//       thread_wakeups_per_s=<name>:<x>,...
//   engine notesN=<pct> idle=<pct> app_over_engine=<x>
//
// CPU is the whole process's time on a core over --seconds (default 10), in percent of one core; wakeups are
// the threads' voluntary context switches per second; N notes (default 10, a C major 9 chord stacked in
// octaves from C3, velocity 100) are played into "Torvane MIDI:midi_in" and held. The engine's cost is the
// processor alone rendering the same patch and notes in blocks of --period frames, as CPU time per second of
// audio. Exits with status 1 and a one-line message on a bad option or when a server or the window never
// comes up; every process it started is ended on the way out. --perf PREFIX also samples the application with
// `perf record -g` over each measurement, into PREFIX-idle.data and PREFIX-notesN.data.

#include <common/ToolMain.h>

#include <PluginProcessor.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int sampleRate = 48000;
constexpr int velocity = 100;
constexpr int chordBaseNote = 48;
constexpr int chord[] = { 0, 4, 7, 11, 14 };
constexpr double windowTimeoutSeconds = 120.0;
constexpr double serverTimeoutSeconds = 30.0;
const char* const midiInput = "Torvane MIDI:midi_in";

int chordNote (int index)
{
    return chordBaseNote + 12 * (index / 5) + chord[index % 5];
}

void sleepSeconds (double seconds)
{
    std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
}

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

struct Options
{
    juce::File app;
    double seconds = 10.0;
    int notes = 10;
    int period = 256;
    juce::String perfPrefix;
};

Options parse (const juce::StringArray& args)
{
    Options options;
    options.app = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Torvane");

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& name = args[i];
        if (i + 1 >= args.size())
            throw std::runtime_error ("missing value after " + name.toStdString());
        const auto value = args[++i];
        const auto number = [&] (double low, double high)
        {
            if (value.isEmpty() || ! value.containsOnly ("0123456789.") || value.getDoubleValue() < low
                || value.getDoubleValue() > high)
                throw std::runtime_error ("bad value for " + name.toStdString() + ": '" + value.toStdString() + "'");
            return value.getDoubleValue();
        };

        if (name == "--app")
            options.app = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (name == "--seconds")
            options.seconds = number (0.5, 600.0);
        else if (name == "--notes")
            options.notes = juce::roundToInt (number (0, 20));
        else if (name == "--period")
            options.period = juce::roundToInt (number (16, 4096));
        else if (name == "--perf")
            options.perfPrefix = value;
        else
            throw std::runtime_error ("unknown option " + name.toStdString());
    }

    if (! options.app.existsAsFile())
        throw std::runtime_error ("no application at " + options.app.getFullPathName().toStdString());
    return options;
}

//==============================================================================================================
/** A child process, ended (SIGTERM, then SIGKILL) when this goes. */
class Child
{
public:
    Child (const std::vector<std::string>& command, const std::vector<std::pair<std::string, std::string>>& environment,
           const juce::File& log, int keepFd = -1)
    {
        pid = ::fork();
        if (pid < 0)
            throw std::runtime_error ("cannot start " + command.front());
        if (pid == 0)
        {
            for (const auto& [key, value] : environment)
                ::setenv (key.c_str(), value.c_str(), 1);
            const auto out = ::open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0)
            {
                ::dup2 (out, 1);
                ::dup2 (out, 2);
            }
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != keepFd)
                    ::close (fd);
            std::vector<char*> argv;
            for (const auto& part : command)
                argv.push_back (const_cast<char*> (part.c_str()));
            argv.push_back (nullptr);
            ::execvp (argv[0], argv.data());
            ::_exit (127);
        }
    }

    ~Child() { stop(); }

    bool isRunning()
    {
        if (pid <= 0)
            return false;
        int status = 0;
        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            return false;
        }
        return true;
    }

    /** SIGTERM, up to `seconds` for the process to end, then SIGKILL. */
    void stop (double seconds = 10.0)
    {
        if (! isRunning())
            return;
        ::kill (pid, SIGTERM);
        const auto start = Clock::now();
        while (isRunning() && secondsSince (start) < seconds)
            sleepSeconds (0.02);
        if (isRunning())
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
            pid = -1;
        }
    }

    pid_t pid = -1;

    JUCE_DECLARE_NON_COPYABLE (Child)
};

//==============================================================================================================
/** Watches an X display for the first painted top-level window of one process. */
class WindowWatch
{
public:
    explicit WindowWatch (const std::string& displayName) : display (XOpenDisplay (displayName.c_str()))
    {
        if (display == nullptr)
            throw std::runtime_error ("cannot open display " + displayName);
        // A window may go between listing and asking about it: that error is no failure here.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        pidAtom = XInternAtom (display, "_NET_WM_PID", False);
    }

    ~WindowWatch() { XCloseDisplay (display); }

    bool hasPaintedWindow (pid_t pid)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return false;

        bool found = false;
        for (unsigned int i = 0; i < count && ! found; ++i)
            found = windowPid (children[i]) == pid && isPainted (children[i]);

        if (children != nullptr)
            XFree (children);
        return found;
    }

private:
    long windowPid (Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long result = -1;
        if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data)
                == Success
            && data != nullptr && items == 1 && format == 32)
            result = static_cast<long> (*reinterpret_cast<unsigned long*> (data));
        if (data != nullptr)
            XFree (data);
        return result;
    }

    /** Viewable, and one row across its middle holds more than a couple of colours: the editor, not an
        empty frame. */
    bool isPainted (Window window)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable
            || attributes.width < 100 || attributes.height < 100)
            return false;

        auto* image = XGetImage (display, window, 0, attributes.height / 2, static_cast<unsigned> (attributes.width), 1,
                                 AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        std::set<unsigned long> colours;
        for (int x = 0; x < attributes.width && colours.size() < 8; ++x)
            colours.insert (XGetPixel (image, x, 0));
        XDestroyImage (image);
        return colours.size() >= 8;
    }

    Display* display;
    Atom pidAtom;
};

//==============================================================================================================
/** A JACK client that holds notes on the application's MIDI input. */
class NotePlayer
{
public:
    explicit NotePlayer (const std::string& serverName)
    {
        jack_set_error_function ([] (const char*) {});
        jack_set_info_function ([] (const char*) {});
        const auto start = Clock::now();
        while (client == nullptr && secondsSince (start) < serverTimeoutSeconds)
        {
            jack_status_t status {};
            client = jack_client_open ("torvane-appbench", static_cast<jack_options_t> (JackNoStartServer | JackServerName),
                                       &status, serverName.c_str());
            if (client == nullptr)
                sleepSeconds (0.1);
        }
        if (client == nullptr)
            throw std::runtime_error ("the JACK server did not start");

        midiOut = jack_port_register (client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        if (midiOut == nullptr || jack_set_process_callback (client, processCallback, this) != 0 || jack_activate (client) != 0)
            throw std::runtime_error ("cannot run a JACK client");
    }

    ~NotePlayer()
    {
        jack_deactivate (client);
        jack_client_close (client);
    }

    /** Waits for the application's MIDI input and connects to it. */
    void connect()
    {
        const auto start = Clock::now();
        while (jack_port_by_name (client, midiInput) == nullptr)
        {
            if (secondsSince (start) > windowTimeoutSeconds)
                throw std::runtime_error (std::string ("no JACK port ") + midiInput);
            sleepSeconds (0.1);
        }
        if (jack_connect (client, jack_port_name (midiOut), midiInput) != 0)
            throw std::runtime_error (std::string ("cannot connect to ") + midiInput);
    }

    void play (int numNotes)
    {
        notesToPlay.store (numNotes);
        const auto start = Clock::now();
        while (notesToPlay.load() != 0 && secondsSince (start) < serverTimeoutSeconds)
            sleepSeconds (0.01);
    }

private:
    static int processCallback (jack_nframes_t numFrames, void* self)
    {
        static_cast<NotePlayer*> (self)->process (numFrames);
        return 0;
    }

    void process (jack_nframes_t numFrames)
    {
        auto* buffer = jack_port_get_buffer (midiOut, numFrames);
        jack_midi_clear_buffer (buffer);
        const auto count = notesToPlay.load();
        for (int n = 0; n < count; ++n)
        {
            const unsigned char message[] = { 0x90, static_cast<unsigned char> (chordNote (n)), velocity };
            jack_midi_event_write (buffer, 0, message, sizeof (message));
        }
        if (count != 0)
            notesToPlay.store (0);
    }

    jack_client_t* client = nullptr;
    jack_port_t* midiOut = nullptr;
    std::atomic<int> notesToPlay { 0 };
};

//==============================================================================================================
/** Per-thread counters of one process, from /proc. */
struct ThreadSample
{
    std::string name;
    double cpuSeconds = 0.0;
    long long switches = 0;
};

std::map<int, ThreadSample> sampleThreads (pid_t pid)
{
    std::map<int, ThreadSample> threads;
    const juce::File tasks ("/proc/" + juce::String (pid) + "/task");
    for (const auto& entry : tasks.findChildFiles (juce::File::findDirectories, false))
    {
        ThreadSample sample;
        const auto tid = entry.getFileName().getIntValue();
        // The main thread runs the message loop; the others keep the names their creators gave them.
        sample.name = tid == pid ? "message" : entry.getChildFile ("comm").loadFileAsString().trim().toStdString();
        // The first field of schedstat is the time on a CPU in nanoseconds.
        sample.cpuSeconds = entry.getChildFile ("schedstat").loadFileAsString().getLargeIntValue() * 1.0e-9;
        juce::StringArray lines;
        entry.getChildFile ("status").readLines (lines);
        for (const auto& line : lines)
            if (line.startsWith ("voluntary_ctxt_switches:"))
                sample.switches = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
        threads[tid] = sample;
    }
    return threads;
}

double residentMegabytes (pid_t pid)
{
    juce::StringArray lines;
    juce::File ("/proc/" + juce::String (pid) + "/status").readLines (lines);
    for (const auto& line : lines)
        if (line.startsWith ("VmRSS:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() / 1024.0;
    return 0.0;
}

/** The part of the resident memory that is the JACK server's shared memory: every JACK client maps the
    server's port and graph tables and locks them into memory, whatever it does itself. */
double jackSharedMegabytes (pid_t pid)
{
    juce::StringArray lines;
    juce::File ("/proc/" + juce::String (pid) + "/smaps").readLines (lines);
    long long kilobytes = 0;
    bool inJackMapping = false;
    for (const auto& line : lines)
    {
        // A mapping's header line starts with its address range, e.g. "7f12c0000000-7f12c6400000 rw-s ...".
        if (line.isNotEmpty() && juce::CharacterFunctions::getHexDigitValue (line[0]) >= 0 && line.containsChar ('-')
            && line.upToFirstOccurrenceOf (" ", false, false).containsOnly ("0123456789abcdef-"))
            inJackMapping = line.contains ("/dev/shm/jack");
        else if (inJackMapping && line.startsWith ("Rss:"))
            kilobytes += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    }
    return static_cast<double> (kilobytes) / 1024.0;
}

/** Prints one line of the process's cost over `seconds`; returns its CPU in percent of one core. With a
    prefix, `perf record` samples the process meanwhile into PREFIX-STATE.data. */
double measureApp (pid_t pid, const std::string& state, double seconds, const juce::String& perfPrefix, const juce::File& work)
{
    std::unique_ptr<Child> perf;
    if (perfPrefix.isNotEmpty())
    {
        perf = std::make_unique<Child> (
            std::vector<std::string> { "perf", "record", "-F", "999", "-g", "-p", std::to_string (pid), "-o",
                                       (perfPrefix + "-" + state + ".data").toStdString() },
            std::vector<std::pair<std::string, std::string>> {}, work.getChildFile ("perf-" + state + ".log"));
        sleepSeconds (0.5);
    }

    const auto before = sampleThreads (pid);
    const auto start = Clock::now();
    sleepSeconds (seconds);
    const auto after = sampleThreads (pid);
    const auto elapsed = secondsSince (start);
    if (perf != nullptr)
    {
        ::kill (perf->pid, SIGINT);
        perf->stop (10.0);
    }

    std::map<std::string, double> byName;
    std::map<std::string, long long> switchesByName;
    double cpu = 0.0;
    long long switches = 0;
    for (const auto& [tid, sample] : after)
    {
        const auto old = before.find (tid);
        const auto used = sample.cpuSeconds - (old != before.end() ? old->second.cpuSeconds : 0.0);
        const auto woken = sample.switches - (old != before.end() ? old->second.switches : 0);
        byName[sample.name] += used;
        switchesByName[sample.name] += woken;
        cpu += used;
        switches += woken;
    }

    std::vector<std::pair<std::string, double>> sorted (byName.begin(), byName.end());
    std::sort (sorted.begin(), sorted.end(), [] (const auto& a, const auto& b) { return a.second > b.second; });
    std::string split, wakeupSplit;
    for (const auto& [name, used] : sorted)
        if (used / elapsed >= 0.0005)
        {
            char part[96];
            std::snprintf (part, sizeof (part), "%s%s:%.2f", split.empty() ? "" : ",", name.c_str(), 100.0 * used / elapsed);
            split += part;
            std::snprintf (part, sizeof (part), "%s%s:%.0f", wakeupSplit.empty() ? "" : ",", name.c_str(),
                           static_cast<double> (switchesByName[name]) / elapsed);
            wakeupSplit += part;
        }

    const auto percent = 100.0 * cpu / elapsed;
    std::printf ("app state=%s cpu_pct=%.2f wakeups_per_s=%.0f rss_mb=%.1f jack_shm_mb=%.1f threads=%s thread_wakeups_per_s=%s\n",
                 state.c_str(), percent, static_cast<double> (switches) / elapsed, residentMegabytes (pid),
                 jackSharedMegabytes (pid), split.c_str(), wakeupSplit.c_str());
    std::fflush (stdout);
    return percent;
}

/** The processor alone on the start-up patch: CPU time per second of audio, in percent. */
double measureEngine (int notes, int period, double seconds)
{
    PluginProcessor processor;
    processor.setPlayConfigDetails (0, 2, sampleRate, period);
    processor.prepareToPlay (sampleRate, period);

    juce::AudioBuffer<float> buffer (2, period);
    juce::MidiBuffer midi;
    for (int n = 0; n < notes; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, chordNote (n), static_cast<juce::uint8> (velocity)), 0);

    const auto cpuNow = []
    {
        timespec now {};
        ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
    };

    // As the application measures: a second for the notes' attacks first.
    const auto settleBlocks = sampleRate / period;
    const auto blocks = static_cast<int> (seconds * sampleRate / period);
    double start = 0.0;
    for (int block = 0; block < settleBlocks + blocks; ++block)
    {
        if (block == settleBlocks)
            start = cpuNow();
        processor.processBlock (buffer, midi);
        midi.clear();
    }
    return 100.0 * (cpuNow() - start) / (blocks * static_cast<double> (period) / sampleRate);
}

//==============================================================================================================
struct Servers
{
    Servers (const juce::File& work, int period)
    {
        int fds[2];
        if (::pipe (fds) != 0)
            throw std::runtime_error ("cannot make a pipe");
        xvfb =
            std::make_unique<Child> (std::vector<std::string> { "Xvfb", "-displayfd", std::to_string (fds[1]), "-screen", "0",
                                                                "2800x1700x24", "-nolisten", "tcp", "-noreset" },
                                     std::vector<std::pair<std::string, std::string>> {}, work.getChildFile ("xvfb.log"), fds[1]);
        ::close (fds[1]);

        std::string number;
        char c = 0;
        while (::read (fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close (fds[0]);
        if (number.empty())
            throw std::runtime_error ("Xvfb did not start");
        display = ":" + number;

        serverName = "torvane-appbench-" + std::to_string (::getpid());
        jackd = std::make_unique<Child> (std::vector<std::string> { "jackd", "--no-realtime", "--timeout", "10000", "--name",
                                                                    serverName, "-d", "dummy", "-r", std::to_string (sampleRate),
                                                                    "-p", std::to_string (period) },
                                         std::vector<std::pair<std::string, std::string>> {}, work.getChildFile ("jackd.log"));
    }

    std::unique_ptr<Child> xvfb, jackd;
    std::string display, serverName;
};

int run (const juce::StringArray& args)
{
    const auto options = parse (args);
    const auto work =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("torvane-appbench", "", false);
    work.createDirectory();
    struct Cleanup
    {
        juce::File folder;
        ~Cleanup() { folder.deleteRecursively(); }
    } cleanup { work };

    const auto home = work.getChildFile ("home");
    const std::vector<std::pair<std::string, std::string>> userFolders {
        { "HOME", home.getFullPathName().toStdString() },
        { "XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toStdString() },
        { "XDG_DATA_HOME", home.getChildFile ("data").getFullPathName().toStdString() },
        { "XDG_CACHE_HOME", home.getChildFile ("cache").getFullPathName().toStdString() },
    };

    Servers servers (work, options.period);
    NotePlayer player (servers.serverName);
    WindowWatch watch (servers.display);

    auto environment = userFolders;
    environment.push_back ({ "DISPLAY", servers.display });
    environment.push_back ({ "JACK_DEFAULT_SERVER", servers.serverName });

    const auto startApp = [&] (std::unique_ptr<Child>& app)
    {
        const auto start = Clock::now();
        app = std::make_unique<Child> (std::vector<std::string> { options.app.getFullPathName().toStdString() }, environment,
                                       work.getChildFile ("app.log"));
        while (! watch.hasPaintedWindow (app->pid))
        {
            if (! app->isRunning())
                throw std::runtime_error ("the application ended while starting");
            if (secondsSince (start) > windowTimeoutSeconds)
                throw std::runtime_error ("the application showed no window");
            sleepSeconds (0.005);
        }
        return secondsSince (start);
    };

    std::unique_ptr<Child> app;
    const auto firstStart = startApp (app);
    app->stop (30.0);
    const auto warmStart = startApp (app);
    std::printf ("start first_s=%.3f warm_s=%.3f\n", firstStart, warmStart);
    std::fflush (stdout);

    player.connect();
    sleepSeconds (3.0);
    measureApp (app->pid, "idle", options.seconds, options.perfPrefix, work);
    const auto notesState = "notes" + std::to_string (options.notes);
    double appWithNotes = 0.0;
    if (options.notes > 0)
    {
        player.play (options.notes);
        sleepSeconds (1.0);
        appWithNotes = measureApp (app->pid, notesState, options.seconds, options.perfPrefix, work);
    }
    app->stop (30.0);

    // The processor reads the same per-user folders, so it starts on the same patch.
    for (const auto& [key, value] : userFolders)
        ::setenv (key.c_str(), value.c_str(), 1);
    const auto engineIdle = measureEngine (0, options.period, options.seconds);
    const auto engineNotes = options.notes > 0 ? measureEngine (options.notes, options.period, options.seconds) : 0.0;
    std::printf ("engine %s=%.2f idle=%.2f app_over_engine=%.2f\n", notesState.c_str(), engineNotes, engineIdle,
                 engineNotes > 0.0 ? appWithNotes / engineNotes : 0.0);
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    return torvane::tools::runToolMain ("torvane-appbench", argc, argv, run);
}
