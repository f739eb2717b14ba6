#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace kelvra::gui
{
/** The editor's one display clock: every view that follows the engine or another thread (the X-Mod overlays,
    the X-LFO scope, the X-ADSR dot, the keyboard, the value tip, the tempo display) refreshes from its tick,
    so the message thread wakes once a frame however many views are on screen, and nothing else wakes for it.

    While a window is on the desktop the tick rides on that window's frame callback (JUCE's window peer runs
    one at the display's rate for as long as the window exists, and flushes repaints right after it), at most
    once every `minimumFrameMilliseconds`: a second clock of our own would wake the message thread once more
    for every frame. Without a window the tick comes from a timer descriptor the message thread's event loop
    watches, which wakes that thread alone; where no descriptor can be had it falls back to a `juce::Timer`.
    Shared by every editor of the process through `juce::SharedResourcePointer`; it runs only while a client
    is registered. */
class RefreshClock : private juce::Timer, private juce::ComponentListener
{
public:
    static constexpr int intervalMilliseconds = 16;
    /** Frames closer than this to the last tick are skipped: about 60 ticks a second at most on any display. */
    static constexpr double minimumFrameMilliseconds = 14.0;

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
    /** Whether the ticks come from a window's frames (else from the clock's own timer). */
    bool isFollowingFrames() const { return frames != nullptr; }

    /** One tick, as the clock runs it. */
    void tick();

private:
    void timerCallback() override { timedTick(); }
    void timedTick();
    void start();
    void stop();
    void armTimer (bool shouldRun);
    /** Moves the tick onto the frames of the first window on the desktop, if there is one. */
    void followFrames();
    void stopFollowingFrames();
    void onFrame();
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    std::vector<Client*> clients;
    bool ticking = false;
    bool running = false;
    int timerDescriptor = -1;
    juce::Component* frameSource = nullptr;
    std::unique_ptr<juce::VBlankAttachment> frames;
    double lastTickMilliseconds = 0.0;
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
