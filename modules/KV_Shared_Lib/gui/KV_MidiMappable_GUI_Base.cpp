/*
 * Gives a control a MIDI learn layer and a badge with its controller number. Requests go out from
 * the overlay's clicks to the MidiCCManager, and the outcome comes back through the listener
 * callbacks, which update the cached number and highlight and repaint the control. Those callbacks
 * pick out their own control by comparing its component name with the id, so the name must be set
 * before setMidiCCManager is called.
 */
#include "KV_MidiMappable_GUI_Base.h"

#include <cmath>

namespace kelvra::gui
{
MidiMappable_GUI_Base::Overlay::Overlay (MidiMappable_GUI_Base& ownerToUse) : owner (&ownerToUse)
{
    // Without this a click would give the overlay no keyboard focus, and focusGained is where the
    // learn target is picked.
    setWantsKeyboardFocus (true);
}

void MidiMappable_GUI_Base::Overlay::mouseDoubleClick (const juce::MouseEvent&)
{
    // -1 stands for unmapped, so a double-click on a control without an assignment does nothing.
    if (owner->midiCCManager != nullptr && owner->midiCCManager->isLearning() && owner->midiCCNumber != -1)
        owner->removeMapping();
}

void MidiMappable_GUI_Base::Overlay::focusGained (FocusChangeType cause)
{
    // Only a click picks the learn target: tabbing through the controls must not move it.
    if (cause == focusChangedByMouseClick && owner->midiCCManager != nullptr)
        owner->midiCCManager->setFocussedParam (owner->getControlName());
}

void MidiMappable_GUI_Base::Overlay::focusLost (FocusChangeType cause)
{
    if (cause == focusChangedByMouseClick)
        owner->control.repaint();
}

//======================================================================================================
MidiMappable_GUI_Base::MidiMappable_GUI_Base (juce::Component& controlToUse) : control (controlToUse), overlay (*this)
{
    // Added hidden, so the control keeps its own mouse events until onLearnModeChange shows the
    // overlay.
    control.addChildComponent (overlay);
    control.addComponentListener (this);
}

MidiMappable_GUI_Base::~MidiMappable_GUI_Base()
{
    // The control must still be alive here, because its listener list holds a plain pointer to
    // this object.
    control.removeComponentListener (this);

    if (midiCCManager != nullptr)
        midiCCManager->removeListener (this);
}

void MidiMappable_GUI_Base::componentMovedOrResized (juce::Component& component, bool, bool)
{
    // The overlay is a child of the control, so it takes the local bounds, whose origin is 0, 0.
    if (&component == &control)
        overlay.setBounds (control.getLocalBounds());
}

void MidiMappable_GUI_Base::setMidiCCManager (kelvra::MidiCCManager& manager)
{
    // Leaves the previous manager first; otherwise its callbacks would go on changing the number
    // shown here.
    if (midiCCManager != nullptr && midiCCManager != &manager)
        midiCCManager->removeListener (this);

    midiCCManager = &manager;
    manager.addListener (this); // a ListenerList never holds a listener twice
    // Callbacks report later changes, so the assignment that already exists has to be read once.
    midiCCNumber = manager.getCCNumberForParam (getControlName());
    control.repaint();
}

void MidiMappable_GUI_Base::removeMapping()
{
    // The cached number stays as it is here and becomes -1 when onMappingRemoved is called.
    if (midiCCManager != nullptr)
        midiCCManager->removeMapping (getControlName());
}

//======================================================================================================
void MidiMappable_GUI_Base::onLearnModeChange (bool learning)
{
    overlay.setVisible (learning);

    // A target chosen earlier brings no new focus callback, so the stored one is compared when
    // learning starts.
    if (learning && midiCCManager != nullptr
        && midiCCManager->state[kelvra::MidiCCManager::StateNodes::FocussedParam].toString() == getControlName())
        highlighted = true;

    control.repaint();
}

void MidiMappable_GUI_Base::onFocussedParamChange (juce::String id)
{
    const auto isTarget = id == getControlName();
    // When the target moves from one control to another, just those two pass this test and
    // repaint.
    if (isTarget == highlighted)
        return;

    highlighted = isTarget;
    control.repaint();
}

void MidiMappable_GUI_Base::onMappingChanged (juce::String id, int ccNumber)
{
    if (id != getControlName())
        return;

    midiCCNumber = ccNumber;
    control.repaint();
}

void MidiMappable_GUI_Base::onMappingCreated (juce::String id, int ccNumber)
{
    onMappingChanged (id, ccNumber);
}

void MidiMappable_GUI_Base::onMappingRemoved (juce::String id)
{
    onMappingChanged (id, -1);
}

//======================================================================================================
juce::String MidiMappable_GUI_Base::getBadgeText() const
{
    return midiCCNumber == -1 ? juce::String ("--") : juce::String (midiCCNumber);
}

float MidiMappable_GUI_Base::fitFontHeight (const juce::String& text, float width, float startHeight)
{
    // A start height of zero or less is raised to the minimum. The same clamp in the loop makes it
    // end: from 0.25 the heights tried are 0.25, 0.15 and then 0.1, not 0.05.
    auto height = juce::jmax (minimumFontHeight, startHeight);

    while (std::ceil (juce::Font (height).getStringWidthFloat (text)) > width && height > minimumFontHeight)
        height = juce::jmax (minimumFontHeight, height - fontHeightStep);

    return height;
}

juce::uint8 MidiMappable_GUI_Base::getBadgeAlpha() const noexcept
{
    if (badgeOpacity <= 0.0f)
        return 0;
    if (badgeOpacity >= 1.0f)
        return 255;
    // An opacity of 0.5 gives 128. The range checks above matter because the cast would wrap: 1.2
    // would become 306 and end up as 50.
    return static_cast<juce::uint8> (juce::roundToInt (badgeOpacity * 255.0f));
}

void MidiMappable_GUI_Base::drawBadge (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight, juce::Colour field,
                                       juce::Colour text)
{
    const auto badgeText = getBadgeText();
    const auto height = fitFontHeight (badgeText, area.getWidth(), fontHeight);

    // The alpha applies to the field alone; the text is drawn in its colour as given.
    g.setColour (field.withAlpha (getBadgeAlpha()));
    g.fillRect (area);

    g.setColour (text);
    // Changes the height only, so the typeface the caller set on the graphics context is kept.
    g.setFont (g.getCurrentFont().withHeight (height));
    g.drawText (badgeText, area, juce::Justification::centred, true);
}

void MidiMappable_GUI_Base::drawMidiCCNumber (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight)
{
    drawBadge (g, area, fontHeight, juce::Colours::grey, highlighted ? juce::Colours::blue : juce::Colours::white);
}
} // namespace kelvra::gui
