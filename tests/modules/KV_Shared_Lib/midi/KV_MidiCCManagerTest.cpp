/*
 * Runs MidiCCManager inside a real processor and checks how controller mappings survive storage.
 * Mappings live in the manager's state tree, which reaches disk either as part of the properties
 * file, read when a processor is constructed, or as a layout file that is saved, listed, imported
 * and applied. Controller tables are derived from that tree, and a rebuild counter shows how often
 * a change makes them anew. The properties tests need the test home and the stored file in place
 * before the processor exists; the layout tests use a fixture that supplies a ready instrument.
 */
#include <KV_Shared_Lib/midi/KV_MidiCCManager.h>
#include <KV_Shared_Lib/utils/KV_GzipHandler.h>
#include <constants/ParameterIds.h>

#include <PluginProcessor.h>
#include <midi/MidiCCManager.h>
#include <utils/Paths.h>

#include "support/HeadlessProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace ids = torvane::parameter::ids;

// The mapping state across runs (the properties file) and the controller layout files.
namespace
{
using Manager = kelvra::MidiCCManager;
using Nodes = Manager::StateNodes;

// The assertion returns from this helper only, so a failed write is reported but the calling test
// carries on.
void writeCompressed (const juce::ValueTree& tree, const juce::File& file)
{
    ASSERT_TRUE (KV_GzipHandler::writeValueTreeToFile (tree, file));
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Google Test builds a new fixture for each test, so no mapping made in one test is present in the
// next.
struct LayoutFiles : ::testing::Test
{
    Manager& manager() const { return *instrument->parameters.midiCCManager; }
    juce::File folder() const { return manager().getLayoutsFolder(); }

    // createMapping is given no parameter: it binds the controller to the focussed one, so the
    // focus has to be set first. The focus stays on that parameter afterwards.
    void map (int cc, const juce::String& id) const
    {
        manager().setFocussedParam (id);
        manager().createMapping (cc);
    }

    // Reads the list as the manager last left it and does not scan, so the tests also see whether
    // a save or an import refreshed it.
    juce::StringArray listedNames() const
    {
        juce::StringArray names;
        for (const auto& layout : manager().availableLayouts)
            names.add (layout[Nodes::LayoutName].toString());
        return names;
    }

    torvane::test::HeadlessProcessor instrument { 48000.0 };
};
} // namespace

TEST (MidiCCManagerState, MappingsComeBackFromThePropertiesFileWithLearnOff)
{
    // Both objects are declared ahead of the processors and thus destroyed after them. The home
    // must be in place before a processor is constructed, because construction reads the
    // properties file from it.
    const juce::ScopedJuceInitialiser_GUI juce;
    const torvane::test::ScopedTestHome home;

    // Stored as the processor stores it: a copy of the whole state, learn flag and focus included.
    {
        PluginProcessor processor;
        auto& manager = *processor.parameters.midiCCManager;
        for (const auto& [cc, id] : { std::pair { 74, "L2FilterCutoff" }, { 7, "MasterVolume" } })
        {
            manager.setFocussedParam (id);
            manager.createMapping (cc);
        }
        manager.setFocussedParam (ids::layers::PanA);
        manager.setLearnMode (true);

        juce::ValueTree props ("props");
        props.appendChild (processor.userSettings.getTree().createCopy(), nullptr);
        // The mapping tree is the second child here, behind the user settings. The last test
        // stores it as the only child, so restoring it cannot depend on its position.
        props.appendChild (manager.state.createCopy(), nullptr);
        writeCompressed (props, torvane::utils::paths::getPluginPropertiesFile());
    }

    {
        // The first processor is already destroyed, so what this one knows can only come from the
        // file.
        PluginProcessor processor;
        auto& manager = *processor.parameters.midiCCManager;
        EXPECT_FALSE (manager.isLearning());
        EXPECT_FALSE ((bool) manager.state[Nodes::MidiLearn]);
        EXPECT_EQ (manager.state[Nodes::FocussedParam].toString(), "LayersPanA");
        // The mapping was made with the ID written out in full, so this also checks that the layer
        // prefix and the constant join to the same text.
        EXPECT_EQ (manager.getCCNumberForParam ("L2" + ids::filter::Cutoff), 74);
        EXPECT_EQ (manager.getCCNumberForParam (ids::global::Volume), 7);

        // Restored mappings play at once: their IDs are resolved once the parameters exist.
        processor.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> audio (2, 64);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), 0);
        processor.processBlock (audio, midi);
        // Controller 7 was sent with value 0, which must reach the volume as the bottom of its
        // normalised range within this one block.
        EXPECT_EQ (processor.parameters.get (ids::global::Volume)->getValue(), 0.0f);
    }

    // A damaged file, or a folder in its place, leaves the fresh state.
    for (const auto damage : { 0, 1 })
    {
        const auto file = torvane::utils::paths::getPluginPropertiesFile();
        // Clears the file left by the previous round, and would also remove a folder with its
        // contents, so both kinds of damage start from an empty place.
        file.deleteRecursively();
        if (damage == 0)
            file.replaceWithText ("not a tree");
        else
            file.createDirectory();

        PluginProcessor processor;
        auto& manager = *processor.parameters.midiCCManager;
        EXPECT_EQ (manager.state.getNumChildren(), 0) << damage;
        EXPECT_EQ (manager.state[Nodes::FocussedParam].toString(), "MasterVolume") << damage;
    }
}

TEST_F (LayoutFiles, SavedLayoutsAreListedByPathIgnoringCaseUnderTheirStoredName)
{
    map (74, ids::filter::Cutoff);
    ASSERT_TRUE (manager().saveLayout (folder().getChildFile ("b")).wasOk()) << "the folder is made when missing";
    EXPECT_TRUE (folder().getChildFile ("b.kvcc").existsAsFile()) << "the extension is appended";
    EXPECT_EQ (manager().state[Nodes::LayoutName].toString(), "b");

    ASSERT_TRUE (manager().saveLayout (folder().getChildFile ("A.kvcc")).wasOk());
    // Only .kvcc counts as the extension. Another ending is treated as part of the name, so c.map
    // becomes c.map.kvcc and is listed as c.map.
    ASSERT_TRUE (manager().saveLayout (folder().getChildFile ("c.map")).wasOk());
    EXPECT_TRUE (folder().getChildFile ("c.map.kvcc").existsAsFile());

    // Files that are no layout of this instrument are not listed.
    folder().getChildFile ("junk.kvcc").replaceWithText ("junk");
    // A copy is changed, so the manager's own state keeps its instrument name. This file has the
    // right extension but the wrong instrument; plain.txt below is the reverse case, valid content
    // under the wrong extension.
    auto foreign = manager().state.createCopy();
    foreign.setProperty (Nodes::Instrument, "Other", nullptr);
    writeCompressed (foreign, folder().getChildFile ("foreign.kvcc"));
    writeCompressed (manager().state, folder().getChildFile ("plain.txt"));
    // A writer's temporary left by a crash is a valid layout, but hidden: no layout the user saved.
    folder().getChildFile ("A.kvcc").copyFileTo (folder().getChildFile (".A_temp1a2b3c.kvcc"));

    // A renamed file keeps its menu text, the name stored inside.
    folder().getChildFile ("b.kvcc").moveFileTo (folder().getChildFile ("z.kvcc"));
    // The files were added and renamed without the manager, so its list is out of date until it
    // scans again.
    manager().scanAvailableLayouts();
    // The order follows the paths A.kvcc, c.map.kvcc and z.kvcc, but the text is the stored name.
    // The renamed layout therefore comes last and still reads b.
    EXPECT_EQ (listedNames(), (juce::StringArray { "A", "c.map", "b" }));
}

TEST_F (LayoutFiles, AFailedSaveIsReportedAndChangesNothing)
{
    map (74, ids::filter::Cutoff);
    ASSERT_TRUE (manager().saveLayout (folder().getChildFile ("kept")).wasOk());
    const auto before = bytesOf (folder().getChildFile ("kept.kvcc"));

    const auto aFile = instrument.home.getFolder().getChildFile ("a-file");
    aFile.replaceWithText ("x");
    folder().getChildFile ("dir.kvcc").createDirectory();
    // Two ways for a write to fail: the first target would need a folder where a plain file
    // stands, and the second has a folder under the very name the file should take.
    for (const auto& target : { aFile.getChildFile ("inside.kvcc"), folder().getChildFile ("dir.kvcc") })
    {
        EXPECT_TRUE (manager().saveLayout (target).failed()) << target.getFullPathName();
        // The name in the state may change only after a successful write; otherwise the manager
        // would claim a layout that was never saved.
        EXPECT_EQ (manager().state[Nodes::LayoutName].toString(), "kept");
    }
    EXPECT_EQ (bytesOf (folder().getChildFile ("kept.kvcc")), before);
    EXPECT_EQ (listedNames(), (juce::StringArray { "kept" }));
}

TEST_F (LayoutFiles, ApplyingALayoutReplacesTheMappingsAsOneUndoStep)
{
    map (74, ids::filter::Cutoff);
    map (7, ids::global::Volume);
    ASSERT_TRUE (manager().saveLayout (folder().getChildFile ("Studio")).wasOk());
    ASSERT_TRUE (manager().isCurrentLayout (manager().availableLayouts.getChild (0)));

    // Gives the state a mapping the layout does not contain, so that applying the layout can be
    // seen to replace the mappings and not merge with them.
    manager().removeAllMappings();
    map (20, ids::layers::PanA);
    EXPECT_FALSE (manager().isCurrentLayout (manager().availableLayouts.getChild (0)));

    ASSERT_TRUE (manager().applyLayout (0).wasOk());
    EXPECT_EQ (manager().getCCNumberForParam ("L1" + ids::filter::Cutoff), 74);
    EXPECT_EQ (manager().getCCNumberForParam (ids::global::Volume), 7);
    EXPECT_EQ (manager().getCCNumberForParam (ids::layers::PanA), -1);
    EXPECT_TRUE (manager().isCurrentLayout (manager().availableLayouts.getChild (0)));

    // A single undo must both remove the layout's two mappings and bring back the one on
    // controller 20.
    ASSERT_TRUE (instrument->undoManager.undo());
    EXPECT_EQ (manager().getCCNumberForParam (ids::layers::PanA), 20);
    EXPECT_EQ (manager().getCCNumberForParam (ids::global::Volume), -1);
    // Puts the layout's mappings back. Without this the comparison below would be false because of
    // different mappings and would prove nothing about their order.
    ASSERT_TRUE (instrument->undoManager.redo());

    // Order counts for the tick.
    auto reordered = manager().availableLayouts.getChild (0).createCopy();
    reordered.moveChild (0, 1, nullptr);
    EXPECT_FALSE (manager().isCurrentLayout (reordered));

    // One layout is listed, so index 5 is out of range and must come back as an error.
    EXPECT_TRUE (manager().applyLayout (5).failed());
}

TEST_F (LayoutFiles, ImportCopiesAValidLayoutAndNeverReplacesOne)
{
    map (74, ids::filter::Cutoff);
    const auto desktop = instrument.home.getFolder().getChildFile ("Desktop");
    ASSERT_TRUE (manager().saveLayout (desktop.getChildFile ("Live")).wasOk());
    const auto chosen = desktop.getChildFile ("Live.kvcc");

    ASSERT_TRUE (manager().importLayout (chosen).wasOk());
    EXPECT_TRUE (chosen.existsAsFile()) << "the user's file stays where it was";
    EXPECT_EQ (listedNames(), (juce::StringArray { "Live" }));

    const auto imported = bytesOf (folder().getChildFile ("Live.kvcc"));
    // Changes the mapping and saves over the chosen file, so that it differs from the copy
    // imported before. Only then can the byte comparison show that the second import left that
    // copy alone.
    map (75, ids::filter::Cutoff);
    ASSERT_TRUE (manager().saveLayout (chosen).wasOk());
    const auto again = manager().importLayout (chosen);
    EXPECT_EQ (again.getErrorMessage(), Manager::Messages::alreadyImported);
    EXPECT_EQ (bytesOf (folder().getChildFile ("Live.kvcc")), imported);

    auto foreign = manager().state.createCopy();
    foreign.setProperty (Nodes::Instrument, "Other", nullptr);
    writeCompressed (foreign, desktop.getChildFile ("foreign.kvcc"));
    writeCompressed (manager().state, desktop.getChildFile ("mine.xml"));
    desktop.getChildFile ("text.kvcc").replaceWithText ("text");

    // Four separate reasons for refusal share one message: another instrument, another extension,
    // content that is no tree, and no file at all.
    for (const auto* name : { "foreign.kvcc", "mine.xml", "text.kvcc", "missing.kvcc" })
    {
        EXPECT_EQ (manager().importLayout (desktop.getChildFile (name)).getErrorMessage(), Manager::Messages::invalidFile)
            << name;
        EXPECT_FALSE (folder().getChildFile (name).exists()) << name;
    }
    EXPECT_EQ (listedNames(), (juce::StringArray { "Live" }));
}

namespace
{
/** A layout of `count` mappings over a few parameters and every controller, repeats included. */
juce::ValueTree layoutOf (int count)
{
    juce::ValueTree layout (Nodes::Root);
    layout.setProperty (Nodes::Instrument, Manager::InstrumentName, nullptr);
    layout.setProperty (Nodes::LayoutName, "Many", nullptr);
    const juce::StringArray targets { ids::filter::Cutoff, "L2" + ids::filter::Resonance, ids::global::Volume,
                                      "NoSuchParameter" };
    // The controller number rises after each full round of the four targets: entries 0 to 3 use
    // controller 0, entry 4 uses 1 and entry 511 uses 127. Entry 512 is back at 0 and is the first
    // exact repeat, so at most 512 pairs are distinct. The unknown parameter is stored like the
    // others.
    for (int i = 0; i < count; ++i)
        layout.appendChild (juce::ValueTree (Nodes::Mapping,
                                             { { Nodes::ParameterID, targets[i % targets.size()] },
                                               { Nodes::MidiCCNumber, (i / targets.size()) % 128 } }),
                            nullptr);
    return layout;
}
} // namespace

// A layout of many mappings rebuilds the controller tables once when it is applied, undone or redone, or
// cleared, however many it holds (each mapping rebuilding them made 25,000 take minutes).
TEST_F (LayoutFiles, AnyLayoutAppliesUndoesAndClearsInOneTableRebuildEach)
{
    // The small layout has no repeats and the large one has thousands. Each round ends with all
    // mappings removed, so the next begins empty and its undo can return to 0.
    for (const auto count : { 4, 25000 })
    {
        writeCompressed (layoutOf (count), folder().getChildFile ("Many.kvcc"));
        const auto layout = manager().validateFile (folder().getChildFile ("Many.kvcc"));
        ASSERT_EQ (layout.getNumChildren(), count);

        // Returns how many rebuilds the change caused and not the running total. An assertion
        // failing inside a passed lambda leaves only that lambda.
        const auto rebuilds = [&] (auto&& change)
        {
            const auto before = manager().getNumTableRebuilds();
            change();
            return manager().getNumTableRebuilds() - before;
        };
        EXPECT_EQ (rebuilds ([&] { ASSERT_TRUE (manager().applyLayout (layout).wasOk()); }), 1u) << count;
        EXPECT_EQ (manager().state.getNumChildren(), count);
        // The layout names this parameter with the L2 prefix, yet it is found under L1. Its first
        // entry, index 1, has controller 0, while the last of the 25,000 would give 105, so a late
        // repeat does not win.
        EXPECT_EQ (manager().getCCNumberForParam ("L1" + ids::filter::Resonance), 0);
        EXPECT_EQ (rebuilds ([&] { ASSERT_TRUE (instrument->undoManager.undo()); }), 1u) << count;
        EXPECT_EQ (manager().state.getNumChildren(), 0);
        EXPECT_EQ (rebuilds ([&] { ASSERT_TRUE (instrument->undoManager.redo()); }), 1u) << count;
        EXPECT_EQ (manager().state.getNumChildren(), count);

        // Relearning a parameter the layout repeats thousands of times drops its other copies in one step.
        EXPECT_EQ (rebuilds ([&] { map (99, ids::filter::Cutoff); }), count > 100 ? 2u : 1u) << count;
        // The filter cutoff is every fourth entry: once among 4 mappings, but 6,250 times among
        // 25,000. That is why relearning is allowed a second rebuild in the large case.
        EXPECT_EQ (manager().getCCNumberForParam (ids::filter::Cutoff), 99);
        EXPECT_EQ (rebuilds ([&] { manager().removeAllMappings(); }), 1u) << count;
        EXPECT_EQ (manager().state.getNumChildren(), 0);
    }
}

TEST_F (LayoutFiles, ALayoutOfMoreMappingsThanControllerParameterPairsIsRefused)
{
    const auto maximum = static_cast<int> (manager().getMaximumMappings());
    EXPECT_EQ (maximum % 128, 0);
    // The limit leaves room for one mapping per controller and parameter, with 128 controllers for
    // each parameter.
    EXPECT_GE (maximum, 128 * instrument->getParameters().size());

    map (74, ids::filter::Cutoff);
    // This layout has only four targets and consists mostly of repeats, so it is the number of
    // entries that gets it refused, not the number of distinct pairs.
    const auto tooMany = layoutOf (maximum + 1);
    EXPECT_EQ (manager().applyLayout (tooMany).getErrorMessage(), Manager::Messages::invalidFile);
    EXPECT_EQ (manager().state.getNumChildren(), 1) << "the mappings stay";
}

// The properties file holds the mappings of every start: many of them restore in a constant number of
// table rebuilds.
TEST (MidiCCManagerState, ManyStoredMappingsRestoreInAFewTableRebuilds)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const torvane::test::ScopedTestHome home;

    std::vector<std::size_t> rebuilds;
    for (const auto count : { 4, 25000 })
    {
        juce::ValueTree props ("props");
        props.appendChild (layoutOf (count), nullptr);
        // Written before the processor is constructed, since that is when the mappings are
        // restored. The second round overwrites the file of the first.
        writeCompressed (props, torvane::utils::paths::getPluginPropertiesFile());

        PluginProcessor processor;
        auto& manager = *processor.parameters.midiCCManager;
        ASSERT_EQ (manager.state.getNumChildren(), count);
        // Taken before prepareToPlay, so the figure covers only what construction and restoring
        // needed.
        rebuilds.push_back (manager.getNumTableRebuilds());

        processor.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> audio (2, 64);
        juce::MidiBuffer midi;
        // Entry 2 of the layout maps the volume to controller 0, as 2 / 4 is 0 in whole numbers.
        // Sending 0 on that controller must therefore bring the volume to 0, repeats or not.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 0, 0), 0);
        processor.processBlock (audio, midi);
        EXPECT_EQ (processor.parameters.get (ids::global::Volume)->getValue(), 0.0f) << count;
    }
    // Compares the two sizes with each other and not with a fixed figure: the number of rebuilds
    // may change, but it must not grow with the number of mappings.
    EXPECT_EQ (rebuilds[0], rebuilds[1]);
}
