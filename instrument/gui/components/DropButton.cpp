/*
 * Links a button to the menu of a child dropdown that stays invisible. A click asks the dropdown
 * for its menu, and the dropdown's callback reports opening and closing, which sets the toggle
 * state the film strip paints. The flag taken at mouse down tells a click that opens the menu from
 * one whose press closed it.
 */
#include "DropButton.h"

#include <gui/utils/Assets.h>

namespace torvane::components
{
juce::String DropButton::getImagePath (int type)
{
    return type == QComp ? "buttons/qcomp.png" : "";
}

DropButton::DropButton (juce::String id, int type, Parameters& parameters)
    : juce::ToggleButton (id),
      dropdown (id, Dropdown::Text, parameters),
      filmStrip (*this, utils::assets::getImage (getImagePath (type)), numFrames, false)
{
    setWantsKeyboardFocus (false);
    addChildComponent (dropdown);
    setSize (filmStrip.getFrameWidth(), filmStrip.getFrameHeight());

    onClick = [this] { buttonClicked(); };
    dropdown.onPopupVisibleChanged = [this] (bool visible) { menuVisibilityChanged (visible); };
}

DropButton::~DropButton()
{
    // The callback captures this button; the dropdown checks for an empty one before calling.
    dropdown.onPopupVisibleChanged = nullptr;
}

void DropButton::resized()
{
    // The menu opens under the button.
    dropdown.setBounds (getLocalBounds());
}

void DropButton::menuVisibilityChanged (bool visible)
{
    menuOpen = visible;
    // Left alone when a press on this button closed the menu: that click toggles on to off itself,
    // and clearing the state first would make it end up on.
    if (! menuOpenAtMouseDown)
        setToggleState (visible, juce::dontSendNotification);
}

void DropButton::mouseDown (const juce::MouseEvent& e)
{
    // A press while the menu is open is the one that closes it; the menu hears of it only later.
    menuOpenAtMouseDown = menuOpen;
    juce::ToggleButton::mouseDown (e);
}

void DropButton::buttonClicked()
{
    if (! menuOpenAtMouseDown)
    {
        dropdown.showPopupMenu();
        return;
    }

    menuOpenAtMouseDown = false;
}

void DropButton::paintButton (juce::Graphics& g, bool, bool)
{
    filmStrip.paint (g);
}
} // namespace torvane::components
