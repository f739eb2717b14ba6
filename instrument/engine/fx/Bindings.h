#pragma once

#include <parameters/Parameter.h>
#include <parameters/ParameterBase.h>

#include <type_traits>

namespace torvane::dsp
{
/** A binding's current value, converted as the binding converts it (int truncated, bool not 0). */
template <typename T>
T currentValueOf (const Parameter<T>& binding) noexcept
{
    const auto real = binding.parameter->getEngineValue();

    if constexpr (std::is_same_v<T, bool>)
        return real != 0.0f;
    else if constexpr (std::is_same_v<T, int>)
        return static_cast<int> (real);
    else
        return real;
}

/** Hands a binding's current value to its callback again and remembers it, changed or not. */
template <typename T>
void deliverAgain (Parameter<T>& binding)
{
    binding.value = currentValueOf (binding);

    if (binding.callback)
        binding.callback (binding.value);
}

/** A binding that must exist: effect units read their parameters every block. */
template <typename T>
Parameter<T> bind (Parameters& parameters, const juce::String& id)
{
    Parameter<T> binding (parameters, id);

    if (binding.parameter == nullptr)
        throw std::logic_error ("effect parameter missing: " + id.toStdString());

    return binding;
}
} // namespace torvane::dsp
