/*
 * Finds the expression-modulation destination that a base parameter ID feeds, by an exact lookup
 * in a fixed table.
 */
#include "ModDestinationForParamId.h"

#include <constants/ParameterIds.h>

#include <unordered_map>

namespace torvane::synth
{
std::optional<ModDestination> getModDestForParamId (const juce::String& baseId)
{
    namespace ids = parameter::ids;
    // Built on the first call and only read afterwards; the language guards that initialisation,
    // so simultaneous first calls are fine, but the call that builds the map allocates.
    static const std::unordered_map<juce::String, ModDestination> destinations {
        { ids::filter::Cutoff, FilterCutoff },
        { ids::controls::Volume, Amp },
        { ids::amplifier::Release, AmpEnvelopeRelease },
        { ids::mixer::Osc1Level, Osc1Level },
        { ids::mixer::Osc2Level, Osc2Level },
        { ids::mixer::NoiseLevel, NoiseLevel },
        { ids::filter::Resonance, FilterResonance },
        { ids::filter::EnvelopeAmount, FilterEnvelopeAmount },
        { ids::lfo::InitialAmount, LfoAmount },
        { ids::polymod::FiltEnvAmount, PolyModFiltEnvAmount },
        { ids::polymod::Osc2Amount, PolyModOsc2Amount },
        { ids::lfo::Frequency, LfoFrequency },
        { ids::wheelmod::SourceMix, SourceMix },
        { ids::osc1::PulseWidth, Osc1PulseWidth },
        { ids::osc2::PulseWidth, Osc2PulseWidth },
    };

    if (const auto found = destinations.find (baseId); found != destinations.end())
        return found->second;

    // An ID outside the table is an ordinary case, so callers must test the optional before using
    // it.
    return std::nullopt;
}
} // namespace torvane::synth
