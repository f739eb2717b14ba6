// torvane-inspect: answers questions about the instrument's parameter set, one result per line.
//
//   torvane-inspect count              main=<n> internal=<n> registered=<n> layered=<n> xmod=<n> sub=<n>
//   torvane-inspect index <i>          the ID of the processor's parameter i
//   torvane-inspect info <id>          <name>|<float/int/bool>|<min>|<max>|<default>|<text of the default>
//   torvane-inspect text <id> <v>      the text of the normalised value v
//   torvane-inspect parse <id> <text>  the normalised value of the text, with 7 decimals
//   torvane-inspect list               every ID in processor order
//
// A per-layer base ID resolves to layer A; layered IDs ("L2FilterCutoff") name one layer directly.
// Unknown IDs and bad arguments exit with status 1 and a one-line message on stderr.

#include <constants/Settings.h>
#include <dsp/DawSyncHandler.h>
#include <parameters/InternalProcessor.h>
#include <parameters/ParameterBase.h>
#include <parameters/Parameters.h>
#include <parameters/XmoddedParameter.h>

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBool.h>
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterInt.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <array>
#include <charconv>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/** The parameter set with everything it is built on, in the order the instrument's processor builds it. */
struct Model
{
    torvane::dsp::DawSyncHandler dawSyncHandler;
    torvane::InstanceSettings instanceSettings;
    torvane::UserSettings userSettings;
    juce::UndoManager undoManager;
    // Hosts the main tree as the instrument's processor does.
    torvane::helpers::InternalProcessor processor;
    torvane::Parameters parameters { processor, instanceSettings, userSettings, undoManager, dawSyncHandler };
};

juce::String typeName (const juce::RangedAudioParameter& parameter)
{
    if (dynamic_cast<const kelvra::ProcessorParameterBool*> (&parameter) != nullptr)
        return "bool";
    if (dynamic_cast<const kelvra::ProcessorParameterInt*> (&parameter) != nullptr)
        return "int";
    return "float";
}

/** The shortest text that reads back as the same float ("0.5011872", "60", "-6"). */
juce::String number (float value)
{
    std::array<char, 32> buffer {};
    const auto result = std::to_chars (buffer.data(), buffer.data() + buffer.size(), value);
    return juce::String (buffer.data(), static_cast<size_t> (result.ptr - buffer.data()));
}

juce::RangedAudioParameter& findParameter (const torvane::Parameters& parameters, const juce::String& id)
{
    if (auto* parameter = parameters.get (id, 1))
        return *parameter;

    throw UsageError ("unknown parameter ID '" + id.toStdString() + "'");
}

float parseNormalised (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE"))
        throw UsageError ("not a normalised value: '" + text.toStdString() + "'");

    const auto value = trimmed.getFloatValue();
    if (! (value >= 0.0f && value <= 1.0f))
        throw UsageError ("normalised value outside 0 to 1: '" + text.toStdString() + "'");

    return value;
}

int parseIndex (const juce::String& text, int size)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789"))
        throw UsageError ("not an index: '" + text.toStdString() + "'");

    const auto index = trimmed.getLargeIntValue();
    if (index >= size)
        throw UsageError ("index out of range 0 to " + std::to_string (size - 1) + ": '" + text.toStdString() + "'");

    return static_cast<int> (index);
}

void requireArguments (const juce::StringArray& arguments, int count, const char* usage)
{
    if (arguments.size() != count)
        throw UsageError (std::string ("usage: torvane-inspect ") + usage);
}

void run (const juce::StringArray& arguments, std::ostream& out)
{
    if (arguments.isEmpty())
        throw UsageError ("usage: torvane-inspect count|index <i>|info <id>|text <id> <value>|parse <id> <text>|list");

    const auto command = arguments[0];
    Model model;
    auto& parameters = model.parameters;
    const auto& mainParameters = model.processor.getParameters();

    if (command == "count")
    {
        requireArguments (arguments, 1, "count");

        int registered = 0, xmod = 0, sub = 0;
        const auto internal = parameters.internalState->processor.getParameters().size();

        for (auto* list : { &mainParameters, &parameters.internalState->processor.getParameters() })
        {
            for (auto* parameter : *list)
            {
                if (auto* base = dynamic_cast<torvane::ParameterBase*> (parameter))
                {
                    ++registered;
                    sub += base->isXmodSubParameter() ? 1 : 0;
                }
                xmod += dynamic_cast<torvane::XmoddedParameterBase*> (parameter) != nullptr ? 1 : 0;
            }
        }

        out << "main=" << mainParameters.size() << " internal=" << internal << " registered=" << registered
            << " layered=" << parameters.getNumLayeredParamIds() << " xmod=" << xmod << " sub=" << sub << "\n";
    }
    else if (command == "index")
    {
        requireArguments (arguments, 2, "index <i>");
        auto* parameter =
            dynamic_cast<juce::AudioProcessorParameterWithID*> (mainParameters[parseIndex (arguments[1], mainParameters.size())]);
        out << parameter->getParameterID() << "\n";
    }
    else if (command == "info")
    {
        requireArguments (arguments, 2, "info <id>");
        const auto& parameter = findParameter (parameters, arguments[1]);
        const auto& range = parameter.getNormalisableRange();
        const auto defaultValue = parameter.getDefaultValue();

        out << parameter.getName (1024) << "|" << typeName (parameter) << "|" << number (range.start) << "|" << number (range.end)
            << "|" << number (parameter.convertFrom0to1 (defaultValue)) << "|" << parameter.getText (defaultValue, 0) << "\n";
    }
    else if (command == "text")
    {
        requireArguments (arguments, 3, "text <id> <normalised value>");
        const auto& parameter = findParameter (parameters, arguments[1]);
        out << parameter.getText (parseNormalised (arguments[2]), 0) << "\n";
    }
    else if (command == "parse")
    {
        requireArguments (arguments, 3, "parse <id> <text>");
        const auto& parameter = findParameter (parameters, arguments[1]);
        out << juce::String (parameter.getValueForText (arguments[2]), 7) << "\n";
    }
    else if (command == "list")
    {
        requireArguments (arguments, 1, "list");
        for (auto* parameter : mainParameters)
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                out << withId->getParameterID() << "\n";
    }
    else
    {
        throw UsageError ("unknown command '" + command.toStdString() + "'");
    }
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    // The tree states run timers and asynchronous updates: this thread is their message thread.
    juce::MessageManager::getInstance();

    int status = 0;
    try
    {
        run (arguments, std::cout);
    }
    catch (const std::exception& error)
    {
        std::cerr << "torvane-inspect: " << error.what() << "\n";
        status = 1;
    }

    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return status;
}
