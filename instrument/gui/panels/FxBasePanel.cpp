/*
 * Runs the frame that the effect panels share and enforces its two rules, the lock and the
 * separation of the two slots. The lock overlay reports each lock change to the virtual
 * onLockChange(), which passes it on to the parameters. In an assignable slot, listeners on both
 * slot parameters lead to onSlotParameterChanged(), which either swaps this panel's effect or
 * reacts to the other slot's choice. A derived panel with effect bodies has to call
 * deliverSlotValues() itself once they exist.
 */
#include "FxBasePanel.h"

#include <constants/Colours.h>
#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <gui/lookandfeel/Fonts.h>
#include <parameters/Parameters.h>

#include <cmath>

namespace torvane::panels
{
namespace
{
    // JUCE does not allow an Identifier made from an empty string, so an absent id becomes the
    // null Identifier, for which isValid() is false.
    juce::Identifier identifierOrNull (const juce::String& id)
    {
        return id.isEmpty() ? juce::Identifier() : juce::Identifier (id);
    }
} // namespace

// In the initialiser list `parameters` is the member, not the argument. It is declared first, so
// it is bound before the switches and the selector use it.
FxBasePanel::FxBasePanel (Parameters& parametersToUse, InstanceSettings& instanceSettings, const juce::Identifier& lockProperty,
                          const juce::String& enableAId, const juce::String& enableBId, const juce::String& slotId)
    : parameters (parametersToUse),
      slotParamId (identifierOrNull (slotId)),
      enableAParamId (identifierOrNull (enableAId)),
      enableBParamId (identifierOrNull (enableBId)),
      enableAButton (enableAId, components::ToggleButton::SmallLayerA, parameters, 1),
      enableBButton (enableBId, components::ToggleButton::SmallLayerB, parameters, 1),
      fxSelector (slotId, parameters),
      lockButton (lockProperty, components::ToggleButton::LockSquare, instanceSettings.getTree(), 1, 0),
      lockOverlay (instanceSettings.getTree(), lockProperty, [this] (bool locked) { onLockChange (locked); }),
      backgroundImage (backgroundPath),
      slotParamIds (juce::StringArray { parameter::ids::fx::Slot1, parameter::ids::fx::Slot2 })
{
    // A change of size calls resized() at once. The members it lays out are already built, and
    // during this constructor the call reaches this class's version, not a derived one.
    setSize (backgroundImage.getWidth(), backgroundImage.getHeight());

    if (slotParamId.isValid())
    {
        // The panel listens to both slots: to its own to swap the effect, and to the other to
        // learn which effect is taken there.
        for (const auto& id : slotParamIds)
        {
            auto listener = std::make_unique<kelvra::AsyncAudioParameterListener>();
            listener->attachToValueTreeParameter (parameters.get (id, 0),
                                                  [this, id] (float value) { onSlotParameterChanged (id, value); });
            slotListeners.push_back (std::move (listener));
        }
    }
    else
    {
        // Without an effect choice the selector only displays a name: neither it nor its children
        // take clicks, and its menu button is hidden.
        fxSelector.setInterceptsMouseClicks (false, false);
        fxSelector.menuButton.setVisible (false);
    }

    for (auto* child : std::initializer_list<juce::Component*> { &backgroundImage, &enableAButton, &enableBButton, &fxSelector })
        addAndMakeVisible (child);
    // A derived panel adds its effect bodies after these two, yet they stay below them because of
    // the always-on-top flags set next.
    addChildComponent (lockOverlay);
    addAndMakeVisible (lockButton);
    // The lock toggle, added last, stays clickable above the overlay that covers everything else.
    lockOverlay.setAlwaysOnTop (true);
    lockButton.setAlwaysOnTop (true);

    // The stored lock arrives when the editor re-sends the settings; until then the panel is free.
    FxBasePanel::onLockChange (lockOverlay.isLocked());
}

FxBasePanel::~FxBasePanel() = default;

// Invalid ids are skipped, so a panel without an effect choice locks no slot parameter. An
// override that adds its own parameters has to call this version too.
void FxBasePanel::onLockChange (bool locked)
{
    for (const auto& id : { slotParamId, enableAParamId, enableBParamId })
        if (id.isValid())
            parameters.setLocked (id.toString(), locked, 0);
}

void FxBasePanel::resized()
{
    backgroundImage.setTopLeftPosition (0, 0);
    enableAButton.setTopLeftPosition (enableALeft, frameRowTop);
    enableBButton.setTopLeftPosition (enableBLeft, frameRowTop);
    lockButton.setTopLeftPosition (getWidth() - lockButton.getWidth() - lockRightInset, frameRowTop);

    // The selector fills the room between switch B and the lock, which must therefore be placed
    // first. In a panel 300 wide with a lock 23 wide, the lock starts at 300 - 23 - 7 = 270; with
    // switch B 30 wide the selector starts at 43 + 30 + 2 = 75 and is 195 wide. In a panel too
    // narrow the width stops at 0.
    const auto selectorLeft = enableBButton.getRight() + selectorGap;
    fxSelector.setBounds (selectorLeft, frameRowTop, juce::jmax (lockButton.getX() - selectorLeft, 0), fxSelector.getHeight());
    lockOverlay.setBounds (getLocalBounds());
}

void FxBasePanel::setBackground (const juce::String& path)
{
    backgroundImage.setImagePath (path);
    setSize (backgroundImage.getWidth(), backgroundImage.getHeight());
}

// The text function ignores the value and returns its own copy of the name. Setting it does not
// redraw the text, hence the update.
void FxBasePanel::setFixedName (const juce::String& name)
{
    fxSelector.dropdown.textFromValueFunction = [name] (double) { return name; };
    fxSelector.dropdown.updateText();
}

void FxBasePanel::styleHeading (juce::Label& heading, const juce::String& text)
{
    heading.setText (text, juce::dontSendNotification);
    heading.setFont (lookandfeel::fonts::SmallBoldLabel());
    heading.setColour (juce::Label::textColourId, lookandfeel::colours::Accent);
    heading.setJustificationType (juce::Justification::centred);
    heading.setInterceptsMouseClicks (false, false);
}

// The line keeps a plain pointer and does not own the heading, so the heading must outlive it or
// be cleared with null first.
void FxBasePanel::BindingLine::setHeading (const juce::Label* newHeading)
{
    heading = newHeading;
    repaint();
}

juce::Rectangle<int> FxBasePanel::BindingLine::getGap() const
{
    if (heading == nullptr || heading->getText().isEmpty())
        return {};

    // Read at each paint: the text and its font may be set after the heading was placed.
    const auto textWidth = static_cast<int> (std::ceil (heading->getFont().getStringWidthFloat (heading->getText())));
    // The opening never grows wider than the heading. Text 41 wide gives 41 + 2 * 5 = 51; from 49
    // on it stays at 58. Both components share a parent, so subtracting the line's position yields
    // the line's own coordinates.
    const auto width = juce::jmin (textWidth + 2 * headingGapPadding, heading->getWidth());
    return heading->getBounds().withSizeKeepingCentre (width, heading->getHeight()) - getPosition();
}

// The opening is cut out of the clip region before the image is drawn, so the background shows
// through it instead of being painted over.
void FxBasePanel::BindingLine::paint (juce::Graphics& g)
{
    if (const auto gap = getGap(); ! gap.isEmpty())
        g.excludeClipRegion (gap);
    components::Image::paint (g);
}

// Call this after the line has its position. A line at (252, 57) has its stroke at y 59, so the
// heading goes to x 273, y 49 and its middle falls on the stroke.
void FxBasePanel::placeHeading (juce::Label& heading, BindingLine& bindingLine)
{
    const auto strokeY = bindingLine.getY() + lineStrokeCentre;
    heading.setBounds (bindingLine.getX() + headingInset, strokeY - headingHeight / 2, headingWidth, headingHeight);
    bindingLine.setHeading (&heading);
}

// On the message thread the values are delivered before this returns; from another thread they are
// posted and arrive later. The panel owns the listeners, so the check that the panel still exists
// covers the raw pointer as well.
void FxBasePanel::deliverSlotValues()
{
    for (auto& listener : slotListeners)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            listener->handleAsyncUpdate();
        else
            juce::MessageManager::callAsync (
                [safe = juce::Component::SafePointer<FxBasePanel> (this), raw = listener.get()]
                {
                    if (safe != nullptr)
                        raw->handleAsyncUpdate();
                });
    }
}

void FxBasePanel::onSlotParameterChanged (const juce::String& id, float value)
{
    const auto type = static_cast<int> (value);

    if (id == slotParamId.toString())
    {
        // A locked slot moves its lock from the old effect's parameters to the new one's.
        const auto locked = isLocked();
        // Unlocking has to come before the swap: a slot panel's onLockChange() acts on the body
        // shown at that moment, so afterwards the old effect's parameters would stay locked.
        if (locked)
            onLockChange (false);

        onSelectedFxChanged (static_cast<components::FxBase::FxType> (type));

        if (locked)
            onLockChange (true);
        return;
    }

    // The other slot's effect is greyed in this slot's menu; "None" never is.
    fxSelector.dropdown.disabledItems.clear();
    if (type != components::FxBase::None)
        fxSelector.dropdown.disabledItems.push_back (type);

    // The parameter itself, not the tree's cache: that hears of a change only after this listener.
    auto* own = parameters.get (slotParamId.toString(), 0);
    // Rounding matters because the value comes back from the 0 to 1 range: a 3 may return as
    // 2.9999, which a plain cast would turn into 2. A missing parameter counts as None and so
    // never matches below.
    const auto ownType =
        own != nullptr ? juce::roundToInt (own->convertFrom0to1 (own->getValue())) : static_cast<int> (components::FxBase::None);

    // The other slot took the effect this one shows: the other slot, which took it last, is emptied. Its
    // "None" comes back here at once and frees the item again.
    if (type != components::FxBase::None && ownType == type)
        if (auto* other = parameters.get (id, 0))
            other->setValueNotifyingHost (other->convertTo0to1 (0.0f));
}
} // namespace torvane::panels
