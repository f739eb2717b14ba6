#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace kelvra::gui
{
/** The editor's one display clock: every view that follows the engine or another thread (the X-Mod overlays,
    the X-LFO scope, the X-ADSR dot, the keyboard, the value tip, the tempo display) refreshes from its tick,
    so the message thread wakes once a frame however many views are on screen, and nothing else wakes for it.

    The tick comes from a timer descriptor the message thread's event loop watches, which wakes that thread
    alone; where no descriptor can be had it falls back to a `juce::Timer`. Shared by every editor of the
    process through `juce::SharedResourcePointer`; it runs only while a client is registered. */
class RefreshClock : private juce::Timer
{
public:
    static constexpr int intervalMilliseconds = 16;

    class Client
    {
    public:
        virtual ~Client() = default;
        /** Message thread, once a tick: read what changed and repaint only that. */
        virtual void refresh() = 0;
    };

    RefreshClock();
    ~RefreshClock() override;

    /** Adding a client twice keeps one entry. */
    void add (Client& client);
    void remove (Client& client);
    bool contains (const Client& client) const;
    int getNumClients() const;
    bool isRunning() const { return running; }

    /** One tick, as the clock runs it. */
    void tick();

private:
    void timerCallback() override { tick(); }
    void start();
    void stop();

    std::vector<Client*> clients;
    bool ticking = false;
    bool running = false;
    int timerDescriptor = -1;
    /** The event loop may already hold a copy of the descriptor's callback when the clock goes. */
    std::shared_ptr<RefreshClock*> liveness;

    JUCE_DECLARE_NON_COPYABLE (RefreshClock)
};

/** Whether `component` and every parent up to its window are visible and the window is on the desktop: what a
    tick asks before it reads and repaints. Unlike `juce::Component::isShowing` it asks the window system
    nothing (on X11 that asks the server whether the window is minimised, a round trip per call). */
bool isVisibleInWindow (const juce::Component& component);

/** A client's registration with the shared clock: on while `setActive (true)`, off when destroyed. */
class RefreshClockRegistration
{
public:
    explicit RefreshClockRegistration (RefreshClock::Client& clientToUse) : client (clientToUse) {}
    ~RefreshClockRegistration() { setActive (false); }

    void setActive (bool shouldBeActive)
    {
        if (shouldBeActive == active)
            return;
        active = shouldBeActive;
        if (active)
            clock->add (client);
        else
            clock->remove (client);
    }

    bool isActive() const noexcept { return active; }
    RefreshClock& getClock() { return *clock; }

private:
    RefreshClock::Client& client;
    juce::SharedResourcePointer<RefreshClock> clock;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE (RefreshClockRegistration)
};
} // namespace kelvra::gui
