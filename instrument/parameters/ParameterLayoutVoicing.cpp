// The sections of each layer that follow the mixer: Voicing, Poly-Mod, LFO and Wheel-Mod.

#include "Parameters.h"
#include "XmoddedParameter.h"

#include <constants/Mappings.h>
#include <constants/ParameterIds.h>
#include <dsp/ResponseCurves.h>
#include <parameters/Scaling.h>

namespace torvane
{
namespace ids = parameter::ids;
namespace scaling = utils::scaling;

namespace
{
    // Highest index and not a count: 0 to 3 makes four modes.
    constexpr int lastPortaGlissMode = 3;
    // Taken from the enum so that the range follows it. Legato must remain the last mode, since
    // one placed after it could not be selected.
    constexpr int lastPolyMode = Parameters::Enums::Legato;
    // Voice counts are stored as they are, not as an index, so the range starts at 1 and a layer
    // cannot be set to no voices.
    constexpr int minimumVoices = 1;
    constexpr int maximumVoices = 10;
    constexpr int defaultVoices = 5;
    constexpr int lastSawtoothMode = 2;

    // In hertz. It has to be turned into a 0 to 1 position before it can serve as a default.
    constexpr float defaultLfoRateHz = 2.0f;

    juce::String labelled (const char* sectionName, const char* label)
    {
        return juce::String (sectionName) + Parameters::SubgroupSeparator + label;
    }

    // Asks for the switch of the layer being edited, which is what layer 0 means here. If the
    // parameter set is gone the answer is false, so the rate text falls back to its unsynced form.
    bool lfoIsSynced (const ParameterSetLink& link)
    {
        if (auto* parameters = link.get())
            return parameters->getValue (ids::lfo::Sync, 0) != 0.0f;

        return false;
    }
} // namespace

void Parameters::addVoicing (LayerGroups& groups)
{
    // The label is used as the full name, without the section prefix that the other sections here
    // add. Every setting made this way starts at 0.
    const auto addGlobal = [this, &groups] (const juce::String& id, const char* label, const TextFromValue& text,
                                            const ValueFromText& value) {
        XmoddedParameter::addToLayerGroups<XmoddedParameterGlobal> (id, label, { 0.0f, 1.0f }, 0.0f, *this, groups, text, value);
    };

    addGlobal (ids::voicing::Vintage, "Vintage", scaling::getPercentageString,
               keepValueOnFailure (scaling::getPercentageValueFromString));
    addGlobal (ids::voicing::Glide, "Glide", scaling::getGlideTimeStringFromValue,
               keepValueOnFailure (scaling::getGlideTimeValueFromString));
    Parameter<int>::addToLayerGroups (ids::voicing::PortaGliss, "Portamento/Glissando", { 0, lastPortaGlissMode }, 0, *this,
                                      groups, scaling::controls::getPortaGlissStringFromValue, nullptr, false);
    // Mode 0 is the default. The names come from a function and not from the enum, so the two must
    // list the modes in the same order.
    Parameter<int>::addToLayerGroups (ids::voicing::PolyMode, "Polyphony Mode", { 0, lastPolyMode }, 0, *this, groups,
                                      scaling::controls::getPolyModeStringFromValue, nullptr, true);
    Parameter<int>::addToLayerGroups (ids::voicing::Polyphony, "Polyphony", { minimumVoices, maximumVoices }, defaultVoices,
                                      *this, groups, nullptr, nullptr, false);
    Parameter<bool>::addToLayerGroups (ids::voicing::Unison, "Unison", false, *this, groups, true);
    // The text comes from a detune function, but typed text goes to the general percentage reader,
    // so what is shown must stay readable as a percentage.
    addGlobal (ids::voicing::Detune, "Detune", scaling::controls::getUnisonDetuneString,
               keepValueOnFailure (scaling::getPercentageValueFromString));
}

// The amounts start at 0 and the three destination switches start off, so by default there is
// neither an amount nor a destination.
void Parameters::addPolyMod (LayerGroups& groups)
{
    // The pairs set both the parameters made and their order. A further source needs only another
    // pair here, with an ID of the same type.
    for (const auto& [id, label] :
         { std::pair { ids::polymod::FiltEnvAmount, "Filt Env Amount" }, std::pair { ids::polymod::Osc2Amount, "OSC 2 Amount" } })
        XmoddedParameter::addToLayerGroups<XmoddedParameterPoly> (id, labelled ("Poly-Mod", label), { 0.0f, 1.0f }, 0.0f, *this,
                                                                  groups, scaling::getPercentageString,
                                                                  keepValueOnFailure (scaling::getPercentageValueFromString));

    Parameter<bool>::addToLayerGroups (ids::polymod::Freq1, labelled ("Poly-Mod", "Freq 1"), false, *this, groups, false);
    Parameter<bool>::addToLayerGroups (ids::polymod::PulseWidth1, labelled ("Poly-Mod", "Pulse Width 1"), false, *this, groups,
                                       false);
    Parameter<bool>::addToLayerGroups (ids::polymod::Filter, labelled ("Poly-Mod", "Filter"), false, *this, groups, false);
}

// Frequency and S&H Rate share one pair of text functions and one default, so they start equal and
// change their display together when Sync changes.
void Parameters::addLfo (LayerGroups& groups)
{
    // Both layers' rates follow the sync switch of the layer being edited.
    const TextFromValue rateText = [setLink = link] (float value, int)
    { return scaling::lfo::getRateStringFromValue (value, lfoIsSynced (*setLink)); };
    // Looks up the sync switch when text is typed, not when the parameter is made, so typed text
    // is read in the mode then in force. It must use the same test as rateText, or a shown rate
    // would not read back correctly.
    const ValueFromText rateValue =
        keepValueOnFailure ([setLink = link] (const juce::String& text)
                            { return scaling::lfo::getRateValueFromString (text, lfoIsSynced (*setLink)); });
    // Turns 2 Hz into the matching position on the 0 to 1 travel. Passing the hertz value itself
    // would lie outside the range.
    const auto defaultRate = dsp::lfoRateNormLookup (defaultLfoRateHz);

    XmoddedParameter::addToLayerGroups<XmoddedParameterGlobal> (ids::lfo::InitialAmount, labelled ("LFO", "Initial Amount"),
                                                                { 0.0f, 1.0f }, 0.0f, *this, groups, scaling::getPercentageString,
                                                                keepValueOnFailure (scaling::getPercentageValueFromString));
    XmoddedParameter::addToLayerGroups<XmoddedParameterGlobal> (ids::lfo::Frequency, labelled ("LFO", "Frequency"),
                                                                { 0.0f, 1.0f }, defaultRate, *this, groups, rateText, rateValue);
    // An index with three settings, 0 to 2, where the other LFO waveforms are simple on or off
    // switches.
    Parameter<int>::addToLayerGroups (ids::lfo::Sawtooth, labelled ("LFO", "Sawtooth"), { 0, lastSawtoothMode }, 0, *this, groups,
                                      scaling::lfo::getSawtoothStringFromValue, nullptr, false);
    Parameter<bool>::addToLayerGroups (ids::lfo::Triangle, labelled ("LFO", "Triangle"), false, *this, groups, false);
    Parameter<bool>::addToLayerGroups (ids::lfo::Square, labelled ("LFO", "Square"), false, *this, groups, false);
    Parameter<bool>::addToLayerGroups (ids::lfo::SampleAndHold, labelled ("LFO", "Sample & Hold"), false, *this, groups, false);
    XmoddedParameter::addToLayerGroups<XmoddedParameterGlobal> (ids::lfo::SampleAndHoldRate, labelled ("LFO", "S&H Rate"),
                                                                { 0.0f, 1.0f }, defaultRate, *this, groups, rateText, rateValue);
    // Added after the two rates whose text depends on it. That order works because lfoIsSynced
    // looks it up only when a text is needed.
    Parameter<bool>::addToLayerGroups (ids::lfo::Sync, labelled ("LFO", "Sync"), false, *this, groups, false);
}

// The mix is one setting between two sources, and the switches after it choose what the result
// acts on.
void Parameters::addWheelMod (LayerGroups& groups)
{
    // The default of 0.5 is the middle of the travel, an even mix of the two sources. The dual
    // percentage text shows the single value as two shares.
    XmoddedParameter::addToLayerGroups<XmoddedParameterGlobal> (
        ids::wheelmod::SourceMix, labelled ("Wheel-Mod", "Source Mix"), { 0.0f, 1.0f }, 0.5f, *this, groups,
        scaling::getDualPercentageString, keepValueOnFailure (scaling::getDualPercentageValueFromString));

    // All five destinations start off, so the mix above has nowhere to go until one is switched
    // on. The order of the pairs is the order of the parameters in the group.
    for (const auto& [id, label] :
         { std::pair { ids::wheelmod::Freq1, "Freq 1" }, std::pair { ids::wheelmod::Freq2, "Freq 2" },
           std::pair { ids::wheelmod::PulseWidth1, "Pulse Width 1" }, std::pair { ids::wheelmod::PulseWidth2, "Pulse Width 2" },
           std::pair { ids::wheelmod::Filter, "Filter" } })
        Parameter<bool>::addToLayerGroups (id, labelled ("Wheel-Mod", label), false, *this, groups, false);
}
} // namespace torvane
