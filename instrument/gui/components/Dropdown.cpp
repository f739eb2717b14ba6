/*
 * Builds a stepping and menu control on top of the knob class. A press is recorded in mouseDown
 * and judged in mouseUp, which opens the menu, steps with getNextValue or leaves a drag's result
 * alone. Steps and menu choices both end in applyStep, which opens an undo step before writing.
 * showPopupMenu builds the menu from getItems and hands it to an exchangeable presenter;
 * menuClosed turns the result back into a value with those same items. While the menu is open, a
 * timer passes modifier key changes to the parent.
 */
#include "Dropdown.h"

#include "Labeled.h"

#include <constants/SkinCatalogue.h>
#include <gui/utils/Assets.h>
#include <parameters/Parameters.h>

#include <algorithm>
#include <cmath>

namespace torvane::components
{
namespace
{
    // Indexed by Type, so the order must match enum values 0 to 10.
    constexpr const char* valueStripPaths[Dropdown::numImageTypes] = {
        "dropdowns/mod-vel-dest.png",
        "dropdowns/mod-rel-vel-dest.png",
        "dropdowns/mod-aft-dest.png",
        "dropdowns/mod-press-dest.png",
        "dropdowns/mode.png",
        "dropdowns/chorus-mode.png",
        "dropdowns/distortion-type.png",
        "dropdowns/filter-mode.png",
        "dropdowns/phaser-poles.png",
        "dropdowns/reverb-preset.png",
        "dropdowns/tremolo-shape.png",
    };

    bool isTextType (int type)
    {
        return type >= Dropdown::Text && type <= Dropdown::EffectSelector;
    }

    struct JucePresenter final : Dropdown::MenuPresenter
    {
        void show (Dropdown&, juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                   std::function<void (int)> onResult) override
        {
            menu.showMenuAsync (options, std::move (onResult));
        }
    };

    JucePresenter jucePresenter;
    // One presenter serves all dropdowns. It is not owned here, so a replacement must live until
    // it is swapped out again.
    Dropdown::MenuPresenter* currentPresenter = &jucePresenter;

    constexpr int labeledMargin = 8;
    constexpr int labeledMinimumWidth = 74;
} // namespace

void Dropdown::setMenuPresenter (MenuPresenter* presenter)
{
    currentPresenter = presenter != nullptr ? presenter : &jucePresenter;
}

Dropdown::Dropdown (const juce::String& id, int typeToUse, Parameters& parametersToUse)
    : Slider (id, isTextType (typeToUse) ? Slider::ValueBox : Slider::BlackLeft, parametersToUse),
      dropdownType (typeToUse)
{
    modifierPollTimer.function = [this] { forwardModifierChanges(); };

    // The knob bound itself while it was being built; the tip goes now that this is a dropdown.
    clearValueTip (*this);

    if (juce::isPositiveAndBelow (dropdownType, numImageTypes))
    {
        const juce::String path (valueStripPaths[dropdownType]);
        const auto* entry = constants::skin::find (path);
        // A strip without a catalogue entry counts as one frame, so the whole image is shown.
        filmStrip.setImage (utils::assets::getImage (path), entry != nullptr ? entry->getNumStates() : 1, false);
    }

    if (filmStrip.hasImage())
        setSize (filmStrip.getFrameWidth(), filmStrip.getFrameHeight());
    else if (dropdownType == ShortText)
        setSize (shortTextWidth, getHeight());
    else if (dropdownType == LargeText || dropdownType == EffectSelector)
        setSize (largeTextSize, largeTextSize);

    valueBox = Slider::getType() == Slider::ValueBox;
    setTextBoxIsEditable (valueBox);

    // The text box was made while this was still a plain knob: the look and feel styles it by Type.
    lookAndFeelChanged();
    // Type Text gets no setSize above, so this call is what gives it a hot area.
    resized();
}

Dropdown::~Dropdown()
{
    // The timer's function captures this dropdown, so it stops before any member goes.
    modifierPollTimer.stopTimer();
}

void Dropdown::updateAttachment()
{
    Slider::updateAttachment();
    // Clearing comes after the base call, so a tip set while binding does not survive.
    clearValueTip (*this);
}

void startUndoStep (Parameters* parameters)
{
    // Without a model, a state or an undo manager there is no transaction to open, and the write
    // goes on without one.
    if (parameters != nullptr && parameters->mainState != nullptr && parameters->mainState->undoManager != nullptr)
        parameters->mainState->undoManager->beginNewTransaction();
}

void clearValueTip (kelvra::gui::TooltipClient& client)
{
    client.tipParameter = nullptr;
    client.tipTree = {};
    client.tipProperty = {};
}

//======================================================================================================
lookandfeel::TextBoxStyled::TextBoxStyle Dropdown::getTextBoxStyle() const
{
    switch (dropdownType)
    {
        case EffectSelector: return TextBoxStyle::title;
        case LargeText: return TextBoxStyle::accent;
        case ShortText: return TextBoxStyle::shortNames;
        default: return TextBoxStyle::plain;
    }
}

void Dropdown::resized()
{
    Slider::resized();

    // A square in the top right corner, cut down to fit small controls: at 50 x 16 it is x 30, y
    // 0, 20 wide and 16 high.
    const auto size = juce::jmin (getWidth(), hotAreaSize);
    hotArea = { getWidth() - size, 0, size, juce::jmin (getHeight(), hotAreaSize) };
}

void Dropdown::mouseDown (const juce::MouseEvent& e)
{
    // Alt is kept from the press, so letting go of the key before the mouse button does not turn
    // the gesture into a step. The value is read before the base class sees the press, as the
    // reference for wasDragged.
    altAtMouseDown = e.mods.isAltDown();
    valueAtMouseDown = getValue();
    Slider::mouseDown (e);
}

bool Dropdown::clickOpensMenu (const juce::MouseEvent& e) const
{
    if (! menuEnabled)
        return false;

    if (e.mods.isRightButtonDown() || e.mods.isCommandDown())
        return true;

    // Tests where the press began, not where the button was released.
    return hotAreaOpensMenu && hotArea.contains (e.getMouseDownPosition());
}

void Dropdown::mouseUp (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    if (! isLearning() && ! altAtMouseDown)
    {
        if (clickOpensMenu (e))
            showPopupMenu();
        else
        {
            if (! valueBox && ! wasDragged (e))
                if (const auto next = getNextValue())
                    applyStep (*next);
        }
    }

    // Runs on each release of an enabled control, also after a step or a menu, because mouseDown
    // passed the press to the base class too.
    Slider::mouseUp (e);
}

bool Dropdown::wasDragged (const juce::MouseEvent& e) const
{
    // A drag has moved the value already, as on a knob; a small one may have moved it too.
    return e.source.hasMovedSignificantlySincePressed() || getValue() != valueAtMouseDown;
}

std::optional<double> Dropdown::getNextValue() const
{
    const auto min = getMinimum();
    const auto range = getMaximum() - min;
    const auto steps = numItems.has_value() ? juce::jmax (*numItems, 2) - 1 : juce::roundToInt (range);
    if (range <= 0.0 || steps < 1 || (! numItems.has_value() && getInterval() <= 0.0))
        return std::nullopt;

    // Adds one to the current index and wraps. With 3 items over 0 to 1 there are 2 steps: 0.5 is
    // index 1 and goes to 2, value 1.0; from there 3 % 3 gives 0, the minimum.
    const auto index = (juce::roundToInt ((getValue() - min) * steps / range) + 1) % (steps + 1);
    return min + index * range / steps;
}

void Dropdown::applyStep (double value)
{
    // The attachment writes the value later, outside a gesture of its own: open the undo step now.
    startUndoStep (parameters);
    applyUserStepValue (value);
}

//======================================================================================================
Dropdown::Items Dropdown::getItems() const
{
    Items items;
    const auto min = getMinimum();
    const auto range = getMaximum() - min;
    if (range <= 0.0)
        return items;

    int last = 0;
    if (numItems.has_value())
    {
        // Five items over 0 to 1 give a step of 0.25 and a last index of 4, so value 0.5 is item
        // 2. The lower bound of 2 keeps a single item from dividing by zero.
        items.step = range / (juce::jmax (*numItems, 2) - 1);
        last = *numItems - 1;
    }
    else
    {
        items.step = getInterval();
        if (items.step <= 0.0)
            return items;
        last = juce::roundToInt (range / items.step);
    }

    // An item count of 0 ends here with `count` still 0, which showPopupMenu takes as nothing to
    // show.
    if (last < 0)
        return items;

    items.start = min;
    items.count = last + 1;
    items.current = juce::jlimit (0, last, juce::roundToInt ((getValue() - min) / items.step));
    return items;
}

void Dropdown::showPopupMenu()
{
    const auto items = getItems();
    if (items.count == 0)
        return;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    for (int i = 0; i < items.count; ++i)
    {
        const auto disabled = std::find (disabledItems.begin(), disabledItems.end(), i) != disabledItems.end();
        // Item IDs are the index plus one, because 0 is the result of a dismissed menu.
        menu.addItem (i + 1, getTextFromValue (items.valueAt (i)), ! disabled, i == items.current);
    }

    // The open state, its callback and the timer all come before the presenter runs, so even one
    // that answers at once has its close handled after the opening.
    menuOpen = true;
    if (onPopupVisibleChanged)
        onPopupVisibleChanged (true);

    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withInitiallySelectedItem (items.current + 1);
    // The starting point for the poll: keys already held when the menu opens are not forwarded as
    // a change.
    lastModifiers = readModifiers().withoutMouseButtons().getRawFlags();
    modifierPollTimer.startTimer (modifierPollMilliseconds);

    // The result can arrive after this dropdown is deleted, hence the safe pointer. The items are
    // captured by value, so the chosen ID is read against the list that was shown, even if the
    // range has changed since.
    juce::Component::SafePointer<Dropdown> safeThis (this);
    currentPresenter->show (*this, std::move (menu), options,
                            [safeThis, items] (int result)
                            {
                                if (auto* dropdown = safeThis.getComponent())
                                    dropdown->menuClosed (result, items);
                            });
}

void Dropdown::menuClosed (int result, const Items& items)
{
    // Listeners hear of the closing before the value is written, and also when the menu was
    // dismissed.
    modifierPollTimer.stopTimer();
    menuOpen = false;
    if (onPopupVisibleChanged)
        onPopupVisibleChanged (false);

    // Undoes the ID offset: result 3 is the item at index 2.
    if (result != 0)
        applyStep (items.valueAt (result - 1));
}

void Dropdown::forwardModifierChanges()
{
    // Mouse buttons are masked out, so pressing one is not taken for a key change.
    const auto flags = readModifiers().withoutMouseButtons().getRawFlags();
    if (flags == lastModifiers)
        return;

    lastModifiers = flags;
    if (auto* parent = getParentComponent())
        parent->modifierKeysChanged (juce::ModifierKeys (flags));
}

//======================================================================================================
int labeledWidth (const Dropdown& control, int width)
{
    // The cast selects the Slider overload; without it this function would call itself endlessly.
    auto widened = labeledWidth (static_cast<const Slider&> (control), width);
    const auto type = control.getDropdownType();
    if (type == Dropdown::ArpMode || type == Dropdown::ShortText)
        widened = width + labeledMargin;
    // For these Types the minimum applies after the base widening: a result of 60 becomes 74,
    // while 90 stays.
    if (type >= Dropdown::ChorusMode && type <= Dropdown::TremoloShape)
        widened = juce::jmax (widened, labeledMinimumWidth);
    return widened;
}
} // namespace torvane::components
