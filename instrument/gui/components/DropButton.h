#pragma once

#include "Dropdown.h"
#include "FilmStrip.h"

#include <gui/helpers/GlobalPosition.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane
{
class Parameters;
}

namespace torvane::components
{
/** A toggle-styled image button that opens the value menu of a hidden dropdown on its parameter and shows
    its on frame while that menu is open. The click that closes the menu does not open it again. */
class DropButton : public juce::ToggleButton, public helpers::GlobalPosition<DropButton>
{
public:
    enum Type
    {
        QComp = 0
    };

    static constexpr int numTypes = 1;
    /** Off and on. */
    static constexpr int numFrames = 2;

    static juce::String getImagePath (int type);

    DropButton (juce::String id, int type, Parameters& parameters);
    ~DropButton() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void resized() override;

    bool isMenuOpen() const noexcept { return menuOpen; }

    Dropdown dropdown;
    FilmStrip filmStrip;

protected:
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    void menuVisibilityChanged (bool visible);
    void buttonClicked();

    bool menuOpen = false;
    bool menuOpenAtMouseDown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropButton)
};
} // namespace torvane::components
