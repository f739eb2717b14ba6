#include "support/RunTool.h"
#include "support/ScopedTestHome.h"
#include "support/SignalMeasure.h"
#include <constants/ParameterIds.h>

#include <PluginProcessor.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <random>

namespace ids = torvane::parameter::ids;

#ifdef TORVANE_RENDER_PATH

// The render is the same at every --block: the pre-roll ends on the engine's grid and the message thread's
// share (the wheels, a mapped Hold, the voice mode) runs at fixed points of the render, not once a block.
namespace
{
constexpr int holdController = 20;
constexpr int voiceModeController = 21;
constexpr double sampleRate = 48000.0;
const char* const blockSizes[] { "1", "33", "256", "4096" };

/** A performance over 0.8 s: chords, bends, wheel and voice-mode moves at odd times, and a key released 5 ms
    after the controller mapped to Hold goes down. */
juce::MidiFile performance()
{
    constexpr double ticksPerSecond = 1920.0; // 960 ticks a quarter note at the default 120 beats a minute
    juce::MidiMessageSequence track;
    const auto at = [&] (const juce::MidiMessage& message, double seconds)
    { track.addEvent (message, seconds * ticksPerSecond); };

    at (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0.0);
    at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0.0173);
    at (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 70), 0.0411);
    at (juce::MidiMessage::pitchWheel (1, 12000), 0.0977);
    at (juce::MidiMessage::controllerEvent (1, 1, 40), 0.1291);
    at (juce::MidiMessage::pitchWheel (1, 3000), 0.1873);
    at (juce::MidiMessage::controllerEvent (1, voiceModeController, 0), 0.1511);
    at (juce::MidiMessage::controllerEvent (1, 1, 127), 0.2207);
    at (juce::MidiMessage::noteOff (1, 48), 0.2519);
    at (juce::MidiMessage::controllerEvent (1, holdController, 127), 0.3013);
    at (juce::MidiMessage::noteOff (1, 64), 0.3063);
    at (juce::MidiMessage::pitchWheel (1, 8192), 0.3391);
    at (juce::MidiMessage::noteOff (1, 60), 0.3547);
    at (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 120), 0.4019);
    at (juce::MidiMessage::controllerEvent (1, 1, 0), 0.4603);
    at (juce::MidiMessage::controllerEvent (1, voiceModeController, 127), 0.4817);
    at (juce::MidiMessage::noteOff (1, 67), 0.5011);
    at (juce::MidiMessage::controllerEvent (1, holdController, 0), 0.6121);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (track);
    return file;
}

bool write (const juce::MidiFile& midi, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && midi.writeTo (stream);
}

/** A random value for every parameter a patch holds, drawn from `seed`: the wheels, Hold and the volumes are
    left to the performance, and the velocity and the arpeggiator's chance may not silence it. */
juce::StringArray randomPatch (unsigned int seed)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PluginProcessor processor;
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    const juce::StringArray keep { ids::global::Hold, ids::global::ModWheel, ids::global::PitchBend, ids::global::Volume };
    juce::StringArray arguments;
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto draw = unit (random);
        if (ranged == nullptr || keep.contains (ranged->paramID) || ranged->paramID.containsIgnoreCase ("Volume"))
            continue;

        const auto& range = ranged->getNormalisableRange();
        const auto value = juce::jlimit (range.start, range.end, range.snapToLegalValue (range.convertFrom0to1 (draw)));
        arguments.addArray ({ "--set", ranged->paramID + "=" + juce::String::formatted ("%.9g", static_cast<double> (value)) });
    }
    arguments.addArray ({ "--set", "VDAAmp=0", "--set", "ArpChance=1" });
    return arguments;
}

/** The rendered samples of both channels. */
std::vector<float> samplesOf (const juce::File& wavFile)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.createInputStream().release(), true));
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer (2, static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    std::vector<float> samples (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    samples.insert (samples.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + buffer.getNumSamples());
    return samples;
}

/** Where two renders first differ, in samples of a channel; -1 when they are the same. */
juce::int64 firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;
    const auto mismatch = std::mismatch (a.begin(), a.end(), b.begin());
    return mismatch.first == a.end() ? -1
                                     : static_cast<juce::int64> ((mismatch.first - a.begin()) % static_cast<long> (a.size() / 2));
}

struct RenderBlockSizeTest : ::testing::Test
{
    /** Renders the performance at `block` with the arguments and the controller mappings; the file's samples. */
    std::vector<float> render (const juce::StringArray& arguments, const juce::String& block, bool mapControllers = true)
    {
        const auto out = home.getFolder().getChildFile ("block-" + block + ".wav");
        juce::StringArray all { "--out",     out.getFullPathName(),
                                "--sr",      juce::String (sampleRate),
                                "--seconds", "0.8",
                                "--seed",    "3",
                                "--block",   block,
                                "--midi",    midiFile.getFullPathName() };
        if (mapControllers)
            all.addArray ({ "--map", juce::String (holdController) + "=" + ids::global::Hold, "--map",
                            juce::String (voiceModeController) + "=" + ids::voicing::PolyMode });
        all.addArray (arguments);

        const auto result = torvane::test::runTool (TORVANE_RENDER_PATH, all, 300000);
        EXPECT_EQ (result.exitCode, 0) << "block " << block << ": " << result.output;
        return samplesOf (out);
    }

    torvane::test::ScopedTestHome home;
    juce::File midiFile = home.getFolder().getChildFile ("performance.mid");
};
} // namespace

TEST_F (RenderBlockSizeTest, RandomPatchesRenderTheSameAtEveryBlockSize)
{
    ASSERT_TRUE (write (performance(), midiFile));

    const juce::StringArray initPatch;
    for (const auto& [name, arguments] : { std::pair { "Init", initPatch }, std::pair { "draw 1", randomPatch (1) },
                                           std::pair { "draw 2", randomPatch (2) }, std::pair { "draw 3", randomPatch (3) } })
    {
        const auto reference = render (arguments, blockSizes[0]);
        ASSERT_FALSE (reference.empty()) << name;
        EXPECT_GT (torvane::test::peakAbsolute (reference.data(), static_cast<int> (reference.size())), 1.0e-4f)
            << name << ": a silent render would prove nothing";

        for (const auto* block : blockSizes)
        {
            if (juce::String (block) != blockSizes[0])
            {
                EXPECT_EQ (firstDifference (reference, render (arguments, block)), -1)
                    << name << ": block " << block << " differs from block " << blockSizes[0] << " from that sample on";
            }
        }
    }
}

TEST_F (RenderBlockSizeTest, AKeyReleasedJustAfterAMappedHoldStaysHeldAtEveryBlockSize)
{
    // One key, released 5 ms after the controller mapped to Hold goes down and before Hold comes up at 0.6 s.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0.0);
    track.addEvent (juce::MidiMessage::controllerEvent (1, holdController, 127), 0.2 * 1920.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 57), 0.205 * 1920.0);
    track.addEvent (juce::MidiMessage::controllerEvent (1, holdController, 0), 0.6 * 1920.0);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (track);
    ASSERT_TRUE (write (file, midiFile));

    const auto levelAt = [] (const std::vector<float>& samples, double from, double to)
    {
        const auto first = static_cast<int> (from * sampleRate);
        return torvane::test::peakAbsolute (samples.data() + first, static_cast<int> ((to - from) * sampleRate));
    };

    const auto released = render ({}, "4096", false);
    ASSERT_FALSE (released.empty());
    for (const auto* block : blockSizes)
    {
        const auto held = render ({}, block);
        ASSERT_FALSE (held.empty());
        EXPECT_GT (levelAt (held, 0.5, 0.6), 4.0f * levelAt (released, 0.5, 0.6)) << "block " << block;
        EXPECT_GT (levelAt (held, 0.5, 0.6), 0.01f) << "block " << block;
    }
}

#endif
