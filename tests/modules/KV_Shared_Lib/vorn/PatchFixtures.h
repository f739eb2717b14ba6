/*
 * Builds a patch in memory as a JUCE ValueTree, so a test needs no patch file. The root holds the
 * metadata first and the parameter data second. Callers choose the name, collection and
 * instrument; the other values are fixed, so tests can compare against them. Each call creates new
 * nodes, so editing one result leaves the others unchanged.
 */
#pragma once

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <KV_Shared_Lib/vorn/KV_VORN_MDL_Manager.h>

#include <juce_data_structures/juce_data_structures.h>

namespace torvane::test
{
/** A small but complete patch tree: all ten metadata attributes, a global parameter, the internal
    parameters and two layers. */
inline juce::ValueTree makePatch (const juce::String& name, const juce::String& collection,
                                  const juce::String& instrument = kelvra::vorn::MDL_Manager::productName)
{
    namespace ids = kelvra::vorn::Identifiers;

    juce::ValueTree metadata (ids::metaDataID);
    metadata.setProperty (ids::nameID, name, nullptr)
        .setProperty (ids::authorID, "Torvane", nullptr)
        .setProperty (ids::collectionID, collection, nullptr)
        .setProperty (ids::notesID, "Mod wheel opens the filter.", nullptr)
        .setProperty (ids::categoryID, "Pad", nullptr)
        .setProperty (ids::typesID, "Warm,Wide,", nullptr)
        .setProperty (ids::timbresID, "Soft,", nullptr)
        .setProperty (ids::favID, "0", nullptr)
        .setProperty (ids::instrumentID, instrument, nullptr)
        .setProperty (ids::instrumentVersionID, kelvra::vorn::MDL_Manager::formatVersion, nullptr);

    // The deduced return type is a plain ValueTree, so the reference that setProperty returns is
    // copied into a new handle before the temporary goes away.
    auto param = [] (const juce::String& id, double value)
    { return juce::ValueTree ("PARAM").setProperty ("id", id, nullptr).setProperty ("value", value, nullptr); };

    juce::ValueTree parameterData (ids::paramDataID);
    parameterData.appendChild (param ("LayerMode", 2.0), nullptr);
    // Nested one level down, so a search of only the direct children of the parameter data finds
    // LayerMode but not FxSlot1.
    juce::ValueTree internal ("internal_parameters");
    internal.appendChild (param ("FxSlot1", 3.0), nullptr);
    parameterData.appendChild (internal, nullptr);

    for (int layer = 1; layer <= 2; ++layer)
    {
        juce::ValueTree node ("parameter_layer");
        node.setProperty ("id", layer, nullptr)
            .setProperty ("category", "Pad", nullptr)
            .setProperty ("empty", false, nullptr)
            .setProperty ("source_path", "", nullptr)
            .setProperty ("source_id", 0, nullptr);
        // The value differs by layer, 0.25 for layer 1 and 0.5 for layer 2, so swapped layers show
        // up.
        node.appendChild (param ("FilterCutoff", 0.25 * layer), nullptr);
        parameterData.appendChild (node, nullptr);
    }

    juce::ValueTree patch ("patch");
    patch.appendChild (metadata, nullptr);
    patch.appendChild (parameterData, nullptr);
    return patch;
}
} // namespace torvane::test
