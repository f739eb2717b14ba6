/*
 * Steps a parameter to its next value on mouse release and shows its state from a film strip. The
 * constructor picks the strip by button type. A release asks the virtual getNextValue() for the
 * target, opens an undo step and writes the value as a host gesture, then repeats the write for
 * the other layer's copy when both layers are edited. The layer selector keeps that path and
 * replaces the strip, the stepping order and the value tip.
 */
#include "IncButton.h"

#include "Dropdown.h"

#include <constants/SkinCatalogue.h>
#include <gui/utils/Assets.h>
#include <parameters/Parameters.h>

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>

namespace torvane::components
{
namespace
{
    juce::String incButtonImagePath (int type)
    {
        switch (type)
        {
            case IncButton::TwoLedTwoStatesBlack: return "buttons/two-led-two-states-black.png";
            case IncButton::TwoLedThreeStatesBlack: return "buttons/two-led-three-states-black.png";
            case IncButton::TwoLedThreeStatesOnWhite: return "buttons/two-led-three-states-on-white.png";
            case IncButton::TwoLedWhite: return "buttons/two-led-white.png";
            default: return {};
        }
    }

    /** The parameter takes x as one complete gesture. */
    void setAsGesture (juce::RangedAudioParameter& parameter, float normalised)
    {
        // The begin and end calls bracket the write, so a host recording automation sees one
        // finished edit.
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    }
} // namespace

IncButton::IncButton (juce::String id, int typeToUse, Parameters& parametersToUse)
    : Slider (std::move (id), Slider::BlackLeft, parametersToUse),
      buttonType (typeToUse)
{
    const auto path = incButtonImagePath (buttonType);
    const auto* entry = constants::skin::find (path);
    // A picture without a catalogue entry counts as a single state.
    filmStrip.setImage (utils::assets::getImage (path), entry != nullptr ? entry->getNumStates() : 1, true);
    setSize (filmStrip.getFrameWidth(), filmStrip.getFrameHeight());
}

int IncButton::getNextValue()
{
    const auto value = getValue();
    // With a range of 0 to 2, a value of 1 gives 2, and 2 gives 0. The step is 1 whatever the
    // slider's interval.
    return static_cast<int> (value >= getMaximum() ? getMinimum() : value + 1.0);
}

// The press only shows the pressed frame.
void IncButton::mouseDown (const juce::MouseEvent&)
{
    repaint();
}

void IncButton::mouseDrag (const juce::MouseEvent&)
{
}

void IncButton::mouseDoubleClick (const juce::MouseEvent&)
{
}

void IncButton::mouseUp (const juce::MouseEvent&)
{
    repaint();

    if (parameters == nullptr || ! isEnabled())
        return;

    auto* parameter = parameters->get (paramId, 0);
    if (parameter == nullptr)
        return;

    // Computed once, before any write: with the edited layer at 1 and the other at 0, both end at
    // 2.
    const auto normalised = parameter->convertTo0to1 (static_cast<float> (getNextValue()));
    startUndoStep (parameters);
    setAsGesture (*parameter, normalised);

    // Both layers take the same value, not the same offset.
    if (parameters->offsetEditManager.isOffsetEditActive() && isLayered())
    {
        const auto edited = parameters->activeLayerManager.selectedLayer.load();
        // Any selection other than B counts as A, so its partner is B.
        const auto other = edited == Parameters::Enums::B ? Parameters::Enums::A : Parameters::Enums::B;
        if (auto* copy = parameters->get (paramId, other); copy != nullptr && ! kelvra::isParameterLocked (copy))
            setAsGesture (*copy, normalised);
    }
}

//======================================================================================================
LayerSelectorButton::LayerSelectorButton (const juce::String& id, Parameters& parametersToUse)
    : IncButton (id, IncButton::TwoLedWhite, parametersToUse)
{
    // An interval of 0 would divide by zero below, so 1 replaces it. A range of 0 to 4 in steps of
    // 1 gives 5 modes.
    const auto interval = getInterval() > 0.0 ? getInterval() : 1.0;
    const auto numModes = juce::roundToInt ((getMaximum() - getMinimum()) / interval) + 1;

    // Replaces the strip the base constructor loaded, so the size has to be taken again from the
    // new frames.
    filmStrip.setImage (repackStates (utils::assets::getImage (incButtonImagePath (TwoLedWhite)), numModes), numModes, true);
    setSize (filmStrip.getFrameWidth(), filmStrip.getFrameHeight());
    clearValueTip (*this);
}

juce::Image LayerSelectorButton::repackStates (const juce::Image& source, int numModes)
{
    constexpr int sourceStates = 4;
    // A picture less than 4 pixels high would give states of height 0.
    if (! source.isValid() || numModes <= 0 || source.getHeight() < sourceStates)
        return {};

    // Each state is a normal and a pressed frame; mode m shows state m + 1 for A, B and Stack, then state 0.
    const auto stateHeight = source.getHeight() / sourceStates;
    const auto format = source.getFormat() == juce::Image::RGB ? juce::Image::ARGB : source.getFormat();
    juce::Image packed (format, source.getWidth(), stateHeight * numModes, true);

    juce::Graphics g (packed);
    for (int mode = 0; mode < numModes; ++mode)
    {
        // For five modes the states are 1, 2, 3, 0, 0, so the last two modes share the unlit
        // frames.
        const auto state = mode < sourceStates - 1 ? mode + 1 : 0;
        // The target rectangle comes first, then the source, both the same size, so nothing is
        // scaled. With a source 400 high, mode 0 copies rows 100 to 199 into rows 0 to 99.
        g.drawImage (source, 0, mode * stateHeight, source.getWidth(), stateHeight, 0, state * stateHeight, source.getWidth(),
                     stateHeight);
    }
    return packed;
}

int LayerSelectorButton::getNextValue()
{
    // Relies on Stack being the highest of the stepped modes: lower values go up by one, Stack and
    // anything above it go to LayerA.
    constexpr double stack = Parameters::Enums::Stack;
    const auto value = getValue();
    return value < stack ? static_cast<int> (value) + 1 : Parameters::Enums::LayerA;
}

void LayerSelectorButton::updateAttachment()
{
    // The base call comes first, so a tip it leaves on the button is cleared as well.
    IncButton::updateAttachment();
    clearValueTip (*this);
}
} // namespace torvane::components
