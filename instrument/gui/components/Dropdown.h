#pragma once

#include "Slider.h"

#include <gui/lookandfeel/Global.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace torvane::components
{
/** A control choosing one of a few values: one frame of a strip of value labels (Types 0 to 10) or the
    value as text (Types 11 to 14). A plain click steps to the next value, wrapping after the last (text
    Types never step); a drag turns it like a knob; a right-click or Ctrl-click opens the menu of all
    values, or steps while the menu is switched off. Alt-clicks and clicks during MIDI learn do nothing.
    Shows no value tip. */
class Dropdown : public Slider, public lookandfeel::TextBoxStyled
{
public:
    enum Type
    {
        VelocityDestination = 0,
        ReleaseVelocityDestination = 1,
        AftertouchDestination = 2,
        PressureDestination = 3,
        ArpMode = 4,
        ChorusMode = 5,
        DistortionType = 6,
        FilterFxMode = 7,
        PhaserPoles = 8,
        ReverbPreset = 9,
        TremoloShape = 10,
        Text = 11, // keeps the value box's size
        LargeText = 12, // 66 x 66
        ShortText = 13, // 50 wide
        EffectSelector = 14 // 66 x 66
    };

    static constexpr int numImageTypes = 11;
    static constexpr int hotAreaSize = 20;
    static constexpr int shortTextWidth = 50;
    static constexpr int largeTextSize = 66;
    static constexpr int modifierPollMilliseconds = 33;

    /** Opens value menus. The default shows JUCE's menu; tests put one in place that opens none. */
    struct MenuPresenter
    {
        virtual ~MenuPresenter() = default;
        /** Shows `menu` and calls `onResult` once with the chosen item ID, 0 when dismissed. */
        virtual void show (Dropdown& dropdown, juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                           std::function<void (int)> onResult) = 0;
    };

    /** Replaces how every dropdown's menu opens; null restores JUCE's menus. */
    static void setMenuPresenter (MenuPresenter* presenter);

    /** Runs a function on every tick; the dropdown forwards modifier changes with it while its menu is open. */
    struct ModifierPollTimer : juce::Timer
    {
        std::function<void()> function;
        void timerCallback() override
        {
            if (function)
                function();
        }
    };

    Dropdown (const juce::String& paramId, int dropdownType, Parameters& parameters);
    ~Dropdown() override;

    /** Opens the menu of all values asynchronously; other controls open it through this too. */
    void showPopupMenu();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;
    void updateAttachment() override;

    int getDropdownType() const noexcept { return dropdownType; }
    TextBoxStyle getTextBoxStyle() const override;
    juce::Rectangle<int> getHotArea() const noexcept { return hotArea; }
    bool isMenuOpen() const noexcept { return menuOpen; }

    /** The menu's values: the value of every item and the index of the current one. Empty when the range
        cannot be divided (0 wide, or no interval and no item count). */
    struct Items
    {
        double start = 0.0;
        double step = 0.0;
        int count = 0;
        int current = 0;
        double valueAt (int index) const { return start + index * step; }
    };
    Items getItems() const;
    /** The value a plain click steps to, or nothing when the range cannot be stepped. */
    std::optional<double> getNextValue() const;

    std::function<void (bool)> onPopupVisibleChanged = [] (bool) {};
    std::optional<int> numItems;
    bool menuEnabled = true;
    bool hotAreaOpensMenu = false;
    std::vector<int> disabledItems;
    ModifierPollTimer modifierPollTimer;
    /** The modifier keys as the poll reads them; replaceable so that tests press keys. */
    std::function<juce::ModifierKeys()> readModifiers = [] { return juce::ModifierKeys::getCurrentModifiersRealtime(); };

protected:
    /** Whether a click of this kind opens the menu rather than stepping. */
    bool clickOpensMenu (const juce::MouseEvent& e) const;
    /** A value chosen by a click or from the menu: one undo step and one user gesture. */
    void applyStep (double value);
    /** Whether the press moved the control: a drag that went on as a knob's. */
    bool wasDragged (const juce::MouseEvent& e) const;

    const int dropdownType;

private:
    void forwardModifierChanges();
    void menuClosed (int result, const Items& items);

    juce::Rectangle<int> hotArea;
    bool altAtMouseDown = false;
    double valueAtMouseDown = 0.0;
    int lastModifiers = 0;
    bool menuOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dropdown)
};

/** Drops a control's value tip: controls that show their value themselves have none. */
void clearValueTip (kelvra::gui::TooltipClient& client);

/** Makes the next parameter change a new undo step: for writes that open no gesture of the attachment. */
void startUndoStep (Parameters* parameters);

/** A labelled dropdown's widening: a margin for Types 4 and 13 and the text Types, at least 74 wide for
    Types 5 to 10. */
int labeledWidth (const Dropdown& control, int width);
} // namespace torvane::components
