/*
 * Pins the text of the parameter IDs, so that a changed string shows up as a failing test and not
 * as a stored value that no longer finds its parameter. One table pairs each constant with a typed
 * copy of its text and feeds the tests for value, uniqueness, characters and X-Mod combinations.
 * Two smaller tables hold the suffixes that are joined to a parameter ID to name a sub-parameter.
 * The last test checks the amount lists position by position. A new parameter has to be added to
 * the table, or the tests that loop over it do not see it.
 */
#include <KV_Shared_Lib/parameters/KV_ParameterIDs.h>
#include <constants/ParameterIds.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
namespace ids = torvane::parameter::ids;

// One expected ID: the constant the program uses and, typed out on its own, the text it must hold.
// The two have to stay independent, since a text taken from the constant would match whatever the
// constant became.
struct IdCase
{
    // A reference, so a case reads the live constant while the test runs, and copying a case
    // copies no string. It must be bound to an object that outlives the table; a temporary string
    // would leave it dangling.
    const juce::String& constant;
    const char* stored;
};

// Every parameter ID outside the X-Mod suffix namespaces, with the text stored in patches.
const std::vector<IdCase>& allParameterIds()
{
    // Built on the first call and shared after that, so the returned reference stays valid for the
    // later tests. The stored text often cannot be guessed from the constant:
    // polymod::FiltEnvAmount is "PolyModVolume", and the velocity cutoff amount begins with "VDAm"
    // where its neighbours begin with "VDA". Such spellings are part of the stored format and must
    // be kept letter for letter. The four macro IDs come from the shared library and are the only
    // ones that start in lower case.
    static const std::vector<IdCase> cases {
        { ids::global::Volume, "MasterVolume" },
        { ids::global::Release, "GlobalRel" },
        { ids::global::Hold, "GlobalHold" },
        { ids::global::ModWheel, "ModWheel" },
        { ids::global::PitchBend, "PitchBend" },
        { ids::global::KeyboardSplitNote, "KeyboardSplitNote" },
        { ids::global::PreviousPreset, "PreviousPreset" },
        { ids::global::NextPreset, "NextPreset" },
        { ids::global::SelectedLayer, "SelectedLayer" },
        { ids::layers::Mode, "LayerMode" },
        { ids::layers::PanA, "LayersPanA" },
        { ids::layers::PanB, "LayersPanB" },

        { ids::polymod::FiltEnvAmount, "PolyModVolume" },
        { ids::polymod::Osc2Amount, "PolyModOsc2Amount" },
        { ids::polymod::Freq1, "PolyModFreq1" },
        { ids::polymod::PulseWidth1, "PolyModPulseWidth1" },
        { ids::polymod::Filter, "PolyModFilter" },
        { ids::lfo::InitialAmount, "LfoInitialAmount" },
        { ids::lfo::Frequency, "LfoFrequency" },
        { ids::lfo::Sawtooth, "LfoSawtooth" },
        { ids::lfo::Triangle, "LfoTriangle" },
        { ids::lfo::Square, "LfoSquare" },
        { ids::lfo::SampleAndHold, "LfoSh" },
        { ids::lfo::SampleAndHoldRate, "LfoShRate" },
        { ids::lfo::Sync, "LfoSync" },
        { ids::wheelmod::SourceMix, "WheelModSourceMix" },
        { ids::wheelmod::Freq1, "WheelModFreq1" },
        { ids::wheelmod::Freq2, "WheelModFreq2" },
        { ids::wheelmod::PulseWidth1, "WheelModPulseWidth1" },
        { ids::wheelmod::PulseWidth2, "WheelModPulseWidth2" },
        { ids::wheelmod::Filter, "WheelModFilter" },
        { ids::osc1::Frequency, "Osc1Freq" },
        { ids::osc1::Sawtooth, "Osc1Sawtooth" },
        { ids::osc1::Square, "Osc1Square" },
        { ids::osc1::PulseWidth, "Osc1PulseWidth" },
        { ids::osc1::Sync, "Osc1Sync" },
        { ids::osc2::Frequency, "Osc2Freq" },
        { ids::osc2::Fine, "Osc2Fine" },
        { ids::osc2::Sawtooth, "Osc2Sawtooth" },
        { ids::osc2::Triangle, "Osc2Triangle" },
        { ids::osc2::Square, "Osc2Square" },
        { ids::osc2::PulseWidth, "Osc2PulseWidth" },
        { ids::osc2::LowFrequency, "Osc2LowFreq" },
        { ids::osc2::KeyboardTracking, "Osc2KeyboardTracking" },
        { ids::mixer::Osc1Level, "MixerOsc1Level" },
        { ids::mixer::Osc2Level, "MixerOsc2Level" },
        { ids::mixer::NoiseLevel, "MixerNoiseLevel" },
        { ids::filter::Rev, "FilterRev" },
        { ids::filter::Cutoff, "FilterCutoff" },
        { ids::filter::Resonance, "FilterResonance" },
        { ids::filter::EnvelopeAmount, "FilterEnvAmount" },
        { ids::filter::Keyboard, "FilterKeyboard" },
        { ids::filter::Attack, "FilterAttack" },
        { ids::filter::Decay, "FilterDecay" },
        { ids::filter::Sustain, "FilterSustain" },
        { ids::filter::Release, "FilterRelease" },
        { ids::filter::QComp, "FilterQComp" },

        { ids::modulation::VelocityDestination, "VelocityDestination" },
        { ids::modulation::VelocityDestinationAmounts::FilterCutoff, "VDAmFilterCutoff" },
        { ids::modulation::VelocityDestinationAmounts::Amp, "VDAAmp" },
        { ids::modulation::VelocityDestinationAmounts::FilterEnvAmount, "VDAFilterEnvAmount" },
        { ids::modulation::VelocityDestinationAmounts::Osc1Level, "VDAOsc1Level" },
        { ids::modulation::VelocityDestinationAmounts::Osc2Level, "VDAOsc2Level" },
        { ids::modulation::VelocityDestinationAmounts::NoiseLevel, "VDANoiseLevel" },
        { ids::modulation::VelocityDestinationAmounts::FilterResonance, "VDAFilterResonance" },
        { ids::modulation::ReleaseVelocityDestination, "ReleaseVelocityDestination" },
        { ids::modulation::ReleaseVelocityDestinationAmounts::FilterCutoff, "RDAFilterCutoff" },
        { ids::modulation::ReleaseVelocityDestinationAmounts::AmpEnvRelease, "RDAAmpEnvRelease" },
        { ids::modulation::ReleaseVelocityDestinationAmounts::FilterEnvAmount, "RDAFilterEnvAmount" },
        { ids::modulation::ReleaseVelocityDestinationAmounts::Osc1Level, "RDAOsc1Level" },
        { ids::modulation::ReleaseVelocityDestinationAmounts::Osc2Level, "RDAOsc2Level" },
        { ids::modulation::ReleaseVelocityDestinationAmounts::NoiseLevel, "RDANoiseLevel" },
        { ids::modulation::ReleaseVelocityDestinationAmounts::FilterResonance, "RDAFilterResonance" },
        { ids::modulation::AftertouchTimbreDestination, "AftertouchTimbreDestination" },
        { ids::modulation::AftertouchTimbreDestinationAmounts::FilterCutoff, "ADAFilterCutoff" },
        { ids::modulation::AftertouchTimbreDestinationAmounts::LfoAmount, "ADALfo" },
        { ids::modulation::AftertouchTimbreDestinationAmounts::PolyModFiltEnvAmount, "ADAPolyModFiltEnv" },
        { ids::modulation::AftertouchTimbreDestinationAmounts::PolyModOsc2Amount, "ADAPolyModOsc2" },
        { ids::modulation::AftertouchTimbreDestinationAmounts::LfoFrequency, "ADALfoFreq" },
        { ids::modulation::AftertouchTimbreDestinationAmounts::SourceMix, "ADASourceMix" },
        { ids::modulation::AftertouchTimbreDestinationAmounts::Osc1PulseWidth, "ADAOsc1PulseWidth" },
        { ids::modulation::AftertouchTimbreDestinationAmounts::Osc2PulseWidth, "ADAOsc2PulseWidth" },
        { ids::modulation::AftertouchTimbreDestinationAmounts::FilterResonance, "ADAFilterResonance" },
        { ids::modulation::PressureDestination, "PressureDestination" },
        { ids::modulation::PressureRise, "PressureRise" },
        { ids::modulation::PressureFall, "PressureFall" },
        { ids::modulation::PressureDestinationAmounts::FilterCutoff, "PDAFilterCutoff" },
        { ids::modulation::PressureDestinationAmounts::Amp, "PDAAmp" },
        { ids::modulation::PressureDestinationAmounts::FilterEnvAmount, "PDAFilterEnvAmount" },
        { ids::modulation::PressureDestinationAmounts::Osc1Level, "PDAOsc1Level" },
        { ids::modulation::PressureDestinationAmounts::Osc2Level, "PDAOsc2Level" },
        { ids::modulation::PressureDestinationAmounts::NoiseLevel, "PDANoiseLevel" },
        { ids::modulation::PressureDestinationAmounts::FilterResonance, "PDAFilterResonance" },

        { ids::amplifier::Attack, "AmplifierAttack" },
        { ids::amplifier::Decay, "AmplifierDecay" },
        { ids::amplifier::Sustain, "AmplifierSustain" },
        { ids::amplifier::Release, "AmplifierRelease" },
        { ids::voicing::Vintage, "ControlsVintage" },
        { ids::voicing::Glide, "ControlsGlide" },
        { ids::voicing::PortaGliss, "ControlsPortaGliss" },
        { ids::voicing::Polyphony, "ControlsPoly" },
        { ids::voicing::PolyMode, "ControlsPolyMode" },
        { ids::voicing::Unison, "ControlsUnison" },
        { ids::voicing::Detune, "ControlsDetune" },
        { ids::controls::Volume, "LayerVolume" },
        { ids::controls::PitchBendLower, "PitchBendLower" },
        { ids::controls::PitchBendUpper, "PitchBendUpper" },
        { ids::controls::OctaveTranspose, "OctaveTranspose" },
        { ids::controls::PanMode, "PanMode" },
        { ids::controls::PanSpread, "PanSpread" },
        { ids::arp::Enable, "ArpEnable" },
        { ids::arp::Rate, "ArpRate" },
        { ids::arp::Octave, "ArpOctave" },
        { ids::arp::Swing, "ArpSwing" },
        { ids::arp::GateLength, "ArpGateLength" },
        { ids::arp::Mode, "ArpMode" },
        { ids::arp::Pattern, "ArpPattern" },
        { ids::arp::Chance, "ArpChance" },
        { ids::chords::Enable, "ChordsEnable" },
        { ids::chords::Mode, "ChordsMode" },
        { ids::chords::Strum, "ChordsStrum" },
        { ids::chords::Position, "ChordsPosition" },

        { ids::fx::Slot1, "FxSlot1" },
        { ids::fx::Slot1EnableA, "FxSlot1EnableA" },
        { ids::fx::Slot1EnableB, "FxSlot1EnableB" },
        { ids::fx::Slot2, "FxSlot2" },
        { ids::fx::Slot2EnableA, "FxSlot2EnableA" },
        { ids::fx::Slot2EnableB, "FxSlot2EnableB" },
        { ids::fx::DelayEnableA, "FxDelayEnableA" },
        { ids::fx::DelayEnableB, "FxDelayEnableB" },
        { ids::fx::ReverbEnableA, "FxReverbEnableA" },
        { ids::fx::ReverbEnableB, "FxReverbEnableB" },
        { ids::chorus::Depth, "ChorusDpth" },
        { ids::chorus::Mode, "ChorusMode" },
        { ids::chorus::Rate, "ChorusRate" },
        { ids::chorus::Mix, "ChorusMix" },
        { ids::phaser::Depth, "PhaserDepth" },
        { ids::phaser::Rate, "PhaserRate" },
        { ids::phaser::Poles, "PhaserPoles" },
        { ids::phaser::Sync, "PhaserSync" },
        { ids::phaser::Centre, "PhaserCentre" },
        { ids::phaser::Res, "PhaserRes" },
        { ids::phaser::Mix, "PhaserMix" },
        { ids::filterfx::Cutoff, "FilterFxCutoff" },
        { ids::filterfx::Mode, "FilterFxMode" },
        { ids::filterfx::Resonance, "FilterFxResonance" },
        { ids::filterfx::KeyTrack, "FilterFxKeyTrack" },
        { ids::distortion::Drive, "DistDrive" },
        { ids::distortion::Type, "DistType" },
        { ids::distortion::Tone, "DistTone" },
        { ids::distortion::Mix, "DistMix" },
        { ids::compressor::Attack, "CompressorAttack" },
        { ids::compressor::Release, "CompressorRelease" },
        { ids::compressor::Ratio, "CompressorRatio" },
        { ids::compressor::Threshold, "CompressorThreshold" },
        { ids::compressor::Gain, "CompressorGain" },
        { ids::compressor::Mix, "CompressorMix" },
        { ids::tremolo::Depth, "TremoloDepth" },
        { ids::tremolo::Waveform, "TremoloWaveform" },
        { ids::tremolo::Sync, "TremoloSync" },
        { ids::tremolo::Rate, "TremoloRate" },
        { ids::tremolo::Phase, "TremoloPhase" },
        { ids::delay::TimeLeft, "DelayTimeL" },
        { ids::delay::TimeRight, "DelayTimeR" },
        { ids::delay::ModFrequency, "DelayModFreq" },
        { ids::delay::ModDepth, "DelayModDpth" },
        { ids::delay::HighPassFilter, "DelayHp" },
        { ids::delay::Feedback, "DelayFb" },
        { ids::delay::Level, "DelayLevel" },
        { ids::delay::Sync, "DelaySync" },
        { ids::delay::Crossfeed, "DelayXfeed" },
        { ids::delay::Link, "DelayLink" },
        { ids::reverb::PreDelay, "ReverbPredelay" },
        { ids::reverb::Size, "ReverbSize" },
        { ids::reverb::ModFrequency, "ReverbModFreq" },
        { ids::reverb::ModDepth, "ReverbModDpth" },
        { ids::reverb::Decay, "ReverbDecay" },
        { ids::reverb::Filter, "ReverbFilter" },
        { ids::reverb::Level, "ReverbLevel" },

        { kelvra::ParameterIDs::Macro1, "macro1" },
        { kelvra::ParameterIDs::Macro2, "macro2" },
        { kelvra::ParameterIDs::Macro3, "macro3" },
        { kelvra::ParameterIDs::Macro4, "macro4" },
    };
    return cases;
}

// Endings for the sub-parameters of an X-LFO. They are too short to be unique alone, and become
// IDs only when placed after a parameter ID and the infix "Xlfo": "FilterCutoff" with "Rate" gives
// "FilterCutoffXlfoRate". They are kept out of allParameterIds() because that table lists complete
// IDs.
const std::vector<IdCase> xlfoSuffixes {
    { ids::xmod::xlfo::Retrigger, "Rtrg" },   { ids::xmod::xlfo::Sync, "Sync" }, { ids::xmod::xlfo::Amount, "Amnt" },
    { ids::xmod::xlfo::Rate, "Rate" },        { ids::xmod::xlfo::Shape, "Shp" }, { ids::xmod::xlfo::Intro, "Int" },
    { ids::xmod::xlfo::SampleAndHold, "Sh" }, { ids::xmod::xlfo::Noise, "Noi" }, { ids::xmod::xlfo::Phase, "Phs" },
    { ids::xmod::xlfo::PhaseLock, "PhsLck" },
};

// The same for an X-ADSR, with the infix "Xadsr": "FilterCutoff" with "AttCrv" gives
// "FilterCutoffXadsrAttCrv". A curve's suffix extends that of its stage, as "Att" and "AttCrv" do,
// which is harmless because the suffix is the end of the ID and whole strings are compared.
const std::vector<IdCase> xadsrSuffixes {
    { ids::xmod::xadsr::Loop, "Loop" },          { ids::xmod::xadsr::Sync, "Sync" },
    { ids::xmod::xadsr::Amount, "Amnt" },        { ids::xmod::xadsr::Velocity, "Vel" },
    { ids::xmod::xadsr::Delay, "Del" },          { ids::xmod::xadsr::Attack, "Att" },
    { ids::xmod::xadsr::AttackCurve, "AttCrv" }, { ids::xmod::xadsr::Decay, "Dec" },
    { ids::xmod::xadsr::DecayCurve, "DecCrv" },  { ids::xmod::xadsr::Sustain, "Sus" },
    { ids::xmod::xadsr::Release, "Rel" },        { ids::xmod::xadsr::ReleaseCurve, "RelCrv" },
};
} // namespace

// Compares whole strings, so a change of case or one dropped letter fails. The check does not stop
// at the first mismatch, so after a bulk rename one run lists all the IDs that changed.
TEST (ParameterIds, EveryConstantHoldsItsStoredId)
{
    for (const auto& c : allParameterIds())
        EXPECT_EQ (c.constant, juce::String (c.stored));
}

TEST (ParameterIds, NoTwoParametersShareAnId)
{
    // Compares the live constants and not the typed copies. Two parameters with one ID could not
    // be told apart in a stored patch, and this also catches a table row that was pasted twice.
    std::set<juce::String> seen;

    // insert() returns a pair whose second member is false when the text is already in the set.
    // The first holder of an ID passes and the later one is reported.
    for (const auto& c : allParameterIds())
        EXPECT_TRUE (seen.insert (c.constant).second) << "duplicate ID " << c.constant;
}

TEST (ParameterIds, IdsAreAsciiWithoutSpaces)
{
    for (const auto& c : allParameterIds())
    {
        // Needed as its own check: an empty ID would give the loop below nothing to look at and
        // would pass it.
        EXPECT_FALSE (c.constant.isEmpty());
        // toStdString() gives UTF-8 bytes, and each byte of a non-ASCII character is 128 or more,
        // so the upper bound rejects it. The lower bound rejects the space, which is 32, and the
        // control characters below it. The cast makes the range the same whether char is signed or
        // not: byte 0xC3 is read as 195, not as -61.
        for (const auto ch : c.constant.toStdString())
            EXPECT_TRUE (static_cast<unsigned char> (ch) > ' ' && static_cast<unsigned char> (ch) < 128) << c.constant;
    }
}

TEST (ParameterIds, XmodSuffixesInInletOrder)
{
    // The counts are asserted first because a suffix deleted from a table would otherwise just
    // shorten its loop and go unnoticed. Together they mean 22 sub-parameter IDs for each
    // parameter ID in the test that follows.
    ASSERT_EQ (xlfoSuffixes.size(), 10u);
    ASSERT_EQ (xadsrSuffixes.size(), 12u);

    for (const auto& c : xlfoSuffixes)
        EXPECT_EQ (c.constant, juce::String (c.stored));
    for (const auto& c : xadsrSuffixes)
        EXPECT_EQ (c.constant, juce::String (c.stored));
}

// Builds every combination of parameter ID, infix and suffix, then looks for clashes in two
// stages: among the sub-parameter IDs themselves, and between them and the plain parameter IDs.
// All combinations are tried, whether or not a given parameter can be modulated, so the result
// does not depend on which ones can.
TEST (ParameterIds, XmodSubParameterIdsCollideWithNothing)
{
    // A set serves here both as the list to loop over and as a quick lookup for the final check.
    std::set<juce::String> parameterIds;
    for (const auto& c : allParameterIds())
        parameterIds.insert (c.constant);

    // "Sync" and "Amnt" are in both suffix sets; the infix keeps their sub-parameters apart.
    std::set<juce::String> subParameterIds;
    // One set collects both kinds for all parameters, so a clash between an X-LFO and an X-ADSR,
    // or between two different parameters, makes an insert fail. For "LfoSync" the suffix "Sync"
    // gives "LfoSyncXlfoSync" and "LfoSyncXadsrSync"; with no infix both would be "LfoSyncSync".
    for (const auto& id : parameterIds)
    {
        for (const auto& suffix : xlfoSuffixes)
            EXPECT_TRUE (subParameterIds.insert (id + "Xlfo" + suffix.constant).second);
        for (const auto& suffix : xadsrSuffixes)
            EXPECT_TRUE (subParameterIds.insert (id + "Xadsr" + suffix.constant).second);
    }

    // The infix matters here too. "LfoSh" joined directly to the suffix "Rate" would be
    // "LfoShRate", which is already a parameter; with the infix it is "LfoShXlfoRate". A new
    // parameter ID that happens to contain an infix and end in a suffix could break this.
    for (const auto& subId : subParameterIds)
        EXPECT_EQ (parameterIds.count (subId), 0u) << subId;
}

// An amount list is read with the destination's index, so its entries must stand in the same order
// as the destination texts. For aftertouch, index 4 is "LFO Frequency" in the choice list and
// "ADALfoFreq" here. If only one of the two lists were reordered, the user would pick one
// destination and change the amount of another.
TEST (ParameterIds, AmountListsFollowTheDestinationChoices)
{
    namespace mod = ids::modulation;

    // Holds three views of one list: the live array, the named constants and the typed texts. The
    // last two must be equally long and in the same order, because a single position indexes both.
    struct ListCase
    {
        const char* source;
        const juce::StringArray& list;
        // Pointers, because a vector cannot hold references. They point at the live constants and
        // are only dereferenced when compared.
        std::vector<const juce::String*> constants;
        std::vector<const char*> stored;
    };

    // The first three names of the prefixes tell the sources apart: VDA, RDA, ADA and PDA.
    // Pressure has the same seven destinations in the same order as velocity, while release
    // velocity has the envelope release at position 1 in place of the amp level.
    const std::vector<ListCase> lists {
        { "velocity",
          mod::VelocityDestinationAmounts::parameters,
          { &mod::VelocityDestinationAmounts::FilterCutoff, &mod::VelocityDestinationAmounts::Amp,
            &mod::VelocityDestinationAmounts::FilterEnvAmount, &mod::VelocityDestinationAmounts::Osc1Level,
            &mod::VelocityDestinationAmounts::Osc2Level, &mod::VelocityDestinationAmounts::NoiseLevel,
            &mod::VelocityDestinationAmounts::FilterResonance },
          { "VDAmFilterCutoff", "VDAAmp", "VDAFilterEnvAmount", "VDAOsc1Level", "VDAOsc2Level", "VDANoiseLevel",
            "VDAFilterResonance" } },
        { "release velocity",
          mod::ReleaseVelocityDestinationAmounts::parameters,
          { &mod::ReleaseVelocityDestinationAmounts::FilterCutoff, &mod::ReleaseVelocityDestinationAmounts::AmpEnvRelease,
            &mod::ReleaseVelocityDestinationAmounts::FilterEnvAmount, &mod::ReleaseVelocityDestinationAmounts::Osc1Level,
            &mod::ReleaseVelocityDestinationAmounts::Osc2Level, &mod::ReleaseVelocityDestinationAmounts::NoiseLevel,
            &mod::ReleaseVelocityDestinationAmounts::FilterResonance },
          { "RDAFilterCutoff", "RDAAmpEnvRelease", "RDAFilterEnvAmount", "RDAOsc1Level", "RDAOsc2Level", "RDANoiseLevel",
            "RDAFilterResonance" } },
        { "aftertouch",
          mod::AftertouchTimbreDestinationAmounts::parameters,
          { &mod::AftertouchTimbreDestinationAmounts::FilterCutoff, &mod::AftertouchTimbreDestinationAmounts::LfoAmount,
            &mod::AftertouchTimbreDestinationAmounts::PolyModFiltEnvAmount,
            &mod::AftertouchTimbreDestinationAmounts::PolyModOsc2Amount, &mod::AftertouchTimbreDestinationAmounts::LfoFrequency,
            &mod::AftertouchTimbreDestinationAmounts::SourceMix, &mod::AftertouchTimbreDestinationAmounts::Osc1PulseWidth,
            &mod::AftertouchTimbreDestinationAmounts::Osc2PulseWidth, &mod::AftertouchTimbreDestinationAmounts::FilterResonance },
          { "ADAFilterCutoff", "ADALfo", "ADAPolyModFiltEnv", "ADAPolyModOsc2", "ADALfoFreq", "ADASourceMix", "ADAOsc1PulseWidth",
            "ADAOsc2PulseWidth", "ADAFilterResonance" } },
        { "pressure",
          mod::PressureDestinationAmounts::parameters,
          { &mod::PressureDestinationAmounts::FilterCutoff, &mod::PressureDestinationAmounts::Amp,
            &mod::PressureDestinationAmounts::FilterEnvAmount, &mod::PressureDestinationAmounts::Osc1Level,
            &mod::PressureDestinationAmounts::Osc2Level, &mod::PressureDestinationAmounts::NoiseLevel,
            &mod::PressureDestinationAmounts::FilterResonance },
          { "PDAFilterCutoff", "PDAAmp", "PDAFilterEnvAmount", "PDAOsc1Level", "PDAOsc2Level", "PDANoiseLevel",
            "PDAFilterResonance" } },
    };

    for (const auto& l : lists)
    {
        SCOPED_TRACE (l.source);
        // A wrong size ends the whole test, not just this pass, so the lists after it go unchecked
        // until it is put right. Going on would compare entries that have shifted against each
        // other and bury the real cause.
        ASSERT_EQ (static_cast<size_t> (l.list.size()), l.stored.size());

        for (size_t position = 0; position < l.stored.size(); ++position)
        {
            // StringArray is indexed with int and the vectors with size_t, so the position is kept
            // in both types.
            const auto index = static_cast<int> (position);
            // The first comparison fixes the text at this position, and the second ties that text
            // to its named constant. At position 2 of velocity, both the list entry and
            // FilterEnvAmount must read "VDAFilterEnvAmount". Code that uses the constant and code
            // that uses the index therefore reach the same parameter.
            EXPECT_EQ (l.list[index], juce::String (l.stored[position])) << "position " << position;
            EXPECT_EQ (l.list[index], *l.constants[position]) << "position " << position;
        }

        // A destination value past the end names no parameter.
        EXPECT_TRUE (l.list[l.list.size()].isEmpty());
    }

    // Typed sizes, independent of the table above: adding an entry to a list and to its expected
    // copies still fails here. The numbers equal the destination counts of the choice lists for
    // velocity, release velocity and aftertouch, and have to grow along with them.
    EXPECT_EQ (mod::VelocityDestinationAmounts::parameters.size(), 7);
    EXPECT_EQ (mod::ReleaseVelocityDestinationAmounts::parameters.size(), 7);
    EXPECT_EQ (mod::AftertouchTimbreDestinationAmounts::parameters.size(), 9);
    EXPECT_EQ (mod::PressureDestinationAmounts::parameters.size(), 7);
    // Index 8 is the last of nine, so this also pins the end of the longest list, where the filter
    // resonance must stay behind any destination added before it.
    EXPECT_EQ (mod::AftertouchTimbreDestinationAmounts::parameters[8], "ADAFilterResonance");
}
