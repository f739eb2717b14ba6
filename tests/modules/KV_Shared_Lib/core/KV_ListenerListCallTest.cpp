/*
 * Checks callListenersInOrder when a callback edits the list during the pass. The first listener
 * removes the third and adds a fourth, and the callback records the ids it reaches.
 */
#include <KV_Shared_Lib/core/KV_ListenerListCall.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Listener
{
    explicit Listener (int listenerId) : id (listenerId) {}

    int id;
    std::function<void()> onCall;
};
} // namespace

TEST (ListenerListCall, CallsInOrderOfAdditionAndSkipsListenersRemovedBeforeTheirTurn)
{
    juce::ListenerList<Listener> list;
    Listener first { 1 }, second { 2 }, third { 3 }, late { 4 };
    std::vector<int> called;

    first.onCall = [&]
    {
        list.remove (&third);
        list.add (&late);
    };
    list.add (&first);
    list.add (&second);
    list.add (&third);

    kelvra::callListenersInOrder (list,
                                  [&] (Listener& listener)
                                  {
                                      called.push_back (listener.id);

                                      if (listener.onCall)
                                          listener.onCall();
                                  });

    // 3 is missing because it was removed before its turn, and 4 because a listener added during
    // the pass is not reached in it.
    EXPECT_EQ (called, (std::vector<int> { 1, 2 }));
}
