#include "ModulationDestinations.h"

#include <parameters/ParameterBase.h>
#include <parameters/Parameters.h>

#include <utility>

namespace torvane::synth
{
namespace
{
    using Entry = std::pair<const char*, int>;

    // The amount parameters of each source and the destination each one drives.
    const std::array<Entry, 7> velocityAmounts { {
        { "VDAmFilterCutoff", FilterCutoff },
        { "VDAAmp", Amp },
        { "VDAFilterEnvAmount", FilterEnvelopeAmount },
        { "VDAOsc1Level", Osc1Level },
        { "VDAOsc2Level", Osc2Level },
        { "VDANoiseLevel", NoiseLevel },
        { "VDAFilterResonance", FilterResonance },
    } };

    const std::array<Entry, 7> releaseVelocityAmounts { {
        { "RDAFilterCutoff", FilterCutoff },
        { "RDAAmpEnvRelease", AmpEnvelopeRelease },
        { "RDAFilterEnvAmount", FilterEnvelopeAmount },
        { "RDAOsc1Level", Osc1Level },
        { "RDAOsc2Level", Osc2Level },
        { "RDANoiseLevel", NoiseLevel },
        { "RDAFilterResonance", FilterResonance },
    } };

    const std::array<Entry, 9> aftertouchAmounts { {
        { "ADAFilterCutoff", FilterCutoff },
        { "ADALfo", LfoAmount },
        { "ADAPolyModFiltEnv", PolyModFiltEnvAmount },
        { "ADAPolyModOsc2", PolyModOsc2Amount },
        { "ADALfoFreq", LfoFrequency },
        { "ADASourceMix", SourceMix },
        { "ADAOsc1PulseWidth", Osc1PulseWidth },
        { "ADAOsc2PulseWidth", Osc2PulseWidth },
        { "ADAFilterResonance", FilterResonance },
    } };

    const std::array<Entry, 7> pressureAmounts { {
        { "PDAFilterCutoff", FilterCutoff },
        { "PDAAmp", Amp },
        { "PDAFilterEnvAmount", FilterEnvelopeAmount },
        { "PDAOsc1Level", Osc1Level },
        { "PDAOsc2Level", Osc2Level },
        { "PDANoiseLevel", NoiseLevel },
        { "PDAFilterResonance", FilterResonance },
    } };
} // namespace

ModulationDestination::ModulationDestination (Parameters& parameters, int layerToUse) : layer (layerToUse)
{
    const auto fill = [&] (int source, const auto& entries)
    {
        for (const auto& [id, destination] : entries)
            table[static_cast<size_t> (source)][static_cast<size_t> (destination)] =
                dynamic_cast<const ParameterBase*> (parameters.get (id, layer));
    };

    fill (Velocity, velocityAmounts);
    fill (ReleaseVelocity, releaseVelocityAmounts);
    // Aftertouch (MPE off) and timbre (MPE on) share their amounts.
    fill (Aftertouch, aftertouchAmounts);
    fill (Timbre, aftertouchAmounts);
    fill (Pressure, pressureAmounts);
}

const ParameterBase* ModulationDestination::getAmountParameter (int source, int destination) const noexcept
{
    if (source < 0 || source >= numSources || destination < 0 || destination >= numModDestinations)
        return nullptr;

    return table[static_cast<size_t> (source)][static_cast<size_t> (destination)];
}

float ModulationDestination::amount (int source, int destination) const noexcept
{
    const auto* parameter = getAmountParameter (source, destination);
    return parameter != nullptr ? parameter->getEngineValue() : 0.0f;
}

ModulationDestinations::ModulationDestinations (Parameters& parameters)
{
    for (int layer = 1; layer <= Parameters::numLayers; ++layer)
        destinations.push_back (std::make_unique<ModulationDestination> (parameters, layer));
}

ModulationDestinations::~ModulationDestinations()
{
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
