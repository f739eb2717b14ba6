// The effect group: settings shared by both layers, and the switches that turn each effect position on
// per layer.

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
    using Range = juce::NormalisableRange<float>;

    // Plain linear travel with no step, so for settings that use it the stored value and the
    // normalised position are the same number.
    const Range unitRange { 0.0f, 1.0f };

    // The modes count from 1, so the lowest legal value is 1 and not 0 as in the other choices
    // added here. The first mode is also the default.
    constexpr int firstChorusMode = 1;
    constexpr int lastChorusMode = 4;
    constexpr int lastPhaserPoles = 1;
    // A position on the 0 to 1 travel, not a frequency. What it reads as depends on the tremolo's
    // sync switch.
    constexpr float defaultTremoloRate = 0.49746835f;

    // Skews that put the stated value at mid-travel.
    const Range compressorAttackRange { 1.0f, 500.0f, 0.01f, 0.33493924f };
    // JUCE maps a position p to start + (end - start) * p^(1 / skew). At p = 0.5 this gives 5 +
    // 4995 * 0.1251, about 630 ms. By the same sum the attack range above has about 64 ms at its
    // middle. A skew below 1 gives the short times more of the travel.
    const Range compressorReleaseRange { 5.0f, 5000.0f, 0.01f, 0.33349377f };
    // Mid-travel is 1 + 19 * 0.2105, a ratio of about 5. Changing either end without working out
    // the skew again moves that midpoint.
    const Range compressorRatioRange { 1.0f, 20.0f, 0.1f, 0.44485423f };
    // A skew above 1 spreads out the top of the range instead of the bottom. Mid-travel is -60 +
    // 60 * 0.8, which is -12 dB.
    const Range compressorThresholdRange { -60.0f, 0.0f, 0.01f, 3.106284f };
    // Nearly linear: mid-travel is -10 + 30 * 0.533, about 6 dB, where a straight line would give
    // 5 dB.
    const Range compressorGainRange { -10.0f, 20.0f, 0.01f, 1.102669f };

    // The first operand is wrapped in a String so that the + signs join text rather than work on
    // raw character pointers.
    juce::String labelled (const char* effect, const char* label)
    {
        return juce::String (effect) + Parameters::SubgroupSeparator + label;
    }
} // namespace

// Fills a single group and hands it to the layout at the end. JUCE numbers parameters in the order
// they are added, so moving a call here shifts the index of the parameters around it. New settings
// therefore change the numbering of whatever follows them.
void Parameters::addFx (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    // The group lives on the heap and is filled through the reference fx, so its address stays the
    // same when ownership passes to the layout.
    auto group = std::make_unique<kelvra::ProcessorParameterGroup> ("Fx", "FX", SubgroupSeparator);
    auto& fx = *group;

    // Captures fx by reference, so this helper and the ones below are only good while this
    // function runs. It passes layer 0, where the global helper passes 1.
    const auto addMaster = [this, &fx] (const juce::String& id, const juce::String& name, const Range& range, float defaultValue,
                                        const TextFromValue& text, const ValueFromText& value)
    {
        XmoddedParameter::addParameterToGroup<XmoddedParameterMaster> (id, name, range, defaultValue, *this, fx, 0, text, value,
                                                                       false);
    };

    // Global effect parameters are made for layer 1 but carry no layer.
    const auto addGlobal = [this, &fx] (const juce::String& id, const juce::String& name, const Range& range, float defaultValue,
                                        const TextFromValue& text, const ValueFromText& value)
    {
        XmoddedParameter::addParameterToGroup<XmoddedParameterGlobal> (id, name, range, defaultValue, *this, fx, 1, text, value,
                                                                       false);
    };

    // Switches start off and take no text functions.
    const auto addSwitch = [&fx] (const juce::String& id, const char* name)
    { Parameter<bool>::addToGroup (id, name, false, fx); };

    // Both bounds are inclusive, so a list of n entries needs the end n - 1. No reader for typed
    // text is given, only a writer, and that may be null as well.
    const auto addChoice = [&fx] (const juce::String& id, const juce::String& name, int start, int end, int defaultValue,
                                  const TextFromValue& text) {
        Parameter<int>::addParameterToGroup (id, name, { start, end }, defaultValue, fx, text, nullptr, 0, false);
    };

    // Made once and passed to the percentage settings below, so they write and read their text in
    // the same way. The writer and the reader have to stay a matching pair.
    const TextFromValue percentText = scaling::getPercentageString;
    const ValueFromText percentValue = keepValueOnFailure (scaling::getPercentageValueFromString);

    // The layers differ only in these A and B switches. The effect settings below are added once
    // and serve both layers, so an edit to one is heard on whichever layers have that effect
    // switched on.
    addSwitch (ids::fx::Slot1EnableA, "Fx Slot 1 Enable A");
    addSwitch (ids::fx::Slot1EnableB, "Fx Slot 1 Enable B");
    addSwitch (ids::fx::Slot2EnableA, "Fx Slot 2 Enable A");
    addSwitch (ids::fx::Slot2EnableB, "Fx Slot 2 Enable B");
    addSwitch (ids::fx::DelayEnableA, "Delay Enable A");
    addSwitch (ids::fx::DelayEnableB, "Delay Enable B");
    addSwitch (ids::fx::ReverbEnableA, "Reverb Enable A");
    addSwitch (ids::fx::ReverbEnableB, "Reverb Enable B");

    addMaster (ids::chorus::Depth, labelled ("Chorus", "Depth"), unitRange, 0.0f, percentText, percentValue);
    addChoice (ids::chorus::Mode, labelled ("Chorus", "Mode"), firstChorusMode, lastChorusMode, firstChorusMode, nullptr);
    // The value is held in hertz, not as a 0 to 1 position. The range has no skew, so the default
    // of 1 Hz sits at (1 - 0.1) / 2.9, about 0.31 of the travel.
    addMaster (ids::chorus::Rate, labelled ("Chorus", "Rate"), { 0.1f, 3.0f }, 1.0f, scaling::getHertzStringFromValue,
               keepValueOnFailure (scaling::getHertzValueFromString));
    addMaster (ids::chorus::Mix, labelled ("Chorus", "Mix"), unitRange, 0.0f, percentText, percentValue);

    addMaster (ids::phaser::Depth, labelled ("Phaser", "Depth"), unitRange, 0.0f, percentText, percentValue);
    // The stored value is a 0 to 1 position, and its text depends on the Sync switch found through
    // the group. That switch is added further down, so it is not yet in fx when these calls run
    // and can only be looked up later, when a text is wanted. The reader takes ownCurrentValue
    // directly instead of being wrapped in keepValueOnFailure.
    addMaster (ids::phaser::Rate, labelled ("Phaser", "Rate"), unitRange, 0.5f,
               scaling::fx::getPhaserRateStringFromValue (fx, ids::phaser::Sync),
               scaling::fx::getPhaserRateValueFromString (fx, ids::phaser::Sync, ownCurrentValue()));
    // A two-way choice stored as 0 or 1. The text function turns that index into what is shown.
    addChoice (ids::phaser::Poles, labelled ("Phaser", "Poles"), 0, lastPhaserPoles, 0,
               scaling::fx::getPhaserPolesStringFromValue);
    addSwitch (ids::phaser::Sync, "Phaser Sync");
    addMaster (ids::phaser::Centre, labelled ("Phaser", "Centre"), { 300.0f, 1000.0f }, 560.0f, scaling::getHertzStringFromValue,
               keepValueOnFailure (scaling::getHertzValueFromString));
    // The travel ends at 0.99, so position and value differ slightly here: half travel gives
    // 0.495.
    addMaster (ids::phaser::Res, labelled ("Phaser", "Res"), { 0.0f, 0.99f }, 0.0f, percentText, percentValue);
    addMaster (ids::phaser::Mix, labelled ("Phaser", "Mix"), unitRange, 0.0f, percentText, percentValue);

    addMaster (ids::distortion::Drive, labelled ("Distortion", "Drive"), unitRange, 0.0f, percentText, percentValue);
    // The range and the text come from the same list, which keeps every index nameable. Adding an
    // entry widens the range and so moves the normalised position of existing choices: index 1 is
    // at 0.5 with three entries but at 0.333 with four.
    addChoice (ids::distortion::Type, labelled ("Distortion", "Type"), 0, mappings::fx::DistortionTypes.size() - 1, 0,
               scaling::makeChoiceStringFromValue (mappings::fx::DistortionTypes));
    addMaster (ids::distortion::Tone, labelled ("Distortion", "Tone"), unitRange, 0.5f, percentText, percentValue);
    addMaster (ids::distortion::Mix, labelled ("Distortion", "Mix"), unitRange, 0.0f, percentText, percentValue);

    // Stored as a position, with the conversion to a frequency left to the text functions. The
    // default is the top of the travel.
    addGlobal (ids::filterfx::Cutoff, "Filter Cutoff", unitRange, 1.0f, scaling::fx::getFilterFreqStringFromValue,
               keepValueOnFailure (scaling::fx::getFilterFreqValueFromString));
    addChoice (ids::filterfx::Mode, "Filter Mode", 0, mappings::fx::FilterFxModes.size() - 1, 0,
               scaling::makeChoiceStringFromValue (mappings::fx::FilterFxModes));
    addGlobal (ids::filterfx::Resonance, "Filter Resonance", unitRange, 0.0f, percentText, percentValue);
    addGlobal (ids::filterfx::KeyTrack, "Filter KeyTrack", unitRange, 0.0f, percentText, percentValue);

    addGlobal (ids::tremolo::Depth, "Tremolo Depth", unitRange, 0.0f, percentText, percentValue);
    addChoice (ids::tremolo::Waveform, "Tremolo Waveform", 0, mappings::fx::TremoloWaveforms.size() - 1, 0,
               scaling::makeChoiceStringFromValue (mappings::fx::TremoloWaveforms));
    addSwitch (ids::tremolo::Sync, "Tremolo Sync");
    // Works like the phaser rate, with the text depending on the Sync switch of this effect, but
    // here the switch is already in the group. The two functions must be given the same switch ID,
    // or shown and typed rates would follow different modes.
    addGlobal (ids::tremolo::Rate, "Tremolo Rate", unitRange, defaultTremoloRate,
               scaling::fx::getTremoloRateStringFromValue (fx, ids::tremolo::Sync),
               scaling::fx::getTremoloRateValueFromString (fx, ids::tremolo::Sync, ownCurrentValue()));
    addGlobal (ids::tremolo::Phase, "Tremolo Phase", unitRange, 0.0f, percentText, percentValue);

    // Times are held in milliseconds. The default of 50 ms lands at (49 / 499)^0.335, about 0.46
    // of the travel.
    addGlobal (ids::compressor::Attack, "Compressor Attack", compressorAttackRange, 50.0f, scaling::getMsStringFromValue,
               nullptr);
    addGlobal (ids::compressor::Release, "Compressor Release", compressorReleaseRange, 100.0f, scaling::getMsStringFromValue,
               nullptr);
    // Added as a plain Parameter, so it bypasses the addGlobal helper used for the other
    // compressor settings. The default ratio of 2 sits at about 0.27 of the travel.
    Parameter<float>::addParameterToGroup (ids::compressor::Ratio, "Compressor Ratio", compressorRatioRange, 2.0f, fx,
                                           scaling::fx::getCompressorRatioStringFromValue, nullptr, 0, false);
    addGlobal (ids::compressor::Threshold, "Compressor Threshold", compressorThresholdRange, -6.0f, scaling::getDbStringFromValue,
               nullptr);
    // The default of 0 dB leaves the level unchanged. Because the range is lopsided it sits at
    // about 0.30 of the travel, not in the middle.
    addGlobal (ids::compressor::Gain, "Compressor Gain", compressorGainRange, 0.0f, scaling::getDbStringFromValue, nullptr);
    addGlobal (ids::compressor::Mix, "Compressor Mix", unitRange, 0.0f, percentText, percentValue);

    // The delay's parameters join the same group at this point, so they are numbered between the
    // compressor's and the reverb's.
    addDelay (fx);

    // Pre-delay and size are plain Parameters, while the reverb settings after them go through
    // addMaster.
    Parameter<float>::addParameterToGroup (ids::reverb::PreDelay, "Reverb Pre Delay", unitRange, 0.0f, fx,
                                           scaling::getSecondsStringFromValue,
                                           keepValueOnFailure (scaling::getSecondsValueFromString), 0, false);
    Parameter<float>::addParameterToGroup (ids::reverb::Size, "Reverb Size", unitRange, 0.0f, fx, percentText, percentValue, 0,
                                           false);
    addMaster (ids::reverb::ModFrequency, "Reverb Mod Frequency", { 0.5f, 5.0f }, 0.5f, scaling::getHertzStringFromValue,
               keepValueOnFailure (scaling::getHertzValueFromString));
    addMaster (ids::reverb::ModDepth, "Reverb Mod Depth", unitRange, 0.0f, percentText, percentValue);
    addMaster (ids::reverb::Decay, "Reverb Decay", unitRange, 0.0f, percentText, percentValue);
    // Runs both ways from a neutral 0, which is normalised position 0.5.
    addMaster (ids::reverb::Filter, "Reverb Filter", { -1.0f, 1.0f }, 0.0f, percentText, percentValue);
    // The value runs from 0 to 1 but is shown in decibels. Silence has no finite decibel value, so
    // the bottom of the range is a special case for any text conversion.
    addMaster (ids::reverb::Level, "Reverb Level", unitRange, 0.0f, scaling::getDecibelStringFromValue,
               keepValueOnFailure (scaling::getValueFromDecibelString));

    // The layout owns the group from here on and the local pointer is empty, so anything to be
    // added through group must come before this line.
    layout.add (std::move (group));
}
} // namespace torvane
