// torvane-factory: writes the factory patch set, generated from the live parameter model plus each sound's
// settings, so the patches always hold every parameter the instrument has.
//
//   torvane-factory DIR
//   torvane-factory --measure DIR [--jobs N] [NAME...]
//
// Replaces every .xml file in DIR with the factory set. Prints one line: patches=<n> dir=<DIR>. An unknown
// parameter ID, a value outside its range or an unwritable folder exits with status 1 and a one-line message.
// --measure renders the patches of DIR on the factory phrases and prints one line per patch (FactoryMeasure.h).

#include "../common/ToolMain.h"

#include "FactoryMeasure.h"
#include "FactorySounds.h"

#include <PluginProcessor.h>

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <KV_Shared_Lib/vorn/KV_VORN_MDL_Manager.h>

#include <juce_events/juce_events.h>

#include <charconv>
#include <iostream>
#include <stdexcept>

namespace
{
namespace ids = kelvra::vorn::Identifiers;
using kelvra::vorn::MDL_Manager;

constexpr const char* collectionName = "Factory";
constexpr const char* authorName = "Torvane";
constexpr int numLayers = 2;

struct ToolError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/** The shortest text that reads back as the same float, so files stay readable ("0.62", not "0.6200000047"). */
juce::String floatText (double value)
{
    char buffer[32] {};
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), static_cast<float> (value));
    return juce::String (buffer, static_cast<size_t> (result.ptr - buffer));
}

void applySetting (const torvane::Parameters& parameters, const juce::String& id, double value)
{
    std::vector<juce::RangedAudioParameter*> targets;
    if (parameters.isLayeredParamId (id))
        targets = { parameters.get (id, 1), parameters.get (id, 2) };
    else
        targets = { parameters.get (id, 1) };

    for (auto* parameter : targets)
    {
        if (parameter == nullptr)
            throw ToolError ("unknown parameter ID '" + id.toStdString() + "'");

        const auto& range = parameter->getNormalisableRange();
        if (value < range.start || value > range.end)
            throw ToolError ("value " + std::to_string (value) + " for " + id.toStdString() + " outside its range");

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (value)));
    }
}

juce::ValueTree makeParam (const juce::ValueTree& stateChild, const juce::String& id)
{
    return juce::ValueTree ("PARAM")
        .setProperty ("id", id, nullptr)
        .setProperty ("value", floatText (static_cast<double> (stateChild["value"])), nullptr);
}

/** "parameter_data": the global and effect parameters, "internal_parameters", then one "parameter_layer" per
    layer holding that layer's parameters under their base IDs. */
juce::ValueTree makeParameterData (const torvane::Parameters& parameters, const juce::String& category)
{
    const auto mainState = parameters.mainState->copyState();
    const auto internalState = parameters.internalState->copyState();
    const auto layerMode = static_cast<int> (parameters.getValue ("LayerMode"));

    juce::ValueTree data (ids::paramDataID);
    juce::ValueTree internal ("internal_parameters");
    std::array<juce::ValueTree, numLayers> layers;

    for (int layer = 1; layer <= numLayers; ++layer)
    {
        const auto silent = (layer == 1 && layerMode == torvane::Parameters::Enums::LayerB)
            || (layer == 2 && layerMode == torvane::Parameters::Enums::LayerA);
        layers[static_cast<size_t> (layer) - 1] = juce::ValueTree ("parameter_layer")
                                                      .setProperty ("id", layer, nullptr)
                                                      .setProperty ("category", category, nullptr)
                                                      .setProperty ("empty", silent ? "1" : "0", nullptr)
                                                      .setProperty ("source_path", "", nullptr)
                                                      .setProperty ("source_id", 0, nullptr);
    }

    for (const auto& child : mainState)
    {
        const auto id = child["id"].toString();
        const auto [layer, baseId] = torvane::Parameters::parseLayeredParamId (id);

        if (layer >= 1 && layer <= numLayers && parameters.isLayeredParamId (baseId))
            layers[static_cast<size_t> (layer) - 1].appendChild (makeParam (child, baseId), nullptr);
        else
            data.appendChild (makeParam (child, id), nullptr);
    }

    for (const auto& child : internalState)
        internal.appendChild (makeParam (child, child["id"].toString()), nullptr);

    data.appendChild (internal, nullptr);
    for (auto& layer : layers)
        data.appendChild (layer, nullptr);
    return data;
}

/** A tag list as written ("Analog,Wide,"), without the tags `taken` already holds (the browser would show
    them twice); adds its own tags to `taken`. */
juce::String withoutRepeats (const char* list, juce::StringArray& taken)
{
    juce::String kept;
    for (auto tag : juce::StringArray::fromTokens (list, ",", ""))
        if (tag = tag.trim(); tag.isNotEmpty() && ! taken.contains (tag, true))
        {
            taken.add (tag);
            kept << tag << ",";
        }
    return kept;
}

juce::ValueTree makePatch (const torvane::factory::Sound& sound)
{
    PluginProcessor processor;
    for (const auto& [id, value] : sound.settings)
        applySetting (processor.parameters, id, value);

    // The timbres keep their order (the first is the brightness tag); a type the timbres name is dropped.
    juce::StringArray tags;
    const auto timbres = withoutRepeats (sound.timbres, tags);
    const auto types = withoutRepeats (sound.types, tags);

    juce::ValueTree metadata (ids::metaDataID);
    metadata.setProperty (ids::nameID, sound.name, nullptr)
        .setProperty (ids::authorID, authorName, nullptr)
        .setProperty (ids::collectionID, collectionName, nullptr)
        .setProperty (ids::notesID, sound.notes, nullptr)
        .setProperty (ids::categoryID, sound.category, nullptr)
        .setProperty (ids::typesID, types, nullptr)
        .setProperty (ids::timbresID, timbres, nullptr)
        .setProperty (ids::favID, "0", nullptr)
        .setProperty (ids::instrumentID, MDL_Manager::productName, nullptr)
        .setProperty (ids::instrumentVersionID, MDL_Manager::formatVersion, nullptr);
    if (sound.isStartupPatch)
        metadata.setProperty (ids::alphaID, "1", nullptr);

    juce::ValueTree patch ("patch");
    patch.appendChild (metadata, nullptr);
    patch.appendChild (makeParameterData (processor.parameters, sound.category), nullptr);
    return patch;
}

int run (const juce::StringArray& args)
{
    if (args.size() >= 1 && args[0] == "--measure")
        return torvane::factory::measure (juce::StringArray (args.begin() + 1, args.size() - 1));

    if (args.size() != 1)
        throw ToolError ("usage: torvane-factory DIR");

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    if (! folder.createDirectory())
        throw ToolError ("cannot create '" + folder.getFullPathName().toStdString() + "'");

    for (const auto& old : folder.findChildFiles (juce::File::findFiles, false, "*.xml"))
        old.deleteFile();

    const MDL_Manager writer (nullptr, {});
    int written = 0;
    for (const auto& sound : torvane::factory::getFactorySounds())
    {
        const auto file = writer.getPatchFile (folder, sound.name);
        if (file == juce::File() || ! writer.writePatchToFile (makePatch (sound), file))
            throw ToolError ("cannot write the patch '" + std::string (sound.name) + "'");
        ++written;
    }

    std::cout << "patches=" << written << " dir=" << folder.getFullPathName() << std::endl;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    return torvane::tools::runToolMain ("torvane-factory", argc, argv, run);
}
