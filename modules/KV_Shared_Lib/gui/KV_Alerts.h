#pragma once

#include <KV_Shared_Lib/utils/KV_TaskProgress.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace kelvra::gui
{
class GlobalLookAndFeel;

/** An alert laid over its owner component by an AlertManager, drawn by the manager's look and feel. Alerts
    are not modal in JUCE's sense: the manager's overlay keeps clicks away from what lies behind them. */
class AlertComponentBase : public juce::Component
{
public:
    AlertComponentBase (juce::String title, juce::String message);
    ~AlertComponentBase() override;

    /** Sends the first keyboard focus to the alert's default focus component. */
    struct Traverser : public juce::KeyboardFocusTraverser
    {
        juce::Component* getDefaultComponent (juce::Component* parent) override;
    };

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void paint (juce::Graphics& g) override;
    /** Escape hides the alert (its manager then deletes it); other keys go on to the parents. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** The component that takes the keyboard focus when the alert is shown; none in the base. */
    virtual juce::Component* getDefaultKeyboardFocusComponent();

    /** Draws and lays the alert out with the given look and feel (the manager's; not owned). */
    void setAlertLookAndFeel (GlobalLookAndFeel* newLookAndFeel);
    GlobalLookAndFeel* getAlertLookAndFeel() const noexcept { return alertLookAndFeel; }

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getMessage() const noexcept { return message; }

protected:
    GlobalLookAndFeel* alertLookAndFeel = nullptr;
    juce::String title;
    juce::String message;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertComponentBase)
};

/** A title and message over a centred row of buttons. A click calls the callback with the alert and the
    clicked button, then hides the alert, which deletes it: a callback keeps neither pointer. Each button's
    text and component name are the text it was given, so callers recognise the choice by name. */
class AlertWithButtons : public AlertComponentBase, private juce::Button::Listener
{
public:
    using Callback = std::function<void (AlertWithButtons*, juce::TextButton*)>;

    AlertWithButtons (juce::String title, juce::String message, Callback callback, juce::StringArray buttonTexts);
    ~AlertWithButtons() override;

    void resized() override;
    juce::Component* getDefaultKeyboardFocusComponent() override;

    int getNumButtons() const noexcept { return buttons.size(); }
    juce::TextButton* getButton (int index) const noexcept { return buttons[index]; }

protected:
    /** The row of buttons: cells of 17.5 % of the width centred as a group, each button inset by 2.5 % of the
        width on both sides, 15 % of the height tall, its top at 80 % of the height. */
    void layoutButtons();

    juce::OwnedArray<juce::TextButton> buttons;
    juce::StringArray buttonTexts;
    Callback callback;
    int defaultFocusIndex = 0;

private:
    void initialiseCallback();
    // A listener rather than onClick: the alert and the button are deleted during the call.
    void buttonClicked (juce::Button* button) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertWithButtons)
};

/** A button alert with a one-line text box under its message; the callback reads `textEditor` (cast the
    alert it is given to AlertWithTextbox). The box starts empty. */
class AlertWithTextbox : public AlertWithButtons
{
public:
    AlertWithTextbox (juce::String title, juce::String message, Callback callback, juce::StringArray buttonTexts);
    ~AlertWithTextbox() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::unique_ptr<juce::TextEditor> textEditor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertWithTextbox)
};

/** An alert with a progress bar bound to a value that the derived class owns. */
class AlertWithProgressBar : public AlertComponentBase
{
public:
    AlertWithProgressBar (juce::String title, juce::String message, double& progressValue);
    ~AlertWithProgressBar() override;

    void resized() override;

    juce::ProgressBar* getProgressBar() const noexcept { return progressBar.get(); }

protected:
    std::unique_ptr<juce::ProgressBar> progressBar;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertWithProgressBar)
};

/** A progress alert that runs a task on its own thread ("KV_AlertWithThread"). The task reports through the
    TaskProgress side (setProgress, shouldExit), so the headless library tasks run behind it unchanged; the
    alert's 100 ms timer copies the progress into the bar and, once the task has returned, calls the finished
    function and tells its listeners, on the message thread. */
class AlertWithThread : public AlertWithProgressBar, public juce::Thread, public kelvra::TaskProgress, private juce::Timer
{
public:
    using Task = std::function<void (AlertWithThread*)>;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void threadStarted (AlertWithThread*) {}
        virtual void threadFinished (AlertWithThread*) = 0;
    };

    static constexpr int defaultStopTimeoutMilliseconds = 3000;
    static constexpr int timerIntervalMilliseconds = 100;

    AlertWithThread (juce::String title, Task task, std::function<void()> onFinished);
    /** Asks a running task to exit and waits for it: a task still running after the stop timeout is waited
        for further (and logged), never killed, since killing leaves its locks and files in a broken state. */
    ~AlertWithThread() override;

    /** Tells the listeners threadStarted, starts the task's thread and the timer. Called by the manager. */
    void start();

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    // TaskProgress, for the task (any thread).
    bool shouldExit() const override { return threadShouldExit(); }
    void requestExit() override { signalThreadShouldExit(); }
    void setProgress (double proportion) override { taskProgress.store (proportion, std::memory_order_relaxed); }

    /** The progress the bar shows (message thread). */
    double getShownProgress() const noexcept { return progress; }

private:
    void run() override;
    void timerCallback() override;
    void stopTaskAndWait();

    Task task;
    std::function<void()> finished;
    juce::ListenerList<Listener> listeners;
    int stopTimeoutMilliseconds = defaultStopTimeoutMilliseconds;
    double progress = 0.0;
    std::atomic<double> taskProgress { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertWithThread)
};

/** Only the listener side of timed notifications: the manager can hear them, none is shown in this system. */
class NotificationAlert
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void notificationFadeStarted (NotificationAlert*) {}
        virtual void notificationFadeFinished (NotificationAlert*) = 0;
    };
};
} // namespace kelvra::gui
