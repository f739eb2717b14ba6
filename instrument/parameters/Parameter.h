#pragma once

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterGroup.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace torvane
{
class Parameters;
class ParameterBase;
class XmoddedParameterPoly;

/** The group pair of a per-layer section: element 0 for layer A, element 1 for layer B. */
using LayerGroups = std::array<std::unique_ptr<kelvra::ProcessorParameterGroup>, 2>;
/** Real value and maximum length to text; the length is ignored by every text of the instrument. */
using TextFromValue = std::function<juce::String (float, int)>;
/** Text to real value; the parameter snaps the result into its range. A result that is not a finite
    number means the text gave no value: every parameter made by the adders then keeps its value. */
using ValueFromText = std::function<float (const juce::String&)>;

/** A parse that may find no value, as a text-to-value function of the adders. */
ValueFromText keepValueOnFailure (std::function<std::optional<float> (const juce::String&)> parse);

/** For text-to-value functions that ask for the parameter's current value: answers "no value", which
    the parameter made by the adders turns into its own current value. */
std::function<float()> ownCurrentValue();

/** Wraps a text-to-value function of `parameter` so that a non-finite result gives its current real
    value. The function is stored in the parameter itself, which outlives every call. */
ValueFromText withCurrentValueFallback (ValueFromText valueFromText, std::shared_ptr<juce::RangedAudioParameter*> parameter);

/** The one place where a plain instrument parameter (no X-Mod) is created, named and filed into its group,
    through the static adders; an instance is a watcher through which an effect unit follows one parameter
    and runs a function when its value changes. T is float, int or bool. */
template <typename T>
class Parameter
{
public:
    //==================================================================================================
    /** Creates the parameter object of the class that fits T and the meta flag, with the text functions
        adapted to T. The ID and name are used as given. */
    static std::unique_ptr<juce::RangedAudioParameter> makeParameter (const juce::String& id, const juce::String& name,
                                                                      juce::NormalisableRange<T> range, T defaultValue,
                                                                      TextFromValue textFromValue,
                                                                      const ValueFromText& valueFromText, bool isMeta);

    /** Makes the layered ID and display name for `layer` (0: unchanged), creates the parameter and appends
        it to `group`, which owns it from then on. */
    static void addParameterToGroup (const juce::String& id, const juce::String& name, juce::NormalisableRange<T> range,
                                     T defaultValue, kelvra::ProcessorParameterGroup& group, const TextFromValue& textFromValue,
                                     const ValueFromText& valueFromText, int layer, bool isMeta);

    /** Registers `id` as a per-layer base ID and creates one parameter for each layer. */
    static void addToLayerGroups (const juce::String& id, const juce::String& name, juce::NormalisableRange<T> range,
                                  T defaultValue, Parameters& parameters, const LayerGroups& groups,
                                  const TextFromValue& textFromValue, const ValueFromText& valueFromText, bool isMeta);

    /** Switches only: one switch per layer, with the default texts "On" and "Off". */
    template <typename U = T, std::enable_if_t<std::is_same_v<U, bool>, int> = 0>
    static void addToLayerGroups (const juce::String& id, const juce::String& name, bool defaultValue, Parameters& parameters,
                                  LayerGroups& groups, bool isMeta)
    {
        addToLayerGroups (id, name, juce::NormalisableRange<bool>(), defaultValue, parameters, groups, {}, {}, isMeta);
    }

    /** Switches only: one switch of no layer, with the default texts. */
    template <typename U = T, std::enable_if_t<std::is_same_v<U, bool>, int> = 0>
    static void addToGroup (const juce::String& id, const juce::String& name, bool defaultValue,
                            kelvra::ProcessorParameterGroup& group)
    {
        addParameterToGroup (id, name, juce::NormalisableRange<bool>(), defaultValue, group, {}, {}, 0, false);
    }

    //==================================================================================================
    /** A watcher of the main-tree parameter `id` (looked up for the edited layer). */
    Parameter (Parameters& parameters, const juce::String& id);

    /** Installs the callback and calls it at once with the current value. */
    void setCallback (std::function<void (T)> newCallback);

    /** Change check, run by the owning effect unit at the start of every block it processes. */
    void update();

    /** Hands the current value to the callback (if any) and remembers it, changed or not: an effect unit
        re-applies its settings this way after a reset or a new sample rate. */
    void deliver();

    ParameterBase* parameter = nullptr;
    XmoddedParameterPoly* polyParameter = nullptr;
    T value {};
    std::function<void (T)> callback;

private:
    T readCurrent() const;
};

extern template class Parameter<float>;
extern template class Parameter<int>;
extern template class Parameter<bool>;
} // namespace torvane
