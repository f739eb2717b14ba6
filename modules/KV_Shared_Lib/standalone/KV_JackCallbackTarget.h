#pragma once

#include <atomic>
#include <pthread.h>
#include <thread>

namespace kelvra
{
/** What libjack's threads call into for an object of ours (a device, a MIDI client), in place of the object.

    A client whose server went away is left open (libjack's close of it touches what the server took down),
    and its threads may still call in after the object is gone: the object detaches itself, which waits out a
    call in flight, and the target, a few bytes a gone server, stays for them.

    libjack ends its threads by asynchronous cancellation (a deactivate or a close, while the server goes down
    too): unwinding from inside our code, past a frame that may not throw, would abort the program. A call
    holds cancellation off, and a cancel asked for meanwhile takes effect once the call is over. */
template <typename Owner>
class JackCallbackTarget
{
public:
    explicit JackCallbackTarget (Owner& ownerToCall) : owner (&ownerToCall) {}

    /** JACK's threads: runs `function (owner)` unless the owner has detached. */
    template <typename Function>
    void call (Function&& function)
    {
        int previous = 0;
        ::pthread_setcancelstate (PTHREAD_CANCEL_DISABLE, &previous);
        busy.fetch_add (1);
        if (auto* current = owner.load())
            function (*current);
        busy.fetch_sub (1);
        ::pthread_setcancelstate (previous, nullptr);
    }

    /** The owner's thread, for a client left open: no call reaches the owner from now on, nor is one still
        running when this returns, and the target is kept for good (where a leak checker sees it held). */
    static void detachAndKeep (JackCallbackTarget* target)
    {
        target->owner.store (nullptr);
        while (target->busy.load() > 0)
            std::this_thread::yield();

        target->nextKept = kept();
        kept() = target;
    }

private:
    static JackCallbackTarget*& kept()
    {
        static JackCallbackTarget* first = nullptr;
        return first;
    }

    std::atomic<Owner*> owner;
    std::atomic<int> busy { 0 };
    JackCallbackTarget* nextKept = nullptr;
};
} // namespace kelvra
