/*
 * Renders a small MIDI file with the torvane-render program and checks when its controller
 * messages move parameters. The file turns controller 7 to zero and then plays a note, so a
 * mapping of that controller to the volume shows as a peak of -inf, and the absence of one as an
 * audible note. Mappings come from the command line, from a saved layout or from the user's stored
 * properties, and the last must have no effect. The in-process PluginProcessor and the child
 * process share the temporary home, which is how a mapping stored by one could reach the other.
 */
#include "support/RunTool.h"
#include "support/ScopedTestHome.h"
#include <constants/ParameterIds.h>

#include <PluginProcessor.h>
#include <midi/MidiCCManager.h>
#include <utils/Paths.h>

#include <KV_Shared_Lib/utils/KV_GzipHandler.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

namespace ids = torvane::parameter::ids;

#ifdef TORVANE_RENDER_PATH

// Controller messages of a MIDI file moving mapped parameters in a headless render.
namespace
{
struct RenderMappingTest : ::testing::Test
{
    RenderMappingTest()
    {
        // Volume controller 7 to zero at once, a note well after the volume ramp has settled.
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), 0.0);
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 480.0);
        // The note ends at 0.5 s, exactly the length that render() asks for, so it fills the
        // second half of the file.
        track.addEvent (juce::MidiMessage::noteOff (1, 60), 960.0);
        juce::MidiFile file;
        file.setTicksPerQuarterNote (960); // 120 bpm: 480 ticks are 0.25 s
        file.addTrack (track);
        // The stream closes at the end of the constructor, so the file is complete before a test
        // starts the program.
        juce::FileOutputStream out (midiFile);
        file.writeTo (out);
    }

    torvane::test::ToolResult render (juce::StringArray extra) const
    {
        juce::StringArray args { "--out",     home.getFolder().getChildFile ("out.wav").getFullPathName(),
                                 "--seconds", "0.5",
                                 "--midi",    midiFile.getFullPathName() };
        args.addArray (extra);
        return torvane::test::runTool (TORVANE_RENDER_PATH, args);
    }

    // Must stay declared before midiFile, whose initialiser uses its folder.
    torvane::test::ScopedTestHome home;
    juce::File midiFile = home.getFolder().getChildFile ("cc.mid");
};
} // namespace

TEST_F (RenderMappingTest, MappedControllersOfTheMidiFileMoveTheirParameters)
{
    // The baseline: without a mapping, controller 7 leaves the volume alone and the note is heard.
    // Without this check, the silence expected below could have another cause.
    const auto unmapped = render ({});
    ASSERT_EQ (unmapped.exitCode, 0) << unmapped.output;
    EXPECT_FALSE (unmapped.output.contains ("peak_dbfs=-inf")) << unmapped.output;

    const auto mapped = render ({ "--map", "7=MasterVolume" });
    ASSERT_EQ (mapped.exitCode, 0) << mapped.output;
    EXPECT_TRUE (mapped.output.startsWith ("peak_dbfs=-inf")) << mapped.output;
    const auto stored = KV_GzipHandler::getValueTreeFromFile (torvane::utils::paths::getPluginPropertiesFile());
    // A missing file or a missing MIDICC node also gives a count of 0, since an invalid ValueTree
    // has no children.
    EXPECT_EQ (stored.getChildWithName ("MIDICC").getNumChildren(), 0) << "a render leaves the user's mappings alone";

    // The same mapping from a saved controller layout.
    const auto layout = home.getFolder().getChildFile ("volume.kvcc");
    {
        // The initialiser comes first so that it outlives the processor. The block ends before the
        // program runs, so the processor is gone by then.
        const juce::ScopedJuceInitialiser_GUI juce;
        PluginProcessor processor;
        auto& manager = *processor.parameters.midiCCManager;
        manager.setFocussedParam (ids::global::Volume);
        manager.createMapping (7);
        ASSERT_TRUE (manager.saveLayout (layout).wasOk());
    }
    const auto fromLayout = render ({ "--cc-layout", layout.getFullPathName() });
    ASSERT_EQ (fromLayout.exitCode, 0) << fromLayout.output;
    EXPECT_TRUE (fromLayout.output.startsWith ("peak_dbfs=-inf")) << fromLayout.output;
}

TEST_F (RenderMappingTest, TheUsersStoredMappingsStayOutOfTheRender)
{
    // The player has mapped the volume controller; a render sounds the same on any machine all the same.
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        PluginProcessor processor;
        auto& manager = *processor.parameters.midiCCManager;
        manager.setFocussedParam (ids::global::Volume);
        manager.createMapping (7);
    }
    // Reads the file anew at each call, so the counts before and after the render are both taken
    // from disk.
    const auto storedMappings = []
    {
        return KV_GzipHandler::getValueTreeFromFile (torvane::utils::paths::getPluginPropertiesFile())
            .getChildWithName ("MIDICC")
            .getNumChildren();
    };
    // Makes sure that the mapping really reached the file. Otherwise the render below would sound
    // simply because there was nothing to pick up.
    ASSERT_EQ (storedMappings(), 1);

    const auto result = render ({});
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_FALSE (result.output.contains ("peak_dbfs=-inf")) << result.output;
    EXPECT_EQ (storedMappings(), 1) << "the user's mapping is kept for the player";
}

TEST_F (RenderMappingTest, BadMappingsAreRefused)
{
    // A file that exists and can be read but is no layout, as opposed to the missing one in the
    // list below.
    home.getFolder().getChildFile ("text.kvcc").replaceWithText ("text");

    // The first element names its type so that the list's element type can be deduced; the plain
    // braces after it are converted to the same type. Controller 128 is one past the highest MIDI
    // controller number.
    for (const auto& args : { juce::StringArray { "--map", "128=MasterVolume" },
                              { "--map", "7=NoSuchParameter" },
                              { "--map", "7" },
                              { "--map", "x=MasterVolume" },
                              { "--map", "7=" },
                              { "--cc-layout", home.getFolder().getChildFile ("missing.kvcc").getFullPathName() },
                              { "--cc-layout", home.getFolder().getChildFile ("text.kvcc").getFullPathName() } })
    {
        const auto result = render (args);
        EXPECT_EQ (result.exitCode, 1) << args.joinIntoString (" ");
        EXPECT_TRUE (result.output.startsWith ("torvane-render: ")) << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << result.output;
    }
}

#endif
