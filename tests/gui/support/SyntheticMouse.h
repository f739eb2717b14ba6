#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane::test
{
/** A window on the (virtual) desktop holding the components under test, and a mouse that plays events
    into its peer the way the windowing system does: JUCE finds the component under the pointer, counts
    multiple clicks from the event times, and calls every mouse listener. Keyboard modifiers travel in
    juce::ModifierKeys::currentModifiers, as they do when a real key is held. */
class SyntheticMouse
{
public:
    static constexpr int doubleClickGapMilliseconds = 100;
    static constexpr int separateClickGapMilliseconds = 1000;

    explicit SyntheticMouse (juce::Component& window) : target (window)
    {
        if (! target.isOnDesktop())
            target.addToDesktop (0);
        target.setVisible (true);
        time = juce::Time::currentTimeMillis();
    }

    ~SyntheticMouse()
    {
        setKeys ({});
        if (target.isOnDesktop())
            target.removeFromDesktop();
    }

    /** Holds keyboard modifiers (Shift, Alt, ...) for the following events. */
    void setKeys (juce::ModifierKeys keys)
    {
        juce::ModifierKeys::currentModifiers = keys.withoutMouseButtons();
        held = keys.withoutMouseButtons();
    }

    /** A point of `component` in the window's coordinates. */
    juce::Point<float> at (juce::Component& component, juce::Point<int> local) const
    {
        return target.getLocalPoint (&component, local).toFloat();
    }
    juce::Point<float> centreOf (juce::Component& component) const
    {
        return at (component, component.getLocalBounds().getCentre());
    }

    void press (juce::Point<float> position, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        send (position, held.withFlags (button));
    }
    void drag (juce::Point<float> position, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        send (position, held.withFlags (button));
    }
    void release (juce::Point<float> position) { send (position, held); }

    void click (juce::Point<float> position)
    {
        press (position);
        release (position);
    }

    /** Two clicks close together: the second release also brings the double-click. */
    void doubleClick (juce::Point<float> position)
    {
        click (position);
        time += doubleClickGapMilliseconds;
        click (position);
    }

    /** A press, a vertical drag in steps, and the release. */
    void dragVertically (juce::Point<float> from, float distance, int steps = 4)
    {
        press (from);
        for (int i = 1; i <= steps; ++i)
            drag (from.translated (0.0f, distance * (float) i / (float) steps));
        release (from.translated (0.0f, distance));
    }

    void wheel (juce::Point<float> position, float deltaY)
    {
        juce::MouseWheelDetails details;
        details.deltaX = 0.0f;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        nextEvent();
        peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, time, details);
    }

    /** Lets the next click start afresh rather than count as a second click. */
    void pause() { time += separateClickGapMilliseconds; }

private:
    juce::ComponentPeer& peer() const { return *target.getPeer(); }

    void nextEvent() { time += 1; }

    void send (juce::Point<float> position, juce::ModifierKeys mods)
    {
        nextEvent();
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& target;
    juce::ModifierKeys held;
    juce::int64 time = 0;
};
} // namespace torvane::test
