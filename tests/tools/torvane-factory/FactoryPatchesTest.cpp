/*
 * Checks the stored factory patches without the renderer: the set as a whole, the parameters each
 * file holds, and the sound each one makes. Each test starts from factoryFiles and turns a file
 * into a tree with readPatch. The set test tallies metadata and what featuresOf finds in the
 * parameter data, and the model test compares storedIdsOf with the IDs of a live processor. The
 * render test pushes a patch's values into a fresh processor with applyParameterData before the
 * first block, then plays a chord and measures the peak.
 */
#include <support/HeadlessProcessor.h>
#include <support/SignalMeasure.h>

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <KV_Shared_Lib/vorn/KV_VORN_MDL_Manager.h>
#include <PluginProcessor.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
namespace ids = kelvra::vorn::Identifiers;
using kelvra::vorn::MDL_Manager;

const juce::File factoryFolder { TORVANE_FACTORY_PATCHES_DIR };

// The search does not descend into subfolders. Sorting fixes the order, which the file system does
// not promise, so failures and test parameters come in the same sequence everywhere.
juce::Array<juce::File> factoryFiles()
{
    auto files = factoryFolder.findChildFiles (juce::File::findFiles, false, "*.xml");
    files.sort();
    return files;
}

// A file that cannot be read gives an invalid tree instead of a crash. Asking that tree for a
// child gives another invalid tree, and looping over it does nothing, so a caller that needs the
// patch has to check isValid itself.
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
    // Values from XML arrive as strings, so the var goes through double before it becomes a float.
    // Patches store values in the parameter's own range while setValueNotifyingHost takes 0 to 1,
    // hence convertTo0to1. An ID for which the lookup gives null is skipped.
    auto set = [&parameters] (const juce::String& id, const juce::var& value)
    {
        if (auto* parameter = parameters.get (id, 1))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) (double) value));
    };

    for (const auto& child : data)
    {
        // Layer parameters are stored under their base ID, so the layer's number has to supply the
        // prefix that makes the live ID. The other two shapes already hold complete IDs: a group
        // of internal parameters, or a single global parameter as a direct child.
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
        // Both groups nest their parameters one level down and share one key format, "layer/ID".
        // PanSpread in layer 2 becomes "2/PanSpread"; a global such as MasterVolume becomes
        // "/MasterVolume". The slash keeps a layer parameter from colliding with a global one of
        // the same name.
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

/** The engine features a patch uses, read from what its sounding layers and the effects hold. */
std::set<juce::String> featuresOf (const juce::ValueTree& data)
{
    // A set, so a feature used by both layers or both effect slots still counts once for the
    // patch.
    std::set<juce::String> features;
    // The effect slots' choices are internal parameters.
    const auto global = [&data] (const char* id)
    {
        // Looks among the direct children first and then in the internal group. An ID found in
        // neither place reads as 0, which the checks below take as off.
        auto param = data.getChildWithProperty ("id", id);
        if (! param.isValid())
            param = data.getChildWithName ("internal_parameters").getChildWithProperty ("id", id);
        return (double) param["value"];
    };

    const auto layerMode = (int) global ("LayerMode");
    // Indexed by the LayerMode value itself: the two empty entries keep 2, 3 and 4 on their names,
    // and the range check keeps any other value from indexing the array.
    static const char* const modeNames[] { "", "", "stacked layers", "split layers", "alternating layers" };
    if (layerMode >= 2 && layerMode <= 4)
        features.insert (modeNames[layerMode]);

    // Matches on the end of the ID, so the same check serves global and layer parameters whatever
    // they modulate. A negative amount counts as use just like a positive one.
    const auto readModulation = [&features] (const juce::ValueTree& param)
    {
        const auto id = param["id"].toString();
        if (id.endsWith ("XlfoAmnt") && (double) param["value"] != 0.0)
            features.insert ("X-Mod LFO");
        if (id.endsWith ("XadsrAmnt") && (double) param["value"] != 0.0)
            features.insert ("X-Mod envelope");
    };

    std::set<juce::String> soundingLayers;
    for (const auto& child : data)
    {
        if (child.hasType ("PARAM"))
            readModulation (child);
        // Only a layer explicitly marked empty="0" sounds; one without the attribute is skipped
        // too. Settings left in an empty layer must not count as features, since nobody hears
        // them.
        if (! child.hasType ("parameter_layer") || child["empty"].toString() != "0")
            continue;

        soundingLayers.insert (child["id"].toString() == "1" ? "A" : "B");
        for (const auto& param : child)
        {
            readModulation (param);
            const auto id = param["id"].toString();
            const auto value = (double) param["value"];
            // Unlike the switches below, zero is a choice here and not "off", so each sounding
            // layer that stores this parameter adds one filter or the other.
            if (id == "FilterRev")
                features.insert (value == 0.0 ? "Rev 1/2 filter" : "Rev 3 filter");
            if ((id == "ControlsUnison" || id == "ArpEnable" || id == "ChordsEnable") && value != 0.0)
                features.insert (id);
            if (id == "ControlsGlide" && value != 0.0)
                features.insert ("glide");
        }
    }

    static const char* const effectNames[] { "", "chorus", "phaser", "distortion", "filter effect", "tremolo", "compressor" };
    // Effects are global but are switched per layer, so one counts only when a sounding layer is
    // sent through it. With only layer A sounding, FxSlot1 at 1 adds "chorus" if FxSlot1EnableA is
    // on; FxSlot1EnableB alone adds nothing.
    for (const auto& layer : soundingLayers)
    {
        for (const auto* slot : { "FxSlot1", "FxSlot2" })
        {
            const auto effect = (int) global (slot);
            // Slot value 0 means no effect and is left out even when the slot is enabled. The
            // temporary string behind toRawUTF8 lives until the whole condition is evaluated, so
            // the pointer stays valid during the lookup.
            if (effect >= 1 && effect <= 6 && global ((juce::String (slot) + "Enable" + layer).toRawUTF8()) != 0.0)
                features.insert (effectNames[effect]);
        }
        if (global (("FxDelayEnable" + layer).toRawUTF8()) != 0.0)
            features.insert ("delay");
        if (global (("FxReverbEnable" + layer).toRawUTF8()) != 0.0)
            features.insert ("reverb");
    }
    return features;
}
} // namespace

TEST (FactoryPatches, AreARealInstrumentsSet)
{
    const auto files = factoryFiles();
    ASSERT_GE (files.size(), 97) << "the init patch and at least 96 sounds";
    EXPECT_TRUE (factoryFolder.getChildFile ("Init.xml").existsAsFile());

    const std::set<juce::String> expectedCategories { "Bass",    "Lead",  "Pad",        "Keys",     "Pluck",       "Brass",
                                                      "Strings", "Choir", "Percussion", "Sequence", "Performance", "FX" };
    std::map<juce::String, int> categories, features;
    int startupPatches = 0;

    for (const auto& file : files)
    {
        auto patch = readPatch (file);
        // Stops the test here, because the checks that follow would only repeat the failure on an
        // empty tree.
        ASSERT_TRUE (patch.isValid()) << file.getFileName();
        EXPECT_FALSE (MDL_Manager::testForInvalidPatch (patch, file)) << file.getFileName();

        const auto metadata = patch.getChildWithName (ids::metaDataID);
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE (metadata.hasProperty (metadata.getPropertyName (i))) << file.getFileName();
        EXPECT_EQ (metadata[ids::nameID].toString() + ".xml", file.getFileName());
        EXPECT_EQ (metadata[ids::instrumentID].toString(), "Torvane");
        EXPECT_EQ (metadata[ids::collectionID].toString(), "Factory");
        EXPECT_FALSE (metadata.hasProperty (ids::pathID));
        // Counted before Init is skipped, so the single startup patch demanded at the end may be
        // Init or a sound.
        startupPatches += metadata[ids::alphaID].toString() == "1" ? 1 : 0;

        // Init is exempt from tags and notes, and it must not help a category or feature reach its
        // minimum.
        if (metadata[ids::nameID].toString() == "Init")
            continue;

        ++categories[metadata[ids::categoryID].toString()];
        EXPECT_TRUE (metadata[ids::typesID].toString().isNotEmpty()) << file.getFileName();
        EXPECT_TRUE (metadata[ids::timbresID].toString().isNotEmpty()) << file.getFileName();
        EXPECT_TRUE (metadata[ids::notesID].toString().isNotEmpty()) << file.getFileName();

        // The browser shows the type and timbre tags side by side: no tag twice.
        juce::StringArray tags;
        tags.addTokens (metadata[ids::typesID].toString(), ",", "");
        tags.addTokens (metadata[ids::timbresID].toString(), ",", "");
        tags.removeEmptyStrings();
        auto distinct = tags;
        // Ignores case, so "Warm" as a type and "warm" as a timbre count as one tag shown twice:
        // two tags, one distinct, and the check fails.
        distinct.removeDuplicates (true);
        EXPECT_EQ (distinct.size(), tags.size()) << file.getFileName() << ": " << tags.joinIntoString (",");

        for (const auto& feature : featuresOf (patch.getChildWithName (ids::paramDataID)))
            ++features[feature];
    }

    EXPECT_EQ (startupPatches, 1);
    // Indexing the map creates a missing category with 0, so one that no patch uses fails here
    // instead of being passed over.
    for (const auto& category : expectedCategories)
        EXPECT_GE (categories[category], 6) << category;

    for (const auto* feature : { "Rev 1/2 filter", "Rev 3 filter", "X-Mod LFO", "X-Mod envelope", "ControlsUnison", "glide",
                                 "stacked layers", "split layers", "alternating layers", "chorus", "phaser", "distortion",
                                 "filter effect", "tremolo", "compressor", "delay", "reverb", "ArpEnable", "ChordsEnable" })
        EXPECT_GE (features[feature], 3) << feature << " is used by too few sounds";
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
        // Both conditions are needed: an ID that merely parses as having a layer stays global
        // unless its base ID is a layered parameter. The keys must have the same form as those of
        // storedIdsOf.
        if (layer >= 1 && parameters.isLayeredParamId (baseId))
            expected.insert (juce::String (layer) + "/" + baseId);
        else
            expected.insert ("/" + id);
    }
    for (const auto& child : parameters.internalState->copyState())
        expected.insert ("/" + child["id"].toString());

    for (const auto& file : factoryFiles())
    {
        // Equality works both ways: a parameter missing from the file fails, and so does a
        // leftover one the model no longer has. In front of "::" the name ids still means the
        // namespace, although the local set has the same name.
        auto ids = storedIdsOf (readPatch (file).getChildWithName (ids::paramDataID));
        // Internal parameters are stored under "internal_parameters", which has no layer id.
        EXPECT_EQ (ids, expected) << file.getFileName() << ": regenerate with torvane-factory";
    }
}

//======================================================================================================
class FactoryPatchRender : public ::testing::TestWithParam<juce::String>
{
};

// Each patch gets its own processor, so no voice or effect tail carries over from one patch to the
// next.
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
    // Leaves 0.8 s after the release, so the peak also covers release and effect tails.
    const auto noteOffSample = (int) (noteSeconds * sampleRate);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    double peak = 0.0;

    for (int position = 0; position < totalSamples; position += blockSize)
    {
        // The buffer is reused; without clearing, the note-ons of the first block would be sent
        // again with later ones.
        midi.clear();
        // The cast selects the overload that takes velocity as 0 to 127; the float overload
        // expects 0 to 1.
        if (position == 0)
            for (auto note : notes)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        // True for exactly one block, and the event's position is relative to that block. The
        // release at sample 105600 falls in the block starting at 105472, at offset 128.
        if (noteOffSample >= position && noteOffSample < position + blockSize)
            for (auto note : notes)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), noteOffSample - position);

        instrument->processBlock (block, midi);
        for (int channel = 0; channel < 2; ++channel)
            peak = std::max (peak, torvane::test::peakAbsolute (block.getReadPointer (channel), blockSize));
    }

    // A peak of 1.0 is 0 dBFS; the lower limit of -60 dB is a peak of 0.001.
    EXPECT_LE (peak, 1.0) << GetParam() << ": peak " << torvane::test::toDecibels (peak) << " dBFS";
    // Percussion decays within tens of milliseconds, so the RMS of the whole render says little; the peak says
    // the patch sounds. (The renderer's level test judges loudness.)
    EXPECT_GT (torvane::test::toDecibels (peak), -60.0) << GetParam() << " is (nearly) silent";
}

// Makes one test per file, Init included. Test names may not contain spaces or dots, so "Vocal
// Aah.xml" becomes "VocalAahxml"; two files that differ only in such characters would clash.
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
