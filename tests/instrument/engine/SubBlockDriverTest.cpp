#include <engine/SubBlockDriver.h>
#include <parameters/ParameterInt.h>

#include <support/AllocationCounter.h>
#include <support/ParameterDrainHarness.h>
#include <support/TestProcessor.h>

#include <gtest/gtest.h>

#include <vector>

namespace torvane::synth
{
namespace
{
    /** Counts its ticks with the sample count of each. */
    struct CountingParameter : ParameterInt
    {
        CountingParameter() : ParameterInt ("P", "P", 0, 100, 0) {}

        void tick (int numSamples) override
        {
            ParameterInt::tick (numSamples);
            tickLengths.push_back (numSamples);
        }

        std::vector<int> tickLengths;
    };

    struct Event
    {
        int subBlockStart;
        int position;
        int note;
    };

    struct SubBlockDriverTest : ::testing::Test
    {
        SubBlockDriverTest()
        {
            harness.processSubBlock(); // the first drain applies every default
            parameter.tickLengths.clear();
            parameter.tickLengths.reserve (64);
            driver.prepare();
        }

        test::TestProcessor processor;
        CountingParameter& parameter = processor.add<CountingParameter>();
        test::ParameterDrainHarness harness { processor };
        SubBlockDriver driver { harness.queue };
    };
} // namespace

// Each message reaches the sub-block it falls in, moved to that sub-block's start; the last sub-block is
// the remainder, and every sub-block is rendered, with or without MIDI.
TEST_F (SubBlockDriverTest, HandsEachSubBlockItsOwnMidiAndLength)
{
    juce::MidiBuffer midi;
    for (const auto position : { 0, 31, 32, 70, 99 })
        midi.addEvent (juce::MidiMessage::noteOn (1, position, static_cast<juce::uint8> (100)), position);

    std::vector<Event> seen;
    std::vector<std::pair<int, int>> rendered;
    driver.process (
        midi, 100, [] (juce::MidiBuffer&) {},
        [&] (juce::MidiBuffer& subBlockMidi, int start, int length)
        {
            rendered.emplace_back (start, length);
            for (const auto metadata : subBlockMidi)
                seen.push_back ({ start, metadata.samplePosition, metadata.getMessage().getNoteNumber() });
        });

    const std::vector<std::pair<int, int>> expectedBlocks { { 0, 32 }, { 32, 32 }, { 64, 32 }, { 96, 4 } };
    EXPECT_EQ (rendered, expectedBlocks);

    ASSERT_EQ (seen.size(), 5u);
    for (const auto& event : seen)
    {
        EXPECT_EQ (event.subBlockStart + event.position, event.note);
        EXPECT_TRUE (event.position >= 0 && event.position < SubBlockDriver::maximumSize) << event.note;
    }
}

// A parameter moved while the MIDI is handled (a mapped controller) already sounds in the same sub-block,
// and the queue drains once per sub-block with its length.
TEST_F (SubBlockDriverTest, DrainsBetweenTheMidiAndTheRender)
{
    std::vector<bool> queuedAtRender;
    queuedAtRender.reserve (8);
    float value = 0.0f;
    const juce::MidiBuffer noMidi;
    const test::ScopedAllocationCounter counter;

    driver.process (
        noMidi, 80, [&] (juce::MidiBuffer&) { parameter.setValueNotifyingHost (value += 0.25f); },
        [&] (juce::MidiBuffer&, int, int) { queuedAtRender.push_back (harness.queue.isQueued (0)); });

    EXPECT_EQ (counter.getCount(), 0u) << "the driver allocates nothing";
    EXPECT_EQ (queuedAtRender, (std::vector<bool> { false, false, false }));
    EXPECT_EQ (parameter.tickLengths, (std::vector<int> { 32, 32, 16 }));
}
} // namespace torvane::synth
