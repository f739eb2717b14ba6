#include <support/HeadlessProcessor.h>
#include <support/SignalMeasure.h>

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <KV_Shared_Lib/vorn/KV_VORN_MDL_Manager.h>
#include <PluginProcessor.h>

#include <gtest/gtest.h>

#include <set>

namespace
{
namespace ids = kelvra::vorn::Identifiers;
using kelvra::vorn::MDL_Manager;

const juce::File factoryFolder { TORVANE_FACTORY_PATCHES_DIR };

juce::Array<juce::File> factoryFiles()
{
    auto files = factoryFolder.findChildFiles (juce::File::findFiles, false, "*.xml");
    files.sort();
    return files;
}

juce::ValueTree readPatch (const juce::File& file)
{
    const MDL_Manager reader (nullptr, {});
    const auto xml = reader.getPatchFromFile (file);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

/** Sets the processor's parameters from a patch's "parameter_data": what loading the patch does to the
    parameters, without the patch manager around it. */
void applyParameterData (const torvane::Parameters& parameters, const juce::ValueTree& data)
{
    auto set = [&parameters] (const juce::String& id, const juce::var& value)
    {
        if (auto* parameter = parameters.get (id, 1))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) (double) value));
    };

    for (const auto& child : data)
    {
        if (child.hasType ("parameter_layer"))
        {
            for (const auto& param : child)
                set (torvane::Parameters::getLayerPrefix ((int) child["id"]) + param["id"].toString(), param["value"]);
        }
        else if (child.hasType ("internal_parameters"))
        {
            for (const auto& param : child)
                set (param["id"].toString(), param["value"]);
        }
        else
        {
            set (child["id"].toString(), child["value"]);
        }
    }
}

/** Every parameter ID of the live model, as a patch stores it (layer parameters by base ID per layer). */
std::set<juce::String> storedIdsOf (const juce::ValueTree& data)
{
    std::set<juce::String> stored;
    for (const auto& child : data)
    {
        if (child.hasType ("parameter_layer") || child.hasType ("internal_parameters"))
        {
            for (const auto& param : child)
                stored.insert (child["id"].toString() + "/" + param["id"].toString());
        }
        else
        {
            stored.insert ("/" + child["id"].toString());
        }
    }
    return stored;
}
} // namespace

TEST (FactoryPatches, AreARealInstrumentsSet)
{
    const auto files = factoryFiles();
    ASSERT_GE (files.size(), 25) << "the init patch and at least 24 sounds";
    EXPECT_TRUE (factoryFolder.getChildFile ("Init.xml").existsAsFile());

    const std::set<juce::String> expectedCategories { "Pad", "Lead", "Bass", "Brass", "Keys", "Strings", "FX", "Sequence" };
    std::set<juce::String> categories;
    int startupPatches = 0;
    std::set<int> layerModes, filterModels;

    for (const auto& file : files)
    {
        auto patch = readPatch (file);
        ASSERT_TRUE (patch.isValid()) << file.getFileName();
        EXPECT_FALSE (MDL_Manager::testForInvalidPatch (patch, file)) << file.getFileName();

        const auto metadata = patch.getChildWithName (ids::metaDataID);
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE (metadata.hasProperty (metadata.getPropertyName (i))) << file.getFileName();
        EXPECT_EQ (metadata[ids::nameID].toString() + ".xml", file.getFileName());
        EXPECT_EQ (metadata[ids::instrumentID].toString(), "Torvane");
        EXPECT_EQ (metadata[ids::collectionID].toString(), "Factory");
        EXPECT_FALSE (metadata.hasProperty (ids::pathID));
        startupPatches += metadata[ids::alphaID].toString() == "1" ? 1 : 0;
        categories.insert (metadata[ids::categoryID].toString());

        if (metadata[ids::nameID].toString() != "Init")
        {
            EXPECT_TRUE (metadata[ids::typesID].toString().isNotEmpty()) << file.getFileName();
            EXPECT_TRUE (metadata[ids::timbresID].toString().isNotEmpty()) << file.getFileName();
        }

        const auto data = patch.getChildWithName (ids::paramDataID);
        layerModes.insert ((int) data.getChildWithProperty ("id", "LayerMode")["value"]);
        for (const auto& child : data)
            if (child.hasType ("parameter_layer") && child["empty"].toString() == "0")
                filterModels.insert ((int) child.getChildWithProperty ("id", "FilterRev")["value"]);
    }

    EXPECT_EQ (startupPatches, 1);
    for (const auto& category : expectedCategories)
        EXPECT_EQ (categories.count (category), 1u) << category;
    EXPECT_EQ (filterModels, (std::set<int> { 0, 1 }));
    EXPECT_GE (layerModes.size(), 4u) << "layer A, layer B, stacked, split and alternating sounds";
}

TEST (FactoryPatches, HoldEveryParameterOfTheLiveModel)
{
    // Fails when the parameter set changed without the set being generated again:
    // build/bin/torvane-factory resources/patches
    torvane::test::HeadlessProcessor instrument { 48000.0 };
    const auto& parameters = instrument->parameters;

    std::set<juce::String> expected;
    for (const auto& child : parameters.mainState->copyState())
    {
        const auto id = child["id"].toString();
        const auto [layer, baseId] = torvane::Parameters::parseLayeredParamId (id);
        if (layer >= 1 && parameters.isLayeredParamId (baseId))
            expected.insert (juce::String (layer) + "/" + baseId);
        else
            expected.insert ("/" + id);
    }
    for (const auto& child : parameters.internalState->copyState())
        expected.insert ("/" + child["id"].toString());

    for (const auto& file : factoryFiles())
    {
        auto ids = storedIdsOf (readPatch (file).getChildWithName (ids::paramDataID));
        // Internal parameters are stored under "internal_parameters", which has no layer id.
        EXPECT_EQ (ids, expected) << file.getFileName() << ": regenerate with torvane-factory";
    }
}

//======================================================================================================
class FactoryPatchRender : public ::testing::TestWithParam<juce::String>
{
};

TEST_P (FactoryPatchRender, SoundsWithoutClippingAtVelocity100)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr double seconds = 3.0;
    constexpr double noteSeconds = 2.2;

    torvane::test::HeadlessProcessor instrument { sampleRate, blockSize };
    applyParameterData (instrument->parameters,
                        readPatch (factoryFolder.getChildFile (GetParam())).getChildWithName (ids::paramDataID));

    // A chord across the split point, so split patches sound on both sides.
    const int notes[] { 48, 55, 60, 64, 67 };
    const auto totalSamples = (int) (seconds * sampleRate);
    const auto noteOffSample = (int) (noteSeconds * sampleRate);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    double peak = 0.0, sumOfSquares = 0.0;

    for (int position = 0; position < totalSamples; position += blockSize)
    {
        midi.clear();
        if (position == 0)
            for (auto note : notes)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        if (noteOffSample >= position && noteOffSample < position + blockSize)
            for (auto note : notes)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), noteOffSample - position);

        instrument->processBlock (block, midi);
        for (int channel = 0; channel < 2; ++channel)
        {
            peak = std::max (peak, torvane::test::peakAbsolute (block.getReadPointer (channel), blockSize));
            const auto r = torvane::test::rms (block.getReadPointer (channel), blockSize);
            sumOfSquares += r * r * blockSize;
        }
    }

    EXPECT_LE (peak, 1.0) << GetParam() << ": peak " << torvane::test::toDecibels (peak) << " dBFS";
    const auto rmsDecibels = torvane::test::toDecibels (std::sqrt (sumOfSquares / (2.0 * totalSamples)));
    EXPECT_GT (torvane::test::toDecibels (peak), -45.0) << GetParam() << " is (nearly) silent";
    EXPECT_GT (rmsDecibels, -60.0) << GetParam() << " is (nearly) silent";
}

INSTANTIATE_TEST_SUITE_P (
    Factory, FactoryPatchRender,
    ::testing::ValuesIn (
        []
        {
            std::vector<juce::String> names;
            for (const auto& file : factoryFiles())
                names.push_back (file.getFileName());
            return names;
        }()),
    [] (const ::testing::TestParamInfo<juce::String>& info)
    { return info.param.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789").toStdString(); });
