/*
 * Defines the parameter ID strings as shared inline constants, grouped by section, so that code
 * names a parameter by constant and not by literal. Constant names repeat across the namespaces
 * (Mode, Sync, Frequency), so they need their section's qualifier, while the stored parameter
 * strings differ. The modulation lists add an order to their IDs, which ties a stored destination
 * value to its amount parameter. The xmod constants are only endings, to be joined to the ID of
 * the parameter they modulate.
 */
#pragma once

#include <juce_core/juce_core.h>

/** The ID of every instrument parameter, one namespace per section.

    These strings are the identities of the parameters in patch files, the host state and controller
    mappings, so each one is kept exactly as stored, irregular spellings included. Per-layer sections
    hold base IDs; the parameter set adds the layer prefix. */
namespace torvane::parameter::ids
{
namespace global
{
    // Not the only ID ending in Volume: controls::Volume is stored as "LayerVolume", and
    // "PolyModVolume" is not a volume at all.
    inline const juce::String Volume { "MasterVolume" };
    // Shortened in storage, unlike "AmplifierRelease" and "FilterRelease", so the ID cannot be
    // derived from the constant's name.
    inline const juce::String Release { "GlobalRel" };
    inline const juce::String Hold { "GlobalHold" };
    inline const juce::String ModWheel { "ModWheel" };
    inline const juce::String PitchBend { "PitchBend" };
    inline const juce::String KeyboardSplitNote { "KeyboardSplitNote" };
    // Internal parameters: not stored with the patch's parameter values.
    inline const juce::String PreviousPreset { "PreviousPreset" };
    inline const juce::String NextPreset { "NextPreset" };
    inline const juce::String SelectedLayer { "SelectedLayer" };
} // namespace global

namespace layers
{
    // Starts with "Layer", while the two pan IDs below start with "Layers"; the stored spelling
    // decides.
    inline const juce::String Mode { "LayerMode" };
    // The layer letter is part of the ID itself, so each layer's pan has its own constant here
    // instead of sharing one base ID that takes a prefix.
    inline const juce::String PanA { "LayersPanA" };
    inline const juce::String PanB { "LayersPanB" };
} // namespace layers

namespace polymod
{
    // The stored ID predates the name: this is the filter-envelope amount.
    inline const juce::String FiltEnvAmount { "PolyModVolume" };
    inline const juce::String Osc2Amount { "PolyModOsc2Amount" };
    inline const juce::String Freq1 { "PolyModFreq1" };
    inline const juce::String PulseWidth1 { "PolyModPulseWidth1" };
    inline const juce::String Filter { "PolyModFilter" };
} // namespace polymod

namespace lfo
{
    inline const juce::String InitialAmount { "LfoInitialAmount" };
    inline const juce::String Frequency { "LfoFrequency" };
    inline const juce::String Sawtooth { "LfoSawtooth" };
    inline const juce::String Triangle { "LfoTriangle" };
    inline const juce::String Square { "LfoSquare" };
    // "LfoSh" is also the start of "LfoShRate", so a prefix test would match both; compare whole
    // IDs.
    inline const juce::String SampleAndHold { "LfoSh" };
    inline const juce::String SampleAndHoldRate { "LfoShRate" };
    inline const juce::String Sync { "LfoSync" };
} // namespace lfo

namespace wheelmod
{
    inline const juce::String SourceMix { "WheelModSourceMix" };
    inline const juce::String Freq1 { "WheelModFreq1" };
    // The oscillator 2 targets have no counterpart in polymod, so the two sections cannot be
    // walked in parallel.
    inline const juce::String Freq2 { "WheelModFreq2" };
    inline const juce::String PulseWidth1 { "WheelModPulseWidth1" };
    inline const juce::String PulseWidth2 { "WheelModPulseWidth2" };
    inline const juce::String Filter { "WheelModFilter" };
} // namespace wheelmod

namespace osc1
{
    inline const juce::String Frequency { "Osc1Freq" };
    inline const juce::String Sawtooth { "Osc1Sawtooth" };
    inline const juce::String Square { "Osc1Square" };
    inline const juce::String PulseWidth { "Osc1PulseWidth" };
    // Of the two oscillators only this one has a sync ID, and only oscillator 2 has fine,
    // triangle, low-frequency and keyboard-tracking IDs. Building an ID by swapping the oscillator
    // number can therefore give one that does not exist.
    inline const juce::String Sync { "Osc1Sync" };
} // namespace osc1

namespace osc2
{
    inline const juce::String Frequency { "Osc2Freq" };
    inline const juce::String Fine { "Osc2Fine" };
    inline const juce::String Sawtooth { "Osc2Sawtooth" };
    inline const juce::String Triangle { "Osc2Triangle" };
    inline const juce::String Square { "Osc2Square" };
    inline const juce::String PulseWidth { "Osc2PulseWidth" };
    inline const juce::String LowFrequency { "Osc2LowFreq" };
    inline const juce::String KeyboardTracking { "Osc2KeyboardTracking" };
} // namespace osc2

namespace mixer
{
    inline const juce::String Osc1Level { "MixerOsc1Level" };
    inline const juce::String Osc2Level { "MixerOsc2Level" };
    inline const juce::String NoiseLevel { "MixerNoiseLevel" };
} // namespace mixer

namespace filter
{
    inline const juce::String Rev { "FilterRev" };
    // Also the tail of amount IDs such as "RDAFilterCutoff", and distinct from "FilterFxCutoff" in
    // filterfx, so match the complete string.
    inline const juce::String Cutoff { "FilterCutoff" };
    inline const juce::String Resonance { "FilterResonance" };
    // The bare string is the filter's own parameter; the expression amounts for it put VDA, RDA or
    // PDA in front.
    inline const juce::String EnvelopeAmount { "FilterEnvAmount" };
    inline const juce::String Keyboard { "FilterKeyboard" };
    inline const juce::String Attack { "FilterAttack" };
    inline const juce::String Decay { "FilterDecay" };
    inline const juce::String Sustain { "FilterSustain" };
    inline const juce::String Release { "FilterRelease" };
    inline const juce::String QComp { "FilterQComp" };
} // namespace filter

/** Expression sources. Each source has a destination choice and one amount parameter per destination;
    its `parameters` list holds the amount IDs in the order of the destination choices, so the destination
    value is the position of its amount in the list. Each list is defined after the constants it copies. */
namespace modulation
{
    // Holds an index into the parameters list below, in step with
    // mappings::mod::VelocityDestinations: value 2 is Filter Envelope Amount and selects
    // "VDAFilterEnvAmount".
    inline const juce::String VelocityDestination { "VelocityDestination" };

    namespace VelocityDestinationAmounts
    {
        // The extra "m" is part of the stored ID; no sibling has it.
        inline const juce::String FilterCutoff { "VDAmFilterCutoff" };
        // The prefixes VDA, RDA, ADA and PDA keep the four sources apart, since they share
        // destinations such as the filter cutoff. Here the prefix meets Amp, hence the double A.
        inline const juce::String Amp { "VDAAmp" };
        inline const juce::String FilterEnvAmount { "VDAFilterEnvAmount" };
        inline const juce::String Osc1Level { "VDAOsc1Level" };
        inline const juce::String Osc2Level { "VDAOsc2Level" };
        inline const juce::String NoiseLevel { "VDANoiseLevel" };
        inline const juce::String FilterResonance { "VDAFilterResonance" };

        // The order is stored data: inserting or moving an entry would make existing patches pick
        // another amount. A new destination belongs at the end, both here and in the menu list,
        // and then in the pressure list too, which uses the same menu.
        inline const juce::StringArray parameters { FilterCutoff, Amp,        FilterEnvAmount, Osc1Level,
                                                    Osc2Level,    NoiseLevel, FilterResonance };
    } // namespace VelocityDestinationAmounts

    inline const juce::String ReleaseVelocityDestination { "ReleaseVelocityDestination" };

    namespace ReleaseVelocityDestinationAmounts
    {
        inline const juce::String FilterCutoff { "RDAFilterCutoff" };
        // Takes the second place, which Amp holds for velocity and pressure, so value 1 means a
        // different destination for release velocity.
        inline const juce::String AmpEnvRelease { "RDAAmpEnvRelease" };
        inline const juce::String FilterEnvAmount { "RDAFilterEnvAmount" };
        inline const juce::String Osc1Level { "RDAOsc1Level" };
        inline const juce::String Osc2Level { "RDAOsc2Level" };
        inline const juce::String NoiseLevel { "RDANoiseLevel" };
        inline const juce::String FilterResonance { "RDAFilterResonance" };

        inline const juce::StringArray parameters { FilterCutoff, AmpEnvRelease, FilterEnvAmount, Osc1Level,
                                                    Osc2Level,    NoiseLevel,    FilterResonance };
    } // namespace ReleaseVelocityDestinationAmounts

    // One destination value and one set of amounts serve aftertouch and timbre together, with nine
    // destinations where the other sources have seven.
    inline const juce::String AftertouchTimbreDestination { "AftertouchTimbreDestination" };

    namespace AftertouchTimbreDestinationAmounts
    {
        inline const juce::String FilterCutoff { "ADAFilterCutoff" };
        inline const juce::String LfoAmount { "ADALfo" };
        inline const juce::String PolyModFiltEnvAmount { "ADAPolyModFiltEnv" };
        inline const juce::String PolyModOsc2Amount { "ADAPolyModOsc2" };
        inline const juce::String LfoFrequency { "ADALfoFreq" };
        inline const juce::String SourceMix { "ADASourceMix" };
        inline const juce::String Osc1PulseWidth { "ADAOsc1PulseWidth" };
        inline const juce::String Osc2PulseWidth { "ADAOsc2PulseWidth" };
        inline const juce::String FilterResonance { "ADAFilterResonance" };

        // Values 0 to 8 follow AftertouchTimbreDestinations: 4 is LFO Frequency and selects
        // "ADALfoFreq". Filter Resonance is at 8 here but at 6 in the other lists, so an index
        // cannot be carried from one source to another.
        inline const juce::StringArray parameters { FilterCutoff,      LfoAmount,      PolyModFiltEnvAmount,
                                                    PolyModOsc2Amount, LfoFrequency,   SourceMix,
                                                    Osc1PulseWidth,    Osc2PulseWidth, FilterResonance };
    } // namespace AftertouchTimbreDestinationAmounts

    inline const juce::String PressureDestination { "PressureDestination" };
    // Rise and fall exist for pressure alone and are not destinations, so they stay out of the
    // parameters list below.
    inline const juce::String PressureRise { "PressureRise" };
    inline const juce::String PressureFall { "PressureFall" };

    namespace PressureDestinationAmounts
    {
        inline const juce::String FilterCutoff { "PDAFilterCutoff" };
        inline const juce::String Amp { "PDAAmp" };
        inline const juce::String FilterEnvAmount { "PDAFilterEnvAmount" };
        inline const juce::String Osc1Level { "PDAOsc1Level" };
        inline const juce::String Osc2Level { "PDAOsc2Level" };
        inline const juce::String NoiseLevel { "PDANoiseLevel" };
        inline const juce::String FilterResonance { "PDAFilterResonance" };

        // Same order as the velocity list, because both sources use
        // mappings::mod::VelocityDestinations; a change to one order has to be made in the other.
        // Value 6 selects "PDAFilterResonance".
        inline const juce::StringArray parameters { FilterCutoff, Amp,        FilterEnvAmount, Osc1Level,
                                                    Osc2Level,    NoiseLevel, FilterResonance };
    } // namespace PressureDestinationAmounts
} // namespace modulation

namespace amplifier
{
    inline const juce::String Attack { "AmplifierAttack" };
    inline const juce::String Decay { "AmplifierDecay" };
    inline const juce::String Sustain { "AmplifierSustain" };
    inline const juce::String Release { "AmplifierRelease" };
} // namespace amplifier

namespace voicing
{
    // The strings of this section start with "Controls", while those in the controls namespace
    // below do not, so a stored prefix is no guide to the namespace.
    inline const juce::String Vintage { "ControlsVintage" };
    inline const juce::String Glide { "ControlsGlide" };
    inline const juce::String PortaGliss { "ControlsPortaGliss" };
    inline const juce::String Polyphony { "ControlsPoly" };
    // Begins with "ControlsPoly", the complete ID of Polyphony, so telling the two apart needs a
    // whole-string comparison.
    inline const juce::String PolyMode { "ControlsPolyMode" };
    inline const juce::String Unison { "ControlsUnison" };
    inline const juce::String Detune { "ControlsDetune" };
} // namespace voicing

namespace controls
{
    inline const juce::String Volume { "LayerVolume" };
    inline const juce::String PitchBendLower { "PitchBendLower" };
    inline const juce::String PitchBendUpper { "PitchBendUpper" };
    inline const juce::String OctaveTranspose { "OctaveTranspose" };
    inline const juce::String PanMode { "PanMode" };
    inline const juce::String PanSpread { "PanSpread" };
} // namespace controls

namespace arp
{
    inline const juce::String Enable { "ArpEnable" };
    inline const juce::String Rate { "ArpRate" };
    inline const juce::String Octave { "ArpOctave" };
    inline const juce::String Swing { "ArpSwing" };
    inline const juce::String GateLength { "ArpGateLength" };
    inline const juce::String Mode { "ArpMode" };
    inline const juce::String Pattern { "ArpPattern" };
    inline const juce::String Chance { "ArpChance" };
} // namespace arp

namespace chords
{
    inline const juce::String Enable { "ChordsEnable" };
    inline const juce::String Mode { "ChordsMode" };
    inline const juce::String Strum { "ChordsStrum" };
    inline const juce::String Position { "ChordsPosition" };
} // namespace chords

/** Effect slots. Slot1 and Slot2 (the effect type of each assignable slot) are internal parameters; the
    enable switches turn one effect position on for layer A or layer B. */
namespace fx
{
    // Holds an index into mappings::fx::Types: 0 is None and 2 is Phaser. The effect settings
    // further down carry no slot number, so an effect's IDs are the same whichever slot holds it.
    inline const juce::String Slot1 { "FxSlot1" };
    // The layer letter closes the ID, as in "LayersPanA", so layers A and B have separate
    // constants.
    inline const juce::String Slot1EnableA { "FxSlot1EnableA" };
    inline const juce::String Slot1EnableB { "FxSlot1EnableB" };
    inline const juce::String Slot2 { "FxSlot2" };
    inline const juce::String Slot2EnableA { "FxSlot2EnableA" };
    inline const juce::String Slot2EnableB { "FxSlot2EnableB" };
    // Delay and reverb have fixed slots, so they have enable switches but no effect type
    // parameter.
    inline const juce::String DelayEnableA { "FxDelayEnableA" };
    inline const juce::String DelayEnableB { "FxDelayEnableB" };
    inline const juce::String ReverbEnableA { "FxReverbEnableA" };
    inline const juce::String ReverbEnableB { "FxReverbEnableB" };
} // namespace fx

namespace chorus
{
    // Stored as "Dpth", as in "DelayModDpth" and "ReverbModDpth", while the phaser and the tremolo
    // store "Depth" in full.
    inline const juce::String Depth { "ChorusDpth" };
    inline const juce::String Mode { "ChorusMode" };
    inline const juce::String Rate { "ChorusRate" };
    inline const juce::String Mix { "ChorusMix" };
} // namespace chorus

namespace phaser
{
    inline const juce::String Depth { "PhaserDepth" };
    inline const juce::String Rate { "PhaserRate" };
    inline const juce::String Poles { "PhaserPoles" };
    inline const juce::String Sync { "PhaserSync" };
    inline const juce::String Centre { "PhaserCentre" };
    inline const juce::String Res { "PhaserRes" };
    inline const juce::String Mix { "PhaserMix" };
} // namespace phaser

namespace filterfx
{
    // The "Fx" in the prefix separates this effect from the filter section, which stores
    // "FilterCutoff" and "FilterResonance".
    inline const juce::String Cutoff { "FilterFxCutoff" };
    inline const juce::String Mode { "FilterFxMode" };
    inline const juce::String Resonance { "FilterFxResonance" };
    inline const juce::String KeyTrack { "FilterFxKeyTrack" };
} // namespace filterfx

namespace distortion
{
    inline const juce::String Drive { "DistDrive" };
    inline const juce::String Type { "DistType" };
    inline const juce::String Tone { "DistTone" };
    inline const juce::String Mix { "DistMix" };
} // namespace distortion

namespace compressor
{
    inline const juce::String Attack { "CompressorAttack" };
    inline const juce::String Release { "CompressorRelease" };
    inline const juce::String Ratio { "CompressorRatio" };
    inline const juce::String Threshold { "CompressorThreshold" };
    inline const juce::String Gain { "CompressorGain" };
    inline const juce::String Mix { "CompressorMix" };
} // namespace compressor

namespace tremolo
{
    inline const juce::String Depth { "TremoloDepth" };
    inline const juce::String Waveform { "TremoloWaveform" };
    inline const juce::String Sync { "TremoloSync" };
    inline const juce::String Rate { "TremoloRate" };
    inline const juce::String Phase { "TremoloPhase" };
} // namespace tremolo

namespace delay
{
    inline const juce::String TimeLeft { "DelayTimeL" };
    inline const juce::String TimeRight { "DelayTimeR" };
    inline const juce::String ModFrequency { "DelayModFreq" };
    inline const juce::String ModDepth { "DelayModDpth" };
    // Abbreviated in storage, like Feedback ("DelayFb") and Crossfeed ("DelayXfeed"), so use the
    // constants and do not build these IDs from words.
    inline const juce::String HighPassFilter { "DelayHp" };
    inline const juce::String Feedback { "DelayFb" };
    inline const juce::String Level { "DelayLevel" };
    inline const juce::String Sync { "DelaySync" };
    inline const juce::String Crossfeed { "DelayXfeed" };
    inline const juce::String Link { "DelayLink" };
} // namespace delay

namespace reverb
{
    // The string has a lower-case d although the constant has a capital one, and juce::String
    // compares case-sensitively.
    inline const juce::String PreDelay { "ReverbPredelay" };
    inline const juce::String Size { "ReverbSize" };
    inline const juce::String ModFrequency { "ReverbModFreq" };
    inline const juce::String ModDepth { "ReverbModDpth" };
    inline const juce::String Decay { "ReverbDecay" };
    inline const juce::String Filter { "ReverbFilter" };
    inline const juce::String Level { "ReverbLevel" };
} // namespace reverb

/** X-Mod inlet suffixes, not parameters by themselves: a sub-parameter's ID is the modulated parameter's
    ID, the infix "Xlfo" or "Xadsr" and one of these, listed in inlet order. */
namespace xmod
{
    namespace xlfo
    {
        // An ID is joined from three parts: "FilterCutoff", "Xlfo" and "Amnt" give
        // "FilterCutoffXlfoAmnt". The constants stand in inlet order, so one added between others
        // would break the match with the inlets.
        inline const juce::String Retrigger { "Rtrg" };
        inline const juce::String Sync { "Sync" };
        inline const juce::String Amount { "Amnt" };
        inline const juce::String Rate { "Rate" };
        inline const juce::String Shape { "Shp" };
        inline const juce::String Intro { "Int" };
        inline const juce::String SampleAndHold { "Sh" };
        inline const juce::String Noise { "Noi" };
        inline const juce::String Phase { "Phs" };
        // Starts with "Phs", the whole ending of Phase, so an ending has to be compared in full.
        inline const juce::String PhaseLock { "PhsLck" };
    } // namespace xlfo

    namespace xadsr
    {
        inline const juce::String Loop { "Loop" };
        // "Sync" and "Amnt" also occur in xlfo; the infix keeps the joined IDs apart, as in
        // "FilterCutoffXlfoSync" and "FilterCutoffXadsrSync".
        inline const juce::String Sync { "Sync" };
        inline const juce::String Amount { "Amnt" };
        inline const juce::String Velocity { "Vel" };
        inline const juce::String Delay { "Del" };
        inline const juce::String Attack { "Att" };
        // Each curve directly follows its stage in inlet order. Attack, decay and release have
        // one; delay and sustain do not.
        inline const juce::String AttackCurve { "AttCrv" };
        inline const juce::String Decay { "Dec" };
        inline const juce::String DecayCurve { "DecCrv" };
        inline const juce::String Sustain { "Sus" };
        inline const juce::String Release { "Rel" };
        inline const juce::String ReleaseCurve { "RelCrv" };
    } // namespace xadsr
} // namespace xmod
} // namespace torvane::parameter::ids
