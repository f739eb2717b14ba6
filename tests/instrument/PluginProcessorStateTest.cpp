/*
 * Saves, edits and reloads the processor's host state to check its byte layout, what a restore
 * brings back and what a refused block leaves alone. The usual path runs from stateOf() to
 * treeOf(), which unwraps the XML into a ValueTree that a test can edit, then through blockOf()
 * back into a block for setStateInformation(). Restores into a second instance are compared with
 * the source parameter by parameter, while the range and rejection tests reload into one instance,
 * so their results depend on the calls before.
 */
#include "support/HeadlessProcessor.h"
#include <constants/ParameterIds.h>

#include <utils/Paths.h>

#include <KV_Shared_Lib/utils/KV_GzipHandler.h>

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace ids = torvane::parameter::ids;

namespace
{
using torvane::InstanceSettings;

// Takes the state by the same call a host makes, so the tests see the finished bytes and not an
// internal tree.
juce::MemoryBlock stateOf (PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The reverse of treeOf(): copyXmlToBinary() adds the magic, the length and the closing zero, so
// an edited tree arrives framed like a saved one. The tree must be valid, because createXml()
// gives null for an invalid one and the result is dereferenced.
juce::MemoryBlock blockOf (const juce::ValueTree& state)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), block);
    return block;
}

/** The processor's parameters followed by the internal ones: every parameter a state carries. */
juce::Array<juce::AudioProcessorParameter*> everyParameter (PluginProcessor& processor)
{
    // auto makes a copy here, so appending the internal parameters leaves the processor's own list
    // as it is.
    auto list = processor.getParameters();
    list.addArray (processor.parameters.internalState->processor.getParameters());
    return list;
}

// Skips the 8 header bytes (4 magic, 4 length) and leaves out the closing zero, 9 bytes in all: a
// block of 109 bytes holds 100 bytes of text. The block must be longer than 9 bytes. Text that
// does not parse gives an invalid tree.
juce::ValueTree treeOf (const juce::MemoryBlock& block)
{
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    return juce::ValueTree::fromXml (text);
}
} // namespace

TEST (PluginProcessorState, TheHostStateIsABinaryXmlBlockWithItsChildrenInOrder)
{
    torvane::test::HeadlessProcessor instrument { 48000.0 };
    const auto block = stateOf (*instrument);

    // Must hold before the reads below, which reach into the header and to the last byte.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The length field counts the text without header and terminator, so a block of 109 bytes
    // stores 100.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto state = treeOf (block);
    ASSERT_TRUE (state.hasType ("state"));
    // Joining the names lets one comparison catch a missing, an extra and a misplaced child.
    juce::StringArray children;
    for (const auto& child : state)
        children.add (child.getType().toString());
    // No patch is current in a fresh test instance, so there is no metadata to store.
    EXPECT_EQ (children.joinIntoString (" "), "parameter_data instanceSettings dawSyncHandler");
    EXPECT_DOUBLE_EQ ((double) state.getChildWithName ("instanceSettings")[InstanceSettings::ReferenceToneTuning], 440.0);
    EXPECT_DOUBLE_EQ ((double) state.getChildWithName ("dawSyncHandler")["tempo"], 120.0);

    // These three groups live in the properties file; the child list above shows that the host
    // state carries none of them.
    const auto props = KV_GzipHandler::getValueTreeFromFile (torvane::utils::paths::getPluginPropertiesFile());
    ASSERT_EQ (props.getNumChildren(), 3);
    EXPECT_TRUE (props.getChild (0).hasType ("userSettings"));
    EXPECT_TRUE (props.getChild (1).hasType ("VORN_Props"));
    EXPECT_TRUE (props.getChild (2).hasType ("MIDICC"));
}

TEST (PluginProcessorState, AStateRestoresIntoAnotherInstance)
{
    torvane::test::HeadlessProcessor source { 48000.0 };
    source->parameters.get (ids::global::Volume)->setValueNotifyingHost (0.25f);
    source->parameters.get (ids::filter::Cutoff, 2)->setValueNotifyingHost (0.75f);
    source->parameters.get (ids::fx::Slot2)->setValueNotifyingHost (0.5f);
    source->instanceSettings.getTree().setProperty (InstanceSettings::SelectedXmodParamId, "FilterCutoff", nullptr);
    auto state = treeOf (stateOf (*source));
    // The block now says nothing about the solo. The target starts with layer 2 soloed, so the 0
    // expected at the end must come from the restore itself and not from a stored value.
    state.getChildWithName ("instanceSettings").removeProperty (InstanceSettings::SoloedLayer, nullptr);
    // A property the settings do not know must be dropped on loading and not copied into the
    // target's tree.
    state.getChildWithName ("instanceSettings").setProperty ("notASetting", 1, nullptr);

    torvane::test::HeadlessProcessor target { 48000.0 };
    target->instanceSettings.getTree().setProperty (InstanceSettings::SoloedLayer, 2, nullptr);
    const auto block = blockOf (state);
    target->setStateInformation (block.getData(), (int) block.getSize());

    // L1FilterCutoff was not touched in the source. It would show a layer 2 value that landed on
    // layer 1.
    for (const auto* id : { "MasterVolume", "L2FilterCutoff", "FxSlot2", "L1FilterCutoff" })
        EXPECT_FLOAT_EQ (target->parameters.get (id)->getValue(), source->parameters.get (id)->getValue()) << id;
    const auto& settings = target->instanceSettings.getTree();
    EXPECT_EQ (settings[InstanceSettings::SelectedXmodParamId].toString(), "FilterCutoff");
    EXPECT_FALSE (settings.hasProperty ("notASetting"));
    EXPECT_EQ ((int) settings[InstanceSettings::SoloedLayer], 0) << "the restored patch ends the solo";
}

TEST (PluginProcessorState, SeededParameterSetsComeBackWholeAtAnotherSampleRate)
{
    torvane::test::HeadlessProcessor source { 48000.0 };
    // A reverb preset chosen and then edited: the edits are the sound, the choice only a label.
    source->instanceSettings.getTree().setProperty (InstanceSettings::ReverbPreset, 2, nullptr);

    // The fixed seed repeats the same values on each run of a build, so a failure can be
    // reproduced.
    std::mt19937 random (2418);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const auto sourceParameters = everyParameter (*source);
    for (auto* parameter : sourceParameters)
        parameter->setValueNotifyingHost (unit (random));
    // The two slots never hold the same effect (a file that says so loads slot 2 empty).
    for (const auto& [id, effect] : { std::pair { "FxSlot1", 2.0f }, std::pair { "FxSlot2", 5.0f } })
    {
        // Runs after the random loop, which would otherwise overwrite the slots. convertTo0to1()
        // turns the effect number into the normalised value that the setter expects.
        auto* slot = source->parameters.get (id);
        slot->setValueNotifyingHost (slot->convertTo0to1 (effect));
    }
    // Locked in the source alone: the lock must not keep the value out of the block, and the
    // targets must still take it.
    source->parameters.setLocked (ids::filter::Cutoff, true, 1);

    const auto block = stateOf (*source);

    // Neither rate is the source's 48000, so a value that depended on the sample rate would come
    // back different.
    for (const auto rate : { 44100.0, 96000.0 })
    {
        torvane::test::HeadlessProcessor target { rate };
        target->setStateInformation (block.getData(), (int) block.getSize());

        const auto targetParameters = everyParameter (*target);
        // Both lists are indexed together below, so their sizes must agree first.
        ASSERT_EQ (targetParameters.size(), sourceParameters.size());
        for (int i = 0; i < sourceParameters.size(); ++i)
        {
            const auto* expected = dynamic_cast<juce::RangedAudioParameter*> (sourceParameters[i]);
            const auto* restored = dynamic_cast<juce::RangedAudioParameter*> (targetParameters[i]);
            // Equal indices must mean the same parameter, or comparing the values would say
            // nothing.
            ASSERT_EQ (restored->paramID, expected->paramID);
            EXPECT_FLOAT_EQ (restored->getValue(), expected->getValue()) << expected->paramID << " at " << rate;
        }
        // The choice comes back as stored, yet the comparisons above show that it did not write
        // its preset values over the edited ones.
        EXPECT_EQ ((int) target->instanceSettings.getTree()[InstanceSettings::ReverbPreset], 2);
    }
}

TEST (PluginProcessorState, TheStoredReverbPresetKeepsTheStoredReverbValues)
{
    torvane::test::HeadlessProcessor source { 48000.0 };
    source->instanceSettings.getTree().setProperty (InstanceSettings::ReverbPreset, 3, nullptr);
    // Set after the preset is chosen, since choosing one writes the reverb values and would
    // replace this one.
    source->parameters.get (ids::reverb::Size)->setValueNotifyingHost (0.123f);
    const auto block = stateOf (*source);

    torvane::test::HeadlessProcessor target { 48000.0 };
    target->setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ ((int) target->instanceSettings.getTree()[InstanceSettings::ReverbPreset], 3);
    EXPECT_NEAR (target->parameters.get (ids::reverb::Size)->getValue(), 0.123f, 1.0e-4f);

    // The preset choice works again once the restore is over.
    target->instanceSettings.getTree().setProperty (InstanceSettings::ReverbPreset, 3, nullptr);
    // Storing 3 again is no change to a ValueTree and notifies nobody; the step from 3 to 1 is a
    // real change, so it must move the size away from 0.123.
    target->instanceSettings.getTree().setProperty (InstanceSettings::ReverbPreset, 1, nullptr);
    EXPECT_GT (std::abs (target->parameters.get (ids::reverb::Size)->getValue() - 0.123f), 1.0e-3f);
}

TEST (PluginProcessorState, RestoredTempoAndTuningAreRangeChecked)
{
    torvane::test::HeadlessProcessor instrument { 48000.0 };
    auto base = treeOf (stateOf (*instrument));

    struct Case
    {
        double tempo, tuning, expectedTempo;
        float expectedTuning;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // The order of the rows matters, because one instrument takes them all. A tempo that is NaN,
    // infinite, zero or negative keeps the current one, so rows two to five expect the 90 set by
    // the first. The tuning is held to 430 to 450 instead: 1000 gives 450 and 100 gives 430. An
    // infinite tuning ends at 430, not at the upper limit.
    const Case cases[] {
        { 90.0, 442.0, 90.0, 442.0f }, { nan, 1000.0, 90.0, 450.0f }, { -5.0, 100.0, 90.0, 430.0f },
        { 0.0, inf, 90.0, 430.0f },    { inf, -440.0, 90.0, 430.0f }, { 140.0, 0.0, 140.0, 430.0f },
    };

    for (const auto& c : cases)
    {
        // Copying a ValueTree object shares its data, so a real copy is needed to leave base
        // unedited.
        auto state = base.createCopy();
        state.getChildWithName ("dawSyncHandler").setProperty ("tempo", c.tempo, nullptr);
        state.getChildWithName ("instanceSettings").setProperty (InstanceSettings::ReferenceToneTuning, c.tuning, nullptr);
        const auto block = blockOf (state);
        instrument->setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_DOUBLE_EQ (instrument->dawSyncHandler.getTempo(), c.expectedTempo) << c.tempo;
        EXPECT_FLOAT_EQ (instrument->globalTuningProvider.getInfo().frequency, c.expectedTuning) << c.tuning;
    }
}

TEST (PluginProcessorState, ABrokenBlockChangesNothing)
{
    torvane::test::HeadlessProcessor instrument { 48000.0 };
    instrument->parameters.get (ids::global::Volume)->setValueNotifyingHost (0.3f);
    // Read back instead of assuming 0.3, as the parameter may round what it is given.
    const auto before = instrument->parameters.get (ids::global::Volume)->getValue();

    // Correctly framed and well-formed XML; just the root name differs from "state".
    juce::MemoryBlock wrongRoot;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("other"), wrongRoot);
    const juce::String garbage ("VC2!\xff\xff\xff\x7fnot xml");

    instrument->setStateInformation (wrongRoot.getData(), (int) wrongRoot.getSize());
    instrument->setStateInformation (garbage.toRawUTF8(), (int) garbage.getNumBytesAsUTF8());
    // Six bytes end in the middle of the length field: 4 of magic and 2 of the length.
    instrument->setStateInformation (garbage.toRawUTF8(), 6);
    instrument->setStateInformation (nullptr, 0);

    EXPECT_FLOAT_EQ (instrument->parameters.get (ids::global::Volume)->getValue(), before);
    EXPECT_DOUBLE_EQ (instrument->dawSyncHandler.getTempo(), 120.0);
}

TEST (PluginProcessorState, EveryCraftedHostStateChangesNothing)
{
    torvane::test::HeadlessProcessor instrument { 48000.0 };
    const auto before = instrument->parameters.get ("MasterVolume")->getValue();

    const auto folder = juce::File (TORVANE_SOURCE_DIR).getChildFile ("tests/modules/KV_Shared_Lib/utils/hostile/hoststate");
    // Takes the files directly in the folder, without subfolders. One instance loads them all in
    // turn, and the values are compared once at the end.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
    {
        juce::MemoryBlock block;
        ASSERT_TRUE (file.loadFileAsData (block));
        instrument->setStateInformation (block.getData(), (int) block.getSize());
    }

    EXPECT_FLOAT_EQ (instrument->parameters.get ("MasterVolume")->getValue(), before);
    EXPECT_DOUBLE_EQ (instrument->dawSyncHandler.getTempo(), 120.0);
}
