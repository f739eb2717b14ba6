/*
 * Checks when and with what value a parameter change reaches a listener's callback. A change made
 * on the test's own thread, which is the message thread, arrives inside the setter; one made on
 * another thread waits until MessagePump runs the message loop. The callback from recorder appends
 * to delivered. Attaching already delivers once, so most tests clear delivered before the change
 * they are about.
 */
#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBool.h>
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterFloat.h>
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterInt.h>

#include <support/MessagePump.h>
#include <support/TestProcessor.h>

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace
{
using torvane::test::MessagePump;

// How long the message loop is run when a test claims that nothing more arrives, so that a late or
// second delivery has time to show up.
constexpr int settleMilliseconds = 50;

class AsyncAudioParameterListenerTest : public ::testing::Test
{
protected:
    /** Runs a change on another thread, as the audio thread or the MIDI input would. */
    static void onOtherThread (const std::function<void()>& change)
    {
        // Joining at once means the change is complete on return, so a test knows that just the
        // delivery can still be outstanding.
        std::thread thread (change);
        thread.join();
    }

    std::function<void (float)> recorder()
    {
        // The callback writes to the fixture, which outlives the listeners the tests create as
        // locals. Deliveries are expected on the message thread, so the vector needs no lock.
        return [this] (float value) { delivered.push_back (value); };
    }

    // Declared first, so JUCE's message manager exists before the processor and its parameters and
    // is shut down after them.
    juce::ScopedJuceInitialiser_GUI juce;
    torvane::test::TestProcessor processor;
    kelvra::ProcessorParameterFloat& level = processor.add<kelvra::ProcessorParameterFloat> (
        juce::ParameterID { "Level", 1 }, "Level", juce::NormalisableRange<float> { 0.0f, 10.0f }, 2.0f);
    kelvra::ProcessorParameterInt& octave =
        processor.add<kelvra::ProcessorParameterInt> (juce::ParameterID { "Octave", 1 }, "Octave", 0, 7, 0);
    kelvra::ProcessorParameterBool& sync = processor.add<kelvra::ProcessorParameterBool> ("Sync", "Sync", false);
    kelvra::ProcessorParameterFloat& halves = processor.add<kelvra::ProcessorParameterFloat> (
        juce::ParameterID { "Halves", 1 }, "Halves", juce::NormalisableRange<float> { 0.0f, 10.0f, 0.5f }, 0.0f);
    std::vector<float> delivered;
};
} // namespace

TEST_F (AsyncAudioParameterListenerTest, AttachingDeliversOnceAtOnce)
{
    kelvra::AsyncAudioParameterListener listener;
    listener.attachToValueTreeParameter (&level, recorder(), false);
    // The callback receives the real value, 2 in the range 0 to 10, not the normalised 0.2.
    EXPECT_EQ (delivered, std::vector<float> { 2.0f });

    // Running the loop shows that attaching has not also left an asynchronous delivery behind.
    MessagePump::run (settleMilliseconds);
    EXPECT_EQ (delivered.size(), 1u);
}

TEST_F (AsyncAudioParameterListenerTest, SteppedParametersDeliverWholeNumbers)
{
    struct Case
    {
        juce::RangedAudioParameter* parameter;
        float normalised;
        float expected;
    };

    // The integer 0..7 at 0.5 is 3.5, rounded away from zero; an interval of 0.5 is not rounded.
    for (const auto& c :
         { Case { &sync, 0.7f, 1.0f }, Case { &sync, 0.2f, 0.0f }, Case { &octave, 0.5f, 4.0f }, Case { &halves, 0.33f, 3.3f } })
    {
        // A new listener for each case, gone at the end of the pass, so no earlier parameter can
        // still write to delivered.
        kelvra::AsyncAudioParameterListener listener;
        listener.attachToValueTreeParameter (c.parameter, recorder());
        delivered.clear();

        c.parameter->setValueNotifyingHost (c.normalised);
        ASSERT_EQ (delivered.size(), 1u) << c.parameter->getParameterID();
        // The last case delivers 0.33 * 10 = 3.3, although the range's interval of 0.5 would snap
        // it to 3.5. The tie at 3.5 gives 4 both when halves go up and when they go to the even
        // neighbour, so it cannot tell these rules apart; the next test does.
        EXPECT_FLOAT_EQ (delivered[0], c.expected) << c.parameter->getParameterID();
    }
}

// A host value of exactly one half on an integer parameter: the editor must show the value the engine
// plays ("FilterRev" 0..1, "ChorusMode" 0..5), not the next one up.
TEST_F (AsyncAudioParameterListenerTest, IntegerParametersRoundAHalfAsTheParameterDoes)
{
    auto& model = processor.add<kelvra::ProcessorParameterInt> (juce::ParameterID { "Model", 1 }, "Model", 0, 1, 0);
    auto& mode = processor.add<kelvra::ProcessorParameterInt> (juce::ParameterID { "Mode", 1 }, "Mode", 0, 5, 0);

    for (auto* parameter : { &model, &mode })
    {
        // On the range 0 to 5 these values fall on or right beside the halves 2.5, 0.5, 1.5, 3.5
        // and 4.5, where two rounding rules could disagree.
        for (const auto normalised : { 0.5f, 0.1f, 0.3f, 0.7f, 0.9f })
        {
            kelvra::AsyncAudioParameterListener listener;
            listener.attachToValueTreeParameter (parameter, recorder());
            delivered.clear();

            parameter->setValueNotifyingHost (normalised);
            ASSERT_EQ (delivered.size(), 1u);
            // Compared with the parameter's own get() rather than a fixed number, so the test
            // holds the listener to whatever rounding the parameter uses.
            EXPECT_EQ (delivered[0], static_cast<float> (parameter->get()))
                << parameter->getParameterID() << " at " << normalised;
        }
    }

    // Pins the rule itself: 0.5 goes to 0 and 2.5 goes to 2, the even neighbour in both cases.
    model.setValueNotifyingHost (0.5f);
    mode.setValueNotifyingHost (0.5f);
    EXPECT_EQ (model.get(), 0);
    EXPECT_EQ (mode.get(), 2);
}

TEST_F (AsyncAudioParameterListenerTest, MessageThreadChangeIsDeliveredBeforeTheSetterReturns)
{
    kelvra::AsyncAudioParameterListener listener;
    listener.attachToValueTreeParameter (&level, recorder());
    delivered.clear();

    level.setValueNotifyingHost (0.5f);
    // The message loop is not run here, so the value can have come only from a direct call inside
    // the setter.
    EXPECT_EQ (delivered, std::vector<float> { 5.0f });
}

TEST_F (AsyncAudioParameterListenerTest, ChangesFromAnotherThreadCoalesceIntoOneDeliveryOfTheLastValue)
{
    kelvra::AsyncAudioParameterListener listener;
    listener.attachToValueTreeParameter (&level, recorder());
    delivered.clear();

    onOtherThread (
        [this]
        {
            for (int step = 1; step <= 10; ++step)
                level.setValueNotifyingHost (static_cast<float> (step) / 10.0f);
        });

    EXPECT_TRUE (delivered.empty()) << "nothing runs before the message loop";
    ASSERT_TRUE (MessagePump::runUntil ([this] { return ! delivered.empty(); }));
    // Runs on after the first delivery to catch a second one. Ten changes must give one call with
    // the last value, 1.0 * 10.
    MessagePump::run (settleMilliseconds);
    EXPECT_EQ (delivered, std::vector<float> { 10.0f });
}

TEST_F (AsyncAudioParameterListenerTest, LockedParameterDeliversNothingUntilTheNextChangeAfterUnlocking)
{
    kelvra::AsyncAudioParameterListener listener;
    listener.attachToValueTreeParameter (&level, recorder());
    delivered.clear();

    level.locked = true;
    // Tries both routes while locked, the direct one here and the asynchronous one on the next
    // line.
    level.setValueNotifyingHost (0.9f);
    onOtherThread ([this] { level.setValueNotifyingHost (0.8f); });
    MessagePump::run (settleMilliseconds);
    EXPECT_TRUE (delivered.empty());

    level.locked = false;
    // Unlocking must not replay what was refused; a new change is needed before anything is
    // delivered.
    MessagePump::run (settleMilliseconds);
    EXPECT_TRUE (delivered.empty());

    level.setValueNotifyingHost (0.3f);
    EXPECT_EQ (delivered, std::vector<float> { 3.0f });
}

TEST_F (AsyncAudioParameterListenerTest, SwappingToALockedParameterStillDeliversItsValue)
{
    kelvra::AsyncAudioParameterListener listener;
    listener.attachToValueTreeParameter (&level, recorder());
    // Set before the lock, because a locked parameter refuses new values. Normalised 1.0 is octave
    // 7.
    octave.setValueNotifyingHost (1.0f);
    octave.locked = true;
    delivered.clear();

    listener.swapAttachedParameter (&octave);
    // The lock blocks changes to the parameter, but a swap reports the current value all the same,
    // or the callback's owner would go on showing the old parameter's value.
    EXPECT_EQ (delivered, std::vector<float> { 7.0f });

    delivered.clear();
    level.setValueNotifyingHost (0.1f);
    EXPECT_TRUE (delivered.empty()) << "the old parameter is no longer followed";
}

TEST_F (AsyncAudioParameterListenerTest, SwapOffTheMessageThreadDeliversAsynchronously)
{
    kelvra::AsyncAudioParameterListener listener;
    listener.attachToValueTreeParameter (&level, recorder());
    sync.setValueNotifyingHost (1.0f);
    delivered.clear();

    onOtherThread ([&] { listener.swapAttachedParameter (&sync); });
    // Off the message thread the callback must not run inside the swap, so nothing has arrived yet
    // even though the thread has finished.
    EXPECT_TRUE (delivered.empty());
    ASSERT_TRUE (MessagePump::runUntil ([this] { return ! delivered.empty(); }));
    EXPECT_EQ (delivered, std::vector<float> { 1.0f });
}

TEST_F (AsyncAudioParameterListenerTest, DestroyedWhileADeliveryIsPendingCallsNothing)
{
    auto listener = std::make_unique<kelvra::AsyncAudioParameterListener>();
    listener->attachToValueTreeParameter (&level, recorder());
    delivered.clear();

    onOtherThread ([this] { level.setValueNotifyingHost (0.6f); });
    // The delivery is still queued here, since the loop has not run. Destroying the listener has
    // to cancel it and also detach from the parameter, which the last change in this test checks.
    listener.reset();
    MessagePump::run (settleMilliseconds);

    EXPECT_TRUE (delivered.empty());
    level.setValueNotifyingHost (0.2f); // no dangling listener left on the parameter
    EXPECT_TRUE (delivered.empty());
}

TEST_F (AsyncAudioParameterListenerTest, NonFiniteNotificationsAreIgnored)
{
    kelvra::AsyncAudioParameterListener listener;
    listener.attachToValueTreeParameter (&level, recorder());
    delivered.clear();

    level.setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    level.setValueNotifyingHost (std::numeric_limits<float>::infinity());
    // A non-finite value could slip through at once or later, so the loop is run before checking.
    MessagePump::run (settleMilliseconds);
    EXPECT_TRUE (delivered.empty());
}
