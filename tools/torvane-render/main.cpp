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
// that are not finite prints nonfinite=<count> frames=<n> and exits with status 2.
// A note still held at the end sounds to the end; MIDI-file events past the end are left out.

#include "Loudness.h"
#include "OutputFigures.h"

#include <PluginProcessor.h>
#include <engine/Synth.h>
#include <midi/MidiCCManager.h>
#include <utils/Paths.h>

#include <KV_Shared_Lib/dsp/KV_Random.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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

/** Every note and MIDI-file event, at its sample position. Only times within the render become positions:
    a time past the end would overflow the position or wrap to the start. */
juce::MidiBuffer scheduleMidi (const Options& options)
{
    juce::MidiBuffer schedule;
    const auto isWithinRender = [&] (double seconds) { return std::isfinite (seconds) && seconds <= options.seconds; };
    const auto toSample = [&] (double seconds) { return static_cast<int> (std::llround (seconds * options.sampleRate)); };

    for (const auto& note : options.notes)
    {
        if (! isWithinRender (note.start))
            throw UsageError ("note start " + juce::String (note.start).toStdString() + " s lies past the render's end ("
                              + juce::String (options.seconds).toStdString() + " s)");

        schedule.addEvent (juce::MidiMessage::noteOn (1, note.note, static_cast<juce::uint8> (note.velocity)),
                           toSample (note.start));
        if (const auto end = note.start + note.duration; isWithinRender (end))
            schedule.addEvent (juce::MidiMessage::noteOff (1, note.note), toSample (end));
    }

    if (options.midiFile.has_value())
    {
        juce::FileInputStream stream (*options.midiFile);
        juce::MidiFile midiFile;
        if (! stream.openedOk() || ! midiFile.readFrom (stream))
            throw UsageError ("cannot read MIDI file '" + options.midiFile->getFullPathName().toStdString() + "'");

        midiFile.convertTimestampTicksToSeconds();
        for (int track = 0; track < midiFile.getNumTracks(); ++track)
            for (const auto* holder : *midiFile.getTrack (track))
                if (! holder->message.isMetaEvent() && isWithinRender (holder->message.getTimeStamp()))
                    schedule.addEvent (holder->message, toSample (holder->message.getTimeStamp()));
    }

    return schedule;
}

/** What the application's message loop does between two audio callbacks, without its waiting: the wheel
    moves the blocks passed on reach their parameters, and controller moves reach the parameters'
    listeners. */
void runMessageThreadWork (PluginProcessor& processor)
{
    processor.layerRouter->handleIncomingWheelValues();
    processor.parameters.midiCCManager->handlePendingCalls();
}

int run (const juce::StringArray& args)
{
    const auto options = parseOptions (args);

    if (options.seed.has_value())
        kelvra::random::setSeed (*options.seed);

    const PrivateUserFolders privateUserFolders;
    PluginProcessor processor;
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

    auto schedule = scheduleMidi (options);
    if (options.referenceTone)
        processor.globalTuningProvider.setReferenceToneOn (true);

    processor.setPlayConfigDetails (0, numOutputChannels, options.sampleRate, options.blockSize);
    processor.prepareToPlay (options.sampleRate, options.blockSize);

    options.out.deleteFile();
    auto stream = options.out.createOutputStream();
    if (stream == nullptr)
        throw UsageError ("cannot write '" + options.out.getFullPathName().toStdString() + "'");

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), options.sampleRate, numOutputChannels, wavBitsPerSample, {}, 0));
    if (writer == nullptr)
        throw UsageError ("cannot write a WAV file at " + std::to_string (static_cast<int> (options.sampleRate)) + " Hz");
    stream.release(); // the writer owns it now

    const auto totalFrames = static_cast<juce::int64> (std::llround (options.seconds * options.sampleRate));
    juce::AudioBuffer<float> buffer (numOutputChannels, options.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    // A patch load (the start-up patch or --patch) fades the layers out and back in; the render starts
    // once they sound again.
    if (processor.patchManager.getCurrentPatch().isValid())
    {
        const auto fadeFrames = static_cast<juce::int64> (
            std::ceil ((torvane::synth::Synth::fadeOutTime + torvane::synth::Synth::fadeInTime) * options.sampleRate));
        for (juce::int64 position = 0; position <= fadeFrames; position += options.blockSize)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            runMessageThreadWork (processor);
        }
    }

    torvane::tools::OutputFigures figures;
    torvane::tools::Loudness loudness (options.sampleRate, numOutputChannels);

    // The engine works on a fixed grid and so answers a little late: like a host, the render plays that much
    // longer and drops the lead-in, so the output starts at the MIDI's time zero.
    const auto latency = static_cast<juce::int64> (processor.getLatencySamples());
    const auto framesToProcess = totalFrames + latency;

    for (juce::int64 position = 0; position < framesToProcess; position += options.blockSize)
    {
        const auto numSamples = static_cast<int> (std::min<juce::int64> (options.blockSize, framesToProcess - position));
        buffer.setSize (numOutputChannels, numSamples, false, false, true);

        midi.clear();
        for (const auto metadata : schedule)
            if (metadata.samplePosition >= position && metadata.samplePosition < position + numSamples)
                midi.addEvent (metadata.data, metadata.numBytes, static_cast<int> (metadata.samplePosition - position));

        processor.processBlock (buffer, midi);
        runMessageThreadWork (processor);

        const auto skip = static_cast<int> (std::clamp<juce::int64> (latency - position, 0, numSamples));
        const auto numOutput = numSamples - skip;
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

    std::cout << figures.describe (totalFrames, loudness.getIntegratedLufs()) << std::endl;
    return figures.allFinite() ? 0 : exitNonFiniteOutput;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        return run (args);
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
