// The delay family of the effect group. Its two times are seconds while "DelaySync" is off and quarter
// notes while it is on; their texts follow the switch.

#include "Parameters.h"
#include "XmoddedParameter.h"

#include <constants/Mappings.h>
#include <constants/ParameterIds.h>
#include <parameters/Scaling.h>

namespace torvane
{
namespace ids = parameter::ids;
namespace mappings = utils::mappings;
namespace scaling = utils::scaling;

namespace
{
    // The same limits serve both units: 0.125 is an eighth of a second or an eighth of a quarter
    // note (a 1/32 note), and 4 is four seconds or a whole note in 4/4.
    constexpr float shortestDelay = 0.125f;
    constexpr float longestDelay = 4.0f;

    // Reads the switch through the link and treats a link without a parameter set as unsynced, so
    // the time texts then use seconds.
    bool delayIsSynced (const ParameterSetLink& link)
    {
        if (auto* parameters = link.get())
            return parameters->getValue (ids::delay::Sync, 0) != 0.0f;

        return false;
    }

} // namespace

void Parameters::addDelay (kelvra::ProcessorParameterGroup& group)
{
    // The range takes the conversion from 0..1 first and the one back to 0..1 second; both are
    // functions of the same type, so swapping them would compile and distort each time value.
    const juce::NormalisableRange<float> timeRange { shortestDelay, longestDelay, scaling::denormaliseTimeBase,
                                                     scaling::normaliseTimeBase };
    // Both times follow "DelaySync" at once: read at every call.
    const TextFromValue timeText = [setLink = link] (float value, int)
    { return scaling::delay::getDelayTimeStringFromValue (value, delayIsSynced (*setLink), mappings::fx::DelayTimeNotch); };
    // Parsing needs the switch as much as display does: the same typed number means seconds or
    // quarter notes. The lambda keeps its own copy of link and does not capture this.
    const ValueFromText timeValue =
        keepValueOnFailure ([setLink = link] (const juce::String& text)
                            { return scaling::delay::getDelayTimeValueFromString (text, delayIsSynced (*setLink)); });

    Parameter<float>::addParameterToGroup (ids::delay::TimeLeft, "Delay Time Left", timeRange, shortestDelay, group, timeText,
                                           timeValue, 0, false);
    Parameter<float>::addParameterToGroup (ids::delay::TimeRight, "Delay Time Right", timeRange, shortestDelay, group, timeText,
                                           timeValue, 0, false);

    // Supplies the arguments that the modulated delay parameters share. It captures group by
    // reference, which holds because it is called only inside this method.
    const auto addMaster = [this, &group] (const juce::String& id, const char* name, const juce::NormalisableRange<float>& range,
                                           float defaultValue, const TextFromValue& text, const ValueFromText& value)
    {
        XmoddedParameter::addParameterToGroup<XmoddedParameterMaster> (id, name, range, defaultValue, *this, group, 0, text,
                                                                       value, false);
    };

    addMaster (ids::delay::ModFrequency, "Delay Mod Frequency", { 0.05f, 7.0f }, 0.1f, scaling::getHertzStringFromValue,
               keepValueOnFailure (scaling::getHertzValueFromString));
    addMaster (ids::delay::ModDepth, "Delay Mod Depth", { 0.0f, 1.0f }, 0.0f, scaling::getPercentageString,
               keepValueOnFailure (scaling::getPercentageValueFromString));
    addMaster (ids::delay::HighPassFilter, "Delay High-Pass Filter", { 0.0f, 1.0f }, 0.0f, scaling::getPercentageString,
               keepValueOnFailure (scaling::getPercentageValueFromString));
    addMaster (ids::delay::Feedback, "Delay Feedback", { 0.0f, 1.0f }, 0.0f, scaling::getPercentageString,
               keepValueOnFailure (scaling::getPercentageValueFromString));
    // The default is a gain of 0, which has no finite decibel value, so the text functions have to
    // cope with that end of the range.
    addMaster (ids::delay::Level, "Delay Level", { 0.0f, 1.0f }, 0.0f, scaling::getDecibelStringFromValue,
               keepValueOnFailure (scaling::getValueFromDecibelString));

    // Added after the two times whose texts depend on it; this works because they look the switch
    // up when called, not when they are created.
    Parameter<bool>::addToGroup (ids::delay::Sync, "Delay Sync", false, group);
    Parameter<bool>::addToGroup (ids::delay::Crossfeed, "Delay Crossfeed", false, group);
    Parameter<bool>::addToGroup (ids::delay::Link, "Delay Link", false, group);
}
} // namespace torvane
