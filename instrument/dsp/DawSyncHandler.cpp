#include "DawSyncHandler.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace torvane::dsp
{
/** A notification pass in progress. It walks the snapshot it started with; listeners removed on its
    own thread while it runs (from inside a callback) are skipped without being touched, since their
    owner may already have deleted them. */
struct DawSyncHandler::Pass
{
    const DawSyncHandler* owner = nullptr;
    const Snapshot* listeners = nullptr;
    Pass* outer = nullptr;
    std::vector<Listener*> removedDuringPass;

    bool wasRemoved (const Listener* listener) const noexcept
    {
        return std::find (removedDuringPass.begin(), removedDuringPass.end(), listener) != removedDuringPass.end();
    }
};

thread_local DawSyncHandler::Pass* DawSyncHandler::innermostPass = nullptr;

/** Marks the calling thread as a reader of the current snapshot; writers free a replaced snapshot
    only once the count of readers has dropped to zero after the swap. */
class DawSyncHandler::ReadScope
{
public:
    explicit ReadScope (const DawSyncHandler& h) noexcept : handler (h)
    {
        handler.activeReaders.fetch_add (1);
        listeners = handler.snapshot.load();
    }

    ~ReadScope() { handler.activeReaders.fetch_sub (1); }

    const Snapshot& get() const noexcept { return *listeners; }
    const Snapshot* pointer() const noexcept { return listeners; }

private:
    const DawSyncHandler& handler;
    const Snapshot* listeners = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ReadScope)
};

DawSyncHandler::Listener::~Listener()
{
    // The owner must remove its listener from the handler before it goes.
    jassert (registrationCount.load() == 0);
}

DawSyncHandler::DawSyncHandler() : snapshot (new Snapshot())
{
}

DawSyncHandler::~DawSyncHandler()
{
    jassert (findPassOnThisThread() == nullptr);

    for (auto* retired : retiredSnapshots)
        delete retired;

    delete snapshot.load();
}

bool DawSyncHandler::setTempo (double bpm) noexcept
{
    const auto current = getTempo();
    const auto next = sanitiseTempo (bpm, current);

    if (kelvra::approximatelyEqual (next, current))
        return false;

    timeInfo.store (TimeInfo { next });
    return true;
}

void DawSyncHandler::processHostTempo (double bpm)
{
    if (setTempo (bpm) && hasListeners())
        triggerNotification();
}

void DawSyncHandler::handlePendingNotification()
{
    if (notificationPending.exchange (false))
        triggerNotification();
}

int DawSyncHandler::getNumListeners() const noexcept
{
    ReadScope scope (*this);
    return static_cast<int> (scope.get().size());
}

bool DawSyncHandler::containsListener (const Listener* listener) const noexcept
{
    ReadScope scope (*this);
    const auto& listeners = scope.get();
    return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
}

DawSyncHandler::Pass* DawSyncHandler::findPassOnThisThread() const noexcept
{
    for (auto* pass = innermostPass; pass != nullptr; pass = pass->outer)
        if (pass->owner == this)
            return pass;

    return nullptr;
}

void DawSyncHandler::triggerNotification()
{
    ReadScope scope (*this);

    Pass pass;
    pass.owner = this;
    pass.listeners = scope.pointer();
    pass.outer = innermostPass;
    innermostPass = &pass;

    struct PassExit
    {
        Pass& pass;
        ~PassExit() { innermostPass = pass.outer; }
    } exit { pass };

    const auto info = getTimeInfo();

    for (auto* listener : scope.get())
    {
        if (! pass.removedDuringPass.empty() && pass.wasRemoved (listener))
            continue;

        listener->timeInfo.exchange (info);
        listener->timeInfoChanged (info);
    }
}

void DawSyncHandler::addListener (Listener* listener)
{
    jassert (listener != nullptr);

    if (listener == nullptr)
        return;

    std::unique_lock<std::mutex> lock (writerMutex);
    const auto* current = snapshot.load();
    const auto alreadyThere = std::find (current->begin(), current->end(), listener) != current->end();

    if (! alreadyThere)
        listener->registrationCount.fetch_add (1);

    listener->timeInfo.exchange (getTimeInfo());

    if (alreadyThere)
        return;

    auto next = std::make_unique<Snapshot>();
    if (current->storage != nullptr && current->count < current->storage->size())
    {
        next->storage = current->storage;
    }
    else
    {
        next->storage = std::make_shared<std::vector<Listener*>> (std::max<std::size_t> (16, 2 * current->count));
        std::copy (current->begin(), current->end(), next->storage->begin());
    }
    (*next->storage)[current->count] = listener;
    next->count = current->count + 1;
    publish (lock, next.release());
}

void DawSyncHandler::removeListener (Listener* listener)
{
    std::unique_lock<std::mutex> lock (writerMutex);
    const auto* current = snapshot.load();
    const auto found = std::find (current->begin(), current->end(), listener);

    if (found == current->end())
        return;

    listener->registrationCount.fetch_sub (1);

    auto next = std::make_unique<Snapshot>();
    next->storage = std::make_shared<std::vector<Listener*>> (current->begin(), found);
    next->storage->insert (next->storage->end(), found + 1, current->end());
    next->count = current->count - 1;

    // Passes of this thread (we are inside a callback) must not call the removed listener again.
    for (auto* pass = innermostPass; pass != nullptr; pass = pass->outer)
        if (pass->owner == this)
            pass->removedDuringPass.push_back (listener);

    publish (lock, next.release());
}

void DawSyncHandler::publish (std::unique_lock<std::mutex>& lock, const Snapshot* next)
{
    const auto* previous = snapshot.exchange (next);

    if (findPassOnThisThread() != nullptr)
    {
        // Called from inside a callback: this thread's pass still reads the old list, so it is
        // freed later by a writer outside any pass, or with the handler.
        retiredSnapshots.push_back (previous);
        return;
    }

    std::vector<const Snapshot*> toFree;
    toFree.swap (retiredSnapshots);
    toFree.push_back (previous);
    lock.unlock();

    // Every pass that could still read a replaced list started before the swap above; wait for those
    // to end. Only writers wait here, never the notifying thread.
    while (activeReaders.load() != 0)
        std::this_thread::yield();

    for (auto* old : toFree)
        delete old;
}
} // namespace torvane::dsp
