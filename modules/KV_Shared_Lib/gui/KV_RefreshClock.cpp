#include "KV_RefreshClock.h"

#include <algorithm>
#include <cstdint>

#include <sys/timerfd.h>
#include <unistd.h>

namespace kelvra::gui
{
RefreshClock::RefreshClock()
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    timerDescriptor = ::timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerDescriptor < 0)
        return;

    liveness = std::make_shared<RefreshClock*> (this);
    juce::LinuxEventLoop::registerFdCallback (timerDescriptor,
                                              [clock = std::weak_ptr<RefreshClock*> (liveness)] (int fd)
                                              {
                                                  std::uint64_t expirations = 0;
                                                  [[maybe_unused]] const auto read =
                                                      ::read (fd, &expirations, sizeof (expirations));
                                                  // Late ticks are not caught up: one tick shows the present.
                                                  if (const auto alive = clock.lock(); alive != nullptr && (*alive)->running)
                                                      (*alive)->timedTick();
                                              });
}

RefreshClock::~RefreshClock()
{
    stop();
    stopFollowingFrames();
    liveness.reset();

    if (timerDescriptor >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (timerDescriptor);
        ::close (timerDescriptor);
    }
}

void RefreshClock::start()
{
    if (running)
        return;
    running = true;

    followFrames();
    if (frames == nullptr)
        armTimer (true);
}

void RefreshClock::stop()
{
    if (! running)
        return;
    running = false;
    armTimer (false);
    stopFollowingFrames();
}

void RefreshClock::armTimer (bool shouldRun)
{
    if (timerDescriptor < 0)
    {
        if (shouldRun)
            startTimer (intervalMilliseconds);
        else
            stopTimer();
        return;
    }

    constexpr long nanoseconds = intervalMilliseconds * 1000000L;
    const itimerspec every { { 0, nanoseconds }, { 0, nanoseconds } };
    const itimerspec disarmed {};
    ::timerfd_settime (timerDescriptor, 0, shouldRun ? &every : &disarmed, nullptr);
}

void RefreshClock::timedTick()
{
    // A window that came up since the clock started takes the ticks over.
    followFrames();
    if (frames != nullptr)
        armTimer (false);
    tick();
}

void RefreshClock::followFrames()
{
    if (frames != nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);
        if (window == nullptr || window->getPeer() == nullptr)
            continue;

        frameSource = window;
        frameSource->addComponentListener (this);
        frames = std::make_unique<juce::VBlankAttachment> (frameSource, [this] { onFrame(); });
        return;
    }
}

void RefreshClock::stopFollowingFrames()
{
    frames.reset();
    if (frameSource != nullptr)
        frameSource->removeComponentListener (this);
    frameSource = nullptr;
}

void RefreshClock::onFrame()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (now - lastTickMilliseconds < minimumFrameMilliseconds)
        return;
    lastTickMilliseconds = now;
    tick();
}

void RefreshClock::componentParentHierarchyChanged (juce::Component& component)
{
    // The window left the desktop: its frames stop with its peer, so the clock's own timer takes over.
    if (&component == frameSource && component.getPeer() == nullptr)
    {
        stopFollowingFrames();
        if (running)
            armTimer (true);
    }
}

void RefreshClock::componentBeingDeleted (juce::Component& component)
{
    if (&component != frameSource)
        return;
    stopFollowingFrames();
    if (running)
        armTimer (true);
}

void RefreshClock::add (Client& client)
{
    if (contains (client))
        return;
    clients.push_back (&client);
    start();
}

void RefreshClock::remove (Client& client)
{
    const auto found = std::find (clients.begin(), clients.end(), &client);
    if (found == clients.end())
        return;

    // A client may leave while the tick runs (a view deleted by another's refresh): its slot is emptied and
    // dropped once the tick is over.
    if (ticking)
        *found = nullptr;
    else
        clients.erase (found);

    if (getNumClients() == 0)
        stop();
}

bool RefreshClock::contains (const Client& client) const
{
    return std::find (clients.begin(), clients.end(), &client) != clients.end();
}

int RefreshClock::getNumClients() const
{
    return static_cast<int> (std::count_if (clients.begin(), clients.end(), [] (const Client* c) { return c != nullptr; }));
}

void RefreshClock::tick()
{
    if (ticking)
        return;

    ticking = true;
    // By index: a refresh may add a client, which then ticks in this round too.
    for (size_t i = 0; i < clients.size(); ++i)
        if (auto* client = clients[i])
            client->refresh();
    ticking = false;

    clients.erase (std::remove (clients.begin(), clients.end(), nullptr), clients.end());
}

bool isVisibleInWindow (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return component.getTopLevelComponent()->isOnDesktop();
}
} // namespace kelvra::gui
