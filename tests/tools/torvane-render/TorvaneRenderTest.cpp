/*
 * Runs the torvane-render program as a child process and checks its one-line report, its exit code
 * and the WAV file it writes. The tests work inside a temporary home, so that settings and patches
 * are under their control. Some compare two renders byte for byte to show that a seed fixes the
 * result, others read the samples back to measure pitch or the start of a note. Most runs go
 * through render(), which returns when the program has ended; the signal test starts the process
 * itself, so that it can interrupt it. The tests exist only in builds that define
 * TORVANE_RENDER_PATH.
 */
#include "support/ScopedTestHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "support/RunTool.h"
#include "support/SignalMeasure.h"

#include <KV_Shared_Lib/utils/KV_GzipHandler.h>

#include <gtest/gtest.h>

#include <regex>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef TORVANE_RENDER_PATH

namespace
{
torvane::test::ToolResult render (const juce::StringArray& arguments)
{
    return torvane::test::runTool (TORVANE_RENDER_PATH, arguments);
}

juce::String peakOf (const torvane::test::ToolResult& result)
{
    // The figure stays text, because a silent render prints -inf. Output without the figure gives
    // an empty string, which also differs from -inf, so check the exit code before comparing.
    return result.output.fromFirstOccurrenceOf ("peak_dbfs=", false, false).upToFirstOccurrenceOf (" ", false, false);
}

struct TorvaneRenderTest : ::testing::Test
{
    /** Renders the same arguments into two files: the first run's result, and whether both runs wrote the
        same bytes. */
    std::pair<torvane::test::ToolResult, bool> renderTwice (const juce::StringArray& arguments) const
    {
        const auto second = home.getFolder().getChildFile ("second.wav");
        juce::StringArray first { "--out", wavFile.getFullPathName() };
        first.addArray (arguments);
        juce::StringArray again { "--out", second.getFullPathName() };
        again.addArray (arguments);

        const auto result = render (first);
        const auto repeated = render (again);
        // false can also mean that one of the runs failed, so callers check the first result's
        // exit code as well. The first render stays in wavFile for further comparisons.
        return { result, result.exitCode == 0 && repeated.exitCode == 0 && wavFile.hasIdenticalContentTo (second) };
    }

    // Must stay declared before wavFile, whose initialiser uses its folder.
    torvane::test::ScopedTestHome home;
    juce::File wavFile = home.getFolder().getChildFile ("out.wav");
};
} // namespace

TEST_F (TorvaneRenderTest, RendersTheReferenceToneIntoAFloatStereoWav)
{
    const auto result = render ({ "--out", wavFile.getFullPathName(), "--seconds", "0.5", "--sr", "48000", "--ref-tone" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto line = result.output.trim().toStdString();
    std::smatch match;
    // regex_match has to cover the whole line, so extra text fails. The matches point into line,
    // which therefore has to be a named string that outlives them. The frame count is 0.5 s *
    // 48000 = 24000.
    ASSERT_TRUE (std::regex_match (line, match,
                                   std::regex (R"(peak_dbfs=(-?[0-9.]+) rms_dbfs=(-?[0-9.]+) lufs=(-?[0-9.]+) frames=24000)")))
        << line;
    // The tone peaks at half of full scale: 20 * log10 (0.5) = -6.02 dB.
    EXPECT_NEAR (std::stod (match[1]), -6.02, 0.01);
    EXPECT_NEAR (std::stod (match[2]), -6.02 - 4.77, 0.05) << "a triangle's RMS is its peak over the square root of 3";

    juce::WavAudioFormat wav;
    // createReaderFor takes over the stream, hence release(). The true has it delete the stream
    // even when no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, 24000);
}

TEST_F (TorvaneRenderTest, TakesNotesParameterValuesAndASeed)
{
    // Noise in the mix, so the seed decides the samples.
    const auto withVolume = [] (const char* volume)
    {
        // The second note gives a velocity as its third value, the first leaves it out. Together
        // they sound from 0 to 0.15 s and overlap between 0.05 and 0.1 s.
        return juce::StringArray { "--seconds", "0.25",        "--block", "100",
                                   "--seed",    "7",           "--set",   juce::String ("MasterVolume=") + volume,
                                   "--set",     "LayerMode=2", "--set",   "MixerNoiseLevel=0.5",
                                   "--note",    "60@0:0.1",    "--note",  "64@0.05:0.1:127" };
    };
    const auto [result, repeated] = renderTwice (withVolume ("0.8"));
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // The loudness may be -inf although the notes sound, because 0.25 s is shorter than one 400 ms
    // measuring block. The peak and RMS patterns do not accept -inf. 12000 frames are 0.25 s at
    // the default rate of 48000.
    ASSERT_TRUE (std::regex_match (result.output.trim().toStdString(),
                                   std::regex (R"(peak_dbfs=-?[0-9.]+ rms_dbfs=-?[0-9.]+ lufs=(-inf|-?[0-9.]+) frames=12000)")))
        << "the notes sound: " << result.output;
    EXPECT_GT (peakOf (result).getDoubleValue(), -40.0) << result.output;
    EXPECT_TRUE (repeated) << "the seed repeats the render";

    auto otherSeed = withVolume ("0.8");
    // indexOf finds the first argument that is exactly "7", which is the seed's value. An argument
    // "7" added before it would be changed instead.
    otherSeed.set (otherSeed.indexOf ("7"), "8");
    otherSeed.addArray ({ "--out", home.getFolder().getChildFile ("seed8.wav").getFullPathName() });
    ASSERT_EQ (render (otherSeed).exitCode, 0);
    // wavFile still holds the render with seed 7 that renderTwice made.
    EXPECT_FALSE (wavFile.hasIdenticalContentTo (home.getFolder().getChildFile ("seed8.wav"))) << "another seed, other noise";

    auto quieter = withVolume ("0.4");
    quieter.addArray ({ "--out", home.getFolder().getChildFile ("quiet.wav").getFullPathName() });
    const auto quiet = render (quieter);
    ASSERT_EQ (quiet.exitCode, 0) << quiet.output;
    // Halving the value has to cost at least 3 dB, a margin that leaves the exact volume curve
    // open.
    EXPECT_LT (peakOf (quiet).getDoubleValue(), peakOf (result).getDoubleValue() - 3.0)
        << "the master volume set: " << result.output << " / " << quiet.output;
}

TEST_F (TorvaneRenderTest, NotesSoundAndTheSameSeedRendersTheSameFile)
{
    const auto [result, repeated] = renderTwice (
        { "--seconds", "0.5", "--seed", "11", "--set", "LayerMode=2", "--note", "60@0:0.3", "--note", "67@0.1:0.3" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_GT (peakOf (result).getDoubleValue(), -40.0) << result.output;
    EXPECT_NE (peakOf (result), "-inf");
    EXPECT_TRUE (repeated) << "every random source follows the seed";
}

TEST_F (TorvaneRenderTest, LoadsAPatchBeforeRendering)
{
    const auto patch = home.getFolder().getChildFile ("Quiet.xml");
    patch.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<patch><metadata name="Quiet" instrument="Torvane"/><parameter_data><PARAM id="MasterVolume" value="0"/></parameter_data></patch>)");

    // LayerMode is set in both runs, the master volume in neither, so the patch file is the one
    // difference between them.
    const juce::StringArray notes { "--seconds", "0.3", "--set", "LayerMode=2", "--note", "60@0:0.2" };
    auto plain = juce::StringArray { "--out", wavFile.getFullPathName() };
    plain.addArray (notes);
    // Overwrites the first render's file, which does no harm since the test reads just the printed
    // peak.
    auto withPatch = juce::StringArray { "--out", wavFile.getFullPathName(), "--patch", patch.getFullPathName() };
    withPatch.addArray (notes);

    const auto loud = render (plain);
    ASSERT_EQ (loud.exitCode, 0) << loud.output;
    EXPECT_FALSE (loud.output.contains ("peak_dbfs=-inf")) << loud.output;

    const auto quiet = render (withPatch);
    ASSERT_EQ (quiet.exitCode, 0) << quiet.output;
    EXPECT_TRUE (quiet.output.contains ("peak_dbfs=-inf")) << "the patch's master volume 0 silences the note: " << quiet.output;
}

namespace
{
/** Every file below a folder with its content, to tell whether anything there was written. */
juce::StringPairArray snapshotOf (const juce::File& folder)
{
    // Keys are paths relative to the folder. Subfolders are entered too, with the word "folder" as
    // their value, so that even a new empty folder changes the snapshot.
    juce::StringPairArray files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        files.set (entry.getFile().getRelativePathFrom (folder),
                   entry.getFile().isDirectory() ? juce::String ("folder") : entry.getFile().loadFileAsString());
    return files;
}
} // namespace

TEST_F (TorvaneRenderTest, SoundsTheSameForEveryUserAndLeavesTheirFilesAlone)
{
    const juce::StringArray notes { "--seconds", "0.4", "--seed", "7", "--note", "48@0:0.3", "--note", "67@0.1:0.2" };

    // A fresh user: folders that exist and are empty must stay so.
    const auto config = home.getFolder().getChildFile ("config");
    const auto data = home.getFolder().getChildFile ("data");
    for (const auto& folder : { config, data, home.getFolder().getChildFile ("cache") })
        ASSERT_TRUE (folder.createDirectory());

    auto fresh = juce::StringArray { "--out", wavFile.getFullPathName() };
    fresh.addArray (notes);
    const auto first = render (fresh);
    ASSERT_EQ (first.exitCode, 0) << first.output;
    // Checked straight after the first render, before the second home is set up. The output went
    // into the home folder itself, outside these three.
    for (const auto& folder : { config, data, home.getFolder().getChildFile ("cache") })
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << folder.getFullPathName();

    // A user whose library scans only their own folder, where a loud patch is marked as the default.
    torvane::test::ScopedTestHome other;
    const auto patches = other.getFolder().getChildFile ("data/Kelvra/Torvane/Patches");
    ASSERT_TRUE (patches.createDirectory());
    // Its cutoff and master volume would audibly change the render if this patch were loaded as
    // the starting sound.
    ASSERT_TRUE (patches.getChildFile ("Mine.xml").replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<patch><metadata name="Mine" author="Me" collection="User" notes="" category="Bass" types="" timbres="" favourite="1"
 alpha="1" instrument="Torvane" instrument-version="1.0"/><parameter_data><PARAM id="L1FilterCutoff" value="0.1"/>
<PARAM id="MasterVolume" value="0.3"/></parameter_data></patch>)"));
    // The properties file nests three levels: props, VORN_Props, and the directory list whose Dir0
    // names the folder to scan.
    juce::ValueTree directories { "GlobalDirectoryList", { { "Dir0", patches.getFullPathName() } } };
    juce::ValueTree props { "props" };
    props.appendChild (juce::ValueTree { "VORN_Props" }, nullptr);
    props.getChild (0).appendChild (directories, nullptr);
    ASSERT_TRUE (
        KV_GzipHandler::writeValueTreeToFile (props, other.getFolder().getChildFile ("config/Kelvra/Torvane/props.kelvra")));
    // Taken after the last file has been prepared and before the render, so any difference later
    // comes from the render.
    const auto before = snapshotOf (other.getFolder());

    // The output goes into the first home on purpose; inside the other one it would itself change
    // the snapshot.
    const auto secondFile = home.getFolder().getChildFile ("other.wav");
    auto ofOther = juce::StringArray { "--out", secondFile.getFullPathName() };
    ofOther.addArray (notes);
    const auto second = render (ofOther);
    ASSERT_EQ (second.exitCode, 0) << second.output;

    EXPECT_TRUE (wavFile.hasIdenticalContentTo (secondFile)) << first.output << " / " << second.output;
    EXPECT_EQ (snapshotOf (other.getFolder()), before) << "the render wrote into the user's folders";
}

TEST_F (TorvaneRenderTest, TheSameSeedRendersTheSameFileWithEveryXlfoShapeActive)
{
    // The noise shapes ("Brown Noise", "Random Sine") used to seed from their own address, so two seeded
    // runs differed.
    const char* targets[] { "Osc2Fine",  "FilterResonance", "MixerOsc2Level", "Osc1PulseWidth",
                            "PanSpread", "LayerVolume",     "FilterCutoff",   "Osc1Freq" };
    juce::StringArray arguments { "--seconds", "0.6",          "--seed", "5",        "--set",  "MixerNoiseLevel=0.5",
                                  "--set",     "Osc1Square=1", "--note", "60@0:0.5", "--note", "64@0.1:0.4" };
    // The shape number also picks the target, so the bound has to match the eight names above.
    // Shape 1, for example, sets FilterResonanceXlfoShp=1 together with an amount and a rate,
    // which puts all eight shapes to work in one render.
    for (int shape = 0; shape < 8; ++shape)
    {
        const juce::String target (targets[shape]);
        arguments.addArray ({ "--set", target + "XlfoShp=" + juce::String (shape), "--set", target + "XlfoAmnt=0.6", "--set",
                              target + "XlfoRate=0.3" });
    }

    const auto [result, repeated] = renderTwice (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_NE (peakOf (result), "-inf") << result.output;
    EXPECT_TRUE (repeated);
}

TEST_F (TorvaneRenderTest, RefusesBadInputWithOneLine)
{
    const auto missingMidi = home.getFolder().getChildFile ("missing.mid").getFullPathName();
    const auto notMidi = home.getFolder().getChildFile ("not.mid");
    notMidi.replaceWithText ("hello");
    // A pipe nobody writes into used to block the render for ever; a device reads without end.
    const auto pipe = home.getFolder().getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = home.getFolder().getChildFile ("folder");
    ASSERT_TRUE (folder.createDirectory());
    const auto hugeMidi = home.getFolder().getChildFile ("huge.mid");
    ASSERT_TRUE (hugeMidi.create().wasOk());
    // truncate extends the empty file to one byte over 4 MB without writing data, which is the
    // smallest size that must be refused.
    ASSERT_EQ (::truncate (hugeMidi.getFullPathName().toRawUTF8(), 4 * 1024 * 1024 + 1), 0);

    struct Case
    {
        juce::StringArray arguments;
        const char* messagePart;
    };

    // Each case carries one fault, and apart from the first they all pass --out, so the message
    // has to name that fault and not a missing output. The second value is the part of the message
    // that identifies it.
    const Case cases[] {
        { { "--seconds", "1" }, "--out" },
        { { "--out", "x.wav", "--volume", "3" }, "unknown option '--volume'" },
        { { "--out", "x.wav", "--set", "NoSuchParameter=1" }, "unknown parameter ID 'NoSuchParameter'" },
        { { "--out", "x.wav", "--set", "MasterVolume=2" }, "outside" },
        { { "--out", "x.wav", "--set", "MasterVolume" }, "ID=VALUE" },
        { { "--out", "x.wav", "--note", "60@0:1:0" }, "velocity" },
        { { "--out", "x.wav", "--note", "60" }, "NOTE@START:DURATION" },
        { { "--out", "x.wav", "--note", "200@0:1" }, "note number" },
        { { "--out", "x.wav", "--seconds", "abc" }, "not a number" },
        { { "--out", "x.wav", "--block" }, "needs a value" },
        { { "--out", "x.wav", "--midi", missingMidi }, "cannot read MIDI file" },
        { { "--out", "x.wav", "--midi", notMidi.getFullPathName() }, "cannot read MIDI file" },
        { { "--out", "x.wav", "--patch", "NoSuchPatch.xml" }, "cannot read patch file" },
        { { "--out", "x.wav", "--patch", notMidi.getFullPathName() }, "cannot read patch file" },
        // Past the end: the sample position used to wrap to the start of the render.
        { { "--out", "x.wav", "--note", "60@89478.5:0.3" }, "past the render's end" },
        { { "--out", "x.wav", "--seconds", "1", "--note", "60@1.5:0.1" }, "past the render's end" },
        { { "--out", "x.wav", "--midi", pipe.getFullPathName() }, "not a regular file" },
        { { "--out", "x.wav", "--midi", "/dev/zero" }, "not a regular file" },
        { { "--out", "x.wav", "--midi", folder.getFullPathName() }, "not a regular file" },
        { { "--out", "x.wav", "--midi", hugeMidi.getFullPathName() }, "larger than 4 MB" },
        // A WAV file used to replace the folder or the pipe.
        { { "--out", folder.getFullPathName() }, "not a regular file" },
        { { "--out", pipe.getFullPathName() }, "not a regular file" },
        { { "--out", "/dev/null" }, "not a regular file" },
    };

    for (const auto& c : cases)
    {
        const auto result = render (c.arguments);
        EXPECT_EQ (result.exitCode, 1) << c.arguments.joinIntoString (" ");
        // trim() drops the final line break, so the check below finds a line break only if there
        // is a second line.
        const auto text = result.output.trim();
        EXPECT_TRUE (text.startsWith ("torvane-render: ")) << text;
        EXPECT_TRUE (text.contains (c.messagePart)) << text;
        EXPECT_FALSE (text.containsChar ('\n')) << text;
    }

    // The folder and the pipe were given as outputs above, so they must still be what they were,
    // and the folder still empty.
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    struct stat info
    {
    };
    // stat reads the type without opening the pipe. Opening it would block, since it has no other
    // end.
    EXPECT_TRUE (::stat (pipe.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode)) << "the pipe stays a pipe";
}

namespace
{
/** Starts the render with its output into `log`; the process ID, or -1. */
pid_t startRender (const juce::StringArray& arguments, const juce::File& log)
{
    std::vector<std::string> strings { TORVANE_RENDER_PATH };
    for (const auto& argument : arguments)
        strings.push_back (argument.toStdString());
    // Filled in a second loop, once strings has stopped growing. Pointers taken while it grew
    // would dangle as soon as the vector moved its elements. strings must also live until
    // posix_spawn has returned.
    std::vector<char*> argv;
    for (auto& string : strings)
        argv.push_back (string.data());
    // posix_spawn finds the end of the argument list by this null pointer.
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC,
                                      0600);
    // File actions run in the order they were added, so stderr is made a copy of stdout after
    // stdout has been pointed at the log. The other way round, errors would go to the test's own
    // output.
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    // Passing environ hands over the variables as they are now, including the TMPDIR that the
    // signal test sets. The return value is 0 or an error number; pid counts only when it is 0.
    const auto started = ::posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    return started == 0 ? pid : -1;
}

/** Waits for a file matching `pattern` to appear in `folder` (a minute at most). */
bool waitForFile (const juce::File& folder, const juce::String& pattern)
{
    // 6000 attempts with 10 ms of sleep after each make the minute. The folder is checked before
    // the first sleep, so a file that is already there is found at once.
    for (int attempt = 0; attempt < 6000; ++attempt)
    {
        if (! folder.findChildFiles (juce::File::findFilesAndDirectories, false, pattern).isEmpty())
            return true;
        juce::Thread::sleep (10);
    }
    return false;
}
} // namespace

TEST_F (TorvaneRenderTest, ASignalStopsTheRenderAndLeavesNothingBehind)
{
    // The private home goes into TMPDIR, the output is written beside its target until complete.
    const auto temporary = home.getFolder().getChildFile ("tmp");
    ASSERT_TRUE (temporary.createDirectory());
    // Has to be set before startRender, because the child gets its copy of the environment when it
    // starts.
    home.setVariable ("TMPDIR", temporary);
    const auto outputs = home.getFolder().getChildFile ("outputs");
    ASSERT_TRUE (outputs.createDirectory());
    const auto out = outputs.getChildFile ("long.wav");

    // The expected status follows the shell's convention of 128 plus the signal number: 128 + 2 =
    // 130 for SIGINT and 128 + 15 = 143 for SIGTERM.
    for (const auto& [signal, status, name] : { std::tuple { SIGINT, 130, "SIGINT" }, std::tuple { SIGTERM, 143, "SIGTERM" } })
    {
        // Known content at the target shows later whether the interrupted render touched it.
        ASSERT_TRUE (out.replaceWithText ("the previous render"));
        const auto log = home.getFolder().getChildFile ("log.txt");
        // An hour of audio keeps the render busy long enough for the signal to arrive in the
        // middle of it.
        const auto pid = startRender ({ "--out", out.getFullPathName(), "--seconds", "3600", "--note", "60@0:3600" }, log);
        ASSERT_GT (pid, 0);

        // The render has begun once its output file is open.
        const auto rendering = waitForFile (outputs, ".long_temp*");
        ::kill (pid, signal);
        int waitStatus = 0;
        ASSERT_EQ (::waitpid (pid, &waitStatus, 0), pid);
        // Checked only after the kill and waitpid, so that a render which never opened its output
        // does not leave a running process behind.
        ASSERT_TRUE (rendering) << name << ": " << log.loadFileAsString();

        // False when the signal's default action killed the process. The program has to catch the
        // signal, clean up and exit by itself.
        ASSERT_TRUE (WIFEXITED (waitStatus)) << name << " ended the program instead of stopping the render";
        EXPECT_EQ (WEXITSTATUS (waitStatus), status) << name;
        const auto text = log.loadFileAsString().trim();
        EXPECT_TRUE (text.startsWith ("torvane-render: ") && text.contains (name)) << text;
        EXPECT_FALSE (text.containsChar ('\n')) << text;

        EXPECT_EQ (temporary.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0)
            << name << ": the private home is left";
        EXPECT_EQ (out.loadFileAsString(), "the previous render") << name;
        // The one remaining entry is the previous render; the temporary file beside it must be
        // gone.
        EXPECT_EQ (outputs.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
            << name << ": a partial output is left";
    }
}

TEST_F (TorvaneRenderTest, PlaysAMidiFile)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0.0);
    // 480 ticks are one quarter note, 0.5 s at the default tempo, so the note outlasts the 0.1 s
    // render.
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (480);
    midiFile.addTrack (track);
    const auto midiPath = home.getFolder().getChildFile ("song.mid");
    {
        // The inner block closes the stream, so that the file is complete on disk before the
        // program reads it.
        juce::FileOutputStream stream (midiPath);
        ASSERT_TRUE (midiFile.writeTo (stream));
    }

    const auto result = render (
        { "--out", wavFile.getFullPathName(), "--seconds", "0.1", "--sr", "44100", "--midi", midiPath.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    // 0.1 s * 44100 = 4410 frames, which shows that the length follows --sr and not the length of
    // the MIDI file.
    EXPECT_TRUE (result.output.trim().endsWith ("frames=4410")) << result.output;
}

TEST_F (TorvaneRenderTest, TimesPastTheEndNeitherWrapNorSilenceTheRender)
{
    // A note held past the end sounds to the end; its note-off used to land at the start.
    const auto held = render ({ "--out", wavFile.getFullPathName(), "--seconds", "0.3", "--seed", "1", "--note", "60@0:1e308" });
    ASSERT_EQ (held.exitCode, 0) << held.output;
    EXPECT_GT (peakOf (held).getDoubleValue(), -40.0) << held.output;
    EXPECT_NE (peakOf (held), "-inf");

    // A MIDI-file note far past the end is left out instead of wrapping into the render.
    juce::MidiMessageSequence track;
    const double ticksPerSecond = 960.0; // 480 ticks a quarter note at the default 120 beats a minute
    // At 48000 samples a second, 89478.5 s is sample 4,294,968,000, which is 2^32 + 704. Cut to 32
    // bits it would land 704 samples into the render and be heard.
    track.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 89478.5 * ticksPerSecond);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 89479.0 * ticksPerSecond);
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (480);
    midiFile.addTrack (track);
    const auto midiPath = home.getFolder().getChildFile ("late.mid");
    {
        juce::FileOutputStream stream (midiPath);
        ASSERT_TRUE (midiFile.writeTo (stream));
    }

    const auto late = render ({ "--out", wavFile.getFullPathName(), "--seconds", "0.3", "--midi", midiPath.getFullPathName() });
    ASSERT_EQ (late.exitCode, 0) << late.output;
    // Silence with exit code 0: a late note in a MIDI file is skipped, whereas one given by --note
    // is refused as an error.
    EXPECT_EQ (peakOf (late), "-inf") << late.output;
}

namespace
{
/** A MIDI file of one held A3 (220 Hz) with the given messages at its start. */
juce::File writeSong (const juce::File& folder, const juce::String& name, const juce::Array<juce::MidiMessage>& atStart)
{
    juce::MidiMessageSequence track;
    // Added before the note. Events with equal times keep the order in which they were added, so
    // the bend or wheel is in place when the note starts.
    for (const auto& message : atStart)
        track.addEvent (message, 0.0);
    track.addEvent (juce::MidiMessage::noteOn (1, 57, static_cast<juce::uint8> (100)), 0.0);
    // 4800 ticks are ten quarter notes, 5 s at the default tempo, far longer than the 0.5 s
    // rendered with this file.
    track.addEvent (juce::MidiMessage::noteOff (1, 57), 4800.0);
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (480);
    midiFile.addTrack (track);

    const auto file = folder.getChildFile (name);
    juce::FileOutputStream stream (file);
    // FileOutputStream opens an existing file at its end, so going back to 0 and truncating
    // replaces old content instead of appending to it.
    stream.setPosition (0);
    stream.truncate();
    // A failed write gives an invalid File. The stream closes as the function returns, before the
    // caller can start a render with the file.
    return midiFile.writeTo (stream) ? file : juce::File();
}

/** The left channel of a rendered file from `fromSecond` on. */
std::vector<float> readLeft (const juce::File& wavFile, double fromSecond)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.createInputStream().release(), true));
    if (reader == nullptr)
        return {};

    const auto start = static_cast<juce::int64> (fromSecond * reader->sampleRate);
    // fromSecond has to lie inside the file, because the buffer's size is what remains after it; a
    // later start would make the size negative.
    juce::AudioBuffer<float> buffer (1, static_cast<int> (reader->lengthInSamples - start));
    reader->read (&buffer, 0, buffer.getNumSamples(), start, true, false);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}
} // namespace

TEST_F (TorvaneRenderTest, PitchBendAndModulationWheelOfAMidiFileTakeEffect)
{
    // Oscillator 1's sawtooth alone, open, so its pitch is the note's; the wheel sends the LFO to it.
    const juce::StringArray plain { "--sr",      "48000",
                                    "--seconds", "0.5",
                                    "--set",     "Osc1Sawtooth=1",
                                    "--set",     "Osc1Square=0",
                                    "--set",     "MixerOsc1Level=1",
                                    "--set",     "MixerOsc2Level=0",
                                    "--set",     "MixerNoiseLevel=0",
                                    "--set",     "FilterCutoff=1",
                                    "--set",     "ControlsUnison=0",
                                    "--set",     "PitchBendUpper=12",
                                    "--set",     "WheelModFreq1=1",
                                    "--set",     "WheelModSourceMix=0",
                                    "--set",     "LfoFrequency=0.8" };
    // renderSong names both the MIDI and the WAV file after its first argument, so the three
    // results do not overwrite each other.
    const auto folder = home.getFolder();
    const auto renderSong = [&] (const juce::String& name, const juce::Array<juce::MidiMessage>& atStart)
    {
        const auto song = writeSong (folder, name + ".mid", atStart);
        const auto out = folder.getChildFile (name + ".wav");
        auto arguments = plain;
        arguments.addArray ({ "--out", out.getFullPathName(), "--midi", song.getFullPathName() });
        const auto result = render (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        // Skips the first 0.1 s, so that the pitch is measured on the held note and not on its
        // onset.
        return readLeft (out, 0.1);
    };

    const auto still = renderSong ("still", {});
    // 16383 is the top of the 14-bit wheel range, whose centre is 8192. With PitchBendUpper=12
    // that is twelve semitones up, a factor of 2, from 220 to 440 Hz.
    const auto bent = renderSong ("bent", { juce::MidiMessage::pitchWheel (1, 16383) });
    // Controller 1 is the modulation wheel, here fully up.
    const auto wheel = renderSong ("wheel", { juce::MidiMessage::controllerEvent (1, 1, 127) });
    ASSERT_FALSE (still.empty() || bent.empty() || wheel.empty());

    const auto pitch = [] (const std::vector<float>& samples)
    { return torvane::test::pitchByZeroCrossings (samples.data(), (int) samples.size(), 48000.0); };
    EXPECT_NEAR (pitch (still), 220.0, 2.0);
    EXPECT_NEAR (pitch (bent), 440.0, 4.0) << "a full bend with a range of 12 raises an octave";
    EXPECT_NE (still, wheel) << "the wheel's move reached the oscillator through the LFO";
}

TEST_F (TorvaneRenderTest, AMidiFilesTempoChangesPlaceItsNotes)
{
    // A tempo track (60 beats a minute, then 240 from the second beat) and a note track, as sequencers
    // write them: the note starts at 1.125 s.
    juce::MidiMessageSequence tempo;
    // The tempo is given in microseconds per quarter note: 1000000 is 60 beats a minute, and the
    // 250000 below is 240.
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 0.0);
    // A meta event that changes no tempo, placed between the two that do; it must not shift the
    // note.
    tempo.addEvent (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 480.0);
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (250000), 960.0);
    juce::MidiMessageSequence notes;
    // The first 960 ticks last 1 s at 60 beats a minute. The remaining 480 are half a quarter note
    // at 0.25 s each, 0.125 s, which makes 1.125 s. The old tempo throughout would give 1.5 s.
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (127)), 1440.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), 1920.0);
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (960);
    midiFile.addTrack (tempo);
    midiFile.addTrack (notes);
    const auto midiPath = home.getFolder().getChildFile ("tempo.mid");
    {
        juce::FileOutputStream stream (midiPath);
        ASSERT_TRUE (midiFile.writeTo (stream));
    }

    const auto result = render ({ "--out", wavFile.getFullPathName(), "--seconds", "1.3", "--sr", "48000", "--set",
                                  "Osc1Square=1", "--midi", midiPath.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto samples = readLeft (wavFile, 0.0);
    // Takes the first sample above a small threshold as the note's start, so tiny residues before
    // it do not count.
    const auto onset = std::find_if (samples.begin(), samples.end(), [] (float sample) { return std::abs (sample) > 1.0e-4f; });
    ASSERT_NE (onset, samples.end()) << result.output;
    // 1.125 s is sample 54000. The tolerance of 0.003 s allows 144 samples either way for the
    // attack to pass the threshold.
    EXPECT_NEAR (static_cast<double> (onset - samples.begin()) / 48000.0, 1.125, 0.003);
}

TEST_F (TorvaneRenderTest, AMidiFileRendersInTimeLinearInItsSize)
{
    // Each event used to walk every tempo change before it (100,000 changes, 700 KB, took a minute), and
    // events crowded into one instant went into one MIDI buffer, whose every insertion walks the buffer.
    struct Shape
    {
        // The two functions below are plain pointers, so the lambdas in the table must not capture
        // anything.
        const char* name;
        juce::MidiMessage (*event) (int index);
        double (*tick) (int index);
    };
    // The tempo events all repeat the default 120 beats a minute, one per tick, so they cost time
    // without moving the note. The controller moves all fall on tick 0.
    const Shape shapes[] {
        { "tempo changes", [] (int) { return juce::MidiMessage::tempoMetaEvent (500000); },
          [] (int index) { return double (index); } },
        { "controller moves in one instant", [] (int index) { return juce::MidiMessage::controllerEvent (1, 74, index % 128); },
          [] (int) { return 0.0; } },
    };

    for (const auto& shape : shapes)
    {
        const auto renderWith = [&] (int count)
        {
            juce::MidiMessageSequence crowd;
            for (int i = 0; i < count; ++i)
                crowd.addEvent (shape.event (i), shape.tick (i));
            juce::MidiMessageSequence notes;
            // There is no note-off, so the note sounds to the end and the peak check below can
            // tell that the render did its work.
            notes.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0.0);
            juce::MidiFile midiFile;
            midiFile.setTicksPerQuarterNote (960);
            midiFile.addTrack (notes);
            midiFile.addTrack (crowd);
            const auto midiPath = home.getFolder().getChildFile ("crowd" + juce::String (count) + ".mid");
            {
                juce::FileOutputStream stream (midiPath);
                // Both shapes use the same file names, so the second one finds the first one's
                // files and has to replace their content.
                stream.setPosition (0);
                stream.truncate();
                EXPECT_TRUE (midiFile.writeTo (stream));
            }

            // The clock starts after the MIDI file has been written, so it covers the program's
            // run alone, with its start-up and the audio.
            const auto started = juce::Time::getMillisecondCounterHiRes();
            const auto result =
                render ({ "--out", wavFile.getFullPathName(), "--seconds", "0.2", "--midi", midiPath.getFullPathName() });
            EXPECT_EQ (result.exitCode, 0) << shape.name << ": " << result.output;
            EXPECT_NE (peakOf (result), "-inf") << shape.name << ": " << result.output;
            return juce::Time::getMillisecondCounterHiRes() - started;
        };

        const auto few = renderWith (1000);
        const auto many = renderWith (100000);
        // Start-up and audio cost about the same in both runs, so 100 times the events may take
        // well under 100 times as long. Work that grew with the square of the count would multiply
        // the event part by 10000 and break the limit of ten.
        EXPECT_LT (many, 10.0 * few) << "100 times the " << shape.name << ": " << many << " ms against " << few << " ms";
    }
}

#endif
