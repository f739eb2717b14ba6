#pragma once

#include <parameters/ParameterBase.h>
#include <parameters/Parameters.h>

#include <array>
#include <cstddef>

namespace torvane
{
/** A fixed set of one layer's parameters, looked up once at construction. The audio thread reads each
    one's published value through its pointer, without locking; a parameter the set does not have reads
    as 0. */
template <std::size_t Count>
class ParameterBindings
{
public:
    ParameterBindings (const Parameters& parameters, const std::array<const juce::String*, Count>& ids, int layer)
    {
        for (std::size_t i = 0; i < Count; ++i)
            bound[i] = dynamic_cast<ParameterBase*> (parameters.get (*ids[i], layer));
    }

    float operator() (std::size_t index) const noexcept
    {
        const auto* parameter = bound[index];
        return parameter != nullptr ? parameter->getEngineValue() : 0.0f;
    }

private:
    std::array<ParameterBase*, Count> bound {};
};
} // namespace torvane
