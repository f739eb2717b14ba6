#pragma once

#include <parameters/ParameterBase.h>

#include <array>
#include <memory>
#include <vector>

namespace torvane
{
class Parameters;
} // namespace torvane

namespace torvane::synth
{
/** The fifteen destinations of the expression modulation; the column order of the published values. */
enum ModDestination
{
    FilterCutoff = 0,
    Amp = 1,
    AmpEnvelopeRelease = 2,
    Osc1Level = 3,
    Osc2Level = 4,
    NoiseLevel = 5,
    FilterResonance = 6,
    FilterEnvelopeAmount = 7,
    LfoAmount = 8,
    PolyModFiltEnvAmount = 9,
    PolyModOsc2Amount = 10,
    LfoFrequency = 11,
    SourceMix = 12,
    Osc1PulseWidth = 13,
    Osc2PulseWidth = 14,
    numModDestinations = 15
};

/** One layer's table of expression amounts: a row per source, a column per destination, each entry the
    amount parameter (null where the source has no amount for the destination). */
class ModulationDestination
{
public:
    enum Source
    {
        Velocity = 0,
        ReleaseVelocity = 1,
        Aftertouch = 2,
        Timbre = 3,
        Pressure = 4,
        numSources = 5
    };

    ModulationDestination (Parameters& parameters, int layer);

    /** The amount of a source for a destination (current real value); 0 where there is none. */
    float amount (int source, int destination) const noexcept
    {
        const auto* parameter = getAmountParameter (source, destination);
        return parameter != nullptr ? parameter->getEngineValue() : 0.0f;
    }

    const ParameterBase* getAmountParameter (int source, int destination) const noexcept
    {
        if (source < 0 || source >= numSources || destination < 0 || destination >= numModDestinations)
            return nullptr;

        return table[static_cast<size_t> (source)][static_cast<size_t> (destination)];
    }
    int getLayer() const noexcept { return layer; }

private:
    std::array<std::array<const ParameterBase*, numModDestinations>, numSources> table {};
    int layer = 1;
};

/** The destination tables of both layers, element layer - 1; built by the processor and shared by both
    layer synthesisers, their expression sources and every voice. */
class ModulationDestinations
{
public:
    explicit ModulationDestinations (Parameters& parameters);
    ~ModulationDestinations();

    /** The table of a layer (1 or 2); null for any other number. */
    const ModulationDestination* forLayer (int layer) const noexcept;

private:
    std::vector<std::unique_ptr<ModulationDestination>> destinations;
};
} // namespace torvane::synth
