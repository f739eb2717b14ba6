/*
 * Pins the conversions between parameter values and the texts shown or typed for them, in both
 * directions. Most tests are tables: text rows run through expectTexts, parse rows through
 * expectParses, and small adapters bring the functions under test to one signature. An optional
 * parse result without a value means that the text is unusable; other unusual input is clamped to
 * the range or reported as minus one step of a list. The last tests bind conversions to a switch
 * and flip it, to show that the switch is read at call time and not when the conversion is made.
 */
#include <dsp/ResponseCurves.h>
#include <parameters/Scaling.h>
#include <utils/XmodRanges.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace torvane::utils;
using namespace torvane::utils::scaling;

namespace
{
using Parse = std::function<std::optional<float> (const juce::String&)>;

const auto& arpRates = mappings::arp::Rate;
const auto& chordModes = mappings::chords::Mode;
const auto& fxTypes = mappings::fx::Types;
const auto& reverbPresets = mappings::fx::ReverbPresets;
const auto& xlfoShapes = mappings::xmod::XlfoShapes;
const auto& delayNotches = mappings::fx::DelayTimeNotch;

// A juce::String built from a plain char pointer expects ASCII, so texts with multi-byte
// characters have to be wrapped as UTF-8 first.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// One row of a text table. The name only labels a failure, since many rows share one loop.
struct TextCase
{
    const char* name;
    std::function<juce::String (float)> text;
    float value;
    juce::String expected;
};

void expectTexts (std::initializer_list<TextCase> cases)
{
    // EXPECT rather than ASSERT, so one wrong text does not hide the rows after it.
    for (const auto& c : cases)
        EXPECT_EQ (c.text (c.value), c.expected) << c.name << " of " << c.value;
}

struct ParseCase
{
    const char* name;
    Parse parse;
    juce::String text;
    // Without a value, the row demands that the parse rejects the text.
    std::optional<float> expected;
    // Zero demands an exact float match. Rows whose result goes through a logarithm or a rounded
    // decimal usually set a small tolerance instead.
    float tolerance = 0.0f;
};

void expectParses (std::initializer_list<ParseCase> cases)
{
    for (const auto& c : cases)
    {
        const auto result = c.parse (c.text);

        // A rejected text has no number to compare, so the row ends here. The value_or only feeds
        // the failure message.
        if (! c.expected)
        {
            EXPECT_FALSE (result.has_value()) << c.name << " of \"" << c.text << "\" gave " << result.value_or (0.0f);
            continue;
        }

        // The dereference below needs a value. ASSERT returns from this helper, so the remaining
        // rows of the table are skipped when a parse gives nothing.
        ASSERT_TRUE (result.has_value()) << c.name << " of \"" << c.text << "\"";
        EXPECT_NEAR (*result, *c.expected, c.tolerance) << c.name << " of \"" << c.text << "\"";
    }
}

template <typename Function>
std::function<juce::String (float)> text (Function function)
{
    // Adapts functions that take a value and a second int argument, as JUCE's text callbacks do,
    // and passes 0 for that argument.
    return [function] (float value) { return function (value, 0); };
}

// The same for functions that take an index. The cast cuts toward zero, so table rows use whole
// numbers, and -1.0f arrives as -1 to probe below the range.
std::function<juce::String (float)> intText (juce::String (*function) (int, int))
{
    return [function] (float value) { return function (static_cast<int> (value), 0); };
}
} // namespace

TEST (Scaling, ContinuousTexts)
{
    // Gains follow 20 x log10: 2.0 gives +6.02 dB and 0.5 gives -6.02 dB. At 60/127 the oscillator
    // level reads half gain, while the noise level reads a quarter, 20 x log10 (0.25) = -12.04 dB.
    // The dual text shows the remainder first, so 0.25 reads 75 / 25. Minus 12.5 cents rounds away
    // from zero to -13. Rows at 2.0 and -1.0 check that out-of-range values show the end of the
    // range.
    expectTexts ({
        { "decibel", text (getDecibelStringFromValue), 0.0f, "-INF dB" },
        { "decibel", text (getDecibelStringFromValue), 1.0f, "0.00 dB" },
        { "decibel", text (getDecibelStringFromValue), 2.0f, "+6.02 dB" },
        { "decibel", text (getDecibelStringFromValue), 0.5f, "-6.02 dB" },
        { "decibel", text (getDecibelStringFromValue), 0.00001f, "-INF dB" }, // exactly -100 dB
        { "dB", text (getDbStringFromValue), -6.0f, "-6.00 dB" },
        { "percentage", text (getPercentageString), 0.5f, "50.00%" },
        { "percentage", text (getPercentageString), -1.0f, "-100.00%" },
        { "percentage", text (getPercentageString), 0.123456f, "12.35%" },
        { "percentage rounded", text (getPercentageRoundedString), 0.5f, "50%" },
        { "percentage int", text (getPercentageIntString), 35.0f, "35%" },
        { "dual", text (getDualPercentageString), 0.25f, "75.00 / 25.00%" },
        { "dual", text (getDualPercentageString), 0.0f, "100.00 / 0.00%" },
        { "stereo", text (getPercentageStereoString), -0.25f, "-25.00% L" },
        { "stereo", text (getPercentageStereoString), 0.0f, "0.00%" },
        { "stereo", text (getPercentageStereoString), 0.25f, "25.00% R" },
        { "unison detune", text (controls::getUnisonDetuneString), 0.0f, "Off" },
        { "unison detune", text (controls::getUnisonDetuneString), 0.1f, "10.00%" },
        { "ms", text (getMsStringFromValue), 12.34f, "12.3 ms" },
        { "seconds", text (getSecondsStringFromValue), 0.25f, "0.25 s" },
        { "seconds", text (getSecondsStringFromValue), 0.1234f, "0.123 s" },
        { "attack", text (adsr::getEnvAttackStringFromValue), 0.0f, "0.000 ms" },
        { "attack", text (adsr::getEnvAttackStringFromValue), 0.5f, "117 ms" },
        { "attack", text (adsr::getEnvAttackStringFromValue), 1.0f, "30000 ms" },
        { "attack", text (adsr::getEnvAttackStringFromValue), 0.25f, "0.458 ms" },
        { "decay", text (adsr::getEnvDecayStringFromValue), 1.0f, "28000 ms" },
        { "glide", text (getGlideTimeStringFromValue), 0.0f, "0.00 ms" },
        { "glide", text (getGlideTimeStringFromValue), 1.0f, "5000 ms" },
        { "glide", text (getGlideTimeStringFromValue), 2.0f, "5000 ms" },
        { "hertz", text (getHertzStringFromValue), 1.234f, "1.23 Hz" },
        { "effect filter", text (fx::getFilterFreqStringFromValue), 0.0f, "16 Hz" },
        { "effect filter", text (fx::getFilterFreqStringFromValue), 1.0f, "20000 Hz" },
        { "effect filter", text (fx::getFilterFreqStringFromValue), -1.0f, "16 Hz" },
        { "cents", text (getCentsStringFromValue), 0.5f, "50 cents" },
        { "cents", text (getCentsStringFromValue), -0.125f, "-13 cents" },
        { "octave", text (controls::getOctaveStringFromValue), 1.0f, "+1" },
        { "octave", text (controls::getOctaveStringFromValue), 0.0f, "0" },
        { "octave", text (controls::getOctaveStringFromValue), -2.0f, "-2" },
        { "osc level", text (mixer::getOscLevelStringFromValue), 0.0f, "-INF dB" },
        { "osc level", text (mixer::getOscLevelStringFromValue), 1.0f, "0.00 dB" },
        { "osc level", text (mixer::getOscLevelStringFromValue), 60.0f / 127.0f, "-6.02 dB" },
        { "noise level", text (mixer::getNoiseLevelStringFromValue), 60.0f / 127.0f, "-12.04 dB" },
        { "compressor ratio", text (fx::getCompressorRatioStringFromValue), 1.0f, "1:1" },
        { "compressor ratio", text (fx::getCompressorRatioStringFromValue), 2.0f, "2.0:1" },
        { "compressor ratio", text (fx::getCompressorRatioStringFromValue), 4.5f, "4.5:1" },
        { "compressor ratio", text (fx::getCompressorRatioStringFromValue), 20.0f, "20:1" },
    });
}

TEST (Scaling, ContinuousParses)
{
    // The flag picks the filter model, and with it the curve and the limits: true for model 3,
    // false for models 1/2.
    const auto cutoffModel12 = [] (const juce::String& t) { return vcf::getCutoffValue (t, false); };
    const auto cutoffModel3 = [] (const juce::String& t) { return vcf::getCutoffValue (t, true); };

    // Decibels invert to 10^(dB / 20), so -6 dB is 0.5012. A lone number in the dual field is the
    // first share, so "30" gives 1 - 0.3 = 0.7. Typed numbers are clamped before conversion:
    // cutoff "5" counts as 10 Hz, and in model 3 "99999" counts as 8400 Hz and "0" as 25 Hz, since
    // 25 / 13300 = 0.0018797. An attack keeps its sign, so "-30000" gives -1. An oscillator level
    // of 0 dB lands on 120/127, not on the top of the knob.
    expectParses ({
        { "decibel", getValueFromDecibelString, "-INF dB", 0.0f },
        { "decibel", getValueFromDecibelString, "-6 dB", 0.5011872f, 1.0e-6f },
        { "decibel", getValueFromDecibelString, "+6.02dB", 2.0f, 1.0e-3f },
        { "decibel", getValueFromDecibelString, "abc", 1.0f }, // a decibel text without a number is 0 dB
        { "percentage", getPercentageValueFromString, "50%", 0.5f },
        { "percentage", getPercentageValueFromString, " -100.00 %", -1.0f },
        { "percentage rounded", getPercentageRoundedValueFromString, "50", 0.5f },
        { "dual", getDualPercentageValueFromString, "30", 0.7f, 1.0e-6f },
        { "dual", getDualPercentageValueFromString, "75.00 / 25.00%", 0.25f, 1.0e-6f },
        { "stereo", getPercentageStereoValueFromString, "-25.00% L", -0.25f },
        { "stereo", getPercentageStereoValueFromString, "25 L", 0.25f }, // sides are not read
        { "stereo", getPercentageStereoValueFromString, "150", 1.0f },
        { "stereo", getPercentageStereoValueFromString, "   ", 0.0f }, // empty: centre
        { "ms", getMsValueFromString, "12 ms", 12.0f },
        { "ms", getMsValueFromString, "12ms", 12.0f },
        { "ms", getMsValueFromString, " 12", 12.0f },
        { "seconds", getSecondsValueFromString, "0.25 s", 0.25f },
        { "attack", adsr::getEnvAttackValueFromString, "30000", 1.0f },
        { "attack", adsr::getEnvAttackValueFromString, "0", 0.0f },
        { "attack", adsr::getEnvAttackValueFromString, "117", 0.5f, 1.0e-3f },
        { "attack", adsr::getEnvAttackValueFromString, "99999", 1.0f },
        { "attack", adsr::getEnvAttackValueFromString, "-30000", -1.0f },
        { "decay", adsr::getEnvDecayValueFromString, "28000", 1.0f },
        { "glide", getGlideTimeValueFromString, "0", 0.0f },
        { "glide", getGlideTimeValueFromString, "-5", 0.0f },
        // A typed time of a curve point lands on its setting, however closely the short points crowd.
        { "glide", getGlideTimeValueFromString, "2.5 ms", 23.0f / 127.0f, 1.0e-5f },
        { "glide", getGlideTimeValueFromString, "20", 53.0f / 127.0f, 1.0e-5f },
        { "glide", getGlideTimeValueFromString, "46", 61.0f / 127.0f, 1.0e-5f },
        { "hertz", getHertzValueFromString, "2.5 Hz", 2.5f },
        { "effect filter", fx::getFilterFreqValueFromString, "10", 0.0f, 1.0e-6f },
        { "effect filter", fx::getFilterFreqValueFromString, "50000", 1.0f, 1.0e-3f },
        { "effect filter", fx::getFilterFreqValueFromString, "20000", 1.0f, 1.0e-3f },
        { "cents", getCentsValueFromString, "50 cents", 0.5f },
        { "cents", getCentsValueFromString, "-13", -0.13f, 1.0e-6f },
        { "osc level", mixer::getOscLevelValueFromString, "0", 0.9448819f },
        { "osc level", mixer::getOscLevelValueFromString, "-INF dB", 0.0f },
        { "osc level", mixer::getOscLevelValueFromString, "-100", 0.0f },
        { "noise level", mixer::getNoiseLevelValueFromString, "-12.04", 60.0f / 127.0f, 1.0e-4f },
        { "cutoff 1/2", cutoffModel12, "8800", 1.0f - std::log2 (12735.0f / 8800.0f) / 10.474f, 1.0e-6f },
        { "cutoff 1/2", cutoffModel12, "5", std::log2 (10.0f / 12735.0f) / 10.474f + 1.0f, 1.0e-6f },
        { "cutoff 3", cutoffModel3, "99999", 1.0f - std::log2 (13300.0f / 8400.0f) / 10.566f, 1.0e-6f },
        { "cutoff 3", cutoffModel3, "0", std::log2 (0.0018796993f) / 10.566f + 1.0f, 1.0e-6f },
    });

    // A typed glide lands where the knob shows it, the longest included.
    for (const auto& [typed, shown] : { std::pair { "99999", "5000 ms" }, { "5", "5.00 ms" }, { "4997", "4997 ms" } })
        EXPECT_EQ (getGlideTimeStringFromValue (getGlideTimeValueFromString (typed).value_or (-1.0f)), shown) << typed;

    // The time base is exponential, start x (end / start)^value: 10 x 100^0.5 = 100. Equal knob
    // steps therefore multiply the time by equal factors.
    EXPECT_EQ (denormaliseTimeBase (10.0f, 1000.0f, 0.5f), 100.0f);
    // The inverse, log (100 / 10) / log (1000 / 10) = 0.5.
    EXPECT_EQ (normaliseTimeBase (10.0f, 1000.0f, 100.0f), 0.5f);
    // Zero has no logarithm; a time below the start gives 0.
    EXPECT_EQ (normaliseTimeBase (10.0f, 1000.0f, 0.0f), 0.0f);
    EXPECT_EQ (denormaliseTimeBase (0.125f, 4.0f, 0.0f), 0.125f);
    EXPECT_EQ (denormaliseTimeBase (0.125f, 4.0f, 1.0f), 4.0f);
    // 0.125 x 32^0.5 = 0.7071, the geometric middle of the range and not its average.
    EXPECT_NEAR (denormaliseTimeBase (0.125f, 4.0f, 0.5f), 0.70710677f, 1.0e-6f);
    // A time past the end gives 1, not a value above it.
    EXPECT_EQ (normaliseTimeBase (0.125f, 4.0f, 100.0f), 1.0f);
}

TEST (Scaling, CutoffTextsFollowTheFilterModel)
{
    // Both models run over the same knob positions, so the rows below differ only by the model
    // flag.
    const auto model12 = [] (float v) { return vcf::getCutoffString (v, false); };
    const auto model3 = [] (float v) { return vcf::getCutoffString (v, true); };

    // The curve used by the parses, 12735 x 2^(10.474 x (value - 1)), gives 12735 Hz at 1 and
    // about 9 Hz at 0, so the texts 8800 Hz and 10 Hz show the limits at work. In the middle it
    // gives about 337.7 Hz, which is shown as 337. Model 3 is limited in the same way to 25 and
    // 8400 Hz.
    expectTexts ({
        { "cutoff 3", model3, 1.0f, "8400 Hz" },
        { "cutoff 3", model3, 0.0f, "25 Hz" },
        { "cutoff 1/2", model12, 1.0f, "8800 Hz" },
        { "cutoff 1/2", model12, 0.5f, "337 Hz" },
        { "cutoff 1/2", model12, 0.0f, "10 Hz" },
    });
}

TEST (Scaling, ChoiceTexts)
{
    // Builds the text function from a list of names; the rows compare it with the ready-made
    // effect type function.
    const auto fxType = makeChoiceStringFromValue (fxTypes);

    // Two habits for an index outside the choices are pinned here. Layer, layer mode and
    // portamento fall through to their last name, so layer 0 reads "B" and layer mode -1 reads
    // "Alternate". Conversions that read a list give an empty text instead, as effect type 7 does.
    // Patterns count from 1 to 25, so both 0 and 26 are empty.
    expectTexts ({
        { "layer", intText (controls::getLayerStringFromValue), 1.0f, "A" },
        { "layer", intText (controls::getLayerStringFromValue), 2.0f, "B" },
        { "layer", intText (controls::getLayerStringFromValue), 0.0f, "B" },
        { "layer mode", intText (controls::getLayerModeStringFromValue), 3.0f, "Split" },
        { "layer mode", intText (controls::getLayerModeStringFromValue), 4.0f, "Alternate" },
        { "layer mode", intText (controls::getLayerModeStringFromValue), -1.0f, "Alternate" },
        { "pan mode", intText (controls::getPanModeStringFromValue), 0.0f, "Centre" },
        { "pan mode", intText (controls::getPanModeStringFromValue), 1.0f, "Random" },
        { "poly mode", intText (controls::getPolyModeStringFromValue), 1.0f, "Mono" },
        { "poly mode", intText (controls::getPolyModeStringFromValue), 2.0f, "Legato" },
        { "porta", intText (controls::getPortaGlissStringFromValue), 2.0f, "Glissando" },
        { "porta", intText (controls::getPortaGlissStringFromValue), 3.0f, "Legato Gliss" },
        { "porta", intText (controls::getPortaGlissStringFromValue), -1.0f, "Legato Gliss" },
        { "sawtooth", intText (lfo::getSawtoothStringFromValue), 2.0f, "Down" },
        { "filter rev", intText (vcf::getRevStringFromValue), 0.0f, "1/2" },
        { "filter rev", intText (vcf::getRevStringFromValue), 1.0f, "3" },
        { "q comp", intText (vcf::getQcompStringFromValue), 0.0f, "Off" },
        { "q comp", intText (vcf::getQcompStringFromValue), 7.0f, "7" },
        { "chord position", intText (chords::getPositionStringFromValue), 1.0f, "POST-ARP" },
        { "phaser poles", intText (fx::getPhaserPolesStringFromValue), 1.0f, "12" },
        { "pattern", intText (mappings::arp::getPatternStringFromValue), 0.0f, "" },
        { "pattern", intText (mappings::arp::getPatternStringFromValue), 26.0f, "" },
        { "pattern", intText (mappings::arp::getPatternStringFromValue), 1.0f, utf8 ("1 \xe2\x97\x8f") },
        { "pattern", intText (mappings::arp::getPatternStringFromValue), 25.0f,
          utf8 ("25 \xe2\x97\x8f\xe2\x97\x8b\xe2\x97\x8b\xe2\x97\x8b\xe2\x97\x8f\xe2\x97\x8f\xe2\x97\x8f\xe2\x97\x8f") },
        { "fx type", [&] (float v) { return fxType (v, 0); }, 6.0f, "Compressor" },
        { "fx type", [&] (float v) { return fxType (v, 0); }, 7.0f, "" },
        { "fx type", [&] (float v) { return fxType (v, 0); }, -1.0f, "" },
        { "fx type (named)", intText (fx::getFxTypeStringFromValue), 7.0f, "" },
        { "fx type (named)", intText (fx::getFxTypeStringFromValue), 3.0f, "Distortion" },
        { "distortion type", intText (fx::getDistortionTypeStringFromValue), 3.0f, "Harmonic" },
        { "filter fx mode", intText (fx::getFilterFxModeStringFromValue), 4.0f, "" },
        { "tremolo waveform", intText (fx::getTremoloWaveformStringFromValue), 4.0f, "Square" },
        { "arp rate", intText (arp::getRateStringFromValue), 6.0f, "1/4" },
        { "arp mode", intText (arp::getModeStringFromValue), 4.0f, "Assign" },
        { "chord mode", intText (chords::getModeStringFromValue), 17.0f, "Octave" },
        { "velocity dest", intText (mod::getModVelocityDestStringFromValue), 0.0f, "Filter Cutoff" },
        { "release velocity dest", intText (mod::getModReleaseVelocityDestStringFromValue), -1.0f, "" },
        { "aftertouch dest", intText (mod::getModAftertouchTimbreDestStringFromValue), 0.0f, "Filter Cutoff" },
        { "xlfo shape", [] (float v) { return xmod::getXlfoShapeStringFromValue (xlfoShapes, static_cast<int> (v)); }, 8.0f, "" },
        { "xlfo shape", [] (float v) { return xmod::getXlfoShapeStringFromValue (xlfoShapes, static_cast<int> (v)); }, 7.0f,
          "Random Sine" },
    });

    // Works on doubles and goes to the nearest preset inside the list: 2.4 becomes 2, 7.0 is held
    // at the last preset, and -1.0 at the first.
    const auto presetText = fx::reverbPresetStringFromValue();
    EXPECT_EQ (presetText (2.4), "Medium");
    EXPECT_EQ (presetText (7.0), "Huge");
    EXPECT_EQ (presetText (-1.0), "Slapback");

    // Case and surrounding spaces do not matter here. An unknown name gives 0, which is also the
    // first preset, so a caller cannot tell the two apart.
    const auto presetValue = fx::reverbPresetValueFromString();
    EXPECT_EQ (presetValue ("large"), 3.0);
    EXPECT_EQ (presetValue (" Huge "), 4.0);
    EXPECT_EQ (presetValue ("xyz"), 0.0);

    // Unlike the preset names, shapes must match exactly, and -1 reports a miss.
    EXPECT_EQ (xmod::getXlfoShapeValueFromString (xlfoShapes, "Ramp Up"), 2.0f);
    EXPECT_EQ (xmod::getXlfoShapeValueFromString (xlfoShapes, "sine"), -1.0f); // case-sensitive
}

TEST (Scaling, ChoiceParse)
{
    // Each call returns a parse tied to one list, so the same typed text can mean different
    // things: "7" is a chord here, not a rate.
    const auto rate = getArrayValueFromString (arpRates);
    const auto chord = getArrayValueFromString (chordModes);

    // Spaces and case are ignored, so " 1 / 4 " finds entry 6 of the rates. The result is the
    // index itself, not a normalised value, and -1 means that nothing matched.
    const std::tuple<const ValueFromText&, juce::String, float> cases[] {
        { rate, " 1 / 4 ", 6.0f }, { rate, "1/16t", 14.0f },   { chord, "maj7", 8.0f }, // abbreviation of "Major 7th"
        { chord, "7", 7.0f }, // "7" is also a pattern's short label, but only the chord is listed
        { chord, "dim", 5.0f }, // contained in "Diminished 7th"
        { chord, "", 0.0f }, // an empty text is contained in every entry
        { chord, "xyz", -1.0f },   { chord, "OCTAVE", 17.0f },
    };

    for (const auto& [parse, typed, expected] : cases)
        EXPECT_EQ (parse (typed), expected) << typed;

    // With an empty list there is nothing to match, which must give the same -1 and not an index
    // of 0.
    EXPECT_EQ (getArrayValueFromString ({}) ("x"), -1.0f);
}

TEST (Scaling, SemitoneOffsetText)
{
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. A text without
    // a number counts as no offset, so it gives 0, while infinity and NaN cannot become an int and
    // give no value.
    const std::pair<const char*, std::optional<int>> cases[] {
        { " +7 semitones", 7 },  { "2.5", 2 }, { "3.5", 4 }, { "-1.5", -2 }, { "abc", 0 }, { "", 0 }, { "inf", std::nullopt },
        { "nan", std::nullopt },
    };

    // Compares the optionals themselves, so a 0 does not pass where no value is expected.
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ (osc::parseSemitoneOffsetText (typed), expected) << typed;
}

TEST (Scaling, LayerLfoRate)
{
    // The flag chooses between the list of note lengths and a rate in Hz.
    const auto synced = [] (float v) { return lfo::getRateStringFromValue (v, true); };
    const auto free = [] (float v) { return lfo::getRateStringFromValue (v, false); };

    // A synced position is an index out of 17 steps: 8/17 is entry 8, and 15/17 is entry 15. The
    // rows with eighths and halves sit on rounding edges, so a different rounding would shift them
    // to a neighbouring length.
    expectTexts ({
        { "synced", synced, 0.0f, "4/1" },
        { "synced", synced, 1.0f, "1/32" },
        { "synced", synced, 8.0f / 17.0f, "1/4" }, // 8/17 x 17 is exactly 8 in single precision
        { "synced", synced, 0.5f, "1/8D" }, // 8.5 rounds up to 9
        { "synced", synced, 15.0f / 17.0f, "1/32D" },
        { "free", free, 0.0f, "0.05 Hz" },
        { "free", free, 1.0f, "28.00 Hz" },
        { "free", free, 63.0f / 127.0f, "1.47 Hz" },
    });

    const Parse syncedParse = [] (const juce::String& t) { return lfo::getRateValueFromString (t, true); };
    const Parse freeParse = [] (const juce::String& t) { return lfo::getRateValueFromString (t, false); };
    // The expected position comes from the lookup itself, so the rows for 2 Hz check that the
    // parse uses this same curve and ignores the unit.
    const auto knobOf2Hz = torvane::dsp::lfoRateNormLookup (2.0f);

    // The unit depends on how the length is typed. "3/16" is 0.1875 quarter notes, which is 1/32D
    // at entry 15, while "0.1875" is that part of a whole note, which is 1/8D at entry 9. A length
    // missing from the list is index -1, so it gives -1/17 and still counts as a value. A free
    // rate of 0 is raised to the lowest rate, 0.04763 Hz.
    expectParses ({
        { "synced", syncedParse, "1/4", 8.0f / 17.0f },
        { "synced", syncedParse, "1 / 2 d", 3.0f / 17.0f }, // "1/2D": spaces and case do not matter
        { "synced", syncedParse, "3/16", 15.0f / 17.0f }, // a fraction counts quarter notes
        { "synced", syncedParse, "0.1875", 9.0f / 17.0f }, // a plain number counts whole notes
        { "synced", syncedParse, "1/64", -1.0f / 17.0f }, // a label that is no division
        { "synced", syncedParse, "3", -1.0f / 17.0f }, // 12 quarter notes: no division
        { "free", freeParse, "2", knobOf2Hz },
        { "free", freeParse, "2 Hz", knobOf2Hz },
        { "free", freeParse, "0", torvane::dsp::lfoRateNormLookup (0.04763f) },
    });

    // A round trip: the parsed position must show the label that was typed.
    EXPECT_EQ (lfo::getRateStringFromValue (*lfo::getRateValueFromString ("1/4", true), true), "1/4");
    // Beyond the top the rate is the fastest the knob shows.
    EXPECT_EQ (lfo::getRateStringFromValue (*lfo::getRateValueFromString ("100", false), false), "28.00 Hz");
}

TEST (Scaling, PhaserAndTremoloRates)
{
    // The synced phaser has 10 steps, so 0.6 is entry 6. The synced tremolo has 16 and cuts the
    // fraction: 0.999 x 16 = 15.98 still reads entry 15, and the last label needs a full 1.0. The
    // free phaser rate is linear, 0.1 + 0.5 x 4.9 = 2.55 Hz.
    expectTexts ({
        { "phaser synced", [] (float v) { return fx::getPhaserRateString (v, true); }, 0.6f, "1/4" },
        { "phaser synced", [] (float v) { return fx::getPhaserRateString (v, true); }, 0.7f, "1/8D" },
        { "phaser synced", [] (float v) { return fx::getPhaserRateString (v, true); }, 0.2f, "7/4" },
        { "phaser synced", [] (float v) { return fx::getPhaserRateString (v, true); }, 1.0f, "1/32" },
        { "phaser free", [] (float v) { return fx::getPhaserRateString (v, false); }, 0.5f, "2.55 Hz" },
        { "phaser free", [] (float v) { return fx::getPhaserRateString (v, false); }, 0.0f, "0.10 Hz" },
        { "phaser free", [] (float v) { return fx::getPhaserRateString (v, false); }, 1.0f, "5.00 Hz" },
        { "tremolo synced", [] (float v) { return fx::getTremoloRateString (v, true); }, 0.0f, "8/1" },
        { "tremolo synced", [] (float v) { return fx::getTremoloRateString (v, true); }, 0.999f, "1/16T" },
        { "tremolo synced", [] (float v) { return fx::getTremoloRateString (v, true); }, 1.0f, "1/32" },
        { "tremolo free", [] (float v) { return fx::getTremoloRateString (v, false); }, 0.0f, "0.10 Hz" },
        { "tremolo free", [] (float v) { return fx::getTremoloRateString (v, false); }, 1.0f, "10.00 Hz" },
    });

    // From here on the same two functions are used for both modes, and only the flag differs.
    const Parse phaserSynced = [] (const juce::String& t) { return fx::getPhaserRateValue (t, true); };
    const Parse phaserFree = [] (const juce::String& t) { return fx::getPhaserRateValue (t, false); };
    const Parse tremoloSynced = [] (const juce::String& t) { return fx::getTremoloRateValue (t, true); };
    const Parse tremoloFree = [] (const juce::String& t) { return fx::getTremoloRateValue (t, false); };

    // As with the layer LFO, a typed fraction counts quarter notes: "3/4" is 1/8D, entry 7 of 10.
    // A length outside the list gives minus one step, -0.1 for the phaser. Free rates are clamped,
    // so "-1" gives 0 and both "10" and "20" give the top of the tremolo.
    expectParses ({
        { "phaser synced", phaserSynced, "1/4", 0.6f },
        { "phaser synced", phaserSynced, "3/4", 0.7f },
        { "phaser synced", phaserSynced, "2", -0.1f }, // two whole notes: not in the list
        { "phaser synced", phaserSynced, "1/32", 1.0f },
        { "phaser free", phaserFree, "2.55", 0.5f, 1.0e-6f },
        { "phaser free", phaserFree, "-1", 0.0f },
        { "tremolo synced", tremoloSynced, "8/1", 0.0f },
        { "tremolo synced", tremoloSynced, "1/4", 8.0f / 16.0f },
        { "tremolo free", tremoloFree, "0.05", 0.0f },
        { "tremolo free", tremoloFree, "20", 1.0f },
        { "tremolo free", tremoloFree, "10", 1.0f },
    });
}

TEST (Scaling, SyncableXmodTimes)
{
    using namespace torvane::xmod::ranges;

    // The three ranges have lists of different sizes, 30 steps for the rate, 33 for the envelope
    // and 34 for the intro, so the same position means another length in each. The envelope list
    // starts with "0", the rate list with 1/256. A position of 2.0 lies past the end of the
    // envelope list and reads "0".
    expectTexts ({
        { "X-LFO rate synced", [] (float v) { return xmod::getSyncableTimeString<XlfoRate> (v, true); }, 1.0f, "64/1" },
        { "X-LFO rate synced", [] (float v) { return xmod::getSyncableTimeString<XlfoRate> (v, true); }, 0.0f, "1/256" },
        { "X-ADSR synced", [] (float v) { return xmod::getSyncableTimeString<XadsrTime> (v, true); }, 0.0f, "0" },
        { "X-ADSR synced", [] (float v) { return xmod::getSyncableTimeString<XadsrTime> (v, true); }, 16.0f / 33.0f, "1/4" },
        { "X-ADSR synced", [] (float v) { return xmod::getSyncableTimeString<XadsrTime> (v, true); }, 2.0f, "0" },
        { "X-LFO intro synced", [] (float v) { return xmod::getSyncableTimeString<XlfoIntro> (v, true); }, 3.0f / 34.0f,
          "1/256T" },
        { "X-ADSR free", [] (float v) { return xmod::getSyncableTimeString<XadsrTime> (v, false); }, 1.0f, "128.000 s" },
        { "X-ADSR free", [] (float v) { return xmod::getSyncableTimeString<XadsrTime> (v, false); }, 0.0f, "0.000 s" },
        { "X-LFO rate free", [] (float v) { return xmod::getSyncableTimeString<XlfoRate> (v, false); }, 0.42859378f, "0.500 s" },
    });

    const Parse adsrSynced = [] (const juce::String& t) { return xmod::getValueFromSyncableTimeString<XadsrTime> (t, true); };
    const Parse rateSynced = [] (const juce::String& t) { return xmod::getValueFromSyncableTimeString<XlfoRate> (t, true); };
    const Parse adsrFree = [] (const juce::String& t) { return xmod::getValueFromSyncableTimeString<XadsrTime> (t, false); };

    // Labels are tried before fractions: "1/4" is the label for one beat, not a quarter of a beat,
    // while "2/8" is no label and so counts as 0.25 beats. Two kinds of miss differ: "5" is no
    // known length and gives no value, but "0" is a length that the rate list lacks and gives
    // -1/30.
    expectParses ({
        { "X-ADSR synced", adsrSynced, "1/4", 16.0f / 33.0f }, // label: 1 beat
        { "X-ADSR synced", adsrSynced, "3/4", 15.0f / 33.0f }, // fraction: 0.75 beats ("1/8D")
        { "X-ADSR synced", adsrSynced, "2/8", 10.0f / 33.0f }, // 0.25 beats, not 1 beat
        { "X-ADSR synced", adsrSynced, "11/2", 22.0f / 33.0f }, // label "1 1/2" without its space
        { "X-ADSR synced", adsrSynced, "1 1/2", 22.0f / 33.0f },
        { "X-ADSR synced", adsrSynced, "5", std::nullopt }, // 5 beats is no length: keep the value
        { "X-ADSR synced", adsrSynced, "0", 0.0f },
        { "X-LFO rate synced", rateSynced, "0", -1.0f / 30.0f }, // a length, but not one of the list
        { "X-LFO rate synced", rateSynced, "64/1", 1.0f },
        { "X-ADSR free", adsrFree, "abc", 0.0f }, // a free time without a number: the shortest
        { "X-ADSR free", adsrFree, "-3", 0.0f },
        { "X-ADSR free", adsrFree, "0.00004", 0.0f }, // rounds to 0 ms
    });

    // Free seconds invert the power formula to within half a millisecond, with or without "s".
    for (const auto* typed : { "0.5", "0.5 s", "0.5S", "1.234", "0.002", "100" })
    {
        // Kept as an optional, because it has to be checked before the formula below can use it.
        const auto value = adsrFree (typed);
        ASSERT_TRUE (value.has_value()) << typed;
        // Feeds the position back through start x ratio^value and compares the seconds with the
        // typed number. The limit of 0.0005 s matches times that are rounded to whole
        // milliseconds.
        EXPECT_NEAR (XadsrTime::start * kelvra::Maths::fastPow (XadsrTime::ratio, *value), juce::String (typed).getFloatValue(),
                     0.0005f)
            << typed;
    }

    // There is no millisecond unit: "250 ms" is 250 seconds, beyond the range's end.
    EXPECT_EQ (adsrFree ("250 ms"), adsrFree ("250"));
    // A free time is not held at the top: 250 s lies beyond the 128 s at position 1, so the
    // position comes out above 1. At the bottom it is held, as "-3" above gives 0.
    EXPECT_GT (*adsrFree ("250 ms"), 1.0f);
}

TEST (Scaling, DelayTime)
{
    // The value is a time in seconds when free, and a length in quarter notes when synced, where
    // the notches supply the labels.
    const auto free = [] (float v) { return delay::getDelayTimeStringFromValue (v, false, delayNotches); };
    const auto synced = [] (float v) { return delay::getDelayTimeStringFromValue (v, true, delayNotches); };

    // A synced value takes the label of the nearest notch: 0.7 is closer to 1/4T (0.667) than to
    // 1/8D (0.75). Exactly halfway between 1/8 (0.5) and 1/4T, the longer one wins. Free times are
    // rounded to whole milliseconds, with a half going up.
    expectTexts ({
        { "free", free, 0.125f, "125 ms" },
        { "free", free, 4.0f, "4000 ms" },
        { "free", free, 0.2505f, "251 ms" }, // 0.2505f x 1000 is 250.5 in single precision
        { "free", free, 0.251f, "251 ms" },
        { "free", free, 0.7f, "700 ms" },
        { "synced", synced, 0.7f, "1/4T" },
        { "synced", synced, 3.5f, "1/1" },
        { "synced", synced, (0.5f + 2.0f / 3.0f) / 2.0f, "1/4T" },
        { "synced", synced, 0.125f, "1/32" },
        { "synced", synced, 4.0f, "1/1" },
    });

    const Parse syncedParse = [] (const juce::String& t) { return delay::getDelayTimeValueFromString (t, true); };
    const Parse freeParse = [] (const juce::String& t) { return delay::getDelayTimeValueFromString (t, false); };

    // Labels give quarter notes, so 1/8D is 0.5 x 1.5 = 0.75 and 1/128 is 4 / 128 = 0.03125. A
    // free "1/4" is not read as a label: its leading 1 is one millisecond, 0.001 s.
    expectParses ({
        { "synced", syncedParse, "1/8D", 0.75f },
        { "synced", syncedParse, "1/8d", 0.75f },
        { "synced", syncedParse, "1/128", 0.03125f },
        { "synced", syncedParse, "250", 0.25f, 1.0e-7f }, // no label: milliseconds
        { "free", freeParse, "250", 0.25f, 1.0e-7f },
        { "free", freeParse, "250 ms", 0.25f, 1.0e-7f },
        { "free", freeParse, "1/4", 0.001f, 1.0e-9f }, // only the leading 1 is a number
        { "free", freeParse, "xyz", 0.0f }, // no number: the shortest time
    });
}

TEST (Scaling, UnusableTextsKeepTheCurrentValue)
{
    // Empty, non-numeric and non-finite texts give no value, unless the text has a meaning of its own.
    const std::pair<const char*, Parse> parses[] {
        { "decibel", getValueFromDecibelString },
        { "percentage", getPercentageValueFromString },
        { "percentage rounded", getPercentageRoundedValueFromString },
        { "dual", getDualPercentageValueFromString },
        { "ms", getMsValueFromString },
        { "seconds", getSecondsValueFromString },
        { "attack", adsr::getEnvAttackValueFromString },
        { "decay", adsr::getEnvDecayValueFromString },
        { "glide", getGlideTimeValueFromString },
        { "hertz", getHertzValueFromString },
        { "effect filter", fx::getFilterFreqValueFromString },
        { "cents", getCentsValueFromString },
        { "osc level", mixer::getOscLevelValueFromString },
        { "noise level", mixer::getNoiseLevelValueFromString },
        { "cutoff", [] (const juce::String& t) { return vcf::getCutoffValue (t, false); } },
        { "lfo rate free", [] (const juce::String& t) { return lfo::getRateValueFromString (t, false); } },
        { "lfo rate synced", [] (const juce::String& t) { return lfo::getRateValueFromString (t, true); } },
        { "phaser free", [] (const juce::String& t) { return fx::getPhaserRateValue (t, false); } },
        { "phaser synced", [] (const juce::String& t) { return fx::getPhaserRateValue (t, true); } },
        { "tremolo free", [] (const juce::String& t) { return fx::getTremoloRateValue (t, false); } },
        { "tremolo synced", [] (const juce::String& t) { return fx::getTremoloRateValue (t, true); } },
        { "X-ADSR synced",
          [] (const juce::String& t)
          { return xmod::getValueFromSyncableTimeString<torvane::xmod::ranges::XadsrTime> (t, true); } },
        { "X-ADSR free",
          [] (const juce::String& t)
          { return xmod::getValueFromSyncableTimeString<torvane::xmod::ranges::XadsrTime> (t, false); } },
        { "delay free", [] (const juce::String& t) { return delay::getDelayTimeValueFromString (t, false); } },
        { "delay synced", [] (const juce::String& t) { return delay::getDelayTimeValueFromString (t, true); } },
    };

    // Texts whose meaning a parse defines itself.
    const juce::StringArray meaningfulNonNumbers { "decibel", "X-ADSR free", "delay free", "delay synced" };

    // Each parse gets the blank and non-finite texts first, with no exemptions, so even a parse
    // that accepts plain words has to reject these.
    for (const auto& [name, parse] : parses)
    {
        for (const auto* typed : { "", "  ", "nan", "NaN dB", "inf", "+inf" })
            EXPECT_FALSE (parse (typed).has_value()) << name << " of \"" << typed << "\"";

        // The exemption goes by the row's name, so renaming a row in the table without changing
        // this list brings the check back. Exempt parses turn a word into a value: "abc" gives 1.0
        // for decibels and 0 for a free X-ADSR time.
        if (! meaningfulNonNumbers.contains (name))
        {
            for (const auto* typed : { "abc", "-", ".", "Hz", "/" })
                EXPECT_FALSE (parse (typed).has_value()) << name << " of \"" << typed << "\"";
        }
    }

    // A number too large for a float is not finite either.
    EXPECT_FALSE (getPercentageValueFromString ("1e999").has_value());
    // 1e40 fits a double but not a float, whose largest value is about 3.4e38, so the check for
    // finite numbers has to hold after narrowing as well.
    EXPECT_FALSE (getMsValueFromString ("1e40").has_value());

    // The stereo parse is tested apart from the loop above because a blank text means centre there
    // and gives 0 instead of no value.
    EXPECT_FALSE (getPercentageStereoValueFromString ("abc").has_value());
    EXPECT_FALSE (getPercentageStereoValueFromString ("-inf").has_value());
    EXPECT_FALSE (getPercentageStereoValueFromString ("nan").has_value());

    // Turns an optional parse into one that always returns a number, by asking the second function
    // for the current value when the text is unusable.
    const auto keep = keepCurrentValueOnFailure (getPercentageValueFromString, [] { return 0.42f; });
    // A usable text wins over the current value; the three calls below fall back to 0.42.
    EXPECT_EQ (keep ("50"), 0.5f);
    EXPECT_EQ (keep ("abc"), 0.42f);
    EXPECT_EQ (keep (""), 0.42f);
    EXPECT_EQ (keep ("nan"), 0.42f);
}

TEST (Scaling, GroupBoundTextsReadTheirSwitchAtEveryCall)
{
    // The groups own their parameters and are declared before the conversions that look into them,
    // so they outlive those conversions.
    juce::AudioProcessorParameterGroup effects ("FX", "FX", " ");
    auto syncOwner = std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "PhaserSync", 1 }, "Sync", false);
    // Taken before the move, which leaves the owner empty. The pointer stays valid because the
    // group now holds the parameter.
    auto* sync = syncOwner.get();
    effects.addChild (std::move (syncOwner));

    // The parameter's ID carries the layer prefix, L2FilterRev, while the conversions below ask
    // for plain FilterRev. The change to 8400 Hz further down shows that the two are matched.
    juce::AudioProcessorParameterGroup filter ("FilterL2", "Layer B Filter", " ");
    auto revOwner = std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "L2FilterRev", 1 }, "Rev", 0, 1, 0);
    auto* rev = revOwner.get();
    filter.addChild (std::move (revOwner));

    // All five conversions are made while both switches are off. They are not made again after the
    // flip, so a state remembered here would fail the second half.
    const auto phaserText = fx::getPhaserRateStringFromValue (effects, "PhaserSync");
    const auto phaserValue = fx::getPhaserRateValueFromString (effects, "PhaserSync", [] { return 0.3f; });
    const auto tremoloText = fx::getTremoloRateStringFromValue (effects, "TremoloSync");
    const auto cutoffText = vcf::getCutoffStringFromValue (filter, "FilterRev");
    const auto cutoffValue = vcf::getCutoffValueFromString (filter, "FilterRev", [] { return 0.9f; });

    // Both switches start off, so the phaser reads in Hz and the cutoff uses the limits of models
    // 1/2.
    EXPECT_EQ (phaserText (0.5f, 0), "2.55 Hz");
    // The fallback functions supply the current value for unusable text, 0.3 here and 0.9 for the
    // cutoff.
    EXPECT_EQ (phaserValue ("abc"), 0.3f);
    EXPECT_EQ (cutoffText (1.0f, 0), "8800 Hz");
    EXPECT_EQ (cutoffValue ("xyz"), 0.9f);

    // Takes a normalised value: 1.0 is on for the sync switch, and the upper end, 1, for the
    // integer range 0 to 1.
    sync->setValueNotifyingHost (1.0f);
    rev->setValueNotifyingHost (1.0f);

    // The same function objects now read the list: 0.6 is entry 6 of 10, and "3/4" is a quarter
    // note count that lands on entry 7.
    EXPECT_EQ (phaserText (0.6f, 0), "1/4");
    EXPECT_EQ (phaserValue ("3/4"), 0.7f);
    EXPECT_EQ (cutoffText (1.0f, 0), "8400 Hz");

    // A switch that is not in the group counts as off.
    EXPECT_EQ (tremoloText (1.0f, 0), "10.00 Hz");
}

TEST (Scaling, SyncableTimeFactoriesFollowTheirSwitch)
{
    // Captured by reference in the lambdas below, so changing it reaches conversions that already
    // exist.
    auto synced = false;
    const auto text = xmod::makeSyncableTimeStringFromValue<torvane::xmod::ranges::XadsrTime> ([&] { return synced; });
    const auto value =
        xmod::makeValueFromSyncableTimeString<torvane::xmod::ranges::XadsrTime> ([&] { return synced; }, [] { return 0.25f; });

    // At 1.0 the free range ends at 128 seconds; after the switch the same position reads the
    // longest length, 64/1.
    EXPECT_EQ (text (1.0f, 0), "128.000 s");
    EXPECT_EQ (value (""), 0.25f);

    // Synced, "abc" is no length and falls back to 0.25. With the switch off the same text would
    // give 0, the shortest time, so the last check also depends on the new state.
    synced = true;
    EXPECT_EQ (text (1.0f, 0), "64/1");
    EXPECT_EQ (value ("1/4"), 16.0f / 33.0f);
    EXPECT_EQ (value ("5"), 0.25f);
    EXPECT_EQ (value ("abc"), 0.25f);
}
