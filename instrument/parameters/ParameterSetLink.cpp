/*
 * Forwards a dying X-Mod parameter to its parameter set while that still exists.
 */
#include "ParameterSetLink.h"

#include "Parameters.h"

namespace torvane
{
void ParameterSetLink::mainTreeParameterDestroyed (XmoddedParameterBase& parameter)
{
    if (auto* owner = parameters.load())
        owner->mainTreeParameterDestroyed (parameter);
}
} // namespace torvane
