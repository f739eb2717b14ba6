#include "FxSelector.h"

namespace torvane::components
{
namespace
{
    // The name sits a little below the icon's top, on the icon's text line.
    constexpr int nameDrop = 2;
} // namespace

FxSelector::FxSelector (juce::String paramId, Parameters& parameters)
    : menuButton (paramId + menuButtonSuffix, Button::Menu),
      dropdown (paramId, Dropdown::EffectSelector, parameters)
{
    setSize (dropdown.getWidth() + menuButton.getWidth(), menuButton.getHeight());

    // The selector takes every press itself.
    menuButton.setInterceptsMouseClicks (false, false);
    dropdown.setInterceptsMouseClicks (false, false);

    // A text box at the left draws the name left-aligned and vertically centred over the whole dropdown.
    dropdown.setTextBoxStyle (juce::Slider::TextBoxLeft, ! dropdown.isTextBoxEditable(), 0, 0);

    dropdown.onPopupVisibleChanged = [this] (bool open)
    {
        menuOpen = open;
        menuButton.setState (open ? juce::Button::buttonDown : juce::Button::buttonNormal);
    };

    addAndMakeVisible (menuButton);
    addAndMakeVisible (dropdown);
}

FxSelector::~FxSelector()
{
    dropdown.onPopupVisibleChanged = [] (bool) {};
}

void FxSelector::mouseDown (const juce::MouseEvent&)
{
    if (menuButton.isVisible() && ! menuOpen)
        dropdown.showPopupMenu();
}

void FxSelector::resized()
{
    const auto iconWidth = menuButton.isVisible() ? menuButton.getWidth() : 0;
    menuButton.setBounds (0, 0, menuButton.getWidth(), menuButton.getHeight());
    dropdown.setBounds (iconWidth, nameDrop, juce::jmax (getWidth() - iconWidth, 0), menuButton.getHeight());
}
} // namespace torvane::components
