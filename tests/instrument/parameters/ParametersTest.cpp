/*
 * Pins down the whole parameter set: its counts, order, names, ranges, texts, id lookup, locks and
 * first drain. The set keeps a main tree on the audio processor and a small internal tree of its
 * own, and the lookups reach both by id. An id without a layer prefix stands for the edited layer
 * when layer 0 is passed, which is why several tests switch layers halfway through. Tests that
 * only read share one model; those that set values, lock, select a layer or drain build their own,
 * so that no state leaks between them.
 */
#include "support/ParameterSetModel.h"
#include <parameters/Parameters.h>
#include <parameters/XmoddedParameter.h>

#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <dsp/DawSyncHandler.h>

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBool.h>
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterInt.h>

#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane
{
namespace
{
    /** The parameter set with everything it is built on, in the processor's order. */
    struct ParameterSetModel : test::ParameterSetModel
    {
        // Reads from the main tree's flat list, so the five internal parameters cannot be reached
        // here. The index must be in range, since the cast result is used unchecked.
        juce::String idAt (int index) const
        {
            return dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index])->getParameterID();
        }

        // Layer 1 applies to per-layer ids given without a prefix; an id such as L2FilterCutoff
        // carries its own layer. An unknown id throws, which fails the test with the id in the
        // message instead of following a null pointer.
        juce::RangedAudioParameter& parameter (const juce::String& id) const
        {
            auto* found = parameters.get (id, 1);
            if (found == nullptr)
                throw std::runtime_error ("no parameter " + id.toStdString());
            return *found;
        }

        // Converts from the parameter's own units to the 0 to 1 scale that JUCE expects. Value
        // lookups and texts see the new value at once, without a drain of the change queue.
        void setReal (const juce::String& id, float value) const
        {
            auto& p = parameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (value));
        }

        // Pumps messages until the active layer manager reports the new layer, because lookups
        // with layer 0 resolve against it. Code that follows can then rely on the switch having
        // taken place.
        void selectLayer (int layer) const
        {
            setReal ("SelectedLayer", static_cast<float> (layer));
            test::MessagePump::runUntil ([this, layer] { return parameters.activeLayerManager.selectedLayer.load() == layer; });
        }

        bool isLocked (const juce::String& id) const { return kelvra::isParameterLocked (&parameter (id)); }
    };

    /** One instance for the read-only tests: building 2418 parameters takes a moment. */
    ParameterSetModel& sharedModel()
    {
        // Built on first use and kept for the rest of the run. The table test expects values still
        // at their defaults and other tests expect layer 1 to be edited, so a test that writes to
        // this instance could break others depending on the order they run in.
        static ParameterSetModel model;
        return model;
    }

    // Float is the fallback: whatever is neither a switch nor a whole-number parameter is reported
    // as one.
    juce::String typeOf (const juce::RangedAudioParameter& parameter)
    {
        if (dynamic_cast<const kelvra::ProcessorParameterBool*> (&parameter) != nullptr)
            return "bool";
        if (dynamic_cast<const kelvra::ProcessorParameterInt*> (&parameter) != nullptr)
            return "int";
        return "float";
    }

    // Tells the three X-Mod classes apart and calls the rest plain. The sub-parameters that belong
    // to an X-Mod parameter therefore count as plain too.
    juce::String kindOf (const juce::RangedAudioParameter& parameter)
    {
        if (dynamic_cast<const XmoddedParameterPoly*> (&parameter) != nullptr)
            return "poly";
        if (dynamic_cast<const XmoddedParameterGlobal*> (&parameter) != nullptr)
            return "global";
        if (dynamic_cast<const XmoddedParameterMaster*> (&parameter) != nullptr)
            return "master";
        return "plain";
    }
} // namespace

//======================================================================================================
TEST (ParametersTest, BuildsBothTreesWithEveryParameterRegisteredOnce)
{
    auto& model = sharedModel();
    auto& parameters = model.parameters;

    // Tallies taken in one pass over the main tree: X-Mod parameters, their sub-parameters, and
    // ids that carry a layer prefix.
    int xmod = 0, sub = 0, layeredIds = 0;
    for (auto* parameter : model.processor.getParameters())
    {
        xmod += dynamic_cast<XmoddedParameterBase*> (parameter) != nullptr ? 1 : 0;
        if (auto* base = dynamic_cast<ParameterBase*> (parameter))
            sub += base->isXmodSubParameter() ? 1 : 0;

        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->getParameterID();
        // The digit matters: global ids such as LayerMode also begin with L but belong to no
        // layer.
        if (id.startsWith ("L1") || id.startsWith ("L2"))
        {
            ++layeredIds;
            EXPECT_TRUE (parameters.isLayeredParamId (Parameters::parseLayeredParamId (id).second)) << id;
        }
    }

    // The totals can be checked by hand. The 97 X-Mod parameters bring 97 * 22 = 2134
    // sub-parameters, and with 187 others that makes 2418. One layer holds 110 primaries and 31 *
    // 22 = 682 sub-parameters, so 792; the global groups hold 64 + 35 * 22 = 834. Twice 792 plus
    // 834 is again 2418. Adding a parameter changes several of these numbers together.
    EXPECT_EQ (model.processor.getParameters().size(), 2418);
    EXPECT_EQ (parameters.internalState->processor.getParameters().size(), 5);
    // One queue serves both trees: 2418 + 5 = 2423 entries.
    EXPECT_EQ (parameters.getChangeQueue().size(), 2423u);
    EXPECT_EQ (parameters.getNumLayeredParamIds(), 792u);
    EXPECT_EQ (layeredIds, 2 * 792);
    EXPECT_EQ (xmod, 97);
    EXPECT_EQ (sub, 97 * 22);
    EXPECT_EQ (parameters.getXmoddedParameters().size(), 97u);
    EXPECT_EQ (parameters.mainState->state.getType(), juce::Identifier ("parameter_data"));
    EXPECT_EQ (parameters.internalState->state.getType(), juce::Identifier ("internal_parameters"));
}

TEST (ParametersTest, GroupsFollowTheLayoutOrder)
{
    auto& model = sharedModel();

    const juce::StringArray sections { "Osc1", "Osc2",     "Filter",     "Amplifier", "Mixer",  "Voicing", "PolyMod",
                                       "LFO",  "WheelMod", "Modulation", "Arp",       "Chords", "Controls" };
    // Runs parallel to the ids above: the same index must mean the same section in both arrays.
    const juce::StringArray sectionNames { "Osc 1", "Osc 2",     "Filter",     "Amplifier", "Mixer",  "Voicing", "Poly-Mod",
                                           "LFO",   "Wheel-Mod", "Modulation", "Arp",       "Chords", "Controls" };

    juce::StringArray expectedIds { "Global", "Layers", "Fx" };
    juce::StringArray expectedNames { "Global", "Layers", "FX" };
    // Layer A's thirteen sections come first as a block, then layer B's, giving 3 + 2 * 13 = 29
    // groups.
    for (int layer = 1; layer <= 2; ++layer)
    {
        for (int i = 0; i < sections.size(); ++i)
        {
            // Group ids carry the layer at the end, as in Osc1L1, while parameter ids carry it in
            // front, as in L1Osc1Freq.
            expectedIds.add (sections[i] + "L" + juce::String (layer));
            expectedNames.add ((layer == 1 ? "Layer A " : "Layer B ") + sectionNames[i]);
        }
    }

    // Takes the top-level groups without descending into nested ones, so the list can be compared
    // index by index.
    const auto groups = model.processor.getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), expectedIds.size());

    // Primaries per group, leaving out X-Mod sub-parameters: three global groups, then the
    // thirteen sections. Both layers share those thirteen numbers.
    const std::vector<int> primaryCounts { 6, 3, 55, 5, 8, 10, 4, 3, 7, 5, 8, 6, 36, 8, 4, 6 };
    for (int i = 0; i < groups.size(); ++i)
    {
        EXPECT_EQ (groups[i]->getID(), expectedIds[i]);
        EXPECT_EQ (groups[i]->getName(), expectedNames[i]);
        EXPECT_EQ (groups[i]->getSeparator(), " ");

        int primaries = 0;
        // The search is recursive so that parameters in nested groups are seen as well; the
        // sub-parameters among them are then filtered out.
        for (auto* parameter : groups[i]->getParameters (true))
            if (auto* base = dynamic_cast<ParameterBase*> (parameter); base != nullptr && ! base->isXmodSubParameter())
                ++primaries;

        // Folds layer B onto the counts of layer A. Group 16 is the first of layer B, and 3 + (16
        // - 3) % 13 = 3 picks the same count of 5 as group 3. Without the remainder the index
        // would run past the sixteen counts.
        const auto countIndex = i < 3 ? static_cast<size_t> (i) : static_cast<size_t> (3 + (i - 3) % sections.size());
        EXPECT_EQ (primaries, primaryCounts[countIndex]) << groups[i]->getID();
    }

    const auto internalGroups = model.parameters.internalState->processor.getParameterTree().getSubgroups (false);
    ASSERT_EQ (internalGroups.size(), 2);
    EXPECT_EQ (internalGroups[0]->getID(), "InternalGlobal");
    EXPECT_EQ (internalGroups[0]->getName(), "Global");
    // The internal tree separates its group names with an arrow, unlike the single space in the
    // main tree.
    EXPECT_EQ (internalGroups[0]->getSeparator(), " > ");
    EXPECT_EQ (internalGroups[1]->getID(), "InternalFx");
    EXPECT_EQ (internalGroups[1]->getName(), "FX");
}

TEST (ParametersTest, EveryXmodParameterFollowsItsTwentyTwoSubParameters)
{
    auto& model = sharedModel();
    const auto& list = model.processor.getParameters();

    // Walks the flat list and, at each X-Mod parameter, looks back over the 22 entries before it.
    // The X-LFO part fills i - 22 to i - 13 and the X-ADSR part i - 12 to i - 1. For MasterVolume
    // at index 22 that means 0 to 9 and 10 to 21.
    for (int i = 0; i < list.size(); ++i)
    {
        auto* xmodded = dynamic_cast<XmoddedParameterBase*> (list[i]);
        if (xmodded == nullptr)
            continue;

        const auto id = xmodded->getParameterID();
        // Stops here if there is no room for 22 predecessors, as the indices below would turn
        // negative.
        ASSERT_GE (i, 22) << id;
        for (int inlet = 0; inlet < 10; ++inlet)
            EXPECT_EQ (model.idAt (i - 22 + inlet), model.parameters.getXlfoParamId (id, inlet)) << id;
        for (int inlet = 0; inlet < 12; ++inlet)
            EXPECT_EQ (model.idAt (i - 12 + inlet), model.parameters.getXadsrParamId (id, inlet)) << id;

        EXPECT_EQ (xmodded->getXmodParameters().getLfoParameters().size(), 10) << id;
        EXPECT_EQ (xmodded->getXmodParameters().getAdsrParameters().size(), 12) << id;
        // The poly kind has ten modulator slots; the global and master kinds share a single
        // modulator and so have one.
        EXPECT_EQ (xmodded->getNumModulatorSlots(), dynamic_cast<XmoddedParameterPoly*> (xmodded) != nullptr ? 10 : 1) << id;
    }

    // Fixed points at both ends of the list. The first X-Mod parameter comes after its 22
    // sub-parameters, and the last index is 2418 - 1.
    EXPECT_EQ (model.idAt (0), "MasterVolumeXlfoRtrg");
    EXPECT_EQ (model.idAt (22), "MasterVolume");
    EXPECT_EQ (model.idAt (23), "GlobalRel");
    EXPECT_EQ (model.idAt (2417), "L2PanSpread");
}

TEST (ParametersTest, ListsEveryParameterInLayoutOrder)
{
    // Primary IDs per group in creation order; a trailing '*' marks an X-Mod parameter, which the tree
    // lists after its ten X-LFO and twelve X-ADSR sub-parameters.
    const std::vector<std::vector<const char*>> globalGroups {
        { "MasterVolume*", "GlobalRel", "GlobalHold", "ModWheel", "PitchBend", "KeyboardSplitNote" },
        { "LayerMode", "LayersPanA*", "LayersPanB*" },
        { "FxSlot1EnableA",    "FxSlot1EnableB",     "FxSlot2EnableA",    "FxSlot2EnableB",
          "FxDelayEnableA",    "FxDelayEnableB",     "FxReverbEnableA",   "FxReverbEnableB",
          "ChorusDpth*",       "ChorusMode",         "ChorusRate*",       "ChorusMix*",
          "PhaserDepth*",      "PhaserRate*",        "PhaserPoles",       "PhaserSync",
          "PhaserCentre*",     "PhaserRes*",         "PhaserMix*",        "DistDrive*",
          "DistType",          "DistTone*",          "DistMix*",          "FilterFxCutoff*",
          "FilterFxMode",      "FilterFxResonance*", "FilterFxKeyTrack*", "TremoloDepth*",
          "TremoloWaveform",   "TremoloSync",        "TremoloRate*",      "TremoloPhase*",
          "CompressorAttack*", "CompressorRelease*", "CompressorRatio",   "CompressorThreshold*",
          "CompressorGain*",   "CompressorMix*",     "DelayTimeL",        "DelayTimeR",
          "DelayModFreq*",     "DelayModDpth*",      "DelayHp*",          "DelayFb*",
          "DelayLevel*",       "DelaySync",          "DelayXfeed",        "DelayLink",
          "ReverbPredelay",    "ReverbSize",         "ReverbModFreq*",    "ReverbModDpth*",
          "ReverbDecay*",      "ReverbFilter*",      "ReverbLevel*" },
    };
    // Written once without a prefix and expanded for both layers below, so a change here moves
    // entries in layer A and in layer B.
    const std::vector<std::vector<const char*>> layerGroups {
        { "Osc1Freq*", "Osc1Sawtooth", "Osc1Square", "Osc1PulseWidth*", "Osc1Sync" },
        { "Osc2Freq*", "Osc2Fine*", "Osc2Sawtooth", "Osc2Triangle", "Osc2Square", "Osc2PulseWidth*", "Osc2LowFreq",
          "Osc2KeyboardTracking" },
        { "FilterRev", "FilterResonance*", "FilterEnvAmount*", "FilterKeyboard*", "FilterAttack*", "FilterDecay*",
          "FilterSustain*", "FilterRelease*", "FilterQComp", "FilterCutoff*" },
        { "AmplifierAttack*", "AmplifierDecay*", "AmplifierSustain*", "AmplifierRelease*" },
        { "MixerOsc1Level*", "MixerOsc2Level*", "MixerNoiseLevel*" },
        { "ControlsVintage*", "ControlsGlide*", "ControlsPortaGliss", "ControlsPolyMode", "ControlsPoly", "ControlsUnison",
          "ControlsDetune*" },
        { "PolyModVolume*", "PolyModOsc2Amount*", "PolyModFreq1", "PolyModPulseWidth1", "PolyModFilter" },
        { "LfoInitialAmount*", "LfoFrequency*", "LfoSawtooth", "LfoTriangle", "LfoSquare", "LfoSh", "LfoShRate*", "LfoSync" },
        { "WheelModSourceMix*", "WheelModFreq1", "WheelModFreq2", "WheelModPulseWidth1", "WheelModPulseWidth2",
          "WheelModFilter" },
        { "VelocityDestination",
          "ReleaseVelocityDestination",
          "AftertouchTimbreDestination",
          "PressureDestination",
          "PressureRise",
          "PressureFall",
          "VDAmFilterCutoff",
          "VDAAmp",
          "VDAFilterEnvAmount",
          "VDAOsc1Level",
          "VDAOsc2Level",
          "VDANoiseLevel",
          "VDAFilterResonance",
          "RDAFilterCutoff",
          "RDAAmpEnvRelease",
          "RDAFilterEnvAmount",
          "RDAOsc1Level",
          "RDAOsc2Level",
          "RDANoiseLevel",
          "RDAFilterResonance",
          "ADAFilterCutoff",
          "ADALfo",
          "ADAPolyModFiltEnv",
          "ADAPolyModOsc2",
          "ADALfoFreq",
          "ADASourceMix",
          "ADAOsc1PulseWidth",
          "ADAOsc2PulseWidth",
          "ADAFilterResonance",
          "PDAFilterCutoff",
          "PDAAmp",
          "PDAFilterEnvAmount",
          "PDAOsc1Level",
          "PDAOsc2Level",
          "PDANoiseLevel",
          "PDAFilterResonance" },
        { "ArpEnable", "ArpRate", "ArpOctave", "ArpGateLength", "ArpSwing", "ArpMode", "ArpPattern", "ArpChance" },
        { "ChordsEnable", "ChordsMode", "ChordsStrum", "ChordsPosition" },
        { "LayerVolume*", "PitchBendLower", "PitchBendUpper", "OctaveTranspose", "PanMode", "PanSpread*" },
    };

    // Ten X-LFO suffixes followed by twelve X-ADSR suffixes, in the order in which the tree lists
    // them. Reordering this array makes the comparison fail for the starred entries.
    const juce::StringArray suffixes { "XlfoRtrg",    "XlfoSync", "XlfoAmnt", "XlfoRate",   "XlfoShp",     "XlfoInt",
                                       "XlfoSh",      "XlfoNoi",  "XlfoPhs",  "XlfoPhsLck", "XadsrLoop",   "XadsrSync",
                                       "XadsrAmnt",   "XadsrVel", "XadsrDel", "XadsrAtt",   "XadsrAttCrv", "XadsrDec",
                                       "XadsrDecCrv", "XadsrSus", "XadsrRel", "XadsrRelCrv" };

    juce::StringArray expected;
    // Turns one group into full ids. With the prefix L1, "Osc1Freq*" yields L1Osc1FreqXlfoRtrg and
    // 21 more sub-parameters before L1Osc1Freq itself, while "Osc1Sawtooth" yields just
    // L1Osc1Sawtooth.
    const auto addGroup = [&] (const std::vector<const char*>& group, const juce::String& prefix)
    {
        for (const juce::String entry : group)
        {
            // Drops the marker; an entry without a star is returned whole.
            const auto id = prefix + entry.upToFirstOccurrenceOf ("*", false, false);
            if (entry.endsWith ("*"))
                for (const auto& suffix : suffixes)
                    expected.add (id + suffix);
            expected.add (id);
        }
    };

    for (const auto& group : globalGroups)
        addGroup (group, {});
    // The prefix is the outer loop, so all of layer A precedes layer B. With 834 global entries in
    // front, layer A starts at index 834 and layer B at 834 + 792 = 1626.
    for (const juce::String prefix : { "L1", "L2" })
        for (const auto& group : layerGroups)
            addGroup (group, prefix);

    auto& model = sharedModel();
    // The sizes must agree before the loop, because idAt() does not check its index.
    ASSERT_EQ (expected.size(), model.processor.getParameters().size());
    // Stops at the first difference. One missing or extra parameter shifts everything after it,
    // and the first mismatch is the one that shows where.
    for (int i = 0; i < expected.size(); ++i)
        ASSERT_EQ (model.idAt (i), expected[i]) << "at index " << i;
}

//======================================================================================================
struct ParameterRow
{
    // Ids of the internal tree work here too, as the lookup covers both trees.
    const char* id;
    const char* name;
    // One of the words returned by typeOf(): bool, int or float.
    const char* type;
    // One of the words returned by kindOf(): poly, global, master or plain.
    const char* kind;
    // In the parameter's own units, not on the 0 to 1 scale. For L1ControlsPoly these are 1, 10
    // and 5.
    float start, end, defaultValue;
    const char* defaultText;
};

// Makes one separate test out of each table row, so a wrong row fails alone and does not hide the
// others.
class ParameterTableTest : public ::testing::TestWithParam<ParameterRow>
{
};

TEST_P (ParameterTableTest, HasItsNameTypeRangeDefaultAndText)
{
    const auto& row = GetParam();
    auto& parameter = sharedModel().parameter (row.id);

    // The length limit is far above the longest name in the table, so no name is cut short before
    // it is compared.
    EXPECT_EQ (parameter.getName (1024), row.name);
    EXPECT_EQ (typeOf (parameter), row.type);
    EXPECT_EQ (kindOf (parameter), row.kind);
    EXPECT_FLOAT_EQ (parameter.getNormalisableRange().start, row.start);
    EXPECT_FLOAT_EQ (parameter.getNormalisableRange().end, row.end);
    // The default is stored on the 0 to 1 scale, so it is converted back first; the tolerance
    // absorbs the rounding of that round trip.
    EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getDefaultValue()), row.defaultValue, 1.0e-6f);
    EXPECT_EQ (parameter.getText (parameter.getDefaultValue(), 0), row.defaultText);
    EXPECT_FLOAT_EQ (parameter.getValue(), parameter.getDefaultValue()) << "not at its default after construction";
}

// A sample from each section and each parameter kind, not a full list. The default and its text
// check each other: for MasterVolume, 0.5011872 is the gain of -6 dB. The number alone does not
// settle the text, though: the two mixer levels in the table share the default 0.6689252, yet one
// reads -3.00 dB and the other -6.00 dB. A changed default or formatter therefore needs its row
// changed as well.
INSTANTIATE_TEST_SUITE_P (
    Sections, ParameterTableTest,
    ::testing::Values (
        // Global and Layers
        ParameterRow { "MasterVolume", "Master Volume", "float", "master", 0, 1, 0.5011872f, "-6.00 dB" },
        ParameterRow { "GlobalRel", "Release", "bool", "plain", 0, 1, 1, "On" },
        ParameterRow { "GlobalHold", "Hold", "bool", "plain", 0, 1, 0, "Off" },
        ParameterRow { "ModWheel", "ModWheel", "float", "plain", 0, 1, 0, "0.00%" },
        ParameterRow { "PitchBend", "Pitch Bend", "float", "plain", -1, 1, 0, "0.00%" },
        ParameterRow { "KeyboardSplitNote", "Keyboard Split Note", "int", "plain", 0, 127, 60, "60" },
        ParameterRow { "LayerMode", "Layer Mode", "int", "plain", 0, 4, 0, "A" },
        ParameterRow { "LayersPanB", "Pan B", "float", "master", -1, 1, 0, "0.00%" },
        // Osc 1, Osc 2, Filter, Amplifier, Mixer
        ParameterRow { "L1Osc1Freq", "Layer A Osc 1 Frequency", "float", "poly", 0, 1, 0.5f, "0" },
        ParameterRow { "L2Osc1Sawtooth", "Layer B Osc 1 Sawtooth", "bool", "plain", 0, 1, 1, "On" },
        ParameterRow { "L1Osc2Fine", "Layer A Osc 2 Fine", "float", "poly", 0, 1, 0, "0 cents" },
        ParameterRow { "L1Osc2KeyboardTracking", "Layer A Osc 2 Keyboard Tracking", "bool", "plain", 0, 1, 0, "Off" },
        ParameterRow { "L1FilterRev", "Layer A Filter Rev", "int", "plain", 0, 1, 0, "1/2" },
        ParameterRow { "L1FilterQComp", "Layer A Filter Q Comp", "int", "plain", 0, 7, 0, "Off" },
        ParameterRow { "L2FilterCutoff", "Layer B Cutoff", "float", "poly", 0, 1, 1, "8800 Hz" },
        ParameterRow { "L1FilterSustain", "Layer A Filter Sustain", "float", "poly", 0, 1, 1, "0.00 dB" },
        ParameterRow { "L2AmplifierAttack", "Layer B Amplifier Attack", "float", "poly", 0, 1, 0, "0.000 ms" },
        ParameterRow { "L1MixerOsc1Level", "Layer A Mixer Osc 1 Level", "float", "poly", 0, 1, 0.6689252f, "-3.00 dB" },
        ParameterRow { "L1MixerNoiseLevel", "Layer A Mixer Noise Level", "float", "poly", 0, 1, 0.6689252f, "-6.00 dB" },
        // Voicing, Poly-Mod, LFO, Wheel-Mod
        ParameterRow { "L1ControlsVintage", "Layer A Vintage", "float", "global", 0, 1, 0, "0.00%" },
        ParameterRow { "L1ControlsGlide", "Layer A Glide", "float", "global", 0, 1, 0, "0.00 ms" },
        ParameterRow { "L1ControlsPortaGliss", "Layer A Portamento/Glissando", "int", "plain", 0, 3, 0, "Portamento" },
        ParameterRow { "L2ControlsPolyMode", "Layer B Polyphony Mode", "int", "plain", 0, 2, 0, "Poly" },
        ParameterRow { "L1ControlsPoly", "Layer A Polyphony", "int", "plain", 1, 10, 5, "5" },
        ParameterRow { "L1ControlsDetune", "Layer A Detune", "float", "global", 0, 1, 0, "Off" },
        ParameterRow { "L1PolyModVolume", "Layer A Poly-Mod Filt Env Amount", "float", "poly", 0, 1, 0, "0.00%" },
        ParameterRow { "L2PolyModOsc2Amount", "Layer B Poly-Mod OSC 2 Amount", "float", "poly", 0, 1, 0, "0.00%" },
        ParameterRow { "L1LfoSawtooth", "Layer A LFO Sawtooth", "int", "plain", 0, 2, 0, "Off" },
        ParameterRow { "L1LfoSh", "Layer A LFO Sample & Hold", "bool", "plain", 0, 1, 0, "Off" },
        ParameterRow { "L2WheelModSourceMix", "Layer B Wheel-Mod Source Mix", "float", "global", 0, 1, 0.5f, "50.00 / 50.00%" },
        // Modulation
        ParameterRow { "L1AftertouchTimbreDestination", "Layer A Modulation Aftertouch/Timbre Destination", "int", "plain", 0, 8,
                       0, "Filter Cutoff" },
        ParameterRow { "L2PressureDestination", "Layer B Modulation Pressure Destination", "int", "plain", 0, 6, 0,
                       "Filter Cutoff" },
        ParameterRow { "L1PressureFall", "Layer A Modulation Pressure Fall", "float", "plain", 0, 4000, 0, "0.0 ms" },
        ParameterRow { "L1VDAmFilterCutoff", "Layer A Modulation Velocity Filter Cutoff", "float", "plain", -1, 1, 0, "0.00%" },
        ParameterRow { "L2RDAAmpEnvRelease", "Layer B Modulation Release Velocity Amp Envelope Release", "float", "plain", -1, 1,
                       0, "0.00%" },
        ParameterRow { "L1ADAFilterResonance", "Layer A Modulation Aftertouch/Timbre Filter Resonance", "float", "plain", -1, 1,
                       0, "0.00%" },
        // Arp, Chords, Controls
        ParameterRow { "L1ArpRate", "Layer A Rate", "int", "plain", 0, 15, 6, "1/4" },
        ParameterRow { "L1ArpGateLength", "Layer A Gate", "float", "plain", 0.1f, 1, 0.5f, "50%" },
        ParameterRow { "L1ArpPattern", "Layer A Pattern", "int", "plain", 1, 25, 1, "1 \xe2\x97\x8f" },
        ParameterRow { "L1ArpChance", "Layer A Chance", "float", "plain", 0, 1, 1, "100%" },
        ParameterRow { "L2ChordsMode", "Layer B Mode", "int", "plain", 0, 17, 0, "Major" },
        ParameterRow { "L1ChordsStrum", "Layer A Strum", "int", "plain", -100, 100, 0, "0%" },
        ParameterRow { "L1ChordsPosition", "Layer A Position", "int", "plain", 0, 1, 0, "PRE-ARP" },
        ParameterRow { "L1LayerVolume", "Layer A Volume", "float", "poly", 0, 1, 0.5011872f, "-6.00 dB" },
        ParameterRow { "L2PitchBendLower", "Layer B Pitch Bend Lower", "int", "plain", 0, 24, 12, "12" },
        ParameterRow { "L1OctaveTranspose", "Layer A Octave Transpose", "int", "plain", -2, 2, 0, "0" },
        ParameterRow { "L1PanMode", "Layer A Pan Mode", "int", "plain", 0, 1, 0, "Centre" },
        ParameterRow { "L2PanSpread", "Layer B Pan Spread", "float", "global", 0, 1, 0, "0.00%" },
        // Effects
        ParameterRow { "FxSlot1EnableA", "Fx Slot 1 Enable A", "bool", "plain", 0, 1, 0, "Off" },
        ParameterRow { "FxReverbEnableB", "Reverb Enable B", "bool", "plain", 0, 1, 0, "Off" },
        ParameterRow { "ChorusMode", "Chorus Mode", "int", "plain", 1, 4, 1, "1" },
        ParameterRow { "ChorusRate", "Chorus Rate", "float", "master", 0.1f, 3, 1, "1.00 Hz" },
        ParameterRow { "PhaserRate", "Phaser Rate", "float", "master", 0, 1, 0.5f, "2.55 Hz" },
        ParameterRow { "PhaserPoles", "Phaser Poles", "int", "plain", 0, 1, 0, "6" },
        ParameterRow { "PhaserRes", "Phaser Res", "float", "master", 0, 0.99f, 0, "0.00%" },
        ParameterRow { "DistType", "Distortion Type", "int", "plain", 0, 3, 0, "Soft" },
        ParameterRow { "FilterFxCutoff", "Filter Cutoff", "float", "global", 0, 1, 1, "20000 Hz" },
        ParameterRow { "FilterFxMode", "Filter Mode", "int", "plain", 0, 3, 0, "Low Pass" },
        ParameterRow { "TremoloRate", "Tremolo Rate", "float", "global", 0, 1, 0.49746835f, "2.55 Hz" },
        ParameterRow { "CompressorRatio", "Compressor Ratio", "float", "plain", 1, 20, 2, "2.0:1" },
        ParameterRow { "CompressorThreshold", "Compressor Threshold", "float", "global", -60, 0, -6, "-6.00 dB" },
        ParameterRow { "DelayTimeL", "Delay Time Left", "float", "plain", 0.125f, 4, 0.125f, "125 ms" },
        ParameterRow { "DelayModFreq", "Delay Mod Frequency", "float", "master", 0.05f, 7, 0.1f, "0.10 Hz" },
        ParameterRow { "DelayLevel", "Delay Level", "float", "master", 0, 1, 0, "-INF dB" },
        ParameterRow { "ReverbPredelay", "Reverb Pre Delay", "float", "plain", 0, 1, 0, "0 s" },
        ParameterRow { "ReverbFilter", "Reverb Filter", "float", "master", -1, 1, 0, "0.00%" },
        // Internal
        ParameterRow { "SelectedLayer", "Selected Layer", "int", "plain", 1, 2, 1, "A" },
        ParameterRow { "FxSlot1", "Fx Slot 1", "int", "plain", 0, 6, 1, "Chorus" },
        ParameterRow { "FxSlot2", "Fx Slot 2", "int", "plain", 0, 6, 0, "None" },
        ParameterRow { "NextPreset", "Next Preset", "bool", "plain", 0, 1, 0, "Off" },
        // X-Mod sub-parameters
        ParameterRow { "L1FilterCutoffXlfoRate", "Layer A Cutoff XLFO Rate", "float", "plain", 0, 1, 0.42859378f, "0.500 s" },
        ParameterRow { "L2FilterResonanceXlfoShp", "Layer B Filter Resonance XLFO Shape", "int", "plain", 0, 7, 0, "Sine" },
        ParameterRow { "MasterVolumeXlfoAmnt", "Master Volume XLFO Amount", "float", "plain", -1, 1, 0, "0.00%" },
        ParameterRow { "ChorusDpthXlfoPhsLck", "Chorus Depth XLFO Phase Lock", "bool", "plain", 0, 1, 0, "Off" },
        ParameterRow { "L1Osc2FineXadsrAttCrv", "Layer A Osc 2 Fine XADSR Attack Curve", "float", "plain", -1, 1, 0, "0.00%" },
        ParameterRow { "TremoloDepthXadsrSus", "Tremolo Depth XADSR Sustain", "float", "plain", 0, 1, 1, "0.00 dB" },
        ParameterRow { "L2LayerVolumeXadsrRel", "Layer B Volume XADSR Release", "float", "plain", 0, 1, 0, "0.000 s" }));

//======================================================================================================
TEST (ParametersTest, SkewedEffectRangesPutTheirStatedValueAtMidTravel)
{
    auto& model = sharedModel();

    // The skew moves the centre well away from the arithmetic middle. CompressorRatio runs from 1
    // to 20, where an even scale would put 10.5 at half travel instead of 5; CompressorThreshold
    // runs from -60 to 0 and gives -12 instead of -30.
    for (const auto& [id, centre] : { std::pair { "CompressorAttack", 64.0f }, std::pair { "CompressorRelease", 630.0f },
                                      std::pair { "CompressorRatio", 5.0f }, std::pair { "CompressorThreshold", -12.0f },
                                      std::pair { "CompressorGain", 6.0f } })
        EXPECT_NEAR (model.parameter (id).convertFrom0to1 (0.5f), centre, 0.11f) << id;

    // Half travel is the geometric mean of the ends: the square root of 0.125 * 4 is 0.7071. Equal
    // distances on the control therefore multiply the delay time by equal factors.
    EXPECT_NEAR (model.parameter ("DelayTimeR").convertFrom0to1 (0.5f), 0.70710677f, 1.0e-6f);
    // The stored default is a position within the range, not a frequency; its text in free mode is
    // 2.00 Hz.
    EXPECT_NEAR (model.parameter ("L1LfoFrequency").convertFrom0to1 (model.parameter ("L1LfoFrequency").getDefaultValue()),
                 0.5414f, 1.0e-3f);
}

TEST (ParametersTest, ValueTextsFollowTheirSwitches)
{
    // Needs a model of its own because the switches set below stay on and change the texts of
    // later checks. The order of the blocks matters for the same reason.
    ParameterSetModel model;
    // Takes the value in the parameter's units and converts it, since getText() expects the 0 to 1
    // scale.
    const auto textOf = [&model] (const char* id, float value)
    {
        auto& parameter = model.parameter (id);
        return parameter.getText (parameter.convertTo0to1 (value), 0);
    };

    // Semitone texts of the oscillator frequencies.
    EXPECT_EQ (textOf ("L1Osc1Freq", 0.0f), "-24");
    // The range spans 48 semitones from -24. A value of 0.2 gives 0.2 * 48 - 24 = -14.4, shown as
    // -14, and 0.75 gives 36 - 24 = +12.
    EXPECT_EQ (textOf ("L1Osc1Freq", 0.2f), "-14");
    EXPECT_EQ (textOf ("L1Osc1Freq", 0.75f), "+12");
    // The way back reverses the sum: (7 + 24) / 48 = 31/48.
    EXPECT_NEAR (model.parameter ("L1Osc1Freq").getValueForText ("+7"), 31.0f / 48.0f, 1.0e-6f);
    // A number below -24 is held at the bottom of the range instead of being rejected.
    EXPECT_EQ (model.parameter ("L1Osc1Freq").getValueForText ("-30"), 0.0f);

    // Osc 2 shows note names until keyboard tracking turns it into semitones; the edited layer's switches count.
    EXPECT_EQ (textOf ("L1Osc2Freq", 0.0f), "Db0");
    EXPECT_EQ (textOf ("L1Osc2Freq", 0.5f), "G4");
    EXPECT_EQ (textOf ("L2Osc2Freq", 1.0f), "C9");
    model.setReal ("L1Osc2LowFreq", 1.0f);
    EXPECT_EQ (textOf ("L1Osc2Freq", 0.0f), "Ab2");
    EXPECT_EQ (textOf ("L2Osc2Freq", 0.2f), "Eb3");
    // With the low-frequency switch on, a typed number counts along 76 steps, so 60 gives 60/76. A
    // number past the end, such as 200, is held at 1.
    EXPECT_NEAR (model.parameter ("L1Osc2Freq").getValueForText ("60"), 60.0f / 76.0f, 1.0e-6f);
    EXPECT_EQ (model.parameter ("L1Osc2Freq").getValueForText ("200"), 1.0f);
    // A note name it shows reads back as that note; one it never shows reads as no number.
    EXPECT_EQ (textOf ("L1Osc2Freq", model.parameter ("L1Osc2Freq").getValueForText ("G4")), "G4");
    EXPECT_EQ (model.parameter ("L1Osc2Freq").getValueForText ("H4"), 0.0f);
    // Set on layer A and read on layer B: the text follows the switch of the edited layer, which
    // is still layer 1. Once tracking is on, 0.75 reads +12 just as it does for oscillator 1.
    model.setReal ("L1Osc2KeyboardTracking", 1.0f);
    EXPECT_EQ (textOf ("L2Osc2Freq", 0.75f), "+12");

    // Each layer's cutoff follows its own filter model.
    model.setReal ("L2FilterRev", 1.0f);
    // Layer A keeps its 8800 Hz although layer B changed, so the cutoff uses its own layer's
    // switch, unlike the oscillator 2 texts above.
    EXPECT_EQ (textOf ("L1FilterCutoff", 1.0f), "8800 Hz");
    EXPECT_EQ (textOf ("L2FilterCutoff", 1.0f), "8400 Hz");
    EXPECT_EQ (textOf ("L1FilterCutoff", 0.5f), "337 Hz");

    // The layer LFO rates: free in hertz, synced as beat divisions of the edited layer's switch.
    EXPECT_EQ (textOf ("L2LfoFrequency", model.parameter ("L2LfoFrequency").getDefaultValue()), "2.00 Hz");
    // Layer B's rate turns into a beat division because layer A is the edited one.
    model.setReal ("L1LfoSync", 1.0f);
    EXPECT_EQ (textOf ("L2LfoFrequency", 0.0f), "4/1");
    EXPECT_EQ (textOf ("L1LfoShRate", 0.5f), "1/8D");
    EXPECT_EQ (textOf ("L1LfoFrequency", 1.0f), "1/32");
    // Spaces and letter case do not matter when typing a division. The divisions sit on positions
    // 0 to 17, from 4/1 to 1/32, so position 3 becomes 3/17 on the 0 to 1 scale and position 15
    // becomes 15/17.
    EXPECT_NEAR (model.parameter ("L1LfoFrequency").getValueForText ("1 / 2 d"), 3.0f / 17.0f, 1.0e-6f);
    EXPECT_NEAR (model.parameter ("L1LfoFrequency").getValueForText ("3/16"), 15.0f / 17.0f, 1.0e-6f);
    EXPECT_EQ (model.parameter ("L1LfoFrequency").getValueForText ("1/64"), 0.0f) << "no division: the longest";

    // The delay times: milliseconds free, the nearest notch synced; the value itself never moves.
    EXPECT_EQ (textOf ("DelayTimeL", 0.2505f), "251 ms");
    EXPECT_EQ (textOf ("DelayTimeR", 4.0f), "4000 ms");
    // The text is in milliseconds but the value is in seconds, so 250 ms must come back as 0.25.
    EXPECT_NEAR (model.parameter ("DelayTimeL").convertFrom0to1 (model.parameter ("DelayTimeL").getValueForText ("250 ms")),
                 0.25f, 1.0e-5f);
    model.setReal ("DelaySync", 1.0f);
    // When synced, the same number is read as quarter-note beats. A 1/4T lasts 2/3 of a beat,
    // which is nearer to 0.7 than the 0.75 of a dotted eighth.
    EXPECT_EQ (textOf ("DelayTimeL", 0.7f), "1/4T");
    // The notches around here are 3 beats for 1/2D and 4 beats for 1/1, with the border at 3.5. So
    // 3.6 goes up and 3.4 goes down.
    EXPECT_EQ (textOf ("DelayTimeR", 3.6f), "1/1");
    EXPECT_EQ (textOf ("DelayTimeR", 3.4f), "1/2D");
    EXPECT_NEAR (model.parameter ("DelayTimeL").convertFrom0to1 (model.parameter ("DelayTimeL").getValueForText ("1/8d")), 0.75f,
                 1.0e-5f);

    // Phaser and tremolo rates find their sync switches in the effect group.
    model.setReal ("PhaserSync", 1.0f);
    EXPECT_NEAR (model.parameter ("PhaserRate").getValueForText ("1/4"), 0.6f, 1.0e-6f);
    model.setReal ("TremoloSync", 1.0f);
    EXPECT_EQ (textOf ("TremoloRate", 1.0f), "1/32");

    // X-Mod time texts follow their own modulator's Sync sub-parameter only.
    EXPECT_EQ (textOf ("L1FilterCutoffXadsrAtt", 1.0f), "128.000 s");
    // Only layer A's X-ADSR switch is set. Its attack text loses the seconds, while layer B's
    // keeps them, so the edited layer plays no part for these texts.
    model.setReal ("L1FilterCutoffXadsrSync", 1.0f);
    EXPECT_EQ (textOf ("L1FilterCutoffXadsrAtt", 0.0f), "0");
    EXPECT_EQ (textOf ("L2FilterCutoffXadsrAtt", 0.0f), "0.000 s");
    // The X-LFO has a Sync switch separate from that of the X-ADSR, so the rate needs this second
    // one.
    model.setReal ("L1FilterCutoffXlfoSync", 1.0f);
    EXPECT_EQ (textOf ("L1FilterCutoffXlfoRate", 1.0f), "64/1");
}

/** Every value of every choice and switch, both trees: its shown text typed back lands on a value showing
    that text (the lowest one where values share a text). */
TEST (ParametersTest, EveryChoiceAndSwitchTextTypedBackLandsOnItsValue)
{
    auto& model = sharedModel();
    // A copy, so appending the internal parameters leaves the processor's own list unchanged.
    auto list = model.processor.getParameters();
    list.addArray (model.parameters.internalState->processor.getParameters());

    int checked = 0;
    for (auto* base : list)
    {
        auto& parameter = *dynamic_cast<juce::RangedAudioParameter*> (base);
        // Floats are skipped because their texts are rounded and many values share one.
        if (typeOf (parameter) == "float")
            continue;

        const auto& range = parameter.getNormalisableRange();
        for (auto value = range.start; value <= range.end; value += 1.0f)
        {
            const auto text = parameter.getText (parameter.convertTo0to1 (value), 0);
            // Compares texts rather than values: where two values show the same text, typing it
            // can only lead to one of them.
            EXPECT_EQ (parameter.getText (parameter.getValueForText (text), 0), text) << parameter.paramID << " at " << value;
            // The same text in lower case with a space on both sides must be understood as well.
            EXPECT_EQ (parameter.getText (parameter.getValueForText (" " + text.toLowerCase() + " "), 0), text)
                << parameter.paramID << " at " << value;
            ++checked;
        }
    }
    // Guards against a loop that skips everything and so passes without having checked anything.
    EXPECT_GT (checked, 1000);
}

//======================================================================================================
TEST (ParametersTest, LayeredIdsRoundTripAndFollowTheEditedLayer)
{
    ParameterSetModel model;
    auto& parameters = model.parameters;

    EXPECT_EQ (parameters.getLayeredParamId ("FilterCutoff", 2), "L2FilterCutoff");
    // A global id comes back unchanged whatever layer is asked for, and so do the sub-parameters
    // of global X-Mod parameters below.
    EXPECT_EQ (parameters.getLayeredParamId ("MasterVolume", 1), "MasterVolume");
    EXPECT_EQ (parameters.getLayeredParamId ("FilterCutoffXlfoRate", 1), "L1FilterCutoffXlfoRate");
    EXPECT_EQ (parameters.getLayeredParamId ("ChorusDpthXlfoRate", 2), "ChorusDpthXlfoRate");
    // Layer 0 means the edited layer, which is layer 1 in a new set.
    EXPECT_EQ (parameters.getLayeredParamId ("Osc1Freq", 0), "L1Osc1Freq");

    using Parsed = std::pair<int, juce::String>;
    EXPECT_EQ (Parameters::parseLayeredParamId ("L2Osc1Freq"), (Parsed { 2, "Osc1Freq" }));
    // No digit follows the L, so this is layer 0 and the id stays whole.
    EXPECT_EQ (Parameters::parseLayeredParamId ("LayerMode"), (Parsed { 0, "LayerMode" }));
    // Parsing is purely textual: it reads all the digits and does not ask whether such a layer or
    // parameter exists.
    EXPECT_EQ (Parameters::parseLayeredParamId ("L12X"), (Parsed { 12, "X" }));
    EXPECT_EQ (Parameters::parseLayeredParamId ("L1"), (Parsed { 1, "" }));

    // Every layered ID of the tree splits into its layer and a per-layer base ID that forms it again.
    for (auto* parameter : model.processor.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->getParameterID();
        const auto [layer, base] = Parameters::parseLayeredParamId (id);
        // Layer 0 marks a global id, which has no prefix to rebuild.
        if (layer != 0)
        {
            EXPECT_EQ (parameters.getLayeredParamId (base, layer), id);
        }
    }

    model.selectLayer (2);
    EXPECT_EQ (parameters.activeLayerManager.previousLayer.load(), 1);
    EXPECT_EQ (parameters.getLayeredParamId ("Osc1Freq", 0), "L2Osc1Freq");
    EXPECT_EQ (parameters.getLayeredParamId ("FilterCutoff", 0), "L2FilterCutoff");
    // Both spellings must lead to the same object, not just to equal values.
    EXPECT_EQ (parameters.get ("FilterCutoff"), parameters.get ("L2FilterCutoff"));
    // Written to layer B without a drain: the lookup shows 0.25 at once for the edited layer,
    // while layer 1 keeps its default of 1.
    model.setReal ("L2FilterCutoff", 0.25f);
    EXPECT_FLOAT_EQ (parameters.getValue ("FilterCutoff"), 0.25f);
    EXPECT_FLOAT_EQ (parameters.getValue ("FilterCutoff", 1), 1.0f);

    EXPECT_NE (parameters.get ("SelectedLayer"), nullptr);
    // This parameter lives in the internal tree but is found through the same call. Values come
    // back in the parameter's units, so layer 2 reads 2 and not 1.
    EXPECT_FLOAT_EQ (parameters.getValue ("SelectedLayer"), 2.0f);
    // An unknown id is a normal case for the lookup: it gives a null pointer, and a value of 0.
    EXPECT_EQ (parameters.get ("NoSuchParameter"), nullptr);
    EXPECT_EQ (parameters.getValue ("NoSuchParameter"), 0.0f);
}

TEST (ParametersTest, LooksParametersUpWithoutAllocating)
{
    // The MIDI mapping resolves IDs on the audio thread.
    auto& parameters = sharedModel().parameters;
    // The strings are built before counting starts, since creating one may allocate and would
    // spoil the count.
    const juce::String cutoff ("FilterCutoff"), volume ("MasterVolume"), layered ("L2Osc1Freq"), layer ("SelectedLayer"),
        unknown ("Nope");

    test::ScopedAllocationCounter allocations;
    auto* found = parameters.get (cutoff, 0);
    // Keeps the layer 0 result only if the explicit layer 2 lookup succeeded too, so one check
    // below covers both.
    found = parameters.get (cutoff, 2) != nullptr ? found : nullptr;
    const auto values = parameters.getValue (volume) + parameters.getValue (layered) + parameters.getValue (layer, 2);
    const auto missing = parameters.get (unknown, 1);
    // Read before the checks that follow, because those build new strings from literals.
    EXPECT_EQ (allocations.getCount(), 0u);

    EXPECT_EQ (found, parameters.get ("L1FilterCutoff"));
    EXPECT_EQ (missing, nullptr);
    // The sum of three defaults: MasterVolume 0.5011872, L2Osc1Freq 0.5 and SelectedLayer 1. The
    // layer argument of 2 does not affect SelectedLayer.
    EXPECT_NEAR (values, 0.5011872f + 0.5f + 1.0f, 1.0e-6f);
    // There is no third layer, so a known id still gives a null pointer.
    EXPECT_EQ (parameters.get ("FilterCutoff", 3), nullptr);
}

TEST (ParametersTest, AccentColourFollowsPerLayerIdsExceptTheFixedOnes)
{
    auto& parameters = sharedModel().parameters;

    // LayerVolume follows the edited layer and takes its colour, while L1LayerVolume is tied to
    // layer A and does not. A prefix alone does not decide it: L2FilterCutoff still takes the
    // colour.
    for (const auto& [id, expected] :
         { std::pair { "LayerVolume", true }, std::pair { "L1LayerVolume", false }, std::pair { "LayersPanA", false },
           std::pair { "L2FilterCutoff", true }, std::pair { "FilterCutoffXadsrAtt", true }, std::pair { "MasterVolume", false },
           std::pair { "", false } })
        EXPECT_EQ (parameters.shouldUseLayerAccentColour (id), expected) << id;
}

TEST (ParametersTest, XmodParameterXlfoFollowsTheEditedLayer)
{
    ParameterSetModel model;
    auto& parameters = model.parameters;

    auto* layerA = dynamic_cast<XmoddedParameterBase*> (parameters.get ("L1FilterCutoff"));
    auto* layerB = dynamic_cast<XmoddedParameterBase*> (parameters.get ("L2FilterCutoff"));
    ASSERT_NE (layerA, nullptr);
    ASSERT_NE (layerB, nullptr);

    // Compares pointers, as the point is which modulator is returned. The same id must lead to
    // layer A's modulator now and to layer B's after the switch.
    EXPECT_EQ (parameters.getParameterXlfo ("FilterCutoff", 0), layerA->getXlfo (0));
    model.selectLayer (2);
    EXPECT_EQ (parameters.getParameterXlfo ("FilterCutoff", 0), layerB->getXlfo (0));
    // Layer 2 is edited at this point, which must not matter for a global parameter.
    EXPECT_EQ (parameters.getParameterXlfo ("ChorusDpth", 0),
               dynamic_cast<XmoddedParameterBase*> (parameters.get ("ChorusDpth"))->getXlfo (0));
    // A parameter without X-Mod has no modulator to return.
    EXPECT_EQ (parameters.getParameterXlfo ("GlobalRel", 0), nullptr);
}

//======================================================================================================
TEST (ParametersTest, LocksCoverAnXmodParameterWithItsSubParametersOnTheEditedLayer)
{
    ParameterSetModel model;
    auto& parameters = model.parameters;

    // Counts over the whole main tree, so a lock that spreads too far is caught as well as one
    // that misses a sub-parameter.
    const auto countLocked = [&model]
    {
        int locked = 0;
        for (auto* parameter : model.processor.getParameters())
            locked += kelvra::isParameterLocked (parameter) ? 1 : 0;
        return locked;
    };

    parameters.setLocked ("ChorusDpth", true, 0);
    // One X-Mod parameter with its ten X-LFO and twelve X-ADSR sub-parameters: 1 + 10 + 12 = 23.
    EXPECT_EQ (countLocked(), 23);
    EXPECT_TRUE (model.isLocked ("ChorusDpthXadsrRelCrv"));

    // A locked parameter keeps its value and its cached value.
    model.setReal ("ChorusDpth", 0.7f);
    EXPECT_FLOAT_EQ (parameters.getValue ("ChorusDpth"), 0.0f);

    parameters.setLocked ("ChorusDpth", false, 0);
    EXPECT_EQ (countLocked(), 0);

    // A plain parameter has no sub-parameters, so exactly one lock is expected.
    parameters.setLocked ("ChorusMode", true, 0);
    EXPECT_EQ (countLocked(), 1);
    parameters.setLocked ("ChorusMode", false, 0);

    // Per-layer parameters lock on the edited layer only; the layer argument has no effect.
    parameters.setLocked ("FilterCutoff", true, 2);
    EXPECT_TRUE (model.isLocked ("L1FilterCutoff"));
    EXPECT_TRUE (model.isLocked ("L1FilterCutoffXlfoAmnt"));
    EXPECT_FALSE (model.isLocked ("L2FilterCutoff"));
    EXPECT_FALSE (model.isLocked ("L2FilterCutoffXlfoAmnt"));

    // An unknown id must be ignored; the test passes here by returning without a failure.
    parameters.setLocked ("NoSuchParameter", true, 0);
}

TEST (ParametersTest, PitchBendLockHoldsBothLayersSoNoLayerStaysLocked)
{
    ParameterSetModel model;
    auto& parameters = model.parameters;

    // Pitch bend range is an exception to the rule that locks follow the edited layer: the ids
    // have no prefix, yet both layers must be locked.
    parameters.setLocked ("PitchBendLower", true, 0);
    parameters.setLocked ("PitchBendUpper", true, 0);
    for (const auto* id : { "L1PitchBendLower", "L2PitchBendLower", "L1PitchBendUpper", "L2PitchBendUpper" })
        EXPECT_TRUE (model.isLocked (id)) << id;

    // Unlocking while the other layer is edited must release the layer that was edited when locking.
    model.selectLayer (2);
    parameters.setLocked ("PitchBendLower", false, 0);
    parameters.setLocked ("PitchBendUpper", false, 0);
    for (const auto* id : { "L1PitchBendLower", "L2PitchBendLower", "L1PitchBendUpper", "L2PitchBendUpper" })
        EXPECT_FALSE (model.isLocked (id)) << id;
}

//======================================================================================================
TEST (ParametersTest, FirstDrainTicksEveryParameterOnce)
{
    ParameterSetModel model;
    auto& queue = model.parameters.getChangeQueue();

    // A newly built set has all 2423 parameters waiting, so the first drain carries the defaults
    // to the engine side without anyone setting a value.
    for (size_t i = 0; i < queue.size(); ++i)
        ASSERT_TRUE (queue.isQueued (i)) << i;

    queue.drain (32);

    // Counts what is left instead of stopping at the first entry, so a failure tells how many
    // parameters stayed behind.
    size_t stillQueued = 0;
    for (size_t i = 0; i < queue.size(); ++i)
        stillQueued += queue.isQueued (i) ? 1 : 0;
    EXPECT_EQ (stillQueued, 0u);

    // Looks at layer B's PitchBendUpper: nothing has set it, so the 12 in its engine value is the
    // default.
    auto* volume = dynamic_cast<ParameterBase*> (model.parameters.get ("PitchBendUpper", 2));
    EXPECT_FLOAT_EQ (volume->getEngineValue(), 12.0f);
}
} // namespace torvane
