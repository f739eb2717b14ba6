#include "XadsrPanel.h"

#include <PatchManager.h>

namespace torvane::panels
{
namespace
{
    using components::Slider;
    constexpr int below = components::Below;
    constexpr int left = components::Left;
} // namespace

XadsrPanel::XadsrPanel (Parameters& parametersToUse, dsp::DawSyncHandler& dawSyncHandler, PatchManager& patchManagerToUse)
    : XmodSectionPanel (parametersToUse, Title),
      patchManager (patchManagerToUse),
      amount ("AMOUNT", below, EmptyParamId, Slider::BipolarArc, parametersToUse),
      velocity ("VELOCITY", below, EmptyParamId, Slider::BipolarArc, parametersToUse),
      attackCurve ("CURVE", left, EmptyParamId, Slider::ValueBox, parametersToUse),
      decayCurve ("CURVE", left, EmptyParamId, Slider::ValueBox, parametersToUse),
      sustain ("SUSTAIN", left, EmptyParamId, Slider::ValueBox, parametersToUse),
      releaseCurve ("CURVE", left, EmptyParamId, Slider::ValueBox, parametersToUse),
      editor (parametersToUse, dawSyncHandler)
{
    patchManager.addListener (this);

    syncListener.attachToValueTreeParameter (nullptr, [this] (float value) { onSyncChanged (value); });
    amountListener.attachToValueTreeParameter (nullptr, [this] (float value) { onAmountChanged (value); });

    for (auto* widened : { &amount, &velocity })
        widened->setSize (widened->getWidth() + wideningOfAmounts, widened->getHeight());

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &amount, &velocity, &attackCurve, &decayCurve,
                                                                 &sustain, &releaseCurve, &editor })
        addAndMakeVisible (child);
}

XadsrPanel::~XadsrPanel()
{
    patchManager.removeListener (this);
}

void XadsrPanel::resized()
{
    const auto w = getWidth();
    const auto editorWidth = juce::jmax (w - editorLeft - 2 * columnSpacing, 0);
    const auto column = editorLeft + editorWidth + columnSpacing;

    titleLabel.setBounds (w - 126, 16, 110, 30);
    placeAt (amount, 24, 90);
    placeAt (velocity, 24, 168);
    placeAt (attackCurve, column, 104);
    placeAt (decayCurve, column, 152);
    placeAt (sustain, column, 180);
    placeAt (releaseCurve, column, 228);
    editor.setBounds (editorLeft, 56, editorWidth, 192);
}

void XadsrPanel::updateAlphas (float a)
{
    setAlphas ({ &velocity, &attackCurve, &decayCurve, &sustain, &releaseCurve, &editor }, a);
}

void XadsrPanel::onSyncChanged (float value)
{
    const auto synced = value != 0.0f;
    lastSyncState = synced;
}
} // namespace torvane::panels
