// torvane-bench: times the instrument's processBlock in fixed scenarios, one line per scenario:
//
//   scenario=<name> rtf=<audio seconds per wall second> block_us_median=<x> block_us_p99=<x> voices=<n>
//
//   torvane-bench [--scenario NAME] [--seconds S] [--sr RATE] [--block N]
//
// idle_default plays no note on the default start-up patch (its effects on); the other scenarios start
// from the init patch. The processor is built without an editor; parameters are set directly, the notes (a C major 9 chord
// stacked in octaves from C3, velocity 100) start at the first sample and are held. The engine's random
// sources use a fixed seed; the run keeps its per-user files in a temporary folder. Only processBlock calls are timed. A bad option exits with status 1 and a
// one-line message on stderr.

#include <PluginProcessor.h>
#include <engine/Synth.h>

#include <KV_Shared_Lib/dsp/KV_Random.h>
#include <parameters/XmodParameters.h>
#include <xmod/Xadsr.h>
#include <xmod/Xlfo.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr int numOutputChannels = 2;
constexpr int velocity = 100;
constexpr int chordBaseNote = 48;
constexpr std::uint64_t seed = 1;

/** The per-user folders pointed into a fresh temporary folder for the run, so the processor neither reads
    the user's library and properties nor writes them back when it is deleted. */
struct TemporaryHome
{
    TemporaryHome()
    {
        folder.createDirectory();
        for (const auto* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            ::setenv (variable, folder.getChildFile (variable).getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome() { folder.deleteRecursively(); }

    const juce::File folder {
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("torvane-bench", "", false)
    };
};

struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct Setting
{
    const char* id;
    float value; // the parameter's real value in its own range
};

struct Scenario
{
    const char* name;
    std::vector<Setting> settings;
    int notes = 0;
    bool modulate = false; // X-Mod LFO and envelope on the modulated parameters
    int block = 0; // 0: the --block option
    bool defaultPatch = false; // the start-up patch a player gets, not the init patch
};

// The parameters the worst cases modulate through X-Mod: oscillators, mixer, filter and amplifier.
const char* const modulatedParameters[] = { "Osc1Freq",        "Osc1PulseWidth", "Osc2Fine",      "Osc2PulseWidth",
                                            "MixerOsc1Level",  "MixerOsc2Level", "FilterCutoff",  "FilterResonance",
                                            "FilterEnvAmount", "LayerVolume",    "PolyModVolume", "AmplifierSustain" };

std::vector<Setting> worstCase (float filterRev)
{
    return { { "LayerMode", 2.0f },       { "ControlsPoly", 10.0f },  { "FilterRev", filterRev }, { "FilterResonance", 0.9f },
             { "FxSlot1", 1.0f },         { "FxSlot2", 3.0f },        { "FxSlot1EnableA", 1.0f }, { "FxSlot1EnableB", 1.0f },
             { "FxSlot2EnableA", 1.0f },  { "FxSlot2EnableB", 1.0f }, { "FxDelayEnableA", 1.0f }, { "FxDelayEnableB", 1.0f },
             { "FxReverbEnableA", 1.0f }, { "FxReverbEnableB", 1.0f } };
}

std::vector<Scenario> allScenarios()
{
    return {
        { "idle", {}, 0 },
        { "idle_default", {}, 0, false, 0, true },
        { "init1", { { "ControlsPoly", 10.0f } }, 1 },
        { "init10", { { "ControlsPoly", 10.0f } }, 10 },
        { "init20", { { "LayerMode", 2.0f }, { "ControlsPoly", 10.0f } }, 10 },
        { "typical",
          { { "ControlsPoly", 10.0f },
            { "FxSlot1", 1.0f },
            { "FxSlot1EnableA", 1.0f },
            { "FxDelayEnableA", 1.0f },
            { "FxReverbEnableA", 1.0f } },
          10 },
        { "worst_rev12", worstCase (0.0f), 20, true },
        { "worst_rev3", worstCase (1.0f), 20, true },
        { "small_blocks", worstCase (0.0f), 20, true, 32 },
    };
}

struct Options
{
    std::string scenario;
    double seconds = 10.0;
    int sampleRate = 48000;
    int block = 256;
};

double parseNumber (const std::string& text, const std::string& what)
{
    std::size_t used = 0;
    double value = 0.0;

    try
    {
        value = std::stod (text, &used);
    }
    catch (const std::exception&)
    {
        used = 0;
    }

    if (used == 0 || used != text.size() || ! std::isfinite (value))
        throw UsageError ("not a number for " + what + ": '" + text + "'");

    return value;
}

int parseInteger (const std::string& text, const std::string& what, int minimum, int maximum)
{
    const auto value = parseNumber (text, what);

    if (value != std::floor (value) || value < minimum || value > maximum)
        throw UsageError (what + " must be a whole number from " + std::to_string (minimum) + " to " + std::to_string (maximum)
                          + ": '" + text + "'");

    return static_cast<int> (value);
}

Options parseOptions (int argc, char* argv[])
{
    Options options;

    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        auto value = [&]
        {
            if (i + 1 >= argc)
                throw UsageError (option + " needs a value");
            return std::string (argv[++i]);
        };

        if (option == "--scenario")
            options.scenario = value();
        else if (option == "--seconds")
        {
            options.seconds = parseNumber (value(), "--seconds");
            if (! (options.seconds > 0.0) || options.seconds > 3600.0)
                throw UsageError ("--seconds must be above 0 and at most 3600");
        }
        else if (option == "--sr")
            options.sampleRate = parseInteger (value(), "--sr", 8000, 384000);
        else if (option == "--block")
            options.block = parseInteger (value(), "--block", 1, 1 << 16);
        else
            throw UsageError ("unknown option '" + option + "'");
    }

    return options;
}

void setParameter (const torvane::Parameters& parameters, const juce::String& id, float value)
{
    std::vector<juce::RangedAudioParameter*> targets;

    if (parameters.isLayeredParamId (id))
        targets = { parameters.get (id, 1), parameters.get (id, 2) };
    else
        targets = { parameters.get (id, 1) };

    for (auto* parameter : targets)
    {
        if (parameter == nullptr)
            throw std::runtime_error ("the parameter set has no '" + id.toStdString() + "'");

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

int countVoices (torvane::LayerSynth& layer)
{
    auto* host = layer.getVoiceHost();
    if (host == nullptr)
        return 0;

    int active = 0;
    for (int i = 0; i < host->getNumVoices(); ++i)
        active += host->getVoice (i)->isVoiceActive() ? 1 : 0;

    return active;
}

void run (const Scenario& scenario, const Options& options)
{
    kelvra::random::setSeed (seed);

    PluginProcessor processor;

    // The processor starts on the library's default patch; the other scenarios start from the init patch.
    if (! scenario.defaultPatch)
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

    for (const auto& setting : scenario.settings)
        setParameter (processor.parameters, setting.id, setting.value);

    if (scenario.modulate)
        for (const auto* id : modulatedParameters)
        {
            setParameter (processor.parameters, torvane::XmodParameters::getXlfoParamId (id, torvane::xmod::Xlfo::Amount), 0.5f);
            setParameter (processor.parameters, torvane::XmodParameters::getXadsrParamId (id, torvane::xmod::Xadsr::Amount),
                          0.5f);
        }

    const auto block = scenario.block > 0 ? scenario.block : options.block;
    const auto sampleRate = static_cast<double> (options.sampleRate);
    processor.setPlayConfigDetails (0, numOutputChannels, sampleRate, block);
    processor.prepareToPlay (sampleRate, block);

    juce::AudioBuffer<float> buffer (numOutputChannels, block);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    if (scenario.defaultPatch)
    {
        if (! processor.patchManager.getCurrentPatch().isValid())
            throw std::runtime_error ("the library has no default patch");

        // Loading it faded the layers out and back in; time the patch as it then stands.
        const auto fadeFrames = std::ceil ((torvane::synth::Synth::fadeOutTime + torvane::synth::Synth::fadeInTime) * sampleRate);

        for (double position = 0.0; position <= fadeFrames; position += block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    }

    // C E G B D, stacked in octaves.
    constexpr int chord[] = { 0, 4, 7, 11, 14 };

    const auto totalFrames = static_cast<long long> (std::llround (options.seconds * sampleRate));
    std::vector<double> blockMicroseconds;
    blockMicroseconds.reserve (static_cast<size_t> (totalFrames / block + 1));
    double totalSeconds = 0.0;

    for (long long position = 0; position < totalFrames; position += block)
    {
        const auto numSamples = static_cast<int> (std::min<long long> (block, totalFrames - position));
        buffer.setSize (numOutputChannels, numSamples, false, false, true);
        midi.clear();

        if (position == 0)
            for (int n = 0; n < scenario.notes; ++n)
                midi.addEvent (juce::MidiMessage::noteOn (1, chordBaseNote + 12 * (n / 5) + chord[n % 5],
                                                          static_cast<juce::uint8> (velocity)),
                               0);

        const auto start = std::chrono::steady_clock::now();
        processor.processBlock (buffer, midi);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

        totalSeconds += elapsed.count();
        blockMicroseconds.push_back (elapsed.count() * 1.0e6);
    }

    auto quantile = [&] (double q)
    {
        auto sorted = blockMicroseconds;
        const auto index = static_cast<size_t> (std::ceil (q * static_cast<double> (sorted.size()))) - 1;
        std::nth_element (sorted.begin(), sorted.begin() + static_cast<long> (index), sorted.end());
        return sorted[index];
    };

    const auto audioSeconds = static_cast<double> (totalFrames) / sampleRate;
    const auto voices = countVoices (*processor.synthA) + countVoices (*processor.synthB);

    std::printf ("scenario=%s rtf=%.2f block_us_median=%.1f block_us_p99=%.1f voices=%d\n", scenario.name,
                 totalSeconds > 0.0 ? audioSeconds / totalSeconds : 0.0, quantile (0.5), quantile (0.99), voices);
    std::fflush (stdout);
}
} // namespace

int main (int argc, char* argv[])
{
    try
    {
        const auto options = parseOptions (argc, argv);
        const auto scenarios = allScenarios();
        std::vector<const Scenario*> chosen;

        for (const auto& scenario : scenarios)
            if (options.scenario.empty() || options.scenario == scenario.name)
                chosen.push_back (&scenario);

        if (chosen.empty())
            throw UsageError ("unknown scenario '" + options.scenario + "'");

        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        const TemporaryHome home;

        for (const auto* scenario : chosen)
            run (*scenario, options);

        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "torvane-bench: " << error.what() << std::endl;
    }

    return 1;
}
