#include "EngineBinding.h"

#include <parameters/Parameters.h>

#include <stdexcept>

namespace torvane::synth
{
ParameterBase& bindParameter (const Parameters& parameters, const juce::String& baseId, int layer)
{
    // The engine always names its layer; "0 = the edited layer" is for the editor.
    if (layer < 1 || layer > Parameters::numLayers)
        throw std::logic_error (("Engine binding without a layer: " + baseId).toStdString());

    auto* parameter = dynamic_cast<ParameterBase*> (parameters.get (baseId, layer));

    if (parameter == nullptr)
        throw std::logic_error (("Unresolved engine parameter binding: " + baseId).toStdString());

    return *parameter;
}
} // namespace torvane::synth
