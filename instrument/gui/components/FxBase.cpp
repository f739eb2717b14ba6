/*
 * Passes one lock state to the model for each listed ID; an empty list changes nothing.
 */
#include "FxBase.h"

#include <parameters/Parameters.h>

namespace torvane::components
{
void setParametersLocked (Parameters& parameters, const juce::StringArray& ids, bool locked)
{
    for (const auto& id : ids)
        parameters.setLocked (id, locked, 0);
}
} // namespace torvane::components
