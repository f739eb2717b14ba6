// JUCE's own switch for its X11 declarations: the clock flushes the windows it paints as JUCE's frame does.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "KV_RefreshClock.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <ctime>

#include <sys/timerfd.h>
#include <unistd.h>

namespace kelvra::gui
{
namespace
{
    constexpr std::int64_t nanosecondsPerSecond = 1000000000;
    constexpr std::int64_t intervalNanoseconds = RefreshClock::intervalMilliseconds * std::int64_t { 1000000 };
    /** One frame to flush what was asked for, one more for a paint JUCE refused while the window's last image
        was still on its way to the X server. */
    constexpr int framesPerRequest = 2;

    std::int64_t monotonicNanoseconds()
    {
        timespec now {};
        ::clock_gettime (CLOCK_MONOTONIC, &now);
        return static_cast<std::int64_t> (now.tv_sec) * nanosecondsPerSecond + now.tv_nsec;
    }

    /** The desktop's displays, whose refresh rate each JUCE window peer reads when it is made or configured.
        The desktop owns them as a mutable object and hands them out read-only. */
    juce::Array<juce::Displays::Display>& desktopDisplays()
    {
        return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()).displays;
    }

    /** JUCE hands X events on only when the connection's descriptor turns readable, but every round trip made
        outside that (a paint's check that its image arrived, a pointer query) reads whatever the server sent
        before its reply into Xlib's queue. An event read so waits for the next unrelated one: under a window
        manager, whose grab delays a click's second press, that press sat there until the double-click was
        over. What is already read is handed on at the end of each frame. */
    void dispatchEventsAlreadyRead()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        if (display == nullptr)
            return;

        auto queued = 0;
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            queued = juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
        }
        if (queued > 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (
                juce::X11Symbols::getInstance()->xConnectionNumber (display));
    }
} // namespace

/** Installed as a window's cached image, which JUCE never draws for a window on the desktop but tells of every
    repaint that reaches the window: the clock learns which windows have something to paint. */
class RefreshClock::RepaintWatch final : public juce::CachedComponentImage,
                                         private juce::ComponentListener,
                                         private juce::MouseListener
{
public:
    RepaintWatch (RefreshClock& clockToTell, juce::Component& windowToWatch) : clock (clockToTell), window (&windowToWatch)
    {
        clock.watches.push_back (this);
        window->addComponentListener (this);
        window->addMouseListener (this, true);
        restingFrames = std::make_unique<juce::VBlankAttachment> (window, [this] { clock.restingFrame(); });
    }

    ~RepaintWatch() override { detach(); }

    juce::Component* getWindow() const { return window; }

    /** Only reached if the window becomes another component's child: it draws as it would without a watch. */
    void paint (juce::Graphics& g) override
    {
        if (window != nullptr)
            window->paintEntireComponent (g, false);
    }

    bool invalidateAll() override
    {
        asked();
        return true;
    }

    bool invalidate (const juce::Rectangle<int>&) override
    {
        asked();
        return true;
    }

    void releaseResources() override {}

    int framesToFlush = 0;

private:
    void asked()
    {
        if (window != nullptr)
            clock.repaintAsked (*this);
    }

    // Mapped: the X server's expose of the window follows, which only its peer hears.
    void componentBroughtToFront (juce::Component&) override { asked(); }
    // The window's lists are gone before its cached image: leave them while they still exist.
    void componentBeingDeleted (juce::Component&) override { detach(); }
    void mouseDown (const juce::MouseEvent&) override { clock.inputArrived(); }
    void mouseUp (const juce::MouseEvent&) override { clock.inputArrived(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { clock.inputArrived(); }

    void detach()
    {
        if (window == nullptr)
            return;
        restingFrames.reset();
        window->removeMouseListener (this);
        window->removeComponentListener (this);
        window = nullptr;
        clock.forget (*this);
    }

    RefreshClock& clock;
    juce::Component* window;
    std::unique_ptr<juce::VBlankAttachment> restingFrames;

    JUCE_DECLARE_NON_COPYABLE (RepaintWatch)
};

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
                                                  // Late frames are not caught up: one frame shows the present.
                                                  if (::read (fd, &expirations, sizeof (expirations)) <= 0 || expirations == 0)
                                                      return;
                                                  if (const auto alive = clock.lock(); alive != nullptr)
                                                      (*alive)->frame();
                                              });
}

RefreshClock::~RefreshClock()
{
    if (pacing)
    {
        stopWatching();
        restoreJuceFrames();
    }
    stopTimer();
    liveness.reset();

    if (timerDescriptor >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (timerDescriptor);
        ::close (timerDescriptor);
    }
}

void RefreshClock::add (Client& client)
{
    if (contains (client))
        return;
    clients.push_back (&client);
    running = true;
    scheduleFrame();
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
    {
        running = false;
        scheduleFrame();
    }
}

bool RefreshClock::contains (const Client& client) const
{
    return std::find (clients.begin(), clients.end(), &client) != clients.end();
}

int RefreshClock::getNumClients() const
{
    return static_cast<int> (std::count_if (clients.begin(), clients.end(), [] (const Client* c) { return c != nullptr; }));
}

void RefreshClock::requestPacing (bool shouldPace)
{
    pacingRequests = std::max (0, pacingRequests + (shouldPace ? 1 : -1));
    const auto shouldBePacing = pacingRequests > 0 && timerDescriptor >= 0;
    if (shouldBePacing == pacing)
        return;

    pacing = shouldBePacing;
    if (pacing)
    {
        restJuceFrames();
        watchNewWindows();
    }
    else
    {
        stopWatching();
        restoreJuceFrames();
    }
    scheduleFrame();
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

void RefreshClock::frame()
{
    const auto now = monotonicNanoseconds();
    due = Due::nothing;
    lastFrameNanoseconds = now;

    // What the tick asks to repaint is flushed in this frame; what a paint asks for, in the next.
    inFrame = true;
    if (running && now >= nextTickNanoseconds())
    {
        lastTickNanoseconds = now;
        tickRepainted = false;
        tick();
        quietTicks = tickRepainted ? 0 : quietTicks + 1;
    }
    if (pacing)
    {
        framesToScan = std::max (0, framesToScan - 1);
        watchNewWindows();
        flushRepaints();
    }
    inFrame = false;

    scheduleFrame();
    // Last: the events may close the window, and with it this clock.
    dispatchEventsAlreadyRead();
}

bool RefreshClock::isResting() const
{
    return pacing && quietTicks >= quietTicksBeforeResting;
}

std::int64_t RefreshClock::nextTickNanoseconds() const
{
    return lastTickNanoseconds + (isResting() ? restingTickFrames : 1) * intervalNanoseconds;
}

void RefreshClock::scheduleFrame()
{
    if (timerDescriptor < 0)
    {
        // No descriptor, no pacing: a JUCE timer ticks the clients.
        if (running && ! isTimerRunning())
            startTimer (intervalMilliseconds);
        else if (! running)
            stopTimer();
        due = running ? Due::frame : Due::nothing;
        return;
    }

    const auto now = monotonicNanoseconds();
    const auto flushWanted = framesToScan > 0
        || std::any_of (watches.begin(), watches.end(), [] (const RepaintWatch* w) { return w->framesToFlush > 0; });

    auto wanted = Due::nothing;
    std::int64_t at = 0;
    if (running || flushWanted)
    {
        wanted = Due::frame;
        // At once after a quiet spell, otherwise one interval after the last frame; the clients' next tick may
        // come later than that while they rest.
        const auto nextFrame = std::max (now, lastFrameNanoseconds + intervalNanoseconds);
        at = flushWanted ? nextFrame : std::max (nextFrame, nextTickNanoseconds());
    }
    else if (pacing && watches.empty())
    {
        // No window watched yet, so no resting frame of JUCE's tells the clock of new ones: it looks itself, at
        // the full rate, since the first window's first paint waits for it.
        wanted = Due::look;
        at = std::max (now, lastFrameNanoseconds + intervalNanoseconds);
    }

    // A timer set for earlier than needed is kept: that frame finds nothing due and sets it again.
    if (wanted == due && (wanted == Due::nothing || dueNanoseconds <= at))
        return;

    due = wanted;
    dueNanoseconds = at;
    itimerspec when {};
    when.it_value.tv_sec = static_cast<time_t> (at / nanosecondsPerSecond);
    when.it_value.tv_nsec = static_cast<long> (at % nanosecondsPerSecond);
    ::timerfd_settime (timerDescriptor, due != Due::nothing ? TFD_TIMER_ABSTIME : 0, &when, nullptr);
}

void RefreshClock::repaintAsked (RepaintWatch& watch)
{
    watch.framesToFlush = framesPerRequest;
    if (ticking)
        tickRepainted = true;
    else if (! inFrame)
        scheduleFrame();
}

void RefreshClock::inputArrived()
{
    // Menus open on the press or the release, some through a posted message: two frames look for them. The
    // clients wake too: what the player does is followed at the full rate at once.
    framesToScan = framesPerRequest;
    quietTicks = 0;
    if (! inFrame)
        scheduleFrame();
}

void RefreshClock::restingFrame()
{
    // JUCE's resting frame painted what the clock did not know of: a window it has not seen yet, or the
    // desktop's displays were listed again with their own rates.
    watchNewWindows();
    restJuceFrames();
}

void RefreshClock::watchNewWindows()
{
    if (! pacing)
        return;

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->getCachedComponentImage() == nullptr)
            // Installing it repaints the window, which asks for the window's first frame.
            window->setCachedComponentImage (new RepaintWatch (*this, *window));
}

void RefreshClock::flushRepaints()
{
    // A paint may close a window and so drop its watch: the peers are listed first.
    peersToFlush.clear();
    for (auto* watch : watches)
    {
        if (watch->framesToFlush == 0)
            continue;
        --watch->framesToFlush;
        if (auto* peer = watch->getWindow()->getPeer())
            peersToFlush.push_back (peer);
    }

    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    for (auto* peer : peersToFlush)
    {
        if (! juce::ComponentPeer::isValidPeer (peer))
            continue;
        // As JUCE's frame: first take the server's word that the window's last image has arrived (JUCE paints
        // nothing while one is on its way).
        if (windowSystem != nullptr)
            windowSystem->processPendingPaintsForWindow (reinterpret_cast<::Window> (peer->getNativeHandle()));
        peer->performAnyPendingRepaintsNow();
    }

    // The images go to the server now, not with the next request that happens to flush the connection.
    if (windowSystem != nullptr && ! peersToFlush.empty())
        juce::X11Symbols::getInstance()->xFlush (windowSystem->getDisplay());
}

void RefreshClock::stopWatching()
{
    for (auto* watch : std::vector<RepaintWatch*> (watches))
        if (auto* window = watch->getWindow(); window != nullptr && window->getCachedComponentImage() == watch)
            window->setCachedComponentImage (nullptr);
    watches.clear();
}

void RefreshClock::forget (RepaintWatch& watch)
{
    watches.erase (std::remove (watches.begin(), watches.end(), &watch), watches.end());
}

void RefreshClock::restJuceFrames()
{
    if (! pacing)
        return;

    const std::optional<double> resting { static_cast<double> (restingFramesPerSecond) };
    auto& displays = desktopDisplays();
    displayRates.resize (static_cast<size_t> (displays.size()));
    for (int i = 0; i < displays.size(); ++i)
    {
        auto& rate = displays.getReference (i).verticalFrequencyHz;
        if (rate == resting)
            continue;
        displayRates[static_cast<size_t> (i)] = rate;
        rate = resting;
    }
}

void RefreshClock::restoreJuceFrames()
{
    const std::optional<double> resting { static_cast<double> (restingFramesPerSecond) };
    auto& displays = desktopDisplays();
    for (int i = 0; i < displays.size() && i < static_cast<int> (displayRates.size()); ++i)
        if (auto& rate = displays.getReference (i).verticalFrequencyHz; rate == resting)
            rate = displayRates[static_cast<size_t> (i)];
    displayRates.clear();
}

bool isVisibleInWindow (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return component.getTopLevelComponent()->isOnDesktop();
}
} // namespace kelvra::gui
