#include "XlfoPanel.h"

namespace torvane::panels
{
namespace
{
    using components::Slider;
    constexpr int below = components::Below;
    constexpr int left = components::Left;
} // namespace

XlfoPanel::XlfoPanel (Parameters& parametersToUse)
    : XmodSectionPanel (parametersToUse, Title),
      amount ("AMOUNT", below, EmptyParamId, Slider::BipolarArc, parametersToUse),
      rate ("RATE", below, EmptyParamId, Slider::Arc, parametersToUse),
      sampleAndHold ("S&H", left, EmptyParamId, Slider::ValueBox, parametersToUse),
      noise ("NOISE", left, EmptyParamId, Slider::ValueBox, parametersToUse),
      phase ("PHASE", left, EmptyParamId, Slider::ValueBox, parametersToUse),
      scope (parametersToUse)
{
    syncListener.attachToValueTreeParameter (nullptr, [] (float) {});
    amountListener.attachToValueTreeParameter (nullptr, [this] (float value) { onAmountChanged (value); });

    for (auto* child :
         std::initializer_list<juce::Component*> { &titleLabel, &amount, &rate, &sampleAndHold, &noise, &phase, &scope })
        addAndMakeVisible (child);
}

void XlfoPanel::resized()
{
    titleLabel.setBounds (16, 16, 110, 30);
    placeAt (amount, 35, 90);
    placeAt (rate, 35, 168);
    placeAt (sampleAndHold, 328, 104);
    placeAt (noise, 328, 152);
    placeAt (phase, 328, 200);
    scope.setBounds (120, 56, 192, 192);
}

void XlfoPanel::updateAlphas (float a)
{
    setAlphas ({ &rate, &sampleAndHold, &noise, &phase, &scope }, a);
}
} // namespace torvane::panels
