/*
 * Checks how a tuning change travels from the provider to its listeners. A setter only marks a
 * change as pending; deliverPendingChange, called once per audio block, then passes the current
 * tuning to the registered listeners and reports whether there was anything to pass. The
 * single-threaded tests cover registration, merged changes, refused values, call order and
 * allocation, and the last one delivers on a second thread while listeners come and go. A listener
 * has to be removed before it is destroyed.
 */
#include <engine/GlobalTuningProvider.h>

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
struct RecordingListener : GlobalTuningProvider::Listener
{
    // Kept in order of arrival, so a test can count the calls as well as read their values;
    // getTuningInfo gives the tuning stored in the listener, which can change without a call.
    std::vector<GlobalTuningProvider::Info> calls;
    void globalTuningInfoChanged (GlobalTuningProvider::Info info) override { calls.push_back (info); }
};

/** Registers its listeners and removes them again before they go, as every owner must. */
struct ProviderFixture : ::testing::Test
{
    GlobalTuningProvider provider;
    RecordingListener first, second;

    void SetUp() override
    {
        provider.addListener (&first);
        provider.addListener (&second);
    }

    void TearDown() override
    {
        provider.removeListener (&first);
        provider.removeListener (&second);
    }
};

TEST (GlobalTuningProvider, NewListenerGetsTheCurrentTuningWithoutACallback)
{
    GlobalTuningProvider provider;
    provider.setFrequency (442.0f);

    RecordingListener listener;
    // Before registration the listener knows only the default of 440, although the provider is
    // already at 442; addListener itself brings it up to date.
    EXPECT_EQ (listener.getTuningInfo().frequency, 440.0f);
    provider.addListener (&listener);
    EXPECT_EQ (listener.getTuningInfo().frequency, 442.0f);
    EXPECT_TRUE (listener.calls.empty());

    // Adding twice keeps one registration: the next delivery calls it once.
    provider.addListener (&listener);
    EXPECT_EQ (listener.getRegistrationCount(), 1);
    // The change to 442 was made before the listener joined and is still pending: registering
    // hands over the value but does not use up the change.
    EXPECT_TRUE (provider.deliverPendingChange());
    EXPECT_EQ (listener.calls.size(), 1u);

    provider.removeListener (&listener);
    EXPECT_EQ (listener.getRegistrationCount(), 0);
    provider.removeListener (&listener); // not registered: nothing happens
    EXPECT_EQ (listener.getRegistrationCount(), 0);
}

TEST_F (ProviderFixture, ChangeIsDeliveredOnceAtTheNextBlock)
{
    provider.setFrequency (440.0f);
    EXPECT_FALSE (provider.isChangePending()) << "an unchanged tuning is not a change";
    EXPECT_FALSE (provider.deliverPendingChange());

    provider.setFrequency (440.5f);
    EXPECT_TRUE (provider.isChangePending());
    EXPECT_TRUE (first.calls.empty()) << "nothing reaches the listeners before the block";

    EXPECT_TRUE (provider.deliverPendingChange());
    EXPECT_FALSE (provider.isChangePending());
    ASSERT_EQ (first.calls.size(), 1u);
    ASSERT_EQ (second.calls.size(), 1u);
    // 440.5 has an exact float representation, so it can be compared without a tolerance.
    EXPECT_EQ (first.calls[0].frequency, 440.5f);
    EXPECT_EQ (second.getTuningInfo().frequency, 440.5f);

    // The following block has nothing to deliver.
    EXPECT_FALSE (provider.deliverPendingChange());
    EXPECT_EQ (first.calls.size(), 1u);
}

TEST_F (ProviderFixture, TwoChangesBeforeABlockArriveAsOneCall)
{
    // Both setters write to the same current tuning and share one pending state, so a single call
    // carries 445 Hz and the switched-on tone together.
    provider.setFrequency (445.0f);
    provider.setReferenceToneOn (true);
    provider.deliverPendingChange();

    ASSERT_EQ (first.calls.size(), 1u);
    EXPECT_EQ (first.calls[0].frequency, 445.0f);
    EXPECT_TRUE (first.calls[0].referenceToneOn);

    // The tone is already on, so this is no change; a setter marks one only when the value
    // differs.
    provider.setReferenceToneOn (true);
    EXPECT_FALSE (provider.isChangePending());
    provider.setReferenceToneOn (false);
    EXPECT_TRUE (provider.isChangePending());
}

TEST_F (ProviderFixture, IgnoresTuningsThatAreNotFiniteOrNotPositive)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    // The list covers the edges of the rule: -0.0f equals 0 and so is not positive, -min is the
    // normal negative value closest to 0, and a NaN fails every ordered comparison.
    for (const float bad : { std::nanf (""), inf, -inf, 0.0f, -0.0f, -440.0f, -std::numeric_limits<float>::min() })
    {
        provider.setFrequency (bad);
        EXPECT_FALSE (provider.isChangePending()) << bad;
        // A refused value leaves the previous tuning standing instead of being moved to the
        // nearest allowed one.
        EXPECT_EQ (provider.getInfo().frequency, 440.0f) << bad;
    }
    EXPECT_FALSE (provider.deliverPendingChange());
    EXPECT_TRUE (first.calls.empty());
}

// A stored value that is finite and positive is clamped to 430 to 450, so 429.9 gives 430 and
// 12000 gives 450; the rest gives no value at all. Finiteness has to be judged on the double,
// since 1.0e300 is clamped but infinity is refused.
TEST (GlobalTuningProvider, RestoredTuningIsHeldToTheFooterRange)
{
    struct Case
    {
        double stored;
        // Empty when the stored value is refused, which the caller can tell apart from a clamped
        // result.
        std::optional<float> applied;
    };
    const Case cases[] = {
        { 440.0, 440.0f },
        { 445.5, 445.5f },
        { 430.0, 430.0f },
        { 450.0, 450.0f },
        { 429.9, 430.0f },
        { 12000.0, 450.0f },
        { 1.0e300, 450.0f }, // beyond float range: still held, never infinite
        { 0.0, std::nullopt },
        { -440.0, std::nullopt },
        { std::numeric_limits<double>::quiet_NaN(), std::nullopt },
        { std::numeric_limits<double>::infinity(), std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (GlobalTuningProvider::frequencyForRestore (c.stored), c.applied) << c.stored;
}

TEST_F (ProviderFixture, DeliversInRegistrationOrderAndSurvivesAListenerLeavingInItsCallback)
{
    std::vector<int> order;

    struct LeavingListener : GlobalTuningProvider::Listener
    {
        GlobalTuningProvider* provider = nullptr;
        std::vector<int>* order = nullptr;
        int id = 0;
        bool leave = false;
        void globalTuningInfoChanged (GlobalTuningProvider::Info) override
        {
            // Logged before leaving, so the order also holds the very call in which the listener
            // removes itself.
            order->push_back (id);
            if (leave)
                provider->removeListener (this);
        }
    };

    // Only the three listeners below should take part. TearDown removes these two again, which has
    // no effect on a listener that is not registered.
    provider.removeListener (&first);
    provider.removeListener (&second);

    LeavingListener a, b, c;
    for (auto [listener, id, leave] : { std::tuple { &a, 1, false }, { &b, 2, true }, { &c, 3, false } })
    {
        listener->provider = &provider;
        listener->order = &order;
        listener->id = id;
        listener->leave = leave;
        provider.addListener (listener);
    }

    provider.setFrequency (441.0f);
    provider.deliverPendingChange();
    // The second listener leaves in the middle of the pass and the third must still get its call;
    // a removal that shifted the list under the loop would skip it.
    EXPECT_EQ (order, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ (b.getRegistrationCount(), 0);

    order.clear();
    provider.setFrequency (442.0f);
    provider.deliverPendingChange();
    EXPECT_EQ (order, (std::vector<int> { 1, 3 }));

    provider.removeListener (&a);
    provider.removeListener (&c);
}

TEST_F (ProviderFixture, DeliveryDoesNotAllocate)
{
    // Changed before the counting starts, so that the count covers the delivery alone.
    provider.setFrequency (443.0f);

    // Overrides no callback: a listener may simply read its stored tuning when it needs it.
    struct QuietListener : GlobalTuningProvider::Listener
    {
    } quiet;
    provider.addListener (&quiet);

    torvane::test::ScopedAllocationCounter allocations;
    // The recorders append to a vector on each call; reserving before the first count keeps their
    // growth out of the result.
    first.calls.reserve (4);
    second.calls.reserve (4);
    const auto before = allocations.getCount();
    provider.deliverPendingChange();
    EXPECT_EQ (allocations.getCount(), before);
    EXPECT_EQ (quiet.getTuningInfo().frequency, 443.0f);

    provider.removeListener (&quiet);
}

TEST (GlobalTuningProvider, ListenersComingAndGoingDuringDeliveriesAreSafe)
{
    // The footer registers and leaves on the message thread while the audio thread delivers.
    GlobalTuningProvider provider;
    std::atomic<int> voiceCalls { 0 };

    struct CountingListener : GlobalTuningProvider::Listener
    {
        std::atomic<int>* counter = nullptr;
        void globalTuningInfoChanged (GlobalTuningProvider::Info) override { counter->fetch_add (1); }
    };

    CountingListener voice;
    voice.counter = &voiceCalls;
    provider.addListener (&voice);

    std::atomic<bool> done { false };
    std::thread audio (
        [&]
        {
            // Spins without a pause, so that deliveries overlap with as many of the registrations
            // and removals below as possible.
            while (! done.load())
                provider.deliverPendingChange();
        });

    for (int i = 0; i < 2000; ++i)
    {
        std::atomic<int> footerCalls { 0 };
        auto footer = std::make_unique<CountingListener>();
        footer->counter = &footerCalls;
        provider.addListener (footer.get());
        // Alternating values make every round a real change, as setting the same one would mark
        // nothing. The last round, i = 1999, is odd and leaves 442.
        provider.setFrequency (i % 2 == 0 ? 441.0f : 442.0f);
        // The test relies on this returning only when no delivery can still call the listener,
        // because the listener and its counter are destroyed right after.
        provider.removeListener (footer.get());
        footer.reset(); // a delivery still holding it would touch freed memory here
    }

    // Every change reaches the listeners eventually: the last one is held by the voice.
    while (provider.isChangePending())
        std::this_thread::yield();

    done = true;
    // Joining lets a running delivery finish, so the voice's tuning is no longer written while it
    // is read below.
    audio.join();

    EXPECT_EQ (voice.getTuningInfo().frequency, 442.0f);
    EXPECT_GT (voiceCalls.load(), 0);
    provider.removeListener (&voice);
}
} // namespace
