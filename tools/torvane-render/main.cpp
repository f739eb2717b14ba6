// torvane-render: renders the instrument headless into a 32-bit float stereo WAV file.
//
//   torvane-render --out FILE.wav [--seconds S] [--sr RATE] [--block N] [--patch FILE.xml]
//                  [--set ID=VALUE]... [--note NOTE@START:DURATION[:VELOCITY]]... [--midi FILE.mid]
//                  [--ref-tone] [--seed N] [--cc-layout FILE.kvcc] [--map CC=PARAMETER_ID]...
//
// --set takes the parameter's real value in its own range (an index for choices); a per-layer base ID
// sets both layers, a layered ID ("L2FilterCutoff") one. Times are in seconds, velocities 1 to 127
// (default 100). --seed makes the engine's shared random generator repeatable. The instrument starts from
// the factory Init patch, or from the patch file --patch names, before the --set values apply. The render
// starts once the layers have faded back in. It reads and writes none of the user's files (settings,
// library, marks, controller mappings), so the same arguments sound the same for every user; --cc-layout brings in a saved controller layout instead, and each --map then assigns a controller
// (0 to 127) to a parameter (a per-layer base ID drives the edited layer), so controller messages of
// --midi move mapped parameters.
// Prints one line: peak_dbfs=<x> rms_dbfs=<x> lufs=<x> frames=<n>, lufs the integrated, gated loudness
// (-inf when no 400 ms block passes its gate). A bad option, an unknown parameter ID, a note starting past
// the end or an unreadable file exits with status 1 and a one-line message on stderr; an output with samples
// that are not finite prints nonfinite=<count> frames=<n> and exits with status 2. --midi and --out must name
// a regular file (--out may name nothing yet). SIGINT or SIGTERM stops a render with status 130 or 143,
// leaving neither its temporary folder nor a partial output behind.
// A note still held at the end sounds to the end; MIDI-file events past the end are left out, and more than
// 128 events in one 32-sample step wait for the next steps. The output is
// the same at every --block: the engine runs on a fixed grid, and the render does the message thread's share
// (wheels, Hold, mode changes) after every sub-block of that grid.

#include "Loudness.h"
#include "OutputFigures.h"

#include <PluginProcessor.h>
#include <engine/Synth.h>
#include <midi/MidiCCManager.h>
#include <utils/Paths.h>

#include <KV_Shared_Lib/dsp/KV_Random.h>
#include <KV_Shared_Lib/utils/KV_BoundedRead.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr double defaultSeconds = 2.0;
constexpr double defaultSampleRate = 48000.0;
constexpr int defaultBlockSize = 512;
constexpr int defaultVelocity = 100;
constexpr int maximumBlockSize = 1 << 16;
constexpr double maximumSeconds = 3600.0;
constexpr int numOutputChannels = 2;
constexpr int wavBitsPerSample = 32; // float samples
constexpr int exitNonFiniteOutput = 2;
/** A MIDI file for a render is a performance, not an archive: a few hundred kilobytes hold hours of it. */
constexpr juce::int64 maximumMidiFileBytes = 4 * 1024 * 1024;
/** MIDI events one call (at most a 32-sample step of the engine) takes: thousands of times what a keyboard
    sends, within what the engine's sub-block holds without growing. */
constexpr int maximumMidiEventsPerCall = 128;

struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct NoteRequest
{
    int note = 60;
    double start = 0.0;
    double duration = 0.0;
    int velocity = defaultVelocity;
};

struct ParameterRequest
{
    juce::String id;
    float value = 0.0f;
};

struct MappingRequest
{
    int ccNumber = 0;
    juce::String id;
};

struct Options
{
    juce::File out;
    double seconds = defaultSeconds;
    double sampleRate = defaultSampleRate;
    int blockSize = defaultBlockSize;
    std::vector<ParameterRequest> parameters;
    std::vector<NoteRequest> notes;
    std::optional<juce::File> midiFile;
    std::optional<juce::File> patch;
    bool referenceTone = false;
    std::optional<std::uint64_t> seed;
    std::optional<juce::File> ccLayout;
    std::vector<MappingRequest> mappings;
};

double parseNumber (const juce::String& text, const juce::String& what)
{
    const auto trimmed = text.trim();
    const auto* start = trimmed.toRawUTF8();
    char* end = nullptr;
    const auto value = std::strtod (start, &end);

    if (trimmed.isEmpty() || end == start || *end != '\0' || ! std::isfinite (value))
        throw UsageError ("not a number for " + what.toStdString() + ": '" + text.toStdString() + "'");

    return value;
}

int parseInteger (const juce::String& text, const juce::String& what, int minimum, int maximum)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.trimCharactersAtStart ("-").containsOnly ("0123456789") || trimmed.length() > 10)
        throw UsageError ("not an integer for " + what.toStdString() + ": '" + text.toStdString() + "'");

    const auto value = trimmed.getLargeIntValue();
    if (value < minimum || value > maximum)
        throw UsageError (what.toStdString() + " outside " + std::to_string (minimum) + " to " + std::to_string (maximum) + ": '"
                          + text.toStdString() + "'");

    return static_cast<int> (value);
}

NoteRequest parseNote (const juce::String& text)
{
    // NOTE@START:DURATION[:VELOCITY]
    const auto at = text.indexOfChar ('@');
    if (at <= 0)
        throw UsageError ("--note wants NOTE@START:DURATION[:VELOCITY]: '" + text.toStdString() + "'");

    juce::StringArray timing;
    timing.addTokens (text.substring (at + 1), ":", {});
    if (timing.size() < 2 || timing.size() > 3)
        throw UsageError ("--note wants NOTE@START:DURATION[:VELOCITY]: '" + text.toStdString() + "'");

    NoteRequest note;
    note.note = parseInteger (text.substring (0, at), "note number", 0, 127);
    note.start = parseNumber (timing[0], "note start");
    note.duration = parseNumber (timing[1], "note duration");
    if (timing.size() == 3)
        note.velocity = parseInteger (timing[2], "velocity", 1, 127);

    if (note.start < 0.0 || note.duration < 0.0)
        throw UsageError ("note start and duration must not be negative: '" + text.toStdString() + "'");

    return note;
}

ParameterRequest parseSet (const juce::String& text)
{
    const auto equals = text.indexOfChar ('=');
    if (equals <= 0)
        throw UsageError ("--set wants ID=VALUE: '" + text.toStdString() + "'");

    return { text.substring (0, equals).trim(),
             static_cast<float> (parseNumber (text.substring (equals + 1), "--set " + text.substring (0, equals))) };
}

/** Points HOME and the XDG base folders into a private temporary folder for the render's lifetime: the
    processor then finds no per-user file to read, and what it writes on the way (properties and library
    files) goes into that folder, which is deleted afterwards. The factory data is found beside the program. */
class PrivateUserFolders
{
public:
    PrivateUserFolders()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("torvane-render-" + juce::String ((int) ::getpid()) + "-"
                                                   + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()),
                                               {}, false);
        if (! folder.createDirectory())
            throw UsageError ("cannot create a temporary folder in '"
                              + folder.getParentDirectory().getFullPathName().toStdString() + "'");

        point ("HOME", folder);
        point ("XDG_CONFIG_HOME", folder.getChildFile ("config"));
        point ("XDG_DATA_HOME", folder.getChildFile ("data"));
        point ("XDG_CACHE_HOME", folder.getChildFile ("cache"));
    }

    ~PrivateUserFolders()
    {
        for (const auto& [name, value] : saved)
        {
            if (value.has_value())
                ::setenv (name.c_str(), value->c_str(), 1);
            else
                ::unsetenv (name.c_str());
        }
        folder.deleteRecursively();
    }

private:
    void point (const std::string& name, const juce::File& target)
    {
        const auto* old = std::getenv (name.c_str());
        saved.emplace_back (name, old != nullptr ? std::optional<std::string> (old) : std::nullopt);
        ::setenv (name.c_str(), target.getFullPathName().toRawUTF8(), 1);
    }

    juce::File folder;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

void loadPatch (PluginProcessor& processor, const juce::File& file)
{
    const auto xml = processor.patchManager.getLibraryManager().getPatchFromFile (file);
    if (xml == nullptr || ! xml->hasTagName ("patch") || ! processor.patchManager.handlePatchLoad (file.getFullPathName()))
        throw UsageError ("cannot read patch file '" + file.getFullPathName().toStdString() + "'");
}

MappingRequest parseMap (const juce::String& text)
{
    const auto equals = text.indexOfChar ('=');
    if (equals <= 0 || text.substring (equals + 1).trim().isEmpty())
        throw UsageError ("--map wants CC=PARAMETER_ID: '" + text.toStdString() + "'");

    return { parseInteger (text.substring (0, equals), "--map controller", 0, 127), text.substring (equals + 1).trim() };
}

Options parseOptions (const juce::StringArray& args)
{
    Options options;
    bool haveOut = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& option = args[i];
        auto value = [&]() -> juce::String
        {
            if (i + 1 >= args.size())
                throw UsageError (option.toStdString() + " needs a value");
            return args[++i];
        };

        if (option == "--out")
        {
            options.out = juce::File::getCurrentWorkingDirectory().getChildFile (value());
            haveOut = true;
        }
        else if (option == "--seconds")
        {
            options.seconds = parseNumber (value(), "--seconds");
            if (options.seconds < 0.0 || options.seconds > maximumSeconds)
                throw UsageError ("--seconds outside 0 to " + std::to_string (static_cast<int> (maximumSeconds)));
        }
        else if (option == "--sr")
            options.sampleRate = parseInteger (value(), "--sr", 8000, 384000);
        else if (option == "--block")
            options.blockSize = parseInteger (value(), "--block", 1, maximumBlockSize);
        else if (option == "--patch")
            options.patch = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (option == "--set")
            options.parameters.push_back (parseSet (value()));
        else if (option == "--note")
            options.notes.push_back (parseNote (value()));
        else if (option == "--midi")
            options.midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (option == "--ref-tone")
            options.referenceTone = true;
        else if (option == "--cc-layout")
            options.ccLayout = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (option == "--map")
            options.mappings.push_back (parseMap (value()));
        else if (option == "--seed")
            options.seed = static_cast<std::uint64_t> (parseInteger (value(), "--seed", 0, std::numeric_limits<int>::max()));
        else
            throw UsageError ("unknown option '" + option.toStdString() + "'");
    }

    if (! haveOut)
        throw UsageError ("--out FILE.wav is required");

    return options;
}

/** The parameters an ID names: a layered or global ID one, a per-layer base ID both layers. */
std::vector<juce::RangedAudioParameter*> findParameters (const torvane::Parameters& parameters, const juce::String& id)
{
    if (parameters.isLayeredParamId (id))
        return { parameters.get (id, 1), parameters.get (id, 2) };

    if (auto* parameter = parameters.get (id, 1))
        return { parameter };

    throw UsageError ("unknown parameter ID '" + id.toStdString() + "'");
}

void applyParameter (const torvane::Parameters& parameters, const ParameterRequest& request)
{
    for (auto* parameter : findParameters (parameters, request.id))
    {
        const auto& range = parameter->getNormalisableRange();
        if (request.value < range.start || request.value > range.end)
            throw UsageError ("value " + juce::String (request.value).toStdString() + " for " + request.id.toStdString()
                              + " outside " + juce::String (range.start).toStdString() + " to "
                              + juce::String (range.end).toStdString());

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (request.value));
    }
}

void applyMappings (torvane::midi::MidiCCManager& manager, const torvane::Parameters& parameters, const Options& options)
{
    // The player's stored mappings take no part in a render.
    manager.removeAllMappings();

    if (options.ccLayout.has_value())
    {
        const auto layout = manager.validateFile (*options.ccLayout);
        if (! layout.isValid())
            throw UsageError ("not a controller layout of this instrument: '" + options.ccLayout->getFullPathName().toStdString()
                              + "'");

        manager.applyLayout (layout);
    }

    for (const auto& mapping : options.mappings)
    {
        if (! parameters.isLayeredParamId (mapping.id) && parameters.get (mapping.id, 1) == nullptr)
            throw UsageError ("unknown parameter ID '" + mapping.id.toStdString() + "'");

        manager.setFocussedParam (mapping.id);
        manager.createMapping (mapping.ccNumber);
    }
}

/** A MIDI message at its sample position in the render. */
struct ScheduledEvent
{
    juce::int64 position = 0;
    juce::MidiMessage message;
};

/** The MIDI file's messages with their times in seconds, meta events left out. JUCE's own conversion walks
    every tempo change again for every event (and its note-off matching every later event for every note),
    which a file of many tempo changes would turn into hours: here each event looks its tempo up. */
std::vector<juce::MidiMessage> readMidiFile (const juce::File& file)
{
    const auto refuse = [&file] (const std::string& reason)
    { return UsageError ("cannot read MIDI file '" + file.getFullPathName().toStdString() + "'" + reason); };

    // Looked at before it is opened: a pipe or a device would block the read or never end it.
    kelvra::bounded::ReadStatus status {};
    const auto content = kelvra::bounded::readRegularFile (file, maximumMidiFileBytes, status);
    if (! content.has_value())
    {
        if (status == kelvra::bounded::ReadStatus::notRegularFile)
            throw refuse (": not a regular file");
        if (status == kelvra::bounded::ReadStatus::tooLarge)
            throw refuse (": larger than " + std::to_string (maximumMidiFileBytes / (1024 * 1024)) + " MB");
        throw refuse ("");
    }

    juce::MemoryInputStream stream (*content, false);
    juce::MidiFile midiFile;
    if (! midiFile.readFrom (stream, false))
        throw refuse ("");

    const auto format = static_cast<int> (midiFile.getTimeFormat());
    std::vector<juce::MidiMessage> events;

    if (format < 0)
    {
        // SMPTE time: frames a second (the high byte, negated) times ticks a frame; no tempo applies.
        const auto ticksPerSecond = static_cast<double> (-(format >> 8) * (format & 0xff));
        if (ticksPerSecond <= 0.0)
            throw refuse (": no ticks per second");

        for (int track = 0; track < midiFile.getNumTracks(); ++track)
            for (const auto* holder : *midiFile.getTrack (track))
                if (! holder->message.isMetaEvent())
                    events.emplace_back (holder->message, holder->message.getTimeStamp() / ticksPerSecond);
        return events;
    }

    if (format == 0)
        throw refuse (": no ticks per quarter note");

    // The tempo map: each change with the time it starts at, in tick order; changes at the same tick keep
    // their tracks' order, so the last one sets the tempo.
    struct TempoChange
    {
        double tick = 0.0;
        double secondsPerTick = 0.0;
        double startSeconds = 0.0;
    };
    std::vector<TempoChange> tempoMap;
    for (int track = 0; track < midiFile.getNumTracks(); ++track)
        for (const auto* holder : *midiFile.getTrack (track))
            if (holder->message.isTempoMetaEvent())
                tempoMap.push_back ({ holder->message.getTimeStamp(),
                                      holder->message.getTempoSecondsPerQuarterNote() / static_cast<double> (format), 0.0 });
    std::stable_sort (tempoMap.begin(), tempoMap.end(),
                      [] (const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });

    const auto secondsPerTickAt120 = 0.5 / static_cast<double> (format);
    for (std::size_t i = 0; i < tempoMap.size(); ++i)
    {
        const auto previous = i == 0 ? TempoChange { 0.0, secondsPerTickAt120, 0.0 } : tempoMap[i - 1];
        tempoMap[i].startSeconds = previous.startSeconds + (tempoMap[i].tick - previous.tick) * previous.secondsPerTick;
    }

    // Each event under the last change before its tick: a search, so many tracks or many changes cost
    // no more than their number times its logarithm.
    for (int track = 0; track < midiFile.getNumTracks(); ++track)
    {
        for (const auto* holder : *midiFile.getTrack (track))
        {
            if (holder->message.isMetaEvent())
                continue;

            const auto tick = holder->message.getTimeStamp();
            const auto after = std::lower_bound (tempoMap.begin(), tempoMap.end(), tick,
                                                 [] (const TempoChange& change, double t) { return change.tick < t; });
            const auto change = after == tempoMap.begin() ? TempoChange { 0.0, secondsPerTickAt120, 0.0 } : *(after - 1);
            events.emplace_back (holder->message, change.startSeconds + (tick - change.tick) * change.secondsPerTick);
        }
    }

    return events;
}

/** Every note and MIDI-file event at its sample position, in time order (events at the same sample in the
    order given: the notes, then the file's tracks). Only times within the render become positions: a time
    past the end would overflow the position or wrap to the start. */
std::vector<ScheduledEvent> scheduleMidi (const Options& options)
{
    std::vector<ScheduledEvent> schedule;
    const auto isWithinRender = [&] (double seconds) { return std::isfinite (seconds) && seconds <= options.seconds; };
    const auto toSample = [&] (double seconds) { return static_cast<juce::int64> (std::llround (seconds * options.sampleRate)); };

    for (const auto& note : options.notes)
    {
        if (! isWithinRender (note.start))
            throw UsageError ("note start " + juce::String (note.start).toStdString() + " s lies past the render's end ("
                              + juce::String (options.seconds).toStdString() + " s)");

        schedule.push_back (
            { toSample (note.start), juce::MidiMessage::noteOn (1, note.note, static_cast<juce::uint8> (note.velocity)) });
        if (const auto end = note.start + note.duration; isWithinRender (end))
            schedule.push_back ({ toSample (end), juce::MidiMessage::noteOff (1, note.note) });
    }

    if (options.midiFile.has_value())
        for (auto& message : readMidiFile (*options.midiFile))
            if (const auto seconds = message.getTimeStamp(); isWithinRender (seconds))
                schedule.push_back ({ toSample (seconds), std::move (message) });

    std::stable_sort (schedule.begin(), schedule.end(),
                      [] (const ScheduledEvent& a, const ScheduledEvent& b) { return a.position < b.position; });
    return schedule;
}

/** What the application's message loop does between two audio callbacks, without its waiting: the wheel
    moves the blocks passed on reach their parameters, controller moves reach the parameters' listeners
    (Hold, the voice mode), and what those posted (async updates, calls) runs. */
void runMessageThreadWork (PluginProcessor& processor)
{
    // The loop answers the router only when the audio thread has signalled it.
    if (processor.layerRouter->isWakeUpPending())
        processor.layerRouter->handleIncomingWheelValues();
    processor.parameters.midiCCManager->handlePendingCalls();

    // One pass of the loop over everything queued. The marker gives the pass something to find, so it
    // returns at once instead of sleeping when nothing else waits.
    juce::MessageManager::callAsync ([] {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}

//==============================================================================================================
/** Set by SIGINT or SIGTERM; the render stops at its next step and cleans up. */
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void requestStop (int signal)
{
    stopSignal = signal;
}

/** The first SIGINT or SIGTERM asks the render to stop where it is, remove its temporary files and exit with
    128 plus the signal's number; a second one ends the program at once. */
void installStopHandlers()
{
    struct sigaction action
    {
    };
    action.sa_handler = requestStop;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const auto signal : { SIGINT, SIGTERM })
        ::sigaction (signal, &action, nullptr);
}

struct Stopped
{
    int signal = 0;
};

void stopIfAsked()
{
    if (const int signal = stopSignal; signal != 0)
        throw Stopped { signal };
}

/** Refuses an --out that names a folder, pipe, device or socket: a WAV file would replace a folder, and
    writing into a pipe is not writing a file. Nothing there, or a regular file (or a link to one), is fine. */
void checkOutputPath (const juce::File& out)
{
    struct stat info
    {
    };
    if (::stat (out.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode))
        throw UsageError ("--out '" + out.getFullPathName().toStdString() + "' is not a regular file");
}

int run (const juce::StringArray& args)
{
    const auto options = parseOptions (args);
    checkOutputPath (options.out);
    auto schedule = scheduleMidi (options);

    if (options.seed.has_value())
        kelvra::random::setSeed (*options.seed);

    const PrivateUserFolders privateUserFolders;
    stopIfAsked();
    PluginProcessor processor;
    stopIfAsked();
    loadPatch (processor, options.patch.value_or (torvane::utils::paths::getInitPatchFile()));

    for (const auto& request : options.parameters)
        applyParameter (processor.parameters, request);
    // The render's own mappings are not the user's: the stored ones come back before the processor writes
    // its properties file.
    struct MappingRestorer
    {
        ~MappingRestorer() { manager.replaceState (saved); }
        torvane::midi::MidiCCManager& manager;
        juce::ValueTree saved;
    } restorer { *processor.parameters.midiCCManager, processor.parameters.midiCCManager->state.createCopy() };
    applyMappings (restorer.manager, processor.parameters, options);
    stopIfAsked();

    if (options.referenceTone)
        processor.globalTuningProvider.setReferenceToneOn (true);

    processor.setPlayConfigDetails (0, numOutputChannels, options.sampleRate, options.blockSize);
    processor.prepareToPlay (options.sampleRate, options.blockSize);
    // What the set-up left for the message thread runs before the first block, as the application's loop
    // would have run it.
    runMessageThreadWork (processor);

    // Written beside the target and moved over it once complete: a render that fails or is stopped leaves
    // no partial file, and any file already there stays as it was.
    const juce::TemporaryFile output (options.out, juce::TemporaryFile::useHiddenFile);
    auto stream = output.getFile().createOutputStream();
    if (stream == nullptr)
        throw UsageError ("cannot write '" + options.out.getFullPathName().toStdString() + "'");

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), options.sampleRate, numOutputChannels, wavBitsPerSample, {}, 0));
    if (writer == nullptr)
        throw UsageError ("cannot write a WAV file at " + std::to_string (static_cast<int> (options.sampleRate)) + " Hz");
    stream.release(); // the writer owns it now

    // One timeline for every block size: the pre-roll, the engine's lead-in, then the render. A patch load
    // (the start-up patch or --patch) fades the layers out and back in; the render starts once they sound
    // again, on a whole sub-block of the engine's grid, so every event falls on the same grid position
    // whatever the block.
    constexpr int grid = torvane::synth::SubBlockGrid::size;
    const auto fadeFrames = processor.patchManager.getCurrentPatch().isValid() ? static_cast<juce::int64> (std::ceil (
                                (torvane::synth::Synth::fadeOutTime + torvane::synth::Synth::fadeInTime) * options.sampleRate))
                                                                               : 0;
    const auto preRoll = (fadeFrames + grid - 1) / grid * grid;
    // The engine works on a fixed grid and so answers a little late: like a host, the render plays that much
    // longer and drops the lead-in, so the output starts at the MIDI's time zero.
    const auto latency = static_cast<juce::int64> (processor.getLatencySamples());
    const auto totalFrames = static_cast<juce::int64> (std::llround (options.seconds * options.sampleRate));
    const auto firstOutput = preRoll + latency;
    const auto end = firstOutput + totalFrames;

    torvane::tools::OutputFigures figures;
    torvane::tools::Loudness loudness (options.sampleRate, numOutputChannels);
    juce::AudioBuffer<float> buffer (numOutputChannels, std::min (options.blockSize, grid));
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    auto nextEvent = schedule.cbegin();

    // The host's blocks of --block samples, each cut where the message thread's work falls due: after
    // every sub-block of the grid, so a wheel move, Hold or a mode change takes effect on the same sample
    // at every block size.
    for (juce::int64 position = 0; position < end;)
    {
        stopIfAsked();

        const auto blockEnd = (position / options.blockSize + 1) * options.blockSize;
        const auto nextTick = (position / grid + 1) * grid;
        const auto callEnd = std::min ({ blockEnd, nextTick, end });
        const auto numSamples = static_cast<int> (callEnd - position);
        buffer.setSize (numOutputChannels, numSamples, false, false, true);

        // A MIDI buffer costs time quadratic in its events: a file that crowds more into one step than
        // any performance could has the rest wait for the next steps, in order.
        midi.clear();
        for (int delivered = 0;
             nextEvent != schedule.cend() && nextEvent->position + preRoll < callEnd && delivered < maximumMidiEventsPerCall;
             ++nextEvent, ++delivered)
            midi.addEvent (nextEvent->message,
                           static_cast<int> (std::max<juce::int64> (0, nextEvent->position + preRoll - position)));

        processor.processBlock (buffer, midi);
        if (callEnd == nextTick)
            runMessageThreadWork (processor);

        const auto skip = static_cast<int> (std::clamp<juce::int64> (firstOutput - position, 0, numSamples));
        const auto numOutput = numSamples - skip;
        position = callEnd;
        if (numOutput == 0)
            continue;

        const float* channels[numOutputChannels];
        for (int channel = 0; channel < numOutputChannels; ++channel)
        {
            channels[channel] = buffer.getReadPointer (channel, skip);
            figures.add (channels[channel], numOutput);
        }
        loudness.add (channels, numOutput);

        if (! writer->writeFromAudioSampleBuffer (buffer, skip, numOutput))
            throw UsageError ("cannot write '" + options.out.getFullPathName().toStdString() + "'");
    }

    writer.reset();
    if (! output.overwriteTargetFileWithTemporary())
        throw UsageError ("cannot write '" + options.out.getFullPathName().toStdString() + "'");

    std::cout << figures.describe (totalFrames, loudness.getIntegratedLufs()) << std::endl;
    return figures.allFinite() ? 0 : exitNonFiniteOutput;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    installStopHandlers();

    try
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        return run (args);
    }
    catch (const Stopped& stopped)
    {
        std::cerr << "torvane-render: stopped by " << (stopped.signal == SIGINT ? "SIGINT" : "SIGTERM") << "; no file written"
                  << std::endl;
        return 128 + stopped.signal;
    }
    catch (const UsageError& error)
    {
        std::cerr << "torvane-render: " << error.what() << std::endl;
    }
    catch (const std::exception& error)
    {
        std::cerr << "torvane-render: " << error.what() << std::endl;
    }

    return 1;
}
