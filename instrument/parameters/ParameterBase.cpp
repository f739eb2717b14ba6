/*
 * Moves a parameter's pending value to the sound engine when the queue is drained, and finds a
 * stepped value by its displayed text.
 */
#include <parameters/ParameterBase.h>

#include <parameters/ParameterChangeQueue.h>

namespace torvane
{
std::optional<float> findValueShownAs (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto typed = text.trim();
    const auto& range = parameter.getNormalisableRange();

    // Tries whole steps with the end included: a range of 0 to 3 tries 0, 1, 2 and 3, and the
    // first match wins.
    for (auto value = range.start; value <= range.end; value += 1.0f)
    {
        const auto normalised = parameter.convertTo0to1 (value);
        if (parameter.getText (normalised, 0).trim().equalsIgnoreCase (typed))
            return normalised;
    }

    return std::nullopt;
}

void ParameterBase::prepare (float newSampleRate)
{
    sampleRate = newSampleRate;
}

void ParameterBase::tick (int)
{
    // Several changes between two drains collapse into the latest pending value.
    setCurrentValue (pendingValue.load());
}

void ParameterBase::markForUpdate()
{
    if (owner != nullptr)
        owner->markForUpdate (index);
}
} // namespace torvane
