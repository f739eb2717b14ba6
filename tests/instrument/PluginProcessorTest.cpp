/*
 * Runs whole blocks through the processor and checks what its two layers receive and what reaches
 * the output. MIDI from the host is joined by notes from the on-screen and audition keyboards,
 * filtered by channel in the stand-alone application, cut into 32-sample sub-blocks and routed by
 * the layer mode. The layers' sound then passes the master volume and the output gain before the
 * reference tone is added. Recording or constant layers stand in for the real synths where a test
 * needs exact events or levels. Changes to tuning, tempo or channel made between blocks are looked
 * for after the next processBlock().
 */
#include <PluginProcessor.h>

#include <constants/ParameterIds.h>
#include <engine/Voice.h>
#include <parameters/ParameterBase.h>
#include <parameters/XmoddedParameter.h>
#include <utils/Paths.h>

#include <KV_Shared_Lib/utils/KV_GuiSettingsKeys.h>

#include "support/AllocationCounter.h"
#include "support/HeadlessProcessor.h"
#include "support/RecordingLayerSynth.h"
#include "support/ScopedTestHome.h"
#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace ids = torvane::parameter::ids;

namespace torvane
{
namespace
{
    constexpr double sampleRate = 48000.0;
    const auto& activeChannelKey = kelvra::gui::AudioMidiSettingsWindowStateNodes::ActiveMIDIChannel;

    /** Makes the process look like the stand-alone application while it exists. */
    struct ScopedStandaloneMarker
    {
        ScopedStandaloneMarker()
        {
            juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
        }
        // The wrapper type is one static for the whole process. Left changed, it would make later
        // tests filter MIDI as the stand-alone application does.
        ~ScopedStandaloneMarker() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous; }

        // Initialised before the constructor body runs, so it holds the type from before the
        // switch.
        juce::AudioProcessor::WrapperType previous = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    };

    /** A processor whose layers record what they receive. */
    struct ProcessorBlockTest : ::testing::Test
    {
        // Declared before the processor because factory() is called while that is being built;
        // members are destroyed in reverse, so the recordings also outlive it.
        test::RecordingLayers layers;
        test::HeadlessProcessor instrument { sampleRate, 512, layers.factory() };
        juce::AudioBuffer<float> buffer { 2, 512 };
        juce::MidiBuffer midi;

        // Gives the buffer exactly the length of the block, reusing its memory where it can. The
        // old samples are not kept, and 0 is allowed. processBlock() empties midi, so a test can
        // fill it again for the next call.
        void process (int numSamples)
        {
            buffer.setSize (2, numSamples, false, false, true);
            instrument->processBlock (buffer, midi);
        }

        // Channels count from 1 but the status byte counts from 0: channel 3 gives 0x92. Expects 1
        // to 16.
        static juce::uint8 noteOnStatus (int channel) { return static_cast<juce::uint8> (0x90 | (channel - 1)); }
    };

    /** A layer that adds a constant to every sample it renders. */
    struct ConstantLayer : LayerSynth
    {
        explicit ConstantLayer (float levelToUse) : level (levelToUse) {}

        void prepare (const juce::dsp::ProcessSpec&) override {}
        // Adds to the buffer instead of overwriting it, so two of these layers sum: twice 0.25
        // gives 0.5. Writes nothing outside the given range.
        void renderNextBlock (juce::AudioBuffer<float>& output, juce::MidiBuffer&, int start, int numSamples) override
        {
            for (int channel = 0; channel < output.getNumChannels(); ++channel)
                for (int i = start; i < start + numSamples; ++i)
                    output.addSample (channel, i, level);
        }
        void allNotesOff (int, bool) override {}
        void updateMpeMode() override {}

        float level;
    };

    /** A play head that reports a fixed tempo. */
    struct FixedTempoPlayHead : juce::AudioPlayHead
    {
        // Fills in the tempo alone; the other fields of the position stay unset. A test may change
        // bpm between blocks to act as a host that changes its tempo.
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            return info;
        }

        double bpm = 120.0;
    };

    // Counting the calls tells a real change apart from the same tempo reported again, which the
    // tempo value alone cannot show.
    struct CountingTempoListener : dsp::DawSyncHandler::Listener
    {
        void timeInfoChanged (dsp::DawSyncHandler::TimeInfo) override { ++calls; }
        int calls = 0;
    };

    // Writes the tree in ValueTree's binary form through gzip. The zip stream is declared last and
    // so destroyed first, which flushes its remaining bytes while the file is still open.
    // FileOutputStream appends to an existing file, so the file must not exist yet. A failed
    // assertion leaves this helper but not the calling test.
    void writeCompressedTree (const juce::ValueTree& tree, const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream fileStream (file);
        ASSERT_TRUE (fileStream.openedOk());
        juce::GZIPCompressorOutputStream zipStream (fileStream);
        tree.writeToStream (zipStream);
    }
} // namespace

//======================================================================================================
TEST (PluginProcessor, AnswersTheHost)
{
    test::HeadlessProcessor instrument { sampleRate };
    auto& processor = *instrument;

    EXPECT_EQ (processor.getName(), "Torvane");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // There is one program, so index 5 does not exist and the current program must stay 0.
    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());

    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");

    for (const auto& [set, supported] :
         { std::pair { juce::AudioChannelSet::mono(), true }, std::pair { juce::AudioChannelSet::stereo(), true },
           std::pair { juce::AudioChannelSet::create5point1(), false } })
    {
        // Just an output bus is added, as the instrument has no inputs.
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), supported) << set.getDescription();
    }

    // The processor's own sub-block stays at 32, whatever block size the host asks for.
    EXPECT_EQ (processor.getSubBlockSize(), 32);
    EXPECT_EQ (processor.getBlockSize(), 512);
}

TEST (PluginProcessor, PrepareConnectsEachXmodParameterToTheVoicesOfItsLayers)
{
    test::HeadlessProcessor instrument { sampleRate };
    // Prepares the instance again, with another rate and block size, so that listeners registered
    // twice would show in the count at the end.
    instrument->prepareToPlay (44100.0, 256);

    // Looks at the first voice of a layer. If the cast fails the list is empty, so the contains()
    // checks that expect a listener fail instead of reading through null.
    auto listenersOf = [] (LayerSynth& layer)
    {
        auto* voice = dynamic_cast<synth::Voice*> (layer.getVoiceHost()->getVoice (0));
        return voice != nullptr ? voice->getListeners().getListeners() : juce::Array<synth::VoiceListener*> {};
    };
    const auto listenersA = listenersOf (*instrument->synthA);
    const auto listenersB = listenersOf (*instrument->synthB);

    // A per-voice parameter exists once for each layer and must listen to that layer's voices
    // alone, while the master volume is a single parameter that listens to both.
    auto* polyA = dynamic_cast<XmoddedParameterPoly*> (instrument->parameters.get (ids::filter::Cutoff, 1));
    auto* polyB = dynamic_cast<XmoddedParameterPoly*> (instrument->parameters.get (ids::filter::Cutoff, 2));
    auto* master = dynamic_cast<XmoddedParameterMaster*> (instrument->parameters.get (parameter::ids::global::Volume));
    ASSERT_TRUE (polyA != nullptr && polyB != nullptr && master != nullptr);

    EXPECT_TRUE (listenersA.contains (polyA));
    EXPECT_FALSE (listenersA.contains (polyB));
    EXPECT_TRUE (listenersB.contains (polyB));
    EXPECT_TRUE (listenersA.contains (master) && listenersB.contains (master));
    EXPECT_EQ (std::count (listenersA.begin(), listenersA.end(), master), 1) << "a second prepare registers nothing twice";
}

TEST (PluginProcessor, CopiesStoredUserSettingsAndTakesTheMpeDefault)
{
    // Builds PluginProcessor directly and not through HeadlessProcessor, because the properties
    // file has to be in place before the constructor reads it. The order is therefore JUCE, the
    // test home, the file and then the processor.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    test::ScopedTestHome home;

    juce::ValueTree props ("props");
    juce::ValueTree stored (UserSettings::StateNode);
    stored.setProperty (UserSettings::ScaleFactor, 0.75, nullptr);
    stored.setProperty (UserSettings::EnableMpeByDefault, true, nullptr);
    stored.setProperty ("notASetting", 3, nullptr);
    props.appendChild (stored, nullptr);
    writeCompressedTree (props, utils::paths::getPluginPropertiesFile());

    PluginProcessor processor;
    const auto& settings = processor.userSettings.getTree();
    EXPECT_DOUBLE_EQ (static_cast<double> (settings[UserSettings::ScaleFactor]), 0.75);
    EXPECT_FALSE (settings.hasProperty ("notASetting"));
    // Two known settings and one unknown were stored, yet all 7 are there: the stored values
    // replace their defaults, the rest keep theirs and the unknown one adds nothing.
    EXPECT_EQ (settings.getNumProperties(), 7);
    // The user's default for MPE becomes the instance setting of a newly made processor.
    EXPECT_TRUE (static_cast<bool> (processor.instanceSettings.getTree()[InstanceSettings::EnableMpe]));
}

TEST (PluginProcessor, UnreadablePropertiesFileLeavesTheDefaults)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    test::ScopedTestHome home;
    const auto file = utils::paths::getPluginPropertiesFile();
    file.getParentDirectory().createDirectory();
    // Readable XML, but not the compressed form written by writeCompressedTree(). Had it been
    // accepted, the scale factor would be 0.9 and not the default 0.5.
    file.replaceWithText ("<props><userSettings scaleFactor=\"0.9\"/></props>");

    PluginProcessor processor;
    EXPECT_DOUBLE_EQ (static_cast<double> (processor.userSettings.getTree()[UserSettings::ScaleFactor]), 0.5);
    EXPECT_FALSE (static_cast<bool> (processor.instanceSettings.getTree()[InstanceSettings::EnableMpe]));
}

//======================================================================================================
TEST_F (ProcessorBlockTest, BlocksAreRenderedInWhole32SampleSubBlocksOnOneGrid)
{
    // Sample 40 falls in the second sub-block (32 to 63). Sample 98 lies past the third, which
    // ends at 95, so its note cannot be delivered in this call.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 40);
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, static_cast<juce::uint8> (100)), 98);
    process (100);

    // 100 samples make three whole sub-blocks; the last 4 wait for the next call, their note with them.
    for (auto* layer : { layers.layerA, layers.layerB })
    {
        ASSERT_EQ (layer->renderCalls.size(), 3u);
        for (const auto& call : layer->renderCalls)
        {
            // A layer sees each sub-block as a buffer of its own, starting at 0, and not as an
            // offset into the host's block.
            EXPECT_EQ (call.startSample, 0);
            EXPECT_EQ (call.numSamples, 32);
        }
        EXPECT_EQ (layer->mpeUpdates, 3);
        // The layers are prepared for the sub-block size, although the processor itself was
        // prepared for 512.
        EXPECT_EQ (layer->preparedSpec.maximumBlockSize, 32u);
        EXPECT_EQ (layer->preparedSpec.numChannels, 2u);
    }

    // Layer mode "A": the note goes to layer A only, at position 8 of the second sub-block.
    const auto& second = layers.layerA->renderCalls[1];
    ASSERT_EQ (second.events.size(), 1u);
    EXPECT_EQ (second.events[0].position, 8);
    EXPECT_EQ (second.events[0].bytes[1], 60);
    EXPECT_EQ (layers.layerB->allEvents().size(), 0u);
    EXPECT_TRUE (midi.isEmpty()) << "the processor produces no MIDI";

    // 28 more samples complete the fourth sub-block: the carried note sits at its own sample, 98 - 96.
    process (28);
    ASSERT_EQ (layers.layerA->renderCalls.size(), 4u);
    const auto& fourth = layers.layerA->renderCalls[3];
    // Made of the 4 samples left over and the 28 new ones; the layers do not get shorter pieces.
    EXPECT_EQ (fourth.numSamples, 32);
    ASSERT_EQ (fourth.events.size(), 1u);
    EXPECT_EQ (fourth.events[0].position, 2);
    EXPECT_EQ (fourth.events[0].bytes[1], 62);
}

TEST_F (ProcessorBlockTest, EmptyBlockRendersNothingAndStillClearsTheMidi)
{
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0);
    // With no samples there is no sub-block to render, but the host's MIDI buffer must still come
    // back empty.
    process (0);
    EXPECT_TRUE (layers.layerA->renderCalls.empty());
    EXPECT_TRUE (midi.isEmpty());
}

TEST_F (ProcessorBlockTest, NoteOnsFollowTheLayerModeAndNoteOffsReachBothLayers)
{
    auto* mode = instrument->parameters.get (parameter::ids::layers::Mode);
    // The enum value goes through the parameter's own range, since the setter takes a normalised
    // value from 0 to 1.
    auto setMode = [&] (Parameters::Enums::LayerMode m)
    { mode->setValueNotifyingHost (mode->convertTo0to1 (static_cast<float> (m))); };

    setMode (Parameters::Enums::Split);
    midi.addEvent (juce::MidiMessage::noteOn (1, 59, static_cast<juce::uint8> (100)), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 1);
    // Layer B did not play 59 and must get its note-off all the same. Sending note-offs to both
    // layers means that no note can hang when the mode changes while a key is down.
    midi.addEvent (juce::MidiMessage::noteOff (1, 59), 2);
    process (32);

    // Masking with 0xF0 drops the channel, so that 0x90 and 0x92 both count as a note-on.
    auto notes = [] (const test::RecordingLayerSynth& layer)
    {
        std::vector<std::pair<int, int>> result; // status kind, note
        for (const auto& event : layer.allEvents())
            result.emplace_back (event.bytes[0] & 0xF0, event.bytes[1]);
        return result;
    };
    using Notes = std::vector<std::pair<int, int>>;
    EXPECT_EQ (notes (*layers.layerA), (Notes { { 0x90, 59 }, { 0x80, 59 } }));
    EXPECT_EQ (notes (*layers.layerB), (Notes { { 0x90, 60 }, { 0x80, 59 } }));

    // The recordings pile up over the blocks, so the Split events must go before the next
    // comparison.
    layers.clear();
    setMode (Parameters::Enums::Alternate);
    for (int i = 0; i < 3; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 64 + i, static_cast<juce::uint8> (100)), i);
    process (32);
    // Alternate begins with layer A and switches on each note-on: 64 to A, 65 to B, 66 to A.
    EXPECT_EQ (notes (*layers.layerA), (Notes { { 0x90, 64 }, { 0x90, 66 } }));
    EXPECT_EQ (notes (*layers.layerB), (Notes { { 0x90, 65 } }));
}

//======================================================================================================
TEST_F (ProcessorBlockTest, ActiveMidiChannelFiltersTheStandaloneInputAndAChangeStopsAllNotesOnce)
{
    ScopedStandaloneMarker standalone;
    auto& settings = instrument->userSettings.getTree();
    settings.setProperty (activeChannelKey, 3, nullptr);

    // A sysex message belongs to no channel, so it is dropped with the channel 4 note while a
    // channel is chosen.
    const juce::uint8 sysex[] = { 0x7D, 0x01 };
    midi.addEvent (juce::MidiMessage::noteOn (3, 60, static_cast<juce::uint8> (100)), 0);
    midi.addEvent (juce::MidiMessage::noteOn (4, 62, static_cast<juce::uint8> (100)), 1);
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, 2), 2);
    process (32);

    // In the default layer mode notes go to layer A, so the events are read there. The stop is
    // different and must reach both layers.
    auto events = layers.layerA->allEvents();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].bytes[0], noteOnStatus (3));
    EXPECT_EQ (layers.layerA->allNotesOffCount, 1) << "the first block with a chosen channel stops all notes";
    EXPECT_EQ (layers.layerB->allNotesOffCount, 1);
    // The notes are cut at once, without their release, as their note-offs may now be filtered
    // out.
    EXPECT_FALSE (layers.layerA->lastAllNotesOffAllowedTailOff);

    layers.clear();
    // Going back to 0 is a change as well. The counts were cleared above, so the 1 expected below
    // belongs to this step.
    settings.setProperty (activeChannelKey, 0, nullptr);
    midi.addEvent (juce::MidiMessage::noteOn (4, 62, static_cast<juce::uint8> (100)), 0);
    process (32);
    // A second block with the same setting must not stop the notes again.
    process (32);
    EXPECT_EQ (layers.layerA->allNotesOffCount, 1);
    EXPECT_EQ (layers.layerB->allNotesOffCount, 1);
    EXPECT_EQ (layers.layerA->allEvents().size(), 1u) << "with \"ALL\" every message passes";
}

TEST_F (ProcessorBlockTest, ActiveMidiChannelOutsideItsRangeOrOutsideTheStandaloneAppPassesEverything)
{
    auto& settings = instrument->userSettings.getTree();

    settings.setProperty (activeChannelKey, 5, nullptr);
    EXPECT_EQ (instrument->getEffectiveMidiChannel(), 0) << "only the stand-alone application filters";

    // The stored 5 takes effect from here on; the check above read the same setting without the
    // marker.
    ScopedStandaloneMarker standalone;
    EXPECT_EQ (instrument->getEffectiveMidiChannel(), 5);

    // Valid channels are 1 to 16. Anything else counts as 0, which means no filter.
    for (const auto stored : { -1, 17, 1000 })
    {
        settings.setProperty (activeChannelKey, stored, nullptr);
        EXPECT_EQ (instrument->getEffectiveMidiChannel(), 0) << stored;
    }

    // 1000 is still stored here, so this also checks that the block itself lets channel 9 through.
    midi.addEvent (juce::MidiMessage::noteOn (9, 60, static_cast<juce::uint8> (100)), 0);
    process (32);
    EXPECT_EQ (layers.layerA->allEvents().size(), 1u);
}

//======================================================================================================
TEST_F (ProcessorBlockTest, KeyboardNotesAreMergedIntoTheNextBlock)
{
    // Pressed between blocks, the key has no sample time of its own and lands at the start of the
    // next block. Its velocity of 1.0 becomes 127.
    instrument->keyboardState.noteOn (1, 64, 1.0f);
    process (64);

    auto events = layers.layerA->allEvents();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].position, 0);
    EXPECT_EQ (events[0].bytes[0], noteOnStatus (1));
    EXPECT_EQ (events[0].bytes[1], 64);
    EXPECT_EQ (events[0].bytes[2], 127);

    // Incoming notes light the on-screen keys.
    midi.addEvent (juce::MidiMessage::noteOn (2, 70, static_cast<juce::uint8> (90)), 5);
    process (64);
    // The traffic goes both ways: played notes update the keyboard state, channel by channel, and
    // the key pressed earlier stays down.
    EXPECT_TRUE (instrument->keyboardState.isNoteOn (2, 70));
    EXPECT_TRUE (instrument->keyboardState.isNoteOn (1, 64));
}

TEST_F (ProcessorBlockTest, TuningChangesReachTheListenersAtTheNextBlock)
{
    auto& provider = instrument->globalTuningProvider;
    // Leaves the new value pending; the next processBlock() hands it to the listeners, so they
    // change between two blocks and not during one.
    provider.setFrequency (442.0f);
    EXPECT_FLOAT_EQ (instrument->getTuningInfo().frequency, 440.0f) << "nothing is delivered between blocks";

    process (32);
    EXPECT_FLOAT_EQ (instrument->getTuningInfo().frequency, 442.0f);
    EXPECT_FLOAT_EQ (instrument->referenceTone.getFrequency(), 442.0f);
    EXPECT_FALSE (provider.isChangePending());

    // Zero, negative, NaN and infinite frequencies must be ignored, leaving the last good value of
    // 442.
    for (const auto bad : { 0.0f, -440.0f, std::nanf (""), INFINITY })
        provider.setFrequency (bad);
    process (32);
    EXPECT_FLOAT_EQ (instrument->getTuningInfo().frequency, 442.0f);
}

TEST_F (ProcessorBlockTest, HostTempoIsPassedOnWhenItChanges)
{
    FixedTempoPlayHead playHead;
    CountingTempoListener listener;
    instrument->dawSyncHandler.addListener (&listener);
    instrument->setPlayHead (&playHead);

    // The play head reports 120, which the processor already has.
    process (32);
    EXPECT_EQ (listener.calls, 0) << "the same tempo notifies nobody";

    playHead.bpm = 133.0;
    // The first of these two blocks brings the change and the second repeats it, so one
    // notification is expected.
    process (32);
    process (32);
    EXPECT_DOUBLE_EQ (instrument->dawSyncHandler.getTempo(), 133.0);
    EXPECT_EQ (listener.calls, 1);

    // A tempo that is not positive and finite is skipped: the last good one stays and the listener
    // hears nothing.
    for (const auto bad : { 0.0, -10.0, std::nan (""), HUGE_VAL })
    {
        playHead.bpm = bad;
        process (32);
    }
    EXPECT_DOUBLE_EQ (instrument->dawSyncHandler.getTempo(), 133.0);
    EXPECT_EQ (listener.calls, 1);

    // The play head and the listener are locals, while the processor belongs to the fixture and
    // outlives them, so both must be detached before they go out of scope.
    instrument->setPlayHead (nullptr);
    instrument->dawSyncHandler.removeListener (&listener);
}

//======================================================================================================
TEST (PluginProcessor, LayersPassTheMasterVolumeAndThenTheFixedOutputGain)
{
    // Static, so that the lambda can pass it on by reference without a capture.
    static constexpr float level = 0.25f;
    test::HeadlessProcessor instrument { sampleRate, 480, [] (int) -> std::unique_ptr<LayerSynth> {
                                            return std::make_unique<ConstantLayer> (level);
                                        } };
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;

    // The master gain starts at 0 and ramps to the volume over 50 ms.
    instrument->processBlock (buffer, midi);
    EXPECT_NEAR (buffer.getSample (0, 0), 0.0f, 0.01f);
    // 50 ms are 2400 samples at 48000. With the block above this makes 11 blocks of 480, or 5280
    // samples, well past the end of the ramp.
    for (int i = 0; i < 10; ++i)
        instrument->processBlock (buffer, midi);

    auto* volume = dynamic_cast<ParameterBase*> (instrument->parameters.get (parameter::ids::global::Volume));
    // Two layers of 0.25 give 0.5, and the fixed gain of 10^0.2 is about 1.585, so the result is
    // about 0.792 times the volume's engine value.
    const auto expected = 2.0f * level * volume->getEngineValue() * std::pow (10.0f, 0.2f);
    // The end of one channel and the start of the other: the level must be steady through the
    // block and equal on both sides.
    EXPECT_NEAR (buffer.getSample (0, 479), expected, 1e-5f);
    EXPECT_NEAR (buffer.getSample (1, 0), expected, 1e-5f);
}

TEST (PluginProcessor, ReferenceToneIsAddedAfterTheOutputGain)
{
    test::HeadlessProcessor instrument { sampleRate, 480 };
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;

    instrument->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 480), 0.0f) << "silent layers, tone off: silence";

    instrument->globalTuningProvider.setReferenceToneOn (true);
    std::vector<float> left, right;
    // 100 blocks of 480 samples are one second of sound, enough cycles to measure the pitch
    // closely.
    for (int block = 0; block < 100; ++block)
    {
        instrument->processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 480);
        right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + 480);
    }

    // A tone added before the output gain would be about 1.585 times as loud as one added after
    // it, so the peak shows where it joins.
    EXPECT_NEAR (test::peakAbsolute (left.data(), static_cast<int> (left.size())), 0.5, 1e-4);
    EXPECT_EQ (left, right);
    // About 440.0067 Hz; the factor shifts the pitch by far less than the tolerance of 0.05.
    const auto expectedPitch = 440.0 * 65536.0 / 65535.0;
    EXPECT_NEAR (test::pitchByZeroCrossings (left.data(), static_cast<int> (left.size()), sampleRate), expectedPitch, 0.05);
}

TEST (PluginProcessor, ProcessBlockAllocatesNothingOncePrepared)
{
    test::HeadlessProcessor instrument { sampleRate, 512 };
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Reserves room up front, so that adding events does not have to grow the buffer inside the
    // measured call.
    midi.ensureSize (4096);
    ScopedStandaloneMarker standalone;

    instrument->processBlock (buffer, midi);
    // These changes are made before the warm-up block, which therefore takes their first delivery
    // out of the count.
    instrument->globalTuningProvider.setReferenceToneOn (true);
    instrument->globalTuningProvider.setFrequency (441.0f);
    instrument->userSettings.getTree().setProperty (activeChannelKey, 2, nullptr);
    instrument->keyboardState.noteOn (2, 60, 0.8f);
    instrument->parameters.get (parameter::ids::global::Volume)->setValueNotifyingHost (0.9f);

    // A warm-up block plays the measured notes once; replayed, each note replaces itself.
    for (int i = 0; i < 20; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1 + i % 3, 40 + i, static_cast<juce::uint8> (100)), i * 20);
    instrument->patchManager.auditionProcessor.auditionKeyboardState.noteOn (1, 72, 0.5f);
    instrument->processBlock (buffer, midi);

    std::size_t allocations = 0;
    for (int block = 0; block < 8; ++block)
    {
        // The channels run through 1, 2 and 3 while channel 2 is chosen, so the measured blocks go
        // through both outcomes of the filter. The last note sits at 380, inside the block of 512.
        for (int i = 0; i < 20; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1 + i % 3, 40 + i, static_cast<juce::uint8> (100)), i * 20);

        // The patch browser's audition note is merged with the rest (pressed again, like the notes above).
        instrument->patchManager.auditionProcessor.auditionKeyboardState.noteOn (1, 72, 0.5f);

        // Created after the events are added and read straight after the call, so that the test's
        // own work is not counted.
        test::ScopedAllocationCounter counter;
        instrument->processBlock (buffer, midi);
        allocations += counter.getCount();
    }

    EXPECT_EQ (allocations, 0u);
    // Confirms that the pending tuning really was delivered, so the blocks did not reach zero
    // allocations by skipping it.
    EXPECT_FLOAT_EQ (instrument->getTuningInfo().frequency, 441.0f);
}

TEST (PluginProcessor, PlayingChordsWithBendAndSustainAllocatesNothing)
{
    test::HeadlessProcessor instrument { sampleRate, 512 };
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    // Four notes are held under the chord that comes and goes. The mod wheel and pitch bend move their parameters from the audio thread.
    const auto playChord = [&midi] (int bend)
    {
        // The order of the positions matters: the pedal goes down at 150, before the note-offs at
        // 200, so the chord is held by the pedal alone until 300. The wheel returns to its centre,
        // 8192, at 400. All of it fits in one block of 512.
        for (int note : { 60, 64, 67 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 10);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, bend), 100);
        // Scales the 14-bit bend down to a 7-bit controller value: 12000 gives 93, 2000 gives 15
        // and 15000 gives 117.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, bend / 128), 120);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 150);
        for (int note : { 60, 64, 67 })
            midi.addEvent (juce::MidiMessage::noteOff (1, note, static_cast<juce::uint8> (64)), 200);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 300);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192), 400);
    };

    // These four get no note-off, so they keep sounding through the measured blocks. They start in
    // the first block, which is not counted.
    for (int note : { 36, 43, 48, 55 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (90)), 0);
    playChord (12000);
    instrument->processBlock (buffer, midi);
    midi.clear();

    // Measured on a thread of its own, as a host's audio thread is: code that only defers work when
    // called off the message thread shows itself there.
    std::size_t allocations = 0;
    std::thread audio (
        [&]
        {
            for (int block = 0; block < 8; ++block)
            {
                // Alternates between bends below and above the centre, so that both the wheel and
                // the modulation move their parameters in each block.
                playChord (block % 2 == 0 ? 2000 : 15000);
                test::ScopedAllocationCounter counter;
                instrument->processBlock (buffer, midi);
                allocations += counter.getCount();
                midi.clear();
            }
        });
    // Must come before allocations is read: it is a plain variable written by the other thread,
    // and join() makes its final value visible here.
    audio.join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_GT (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f); // the held notes still sound
}
} // namespace torvane
