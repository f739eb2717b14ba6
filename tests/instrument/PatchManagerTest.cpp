/*
 * Drives a plugin's patch manager through a real processor and checks the outcome three ways:
 * parameter values, files on disk and the words a recording listener collects. A test usually
 * writes its patch files first, then builds the processor, whose first scan finds them, and then
 * selects, saves, renames or undoes through the manager or its library. The fixture owns the
 * temporary home, the processor and the recorder that the tests share. Later tests damage, limit
 * or prewrite the stored files and build a processor again to see what is kept, refused or
 * rebuilt.
 */
#include "modules/KV_Shared_Lib/vorn/PatchFixtures.h"
#include "support/HeadlessProcessor.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/ScopedTestHome.h"
#include "support/SignalMeasure.h"

#include <PluginProcessor.h>
#include <constants/ParameterIds.h>
#include <engine/Synth.h>
#include <utils/Paths.h>

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>
#include <KV_Shared_Lib/utils/KV_GzipHandler.h>
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace ids = torvane::parameter::ids;

namespace
{
namespace vornIds = kelvra::vorn::Identifiers;
using Ids = torvane::LibraryManager::Identifiers;

/** Records every patch notification in order, as short words. */
struct RecordingListener : torvane::PatchManager::Listener
{
    void prePatchChange (kelvra::vorn::PatchManager*) override { events.add ("pre"); }
    void patchChanged (kelvra::vorn::PatchManager*) override { events.add ("changed"); }
    void patchOverwritten (kelvra::vorn::PatchManager*) override { events.add ("overwritten"); }
    void layerPatchChanged (int layer) override { events.add ("layer" + juce::String (layer)); }
    void layerCopied (int layer) override { events.add ("copied" + juce::String (layer)); }

    // Words are only appended, so a test that cares about one action clears the array just before
    // it. Joined with spaces, a full selection reads "pre layer1 layer2 changed".
    juce::StringArray events;
};

// Builds the node in which a patch stores one parameter. setProperty returns the tree itself, so
// the chain hands back the same node with both properties set.
juce::ValueTree param (const juce::String& id, double value)
{
    return juce::ValueTree ("PARAM").setProperty ("id", id, nullptr).setProperty ("value", value, nullptr);
}

/** Patch files are written before the processor exists, so its first rescan finds them. */
struct PatchManagerTest : ::testing::Test
{
    // Members are built in this order and destroyed in reverse. JUCE therefore runs before the
    // processor exists and until after it is gone, and the home is in place before the user
    // folder's path is asked for.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    torvane::test::ScopedTestHome home;
    juce::File userFolder = torvane::utils::paths::getUserPatchFolder();
    std::unique_ptr<PluginProcessor> processor;
    RecordingListener recorder;

    ~PatchManagerTest() override
    {
        // The recorder is declared after the processor and so dies first. Unregistering here,
        // while both still exist, keeps the manager from holding a pointer to a destroyed
        // listener. The pointer is null if a test ends before it builds a processor.
        if (processor != nullptr)
            processor->patchManager.removeListener (&recorder);
    }

    // Writes the tree as XML into the user folder and returns the file. The stream closes when the
    // function ends, so the content is complete before the caller goes on. A name that is already
    // there is replaced.
    juce::File writePatch (const juce::ValueTree& patch, const juce::String& fileName)
    {
        auto file = userFolder.getChildFile (fileName);
        file.getParentDirectory().createDirectory();
        // A JUCE file stream opened on an existing file starts at its end. Without the delete, a
        // second write to the same name would append a second document after the first.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        EXPECT_TRUE (stream.openedOk());
        patch.createXml()->writeTo (stream);
        return file;
    }

    /** A patch of the fixture with its own master volume and layer cutoffs. */
    juce::File writeNamedPatch (const juce::String& name, double volume, bool alpha = false)
    {
        auto patch = torvane::test::makePatch (name, "Tests");
        // Index 0 puts the volume ahead of the fixture's own children, so the nodes that stood
        // last still stand last. Tests that move or remove a layer count from the end of this
        // list.
        patch.getChildWithName (vornIds::paramDataID).addChild (param (ids::global::Volume, volume), 0, nullptr);
        if (alpha)
            patch.getChildWithName (vornIds::metaDataID).setProperty (vornIds::alphaID, 1, nullptr);
        // The file name is the patch name plus ".xml". Tests that need the two to differ call
        // writePatch themselves.
        return writePatch (patch, name + ".xml");
    }

    /** Only the test's own patches: the factory set stays out of the library. */
    PluginProcessor& makeProcessor()
    {
        // An existing properties file is left alone. Either the test wrote its own, or an earlier
        // processor of the same test left one whose contents the next processor is meant to read.
        if (! torvane::utils::paths::getPluginPropertiesFile().exists())
            torvane::test::usePatchFolders ({ userFolder });
        // The recorder joins after construction, so whatever the start-up load reports is not in
        // its list. Assigning over a living processor would build the new one before the old one
        // is destroyed, which is why tests that restart reset the pointer first.
        processor = std::make_unique<PluginProcessor>();
        processor->patchManager.addListener (&recorder);
        return *processor;
    }

    // Dereferences the processor, so a test has to build one before it calls this or value().
    torvane::PatchManager& manager() { return processor->patchManager; }
    // Layer 0 is used here for parameters that belong to no layer, such as the master volume.
    // Layers themselves count from 1.
    float value (const juce::String& id, int layer = 0) { return processor->parameters.getValue (id, layer); }

    // Metadata as a save would receive it. The category "Bass" is looked for again in the saved
    // layer nodes, and no path is set, so the target comes from the folder and the name.
    juce::ValueTree metadataNamed (const juce::String& name)
    {
        return juce::ValueTree (vornIds::metaDataID)
            .setProperty (vornIds::nameID, name, nullptr)
            .setProperty (vornIds::categoryID, "Bass", nullptr)
            .setProperty (vornIds::collectionID, "Tests", nullptr);
    }
};
} // namespace

//======================================================================================================
TEST_F (PatchManagerTest, EveryParameterSurvivesASaveAndALoadIntoAFreshInstance)
{
    makeProcessor();
    auto& parameters = processor->parameters;

    // The fixed seed gives the same sequence on each run, so a parameter that fails once fails
    // again when the test is repeated.
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    // Parameters live in two states, the main one and the internal one, and a patch has to carry
    // both. They are gathered first so that one loop can randomise the lot.
    std::vector<juce::AudioProcessorParameter*> all;
    for (auto* state : { parameters.mainState.get(), parameters.internalState.get() })
        for (auto* parameter : state->processor.getParameters())
            all.push_back (parameter);

    for (auto* parameter : all)
        parameter->setValueNotifyingHost (unit (random));

    // The last argument is false for a save under the name in the metadata, which gives "Round
    // Trip.xml" here. Tests that pass true make a quick save, which goes to the current patch's
    // file.
    ASSERT_TRUE (manager().savePatch (metadataNamed ("Round Trip"), userFolder.getFullPathName(), false));
    const auto saved = userFolder.getChildFile ("Round Trip.xml");
    ASSERT_TRUE (saved.existsAsFile());

    // A second processor that has seen none of the random values, so whatever matches afterwards
    // must have come through the file. The first one stays alive as the reference.
    PluginProcessor fresh;
    ASSERT_TRUE (fresh.patchManager.handlePatchLoad (saved.getFullPathName()));

    int compared = 0;
    for (auto* state : { parameters.mainState.get(), parameters.internalState.get() })
    {
        // Picks the counterpart of the state being walked, so main parameters are looked up in the
        // fresh main state and internal ones in the fresh internal state.
        auto* freshState =
            state == parameters.mainState.get() ? fresh.parameters.mainState.get() : fresh.parameters.internalState.get();
        for (auto* parameter : state->processor.getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
            auto* other = freshState->getParameter (id);
            ASSERT_NE (other, nullptr) << id;
            // Compared with the value the first instance reports, not with the random number,
            // because a parameter may round what it is given to its own steps. The tolerance
            // covers the trip through text.
            EXPECT_NEAR (other->getValue(), parameter->getValue(), 1.0e-5f) << id;
            ++compared;
        }
    }
    // The exact total shows that the loop really covered both states. Adding or removing a
    // parameter in either state changes the number, and it has to be updated with it.
    EXPECT_EQ (compared, 2423);
}

TEST_F (PatchManagerTest, SelectingAPatchTellsListenersInOrderBeforeTheCallReturns)
{
    const auto file = writeNamedPatch ("Ordered", 0.4);
    auto reversed = torvane::test::makePatch ("Reversed", "Tests");
    auto data = reversed.getChildWithName (vornIds::paramDataID);
    // Moves the last child one place up, which swaps the last two. Those are the layer nodes, so
    // layer 2 now comes before layer 1 in the file, and the events below must follow that order.
    data.moveChild (data.getNumChildren() - 1, data.getNumChildren() - 2, nullptr);
    const auto reversedFile = writePatch (reversed, "Reversed.xml");
    makeProcessor();

    // No message loop runs between this call and the checks. A manager that posted its
    // notifications for later would leave the list empty here.
    manager().getLibrary().selectPatch (file.getFullPathName(), true);
    EXPECT_EQ (recorder.events.joinIntoString (" "), "pre layer1 layer2 changed");
    EXPECT_FLOAT_EQ (value (ids::global::Volume), 0.4f);
    // The 0.5 is layer B's cutoff in the fixture patch, where layer A has 0.25. The two differ so
    // that a test can tell which layer's data ended up where.
    EXPECT_FLOAT_EQ (value (ids::filter::Cutoff, 2), 0.5f);
    EXPECT_EQ (manager().getCurrentPatchFile(), file);

    recorder.events.clear();
    manager().getLibrary().selectPatch (reversedFile.getFullPathName(), true);
    EXPECT_EQ (recorder.events.joinIntoString (" "), "pre layer2 layer1 changed") << "layers report in file order";
}

TEST_F (PatchManagerTest, ALoadedLayerTakesThePatchAsItsSource)
{
    const auto file = writeNamedPatch ("Source", 0.5);
    makeProcessor();
    manager().getLibrary().selectPatch (file.getFullPathName(), true);

    for (int layer = 1; layer <= 2; ++layer)
    {
        // Layer numbers start at 1. After a whole patch load each layer names the patch file as
        // its source, with its own number as the source layer.
        const auto& node = manager().getCurrentLayer (layer);
        EXPECT_EQ (node[Ids::sourceLayerPath].toString(), file.getFullPathName());
        EXPECT_EQ ((int) node[Ids::sourceLayerId], layer);
        EXPECT_EQ (node[Ids::sourceLayerName].toString(), "Source");
    }
}

TEST_F (PatchManagerTest, UndoingASelectionRestoresValuesWithoutTellingListeners)
{
    const auto first = writeNamedPatch ("First", 0.2);
    const auto second = writeNamedPatch ("Second", 0.9);
    makeProcessor();
    auto& library = manager().getLibrary();

    // Two selections are needed, so that undoing the second has an earlier patch to return to. The
    // volumes 0.2 and 0.9 tell which of them is in force.
    library.selectPatch (first.getFullPathName(), true);
    library.selectPatch (second.getFullPathName(), true);
    ASSERT_FLOAT_EQ (value (ids::global::Volume), 0.9f);

    recorder.events.clear();
    ASSERT_TRUE (processor->undoManager.undo());
    // One undo step takes back the whole selection, and neither it nor the redo sends a
    // notification. Code that shows the current patch therefore can't learn of an undo from these
    // listener calls.
    EXPECT_TRUE (recorder.events.isEmpty()) << recorder.events.joinIntoString (" ");
    EXPECT_FLOAT_EQ (value (ids::global::Volume), 0.2f);
    // The current file and the patch tree have to go back together with the parameters. Otherwise
    // a quick save after an undo would write the first patch's sound into the second patch's file.
    EXPECT_EQ (manager().getCurrentPatchFile().getFullPathName(), first.getFullPathName());
    EXPECT_EQ (manager().getCurrentPatch().getChildWithName (vornIds::metaDataID)[vornIds::nameID].toString(), "First");

    ASSERT_TRUE (processor->undoManager.redo());
    EXPECT_TRUE (recorder.events.isEmpty());
    EXPECT_FLOAT_EQ (value (ids::global::Volume), 0.9f);
}

TEST_F (PatchManagerTest, ALayerMissingFromAPatchFadesBackIn)
{
    auto patch = torvane::test::makePatch ("One Layer", "Tests");
    auto data = patch.getChildWithName (vornIds::paramDataID);
    // The last child is layer 2's node, so the file now describes layer 1 alone. That is why a
    // single layer event follows below.
    data.removeChild (data.getNumChildren() - 1, nullptr);
    const auto file = writePatch (patch, "One Layer.xml");
    makeProcessor();
    // Prepared before the selection, so the load meets synths that know their sample rate and
    // block size.
    processor->prepareToPlay (48000.0, 512);

    manager().getLibrary().selectPatch (file.getFullPathName(), true);
    EXPECT_EQ (recorder.events.joinIntoString (" "), "pre layer1 changed");

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // 100 blocks of 512 samples are 51200 samples, a little over one second at 48 kHz, which gives
    // the fades time to finish.
    for (int block = 0; block < 100; ++block)
        processor->processBlock (buffer, midi);

    // Both layers are checked, not just the one in the file. A layer that faded out for the load
    // and waited for data that never came would stay silent with its gain below 1.
    for (auto* layer : { processor->synthA.get(), processor->synthB.get() })
    {
        auto* synth = dynamic_cast<torvane::synth::Synth*> (layer->getVoiceHost());
        ASSERT_NE (synth, nullptr);
        EXPECT_EQ (synth->getFadeState(), torvane::synth::Synth::FadeState::Idle) << "layer " << synth->getLayerNumber();
        EXPECT_FLOAT_EQ (synth->getFadeGain(), 1.0f);
    }
}

TEST_F (PatchManagerTest, AuditionPlaysAfterALoadAndAfterAnUndoButNotAfterAFailedLoad)
{
    const auto first = writeNamedPatch ("First", 0.2);
    const auto second = writeNamedPatch ("Second", 0.9);
    makeProcessor();
    auto& audition = manager().auditionProcessor;
    // Auditioning is on before the failing load, so the silence checked next is due to the failure
    // and not to the switch.
    audition.auditionActive = true;

    EXPECT_FALSE (manager().handlePatchLoad (userFolder.getChildFile ("Missing.xml").getFullPathName()));
    EXPECT_FALSE (audition.notePlaying.load());

    manager().getLibrary().selectPatch (first.getFullPathName(), true);
    EXPECT_TRUE (audition.auditionKeyboardState.isNoteOn (1, audition.auditionNote));

    manager().getLibrary().selectPatch (second.getFullPathName(), true);
    // The note is stopped and the switch set again before the undo. A note found playing
    // afterwards must then have been started by the undo and can't be left over from the
    // selection.
    audition.stopNote();
    audition.auditionActive = true;
    ASSERT_TRUE (processor->undoManager.undo());
    EXPECT_TRUE (audition.notePlaying.load()) << "the undo loads the patch again, and auditions it";

    // The note reaches the audio through the processor's merge.
    processor->prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    audition.stopNote();
}

TEST_F (PatchManagerTest, TheAuditionNoteWaitsForTheLayersToFadeInAndKeepsItsAttack)
{
    const auto patch = writeNamedPatch ("Pluck", 0.8);
    makeProcessor();
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    processor->prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    // Renders whole blocks until the asked time is covered and returns the left channel. The
    // length is rounded up: 1.5 seconds are 72000 samples, which take 141 blocks and give 72192.
    const auto render = [&] (double seconds)
    {
        std::vector<float> out;
        for (int done = 0; done < (int) (seconds * rate); done += block)
        {
            processor->processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        }
        return out;
    };
    // Finds the first sample above 0.0001, which is -80 dB, or returns -1 when there is none.
    // Callers check for -1 before they use the result as an offset.
    const auto onsetOf = [] (const std::vector<float>& samples)
    {
        for (size_t i = 0; i < samples.size(); ++i)
            if (std::abs (samples[i]) > 1.0e-4f)
                return (int) i;
        return -1;
    };
    // RMS level in decibels of the samples from the onset on. It does no range check, so onset
    // plus length has to lie within the vector.
    const auto levelAfter = [] (const std::vector<float>& samples, int onset, int length)
    { return torvane::test::toDecibels (torvane::test::rms (samples.data() + onset, length)); };
    const auto tenthOfASecond = (int) (0.1 * rate);
    render (1.0); // the start-up load's fade

    auto& audition = manager().auditionProcessor;
    audition.auditionActive = true;
    manager().getLibrary().selectPatch (patch.getFullPathName(), true);
    const auto auditioned = render (1.5);
    const auto onset = onsetOf (auditioned);
    ASSERT_GE (onset, 0);
    // The note may sound no earlier than the end of the fade-in, less one block. The block is the
    // tolerance, 512 samples or about 11 ms at this rate.
    EXPECT_GE (onset, (int) (torvane::synth::Synth::fadeInTime * rate) - block) << "the note started under the fade-in";
    ASSERT_LT (onset + tenthOfASecond, (int) auditioned.size());

    // The same note played on the loaded patch once everything is quiet.
    audition.stopNote();
    // Lets the first note die away. The onset search stops at the first sample over its threshold,
    // so a remaining tail would be taken for the start of the second note.
    render (4.0);
    // Same channel, note and velocity as the audition, so a difference in level can come only from
    // when the note was started.
    processor->keyboardState.noteOn (kelvra::vorn::AuditionProcessor::channel, audition.auditionNote,
                                     kelvra::vorn::AuditionProcessor::velocity);
    const auto played = render (0.3);
    const auto playedOnset = onsetOf (played);
    ASSERT_GE (playedOnset, 0);
    // Compares the first 4800 samples after each onset. If the audition had begun under the fade,
    // its attack would be quieter than that of the freely played note, and the two would differ by
    // more than 1 dB.
    EXPECT_NEAR (levelAfter (auditioned, onset, tenthOfASecond), levelAfter (played, playedOnset, tenthOfASecond), 1.0);
}

TEST_F (PatchManagerTest, AFileThatIsNoPatchLoadsNothingAndKeepsTheCurrentPatch)
{
    const auto good = writeNamedPatch ("Good", 0.4);
    const auto goodText = good.loadFileAsString();
    makeProcessor();
    manager().getLibrary().selectPatch (good.getFullPathName(), true);
    ASSERT_EQ (manager().getCurrentPatchFile(), good);

    // Another kind of XML file: a patch's own children under another root.
    auto foreign = torvane::test::makePatch ("Foreign", "Tests");
    // The foreign file gets a volume of 0.9 against the good patch's 0.4. A loader that ignored
    // the root's type would find familiar children, apply them and be caught by the volume check.
    foreign.getChildWithName (vornIds::paramDataID).addChild (param (ids::global::Volume, 0.9), 0, nullptr);
    juce::ValueTree otherRoot ("preset");
    otherRoot.copyPropertiesAndChildrenFrom (foreign, nullptr);

    const auto write = [this] (const juce::String& name, const juce::String& text)
    {
        auto file = userFolder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    };
    // A folder whose name ends like a patch file. It exists, so a test for existence alone would
    // let it through.
    auto folder = userFolder.getChildFile ("Folder.xml");
    ASSERT_TRUE (folder.createDirectory());
    // The order counts for the first entry: bad[0] is the file with the other root, and its text
    // is compared again after the quick save at the end.
    const juce::File bad[] {
        write ("Other.xml", otherRoot.toXmlString()),
        write ("Empty.xml", {}),
        write ("Truncated.xml", goodText.substring (0, goodText.length() / 2)),
        write ("Text.xml", "not a patch"),
        folder,
    };

    for (const auto& file : bad)
    {
        recorder.events.clear();
        EXPECT_FALSE (manager().handlePatchLoad (file.getFullPathName())) << file.getFileName();
        // Not even "pre" may be sent, so the file has to be judged before listeners hear of a
        // change. A listener that prepares on "pre" would otherwise wait for a "changed" that
        // doesn't come.
        EXPECT_TRUE (recorder.events.isEmpty()) << file.getFileName();
        EXPECT_EQ (manager().getCurrentPatchFile(), good) << file.getFileName();
        EXPECT_EQ (manager().getCurrentPatch().getChildWithName (vornIds::metaDataID)[vornIds::nameID].toString(), "Good");
        EXPECT_FLOAT_EQ (value (ids::global::Volume), 0.4f) << file.getFileName();
    }

    // A quick save still goes to the loaded patch's file and leaves the other file alone.
    const auto otherText = bad[0].loadFileAsString();
    EXPECT_TRUE (manager().savePatch (metadataNamed ("Good"), userFolder.getFullPathName(), true));
    EXPECT_EQ (bad[0].loadFileAsString(), otherText);
}

TEST_F (PatchManagerTest, AHostStateTakesOnlyAPatchFileAsTheCurrentFile)
{
    const auto patch = writeNamedPatch ("Stored", 0.4);
    auto notes = userFolder.getChildFile ("Notes.txt");
    ASSERT_TRUE (notes.replaceWithText ("keep me"));
    auto other = userFolder.getChildFile ("Other.xml");
    ASSERT_TRUE (other.replaceWithText ("<preset><metadata name=\"Other\"/></preset>"));
    makeProcessor();

    // The path written into the host state and the current file expected afterwards. An empty File
    // means that the manager has no current file.
    struct Case
    {
        juce::File stored, expected;
    };
    // Only the first path leads to a patch. The rest are a text file, XML with another root, a
    // folder, a file that doesn't exist, and a device that exists but can be read without end, so
    // a check that read to the end of the file would not return.
    const Case cases[] {
        { patch, patch },
        { notes, {} },
        { other, {} },
        { userFolder, {} },
        { userFolder.getChildFile ("Gone.xml"), {} },
        { juce::File ("/dev/zero"), {} },
    };

    auto volume = 0.1;
    for (const auto& c : cases)
    {
        // The volume goes up by 0.1 per case, from 0.2 to 0.7, so a value left over from the case
        // before can't pass for a restored one.
        volume += 0.1;
        juce::ValueTree state ("state");
        // The state is built by hand with the two children the restore reads here: metadata that
        // holds the path, and the parameter data. The parameters come from the state itself, so
        // they don't depend on the file.
        state.appendChild (
            juce::ValueTree (vornIds::metaDataID).setProperty (vornIds::pathID, c.stored.getFullPathName(), nullptr), nullptr);
        juce::ValueTree data (vornIds::paramDataID);
        data.appendChild (param (ids::global::Volume, volume), nullptr);
        state.appendChild (data, nullptr);
        manager().restoreStateInformation (state);

        EXPECT_EQ (manager().getCurrentPatchFile(), c.expected) << c.stored.getFileName();
        EXPECT_FLOAT_EQ (value (ids::global::Volume), (float) volume) << "the parameters are restored all the same";
    }
    EXPECT_EQ (notes.loadFileAsString(), "keep me");
}

TEST_F (PatchManagerTest, TheFirstAlphaMarkedPatchLoadsAtStartUp)
{
    writeNamedPatch ("Plain", 0.1);
    const auto marked = writeNamedPatch ("Marked", 0.3, true);
    makeProcessor();

    // The two files have different volumes, so 0.3 shows that the marked patch was loaded and not
    // the plain one.
    EXPECT_FLOAT_EQ (value (ids::global::Volume), 0.3f);
    EXPECT_EQ (manager().getCurrentPatchFile(), marked);
}

TEST_F (PatchManagerTest, WithoutAnAlphaMarkNothingLoadsAtStartUp)
{
    writeNamedPatch ("Plain", 0.1);
    makeProcessor();

    // "No patch" shows as an invalid tree together with an empty File. Code that reads the current
    // patch has to expect both after a start without a marked patch.
    EXPECT_FALSE (manager().getCurrentPatch().isValid());
    EXPECT_EQ (manager().getCurrentPatchFile(), juce::File());
    EXPECT_TRUE (recorder.events.isEmpty());
}

TEST_F (PatchManagerTest, EffectSlotsKeepTheirLocks)
{
    makeProcessor();
    auto& state = *processor->parameters.internalState;
    // The lock belongs to the parameter object and is not a value in the state, hence the cast to
    // the class that has the flag.
    auto* slot1 = dynamic_cast<kelvra::ProcessorParameterBase*> (state.getParameter (ids::fx::Slot1));
    auto* slot2 = dynamic_cast<kelvra::ProcessorParameterBase*> (state.getParameter (ids::fx::Slot2));
    ASSERT_TRUE (slot1 != nullptr && slot2 != nullptr);
    // The top of the slot's range, used as the highest effect number. Taking it from the parameter
    // keeps the cases below right when effects are added.
    const auto last = (int) state.getParameter (ids::fx::Slot1)->getNormalisableRange().end;

    struct Case
    {
        bool locked1, locked2;
        // The current pair is in the slots before the load, the stored pair is in the patch, and
        // the expected pair must be there afterwards. A stored1 of -1 means that the patch has no
        // entry for slot 1.
        int current1, current2, stored1, stored2, expected1, expected2;
    };
    // A locked slot keeps its effect and an open one takes the stored number, limited to the last
    // effect. A slot that would repeat the other's effect gets 0: with slot 1 locked on 3, a
    // stored 4 and 3 give 3 and 0, and a stored 4 and 4 give 4 and 0. Likewise last + 5 and last +
    // 9 both become last, so the second ends at 0. If one entry is missing, neither slot changes:
    // 1 and 2 stay although 5 is stored.
    const Case cases[] {
        { true, false, 3, 0, 3, 5, 3, 5 },
        { true, false, 3, 0, 4, 3, 3, 0 },
        { false, true, 0, 2, 2, 4, 0, 2 },
        { false, false, 1, 2, 4, 5, 4, 5 },
        { true, true, 1, 2, 4, 5, 1, 2 },
        { false, false, 1, 2, -1, 5, 1, 2 },
        // Files that name one effect twice, or numbers past the last effect.
        { false, false, 1, 2, 4, 4, 4, 0 },
        { false, false, 1, 2, last + 5, last + 9, last, 0 },
        { true, false, last, 0, 2, last + 1, last, 0 },
    };

    for (const auto& c : cases)
    {
        // Both locks are opened before the starting values go in, so a lock from the previous case
        // has no part in them. The locks of this case are set afterwards.
        slot1->locked = false;
        slot2->locked = false;
        state.getParameterAsValue (ids::fx::Slot1).setValue (c.current1);
        state.getParameterAsValue (ids::fx::Slot2).setValue (c.current2);
        slot1->locked = c.locked1;
        slot2->locked = c.locked2;

        juce::ValueTree internal ("internal_parameters");
        // For -1 the entry is left out altogether, so the loader sees a tree without slot 1 and
        // not one with a negative number.
        if (c.stored1 >= 0)
            internal.appendChild (param (ids::fx::Slot1, c.stored1), nullptr);
        internal.appendChild (param (ids::fx::Slot2, c.stored2), nullptr);
        manager().handleFxSlotLoad (internal);

        EXPECT_EQ ((int) state.getParameterAsValue (ids::fx::Slot1).getValue(), c.expected1) << c.stored1 << "/" << c.stored2;
        EXPECT_EQ ((int) state.getParameterAsValue (ids::fx::Slot2).getValue(), c.expected2) << c.stored1 << "/" << c.stored2;
    }
    slot1->locked = false;
    slot2->locked = false;
}

TEST_F (PatchManagerTest, AnUnchangedSlotIsStillClearedAndSetAgain)
{
    makeProcessor();
    auto& state = *processor->parameters.internalState;
    state.getParameterAsValue (ids::fx::Slot1).setValue (3);
    state.getParameterAsValue (ids::fx::Slot2).setValue (4);

    struct Counter : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float) override { ++changes; }
        int changes = 0;
    } counter1, counter2;
    // The counters are added after the starting values have been set, so they count only what the
    // load does.
    state.addParameterListener ("FxSlot1", &counter1);
    state.addParameterListener ("FxSlot2", &counter2);

    juce::ValueTree internal ("internal_parameters");
    internal.appendChild (param (ids::fx::Slot1, 3), nullptr);
    internal.appendChild (param (ids::fx::Slot2, 4), nullptr);
    manager().handleFxSlotLoad (internal);

    // Two changes per slot: one when it is cleared and one when the same effect is set again. A
    // loader that skipped slots with an equal value would give 0 here.
    EXPECT_EQ (counter1.changes, 2);
    EXPECT_EQ (counter2.changes, 2);
    // The counters are locals and die at the end of the test, before the fixture's processor. They
    // have to be removed from the state while they still exist.
    state.removeParameterListener ("FxSlot1", &counter1);
    state.removeParameterListener ("FxSlot2", &counter2);
}

TEST_F (PatchManagerTest, CopyingALayerCopiesItsParametersAndSource)
{
    const auto file = writeNamedPatch ("Copied", 0.5);
    makeProcessor();
    manager().getLibrary().selectPatch (file.getFullPathName(), true);

    recorder.events.clear();
    manager().copyLayerFromTreeState (1, 2);
    // The target layer first reports as loaded and then as copied. There is no "pre" or "changed",
    // because the patch as a whole stays the same.
    EXPECT_EQ (recorder.events.joinIntoString (" "), "layer2 copied2");
    EXPECT_FLOAT_EQ (value (ids::filter::Cutoff, 2), value (ids::filter::Cutoff, 1));

    const auto& node = manager().getCurrentLayer (2);
    // The node keeps its own number, 2, while its source number becomes 1. Copying the source node
    // without restoring the layer number would leave two nodes that both claim to be layer 1.
    EXPECT_EQ ((int) node[Ids::layerId], 2);
    EXPECT_EQ ((int) node[Ids::sourceLayerId], 1);
    EXPECT_EQ (node[Ids::sourceLayerName].toString(), "Copied");
}

TEST_F (PatchManagerTest, ALayerBrowserLoadGoesIntoTheEditedLayerWithoutAPatchChange)
{
    const auto file = writeNamedPatch ("Layers", 0.5);
    makeProcessor();
    // The selected layer is set as a normalised value, where 1.0 is the upper end and means layer
    // 2. The next line makes sure of that before the test relies on it.
    processor->parameters.get (ids::global::SelectedLayer)->setValueNotifyingHost (1.0f);
    ASSERT_EQ (processor->parameters.activeLayerManager.selectedLayer.load(), 2);
    processor->patchManager.auditionProcessor.auditionActive = true;

    // The third argument is the layer within the file. The first one is 1 as well, yet layer 2
    // receives the data, so the target follows the selected layer.
    manager().getLibrary().selectLayer (1, file.getFullPathName(), 1, true);

    EXPECT_EQ (recorder.events.joinIntoString (" "), "layer2") << "no patch change and no fade-out";
    EXPECT_FLOAT_EQ (value (ids::filter::Cutoff, 2), 0.25f) << "source layer 1 of the file went into the edited layer B";
    EXPECT_FALSE (processor->patchManager.auditionProcessor.notePlaying.load()) << "a layer load auditions nothing";
    EXPECT_EQ ((int) manager().getCurrentLayer (2)[Ids::sourceLayerId], 1);
}

TEST_F (PatchManagerTest, ALayerFromAnotherPatchKeepsItsSourceInTheHostState)
{
    const auto main = writeNamedPatch ("Main", 0.5);
    const auto other = writeNamedPatch ("Other", 0.5);
    makeProcessor();
    manager().getLibrary().selectPatch (main.getFullPathName(), true);
    // Takes layer 2 of the other file into layer A. The patch now mixes two files, which the host
    // state has to record for layer A.
    manager().getLibrary().selectLayer (1, other.getFullPathName(), 2, true);

    juce::ValueTree state ("state");
    manager().appendStateInformation (state);
    EXPECT_EQ (state.getChildWithName (vornIds::metaDataID)[vornIds::pathID].toString(), main.getFullPathName());

    const auto data = state.getChildWithName (vornIds::paramDataID);
    const auto layerA = data.getChildWithProperty (Ids::layerId, 1);
    // Layer A comes from another file than the patch named in the metadata, so its path, layer
    // number and name have to be stored with it.
    EXPECT_EQ (layerA[Ids::sourceLayerPath].toString(), other.getFullPathName());
    EXPECT_EQ ((int) layerA[Ids::sourceLayerId], 2);
    EXPECT_EQ (layerA[Ids::sourceLayerName].toString(), "Other");

    const auto layerB = data.getChildWithProperty (Ids::layerId, 2);
    // A layer that belongs to the current patch has a blank source. A missing property also reads
    // as an empty string and 0, so code that reads the state should take both to mean the patch
    // itself.
    EXPECT_EQ (layerB[Ids::sourceLayerPath].toString(), "") << "layer B still belongs to the current patch";
    EXPECT_EQ ((int) layerB[Ids::sourceLayerId], 0);
}

//======================================================================================================
TEST_F (PatchManagerTest, SavingWritesTheLayersAsTheirOwnSource)
{
    makeProcessor();
    processor->parameters.get (ids::layers::Mode)->setValueNotifyingHost (0.0f);

    ASSERT_TRUE (manager().savePatch (metadataNamed ("Saved"), userFolder.getFullPathName(), false));
    const auto file = userFolder.getChildFile ("Saved.xml");
    // The parser returns null when the file can't be read as XML, so this is asserted before the
    // pointer is used.
    const auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);

    int layers = 0;
    for (auto* node : xml->getChildByName ("parameter_data")->getChildWithTagNameIterator ("parameter_layer"))
    {
        ++layers;
        // In a saved patch the layers belong to that patch, so an empty path and a source number
        // of 0 are written, whatever the layers were loaded from.
        EXPECT_EQ (node->getStringAttribute ("source_path"), "");
        EXPECT_EQ (node->getIntAttribute ("source_id"), 0);
        EXPECT_EQ (node->getStringAttribute ("category"), "Bass");
        EXPECT_EQ (node->getBoolAttribute ("empty"), node->getIntAttribute ("id") == 2) << "mode A leaves layer B silent";
    }
    EXPECT_EQ (layers, 2);
    // The file's own location is not written into it, so a patch that is moved or copied does not
    // carry an outdated path.
    EXPECT_FALSE (xml->getChildByName ("metadata")->hasAttribute ("path"));

    // The layer library gets one entry per layer of the saved file, which makes two, without a new
    // scan.
    int entries = 0;
    for (const auto& entry : manager().getLibrary().layersMetadata)
        entries += entry[Ids::layerPathId].toString() == file.getFullPathName() ? 1 : 0;
    EXPECT_EQ (entries, 2);
    EXPECT_EQ (manager().getCurrentPatchFile(), file);
}

TEST_F (PatchManagerTest, NamesWithDotsKeepThem)
{
    makeProcessor();
    ASSERT_TRUE (manager().savePatch (metadataNamed ("Pad v1.2"), userFolder.getFullPathName(), false));

    const auto file = userFolder.getChildFile ("Pad v1.2.xml");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (manager().getCurrentPatchFile(), file);
    EXPECT_EQ (manager().getPatchNameFromFile (file.getFullPathName()), "Pad v1.2");
    // This file would appear if the ".2" were taken for a file extension and replaced with ".xml".
    EXPECT_FALSE (userFolder.getChildFile ("Pad v1.xml").exists());

    // As long a name as a file may have, once ".xml" is added: the save's temporaries must fit beside it.
    const auto longName = juce::String::repeatedString ("p", 251);
    // 251 letters plus the four of ".xml" make 255, the usual limit for a file name. A temporary
    // name formed by adding to the full name would be too long to create.
    ASSERT_TRUE (manager().savePatch (metadataNamed (longName), userFolder.getFullPathName(), false));
    EXPECT_TRUE (userFolder.getChildFile (longName + ".xml").existsAsFile());
    // One file from each of the two saves. A temporary that stayed behind would make it three.
    EXPECT_EQ (userFolder.getNumberOfChildFiles (juce::File::findFiles), 2) << "no temporary is left";
}

TEST_F (PatchManagerTest, SavingOverTheCurrentFileOverwritesAndDropsAlphaOnSaveAs)
{
    const auto file = writeNamedPatch ("Current", 0.5, true);
    makeProcessor();
    ASSERT_EQ (manager().getCurrentPatchFile(), file);

    auto metadata = metadataNamed ("Current").setProperty (vornIds::alphaID, 1, nullptr);
    recorder.events.clear();
    // The target is the current file although this is no quick save. Listeners get "overwritten"
    // after "changed", and the alpha mark handed over with the metadata must not reach the file.
    ASSERT_TRUE (manager().savePatch (metadata, userFolder.getFullPathName(), false));
    EXPECT_TRUE (recorder.events.joinIntoString (" ").endsWith ("changed overwritten")) << recorder.events.joinIntoString (" ");
    EXPECT_FALSE (juce::XmlDocument::parse (file)->getChildByName ("metadata")->hasAttribute ("alpha"));

    // ValueTree handles share their data. A save that removed the mark from the tree it was given
    // would remove it from this variable too, and the quick save would then have no mark to pass
    // on.
    ASSERT_TRUE (manager().savePatch (metadata, userFolder.getFullPathName(), true));
    EXPECT_EQ (juce::XmlDocument::parse (file)->getChildByName ("metadata")->getIntAttribute ("alpha"), 1)
        << "a quick save keeps it";
}

TEST_F (PatchManagerTest, AQuickSaveWritesOverTheCurrentFileWhateverItsFileName)
{
    // The patch is called "Stem Pad" but its file is stem_pad_v2.xml. A quick save that built its
    // target from the name would write a second file beside it.
    const auto file = writePatch (torvane::test::makePatch ("Stem Pad", "Tests"), "stem_pad_v2.xml");
    makeProcessor();
    manager().getLibrary().selectPatch (file.getFullPathName(), true);
    ASSERT_EQ (manager().getCurrentPatchFile(), file);

    recorder.events.clear();
    // The note text marks this save, so finding it in the old file shows that the file was really
    // rewritten.
    auto metadata = metadataNamed ("Stem Pad").setProperty (vornIds::notesID, "Quick", nullptr);
    ASSERT_TRUE (manager().savePatch (metadata, userFolder.getFullPathName(), true));

    EXPECT_EQ (juce::XmlDocument::parse (file)->getChildByName ("metadata")->getStringAttribute ("notes"), "Quick");
    EXPECT_FALSE (userFolder.getChildFile ("Stem Pad.xml").exists()) << "no second file";
    EXPECT_EQ (manager().getCurrentPatchFile(), file);
    EXPECT_TRUE (recorder.events.contains ("overwritten")) << recorder.events.joinIntoString (" ");

    juce::StringArray paths;
    for (const auto& entry : manager().getLibrary().mdLib)
        if (entry[vornIds::nameID].toString() == "Stem Pad")
            paths.add (entry[vornIds::pathID].toString());
    // Comparing the whole list also checks the number of entries: a save that added one and left
    // the old one would give the path twice.
    EXPECT_EQ (paths, juce::StringArray (file.getFullPathName()));

    int layers = 0;
    for (const auto& entry : manager().getLibrary().layersMetadata)
        layers += entry[Ids::layerPathId].toString() == file.getFullPathName() ? 1 : 0;
    EXPECT_EQ (layers, 2);
}

TEST_F (PatchManagerTest, AFailedQuickSaveLosesNothing)
{
    const juce::String name ("Kept");
    auto patch = torvane::test::makePatch (name, "Tests");
    const auto file = writePatch (patch, name + ".xml");
    const auto before = file.loadFileAsString();
    makeProcessor();
    manager().getLibrary().selectPatch (file.getFullPathName(), true);
    ASSERT_EQ (manager().getCurrentPatchFile(), file);

    // Changes the sound after the load, so the save has something new to write and a file that had
    // been rewritten would not match the earlier text.
    processor->parameters.get (ids::global::Volume)->setValueNotifyingHost (0.1f);
    {
        // The limit lasts for this block alone. The checks below it read files and the library
        // after the limit has been lifted.
        const torvane::test::ScopedFileSizeLimit fullDisk (1024);
        EXPECT_FALSE (manager().savePatch (metadataNamed (name), userFolder.getFullPathName(), true));
    }

    // The earlier text must be there in full. Writing straight into the patch file would have cut
    // it off at the limit, so the new content has to be complete elsewhere before it takes the old
    // file's place.
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (manager().getCurrentPatchFile(), file);
    bool listed = false;
    for (const auto& entry : manager().getLibrary().mdLib)
        listed = listed || entry[vornIds::pathID].toString() == file.getFullPathName();
    EXPECT_TRUE (listed);
    EXPECT_EQ (manager().getCurrentLayer (1)[Ids::sourceLayerPath].toString(), file.getFullPathName())
        << "the layers' sources change only with a written patch";
}

TEST_F (PatchManagerTest, RenamingNeverReplacesAnotherPatch)
{
    const auto first = writeNamedPatch ("First", 0.2);
    const auto second = writeNamedPatch ("Second", 0.8);
    const auto secondText = second.loadFileAsString();
    makeProcessor();

    // A rename request carries the new name in a node, while the file to be renamed is given by
    // its path. The target "Second.xml" is taken, so the call must refuse before it touches either
    // file.
    const auto node = juce::ValueTree ("Patch").setProperty (vornIds::nameID, "Second", nullptr);
    EXPECT_FALSE (manager().renamePatch (node, userFolder.getFullPathName(), first.getFullPathName()));
    EXPECT_TRUE (first.existsAsFile());
    EXPECT_EQ (second.loadFileAsString(), secondText);
}

TEST_F (PatchManagerTest, ARenameThatCannotWriteKeepsTheOldFile)
{
    const auto first = writeNamedPatch ("First", 0.2);
    makeProcessor();

    const auto node = juce::ValueTree ("Patch").setProperty (vornIds::nameID, "Second", nullptr);
    {
        const torvane::test::ScopedFileSizeLimit fullDisk (256);
        EXPECT_FALSE (manager().renamePatch (node, userFolder.getFullPathName(), first.getFullPathName()));
    }
    EXPECT_TRUE (first.existsAsFile());
    // The write under the new name fails part of the way. The old file must still be there, and
    // the unfinished new one must not be left behind.
    EXPECT_FALSE (userFolder.getChildFile ("Second.xml").exists());
}

TEST_F (PatchManagerTest, RenamingMovesTheFileAndACaseOnlyRenameIsAMove)
{
    const auto old = writeNamedPatch ("pad", 0.2);
    makeProcessor();

    // "pad" and "Pad" are one file on a file system that ignores letter case. A check that the
    // target is free would refuse this rename, and deleting the old name after writing the new one
    // would delete the result.
    const auto node = juce::ValueTree ("Patch").setProperty (vornIds::nameID, "Pad", nullptr);
    ASSERT_TRUE (manager().renamePatch (node, userFolder.getFullPathName(), old.getFullPathName()));

    const auto renamed = userFolder.getChildFile ("Pad.xml");
    ASSERT_TRUE (renamed.existsAsFile());
    // The name inside the file has to change along with the file name, because the library lists a
    // patch by its metadata.
    EXPECT_EQ (juce::XmlDocument::parse (renamed)->getChildByName ("metadata")->getStringAttribute ("name"), "Pad");
    EXPECT_EQ (userFolder.findChildFiles (juce::File::findFiles, false, "*.xml").size(), 1);

    const auto moved = juce::ValueTree ("Patch").setProperty (vornIds::nameID, "Warm Pad", nullptr);
    ASSERT_TRUE (manager().renamePatch (moved, userFolder.getFullPathName(), renamed.getFullPathName()));
    EXPECT_TRUE (userFolder.getChildFile ("Warm Pad.xml").existsAsFile());
    EXPECT_FALSE (renamed.exists());
}

TEST_F (PatchManagerTest, ARenameRefusesANameAnotherFileHasInOtherLetterCase)
{
    // The target "Lead.xml" differs from the existing lead.xml only in letter case. Where case
    // counts, the path looks free, so the manager has to compare names without regard to case to
    // refuse it.
    const auto bass = writeNamedPatch ("Bass", 0.2);
    const auto lead = writePatch (torvane::test::makePatch ("Lead", "Other"), "lead.xml");
    const auto leadText = lead.loadFileAsString();
    makeProcessor();

    const auto node = juce::ValueTree ("Patch").setProperty (vornIds::nameID, "Lead", nullptr);
    EXPECT_FALSE (manager().renamePatch (node, userFolder.getFullPathName(), bass.getFullPathName()));
    EXPECT_TRUE (bass.existsAsFile());
    EXPECT_EQ (lead.loadFileAsString(), leadText);
    EXPECT_FALSE (userFolder.getChildFile ("Lead.xml").exists());

    const auto own = juce::ValueTree ("Patch").setProperty (vornIds::nameID, "BASS", nullptr);
    ASSERT_TRUE (manager().renamePatch (own, userFolder.getFullPathName(), bass.getFullPathName()))
        << "its own name in other letter case is no other file";
    EXPECT_TRUE (userFolder.getChildFile ("BASS.xml").existsAsFile());
    EXPECT_FALSE (bass.exists());
}

TEST_F (PatchManagerTest, ACollectionRenameRewritesEachPatchAtItsOwnPath)
{
    // The file names are not the patch names: one patch's name is the other's file name.
    const auto first = writePatch (torvane::test::makePatch ("Lead", "Old"), "Bass.xml");
    const auto second = writePatch (torvane::test::makePatch ("Bass", "Keep"), "bass two.xml");
    const auto secondText = second.loadFileAsString();
    makeProcessor();

    // The node names the file by its path. A rename that went by the patch name "Lead" would miss
    // Bass.xml and write a Lead.xml, and the count of two files below would then be wrong.
    auto node = juce::ValueTree ("Patch")
                    .setProperty (vornIds::nameID, "Lead", nullptr)
                    .setProperty (vornIds::collectionID, "New", nullptr)
                    .setProperty (vornIds::pathID, first.getFullPathName(), nullptr);
    ASSERT_TRUE (manager().renameColForPatch (node, userFolder.getFullPathName()));

    const auto rewritten = juce::XmlDocument::parse (first);
    ASSERT_NE (rewritten, nullptr);
    EXPECT_EQ (rewritten->getChildByName ("metadata")->getStringAttribute ("collection"), "New");
    EXPECT_EQ (rewritten->getChildByName ("metadata")->getStringAttribute ("name"), "Lead");
    EXPECT_EQ (second.loadFileAsString(), secondText);
    EXPECT_EQ (userFolder.findChildFiles (juce::File::findFiles, false, "*").size(), 2) << "no file added";

    // With a path that leads nowhere the call must report failure. Creating the file would produce
    // a patch that the user never had.
    node.setProperty (vornIds::pathID, userFolder.getChildFile ("Gone.xml").getFullPathName(), nullptr);
    EXPECT_FALSE (manager().renameColForPatch (node, userFolder.getFullPathName()));
    EXPECT_FALSE (userFolder.getChildFile ("Gone.xml").exists());
}

TEST_F (PatchManagerTest, ARenamedPatchTakesItsLayerEntriesAndProgramChangeSlotsAlong)
{
    const auto old = writeNamedPatch ("Bass", 0.2);
    const auto other = writeNamedPatch ("Lead", 0.4);
    makeProcessor();
    // This handle shares its data with the manager's state, so the checks after the rename see
    // what the manager wrote into the slots.
    auto slots = manager().perUserState->getChildWithName (vornIds::programChangeID);
    // Slots are addressed by child index, counted from 0. Slot 2 holds the patch to be renamed and
    // slot 5 another one, so a change to the wrong slot shows.
    for (auto [slot, file] : { std::pair { 2, old }, std::pair { 5, other } })
        slots.getChild (slot)
            .setProperty (vornIds::pathID, file.getFullPathName(), nullptr)
            .setProperty (vornIds::assignedPatchID, file.getFileNameWithoutExtension(), nullptr);

    const auto node = juce::ValueTree ("Patch").setProperty (vornIds::nameID, "Deep Bass", nullptr);
    ASSERT_TRUE (manager().renamePatch (node, userFolder.getFullPathName(), old.getFullPathName()));
    const auto renamed = userFolder.getChildFile ("Deep Bass.xml").getFullPathName();

    EXPECT_EQ (slots.getChild (2)[vornIds::pathID].toString(), renamed);
    EXPECT_EQ (slots.getChild (2)[vornIds::assignedPatchID].toString(), "Deep Bass");
    EXPECT_EQ (slots.getChild (5)[vornIds::pathID].toString(), other.getFullPathName()) << "another patch's slot stays";

    // The browser writes and rereads the libraries after a rename; the entries must survive that too.
    auto& library = manager().getLibrary();
    // The first pass looks at the entries in memory. The second writes them to disk and reads them
    // back, so a change that was made in one place but not stored is found.
    for (const bool reread : { false, true })
    {
        if (reread)
        {
            library.writeToFile();
            library.populateVTFromFile();
        }
        juce::StringArray names;
        for (const auto& entry : library.layersMetadata)
        {
            EXPECT_NE (entry[Ids::layerPathId].toString(), old.getFullPathName());
            if (entry[Ids::layerPathId].toString() == renamed)
                names.add (entry[Ids::sourceLayerName].toString() + "/" + entry[vornIds::ListDataID].toString());
        }
        // Two identical entries are expected, one per layer, with the new name both as the source
        // name and as the text in the browser's list.
        EXPECT_EQ (names, juce::StringArray ("Deep Bass/Deep Bass", "Deep Bass/Deep Bass")) << (reread ? "reread" : "live");
    }
}

TEST_F (PatchManagerTest, ARenamedCollectionReachesTheLayerEntries)
{
    const auto first = writeNamedPatch ("Bass", 0.2);
    const auto second = writeNamedPatch ("Lead", 0.4);
    makeProcessor();

    auto& library = manager().getLibrary();
    // The call takes the paths of the patches concerned and the new collection name. Just the
    // first file is passed, so the second one's entries must keep "Tests".
    library.collectionRenamed ({ first.getFullPathName() }, "Vintage");
    library.writeToFile();
    library.populateVTFromFile();

    // Lists the collection of the entries that belong to a file. As a list it also shows how many
    // there are: one in the patch library and two in the layer library, whose entries hold the
    // path under another key.
    const auto collectionOf = [] (const juce::ValueTree& tree, const juce::Identifier& pathKey, const juce::File& file)
    {
        juce::StringArray collections;
        for (const auto& entry : tree)
            if (entry[pathKey].toString() == file.getFullPathName())
                collections.add (entry[vornIds::collectionID].toString());
        return collections;
    };
    EXPECT_EQ (collectionOf (library.mdLib, vornIds::pathID, first), juce::StringArray ("Vintage"));
    EXPECT_EQ (collectionOf (library.layersMetadata, Ids::layerPathId, first), juce::StringArray ("Vintage", "Vintage"));
    EXPECT_EQ (collectionOf (library.layersMetadata, Ids::layerPathId, second), juce::StringArray ("Tests", "Tests"));
}

TEST_F (PatchManagerTest, ACollectionRenameThatCannotWriteReportsItAndKeepsTheFile)
{
    const juce::String name ("Moved");
    const auto file = writePatch (torvane::test::makePatch (name, "Old"), name + ".xml");
    const auto before = file.loadFileAsString();
    makeProcessor();

    const auto node = juce::ValueTree ("Patch")
                          .setProperty (vornIds::nameID, name, nullptr)
                          .setProperty (vornIds::collectionID, "New", nullptr)
                          .setProperty (vornIds::pathID, file.getFullPathName(), nullptr);
    {
        // The limit makes the rewrite fail. The false result lets a caller tell the user, and the
        // file must still hold the old collection as it was.
        const torvane::test::ScopedFileSizeLimit fullDisk (256);
        EXPECT_FALSE (manager().renameColForPatch (node, userFolder.getFullPathName()));
    }
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST_F (PatchManagerTest, ASaveOrCollectionRenameRefusesACollectionNameNoPatchCouldHave)
{
    const auto file = writePatch (torvane::test::makePatch ("Keep", "Old"), "Keep.xml");
    const auto before = file.loadFileAsString();
    makeProcessor();

    // The names contain a step to the parent folder, a slash, a line break, a control character, a
    // leading dot, a pipe, or nothing but blanks. Saving and collection renaming both get the
    // whole list, so the two have to apply the same rule.
    for (const auto* bad : { "../x", "a/b", "Two\nLines", "Bell\x07", ".hidden", "x|y", "   " })
    {
        EXPECT_FALSE (manager().savePatch (metadataNamed ("Saved").setProperty (vornIds::collectionID, bad, nullptr),
                                           userFolder.getFullPathName(), false))
            << bad;
        // The refusal must come before the write, so no file with the patch's name may exist
        // afterwards.
        EXPECT_FALSE (userFolder.getChildFile ("Saved.xml").exists()) << bad;

        const auto node = juce::ValueTree ("Patch")
                              .setProperty (vornIds::nameID, "Keep", nullptr)
                              .setProperty (vornIds::collectionID, bad, nullptr)
                              .setProperty (vornIds::pathID, file.getFullPathName(), nullptr);
        EXPECT_FALSE (manager().renameColForPatch (node, userFolder.getFullPathName())) << bad;
        EXPECT_EQ (file.loadFileAsString(), before) << bad;
    }
}

TEST_F (PatchManagerTest, TheUsersBrowserStateComesFromThePropertiesFile)
{
    juce::ValueTree props ("props");
    juce::ValueTree stored (vornIds::UserSettingsID);
    stored.appendChild (juce::ValueTree (vornIds::patchSortStateID).setProperty ("id", 2, nullptr), nullptr);
    stored.appendChild (juce::ValueTree ("UnknownState"), nullptr);
    props.appendChild (stored, nullptr);
    // Written before the processor is built. makeProcessor finds the file and leaves it alone, so
    // the processor reads exactly these settings.
    ASSERT_TRUE (KV_GzipHandler::writeValueTreeToFile (props, torvane::utils::paths::getPluginPropertiesFile()));
    makeProcessor();

    const auto& state = *manager().perUserState;
    // The stored sort state keeps its value of 2 and its place as the first child.
    EXPECT_EQ ((int) state.getChild (0).getProperty ("id"), 2);
    EXPECT_TRUE (state.getChild (0).hasType (vornIds::patchSortStateID));
    // A stored child of an unknown type is dropped, and the states the file doesn't have are
    // added. Code that looks up a known child may therefore rely on finding it.
    EXPECT_FALSE (state.getChildWithName ("UnknownState").isValid());
    EXPECT_TRUE (state.getChildWithName (vornIds::programChangeID).isValid());
    EXPECT_TRUE (state.getChildWithName (Ids::layerSortStateId).isValid());
    EXPECT_TRUE (manager().directories.isEmpty()) << "a stored state without a directory list names none";
}

TEST_F (PatchManagerTest, AnEmptiedUserRowKeepsItsPlaceInTheStoredDirectoryList)
{
    makeProcessor();
    const auto extra = home.getFolder().getChildFile ("Extra");
    // The position in the list has a meaning: index 0 is the factory row, index 1 the user row,
    // and further folders follow. The empty File holds the user row's place, and skipping it when
    // storing would move the extra folder into that row.
    manager().directories = { userFolder, juce::File(), extra };
    // The first processor has to be gone before the next one is built. The second can then know
    // the list only from what the first one stored.
    processor.reset();

    makeProcessor();
    EXPECT_EQ (manager().directories, (juce::Array<juce::File> { userFolder, juce::File(), extra }))
        << "the extra folder must not move up into the user row";
}

TEST_F (PatchManagerTest, WithoutAPropertiesFileTheFactoryAndUserFoldersAreScanned)
{
    // Built directly, because makeProcessor would put a folder list of its own in place first. The
    // recorder is not attached to this processor.
    processor = std::make_unique<PluginProcessor>();
    EXPECT_EQ (manager().directories,
               (juce::Array<juce::File> { torvane::utils::paths::getFactoryPatchFolder(),
                                          torvane::utils::paths::getUserPatchFolder() }));
}

TEST_F (PatchManagerTest, ADamagedLibraryAndPropertiesFileAreKeptBesideThenRebuilt)
{
    writeNamedPatch ("Pad", 0.5);
    makeProcessor();
    processor.reset();

    const auto library = torvane::utils::paths::getPatchLibraryFile();
    const auto props = torvane::utils::paths::getPluginPropertiesFile();
    // What a full disk used to leave: the first bytes of each file.
    for (const auto& file : { library, props })
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        // Half of a compressed file starts like a valid one but can't be read to its end, so a
        // look at the first bytes would not notice the damage.
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize() / 2));
    }

    // The damaged properties file still exists, so makeProcessor does not set the test's folder
    // list. The folders the processor ends up with are its own defaults.
    makeProcessor();
    // The suffix goes after the full file name, extension included, so the kept file is easy to
    // match with the one it came from.
    for (const auto& file : { library, props })
        EXPECT_TRUE (file.getSiblingFile (file.getFileName() + ".damaged").existsAsFile()) << file.getFileName();

    // Defaults replace the properties (factory and user folders), and the library is rebuilt from them.
    EXPECT_EQ (manager().directories[1], userFolder);
    EXPECT_TRUE (manager().getLibraryManager().mdLib.getChildWithProperty (vornIds::nameID, "Pad").isValid());
    // The library file must be readable again as well, so a good one has replaced the damaged one
    // on disk and not just in memory.
    EXPECT_TRUE (KV_GzipHandler::getValueTreeFromFile (library).isValid());
}
