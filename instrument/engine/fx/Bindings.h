#pragma once

#include <parameters/Parameter.h>

#include <stdexcept>

namespace torvane::dsp
{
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
