#pragma once

#include <constants/ArpPatterns.h>
#include <constants/Mappings.h>

#include <constants/BeatSubdivision.h>
#include <utils/Ranges.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

/** Value texts: every function that turns a parameter's real value into the text the user sees and,
    for most of them, the twin that reads typed text back into a real value.

    Text functions take (value, maximum length) so they fit a parameter's value-to-text slot; the
    length is ignored, texts are never shortened.

    Parse functions return std::optional<float>: an empty value means the text gave no usable value
    (it is empty, holds no number, or its number is not finite) and the parameter keeps its current
    value. That keeps the functions pure; keepCurrentValueOnFailure turns one into the
    float(const juce::String&) slot of a parameter, given how to read that parameter's current value.
    Where a text without a number has a defined meaning (a decibel text without a number is 0 dB, an
    empty pan text is centre, a free X-Mod time without a number is the shortest time), the parse
    returns that value instead. A returned value may lie outside the parameter's range; the
    parameter snaps it to the nearer end. */
namespace torvane::utils::scaling
{
using TextFromValue = std::function<juce::String (float, int)>;
using ValueFromText = std::function<float (const juce::String&)>;
using OptionalValueFromText = std::function<std::optional<float> (const juce::String&)>;

/** A parameter's text-to-value function from a parse that may find no value: then currentValue()
    (the parameter's current real value) is returned, so a bad entry changes nothing. */
ValueFromText keepCurrentValueOnFailure (OptionalValueFromText parse, std::function<float()> currentValue);

namespace detail
{
    /** The number a text starts with (after white space), as juce::String::getDoubleValue reads it
    ("inf" and "nan" included); empty when the text does not start with a number. */
    std::optional<double> readNumber (const juce::String& text);

    /** The finite number a text starts with, as a float; empty otherwise. */
    std::optional<float> readFiniteNumber (const juce::String& text);

    /** The text trimmed, in lower case, without spaces and tabs: the form in which labels compare. */
    juce::String normalisedLabel (const juce::String& text);

    /** The length in beats whose beat-subdivision label has the normal form of text, if any. */
    std::optional<float> beatsFromLabel (const juce::String& text);

    /** p / q in beats for a text of exactly two "/"-separated numbers with q not 0, if it is one. */
    std::optional<float> beatsFromFraction (const juce::String& text);

    /** The beat-subdivision label of exactly this length, or the plain number when it has none. */
    juce::String labelOfBeats (float beats);

    /** For a value shown as the rounded reading of a non-decreasing curve `reading` over 0..1: `estimate`
    (from an approximate inverse) when its reading shows as `target` does, else the value whose reading is
    nearest `target`, found by halving. Approximate inverses land a shown step off where a curve is steep,
    so a typed or copied text would read back changed. */
    float settleOnShownReading (float estimate, float target, const std::function<float (float)>& reading,
                                const std::function<juce::String (float)>& show);
} // namespace detail

// Continuous values -----------------------------------------------------------------------------

/** Linear gain as decibels: "-INF dB" at or below -100 dB, else signed with two decimals. */
juce::String getDecibelStringFromValue (float value, int maximumLength = 0);
/** Decibels back to gain; "-INF dB" gives 0 and a text without a number 1 (0 dB). */
std::optional<float> getValueFromDecibelString (const juce::String& text);

/** A value already in decibels, two decimals. */
juce::String getDbStringFromValue (float value, int maximumLength = 0);

/** Fraction as a percentage with two decimals ("50.00%"). */
juce::String getPercentageString (float value, int maximumLength = 0);
std::optional<float> getPercentageValueFromString (const juce::String& text);

/** Fraction as a whole percentage ("50%"). */
juce::String getPercentageRoundedString (float value, int maximumLength = 0);
std::optional<float> getPercentageRoundedValueFromString (const juce::String& text);

/** A value already in percent, plain ("35%"). */
juce::String getPercentageIntString (float value, int maximumLength = 0);

/** Share of the second source as "first / second%" ("75.00 / 25.00%"). */
juce::String getDualPercentageString (float value, int maximumLength = 0);
/** The typed number is the first share. */
std::optional<float> getDualPercentageValueFromString (const juce::String& text);

/** Pan -1..1 as a percentage with its side ("-25.00% L", "0.00%", "25.00% R"). */
juce::String getPercentageStereoString (float value, int maximumLength = 0);
/** A leading "-" means left; "L" and "R" are not read. An empty text is centre. */
std::optional<float> getPercentageStereoValueFromString (const juce::String& text);

juce::String getMsStringFromValue (float value, int maximumLength = 0);
std::optional<float> getMsValueFromString (const juce::String& text);

juce::String getSecondsStringFromValue (float value, int maximumLength = 0);
std::optional<float> getSecondsValueFromString (const juce::String& text);

/** Glide setting 0..1 as the glide time of the engine's glide curve. */
juce::String getGlideTimeStringFromValue (float value, int maximumLength = 0);
std::optional<float> getGlideTimeValueFromString (const juce::String& text);

juce::String getHertzStringFromValue (float value, int maximumLength = 0);
std::optional<float> getHertzValueFromString (const juce::String& text);

/** Semitones as whole cents. */
juce::String getCentsStringFromValue (float value, int maximumLength = 0);
std::optional<float> getCentsValueFromString (const juce::String& text);

/** Delay-time range remapping (the argument order of juce::NormalisableRange's remap functions):
    logarithmic between start and end. */
float denormaliseTimeBase (float start, float end, float normalised);
float normaliseTimeBase (float start, float end, float value);

namespace controls
{
    juce::String getUnisonDetuneString (float value, int maximumLength = 0);
    juce::String getOctaveStringFromValue (float value, int maximumLength = 0);

    juce::String getLayerStringFromValue (int value, int maximumLength = 0);
    juce::String getLayerModeStringFromValue (int value, int maximumLength = 0);
    juce::String getPanModeStringFromValue (int value, int maximumLength = 0);
    juce::String getPolyModeStringFromValue (int value, int maximumLength = 0);
    juce::String getPortaGlissStringFromValue (int value, int maximumLength = 0);
} // namespace controls

namespace adsr
{
    /** Envelope attack 0..1 as milliseconds of v^8 x 30000. */
    juce::String getEnvAttackStringFromValue (float value, int maximumLength = 0);
    std::optional<float> getEnvAttackValueFromString (const juce::String& text);

    /** Envelope decay and release 0..1 as milliseconds of v^8 x 28000. */
    juce::String getEnvDecayStringFromValue (float value, int maximumLength = 0);
    std::optional<float> getEnvDecayValueFromString (const juce::String& text);
} // namespace adsr

namespace mixer
{
    juce::String getOscLevelStringFromValue (float value, int maximumLength = 0);
    std::optional<float> getOscLevelValueFromString (const juce::String& text);

    juce::String getNoiseLevelStringFromValue (float value, int maximumLength = 0);
    std::optional<float> getNoiseLevelValueFromString (const juce::String& text);
} // namespace mixer

namespace lfo
{
    juce::String getSawtoothStringFromValue (int value, int maximumLength = 0);

    /** Layer LFO rate 0..1: the label of its tempo division when synced, else the rate curve's hertz. */
    juce::String getRateStringFromValue (float value, bool synced);
    /** Synced: a division label, a fraction in quarter notes or a number of whole notes; a length that
    is none of the divisions gives -1/17 (snapped to the first). Free: hertz through the inverse curve. */
    std::optional<float> getRateValueFromString (const juce::String& text, bool synced);
} // namespace lfo

namespace vcf
{
    juce::String getRevStringFromValue (int value, int maximumLength = 0);
    juce::String getQcompStringFromValue (int value, int maximumLength = 0);

    /** Cutoff 0..1 as hertz of the filter model that is selected ("3" when model3 is true). */
    juce::String getCutoffString (float value, bool model3);
    std::optional<float> getCutoffValue (const juce::String& text, bool model3);

    /** Bound to one layer's filter group: the model is read from the parameter in the group whose ID
    contains modelParameterId, at every call. */
    TextFromValue getCutoffStringFromValue (const juce::AudioProcessorParameterGroup& group, juce::String modelParameterId);
    ValueFromText getCutoffValueFromString (const juce::AudioProcessorParameterGroup& group, juce::String modelParameterId,
                                            std::function<float()> currentValue);
} // namespace vcf

namespace chords
{
    juce::String getPositionStringFromValue (int value, int maximumLength = 0);
} // namespace chords

namespace fx
{
    juce::String getPhaserPolesStringFromValue (int value, int maximumLength = 0);

    /** Effect filter cutoff 0..1 as 16 x 1250^(v^0.5625645) hertz. */
    juce::String getFilterFreqStringFromValue (float value, int maximumLength = 0);
    std::optional<float> getFilterFreqValueFromString (const juce::String& text);

    juce::String getCompressorRatioStringFromValue (float value, int maximumLength = 0);

    /** Phaser rate 0..1: the label of its tempo division when synced, else 0.1 + 4.9 x hertz. */
    juce::String getPhaserRateString (float value, bool synced);
    std::optional<float> getPhaserRateValue (const juce::String& text, bool synced);

    /** Tremolo rate 0..1: the label of its tempo division when synced, else 0.1 + 9.9 x^2 hertz. */
    juce::String getTremoloRateString (float value, bool synced);
    std::optional<float> getTremoloRateValue (const juce::String& text, bool synced);

    /** Bound to the effect group: the sync switch is the parameter whose ID equals syncParameterId. */
    TextFromValue getPhaserRateStringFromValue (const juce::AudioProcessorParameterGroup& group, juce::String syncParameterId);
    ValueFromText getPhaserRateValueFromString (const juce::AudioProcessorParameterGroup& group, juce::String syncParameterId,
                                                std::function<float()> currentValue);
    TextFromValue getTremoloRateStringFromValue (const juce::AudioProcessorParameterGroup& group, juce::String syncParameterId);
    ValueFromText getTremoloRateValueFromString (const juce::AudioProcessorParameterGroup& group, juce::String syncParameterId,
                                                 std::function<float()> currentValue);

    /** Reverb preset index as its name from presets (the index rounded and kept within the list). */
    std::function<juce::String (double)> reverbPresetStringFromValue (juce::StringArray presets = mappings::fx::ReverbPresets);
    /** A preset name, ignoring case, back to its index; 0 when none matches. */
    std::function<double (const juce::String&)>
        reverbPresetValueFromString (juce::StringArray presets = mappings::fx::ReverbPresets);
} // namespace fx

namespace delay
{
    /** Delay time: milliseconds when free; when synced the label of the notch closest to the value
    (the value itself is not changed: it is played as it is). */
    juce::String getDelayTimeStringFromValue (float value, bool synced, const std::vector<float>& notches);
    /** Synced: a beat-subdivision label (ignoring case) gives its length in quarter notes. Otherwise
    the leading number is milliseconds; a text without one gives 0. */
    std::optional<float> getDelayTimeValueFromString (const juce::String& text, bool synced);
} // namespace delay

namespace osc
{
    /** Semitone offset typed into an oscillator frequency field, rounded to the nearest whole number
    (halves to even); an empty text or one without a number gives 0. */
    std::optional<int> parseSemitoneOffsetText (juce::String text);
} // namespace osc

// Choices ---------------------------------------------------------------------------------------

/** list[value], or empty text for a value outside the list. */
juce::String getChoiceStringFromValue (const juce::StringArray& list, int value);

// The choice texts of the named lists: the entry at value, or empty text outside the list.
namespace fx
{
    juce::String getFxTypeStringFromValue (int value, int maximumLength = 0);
    juce::String getDistortionTypeStringFromValue (int value, int maximumLength = 0);
    juce::String getFilterFxModeStringFromValue (int value, int maximumLength = 0);
    juce::String getTremoloWaveformStringFromValue (int value, int maximumLength = 0);
} // namespace fx

namespace arp
{
    juce::String getRateStringFromValue (int value, int maximumLength = 0);
    juce::String getModeStringFromValue (int value, int maximumLength = 0);
} // namespace arp

namespace chords
{
    juce::String getModeStringFromValue (int value, int maximumLength = 0);
} // namespace chords

namespace mod
{
    juce::String getModVelocityDestStringFromValue (int value, int maximumLength = 0);
    juce::String getModReleaseVelocityDestStringFromValue (int value, int maximumLength = 0);
    juce::String getModAftertouchTimbreDestStringFromValue (int value, int maximumLength = 0);
} // namespace mod

/** The text function of a choice parameter over list (the value truncated toward zero). */
TextFromValue makeChoiceStringFromValue (juce::StringArray list);

/** The index of a typed choice: exact (normalised) entry, then an abbreviation of an entry, then an
    entry containing the text or contained in it; -1 when nothing matches. Owns its copy of list. */
ValueFromText getArrayValueFromString (juce::StringArray list);

// Syncable X-Mod times ----------------------------------------------------------------------------

namespace xmod
{
    /** The shape name at index value of shapes, empty outside the list. */
    juce::String getXlfoShapeStringFromValue (const juce::StringArray& shapes, int value);
    /** The index of the shape name equal to text (case-sensitive), or -1. */
    float getXlfoShapeValueFromString (const juce::StringArray& shapes, const juce::String& text);

    /** An X-Mod time or period 0..1: its beat label when synced, else seconds with three decimals. */
    template <typename Range>
    juce::String getSyncableTimeString (float value, bool synced)
    {
        using Log = RangeBaseLog<Range, typename Range::BeatDivisions>;

        if (synced)
            return detail::labelOfBeats (Log::denormalise (value, true));

        return juce::String (static_cast<double> (Log::denormalise (value, false)), 3) + " s";
    }

    /** Synced: a label, a fraction or a number of beats that is one of the range's divisions. Free:
    seconds (a trailing "s" allowed), rounded to the millisecond, inverted through the range's fast
    logarithm and refined by at most two secant steps against its power formula, then settled on the
    value that shows those seconds. */
    template <typename Range>
    std::optional<float> getValueFromSyncableTimeString (const juce::String& text, bool synced)
    {
        using Log = RangeBaseLog<Range, typename Range::BeatDivisions>;
        constexpr float accepted = 0.0005f;
        constexpr float relativeStep = 0.000001f;
        constexpr float flatSlope = 0.000000001f;

        auto trimmed = text.trim();

        if (trimmed.isEmpty())
            return std::nullopt;

        if (synced)
        {
            auto beats = detail::beatsFromLabel (trimmed);

            if (! beats)
                beats = detail::beatsFromFraction (trimmed);

            if (! beats)
                beats = detail::readFiniteNumber (trimmed);

            if (! beats || mappings::BeatSubdivision.count (*beats) == 0)
                return std::nullopt;

            return Log::normalise (*beats, true);
        }

        if (trimmed.endsWithChar ('s') || trimmed.endsWithChar ('S'))
            trimmed = trimmed.dropLastCharacters (1).trimEnd();

        const auto number = detail::readNumber (trimmed);

        if (number && ! std::isfinite (*number))
            return std::nullopt;

        // A free time without a number reads as 0 s: the shortest time.
        const auto typedSeconds = number ? static_cast<float> (*number) : 0.0f;
        const auto target = std::round (1000.0f * typedSeconds) / 1000.0f;

        const auto toNormalised = [] (float seconds) { return Log::normalise (seconds, false); };
        const auto toSeconds = [] (float normalised) { return Log::denormalise (normalised, false); };
        const auto closeEnough = [&] (float seconds)
        { return std::abs (target - toSeconds (toNormalised (seconds))) <= accepted; };

        const auto settled = [&] (float normalised)
        {
            return detail::settleOnShownReading (normalised, target, toSeconds,
                                                 [] (float seconds) { return juce::String (static_cast<double> (seconds), 3); });
        };

        if (closeEnough (target))
            return settled (toNormalised (target));

        auto corrected = target;

        for (int step = 0; step < 2; ++step)
        {
            const auto h = std::max (std::abs (corrected), 1.0f) * relativeStep;
            auto slope = (toSeconds (toNormalised (corrected + h)) - toSeconds (toNormalised (corrected))) / h;

            if (std::abs (slope) <= flatSlope)
                slope = 1.0f;

            corrected = (target - toSeconds (toNormalised (corrected))) / slope + corrected;

            if (closeEnough (corrected))
                break;
        }

        return settled (toNormalised (corrected));
    }

    /** The value-to-text function of a syncable time parameter; isSynced is asked at every call. */
    template <typename Range>
    TextFromValue makeSyncableTimeStringFromValue (std::function<bool()> isSynced)
    {
        return [isSynced = std::move (isSynced)] (float value, int) { return getSyncableTimeString<Range> (value, isSynced()); };
    }

    /** The text-to-value function of a syncable time parameter; a text that gives no value keeps
    currentValue(). */
    template <typename Range>
    ValueFromText makeValueFromSyncableTimeString (std::function<bool()> isSynced, std::function<float()> currentValue)
    {
        return keepCurrentValueOnFailure ([isSynced = std::move (isSynced)] (const juce::String& text)
                                          { return getValueFromSyncableTimeString<Range> (text, isSynced()); },
                                          std::move (currentValue));
    }
} // namespace xmod
} // namespace torvane::utils::scaling
