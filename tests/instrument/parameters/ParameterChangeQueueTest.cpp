/*
 * Tests the queue that carries parameter changes from the writing threads to the audio side. A
 * change marks its parameter, and the next sub-block drains the queue and ticks what was marked,
 * which updates the engine value. The tests pin down the rules of that hand-over: many changes
 * give one tick, ticks follow the order of queueing, a mark made inside a tick waits for the next
 * drain, nothing is allocated and concurrent writers lose no change. Several of them use
 * parameters that log their ID on each tick.
 */
#include <parameters/ParameterChangeQueue.h>
#include <parameters/ParameterFloat.h>
#include <parameters/ParameterInt.h>

#include <support/AllocationCounter.h>
#include <support/ParameterDrainHarness.h>
#include <support/TestProcessor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
/** Records its ticks; optionally queues itself again from inside tick. */
class RecordingParameter : public torvane::ParameterInt
{
public:
    RecordingParameter (const juce::String& id, std::vector<juce::String>& tickLog)
        : torvane::ParameterInt (id, id, 0, 100, 0),
          log (tickLog)
    {
    }

    void tick (int numSamples) override
    {
        // The base tick runs first, so the engine value is up to date before the parameter may
        // queue itself again.
        torvane::ParameterInt::tick (numSamples);
        ++ticks;
        log.push_back (getParameterID());

        if (requeueFromTick)
            markForUpdate();
    }

    int ticks = 0;
    bool requeueFromTick = false;

private:
    std::vector<juce::String>& log;
};

struct QueueFixture
{
    explicit QueueFixture (int numParameters)
    {
        // Reserved before the first tick, so logging up to 1024 entries between clears never
        // reallocates.
        tickLog.reserve (1024);

        for (int i = 0; i < numParameters; ++i)
            parameters.push_back (&processor.add<RecordingParameter> ("P" + juce::String (i), tickLog));

        // Built after the loop so that the parameters already exist when the harness is set up for
        // the processor.
        harness = std::make_unique<torvane::test::ParameterDrainHarness> (processor);
        harness->prepareToPlay (48000.0, 32);
    }

    void drain()
    {
        // Cleared first, so the log holds the ticks of this one drain only.
        tickLog.clear();
        harness->processSubBlock();
    }

    // The parameters hold a reference to this log, so it is declared before the processor they are
    // added to and destroyed after it.
    std::vector<juce::String> tickLog;
    torvane::test::TestProcessor processor;
    std::vector<RecordingParameter*> parameters;
    std::unique_ptr<torvane::test::ParameterDrainHarness> harness;
};
} // namespace

TEST (ParameterChangeQueue, FirstDrainTicksEveryRegisteredParameterOnceInRegistryOrder)
{
    QueueFixture fixture (4);
    // A stock JUCE parameter beside the four recording ones: the queue must skip it, so its size
    // is 4 and not 5.
    fixture.processor.addParameter (new juce::AudioParameterFloat (juce::ParameterID { "Plain", 1 }, "Plain", 0.0f, 1.0f, 0.0f));
    torvane::test::ParameterDrainHarness harness { fixture.processor }; // a second queue over the same parameters
    EXPECT_EQ (harness.queue.size(), 4u) << "parameters without an audio face are not registered";

    fixture.tickLog.clear();
    // A new queue starts with its registered parameters already marked, so the first sub-block
    // ticks all four and the second finds nothing to do.
    harness.processSubBlock();
    EXPECT_EQ (fixture.tickLog, (std::vector<juce::String> { "P0", "P1", "P2", "P3" }));

    fixture.tickLog.clear();
    harness.processSubBlock();
    EXPECT_TRUE (fixture.tickLog.empty());
}

TEST (ParameterChangeQueue, ManyChangesBetweenSubBlocksGiveOneTickWithTheLastValue)
{
    QueueFixture fixture (1);
    // Uses up the initial entry, so that the tick counted below can come only from the changes.
    fixture.drain();
    auto& parameter = *fixture.parameters[0];

    // The values rise from 0.01 to 1.0. On the range 0 to 100 the last one is engine value 100,
    // and the 99 before it get no tick of their own.
    for (int step = 1; step <= 100; ++step)
        parameter.setValueNotifyingHost (static_cast<float> (step) / 100.0f);

    const auto ticksBefore = parameter.ticks;
    fixture.drain();

    EXPECT_EQ (parameter.ticks - ticksBefore, 1);
    EXPECT_EQ (parameter.getEngineValue(), 100.0f);
}

TEST (ParameterChangeQueue, ParametersAreTickedInTheOrderTheyWereQueued)
{
    QueueFixture fixture (5);
    fixture.drain();

    // Not in registry order on purpose: a drain that walked the registry would log P0, P1, P3, P4
    // and fail.
    for (int i : { 3, 0, 4, 1 })
        fixture.parameters[static_cast<size_t> (i)]->setValueNotifyingHost (0.5f);

    fixture.drain();
    EXPECT_EQ (fixture.tickLog, (std::vector<juce::String> { "P3", "P0", "P4", "P1" }));
}

TEST (ParameterChangeQueue, ReQueueFromInsideTickWaitsForTheNextDrain)
{
    QueueFixture fixture (3);
    fixture.drain();
    fixture.parameters[1]->requeueFromTick = true;
    fixture.parameters[1]->markForUpdate();

    // Each drain ticks P1 once although the tick queues it again. A drain that ran until the queue
    // was empty would never return here.
    for (int drain = 0; drain < 3; ++drain)
    {
        fixture.drain();
        EXPECT_EQ (fixture.tickLog, std::vector<juce::String> { "P1" }) << "drain " << drain;
    }

    fixture.parameters[1]->requeueFromTick = false;
    // The first drain takes the entry left by the last pass of the loop, and its tick queues
    // nothing more, so the second finds the queue empty.
    fixture.drain();
    fixture.drain();
    EXPECT_TRUE (fixture.tickLog.empty());
}

TEST (ParameterChangeQueue, ChangeArrivingDuringTickQueuesTheParameterAgain)
{
    // The flag is cleared before tick, so a change made while the parameter ticks is not lost.
    struct ChangingInTick : public torvane::ParameterInt
    {
        ChangingInTick() : torvane::ParameterInt ("Changing", "Changing", 0, 10, 0) {}

        void tick (int numSamples) override
        {
            torvane::ParameterInt::tick (numSamples);

            if (! changedOnce)
            {
                // Limits the change to the first tick, so the second drain can settle on the new
                // value.
                changedOnce = true;
                setValueNotifyingHost (1.0f);
            }
        }

        bool changedOnce = false;
    };

    torvane::test::TestProcessor processor;
    auto& parameter = processor.add<ChangingInTick>();
    torvane::test::ParameterDrainHarness harness { processor };
    harness.processSubBlock();
    // The base tick took up the value before the change was made, so the engine still has 0 while
    // the entry for the change is waiting.
    EXPECT_EQ (parameter.getEngineValue(), 0.0f);
    EXPECT_TRUE (harness.queue.isQueued (parameter.getIndex()));

    harness.processSubBlock();
    EXPECT_EQ (parameter.getEngineValue(), 10.0f);
}

TEST (ParameterChangeQueue, DrainsAndMarksAllocateNothing)
{
    torvane::test::TestProcessor processor;
    std::vector<torvane::ParameterFloat*> floats;

    for (int i = 0; i < 200; ++i)
        floats.push_back (&processor.add<torvane::ParameterFloat> (
            "F" + juce::String (i), "F", juce::NormalisableRange<float> { 0.0f, 100.0f, 0.0f, 0.3f }, 0.0f));

    auto& integer = processor.add<torvane::ParameterInt> ("I", "I", 0, 7, 0);
    torvane::test::ParameterDrainHarness harness { processor };
    harness.prepareToPlay (48000.0, 32);

    {
        torvane::test::ScopedAllocationCounter selfCheck;
        // One known allocation: a counter that saw nothing at all would also give the 0 expected
        // below.
        auto probe = std::make_unique<int> (1);
        ASSERT_EQ (selfCheck.getCount(), 1u) << "the counter must see allocations on this thread";
    }

    // Queues all 200 ramps before counting begins. The callback is called directly, so the test
    // exercises the marking itself without the host notification around it.
    for (auto* parameter : floats)
        parameter->parameterValueChanged (0, 0.8f);

    // Counting starts only after set-up, because building the parameters, their strings and the
    // vector allocates.
    torvane::test::ScopedAllocationCounter counter;

    for (int block = 0; block < 100; ++block)
    {
        // Steps through 0/7 to 7/7, the eight values of the range 0 to 7, so neighbouring blocks
        // carry different values.
        integer.parameterValueChanged (0, static_cast<float> (block % 8) / 7.0f);

        if (block == 40)
            for (auto* parameter : floats)
                parameter->markForUpdate(); // re-queue mid-ramp, as a tick does

        harness.processSubBlock();
    }

    EXPECT_EQ (counter.getCount(), 0u);
    // Shows that the ramps did run, so the count of 0 was not reached by doing nothing.
    EXPECT_GT (floats[0]->getEngineValue(), 0.0f);
}

TEST (ParameterChangeQueue, ConcurrentWritersLoseNoChange)
{
    constexpr int numParameters = 64;
    constexpr int numWriters = 4;
    constexpr int changesPerWriter = 20000;

    torvane::test::TestProcessor processor;
    std::vector<torvane::ParameterInt*> parameters;

    for (int i = 0; i < numParameters; ++i)
        parameters.push_back (&processor.add<torvane::ParameterInt> ("I" + juce::String (i), "I", 0, 1000, 0));

    torvane::test::ParameterDrainHarness harness { processor };
    harness.prepareToPlay (48000.0, 32);

    std::atomic<bool> writing { true };
    std::thread audio (
        [&]
        {
            // Drains without pause while the writers mark, so that marks and drains overlap as
            // often as possible.
            while (writing.load())
                harness.processSubBlock();
        });

    // Each writer owns a stripe of parameters and ends on a known value for each.
    std::vector<std::thread> writers;

    for (int writer = 0; writer < numWriters; ++writer)
    {
        writers.emplace_back (
            [&, writer]
            {
                for (int change = 0; change < changesPerWriter; ++change)
                {
                    // With 64 parameters and 4 writers a stripe has 16 entries: writer 1 touches
                    // 1, 5, 9 and so on up to 61, then starts again. No two writers share a
                    // parameter, so its final value does not depend on thread timing.
                    const auto index = static_cast<size_t> (writer + numWriters * (change % (numParameters / numWriters)));
                    const auto value = static_cast<float> ((change * 7 + writer) % 1000) / 1000.0f;
                    parameters[index]->parameterValueChanged (0, value);
                }

                // Index 37, for example, belongs to writer 1 and ends on 0.037, which is 37 on the
                // range 0 to 1000.
                for (size_t index = static_cast<size_t> (writer); index < parameters.size(); index += numWriters)
                    parameters[index]->parameterValueChanged (0, static_cast<float> (index) / 1000.0f);
            });
    }

    for (auto& thread : writers)
        thread.join();

    writing = false;
    audio.join();
    // The audio thread may leave its loop before it has taken the last marks, so one more drain
    // picks them up. It must come after the join, so that only one thread drains at a time.
    harness.processSubBlock();

    for (size_t index = 0; index < parameters.size(); ++index)
    {
        EXPECT_EQ (parameters[index]->getEngineValue(), static_cast<float> (index)) << index;
        EXPECT_FALSE (harness.queue.isQueued (index));
    }
}
