// The voice sections of each layer: Osc 1, Osc 2, Filter, Amplifier and Mixer.

#include "Parameters.h"
#include "XmoddedParameter.h"

#include <constants/ParameterIds.h>
#include <parameters/Scaling.h>

#include <cstdlib>

namespace torvane
{
namespace ids = parameter::ids;
namespace scaling = utils::scaling;

namespace
{
    const juce::String& osc1FrequencyId = ids::osc1::Frequency;

    // The travel has 48 steps, and taking 24 off centres them, giving offsets from -24 to +24. The
    // offset must stay half the span for 0 to fall at mid-travel.
    constexpr int semitoneSpan = 48;
    constexpr int semitoneOffset = 24;
    // Steps run from 0 to 107, which as step + 1 covers MIDI notes 1 to 108.
    constexpr int noteSteps = 107;
    constexpr int lowFrequencySteps = 76;
    // The last step that the low setting treats differently. Above it both settings show the same
    // note.
    constexpr int lastSemitoneNote = 47;
    // Scale, divisor and offset form a straight line in whole numbers. Step 0 gives note 32, and
    // step 47 gives 169999 / 10000 + 32 = 48. Step 48 then gives 49 by the ordinary rule, so the
    // two parts join without a gap. Changing one of these numbers alone breaks the join.
    constexpr int lowNoteScale = 3617;
    constexpr int lowNoteDivisor = 10000;
    constexpr int lowNoteOffset = 32;
    // Note 60 is written as C5, which makes note 0 the C of octave 0.
    constexpr int middleCOctave = 5;

    /** A gain of -3 dB at the mixer's full-scale position 120 of 127. */
    const float mixerDefaultLevel = static_cast<float> (std::pow (10.0, -0.15) * 120.0 / 127.0);
    // The square root of 10^-0.3 is 10^-0.15, so this comes to the same level as the oscillators'
    // default, about 0.669.
    const float noiseDefaultLevel = static_cast<float> (std::sqrt (std::pow (10.0, -0.3)) * 120.0 / 127.0);

    // Joins section and label with the separator. The String around the first part makes this text
    // joining and not pointer arithmetic.
    juce::String section (const char* sectionName, const char* label)
    {
        return juce::String (sectionName) + Parameters::SubgroupSeparator + label;
    }

    // Turns a 0 to 1 position into a signed offset: 0.5 gives step 24 and shows 0, and 0.75 gives
    // step 36 and shows +12. Positions outside the range are held at the ends. The maximum length
    // is ignored, so the text is not shortened.
    juce::String semitoneText (float value, int)
    {
        const auto semitones =
            juce::jlimit (0, semitoneSpan, juce::roundToInt (value * static_cast<float> (semitoneSpan))) - semitoneOffset;
        // Only positive offsets need a sign added, since the number itself already carries a
        // minus.
        return semitones > 0 ? "+" + juce::String (semitones) : juce::String (semitones);
    }

    // The inverse of semitoneText: an offset of 12 gives 36 / 48 = 0.75. Larger offsets are held
    // at 24 either way. Text that does not parse counts as 0 and so gives 0.5, the centre of the
    // travel, rather than leaving the knob where it was.
    float semitoneValue (const juce::String& text)
    {
        const auto semitones =
            juce::jlimit (-semitoneOffset, semitoneOffset, scaling::osc::parseSemitoneOffsetText (text).value_or (0));
        return static_cast<float> (semitones + semitoneOffset) / static_cast<float> (semitoneSpan);
    }

    /** The note Osc 2 shows at a step of its travel when it does not follow the keyboard. */
    juce::String osc2NoteName (int step, bool low)
    {
        // With low on, up to step 47, about three steps share a note: the division drops the
        // remainder, so steps 0, 1 and 2 all give 32 and step 3 gives 33. Names are written with
        // flats, so note 49 reads Db4.
        const auto note = (step > lastSemitoneNote || ! low) ? step + 1 : (step * lowNoteScale) / lowNoteDivisor + lowNoteOffset;
        return juce::MidiMessage::getMidiNoteName (note, false, true, middleCOctave);
    }

    /** Switch values of the layer being edited; both off once the parameter set is gone. */
    struct Osc2Switches
    {
        // When on, the knob shows semitone offsets and the low switch has no effect on its text.
        bool tracking = false;
        // When on, the lower part of the travel is squeezed into notes 32 to 48.
        bool low = false;
    };

    // Reads the switches afresh at each call, so a text follows a switch that was flipped after
    // the parameter was made. Layer 0 stands for the layer being edited.
    Osc2Switches readOsc2Switches (const ParameterSetLink& link)
    {
        // The link may be empty, so the pointer is tested before use and is not kept beyond this
        // call.
        if (auto* parameters = link.get())
            return { parameters->getValue (ids::osc2::KeyboardTracking, 0) != 0.0f,
                     parameters->getValue (ids::osc2::LowFrequency, 0) != 0.0f };

        return {};
    }
} // namespace

// The 0.5 default for the frequency is an offset of 0 semitones. Sawtooth starts on and is the
// only waveform switch of the two oscillators that does.
void Parameters::addOsc1 (LayerGroups& groups)
{
    // The reader needs no keepValueOnFailure around it, because semitoneValue has an answer for
    // any text.
    XmoddedParameter::addToLayerGroups<XmoddedParameterPoly> (osc1FrequencyId, section ("Osc 1", "Frequency"), { 0.0f, 1.0f },
                                                              0.5f, *this, groups, semitoneText, semitoneValue);
    Parameter<bool>::addToLayerGroups (ids::osc1::Sawtooth, section ("Osc 1", "Sawtooth"), true, *this, groups, false);
    Parameter<bool>::addToLayerGroups (ids::osc1::Square, section ("Osc 1", "Square"), false, *this, groups, false);
    XmoddedParameter::addToLayerGroups<XmoddedParameterPoly> (ids::osc1::PulseWidth, section ("Osc 1", "Pulse Width"),
                                                              { 0.0f, 1.0f }, 0.5f, *this, groups, scaling::getPercentageString,
                                                              keepValueOnFailure (scaling::getPercentageValueFromString));
    Parameter<bool>::addToLayerGroups (ids::osc1::Sync, section ("Osc 1", "Sync"), false, *this, groups, false);
}

// The two frequency functions must agree on the switches, or a text shown in one mode would be
// read back in the other. Both therefore start with the same call to readOsc2Switches and the same
// tracking test.
void Parameters::addOsc2 (LayerGroups& groups)
{
    // Holds its own copy of link instead of this, so it can still be called when the parameter set
    // has gone. It then acts as if both switches were off.
    const auto frequencyText = [setLink = link] (float value, int maximumLength) -> juce::String
    {
        const auto switches = readOsc2Switches (*setLink);
        if (switches.tracking)
            return semitoneText (value, maximumLength);

        // The default of 0.5 gives 53.5, rounded to step 54. That is note 55, shown as G4, whether
        // low is on or off.
        return osc2NoteName (juce::roundToInt (value * static_cast<float> (noteSteps)), switches.low);
    };

    // Tries three readings in order: a semitone offset if tracking is on, then a note name, then a
    // plain number. Names must come before numbers, because a name starts with a letter and would
    // read as the number 0.
    const auto frequencyValue = [setLink = link] (const juce::String& text) -> float
    {
        const auto switches = readOsc2Switches (*setLink);
        if (switches.tracking)
            return semitoneValue (text);

        // A note name as the knob shows it reads back as the first step that shows it.
        const auto typed = text.trim();
        // Compares the typed text with the name of each step from the bottom up, ignoring case.
        // With low on, Ab2 belongs to steps 0 to 2 and reads back as 0, so the value may move down
        // a little while the name shown stays the same.
        for (int step = 0; step <= noteSteps; ++step)
            if (osc2NoteName (step, switches.low).equalsIgnoreCase (typed))
                return static_cast<float> (step) / static_cast<float> (noteSteps);

        // The leading whole number, as atoi reads it, without atoi's overflow.
        const auto number = std::strtol (text.toRawUTF8(), nullptr, 10);
        const auto steps = switches.low ? lowFrequencySteps : noteSteps;
        // On overflow strtol returns the largest or smallest long, and the limit then brings that
        // to an end of the travel. A negative number, or text without a leading number, gives 0.
        // The limits are cast to long because jlimit needs its arguments to share a type.
        return static_cast<float> (juce::jlimit (0L, static_cast<long> (steps), number)) / static_cast<float> (steps);
    };

    XmoddedParameter::addToLayerGroups<XmoddedParameterPoly> (ids::osc2::Frequency, section ("Osc 2", "Frequency"),
                                                              { 0.0f, 1.0f }, 0.5f, *this, groups, frequencyText, frequencyValue);
    XmoddedParameter::addToLayerGroups<XmoddedParameterPoly> (ids::osc2::Fine, section ("Osc 2", "Fine"), { 0.0f, 1.0f }, 0.0f,
                                                              *this, groups, scaling::getCentsStringFromValue,
                                                              keepValueOnFailure (scaling::getCentsValueFromString));
    // All three waveforms start off, so a new set has only Osc 1 selected as a wave source.
    Parameter<bool>::addToLayerGroups (ids::osc2::Sawtooth, section ("Osc 2", "Sawtooth"), false, *this, groups, false);
    Parameter<bool>::addToLayerGroups (ids::osc2::Triangle, section ("Osc 2", "Triangle"), false, *this, groups, false);
    Parameter<bool>::addToLayerGroups (ids::osc2::Square, section ("Osc 2", "Square"), false, *this, groups, false);
    XmoddedParameter::addToLayerGroups<XmoddedParameterPoly> (ids::osc2::PulseWidth, section ("Osc 2", "Pulse Width"),
                                                              { 0.0f, 1.0f }, 0.5f, *this, groups, scaling::getPercentageString,
                                                              keepValueOnFailure (scaling::getPercentageValueFromString));
    // This switch and the next are the ones readOsc2Switches looks up by ID for the frequency
    // text. With both off to begin with, the knob starts out showing note names.
    Parameter<bool>::addToLayerGroups (ids::osc2::LowFrequency, section ("Osc 2", "Low Frequency"), false, *this, groups, false);
    Parameter<bool>::addToLayerGroups (ids::osc2::KeyboardTracking, section ("Osc 2", "Keyboard Tracking"), false, *this, groups,
                                       false);
}

// Nearly everything here goes to both layers in one call. Cutoff is the exception and is handled
// at the end.
void Parameters::addFilter (LayerGroups& groups)
{
    // Fixes the 0 to 1 range for this section, so callers pass positions as defaults and leave the
    // units to the text functions.
    const auto addPoly = [this, &groups] (const juce::String& id, const char* label, float defaultValue,
                                          const TextFromValue& text, const ValueFromText& value)
    {
        XmoddedParameter::addToLayerGroups<XmoddedParameterPoly> (id, section ("Filter", label), { 0.0f, 1.0f }, defaultValue,
                                                                  *this, groups, text, value);
    };

    Parameter<int>::addToLayerGroups (ids::filter::Rev, section ("Filter", "Rev"), { 0, 1 }, 0, *this, groups,
                                      scaling::vcf::getRevStringFromValue, nullptr, false);
    addPoly (ids::filter::Resonance, "Resonance", 0.0f, scaling::getPercentageString,
             keepValueOnFailure (scaling::getPercentageValueFromString));
    addPoly (ids::filter::EnvelopeAmount, "Envelope Amount", 0.0f, scaling::getPercentageString,
             keepValueOnFailure (scaling::getPercentageValueFromString));
    addPoly (ids::filter::Keyboard, "Keyboard", 0.0f, scaling::getPercentageString,
             keepValueOnFailure (scaling::getPercentageValueFromString));
    addPoly (ids::filter::Attack, "Attack", 0.0f, scaling::adsr::getEnvAttackStringFromValue,
             keepValueOnFailure (scaling::adsr::getEnvAttackValueFromString));
    addPoly (ids::filter::Decay, "Decay", 0.0f, scaling::adsr::getEnvDecayStringFromValue,
             keepValueOnFailure (scaling::adsr::getEnvDecayValueFromString));
    // Starts at full level, while attack and decay start at 0, so the default envelope has no slow
    // rise and no fall while a note is held.
    addPoly (ids::filter::Sustain, "Sustain", 1.0f, scaling::getDecibelStringFromValue,
             keepValueOnFailure (scaling::getValueFromDecibelString));
    // Release shares the decay's text functions, so equal positions of the two knobs show equal
    // times.
    addPoly (ids::filter::Release, "Release", 0.0f, scaling::adsr::getEnvDecayStringFromValue,
             keepValueOnFailure (scaling::adsr::getEnvDecayValueFromString));

    // The last index, not the count: 0 to 7 makes eight settings.
    static constexpr int lastQComp = 7;
    Parameter<int>::addToLayerGroups (ids::filter::QComp, section ("Filter", "Q Comp"), { 0, lastQComp }, 0, *this, groups,
                                      scaling::vcf::getQcompStringFromValue, nullptr, false);

    // Added one layer at a time: each cutoff's texts follow the filter model of its own layer's group.
    addLayeredParamId (ids::filter::Cutoff);
    // Layers count from 1 and the groups from 0, so layer 1 uses groups[0]. Starting at 0 would
    // wrap the unsigned index to a huge number.
    for (int layer = 1; layer <= numLayers; ++layer)
    {
        // The group pointer is dereferenced without a test, so the groups must be made before this
        // runs and must not yet have been moved into the layout.
        auto& group = *groups[static_cast<size_t> (layer) - 1];
        // Both layers pass the same ID and are told apart by the layer number. The text functions
        // are built inside the loop because each pair is given this layer's group along with the
        // ID of the Rev choice.
        XmoddedParameter::addParameterToGroup<XmoddedParameterPoly> (
            ids::filter::Cutoff, "Cutoff", { 0.0f, 1.0f }, 1.0f, *this, group, layer,
            scaling::vcf::getCutoffStringFromValue (group, ids::filter::Rev),
            scaling::vcf::getCutoffValueFromString (group, ids::filter::Rev, ownCurrentValue()), true);
    }
}

// Uses the same defaults and text functions as the filter's envelope, so the two sets of envelope
// knobs read alike. A change of units made in one section needs the same change in the other.
void Parameters::addAmplifier (LayerGroups& groups)
{
    const auto addPoly = [this, &groups] (const juce::String& id, const char* label, float defaultValue,
                                          const TextFromValue& text, const ValueFromText& value)
    {
        XmoddedParameter::addToLayerGroups<XmoddedParameterPoly> (id, section ("Amplifier", label), { 0.0f, 1.0f }, defaultValue,
                                                                  *this, groups, text, value);
    };

    addPoly (ids::amplifier::Attack, "Attack", 0.0f, scaling::adsr::getEnvAttackStringFromValue,
             keepValueOnFailure (scaling::adsr::getEnvAttackValueFromString));
    addPoly (ids::amplifier::Decay, "Decay", 0.0f, scaling::adsr::getEnvDecayStringFromValue,
             keepValueOnFailure (scaling::adsr::getEnvDecayValueFromString));
    addPoly (ids::amplifier::Sustain, "Sustain", 1.0f, scaling::getDecibelStringFromValue,
             keepValueOnFailure (scaling::getValueFromDecibelString));
    addPoly (ids::amplifier::Release, "Release", 0.0f, scaling::adsr::getEnvDecayStringFromValue,
             keepValueOnFailure (scaling::adsr::getEnvDecayValueFromString));
}

// The defaults are neither 0 nor 1 but the levels worked out at the top, which are positions on
// the same 0 to 1 travel.
void Parameters::addMixer (LayerGroups& groups)
{
    const auto addPoly = [this, &groups] (const juce::String& id, const char* label, float defaultValue,
                                          const TextFromValue& text, const ValueFromText& value)
    {
        XmoddedParameter::addToLayerGroups<XmoddedParameterPoly> (id, section ("Mixer", label), { 0.0f, 1.0f }, defaultValue,
                                                                  *this, groups, text, value);
    };

    addPoly (ids::mixer::Osc1Level, "Osc 1 Level", mixerDefaultLevel, scaling::mixer::getOscLevelStringFromValue,
             keepValueOnFailure (scaling::mixer::getOscLevelValueFromString));
    addPoly (ids::mixer::Osc2Level, "Osc 2 Level", mixerDefaultLevel, scaling::mixer::getOscLevelStringFromValue,
             keepValueOnFailure (scaling::mixer::getOscLevelValueFromString));
    // Noise has text functions of its own, so although its default position equals the
    // oscillators', the level shown is worked out separately.
    addPoly (ids::mixer::NoiseLevel, "Noise Level", noiseDefaultLevel, scaling::mixer::getNoiseLevelStringFromValue,
             keepValueOnFailure (scaling::mixer::getNoiseLevelValueFromString));
}
} // namespace torvane
