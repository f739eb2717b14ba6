/*
 * Carries one target's modulation settings as pairs of ID suffix and real value, so that they can
 * be written back under another target's ID. The suffix lists drive copying and resetting, while
 * pasting walks the stored pairs. Lookups join targetParamId and a suffix, so it has to name the
 * shown target before a copy, paste or plain clear. Paste and plain clear open an undo transaction
 * first, then repeat their writes on the other layer while offset editing is on.
 */
#include "XmodClipboard.h"

#include <constants/ParameterIds.h>
#include <parameters/ParameterBase.h>
#include <parameters/Parameters.h>

#include <KV_Shared_Lib/gui/KV_AlertManager.h>

namespace torvane::helpers
{
namespace
{
    namespace xlfo = parameter::ids::xmod::xlfo;
    namespace xadsr = parameter::ids::xmod::xadsr;

    const juce::String xlfoPrefix { "Xlfo" };
    const juce::String xadsrPrefix { "Xadsr" };

    juce::StringArray withPrefix (const juce::String& prefix, std::initializer_list<juce::String> suffixes)
    {
        juce::StringArray result;
        for (const auto& suffix : suffixes)
            result.add (prefix + suffix);
        return result;
    }
} // namespace

XmodClipboard::XmodClipboard (Parameters& parametersToUse, kelvra::gui::AlertManager& alertManagerToUse)
    : parameters (parametersToUse),
      alertManager (alertManagerToUse)
{
}

juce::StringArray XmodClipboard::getXlfoIdSuffixes()
{
    // Phase Lock is left out: it belongs to the target, not to the settings that travel.
    return withPrefix (xlfoPrefix,
                       { xlfo::Retrigger, xlfo::Sync, xlfo::Amount, xlfo::Rate, xlfo::Shape, xlfo::Intro, xlfo::SampleAndHold,
                         xlfo::Noise, xlfo::Phase });
}

juce::StringArray XmodClipboard::getXadsrIdSuffixes()
{
    return withPrefix (xadsrPrefix,
                       { xadsr::Loop, xadsr::Sync, xadsr::Amount, xadsr::Velocity, xadsr::Delay, xadsr::Attack,
                         xadsr::AttackCurve, xadsr::Decay, xadsr::DecayCurve, xadsr::Sustain, xadsr::Release,
                         xadsr::ReleaseCurve });
}

std::pair<juce::String, float> XmodClipboard::makePair (const juce::String& suffix) const
{
    // Layer 0 stands for the edited layer. The pair keeps the bare suffix, not the full ID, which
    // is what lets pasteOnto join it to a different target.
    return { suffix, parameters.getValue (targetParamId + suffix, 0) };
}

void XmodClipboard::applyToOtherLayer (const std::function<void (const juce::String&)>& fn)
{
    if (targetParamId.isEmpty())
        return;

    // A selection other than A gives A as the other layer.
    const auto other =
        parameters.activeLayerManager.selectedLayer.load() == Parameters::Enums::A ? Parameters::Enums::B : Parameters::Enums::A;
    fn (parameters.getLayeredParamId (targetParamId, other));
}

bool XmodClipboard::isOffsetEditing() const
{
    return parameters.offsetEditManager.isOffsetEditActive();
}

//======================================================================================================
void XmodClipboard::copy()
{
    copiedValues.clearQuick();
    for (const auto& list : { getXlfoIdSuffixes(), getXadsrIdSuffixes() })
        for (const auto& suffix : list)
            copiedValues.add (makePair (suffix));
}

void XmodClipboard::pasteOnto (const juce::String& id)
{
    for (const auto& [suffix, value] : copiedValues)
    {
        // A pair whose ID finds no parameter is skipped. The stored real value is normalised
        // through the receiving parameter's own range: 5 in a linear range of 0 to 10 is sent as
        // 0.5.
        if (auto* parameter = parameters.get (id + suffix, 0))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

void XmodClipboard::paste()
{
    // Leaving before the transaction begins keeps a paste without target or content out of the
    // undo history.
    if (targetParamId.isEmpty() || copiedValues.isEmpty())
        return;

    if (auto* undoManager = parameters.mainState->undoManager)
        undoManager->beginNewTransaction();

    pasteOnto (targetParamId);

    if (isOffsetEditing())
        applyToOtherLayer ([this] (const juce::String& id) { pasteOnto (id); });
}

//======================================================================================================
void XmodClipboard::resetToDefault (const juce::String& id)
{
    auto* parameter = parameters.get (id, 0);
    if (parameter == nullptr)
        return;

    // The gesture calls must stay paired around the write, as hosts use them to delimit one edit.
    // getDefaultValue is already normalised, so no convertTo0to1 is needed here, unlike in
    // pasteOnto.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->getDefaultValue());
    parameter->endChangeGesture();
}

void XmodClipboard::resetSubParameters (const juce::String& id)
{
    for (const auto& list : { getXlfoIdSuffixes(), getXadsrIdSuffixes() })
        for (const auto& suffix : list)
            resetToDefault (id + suffix);
}

void XmodClipboard::clear()
{
    // The realtime query reads the keys as they are now, not as the last event left them. This
    // branch only opens the question and returns; the reset runs from the callback.
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isCommandDown())
    {
        alertManager.createAndShowAlertWithButtons (ClearAllTitle, ClearAllMessage,
                                                    [this] (kelvra::gui::AlertWithButtons*, juce::TextButton* button)
                                                    {
                                                        // The answer is recognised by the button's text, so
                                                        // the string compared here must be the one passed as
                                                        // a label below. A null button counts as No.
                                                        if (button != nullptr && button->getButtonText() == Yes)
                                                            clearAll();
                                                    },
                                                    { Yes, No });
        return;
    }

    if (auto* undoManager = parameters.mainState->undoManager)
        undoManager->beginNewTransaction();

    resetSubParameters (targetParamId);

    if (isOffsetEditing())
        applyToOtherLayer ([this] (const juce::String& id) { resetSubParameters (id); });
}

void XmodClipboard::clearAll()
{
    // One transaction of its own, so an undo restores exactly what this reset.
    if (auto* undoManager = parameters.mainState->undoManager)
        undoManager->beginNewTransaction();

    // The parameters come from the processors themselves, not from targetParamId, so the selected
    // target and layer play no part.
    juce::Array<juce::AudioProcessorParameter*> all;
    for (auto* state : { parameters.mainState.get(), parameters.internalState.get() })
        if (state != nullptr)
            all.addArray (state->processor.getParameters());

    for (auto* parameter : all)
    {
        // Both casts must succeed: ParameterBase tells whether this is an X-Mod sub-parameter, and
        // RangedAudioParameter supplies the ID to reset.
        auto* base = dynamic_cast<ParameterBase*> (parameter);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (base != nullptr && ranged != nullptr && base->isXmodSubParameter())
            resetToDefault (ranged->getParameterID());
    }
}
} // namespace torvane::helpers
