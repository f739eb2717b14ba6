/*
 * Builds float, integer and switch parameters with their text conversions, and lets effect code
 * react when one changes. A layered parameter is registered once under its base ID, then built and
 * filed into a group for each layer. Parsers pass NaN for "no value", which a wrapper replaces
 * with the parameter's own current value through a shared pointer filled after construction. On
 * the watcher side, setCallback delivers and remembers the engine value, and update calls back
 * when a later reading differs.
 */
#include "Parameter.h"

#include "ParameterBase.h"
#include "ParameterBool.h"
#include "ParameterFloat.h"
#include "ParameterInt.h"
#include "Parameters.h"
#include "XmoddedParameter.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

#include <cmath>
#include <limits>

namespace torvane
{
ValueFromText keepValueOnFailure (std::function<std::optional<float> (const juce::String&)> parse)
{
    return [parse = std::move (parse)] (const juce::String& text)
    { return parse (text).value_or (std::numeric_limits<float>::quiet_NaN()); };
}

std::function<float()> ownCurrentValue()
{
    return [] { return std::numeric_limits<float>::quiet_NaN(); };
}

ValueFromText withCurrentValueFallback (ValueFromText valueFromText, std::shared_ptr<juce::RangedAudioParameter*> parameter)
{
    // An empty function stays empty, so makeParameter can still tell that no parser was given.
    if (! valueFromText)
        return {};

    return [valueFromText = std::move (valueFromText), parameter = std::move (parameter)] (const juce::String& text)
    {
        const auto value = valueFromText (text);
        // A finite result passes unchanged. Until makeParameter has filled in the pointer there is
        // no current value to fall back on, so a non-finite result passes too.
        if (std::isfinite (value) || *parameter == nullptr)
            return value;

        // getValue is normalised, while parsers return real values, so it is converted back first.
        return (*parameter)->convertFrom0to1 ((*parameter)->getValue());
    };
}

namespace
{
    juce::String defaultSwitchText (float value, int)
    {
        return static_cast<int> (value) != 0 ? "On" : "Off";
    }

    juce::String layeredId (const juce::String& id, int layer)
    {
        return layer != 0 ? Parameters::getLayerPrefix (layer) + id : id;
    }

    juce::String layeredName (const juce::String& name, int layer)
    {
        return layer != 0 ? Parameters::getLayerNamePrefix (layer) + Parameters::SubgroupSeparator + name : name;
    }
} // namespace

//======================================================================================================
template <typename T>
std::unique_ptr<juce::RangedAudioParameter>
    Parameter<T>::makeParameter (const juce::String& id, const juce::String& name, juce::NormalisableRange<T> range,
                                 T defaultValue, TextFromValue textFromValue, const ValueFromText& valueFromText, bool isMeta)
{
    // The text functions must exist before the parameter they refer to, so they share this
    // pointer, which is filled in once the object is built. It holds a plain pointer, so the
    // parameter does not own itself.
    auto self = std::make_shared<juce::RangedAudioParameter*> (nullptr);
    const auto parse = withCurrentValueFallback (valueFromText, self);
    std::unique_ptr<juce::RangedAudioParameter> parameter;

    if constexpr (std::is_same_v<T, float>)
    {
        juce::ignoreUnused (isMeta);
        parameter = std::make_unique<ParameterFloat> (id, name, range, defaultValue, textFromValue, parse);
    }
    else if constexpr (std::is_same_v<T, int>)
    {
        const auto minimum = range.start;
        // A range whose end lies below its start shrinks to one value: 5 to 3 becomes 5 to 5.
        const auto maximum = std::max (range.start, range.end);

        // Stays empty when no text function was given; a wrapper around an empty function would
        // throw when called.
        std::function<juce::String (int, int)> intText;
        if (textFromValue)
            intText = [textFromValue] (int value, int maximumLength)
            { return textFromValue (static_cast<float> (value), maximumLength); };

        std::function<int (const juce::String&)> intParse;
        if (parse)
            intParse = [parse] (const juce::String& text)
            {
                const auto value = parse (text);
                // The cast drops the fraction, so 2.9 gives 2. A value that is still not finite
                // gives 0, because converting NaN to an integer is undefined.
                return std::isfinite (value)
                    ? static_cast<int> (juce::jlimit (static_cast<float> (std::numeric_limits<int>::min()),
                                                      static_cast<float> (std::numeric_limits<int>::max()), value))
                    : 0;
            };

        if (isMeta)
            parameter = std::make_unique<MetaParameterInt> (id, name, minimum, maximum, defaultValue, intText, intParse);
        else
            parameter = std::make_unique<ParameterInt> (id, name, minimum, maximum, defaultValue, intText, intParse);
    }
    else
    {
        juce::ignoreUnused (range);

        // Must come before boolText copies the function, or the default texts would not reach it.
        if (! textFromValue)
            textFromValue = defaultSwitchText;

        std::function<juce::String (bool, int)> boolText = [textFromValue] (bool value, int maximumLength)
        { return textFromValue (value ? 1.0f : 0.0f, maximumLength); };

        std::function<bool (const juce::String&)> boolParse;
        if (parse)
            boolParse = [parse] (const juce::String& text) { return parse (text) != 0.0f; };

        if (isMeta)
            parameter = std::make_unique<MetaParameterBool> (id, name, defaultValue, boolText, boolParse);
        else
            parameter = std::make_unique<ParameterBool> (id, name, defaultValue, boolText, boolParse);
    }

    *self = parameter.get();
    // Moving the unique_ptr out leaves the object at its address, so the shared pointer stays
    // valid.
    return parameter;
}

//======================================================================================================
template <typename T>
void Parameter<T>::addParameterToGroup (const juce::String& id, const juce::String& name, juce::NormalisableRange<T> range,
                                        T defaultValue, kelvra::ProcessorParameterGroup& group,
                                        const TextFromValue& textFromValue, const ValueFromText& valueFromText, int layer,
                                        bool isMeta)
{
    group.addChild (makeParameter (layeredId (id, layer), layeredName (name, layer), range, defaultValue, textFromValue,
                                   valueFromText, isMeta));
}

template <typename T>
void Parameter<T>::addToLayerGroups (const juce::String& id, const juce::String& name, juce::NormalisableRange<T> range,
                                     T defaultValue, Parameters& parameters, const LayerGroups& groups,
                                     const TextFromValue& textFromValue, const ValueFromText& valueFromText, bool isMeta)
{
    parameters.addLayeredParamId (id);

    // Layers count from 1 and the array from 0, so layer 2 goes to groups[1]. Both groups must
    // exist, as they are dereferenced unchecked.
    for (int layer = 1; layer <= 2; ++layer)
        addParameterToGroup (id, name, range, defaultValue, *groups[static_cast<size_t> (layer) - 1], textFromValue,
                             valueFromText, layer, isMeta);
}

//======================================================================================================
template <typename T>
Parameter<T>::Parameter (Parameters& parameters, const juce::String& id)
{
    // Stays null if the lookup finds nothing or the object is no ParameterBase; readCurrent needs
    // it non-null.
    parameter = dynamic_cast<ParameterBase*> (parameters.get (id, 0));

    if (parameter != nullptr)
        polyParameter = dynamic_cast<XmoddedParameterPoly*> (parameter);
}

template <typename T>
T Parameter<T>::readCurrent() const
{
    const auto real = parameter->getEngineValue();

    if constexpr (std::is_same_v<T, bool>)
        return real != 0.0f;
    else if constexpr (std::is_same_v<T, int>)
        return static_cast<int> (real);
    else
        return real;
}

template <typename T>
void Parameter<T>::setCallback (std::function<void (T)> newCallback)
{
    callback = std::move (newCallback);
    // Stored before the call, so the callback already sees the new value in the member. The
    // callback must not be empty here, unlike in update.
    value = readCurrent();
    callback (value);
}

template <typename T>
void Parameter<T>::update()
{
    const auto current = readCurrent();

    bool changed;
    // Compares with the value last delivered, not the last one read, so small drifts add up until
    // they count as a change.
    if constexpr (std::is_same_v<T, float>)
        changed = ! kelvra::approximatelyEqual (value, current);
    else
        changed = value != current;

    if (changed)
    {
        // During this call the member still holds the old value, so a callback can compare the
        // two.
        if (callback)
            callback (current);

        value = current;
    }
}

// The template bodies are in this source file, so each T used elsewhere needs its instantiation
// here, matching the extern declarations in the header.
template class Parameter<float>;
template class Parameter<int>;
template class Parameter<bool>;
} // namespace torvane
