/*
 * Builds the sub-parameters for a modulated parameter's X-LFO and X-ADSR and later finds them
 * again by ID. Each layout method derives IDs from the inlet numbers, fills an array in inlet
 * order, records the IDs in this object and hands ownership to the caller. The lookups match those
 * recorded IDs against the group, so they give an empty result until the layout has been created
 * and its parameters are in the group. The time texts also read the group, each time they are
 * called, to learn whether Sync is on.
 */
#include "XmodParameters.h"

#include "ParameterBase.h"
#include "ParameterBool.h"
#include "ParameterFloat.h"
#include "ParameterInt.h"
#include "Parameters.h"
#include <xmod/Xadsr.h>
#include <xmod/Xlfo.h>

#include <constants/Mappings.h>
#include <constants/ParameterIds.h>
#include <parameters/Scaling.h>

namespace torvane
{
namespace
{
    namespace ids = parameter::ids::xmod;
    namespace scaling = utils::scaling;

    // The two infixes become part of the parameter IDs, so changing one changes every ID built
    // from it. The two name parts below only reach the display names.
    const juce::String xlfoInfix { "Xlfo" };
    const juce::String xadsrInfix { "Xadsr" };
    const juce::String xlfoNamePart { "XLFO" };
    const juce::String xadsrNamePart { "XADSR" };

    /** The suffixes in inlet order, X-LFO inlets first. */
    const std::array<const juce::String*, XmodParameters::numLfoParameters + XmodParameters::numAdsrParameters>& suffixTable()
    {
        // Holds addresses, not copies, and is built on first use. The position is the inlet
        // number, with X-ADSR inlets shifted by numLfoParameters: X-LFO inlet 3 is entry 3 (Rate),
        // X-ADSR inlet 3 is entry 13 (Velocity). Reordering entries would give existing inlets
        // different IDs.
        static const std::array<const juce::String*, XmodParameters::numLfoParameters + XmodParameters::numAdsrParameters> table {
            &ids::xlfo::Retrigger, &ids::xlfo::Sync,          &ids::xlfo::Amount,  &ids::xlfo::Rate,        &ids::xlfo::Shape,
            &ids::xlfo::Intro,     &ids::xlfo::SampleAndHold, &ids::xlfo::Noise,   &ids::xlfo::Phase,       &ids::xlfo::PhaseLock,
            &ids::xadsr::Loop,     &ids::xadsr::Sync,         &ids::xadsr::Amount, &ids::xadsr::Velocity,   &ids::xadsr::Delay,
            &ids::xadsr::Attack,   &ids::xadsr::AttackCurve,  &ids::xadsr::Decay,  &ids::xadsr::DecayCurve, &ids::xadsr::Sustain,
            &ids::xadsr::Release,  &ids::xadsr::ReleaseCurve
        };
        return table;
    }

    /** Normalised value of the direct parameter `id` of `group`; 0 when it is missing. */
    float groupParameterValue (const kelvra::ProcessorParameterGroup& group, const juce::String& id)
    {
        // Searches afresh on each call, because the callbacks using this are created before their
        // parameters can be in the group.
        for (auto* parameter : group.getParameters (false))
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                if (withId->getParameterID() == id)
                    return parameter->getValue();

        return 0.0f;
    }

    // The callback copies the ID but refers to the group, so the group must outlive every
    // parameter text function that holds it. A switch not yet in the group reads as off.
    std::function<bool()> switchIsOn (const kelvra::ProcessorParameterGroup& group, const juce::String& id)
    {
        return [&group, id] { return groupParameterValue (group, id) != 0.0f; };
    }

    // Returns the normalised value, which equals the plain value only for a linear 0 to 1 range.
    // The time parameters that use it all have that range; a different one would need a conversion
    // here.
    std::function<float()> valueOf (const kelvra::ProcessorParameterGroup& group, const juce::String& id)
    {
        return [&group, id] { return groupParameterValue (group, id); };
    }

    juce::String subName (const juce::String& name, const juce::String& modulator, const juce::String& label)
    {
        return name + Parameters::SubgroupSeparator + modulator + Parameters::SubgroupSeparator + label;
    }

    std::unique_ptr<juce::RangedAudioParameter> makeSwitch (const juce::String& id, const juce::String& name)
    {
        return std::make_unique<ParameterBool> (id, name, false, nullptr, nullptr);
    }

    std::unique_ptr<juce::RangedAudioParameter> makeFloat (const juce::String& id, const juce::String& name, float start,
                                                           float end, float defaultValue, const TextFromValue& textFromValue,
                                                           const ValueFromText& valueFromText)
    {
        return std::make_unique<ParameterFloat> (id, name, juce::NormalisableRange<float> (start, end), defaultValue,
                                                 textFromValue, valueFromText);
    }

    // The upper end is fixed at 1, so `start` decides the kind: 0 gives 0 to 1, and -1 gives a
    // bipolar range in which the default 0 sits at normalised 0.5.
    std::unique_ptr<juce::RangedAudioParameter> makePercentage (const juce::String& id, const juce::String& name, float start,
                                                                float defaultValue = 0.0f)
    {
        return makeFloat (id, name, start, 1.0f, defaultValue, scaling::getPercentageString,
                          keepValueOnFailure (scaling::getPercentageValueFromString));
    }

    // Appends to `ids` without clearing it, so creating a layout twice lists its IDs twice. The
    // lookup is unaffected, since it counts matching group parameters and not list entries. Every
    // array slot must be filled, as each pointer is dereferenced.
    template <typename ParameterArray>
    void markAsSubParameters (ParameterArray& parameters, juce::StringArray& ids)
    {
        for (auto& parameter : parameters)
        {
            ids.add (parameter->getParameterID());
            if (auto* base = dynamic_cast<ParameterBase*> (parameter.get()))
                base->setXmodSubParameter (true);
        }
    }

    using XlfoRateRange = xmod::Xlfo::Ranges::Rate;
    using XlfoIntroRange = xmod::Xlfo::Ranges::Intro;
    using XadsrRange = xmod::Xadsr::Range;

    /** Normalised value whose free X-LFO period is 0.500017 s. */
    constexpr float defaultXlfoRate = 0.42859378f;
} // namespace

// Keeps a reference to the group, which must therefore outlive this object. The ID lists start
// empty and are filled only by the two layout methods.
XmodParameters::XmodParameters (const juce::String& id, const juce::String& displayName,
                                kelvra::ProcessorParameterGroup& parameterGroup)
    : paramId (id),
      name (displayName),
      group (parameterGroup)
{
}

juce::String XmodParameters::getXlfoParamId (const juce::String& id, int inlet)
{
    // The range check comes before the cast, since a negative inlet would turn into a huge index.
    const auto suffix =
        juce::isPositiveAndBelow (inlet, numLfoParameters) ? *suffixTable()[static_cast<size_t> (inlet)] : juce::String();
    return id + xlfoInfix + suffix;
}

juce::String XmodParameters::getXadsrParamId (const juce::String& id, int inlet)
{
    // Checks the inlet before adding the offset; otherwise inlet -1 would land on entry 9 and
    // yield the X-LFO's Phase Lock suffix.
    const auto suffix = juce::isPositiveAndBelow (inlet, numAdsrParameters)
        ? *suffixTable()[static_cast<size_t> (numLfoParameters + inlet)]
        : juce::String();
    return id + xadsrInfix + suffix;
}

XmodParameters::LfoParameterArray XmodParameters::createLfoParameterLayout()
{
    using Inlet = xmod::Xlfo::Inlets;
    const auto idOf = [this] (Inlet inlet) { return getXlfoParamId (paramId, static_cast<int> (inlet)); };
    const auto nameOf = [this] (const char* label) { return subName (name, xlfoNamePart, label); };

    // One Sync switch governs both Rate and Intro, so toggling it changes how both are shown and
    // how typed text is read.
    const auto isSynced = switchIsOn (group, idOf (Inlet::Sync));
    const auto rateText = makeSyncableTimeStringFromValue<XlfoRateRange> (isSynced);
    const auto introText = makeSyncableTimeStringFromValue<XlfoIntroRange> (isSynced);

    // The position in this list must agree with the inlet number. The array type rejects an extra
    // entry but not a missing one: that would leave a null pointer at the end, which the marking
    // step below dereferences.
    LfoParameterArray parameters {
        makeSwitch (idOf (Inlet::Retrigger), nameOf ("Retrigger")),
        makeSwitch (idOf (Inlet::Sync), nameOf ("Sync")),
        makePercentage (idOf (Inlet::Amount), nameOf ("Amount"), -1.0f),
        makeFloat (idOf (Inlet::Rate), nameOf ("Rate"), 0.0f, 1.0f, defaultXlfoRate, rateText,
                   makeValueFromSyncableTimeString<XlfoRateRange> (isSynced, valueOf (group, idOf (Inlet::Rate)))),
        std::make_unique<ParameterInt> (
            idOf (Inlet::Shape), nameOf ("Shape"), 0, utils::mappings::xmod::XlfoShapes.size() - 1, 0,
            [] (int value, int) { return scaling::xmod::getXlfoShapeStringFromValue (utils::mappings::xmod::XlfoShapes, value); },
            [] (const juce::String& text)
            { return static_cast<int> (scaling::xmod::getXlfoShapeValueFromString (utils::mappings::xmod::XlfoShapes, text)); }),
        makeFloat (idOf (Inlet::Intro), nameOf ("Intro"), 0.0f, 1.0f, 0.0f, introText,
                   makeValueFromSyncableTimeString<XlfoIntroRange> (isSynced, valueOf (group, idOf (Inlet::Intro)))),
        makePercentage (idOf (Inlet::SampleAndHold), nameOf ("S&H"), 0.0f),
        makePercentage (idOf (Inlet::Noise), nameOf ("Noise"), 0.0f),
        makePercentage (idOf (Inlet::Phase), nameOf ("Phase"), 0.0f),
        makeSwitch (idOf (Inlet::PhaseLock), nameOf ("Phase Lock")),
    };

    // Must happen before the return, while the parameters are still at hand; afterwards the caller
    // owns them and only the recorded IDs lead back to them.
    markAsSubParameters (parameters, lfoParameterIds);
    return parameters;
}

XmodParameters::AdsrParameterArray XmodParameters::createAdsrParameterLayout()
{
    using Inlet = xmod::Xadsr::Inlets;
    const auto idOf = [this] (Inlet inlet) { return getXadsrParamId (paramId, static_cast<int> (inlet)); };
    const auto nameOf = [this] (const char* label) { return subName (name, xadsrNamePart, label); };

    // This is the X-ADSR's own Sync switch, independent of the X-LFO's.
    const auto isSynced = switchIsOn (group, idOf (Inlet::Sync));
    const auto timeText = makeSyncableTimeStringFromValue<XadsrRange> (isSynced);
    // Delay, Attack, Decay and Release share the range and the text function, but each gets a
    // callback for its own current value, so that rejected text keeps that stage's value and not
    // another's. The captures by reference are fine because this helper is used only within this
    // method.
    const auto makeTime = [&] (Inlet inlet, const char* label)
    {
        return makeFloat (idOf (inlet), nameOf (label), 0.0f, 1.0f, 0.0f, timeText,
                          makeValueFromSyncableTimeString<XadsrRange> (isSynced, valueOf (group, idOf (inlet))));
    };

    // Same rule as for the X-LFO list: twelve entries, in inlet order. Sustain is the one level
    // here, defaulting to 1 and shown in decibels, while the stage times and curves default to 0.
    AdsrParameterArray parameters {
        makeSwitch (idOf (Inlet::Loop), nameOf ("Loop")),
        makeSwitch (idOf (Inlet::Sync), nameOf ("Sync")),
        makePercentage (idOf (Inlet::Amount), nameOf ("Amount"), -1.0f),
        makePercentage (idOf (Inlet::Velocity), nameOf ("Velocity"), -1.0f),
        makeTime (Inlet::Delay, "Delay"),
        makeTime (Inlet::Attack, "Attack"),
        makePercentage (idOf (Inlet::AttackCurve), nameOf ("Attack Curve"), -1.0f),
        makeTime (Inlet::Decay, "Decay"),
        makePercentage (idOf (Inlet::DecayCurve), nameOf ("Decay Curve"), -1.0f),
        makeFloat (idOf (Inlet::Sustain), nameOf ("Sustain"), 0.0f, 1.0f, 1.0f, scaling::getDecibelStringFromValue,
                   keepValueOnFailure (scaling::getValueFromDecibelString)),
        makeTime (Inlet::Release, "Release"),
        makePercentage (idOf (Inlet::ReleaseCurve), nameOf ("Release Curve"), -1.0f),
    };

    markAsSubParameters (parameters, adsrParameterIds);
    return parameters;
}

// Walks the group, not the ID list, so the result follows the group's order. It matches inlet
// order only if the parameters were added in the order the layout returned them. The pointers are
// not owned by the caller.
juce::Array<juce::AudioProcessorParameter*> XmodParameters::findParameters (const juce::StringArray& ids, int expected) const
{
    juce::Array<juce::AudioProcessorParameter*> found;

    for (auto* parameter : group.getParameters (false))
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (ids.contains (withId->getParameterID()))
                found.add (parameter);

    // All or nothing: with nine of ten present the result is empty, so a caller that gets a
    // non-empty array can rely on its full size.
    if (found.size() != expected)
        return {};

    return found;
}

juce::Array<juce::AudioProcessorParameter*> XmodParameters::getLfoParameters() const
{
    return findParameters (lfoParameterIds, numLfoParameters);
}

juce::Array<juce::AudioProcessorParameter*> XmodParameters::getAdsrParameters() const
{
    return findParameters (adsrParameterIds, numAdsrParameters);
}

} // namespace torvane
