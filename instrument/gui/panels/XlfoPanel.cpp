/*
 * Lays out a target's X-LFO controls around the scope at fixed positions. The controls start
 * unbound and are attached by the X-Mod panel whenever the target changes. Sync changes come in
 * through onSyncChanged(), which only refreshes the fade-in's text and menu and converts no value.
 */
#include "XlfoPanel.h"

namespace torvane::panels
{
namespace
{
    using components::Dropdown;
    using components::Slider;
    using components::ToggleButton;
    constexpr int below = components::Below;
    constexpr int left = components::Left;
    constexpr int on = 1;
} // namespace

XlfoPanel::XlfoPanel (Parameters& parametersToUse)
    : XmodSectionPanel (parametersToUse, Title),
      retrigger (EmptyParamId, ToggleButton::Retrigger, parametersToUse, on),
      sync (EmptyParamId, ToggleButton::SyncSquare, parametersToUse, on),
      amount ("AMOUNT", below, EmptyParamId, Slider::BipolarArc, parametersToUse),
      rate ("RATE", below, EmptyParamId, Slider::Arc, parametersToUse),
      fadeIn ("FADE IN", left, EmptyParamId, Dropdown::Text, parametersToUse),
      sampleAndHold ("S&H", left, EmptyParamId, Slider::ValueBox, parametersToUse),
      noise ("NOISE", left, EmptyParamId, Slider::ValueBox, parametersToUse),
      phase ("PHASE", left, EmptyParamId, Slider::ValueBox, parametersToUse),
      lock ("LOCK", left, EmptyParamId, Dropdown::Text, parametersToUse),
      scope (parametersToUse)
{
    // Waits until the members exist, since onSyncChanged() and updateAlphas() reach into them.
    startListening();

    fadeIn.control->numItems = numIntroItems;
    // Text cannot be typed into the lock's box.
    lock.control->setTextBoxIsEditable (false);

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &retrigger, &sync, &amount, &rate, &fadeIn,
                                                                 &sampleAndHold, &noise, &phase, &lock, &scope })
        addAndMakeVisible (child);
}

void XlfoPanel::resized()
{
    titleLabel.setBounds (16, 16, 110, 30);
    retrigger.setTopLeftPosition (30, 56);
    sync.setTopLeftPosition (70, 56);
    placeAt (amount, 35, 90);
    placeAt (rate, 35, 168);
    placeAt (fadeIn, 328, 56);
    placeAt (sampleAndHold, 328, 104);
    placeAt (noise, 328, 152);
    placeAt (phase, 328, 200);
    placeAt (lock, 328, 228);
    // The scope ends at 120 + 192 = 312, which leaves 16 before the right column at 328. Unlike
    // the X-ADSR half, nothing here follows the panel's width.
    scope.setBounds (120, 56, 192, 192);
}

void XlfoPanel::updateAlphas (float a)
{
    // The amount and the title keep their own alpha, as in the X-ADSR half.
    setAlphas ({ &retrigger, &sync, &rate, &fadeIn, &sampleAndHold, &noise, &phase, &lock, &scope }, a);
}

void XlfoPanel::onSyncChanged (float value)
{
    // The intro reads as a time while free and as a beat length while synced.
    fadeIn.control->updateText();
    // Any value other than 0 counts as synced.
    fadeIn.control->menuEnabled = value != 0.0f;
}
} // namespace torvane::panels
