#pragma once

#include "Parameter.h"

#include <parameters/Scaling.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace torvane
{
/** The 22 settings of an X-Mod parameter's X-LFO and X-ADSR, each an ordinary stored parameter: creates
    them with their IDs, names, ranges and texts, and finds them again in the X-Mod parameter's group. */
class XmodParameters
{
public:
    static constexpr int numLfoParameters = 10;
    static constexpr int numAdsrParameters = 12;

    using LfoParameterArray = std::array<std::unique_ptr<juce::RangedAudioParameter>, numLfoParameters>;
    using AdsrParameterArray = std::array<std::unique_ptr<juce::RangedAudioParameter>, numAdsrParameters>;

    /** `paramId` and `name` are the modulated parameter's full (layered) ID and display name. */
    XmodParameters (const juce::String& paramId, const juce::String& name, kelvra::ProcessorParameterGroup& group);

    /** The ten X-LFO sub-parameters in inlet order; their IDs are remembered and each is marked as an X-Mod
        sub-parameter. */
    LfoParameterArray createLfoParameterLayout();
    /** The twelve X-ADSR sub-parameters in inlet order. */
    AdsrParameterArray createAdsrParameterLayout();

    /** The X-LFO sub-parameters found among the group's direct parameters, in group order; empty unless
        exactly ten are found. */
    juce::Array<juce::AudioProcessorParameter*> getLfoParameters() const;
    /** The X-ADSR sub-parameters, empty unless exactly twelve are found. */
    juce::Array<juce::AudioProcessorParameter*> getAdsrParameters() const;

    const juce::String& getParamId() const noexcept { return paramId; }
    const juce::String& getName() const noexcept { return name; }

    /** Sub-parameter ID: the modulated ID, "Xlfo" and the inlet's suffix (no suffix outside 0 to 9). */
    static juce::String getXlfoParamId (const juce::String& id, int inlet);
    /** Sub-parameter ID: the modulated ID, "Xadsr" and the inlet's suffix (no suffix outside 0 to 11). */
    static juce::String getXadsrParamId (const juce::String& id, int inlet);

    //==================================================================================================
    /** Value to text of a tempo-syncable time: a beat label while synced, else seconds with three decimals. */
    template <class Range>
    static TextFromValue makeSyncableTimeStringFromValue (std::function<bool()> isSynced);

    /** Text to value of a tempo-syncable time. A synced text that names no division of the range keeps the
        current value; a free text is read in seconds and mapped back through the range's inverse, refined
        by at most two secant steps so that the shown time reads back to the typed one. */
    template <class Range>
    static ValueFromText makeValueFromSyncableTimeString (std::function<bool()> isSynced, std::function<float()> currentValue);

private:
    juce::Array<juce::AudioProcessorParameter*> findParameters (const juce::StringArray& ids, int expected) const;

    juce::String paramId;
    juce::String name;
    juce::StringArray lfoParameterIds;
    juce::StringArray adsrParameterIds;
    kelvra::ProcessorParameterGroup& group;
};

template <class Range>
TextFromValue XmodParameters::makeSyncableTimeStringFromValue (std::function<bool()> isSynced)
{
    return utils::scaling::xmod::makeSyncableTimeStringFromValue<Range> (std::move (isSynced));
}

template <class Range>
ValueFromText XmodParameters::makeValueFromSyncableTimeString (std::function<bool()> isSynced,
                                                               std::function<float()> currentValue)
{
    return utils::scaling::xmod::makeValueFromSyncableTimeString<Range> (std::move (isSynced), std::move (currentValue));
}
} // namespace torvane
