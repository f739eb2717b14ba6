/*
 * Turns parameter values into the text a control shows and typed text back into values. Most pairs
 * are a forward law and its inverse, so a change to one side has to be made to the other as well.
 * Typed text goes through readNumber or readFiniteNumber, and most parsers return an empty
 * optional for text they cannot use; keepCurrentValueOnFailure turns that into the parameter's
 * present value. Texts that depend on a switch, such as tempo sync or filter model, look up that
 * switch in the parameter group at each call. Where the inverse of a curve is only approximate,
 * settleOnShownReading corrects it until the display matches what was typed.
 */
#include "Scaling.h"

#include <constants/Mappings.h>

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <KV_Shared_Lib/dsp/kvlMath.h>
#include <KV_Shared_Lib/parameters/KV_TimebaseProcessorParameterFloat.h>
#include <dsp/ControlLaws.h>
#include <dsp/Glider.h>
#include <dsp/RateRanges.h>
#include <dsp/ResponseCurves.h>

#include <algorithm>
#include <array>
#include <limits>

namespace torvane::utils::scaling
{
namespace
{
    // 20 / ln 10, which turns a natural logarithm of a gain into decibels; nepersPerDecibel is its
    // reciprocal, for the way back.
    constexpr float decibelsPerNeper = 8.685889638065035f;
    constexpr double decibelsPerNeperDouble = 8.685889638065035;
    constexpr float nepersPerDecibel = 0.115129255f;
    // At or below this level the text reads "-INF dB", and a typed mixer level becomes exactly 0.
    constexpr float silenceDecibels = -100.0f;
    constexpr float percent = 100.0f;
    // Steps of 0.0001 in the value, which is 0.01 in a percentage with its two decimals.
    constexpr float percentResolution = 10000.0f;
    constexpr float millisecondsPerSecond = 1000.0f;
    constexpr float secondsPerMillisecond = 0.001f;

    constexpr float levelTravelScale = dsp::levelTravelScale;
    constexpr float levelTravelScaleInverse = dsp::levelTravelTop;

    constexpr float ccScaleMaximum = 127.0f;

    // Envelope times grow with the eighth power of the value, which gives short times most of the
    // travel. The root below undoes it and has to stay its reciprocal.
    constexpr int envelopeCurvePower = 8;
    constexpr float envelopeCurveRoot = 1.0f / static_cast<float> (envelopeCurvePower);
    constexpr float longestAttackMs = 30000.0f;
    constexpr float longestDecayMs = 28000.0f;

    constexpr float longestGlideSeconds = 5.0f;
    constexpr float glideTextDecimalsBelowMs = 10.0f;

    // These constants depend on each other: 16 Hz times 1250 is 20000 Hz, the log ratio is ln
    // 1250, the inverse shape is 1 / 0.5625645, and 0.0625 is 1 / 16. Changing one means
    // recomputing the others.
    constexpr float filterFxLowestHz = 16.0f;
    constexpr float filterFxHighestHz = 20000.0f;
    constexpr float filterFxRatio = 1250.0f;
    constexpr float filterFxShape = 0.5625645f;
    constexpr float filterFxShapeInverse = 1.7775739f;
    constexpr float filterFxLogRatio = 7.1309247f;
    constexpr float filterFxStepsPerHz = 0.0625f;

    constexpr float compressorRatioWholeFrom = 10.0f;
    // Relative, so 1000 Hz is lifted by 0.01 Hz before the cutoff text is cut to whole hertz.
    constexpr float truncationTolerance = 1.0e-5f;

    /** The filter's own cutoff law and the span the knob's text shows. */
    struct CutoffModel
    {
        // The law converts between value and hertz; the two limits only bound the hertz shown or
        // typed.
        dsp::CutoffLaw law;
        float lowestHz, highestHz;
    };

    constexpr CutoffModel cutoffModel3 { dsp::rev3CutoffLaw, 25.0f, 8400.0f };
    constexpr CutoffModel cutoffModel12 { dsp::rev12CutoffLaw, 10.0f, 8800.0f };

    constexpr float lfoLowestTypedHz = 0.04763f;
    constexpr float lfoHighestTypedHz = 28.0f;
    constexpr float wholeNoteBeats = 4.0f;

    // The lowest rate plus the span gives the highest: 0.1 + 9.9 = 10.
    constexpr float tremoloLowestHz = 0.1f;
    constexpr float tremoloSpanHz = 9.9f;
    constexpr float tremoloHighestHz = 10.0f;

    bool approximatelyZero (float x)
    {
        return kelvra::approximatelyEqual (x, 0.0f);
    }

    float roundedToResolution (float value)
    {
        // 0.33333 becomes 3333.3, then 3333, then 0.3333, shown as 33.33%.
        return std::round (value * percentResolution) / percentResolution;
    }

    juce::String fixed (float value, int decimals)
    {
        return juce::String (static_cast<double> (value), decimals);
    }

    juce::String plain (float value)
    {
        return juce::String (static_cast<double> (value));
    }

    std::optional<float> readFinite (const juce::String& text)
    {
        return detail::readFiniteNumber (text);
    }

    juce::String envelopeTimeString (float value, float longestMs)
    {
        // A value of 0.5 with the 30000 ms limit gives 0.00390625 * 30000 = 117.19, rounded to 117
        // ms.
        const auto ms = kelvra::Maths::intPow (value, envelopeCurvePower) * longestMs;

        // Below a millisecond, whole numbers would all read 0 or 1, so three decimals are kept:
        // 0.25 on the attack scale reads "0.458 ms".
        if (ms < 1.0f)
            return fixed (std::round (ms * millisecondsPerSecond) / millisecondsPerSecond, 3) + " ms";

        return plain (std::round (ms)) + " ms";
    }

    std::optional<float> envelopeTimeValue (const juce::String& text, float longestMs)
    {
        const auto ms = readFinite (text);

        if (! ms)
            return std::nullopt;

        // A fractional power of a negative number is not a number, so the root is taken of the
        // magnitude and the sign is put back afterwards. 117 ms of 30000 gives about 0.4999, and
        // times beyond the longest stop at 1.
        const auto magnitude = juce::jlimit (0.0f, 1.0f, std::pow (std::abs (*ms) / longestMs, envelopeCurveRoot));
        return *ms < 0.0f ? -magnitude : magnitude;
    }

    /** Whether the switch that a group-bound text follows is on: the last direct parameter of the group
    whose ID equals (or, for layered IDs, contains) siblingId, with a normalised value not 0. */
    bool isSiblingOn (const juce::AudioProcessorParameterGroup& group, const juce::String& siblingId, bool matchContained)
    {
        const juce::AudioProcessorParameterWithID* sibling = nullptr;

        for (const auto* node : group)
        {
            // A subgroup node has no parameter, so the cast gives null and its contents are not
            // searched.
            if (auto* parameter = dynamic_cast<const juce::AudioProcessorParameterWithID*> (node->getParameter()))
            {
                const auto& id = parameter->getParameterID();

                if (matchContained ? id.contains (siblingId) : id == siblingId)
                    sibling = parameter;
            }
        }

        // A switch that is not in the group counts as off.
        return sibling != nullptr && sibling->getValue() != 0.0f;
    }

    /** The length in beats a synced rate text names: a label, a fraction in quarter notes, or a
    number of whole notes. */
    std::optional<float> beatsOfSyncedRateText (const juce::String& text)
    {
        // Labels go first: a label that contains a slash would otherwise be read as a fraction.
        if (auto beats = detail::beatsFromLabel (text))
            return beats;

        if (auto beats = detail::beatsFromFraction (text))
            return beats;

        // A bare number counts whole notes, so "2" is 2 * 4 = 8 beats, while the fraction "3/4" is
        // 0.75 beats.
        if (auto wholeNotes = readFinite (text))
            return *wholeNotes * wholeNoteBeats;

        return std::nullopt;
    }

    template <typename Divisions>
    std::optional<float> syncedRateValue (const juce::String& text)
    {
        const auto beats = beatsOfSyncedRateText (text);

        if (! beats)
            return std::nullopt;

        return RangeBase<Divisions>::normaliseDivision (*beats);
    }

    using PhaserRateRange = RangeBaseLinear<dsp::PhaserRange, dsp::PhaserBeatDivisions>;
    using TremoloRateRange = RangeBaseHz<dsp::TremoloRange, dsp::TremoloBeatDivisions>;
    using LfoDivisions = RangeBase<dsp::LfoRange::BeatDivisions>;
} // namespace

// Adapts a parser that can fail to a caller that needs a number. currentValue is called only on
// failure and at that moment, so it gives the value of that time and not the one from when the
// function was made.
ValueFromText keepCurrentValueOnFailure (OptionalValueFromText parse, std::function<float()> currentValue)
{
    return [parse = std::move (parse), currentValue = std::move (currentValue)] (const juce::String& text)
    {
        if (auto value = parse (text))
            return *value;

        return currentValue();
    };
}

namespace detail
{
    // getDoubleValue gives 0 for text that holds no number, which would look like a typed 0. This
    // checks the start of the text first, so "abc" is refused while "0", "-.5" and "12 ms" pass,
    // the last one as 12. Infinity and NaN are let through for the callers to judge.
    std::optional<double> readNumber (const juce::String& text)
    {
        auto p = text.getCharPointer().findEndOfWhitespace();

        // Only one sign is skipped, and only to look behind it; the conversion below reads the
        // whole text, sign included.
        if (*p == '-' || *p == '+')
            ++p;

        const auto startsWithWord = [&p] (const char* word)
        {
            auto q = p;

            // At the end of the text the null character matches no letter, so the comparison stops
            // there and does not run past it.
            for (auto* w = word; *w != 0; ++w, ++q)
                if (juce::CharacterFunctions::toLowerCase (*q) != static_cast<juce::juce_wchar> (*w))
                    return false;

            return true;
        };

        const auto startsWithDigit = p.isDigit() || (*p == '.' && (p + 1).isDigit());

        if (! (startsWithDigit || startsWithWord ("inf") || startsWithWord ("nan")))
            return std::nullopt;

        return text.getDoubleValue();
    }

    std::optional<float> readFiniteNumber (const juce::String& text)
    {
        const auto number = readNumber (text);

        // Infinity and NaN pass readNumber, so they are turned away here.
        if (! number || ! std::isfinite (*number))
            return std::nullopt;

        const auto asFloat = static_cast<float> (*number);

        // 1e300 is finite as a double but not as a float, so the check is repeated after
        // narrowing.
        if (! std::isfinite (asFloat))
            return std::nullopt;

        return asFloat;
    }

    juce::String normalisedLabel (const juce::String& text)
    {
        // Case and blanks do not count in a comparison: "Low Pass" and "lowpass" give the same
        // key.
        return text.trim().toLowerCase().removeCharacters (" \t");
    }

    std::optional<float> beatsFromLabel (const juce::String& text)
    {
        const auto key = normalisedLabel (text);

        for (const auto& [beats, label] : mappings::BeatSubdivision)
            if (normalisedLabel (label) == key)
                return beats;

        return std::nullopt;
    }

    std::optional<float> beatsFromFraction (const juce::String& text)
    {
        // Without a slash this is no fraction, and the caller goes on to read it as a plain
        // number.
        if (! text.containsChar ('/'))
            return std::nullopt;

        juce::StringArray tokens;
        tokens.addTokens (text, "/", "");

        // "1/2/4" splits into three parts and is refused.
        if (tokens.size() != 2)
            return std::nullopt;

        const auto numerator = readFiniteNumber (tokens[0]);
        const auto denominator = readFiniteNumber (tokens[1]);

        if (! numerator || ! denominator || *denominator == 0.0f)
            return std::nullopt;

        const auto beats = *numerator / *denominator;
        // Two finite numbers can still overflow when divided, such as a huge numerator over a tiny
        // denominator.
        return std::isfinite (beats) ? std::optional<float> (beats) : std::nullopt;
    }

    juce::String labelOfBeats (float beats)
    {
        // An exact match on the float key. A length that differs from the table entry in its last
        // bit is shown as a number instead of a label.
        const auto entry = mappings::BeatSubdivision.find (beats);
        return entry != mappings::BeatSubdivision.end() ? entry->second : plain (beats);
    }

    // Corrects an inverse that is only approximate. The estimate is kept if its reading shows the
    // same text as the target; otherwise the range 0 to 1 is searched for the target. The reading
    // must rise, or stay level, over that range, and target and reading must be in the same unit.
    float settleOnShownReading (float estimate, float target, const std::function<float (float)>& reading,
                                const std::function<juce::String (float)>& show)
    {
        auto low = 0.0f;
        auto high = 1.0f;
        // A reading beyond the curve's ends keeps what the inverse gave.
        if (show (reading (juce::jlimit (low, high, estimate))) == show (target) || target < reading (low)
            || target > reading (high))
            return estimate;

        // Halving until the two ends are neighbouring floats; a flat stretch gives its lowest value.
        for (int i = 0; i < 64; ++i)
        {
            // While halving, the reading at high is at or above the target, and low moves only to
            // points whose reading is below it, so the target stays between the two.
            const auto middle = low + 0.5f * (high - low);
            // Once the midpoint rounds to one of the ends there is no float left between them.
            if (middle <= low || middle >= high)
                break;
            (reading (middle) < target ? low : high) = middle;
        }
        // Takes whichever end reads closer to the target; on a tie the lower one wins.
        return std::abs (reading (low) - target) <= std::abs (reading (high) - target) ? low : high;
    }
} // namespace detail

// Continuous values -----------------------------------------------------------------------------

juce::String getDecibelStringFromValue (float value, int)
{
    // The logarithm of 0 is minus infinity, which the next test turns into "-INF dB". A value of
    // 0.5 gives -6.02 dB.
    const auto decibels = static_cast<float> (std::log (static_cast<double> (value)) * decibelsPerNeperDouble);

    if (decibels <= silenceDecibels)
        return "-INF dB";

    // Unity gain gets no plus sign.
    if (approximatelyZero (decibels))
        return fixed (decibels, 2) + " dB";

    return (decibels >= 0.0f ? "+" : "") + fixed (decibels, 2) + " dB";
}

std::optional<float> getValueFromDecibelString (const juce::String& text)
{
    // Removes each of these two characters wherever it stands, not the unit as a word. An empty
    // remainder is refused, while words without a number count as 0 dB below.
    const auto stripped = text.removeCharacters ("dB");

    if (stripped.trim().isEmpty())
        return std::nullopt;

    const auto decibels = detail::readNumber (stripped);

    if (! decibels)
        return 1.0f; // no number: 0 dB

    // Minus infinity is let through on purpose: "-INF dB" then gives exp of minus infinity, which
    // is 0, so the silent text reads back as silence.
    if (std::isnan (*decibels) || *decibels == std::numeric_limits<double>::infinity())
        return std::nullopt;

    // -6 dB gives exp (-0.6908), about 0.501.
    return std::exp (static_cast<float> (*decibels) * nepersPerDecibel);
}

juce::String getDbStringFromValue (float value, int)
{
    // The value is already in decibels here, unlike in getDecibelStringFromValue, which takes a
    // gain.
    return fixed (value, 2) + " dB";
}

juce::String getPercentageString (float value, int)
{
    return fixed (roundedToResolution (value) * percent, 2) + "%";
}

std::optional<float> getPercentageValueFromString (const juce::String& text)
{
    if (auto number = readFinite (text))
        return *number / percent;

    return std::nullopt;
}

juce::String getPercentageRoundedString (float value, int)
{
    return juce::String (static_cast<int> (std::round (value * percent))) + "%";
}

std::optional<float> getPercentageRoundedValueFromString (const juce::String& text)
{
    return getPercentageValueFromString (text);
}

juce::String getPercentageIntString (float value, int)
{
    // The value is already a percentage and is not multiplied by 100.
    return plain (value) + "%";
}

juce::String getDualPercentageString (float value, int)
{
    // Rounded once before it is split, so the two shares shown add up to 100: 0.25 reads "75.00 /
    // 25.00%".
    const auto second = roundedToResolution (value);
    return fixed ((1.0f - second) * percent, 2) + " / " + fixed (second * percent, 2) + "%";
}

std::optional<float> getDualPercentageValueFromString (const juce::String& text)
{
    // Only the first share is read, and the value is what it leaves: "75.00 / 25.00%" gives 1 -
    // 0.75 = 0.25. Without the separator the whole text is taken, so "75" gives the same.
    if (auto first = readFinite (text.upToFirstOccurrenceOf (" / ", false, false)))
        return 1.0f - *first / percent;

    return std::nullopt;
}

juce::String getPercentageStereoString (float value, int)
{
    const auto rounded = roundedToResolution (value);
    auto text = fixed (rounded * percent, 2) + "%";

    // Tested after rounding, so a value that shows as zero has no side letter. -0.25 reads
    // "-25.00% L", with both the sign and the letter.
    if (! approximatelyZero (rounded))
        text << (rounded < 0.0f ? " L" : " R");

    return text;
}

std::optional<float> getPercentageStereoValueFromString (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return 0.0f; // centre

    // The signs are removed so that the number is a magnitude, which can be limited to 1; the side
    // comes from a leading minus in the original text. "-25.00% L" gives -0.25.
    const auto number = readFinite (trimmed.removeCharacters ("%+-"));

    if (! number)
        return std::nullopt;

    const auto magnitude = juce::jlimit (0.0f, 1.0f, *number / percent);
    return trimmed.startsWithChar ('-') ? -magnitude : magnitude;
}

juce::String getMsStringFromValue (float value, int)
{
    return fixed (value, 1) + " ms";
}

std::optional<float> getMsValueFromString (const juce::String& text)
{
    return readFinite (text);
}

juce::String getSecondsStringFromValue (float value, int)
{
    return plain (std::round (value * millisecondsPerSecond) / millisecondsPerSecond) + " s";
}

std::optional<float> getSecondsValueFromString (const juce::String& text)
{
    return readFinite (text);
}

juce::String getGlideTimeStringFromValue (float value, int)
{
    // The table is indexed on the 0 to 127 controller scale and holds seconds, hence the factors
    // on both sides.
    const auto ms = synth::Glider::m_lookupTable (ccScaleMaximum * juce::jlimit (0.0f, 1.0f, value)) * millisecondsPerSecond;

    if (ms < glideTextDecimalsBelowMs)
        return fixed (ms, 2) + " ms";

    return plain (std::round (ms)) + " ms";
}

std::optional<float> getGlideTimeValueFromString (const juce::String& text)
{
    const auto ms = readFinite (text);

    if (! ms)
        return std::nullopt;

    // The curve itself, not its sampled table: the table's steps are wider than the first few milliseconds
    // between curve points, so a typed short time landed up to a seventh off.
    const auto seconds = juce::jlimit (0.0f, longestGlideSeconds, *ms * secondsPerMillisecond);
    // The two functions repeat the law and the rounding of getGlideTimeStringFromValue. If that
    // text changes, they have to change too, or the search would compare against a text that is
    // not shown. Times above 5 s have already been brought down to 5 s.
    return detail::settleOnShownReading (
        synth::Glider::m_inverseLookupTable.evaluateCurve (seconds), seconds * millisecondsPerSecond,
        [] (float value) { return synth::Glider::m_lookupTable (ccScaleMaximum * value) * millisecondsPerSecond; },
        [] (float shownMs) { return shownMs < glideTextDecimalsBelowMs ? fixed (shownMs, 2) : plain (std::round (shownMs)); });
}

juce::String getHertzStringFromValue (float value, int)
{
    return fixed (std::round (value * percent) / percent, 2) + " Hz";
}

std::optional<float> getHertzValueFromString (const juce::String& text)
{
    return readFinite (text.removeCharacters ("Hz"));
}

juce::String getCentsStringFromValue (float value, int)
{
    // One unit of the value is 100 cents, so 0.25 reads "25 cents".
    return juce::String (static_cast<int> (std::round (value * percent))) + " cents";
}

std::optional<float> getCentsValueFromString (const juce::String& text)
{
    // The argument is a set of characters, so blanks and these letters go wherever they stand,
    // leaving the number.
    if (auto cents = readFinite (text.removeCharacters (" cents")))
        return *cents / percent;

    return std::nullopt;
}

// Moves evenly on a logarithmic scale from start to end. Both limits must be above 0 and start
// must not exceed end, since their logarithms are taken and the result is limited between them.
float denormaliseTimeBase (float start, float end, float normalised)
{
    // The ends are returned as given, so they do not pick up rounding from the logarithm and
    // exponential.
    if (normalised <= 0.0f)
        return start;

    if (normalised >= 1.0f)
        return end;

    // Double precision inside, so round values land exactly (10..1000 at 0.5 is 100).
    const auto logStart = std::log (static_cast<double> (start));
    const auto logEnd = std::log (static_cast<double> (end));
    const auto value = static_cast<float> (std::exp (logStart + (logEnd - logStart) * static_cast<double> (normalised)));
    return juce::jlimit (start, end, value);
}

float normaliseTimeBase (float start, float end, float value)
{
    const auto logStart = std::log (static_cast<double> (start));
    const auto logEnd = std::log (static_cast<double> (end));
    // The inverse of denormaliseTimeBase: 100 in the range 10 to 1000 gives 0.5. A value of 0
    // gives minus infinity, which the limit below turns into 0.
    const auto normalised = static_cast<float> ((std::log (static_cast<double> (value)) - logStart) / (logEnd - logStart));

    // The logarithm of a negative value is not a number, and limiting would not remove that, so it
    // becomes 0 here.
    if (std::isnan (normalised))
        return 0.0f;

    return juce::jlimit (0.0f, 1.0f, normalised);
}

namespace controls
{
    juce::String getUnisonDetuneString (float value, int maximumLength)
    {
        // Only an exact 0 reads "Off"; a tiny detune still reads "0.00%".
        if (value == 0.0f)
            return "Off";

        return getPercentageString (value, maximumLength);
    }

    juce::String getOctaveStringFromValue (float value, int)
    {
        return (value > 0.0f ? "+" : "") + plain (value);
    }

    juce::String getLayerStringFromValue (int value, int)
    {
        return value == 1 ? "A" : "B";
    }

    juce::String getLayerModeStringFromValue (int value, int)
    {
        static const std::array<const char*, 4> modes { "A", "B", "Stack", "Split" };
        // Value 4 is not in the array and reads "Alternate", as does a negative value or any other
        // outside 0 to 3.
        return juce::isPositiveAndBelow (value, static_cast<int> (modes.size())) ? modes[static_cast<size_t> (value)]
                                                                                 : "Alternate";
    }

    juce::String getPanModeStringFromValue (int value, int)
    {
        return value == 0 ? "Centre" : "Random";
    }

    juce::String getPolyModeStringFromValue (int value, int)
    {
        switch (value)
        {
            case 0: return "Poly";
            case 1: return "Mono";
            default: return "Legato";
        }
    }

    juce::String getPortaGlissStringFromValue (int value, int)
    {
        switch (value)
        {
            case 0: return "Portamento";
            case 1: return "Legato Porta";
            case 2: return "Glissando";
            default: return "Legato Gliss";
        }
    }
} // namespace controls

namespace adsr
{
    juce::String getEnvAttackStringFromValue (float value, int)
    {
        return envelopeTimeString (value, longestAttackMs);
    }

    std::optional<float> getEnvAttackValueFromString (const juce::String& text)
    {
        return envelopeTimeValue (text, longestAttackMs);
    }

    juce::String getEnvDecayStringFromValue (float value, int)
    {
        return envelopeTimeString (value, longestDecayMs);
    }

    std::optional<float> getEnvDecayValueFromString (const juce::String& text)
    {
        return envelopeTimeValue (text, longestDecayMs);
    }
} // namespace adsr

namespace mixer
{
    namespace
    {
        std::optional<float> levelFromDecibelText (const juce::String& text, bool squaredLevel)
        {
            const auto decibels = detail::readNumber (text);

            if (! decibels || std::isnan (*decibels) || *decibels == std::numeric_limits<double>::infinity())
                return std::nullopt;

            // Written as a negated comparison with the level at which the text turns to "-INF dB";
            // minus infinity ends here too and gives an exact 0.
            if (! (*decibels > silenceDecibels))
                return 0.0f;

            // The inverse of the two level texts below. -6 dB is a gain of about 0.501; for a
            // squared level the square root is taken first, about 0.708, and the result is then
            // stretched to the knob's travel.
            const auto gain = std::pow (10.0f, static_cast<float> (*decibels) / 20.0f);
            return (squaredLevel ? std::sqrt (gain) : gain) * levelTravelScaleInverse;
        }
    } // namespace

    juce::String getOscLevelStringFromValue (float value, int maximumLength)
    {
        // The knob's travel is scaled to a gain and limited to 1, so the text does not go above 0
        // dB.
        return getDecibelStringFromValue (juce::jlimit (0.0f, 1.0f, value * levelTravelScale), maximumLength);
    }

    std::optional<float> getOscLevelValueFromString (const juce::String& text)
    {
        return levelFromDecibelText (text, false);
    }

    juce::String getNoiseLevelStringFromValue (float value, int maximumLength)
    {
        // Noise uses the square of the scaled level, so a scaled level of 0.5 is a gain of 0.25
        // and reads -12.04 dB, where an oscillator would read -6.02 dB.
        const auto level = juce::jlimit (0.0f, 1.0f, value * levelTravelScale);
        return getDecibelStringFromValue (level * level, maximumLength);
    }

    std::optional<float> getNoiseLevelValueFromString (const juce::String& text)
    {
        return levelFromDecibelText (text, true);
    }
} // namespace mixer

namespace lfo
{
    juce::String getSawtoothStringFromValue (int value, int)
    {
        switch (value)
        {
            case 0: return "Off";
            case 1: return "Up";
            default: return "Down";
        }
    }

    juce::String getRateStringFromValue (float value, bool synced)
    {
        if (synced)
        {
            const auto& divisions = LfoDivisions::beatDivisions();
            const auto product = static_cast<float> (divisions.size() - 1) * value;
            // Rounds up to the next division: with five divisions, 0.3 gives 4 * 0.3 = 1.2 and so
            // index 2. A value that is not finite cannot be converted to an integer, so it becomes
            // -1 instead.
            const auto index = std::isfinite (product) ? static_cast<long long> (std::ceil (product)) : -1;
            return detail::labelOfBeats (LfoDivisions::divisionAt (index));
        }

        // The rate table is read on the 0 to 127 scale, so the value is scaled up and kept inside
        // it.
        const auto knob = juce::jlimit (0.0f, ccScaleMaximum, value * ccScaleMaximum);
        return fixed (dsp::lfoRateDenormLookup (knob), 2) + " Hz";
    }

    std::optional<float> getRateValueFromString (const juce::String& text, bool synced)
    {
        if (synced)
            return syncedRateValue<dsp::LfoRange::BeatDivisions> (text);

        const auto hertz = readFinite (text);

        if (! hertz)
            return std::nullopt;

        // Typed rates are limited before the inverse, so 50 Hz is treated as 28 Hz.
        const auto clamped = juce::jlimit (lfoLowestTypedHz, lfoHighestTypedHz, *hertz);
        // The reading and its two decimals have to match the unsynced branch of
        // getRateStringFromValue.
        return detail::settleOnShownReading (
            dsp::lfoRateNormLookup (clamped), clamped,
            [] (float value) { return dsp::lfoRateDenormLookup (value * ccScaleMaximum); },
            [] (float shownHz) { return fixed (shownHz, 2); });
    }
} // namespace lfo

namespace vcf
{
    namespace
    {
        const CutoffModel& cutoffModel (bool model3)
        {
            return model3 ? cutoffModel3 : cutoffModel12;
        }
    } // namespace

    juce::String getRevStringFromValue (int value, int)
    {
        return value == 0 ? "1/2" : "3";
    }

    juce::String getQcompStringFromValue (int value, int)
    {
        return value == 0 ? juce::String ("Off") : juce::String (value);
    }

    juce::String getCutoffString (float value, bool model3)
    {
        const auto& model = cutoffModel (model3);
        // A value of 1 gives the law's top frequency, and each step down of 1 / octaves halves it;
        // the result is then held to the span this model shows.
        const auto hertz =
            juce::jlimit (model.lowestHz, model.highestHz, model.law.topHz * std::exp2 ((value - 1.0f) * model.law.octaves));
        // Whole hertz, truncated; a typed whole number comes back from the stored value a hair below itself,
        // which the truncation forgives so the text reads as typed.
        return juce::String (static_cast<int> (hertz * (1.0f + truncationTolerance))) + " Hz";
    }

    std::optional<float> getCutoffValue (const juce::String& text, bool model3)
    {
        const auto hertz = readFinite (text);

        if (! hertz)
            return std::nullopt;

        const auto& model = cutoffModel (model3);
        // A typed value below the span is raised to its lowest frequency, which also keeps 0 and
        // negative numbers away from the logarithm.
        const auto ratio =
            *hertz < model.lowestHz ? model.lowestHz / model.law.topHz : std::min (*hertz, model.highestHz) / model.law.topHz;
        // Undoes the exponential of getCutoffString: the top frequency gives log2 (1) = 0 and so a
        // value of 1.
        return std::log2 (ratio) / model.law.octaves + 1.0f;
    }

    TextFromValue getCutoffStringFromValue (const juce::AudioProcessorParameterGroup& group, juce::String modelParameterId)
    {
        // Keeps a reference to the group, which therefore has to outlive the returned function.
        // The model switch is read at each call, and its ID is matched as a part, so an ID with a
        // layer prefix is found too.
        return [&group, modelParameterId] (float value, int)
        { return getCutoffString (value, isSiblingOn (group, modelParameterId, true)); };
    }

    ValueFromText getCutoffValueFromString (const juce::AudioProcessorParameterGroup& group, juce::String modelParameterId,
                                            std::function<float()> currentValue)
    {
        // The model is read when the text is parsed, so the same number can give different values
        // before and after a model change.
        return keepCurrentValueOnFailure ([&group, modelParameterId] (const juce::String& text)
                                          { return getCutoffValue (text, isSiblingOn (group, modelParameterId, true)); },
                                          std::move (currentValue));
    }
} // namespace vcf

namespace chords
{
    juce::String getPositionStringFromValue (int value, int)
    {
        return value == 0 ? "PRE-ARP" : "POST-ARP";
    }
} // namespace chords

namespace fx
{
    juce::String getPhaserPolesStringFromValue (int value, int)
    {
        return value == 0 ? "6" : "12";
    }

    juce::String getFilterFreqStringFromValue (float value, int)
    {
        // Value 0 gives 16 Hz and value 1 gives 16 * 1250 = 20000 Hz. The shape places 0.5 at 1250
        // to the power 0.6771, about 125, which is about 2000 Hz.
        const auto shaped = std::pow (juce::jlimit (0.0f, 1.0f, value), filterFxShape);
        return juce::String (juce::roundToInt (filterFxLowestHz * kelvra::Maths::fastPow (filterFxRatio, shaped))) + " Hz";
    }

    std::optional<float> getFilterFreqValueFromString (const juce::String& text)
    {
        const auto hertz = readFinite (text);

        if (! hertz)
            return std::nullopt;

        // Frequencies below 16 Hz become ratio 1, whose logarithm is 0, so the result is the
        // bottom of the knob. 2000 Hz gives 2000 * 0.0625 = 125.
        const auto ratio = *hertz < filterFxLowestHz ? 1.0f : std::min (*hertz, filterFxHighestHz) * filterFxStepsPerHz;
        const auto shaped = kelvra::Maths::fastLog (ratio) / filterFxLogRatio;
        // The target is limited to the same span as the text, and the reading repeats the law of
        // getFilterFreqStringFromValue.
        return detail::settleOnShownReading (
            kelvra::Maths::fastPow (shaped, filterFxShapeInverse), juce::jlimit (filterFxLowestHz, filterFxHighestHz, *hertz),
            [] (float value)
            { return filterFxLowestHz * kelvra::Maths::fastPow (filterFxRatio, std::pow (value, filterFxShape)); },
            [] (float shownHz) { return juce::String (juce::roundToInt (shownHz)); });
    }

    juce::String getCompressorRatioStringFromValue (float value, int)
    {
        // 4 reads "4.0:1" and 2.5 reads "2.5:1", but 1 reads "1:1" and 12.4 reads "12:1".
        const auto ratio = value >= compressorRatioWholeFrom || kelvra::approximatelyEqual (value, 1.0f)
            ? juce::String (juce::roundToInt (value))
            : fixed (value, 1);
        return ratio + ":1";
    }

    juce::String getPhaserRateString (float value, bool synced)
    {
        if (synced)
            return detail::labelOfBeats (PhaserRateRange::denormalise (value, true));

        return fixed (PhaserRateRange::denormalise (value, false), 2) + " Hz";
    }

    std::optional<float> getPhaserRateValue (const juce::String& text, bool synced)
    {
        if (synced)
            return syncedRateValue<dsp::PhaserBeatDivisions> (text);

        const auto hertz = readFinite (text);

        if (! hertz)
            return std::nullopt;

        // Undoes a linear law of offset plus scale times value. Zero and negative rates go
        // straight to the bottom of the knob.
        return *hertz > 0.0f ? (*hertz - dsp::PhaserRange::offset) / dsp::PhaserRange::scale : 0.0f;
    }

    juce::String getTremoloRateString (float value, bool synced)
    {
        if (synced)
            return detail::labelOfBeats (TremoloRateRange::denormalise (value, true));

        // A square law: 0.5 gives 0.1 + 9.9 * 0.25 = 2.575 Hz, and 1 gives 10 Hz.
        return fixed (tremoloLowestHz + tremoloSpanHz * value * value, 2) + " Hz";
    }

    std::optional<float> getTremoloRateValue (const juce::String& text, bool synced)
    {
        if (synced)
            return syncedRateValue<dsp::TremoloBeatDivisions> (text);

        const auto hertz = readFinite (text);

        if (! hertz)
            return std::nullopt;

        // Below the lowest rate the square root further down would get a negative number.
        if (*hertz < tremoloLowestHz)
            return 0.0f;

        // The inverse of the square law: 2.575 Hz gives the root of 2.475 / 9.9 = 0.25, which is
        // 0.5. Rates above 10 Hz give 1.
        return std::sqrt ((std::min (*hertz, tremoloHighestHz) - tremoloLowestHz) / tremoloSpanHz);
    }

    TextFromValue getPhaserRateStringFromValue (const juce::AudioProcessorParameterGroup& group, juce::String syncParameterId)
    {
        // The group is held by reference and has to outlive the function. The sync switch is
        // matched by its whole ID here, unlike the filter model, and read at each call.
        return [&group, syncParameterId] (float value, int)
        { return getPhaserRateString (value, isSiblingOn (group, syncParameterId, false)); };
    }

    ValueFromText getPhaserRateValueFromString (const juce::AudioProcessorParameterGroup& group, juce::String syncParameterId,
                                                std::function<float()> currentValue)
    {
        return keepCurrentValueOnFailure ([&group, syncParameterId] (const juce::String& text)
                                          { return getPhaserRateValue (text, isSiblingOn (group, syncParameterId, false)); },
                                          std::move (currentValue));
    }

    TextFromValue getTremoloRateStringFromValue (const juce::AudioProcessorParameterGroup& group, juce::String syncParameterId)
    {
        return [&group, syncParameterId] (float value, int)
        { return getTremoloRateString (value, isSiblingOn (group, syncParameterId, false)); };
    }

    ValueFromText getTremoloRateValueFromString (const juce::AudioProcessorParameterGroup& group, juce::String syncParameterId,
                                                 std::function<float()> currentValue)
    {
        return keepCurrentValueOnFailure ([&group, syncParameterId] (const juce::String& text)
                                          { return getTremoloRateValue (text, isSiblingOn (group, syncParameterId, false)); },
                                          std::move (currentValue));
    }

    std::function<juce::String (double)> reverbPresetStringFromValue (juce::StringArray presets)
    {
        return [presets = std::move (presets)] (double value)
        {
            // NaN would survive the limiting below and has no integer form, and an empty list has
            // no last index.
            if (presets.isEmpty() || std::isnan (value))
                return juce::String();

            const auto lastIndex = static_cast<double> (presets.size() - 1);
            // Limited first, then rounded to the nearest entry, so 2.6 picks index 3 if the list
            // reaches that far, and infinity picks an end of the list.
            const auto index = static_cast<int> (std::lround (juce::jlimit (0.0, lastIndex, value)));
            return presets[index];
        };
    }

    std::function<double (const juce::String&)> reverbPresetValueFromString (juce::StringArray presets)
    {
        return [presets = std::move (presets)] (const juce::String& text)
        {
            const auto trimmed = text.trim();

            for (int i = 0; i < presets.size(); ++i)
                if (presets[i].equalsIgnoreCase (trimmed))
                    return static_cast<double> (i);

            // A name that is not in the list selects the first preset; there is no failure result.
            return 0.0;
        };
    }
} // namespace fx

namespace delay
{
    juce::String getDelayTimeStringFromValue (float value, bool synced, const std::vector<float>& notches)
    {
        if (synced)
        {
            // The value is snapped to the nearest notch before it is named, so a stored length
            // slightly off a division still gets that division's label.
            const auto notch = kelvra::TimebaseProcessorParameterFloat::findClosest (notches, value);

            // Compared with a tolerance, unlike labelOfBeats, which looks up the exact float.
            for (const auto& [beats, label] : mappings::BeatSubdivision)
                if (kelvra::approximatelyEqual (beats, notch))
                    return label;

            return plain (notch);
        }

        // Single precision on purpose: 0.2505 s reads "251 ms" as the stored float gives it.
        return juce::String (static_cast<int> (std::round (value * millisecondsPerSecond))) + " ms";
    }

    std::optional<float> getDelayTimeValueFromString (const juce::String& text, bool synced)
    {
        // Checked here because text without a number gives 0 further down, and clearing the field
        // should count as a failure instead.
        if (text.trim().isEmpty())
            return std::nullopt;

        if (synced)
            for (const auto& [beats, label] : mappings::BeatSubdivision)
                if (label.equalsIgnoreCase (text))
                    return beats;

        const auto ms = detail::readNumber (text);

        if (! ms)
            return 0.0f; // no number: the shortest time

        if (! std::isfinite (*ms))
            return std::nullopt;

        // The text is in milliseconds and the value in seconds: "251" gives 0.251.
        return static_cast<float> (*ms) * secondsPerMillisecond;
    }
} // namespace delay

namespace osc
{
    std::optional<int> parseSemitoneOffsetText (juce::String text)
    {
        // Far beyond any offset a frequency field can take, and safely inside int.
        constexpr float largestOffset = 1.0e6f;

        const auto trimmed = text.trim();

        if (trimmed.isEmpty())
            return 0;

        // Keeps the leading run of signs, digits and points, so "+7 st" is read as +7. An exponent
        // is cut off as well: "1e3" is read as 1.
        auto numeric = trimmed.initialSectionContainingOnly ("+-0123456789.");

        // With no such run the whole text is tried, so "inf" and "nan" are recognised and refused
        // below, while other words give 0.
        if (numeric.isEmpty())
            numeric = trimmed;

        const auto number = detail::readNumber (numeric);

        if (! number)
            return 0;

        if (! std::isfinite (*number))
            return std::nullopt;

        // Limited before rounding, because a number beyond the range of int could not be
        // converted. 7.6 becomes 8.
        return juce::roundToInt (juce::jlimit (-largestOffset, largestOffset, static_cast<float> (*number)));
    }
} // namespace osc

// Choices ---------------------------------------------------------------------------------------

juce::String getChoiceStringFromValue (const juce::StringArray& list, int value)
{
    // StringArray gives an empty string for an index outside the list, so an unknown value shows
    // as blank.
    return list[value];
}

namespace fx
{
    juce::String getFxTypeStringFromValue (int value, int)
    {
        return mappings::fx::Types[value];
    }
    juce::String getDistortionTypeStringFromValue (int value, int)
    {
        return mappings::fx::DistortionTypes[value];
    }
    juce::String getFilterFxModeStringFromValue (int value, int)
    {
        return mappings::fx::FilterFxModes[value];
    }
    juce::String getTremoloWaveformStringFromValue (int value, int)
    {
        return mappings::fx::TremoloWaveforms[value];
    }
} // namespace fx

namespace arp
{
    juce::String getRateStringFromValue (int value, int)
    {
        return mappings::arp::Rate[value];
    }
    juce::String getModeStringFromValue (int value, int)
    {
        return mappings::arp::Mode[value];
    }
} // namespace arp

namespace chords
{
    juce::String getModeStringFromValue (int value, int)
    {
        return mappings::chords::Mode[value];
    }
} // namespace chords

namespace mod
{
    juce::String getModVelocityDestStringFromValue (int value, int)
    {
        return mappings::mod::VelocityDestinations[value];
    }
    juce::String getModReleaseVelocityDestStringFromValue (int value, int)
    {
        return mappings::mod::ReleaseVelocityDestinations[value];
    }
    juce::String getModAftertouchTimbreDestStringFromValue (int value, int)
    {
        return mappings::mod::AftertouchTimbreDestinations[value];
    }
} // namespace mod

TextFromValue makeChoiceStringFromValue (juce::StringArray list)
{
    return [list = std::move (list)] (float value, int)
    {
        // The largest int becomes 2147483648 as a float, one more than int can hold, so that value
        // has to be refused as well as anything above it.
        if (! std::isfinite (value) || std::abs (value) >= static_cast<float> (std::numeric_limits<int>::max()))
            return juce::String();

        // The conversion cuts off the fraction, so 2.9 picks entry 2.
        return list[static_cast<int> (value)];
    };
}

// Finds the list index that a typed name means, in three steps of falling strictness: the same
// label, a known abbreviation, then a partial match. The order matters, since a partial match
// tried first could take an entry that merely contains the text of another.
ValueFromText getArrayValueFromString (juce::StringArray list)
{
    return [list = std::move (list)] (const juce::String& text)
    {
        const auto key = detail::normalisedLabel (text);

        // Normalised in the same order as the list, so an index found here is also the index in
        // the list.
        juce::StringArray entries;
        for (const auto& entry : list)
            entries.add (detail::normalisedLabel (entry));

        if (const auto exact = entries.indexOf (key); exact >= 0)
            return static_cast<float> (exact);

        // Abbreviations: the lowest entry whose long label has an abbreviation equal to the text.
        auto abbreviated = -1;

        for (const auto& [longLabel, shortLabel] : mappings::Abbreviations)
        {
            if (detail::normalisedLabel (shortLabel) != key)
                continue;

            // -1 when the long label belongs to some other list, as the abbreviation table is not
            // specific to this one.
            const auto index = entries.indexOf (detail::normalisedLabel (longLabel));

            if (index >= 0 && (abbreviated < 0 || index < abbreviated))
                abbreviated = index;
        }

        if (abbreviated >= 0)
            return static_cast<float> (abbreviated);

        // Works both ways, for a shortened name and for one with extra words, and the first entry
        // that fits wins: "pass" picks "Low Pass" if that stands before "High Pass".
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].contains (key) || key.contains (entries[i]))
                return static_cast<float> (i);

        // No entry fits. -1 is not a valid index, so the caller can tell this from the first
        // entry.
        return -1.0f;
    };
}

namespace xmod
{
    juce::String getXlfoShapeStringFromValue (const juce::StringArray& shapes, int value)
    {
        return shapes[value];
    }

    float getXlfoShapeValueFromString (const juce::StringArray& shapes, const juce::String& text)
    {
        // Needs the exact label, including case, and gives -1 when there is none.
        return static_cast<float> (shapes.indexOf (text));
    }
} // namespace xmod
} // namespace torvane::utils::scaling
