/*
 * Builds, for each layer, the table that links an expression source and a destination to the
 * parameter holding the amount. The arrays below list the links per source; a
 * ModulationDestination writes them into its grid, binding each ID for its own layer, and
 * ModulationDestinations owns one such grid per layer and hands out pointers to them. The grids
 * are filled during construction, and later changes to an amount are seen through the stored
 * parameter pointers, without a rebuild.
 */
#include "ModulationDestinations.h"

#include "EngineBinding.h"
#include <constants/ParameterIds.h>

#include <parameters/ParameterBase.h>
#include <parameters/Parameters.h>

namespace torvane::synth
{
namespace
{
    namespace mod = parameter::ids::modulation;

    /** An amount parameter of a source and the destination it drives. */
    struct Entry
    {
        // A reference, not a copy: the ID string has to outlive the arrays.
        const juce::String& id;
        int destination;
    };

    // The amount parameters of each source and the destination each one drives.
    const std::array<Entry, 7> velocityAmounts { {
        { mod::VelocityDestinationAmounts::FilterCutoff, FilterCutoff },
        { mod::VelocityDestinationAmounts::Amp, Amp },
        { mod::VelocityDestinationAmounts::FilterEnvAmount, FilterEnvelopeAmount },
        { mod::VelocityDestinationAmounts::Osc1Level, Osc1Level },
        { mod::VelocityDestinationAmounts::Osc2Level, Osc2Level },
        { mod::VelocityDestinationAmounts::NoiseLevel, NoiseLevel },
        { mod::VelocityDestinationAmounts::FilterResonance, FilterResonance },
    } };

    // Differs from the velocity list in one destination: the amplifier envelope's release takes
    // the place of Amp.
    const std::array<Entry, 7> releaseVelocityAmounts { {
        { mod::ReleaseVelocityDestinationAmounts::FilterCutoff, FilterCutoff },
        { mod::ReleaseVelocityDestinationAmounts::AmpEnvRelease, AmpEnvelopeRelease },
        { mod::ReleaseVelocityDestinationAmounts::FilterEnvAmount, FilterEnvelopeAmount },
        { mod::ReleaseVelocityDestinationAmounts::Osc1Level, Osc1Level },
        { mod::ReleaseVelocityDestinationAmounts::Osc2Level, Osc2Level },
        { mod::ReleaseVelocityDestinationAmounts::NoiseLevel, NoiseLevel },
        { mod::ReleaseVelocityDestinationAmounts::FilterResonance, FilterResonance },
    } };

    const std::array<Entry, 9> aftertouchAmounts { {
        { mod::AftertouchTimbreDestinationAmounts::FilterCutoff, FilterCutoff },
        { mod::AftertouchTimbreDestinationAmounts::LfoAmount, LfoAmount },
        { mod::AftertouchTimbreDestinationAmounts::PolyModFiltEnvAmount, PolyModFiltEnvAmount },
        { mod::AftertouchTimbreDestinationAmounts::PolyModOsc2Amount, PolyModOsc2Amount },
        { mod::AftertouchTimbreDestinationAmounts::LfoFrequency, LfoFrequency },
        { mod::AftertouchTimbreDestinationAmounts::SourceMix, SourceMix },
        { mod::AftertouchTimbreDestinationAmounts::Osc1PulseWidth, Osc1PulseWidth },
        { mod::AftertouchTimbreDestinationAmounts::Osc2PulseWidth, Osc2PulseWidth },
        { mod::AftertouchTimbreDestinationAmounts::FilterResonance, FilterResonance },
    } };

    // The same seven destinations as velocity, with amounts of their own.
    const std::array<Entry, 7> pressureAmounts { {
        { mod::PressureDestinationAmounts::FilterCutoff, FilterCutoff },
        { mod::PressureDestinationAmounts::Amp, Amp },
        { mod::PressureDestinationAmounts::FilterEnvAmount, FilterEnvelopeAmount },
        { mod::PressureDestinationAmounts::Osc1Level, Osc1Level },
        { mod::PressureDestinationAmounts::Osc2Level, Osc2Level },
        { mod::PressureDestinationAmounts::NoiseLevel, NoiseLevel },
        { mod::PressureDestinationAmounts::FilterResonance, FilterResonance },
    } };
} // namespace

ModulationDestination::ModulationDestination (Parameters& parameters, int layerToUse) : layer (layerToUse)
{
    const auto fill = [&] (int source, const auto& entries)
    {
        // The row is the source, the column the destination: timbre's SourceMix amount lands in
        // table[3][12]. Cells that no entry names stay null and count as an amount of 0; of two
        // entries with one destination in the same list, the later would win.
        for (const auto& entry : entries)
            table[static_cast<size_t> (source)][static_cast<size_t> (entry.destination)] =
                &bindParameter (parameters, entry.id, layer);
    };

    fill (Velocity, velocityAmounts);
    fill (ReleaseVelocity, releaseVelocityAmounts);
    // Aftertouch (MPE off) and timbre (MPE on) share their amounts.
    fill (Aftertouch, aftertouchAmounts);
    fill (Timbre, aftertouchAmounts);
    fill (Pressure, pressureAmounts);
}

ModulationDestinations::ModulationDestinations (Parameters& parameters)
{
    // Layers count from 1 and are added in ascending order, which puts layer n at element n - 1,
    // where forLayer looks.
    for (int layer = 1; layer <= Parameters::numLayers; ++layer)
        destinations.push_back (std::make_unique<ModulationDestination> (parameters, layer));
}

ModulationDestinations::~ModulationDestinations()
{
    // Destroys the tables in reverse order of construction; the vector's own destructor promises
    // no order.
    while (! destinations.empty())
        destinations.pop_back();
}

const ModulationDestination* ModulationDestinations::forLayer (int layer) const noexcept
{
    if (layer < 1 || layer > static_cast<int> (destinations.size()))
        return nullptr;

    return destinations[static_cast<size_t> (layer - 1)].get();
}
} // namespace torvane::synth
