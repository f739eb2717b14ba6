/*
 * Exercises the path of a tempo from the host to its listeners. Setting the tempo only stores it;
 * a notification pass then copies it into the listeners and calls them back, at once when the host
 * tempo changes or later through a pending flag that one delivery uses up. Several tests stress
 * the list while a pass is walking it: callbacks add, remove or delete listeners, and the last
 * test changes the list from a second thread. Listeners are held by pointer, so they are removed
 * before they are destroyed.
 */
#include <dsp/DawSyncHandler.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

using torvane::dsp::DawSyncHandler;

namespace
{
struct RecordingListener : DawSyncHandler::Listener
{
    void timeInfoChanged (DawSyncHandler::TimeInfo info) override
    {
        ++calls;
        lastCalledWith = info.bpm;
        // Runs last, after the counters are updated, because the callback may delete this listener
        // and no member may be touched after that.
        if (onCall)
            onCall();
    }

    int calls = 0;
    double lastCalledWith = 0.0;
    std::function<void()> onCall;
};

/** Removes its listeners from the handler at the end of a test, as every owner must. */
struct Fixture : ::testing::Test
{
    void TearDown() override
    {
        // The listeners are declared after the handler and so destroyed before it. Removing one
        // that was never added does nothing, so all four can be passed whatever the test did.
        for (auto* l : { &a, &b, &c, &d })
            handler.removeListener (l);
    }

    DawSyncHandler handler;
    RecordingListener a, b, c, d;
};

using DawSyncHandlerTest = Fixture;
} // namespace

TEST_F (DawSyncHandlerTest, StartsAt120AndHandsTheCurrentTempoToANewListenerWithoutACall)
{
    EXPECT_EQ (handler.getTempo(), 120.0);
    EXPECT_EQ (a.getTempo(), 120.0);

    // setTempo() stores the value and calls nobody; the new listener receives 90 as part of being
    // added.
    ASSERT_TRUE (handler.setTempo (90.0));
    handler.addListener (&a);
    EXPECT_EQ (a.getTempo(), 90.0);
    EXPECT_EQ (a.calls, 0);
}

TEST_F (DawSyncHandlerTest, AddingTwiceKeepsOneEntryAndRemovingAStrangerChangesNothing)
{
    handler.addListener (&a);
    handler.addListener (&a);
    EXPECT_EQ (handler.getNumListeners(), 1);
    EXPECT_EQ (a.getRegistrationCount(), 1);

    handler.removeListener (&b);
    EXPECT_EQ (handler.getNumListeners(), 1);
    EXPECT_EQ (b.getRegistrationCount(), 0);

    handler.triggerNotification();
    EXPECT_EQ (a.calls, 1);

    handler.removeListener (&a);
    EXPECT_EQ (a.getRegistrationCount(), 0);
    EXPECT_FALSE (handler.hasListeners());
}

TEST_F (DawSyncHandlerTest, NotificationStoresThenCallsEveryListenerInOrder)
{
    std::vector<char> order;
    a.onCall = [&]
    {
        order.push_back ('a');
        // The listener's own copy is already 140 when its callback starts, so a callback may read
        // either that or its argument.
        EXPECT_EQ (a.getTempo(), 140.0);
    };
    b.onCall = [&] { order.push_back ('b'); };
    handler.addListener (&a);
    handler.addListener (&b);

    handler.setTempo (140.0);
    handler.triggerNotification();
    EXPECT_EQ (order, (std::vector<char> { 'a', 'b' }));
    EXPECT_EQ (b.lastCalledWith, 140.0);
}

TEST_F (DawSyncHandlerTest, ChangesInsideACallbackKeepThePassOrder)
{
    for (auto* l : { &a, &b, &c })
        handler.addListener (l);

    // b removes itself and the earlier a: c must still be called, once.
    b.onCall = [&]
    {
        // Both entries sit at or before the current position. A walk by plain index would move on
        // to 2 in a list shrunk to just c, and c would be missed.
        handler.removeListener (&b);
        handler.removeListener (&a);
    };
    handler.triggerNotification();
    EXPECT_EQ (a.calls, 1);
    EXPECT_EQ (b.calls, 1);
    EXPECT_EQ (c.calls, 1);
    EXPECT_EQ (handler.getNumListeners(), 1);

    // c adds d (not called in this pass) and removes nothing.
    c.onCall = [&] { handler.addListener (&d); };
    handler.triggerNotification();
    EXPECT_EQ (c.calls, 2);
    EXPECT_EQ (d.calls, 0);
    // The callback of c adds d once more here, without effect, and d takes its turn because it was
    // already listed when the pass began.
    handler.triggerNotification();
    EXPECT_EQ (d.calls, 1);
}

TEST_F (DawSyncHandlerTest, ARemovedLaterListenerIsNotCalledInThePass)
{
    handler.addListener (&a);
    handler.addListener (&b);
    a.onCall = [&] { handler.removeListener (&b); };
    handler.triggerNotification();
    EXPECT_EQ (b.calls, 0);
}

TEST_F (DawSyncHandlerTest, AListenerMayDeleteItselfInsideItsCallback)
{
    auto* doomed = new RecordingListener();
    doomed->onCall = [this, doomed]
    {
        // Removal has to precede the delete, or the handler would keep a pointer to freed memory.
        handler.removeListener (doomed);
        delete doomed;
    };
    handler.addListener (doomed);
    handler.addListener (&a);

    handler.triggerNotification();
    EXPECT_EQ (a.calls, 1);
    EXPECT_EQ (handler.getNumListeners(), 1);
}

TEST_F (DawSyncHandlerTest, UnusableTempoIsIgnoredAndOthersAreClamped)
{
    handler.addListener (&a);

    for (auto bad : { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity() })
    {
        handler.processHostTempo (bad);
        EXPECT_EQ (handler.getTempo(), 120.0) << bad;
    }
    EXPECT_EQ (a.calls, 0);

    // Finite positive values outside the range are moved to the nearest limit and announced: 5000
    // and 0.01 give one call each, hence the 2 below.
    handler.processHostTempo (5000.0);
    EXPECT_EQ (handler.getTempo(), DawSyncHandler::MaxTempo);
    EXPECT_EQ (a.lastCalledWith, DawSyncHandler::MaxTempo);

    handler.processHostTempo (0.01);
    EXPECT_EQ (handler.getTempo(), DawSyncHandler::MinTempo);
    EXPECT_EQ (a.calls, 2);
}

TEST_F (DawSyncHandlerTest, HostTempoNotifiesOnlyOnAChange)
{
    handler.processHostTempo (100.0); // no listeners: stored, nobody called
    EXPECT_EQ (handler.getTempo(), 100.0);

    handler.addListener (&a);
    handler.processHostTempo (100.0);
    EXPECT_EQ (a.calls, 0);
    handler.processHostTempo (100.0 * (1.0 + std::numeric_limits<double>::epsilon() / 2.0));
    EXPECT_EQ (a.calls, 0);
    handler.processHostTempo (101.0);
    EXPECT_EQ (a.calls, 1);
}

TEST_F (DawSyncHandlerTest, PendingNotificationIsDeliveredOnce)
{
    handler.addListener (&a);
    handler.setTempo (80.0);
    handler.setNotificationPending();
    EXPECT_TRUE (handler.isNotificationPending());

    handler.handlePendingNotification();
    handler.handlePendingNotification();
    EXPECT_EQ (a.calls, 1);
    EXPECT_EQ (a.getTempo(), 80.0);
    EXPECT_FALSE (handler.isNotificationPending());
}

TEST (DawSyncHandlerLongLists, APassWalksTheListItStartedWithWhileTheListGrowsAndShrinks)
{
    struct LoggingListener : DawSyncHandler::Listener
    {
        void timeInfoChanged (DawSyncHandler::TimeInfo) override
        {
            log->push_back (id);
            if (onCall)
                onCall();
        }

        int id = 0;
        std::vector<int>* log = nullptr;
        std::function<void()> onCall;
    };

    // Enough listeners that the list outgrows its first storage before the pass and again inside it.
    constexpr int before = 20, added = 30;
    std::vector<int> log;
    std::vector<std::unique_ptr<LoggingListener>> listeners;
    for (int i = 0; i < before + added; ++i)
    {
        listeners.push_back (std::make_unique<LoggingListener>());
        listeners.back()->id = i;
        listeners.back()->log = &log;
    }

    DawSyncHandler handler;
    for (int i = 0; i < before; ++i)
        handler.addListener (listeners[static_cast<size_t> (i)].get());

    // The first listener removes the last and one in the middle, then adds the rest, one of them removed again.
    listeners[0]->onCall = [&]
    {
        // Starting from ids 0 to 19, these steps leave 0 to 49 without 5, 19 and 23, and then put
        // 5 back at the end.
        handler.removeListener (listeners[before - 1].get());
        handler.removeListener (listeners[5].get());
        for (int i = before; i < before + added; ++i)
            handler.addListener (listeners[static_cast<size_t> (i)].get());
        handler.removeListener (listeners[before + 3].get());
        handler.addListener (listeners[5].get());
    };
    handler.triggerNotification();

    // Only ids listed at the start and not removed since are called: 0 to 18 without 5. Being
    // added again inside the pass does not give 5 its old place back.
    std::vector<int> expected;
    for (int i = 0; i < before - 1; ++i)
        if (i != 5)
            expected.push_back (i);
    EXPECT_EQ (log, expected);

    listeners[0]->onCall = nullptr;
    log.clear();
    handler.triggerNotification();
    expected.clear();
    for (int i = 0; i < before + added; ++i)
        if (i != 5 && i != before - 1 && i != before + 3)
            expected.push_back (i);
    // 5 now comes last, after its re-adding, which makes 48 ids in all.
    expected.push_back (5);
    EXPECT_EQ (log, expected);
    EXPECT_EQ (handler.getNumListeners(), static_cast<int> (expected.size()));

    for (auto& listener : listeners)
        handler.removeListener (listener.get());
}

TEST (DawSyncHandlerState, KeysAreTheStoredNames)
{
    EXPECT_EQ (DawSyncHandler::StateNode.toString(), "dawSyncHandler");
    EXPECT_EQ (DawSyncHandler::Tempo.toString(), "tempo");
}

// Editor displays come and go on the message thread while the audio thread hands out tempo changes.
// A removed listener is deleted at once, so a pass that still called it would touch freed memory
// (run under ThreadSanitizer or AddressSanitizer by scripts/sanitize).
TEST (DawSyncHandlerConcurrency, ListenersComeAndGoDuringNotifications)
{
    struct CountingListener : DawSyncHandler::Listener
    {
        void timeInfoChanged (DawSyncHandler::TimeInfo info) override
        {
            // Relaxed order is enough: each value stands alone, and the final reads come after the
            // thread is joined.
            calls.fetch_add (1, std::memory_order_relaxed);
            lastTempo.store (info.bpm, std::memory_order_relaxed);
        }

        std::atomic<int> calls { 0 };
        std::atomic<double> lastTempo { 0.0 };
    };

    DawSyncHandler handler;
    CountingListener engineListener; // stays for the whole run, like a layer LFO
    handler.addListener (&engineListener);

    std::atomic<bool> running { true };
    std::atomic<int> passes { 0 };

    std::thread audio (
        [&]
        {
            auto tempo = 60.0;
            while (running.load())
            {
                // Steps up to 200 and then back to 60, so consecutive host tempos differ and give
                // something to announce.
                tempo = tempo >= 200.0 ? 60.0 : tempo + 1.0;
                handler.processHostTempo (tempo);
                // Delivers what the main thread left pending, so callbacks run on this thread
                // only.
                handler.handlePendingNotification();
                passes.fetch_add (1);
            }
        });

    // Makes sure that the list is changed while passes are really running, not before the thread
    // has started.
    while (passes.load() < 10)
        std::this_thread::yield();

    std::vector<std::unique_ptr<CountingListener>> displays;
    for (int i = 0; i < 20000; ++i)
    {
        // Two steps of three add a display until there are 8; the rest remove the oldest, so the
        // list keeps changing at its front and its end.
        if (displays.size() < 8 && (i % 3) != 2)
        {
            displays.push_back (std::make_unique<CountingListener>());
            handler.addListener (displays.back().get());
        }
        else if (! displays.empty())
        {
            // Out of the handler first, since erase() deletes the listener.
            handler.removeListener (displays.front().get());
            displays.erase (displays.begin());
        }

        if ((i % 50) == 0)
        {
            handler.setTempo (90.0 + i % 7);
            handler.setNotificationPending();
        }
    }

    // Let the audio thread run some passes over the final list.
    const auto target = passes.load() + 100;
    while (passes.load() < target)
        std::this_thread::yield();

    running.store (false);
    audio.join();

    for (auto& display : displays)
        handler.removeListener (display.get());

    EXPECT_GT (engineListener.calls.load(), 0);
    // With two threads setting tempos, the value passed to the last callback must still be the one
    // stored in the listener.
    EXPECT_EQ (engineListener.lastTempo.load(), engineListener.getTempo());
    EXPECT_EQ (handler.getNumListeners(), 1);
    // Declared after the handler, so it would otherwise be destroyed while still listed.
    handler.removeListener (&engineListener);
}
