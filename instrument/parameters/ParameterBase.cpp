#include <parameters/ParameterBase.h>

#include <parameters/ParameterChangeQueue.h>

namespace torvane
{
void ParameterBase::prepare (float newSampleRate)
{
    sampleRate = newSampleRate;
}

void ParameterBase::tick (int)
{
    setCurrentValue (pendingValue.load());
}

void ParameterBase::markForUpdate()
{
    if (owner != nullptr)
        owner->markForUpdate (index);
}
} // namespace torvane
