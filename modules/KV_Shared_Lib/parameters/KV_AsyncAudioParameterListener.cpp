#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>

#include <cmath>

namespace kelvra
{
AsyncAudioParameterListener::~AsyncAudioParameterListener()
{
    // Removing the listener waits for a notification in progress on another thread, so nothing
    // reaches this object once it is gone; a delivery already posted is cancelled.
    if (parameter != nullptr)
        parameter->removeListener (this);

    callback = nullptr;
    cancelPendingUpdate();
}

void AsyncAudioParameterListener::bindTo (juce::RangedAudioParameter* parameterToFollow)
{
    if (parameter != nullptr)
        parameter->removeListener (this);

    parameter = parameterToFollow;
    lockSource = dynamic_cast<const ProcessorParameterBase*> (parameter);

    if (parameter == nullptr)
        return;

    // Everything a notification reads is in place before notifications can arrive.
    roundToInteger = approximatelyEqual (parameter->getNormalisableRange().interval, 1.0f);
    setValueInternal (parameter->getValue());
    parameter->addListener (this);
}

void AsyncAudioParameterListener::attachToValueTreeParameter (juce::RangedAudioParameter* parameterToFollow,
                                                              std::function<void (float)> callbackToUse, bool)
{
    bindTo (parameterToFollow);
    callback = std::move (callbackToUse);

    if (callback)
        callback (lastValue.load());
}

void AsyncAudioParameterListener::swapAttachedParameter (juce::RangedAudioParameter* parameterToFollow)
{
    bindTo (parameterToFollow);

    if (parameter != nullptr)
        deliver();
}

void AsyncAudioParameterListener::parameterValueChanged (int, float newValue)
{
    if (lockSource != nullptr && lockSource->locked.load (std::memory_order_relaxed))
        return;

    if (! std::isfinite (newValue))
        return;

    setValueInternal (newValue);
    deliver();
}

void AsyncAudioParameterListener::deliver()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // The direct call carries the latest value; a delivery still posted would only repeat it.
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void AsyncAudioParameterListener::setValueInternal (float normalisedValue)
{
    if (parameter == nullptr)
        return;

    auto realValue = parameter->getNormalisableRange().convertFrom0to1 (normalisedValue);

    // The parameter's own rounding: an integer parameter takes a half to even, and the engine reads it so.
    if (roundToInteger)
        realValue = parameter->getNormalisableRange().snapToLegalValue (realValue);

    lastValue.exchange (realValue);
}

void AsyncAudioParameterListener::handleAsyncUpdate()
{
    if (callback)
        callback (lastValue.load());
}
} // namespace kelvra
