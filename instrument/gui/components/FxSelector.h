#pragma once

#include "Button.h"
#include "Dropdown.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane::components
{
/** The effect choice of an effect panel: a menu icon and the effect's name. Any press on it opens the
    menu of effects, unless the menu is open already. Without a slot parameter (delay, reverb) it only
    shows a name: no icon, no clicks. */
class FxSelector : public juce::Component
{
public:
    /** Appended to the slot parameter ID to name the menu icon. */
    inline static const juce::String menuButtonSuffix { "FxSelector" };

    FxSelector (juce::String paramId, Parameters& parameters);
    ~FxSelector() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void resized() override;

    bool isMenuOpen() const noexcept { return menuOpen; }

    Button menuButton;
    Dropdown dropdown;

private:
    bool menuOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxSelector)
};
} // namespace torvane::components
