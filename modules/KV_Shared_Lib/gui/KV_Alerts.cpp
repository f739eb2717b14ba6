/*
 * Builds the alerts on one pattern: a base that paints title and message through the manager's
 * look and feel, and derived kinds that add buttons, a text box or a progress bar and place them
 * in fractions of the alert's size. An alert closes by hiding itself, on Escape or after a
 * button's callback, and its manager answers by deleting it within that call. The task alert
 * instead polls its thread from a message-thread timer and reports the end to its finished
 * function, then to its listeners.
 */
#include <KV_Shared_Lib/gui/KV_Alerts.h>
#include <KV_Shared_Lib/gui/KV_GlobalLookAndFeel.h>

namespace kelvra::gui
{
namespace
{
    constexpr float buttonCellWidth = 0.175f;
    constexpr float buttonMargin = 0.025f;
    constexpr float buttonTop = 0.8f;
    constexpr float buttonHeight = 0.15f;
    constexpr float boxLeft = 0.2f;
    constexpr float boxWidth = 0.6f;
    // Subtracted from the full height to get the box's own height, whatever its top: an alert 200
    // high gives 200 - 170 = 30.
    constexpr float boxBottomGap = 0.85f;
    constexpr float textBoxTop = 0.55f;
    constexpr float progressBarTop = 0.6f;
    constexpr float textBoxFontScale = 0.5f;

    /** The box under the message that a text box or a progress bar takes. */
    juce::Rectangle<int> boxUnderMessage (int width, int height, float top)
    {
        // The limits keep the box within the alert's width despite rounding. At 400 x 200 with a
        // top of 0.55 this gives x = 80, y = 110, width 240, height 30.
        const auto x = juce::jmin (width, juce::roundToInt (static_cast<float> (width) * boxLeft));
        return { x, juce::roundToInt (static_cast<float> (height) * top),
                 juce::jmin (width - x, juce::roundToInt (static_cast<float> (width) * boxWidth)),
                 height - juce::jmin (height, juce::roundToInt (static_cast<float> (height) * boxBottomGap)) };
    }
} // namespace

//==============================================================================
AlertComponentBase::AlertComponentBase (juce::String titleText, juce::String messageText)
    : title (std::move (titleText)),
      message (std::move (messageText))
{
}

AlertComponentBase::~AlertComponentBase() = default;

juce::Component* AlertComponentBase::Traverser::getDefaultComponent (juce::Component* parent)
{
    if (auto* alert = dynamic_cast<AlertComponentBase*> (parent))
        return alert->getDefaultKeyboardFocusComponent();

    return nullptr;
}

std::unique_ptr<juce::ComponentTraverser> AlertComponentBase::createKeyboardFocusTraverser()
{
    return std::make_unique<Traverser>();
}

void AlertComponentBase::paint (juce::Graphics& g)
{
    if (alertLookAndFeel != nullptr)
        alertLookAndFeel->drawAlertComponentBase (g, getLocalBounds(), title, message, {}, {});
}

bool AlertComponentBase::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        // With a manager listening, this alert is gone when the call returns, so only a constant
        // follows.
        setVisible (false);
        return true;
    }

    return false;
}

juce::Component* AlertComponentBase::getDefaultKeyboardFocusComponent()
{
    return nullptr;
}

void AlertComponentBase::setAlertLookAndFeel (GlobalLookAndFeel* newLookAndFeel)
{
    // Kept twice: the typed pointer is for the alert drawing calls in paint, JUCE's own setting is
    // for the child components.
    alertLookAndFeel = newLookAndFeel;
    setLookAndFeel (newLookAndFeel);
}

//==============================================================================
AlertWithButtons::AlertWithButtons (juce::String titleText, juce::String messageText, Callback onChoice, juce::StringArray texts)
    : AlertComponentBase (std::move (titleText), std::move (messageText)),
      buttonTexts (std::move (texts)),
      callback (std::move (onChoice))
{
    for (const auto& text : buttonTexts)
    {
        auto* button = buttons.add (new juce::TextButton());
        addAndMakeVisible (button);
        button->setButtonText (text);
        button->setName (text);
    }

    initialiseCallback();
}

AlertWithButtons::~AlertWithButtons() = default;

void AlertWithButtons::initialiseCallback()
{
    for (auto* button : buttons)
        button->addListener (this);
}

void AlertWithButtons::buttonClicked (juce::Button* button)
{
    // The cast holds because initialiseCallback registers this listener with the TextButtons in
    // `buttons` alone. Without a callback a click just closes the alert.
    if (callback)
        callback (this, static_cast<juce::TextButton*> (button));

    // Hiding makes the manager delete this alert and its buttons: touch nothing afterwards.
    setVisible (false);
}

void AlertWithButtons::resized()
{
    layoutButtons();
}

void AlertWithButtons::layoutButtons()
{
    const auto n = buttons.size();

    if (n == 0)
        return;

    const auto width = getWidth();
    const auto height = getHeight();
    const auto w = static_cast<float> (width);
    // Centres the group: at width 400 two cells of 70 start at 200 - 70 = 130. With a margin of 10
    // the buttons are 50 wide, at x = 140 and x = 210.
    auto cellX = juce::jmin (width, juce::roundToInt (w * (0.5f - static_cast<float> (n) * buttonCellWidth * 0.5f)));
    auto room = width - cellX;
    const auto top = juce::roundToInt (static_cast<float> (height) * buttonTop);
    const auto margin = juce::roundToInt (w * buttonMargin);

    for (auto* button : buttons)
    {
        button->setBounds (cellX + margin, top, juce::jmax (0, static_cast<int> (w * buttonCellWidth) - 2 * margin),
                           juce::jmax (0, static_cast<int> (static_cast<float> (height) * buttonHeight)));
        // `room` is the width left of the alert's right edge, so cellX cannot advance past that
        // edge through rounding.
        const auto cell = juce::jmin (room, juce::roundToInt (w * buttonCellWidth));
        cellX += cell;
        room -= cell;
    }
}

juce::Component* AlertWithButtons::getDefaultKeyboardFocusComponent()
{
    // An alert without buttons, or an index outside the row, has no default focus component.
    return juce::isPositiveAndBelow (defaultFocusIndex, buttons.size()) ? buttons[defaultFocusIndex] : nullptr;
}

//==============================================================================
AlertWithTextbox::AlertWithTextbox (juce::String titleText, juce::String messageText, Callback onChoice, juce::StringArray texts)
    : AlertWithButtons (std::move (titleText), std::move (messageText), std::move (onChoice), std::move (texts)),
      textEditor (std::make_unique<juce::TextEditor>())
{
    addAndMakeVisible (*textEditor);
    textEditor->setJustification (juce::Justification::verticallyCentred);
}

AlertWithTextbox::~AlertWithTextbox() = default;

void AlertWithTextbox::paint (juce::Graphics& g)
{
    if (alertLookAndFeel != nullptr)
        alertLookAndFeel->drawAlertWithTextbox (g, getLocalBounds(), title, message, {}, {});
}

void AlertWithTextbox::resized()
{
    textEditor->setBounds (boxUnderMessage (getWidth(), getHeight(), textBoxTop));

    juce::Font font;
    font.setTypefaceName ("Sintony");
    // The text follows the box: a box 30 high gets a font height of 15.
    font.setHeight (static_cast<float> (textEditor->getHeight()) * textBoxFontScale);
    textEditor->applyFontToAllText (font);

    // This override replaces the button alert's resized, so the button row has to be laid out here
    // as well.
    layoutButtons();
}

//==============================================================================
AlertWithProgressBar::AlertWithProgressBar (juce::String titleText, juce::String messageText, double& progressValue)
    : AlertComponentBase (std::move (titleText), std::move (messageText)),
      progressBar (std::make_unique<juce::ProgressBar> (progressValue))
{
    addAndMakeVisible (*progressBar);
}

AlertWithProgressBar::~AlertWithProgressBar() = default;

void AlertWithProgressBar::resized()
{
    progressBar->setBounds (boxUnderMessage (getWidth(), getHeight(), progressBarTop));
}

//==============================================================================
AlertWithThread::AlertWithThread (juce::String titleText, Task taskToRun, std::function<void()> onFinished)
    : AlertWithProgressBar (std::move (titleText), {}, progress),
      juce::Thread ("KV_AlertWithThread"),
      task (std::move (taskToRun)),
      finished (std::move (onFinished))
{
}

AlertWithThread::~AlertWithThread()
{
    // The task works on this object, so its thread must have ended before the members it uses are
    // destroyed.
    stopTimer();
    stopTaskAndWait();
}

void AlertWithThread::start()
{
    // Listeners hear of the start before the task can run. The thread starts ahead of the timer
    // because timerCallback takes a stopped thread for a finished task.
    listeners.call ([this] (Listener& l) { l.threadStarted (this); });
    startThread();
    startTimer (timerIntervalMilliseconds);
}

void AlertWithThread::run()
{
    if (task)
        task (this);
}

void AlertWithThread::timerCallback()
{
    // Relaxed order is enough because only this one number crosses threads. The bar reads the
    // plain `progress`, which is written here on the message thread.
    progress = taskProgress.load (std::memory_order_relaxed);

    if (isThreadRunning())
        return;

    // Stopped before the callbacks, so that the end is reported once even if they run for long or
    // open a message loop.
    stopTimer();
    stopTaskAndWait();

    // onFinished or a listener may delete this alert (the manager deletes it in threadFinished): the callback
    // runs from a local copy, and the checker stops everything after it once this is gone.
    const juce::Component::BailOutChecker checker (this);

    if (auto onFinished = std::move (finished))
    {
        onFinished();

        if (checker.shouldBailOut())
            return;
    }

    listeners.callChecked (checker, [this] (Listener& l) { l.threadFinished (this); });
}

void AlertWithThread::stopTaskAndWait()
{
    if (! isThreadRunning())
        return;

    // The task sees this through shouldExit and has to return by itself. The first wait is limited
    // only so that a slow task gets logged; the second has no limit and blocks the calling thread.
    signalThreadShouldExit();

    if (! waitForThreadToExit (stopTimeoutMilliseconds))
    {
        juce::Logger::writeToLog ("The task of alert \"" + title + "\" ignores its stop request; waiting for it to end");
        waitForThreadToExit (-1);
    }
}
} // namespace kelvra::gui
