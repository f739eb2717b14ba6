#pragma once

#include <parameters/ParameterBase.h>

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

namespace torvane
{
class Parameters;
}

namespace torvane::synth
{
/** One row of an engine binding table: its role (an enum value, which must equal the row's position) and
    the parameter's base ID; the few parameters that exist once per layer under two IDs name layer B's. */
struct BindingRow
{
    int role;
    const juce::String& id;
    const juce::String* layerBId = nullptr;
};

/** The engine side of one parameter for a layer (1 or 2): a per-layer ID gives that layer's copy, a global
    ID the one parameter. Throws std::logic_error when nothing answers, so a binding can never read a
    silent 0. */
ParameterBase& bindParameter (const Parameters& parameters, const juce::String& baseId, int layer);

/** Resolves a binding table once for a layer into an array indexed by role; every entry is valid.
    Throws std::logic_error on an unresolved ID, a parameter of another kind, or a row out of place. */
template <typename Target, std::size_t N>
std::array<Target*, N> resolveBindings (const Parameters& parameters, const std::array<BindingRow, N>& rows, int layer)
{
    std::array<Target*, N> resolved {};

    for (std::size_t i = 0; i < N; ++i)
    {
        const auto& row = rows[i];
        const auto& id = layer == 2 && row.layerBId != nullptr ? *row.layerBId : row.id;

        if (row.role != static_cast<int> (i))
            throw std::logic_error (("Engine binding table out of order at " + id).toStdString());

        auto* target = dynamic_cast<Target*> (&bindParameter (parameters, id, layer));

        if (target == nullptr)
            throw std::logic_error (("Engine binding of the wrong parameter kind: " + id).toStdString());

        resolved[i] = target;
    }

    return resolved;
}
} // namespace torvane::synth
