// The last sections of each layer: arpeggiator, chord generator and layer controls.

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
    // An index into mappings::arp::Rate, not a rate: an entry inserted before position 6 would
    // shift the default to a different rate.
    constexpr int defaultArpRate = 6; // "1/4"
    // This limit and the next serve both the arpeggiator's Octave and the layer's Octave
    // Transpose, so a change here moves both ranges.
    constexpr int lowestOctave = -2;
    constexpr int highestOctave = 2;
    constexpr float shortestGate = 0.1f;
    constexpr int firstPattern = 1;
    constexpr int lastPattern = 25;
    // Used with both signs: the strum covers the 201 whole numbers from -100 to 100, with its
    // default 0 in the middle.
    constexpr int strumLimit = 100;
    // Position has just two values, 0 and 1; a further one needs a text in
    // getPositionStringFromValue as well.
    constexpr int lastChordPosition = 1;
    constexpr int maximumBendSemitones = 24;
    constexpr int defaultBendSemitones = 12;
    constexpr int lastPanMode = 1;
    /** A gain of -6 dB. */
    const float minusSixDecibels = std::pow (10.0f, -0.3f);
} // namespace

// Runs between the creation of the groups and their move into the layout. Each call gets the whole
// set of groups, so one statement here declares the setting for the layers together.
void Parameters::addArp (LayerGroups& groups)
{
    Parameter<bool>::addToLayerGroups (ids::arp::Enable, "Enable", false, *this, groups, false);
    // One table supplies the upper limit, the shown texts and the parser, which keeps the three in
    // step. The limit is the last valid index, size() - 1, so the table must have at least one
    // entry; an empty one would give a range of 0 to -1.
    Parameter<int>::addToLayerGroups (ids::arp::Rate, "Rate", { 0, mappings::arp::Rate.size() - 1 }, defaultArpRate, *this,
                                      groups, scaling::makeChoiceStringFromValue (mappings::arp::Rate),
                                      scaling::getArrayValueFromString (mappings::arp::Rate), false);
    Parameter<int>::addToLayerGroups (ids::arp::Octave, "Octave", { lowestOctave, highestOctave }, 0, *this, groups,
                                      scaling::controls::getOctaveStringFromValue, nullptr, false);
    // The range starts at 0.1, not at 0, so the gate length cannot reach zero; the default 0.5 is
    // a fraction, shown as a percentage.
    Parameter<float>::addToLayerGroups (ids::arp::GateLength, "Gate", { shortestGate, 1.0f }, 0.5f, *this, groups,
                                        scaling::getPercentageRoundedString,
                                        keepValueOnFailure (scaling::getPercentageRoundedValueFromString), false);
    Parameter<float>::addToLayerGroups (ids::arp::Swing, "Swing", { 0.0f, 1.0f }, 0.0f, *this, groups,
                                        scaling::getPercentageRoundedString,
                                        keepValueOnFailure (scaling::getPercentageRoundedValueFromString), false);
    Parameter<int>::addToLayerGroups (ids::arp::Mode, "Mode", { 0, mappings::arp::Mode.size() - 1 }, 0, *this, groups,
                                      scaling::makeChoiceStringFromValue (mappings::arp::Mode), nullptr, false);
    // Patterns count from 1, so code that uses this value to index a zero-based table has to
    // subtract 1: pattern 25 would be entry 24.
    Parameter<int>::addToLayerGroups (ids::arp::Pattern, "Pattern", { firstPattern, lastPattern }, firstPattern, *this, groups,
                                      mappings::arp::getPatternStringFromValue, nullptr, false);
    // Starts at the top of its range, unlike Swing, which starts at the bottom.
    Parameter<float>::addToLayerGroups (ids::arp::Chance, "Chance", { 0.0f, 1.0f }, 1.0f, *this, groups,
                                        scaling::getPercentageRoundedString,
                                        keepValueOnFailure (scaling::getPercentageRoundedValueFromString), false);
}

void Parameters::addChords (LayerGroups& groups)
{
    Parameter<bool>::addToLayerGroups (ids::chords::Enable, "Enable", false, *this, groups, false);
    // The value is a position in mappings::chords::Mode, so reordering that table changes what an
    // already stored number selects.
    Parameter<int>::addToLayerGroups (ids::chords::Mode, "Mode", { 0, mappings::chords::Mode.size() - 1 }, 0, *this, groups,
                                      scaling::makeChoiceStringFromValue (mappings::chords::Mode),
                                      scaling::getArrayValueFromString (mappings::chords::Mode), false);
    Parameter<int>::addToLayerGroups (ids::chords::Strum, "Strum", { -strumLimit, strumLimit }, 0, *this, groups,
                                      scaling::getPercentageIntString, nullptr, false);
    Parameter<int>::addToLayerGroups (ids::chords::Position, "Position", { 0, lastChordPosition }, 0, *this, groups,
                                      scaling::chords::getPositionStringFromValue, nullptr, false);
}

void Parameters::addControls (LayerGroups& groups)
{
    // The template argument picks the parameter class, XmoddedParameterPoly here and
    // XmoddedParameterGlobal for PanSpread below. The value itself is a linear gain; only its text
    // is in decibels, so the default of about 0.501 reads as roughly -6 dB.
    XmoddedParameter::addToLayerGroups<XmoddedParameterPoly> (ids::controls::Volume, "Volume", { 0.0f, 1.0f }, minusSixDecibels,
                                                              *this, groups, scaling::getDecibelStringFromValue,
                                                              keepValueOnFailure (scaling::getValueFromDecibelString));
    // Both bend ranges run from 0 to 24 semitones, so the number holds a distance without a
    // direction: the default 12 is one octave for the lower and for the upper bend, and a reader
    // has to apply the sign.
    Parameter<int>::addToLayerGroups (ids::controls::PitchBendLower, "Pitch Bend Lower", { 0, maximumBendSemitones },
                                      defaultBendSemitones, *this, groups, nullptr, nullptr, false);
    Parameter<int>::addToLayerGroups (ids::controls::PitchBendUpper, "Pitch Bend Upper", { 0, maximumBendSemitones },
                                      defaultBendSemitones, *this, groups, nullptr, nullptr, false);
    Parameter<int>::addToLayerGroups (ids::controls::OctaveTranspose, "Octave Transpose", { lowestOctave, highestOctave }, 0,
                                      *this, groups, scaling::controls::getOctaveStringFromValue, nullptr, false);
    // A choice between 0 and 1; the limit lastPanMode and the texts of getPanModeStringFromValue
    // have to grow together.
    Parameter<int>::addToLayerGroups (ids::controls::PanMode, "Pan Mode", { 0, lastPanMode }, 0, *this, groups,
                                      scaling::controls::getPanModeStringFromValue, nullptr, false);
    XmoddedParameter::addToLayerGroups<XmoddedParameterGlobal> (ids::controls::PanSpread, "Pan Spread", { 0.0f, 1.0f }, 0.0f,
                                                                *this, groups, scaling::getPercentageString,
                                                                keepValueOnFailure (scaling::getPercentageValueFromString));
}
} // namespace torvane
