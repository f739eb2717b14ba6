// Pads, brass, strings and choirs added to the original set.

#include "FactoryHelpers.h"

namespace torvane::factory
{
// Builds the pad, brass, string and choir presets, with a few keys, plucks and percussion among
// them, as a fresh list on each call. An entry gives a name, a category, two comma-ended tag
// strings, a description and one flat settings list. That list starts with the voice settings, and
// the effect helpers append theirs with operator+, so order matters: a later value of the same ID
// wins. Presets that respond to velocity pass their list through withTouch, which derives layer
// volume and cutoff from what it finds there. No state is shared between entries.
std::vector<Sound> ensembleSounds()
{
    // withTouch reads LayerVolume and FilterCutoff from its argument, so set both inside the call;
    // otherwise it falls back to defaults. Harpsichord, with volume 1, cutoff 0.9 and touch 0.5,
    // 0.25, ends with layer volume 0.5, velocity amount 0.5 and cutoff 0.9 - 0.25 * 100/127, about
    // 0.703. glue takes the second effect slot, so a sound using it cannot also keep a chorus in
    // slot2. Talking Formant's centres and amounts span the static vowels: 0.565 plus or minus
    // 0.045 gives 0.61 and 0.52, the layer A cutoffs of Vocal Aah and Dark Ooh Choir, so retune
    // them together.
    return {
        //== Pads ==========================================================================================
        // Pulse-width motion from two X-Mod LFOs at unrelated rates, so the pad never repeats itself.
        { "Evolving Motion Pad", "Pad", "Analog,Evolving,Wide,", "Warm,Moving,",
          "Two pulse layers whose widths and cutoffs drift on X-Mod LFOs of unrelated periods: a pad that keeps changing.",
          Settings { { "MasterVolume", 0.588 },
                     { "LayerMode", stack },
                     { "ControlsPoly", 8 },
                     { "Osc1Sawtooth", 0 },
                     { "Osc1Square", 1 },
                     { "Osc2Square", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Fine", 0.08 },
                     { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.64 },
                     { "FilterResonance", 0.2 },
                     { "FilterKeyboard", 0.5 },
                     { "AmplifierAttack", 0.47 },
                     { "AmplifierRelease", 0.66 },
                     { "L1Osc1PulseWidthXlfoAmnt", 0.35 },
                     { "L1Osc1PulseWidthXlfoRate", 0.62 },
                     { "L2Osc2PulseWidthXlfoAmnt", 0.35 },
                     { "L2Osc2PulseWidthXlfoRate", 0.68 },
                     { "L1FilterCutoffXlfoAmnt", 0.08 },
                     { "L1FilterCutoffXlfoRate", 0.72 },
                     { "L2FilterRev", rev3 },
                     { "L2Osc1Freq", semitones (12) },
                     { "LayersPanA", -0.4 },
                     { "LayersPanB", 0.4 },
                     { "LayerVolume", 0.6 } }
              + slot1 (chorus, On::both) + chorusSettings (0.4, 0.3) + reverb (On::both, 0.8, 0.7, 0.35) },
        // Open: the filter wide, an octave of sawtooths and a shimmering delay.
        { "Open Poly Pad", "Pad", "Modern,Wide,", "Warm,Airy,",
          "Open sawtooths an octave apart with a shimmering chorus: a pad that cuts through a mix.",
          Settings { { "MasterVolume", 0.682 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 10 },
                     { "Osc2Sawtooth", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Freq", semitones (12) },
                     { "Osc2Fine", 0.06 },
                     { "MixerNoiseLevel", 0.1 },
                     { "FilterCutoff", 0.86 },
                     { "FilterKeyboard", 0.3 },
                     { "AmplifierAttack", 0.47 },
                     { "AmplifierRelease", 0.64 },
                     { "LayerVolume", 0.5 } }
              + slot1 (chorus, On::a) + chorusSettings (0.6, 0.4, 2) + syncedDelay (On::a, 0.75, 0.5, 0.3, 0.15)
              + reverb (On::a, 0.7, 0.6, 0.3) },
        // Dark and soft: three-pole filter low, slow attack, only the body of the sawtooths.
        { "Velvet Pad", "Pad", "Analog,Soft,", "Dark,Soft,",
          "A dark, soft pad on the three-pole filter with a slow swell; sits far behind a vocal.",
          Settings { { "MasterVolume", 0.716 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 10 },
                     { "FilterRev", rev3 },
                     { "Osc2Sawtooth", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Fine", 0.1 },
                     { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.55 },
                     { "FilterKeyboard", 0.5 },
                     { "AmplifierAttack", 0.47 },
                     { "AmplifierRelease", 0.68 },
                     { "ControlsVintage", 0.3 },
                     { "LayerVolume", 0.804 } }
              + slot1 (chorus, On::a) + chorusSettings (0.5, 0.4, 3) + reverb (On::a, 0.85, 0.75, 0.35) },
        // A harpsichord: narrow pulse plus the octave stop, plucked, no sustain.
        { "Harpsichord", "Keys", "Plucked,Baroque,", "Bright,Nasal,",
          "A narrow pulse and a sawtooth an octave up, plucked with no sustain: continuo and baroque lines; harder playing speaks brighter.",
          withTouch (Settings { { "MasterVolume", 0.91 },  { "LayerMode", layerA },       { "ControlsPoly", 10 },
                                { "Osc1Sawtooth", 0 },     { "Osc1Square", 1 },           { "Osc1PulseWidth", 0.15 },
                                { "Osc2Sawtooth", 1 },     { "Osc2KeyboardTracking", 1 }, { "Osc2Freq", semitones (12) },
                                { "MixerOsc1Level", 0.7 }, { "MixerOsc2Level", 0.45 },    { "MixerNoiseLevel", 0 },
                                { "FilterCutoff", 0.9 },   { "FilterKeyboard", 0.6 },     { "FilterEnvAmount", 0.2 },
                                { "FilterDecay", 0.5 },    { "FilterSustain", 0.3 },      { "AmplifierDecay", 0.66 },
                                { "AmplifierSustain", 0 }, { "AmplifierRelease", 0.45 },  { "LayerVolume", 1 } }
                         + reverb (On::a, 0.35, 0.3, 0.12) + glue (On::a, -20, 0),
                     0.5, 0.25) },
        // Noise-fed, barely-open filter with slow random drift on cutoff: a dark bed for film scenes.
        { "Midnight Pad", "Pad", "Cinematic,Dark,", "Dark,Hollow,",
          "Squares an octave apart behind a barely open filter that wanders at random: a dark bed for tension.",
          Settings { { "MasterVolume", 0.794 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 10 },
                     { "Osc1Sawtooth", 0 },
                     { "Osc1Square", 1 },
                     { "Osc2Square", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Freq", semitones (-12) },
                     { "Osc2Fine", 0.06 },
                     { "MixerNoiseLevel", 0.15 },
                     { "FilterCutoff", 0.54 },
                     { "FilterResonance", 0.3 },
                     { "FilterKeyboard", 0.5 },
                     { "FilterCutoffXlfoAmnt", 0.06 },
                     { "FilterCutoffXlfoShp", xRandom },
                     { "FilterCutoffXlfoRate", 0.66 },
                     { "AmplifierAttack", 0.47 },
                     { "AmplifierRelease", 0.7 },
                     { "LayerVolume", 0.956 } }
              + reverb (On::a, 0.9, 0.8, 0.4) + Settings { { "ReverbFilter", -0.5 } } + glue (On::a, -22, 2) },

        //== Brass =========================================================================================
        // A slow filter attack longer than the amplifier's: the brass swells into the note.
        { "Brass Swell", "Brass", "Analog,Cinematic,", "Dark,Swelling,",
          "Sawtooth brass whose filter opens slowly after the note starts: swells for film cues.",
          Settings { { "MasterVolume", 0.561 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 10 },
                     { "Osc2Sawtooth", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Fine", 0.08 },
                     { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.55 },
                     { "FilterEnvAmount", 0.4 },
                     { "FilterAttack", 0.64 },
                     { "FilterDecay", 0.66 },
                     { "FilterSustain", 0.7 },
                     { "FilterKeyboard", 0.5 },
                     { "AmplifierAttack", 0.47 },
                     { "AmplifierRelease", 0.55 },
                     { "LayerVolume", 0.7 } }
              + reverb (On::a, 0.6, 0.55, 0.25) },
        // A solo trumpet: mono, a fast blat from the filter envelope and a vibrato that arrives late.
        { "Trumpet Lead", "Brass", "Solo,Mono,", "Warm,Brassy,",
          "A solo brass voice: quick blat at the start, a delayed vibrato and a short glide between legato notes.",
          withTouch (Settings { { "MasterVolume", 0.757 },    { "LayerMode", layerA },       { "ControlsPolyMode", legato },
                                { "ControlsGlide", 0.45 },    { "Osc2Sawtooth", 1 },         { "Osc2KeyboardTracking", 1 },
                                { "Osc2Fine", 0.03 },         { "MixerNoiseLevel", 0.05 },   { "FilterCutoff", 0.62 },
                                { "FilterEnvAmount", 0.4 },   { "FilterAttack", 0.42 },      { "FilterDecay", 0.55 },
                                { "FilterSustain", 0.55 },    { "FilterKeyboard", 0.6 },     { "AmplifierAttack", 0.4 },
                                { "AmplifierRelease", 0.45 }, { "Osc1FreqXlfoAmnt", 0.003 }, { "Osc1FreqXlfoRate", 0.33 },
                                { "Osc1FreqXlfoInt", 0.6 },   { "Osc2FreqXlfoAmnt", 0.003 }, { "Osc2FreqXlfoRate", 0.33 },
                                { "Osc2FreqXlfoInt", 0.6 },   { "LayerVolume", 0.8 } }
                         + reverb (On::a, 0.5, 0.45, 0.2),
                     0.4, 0.15) },
        // A kalimba: the marimba's recipe with a longer ring and a softer click.
        { "Kalimba", "Pluck", "Mallet,Plucked,", "Dark,Woody,",
          "Thumb-piano tines: a soft triangle with a brief metallic click two octaves up and a medium decay; harder playing rings brighter.",
          withTouch (Settings { { "MasterVolume", 1 },
                                { "LayerMode", layerA },
                                { "ControlsPoly", 10 },
                                { "Osc1Sawtooth", 0 },
                                { "Osc1Square", 1 },
                                { "Osc1PulseWidth", 0.3 },
                                { "Osc1Freq", semitones (24) },
                                { "Osc2Triangle", 1 },
                                { "Osc2KeyboardTracking", 1 },
                                { "MixerOsc1Level", 0 },
                                { "MixerOsc1LevelXadsrAmnt", 0.35 },
                                { "MixerOsc1LevelXadsrDec", 0.4 },
                                { "MixerOsc1LevelXadsrSus", 0 },
                                { "MixerOsc2Level", 1.0 },
                                { "MixerNoiseLevel", 0 },
                                { "FilterCutoff", 0.64 },
                                { "FilterKeyboard", 0.8 },
                                { "AmplifierDecay", 0.64 },
                                { "AmplifierSustain", 0 },
                                { "AmplifierRelease", 0.6 },
                                { "LayerVolume", 1 } }
                         + reverb (On::a, 0.4, 0.4, 0.18) + glue (On::a, -20, 0),
                     0.7, 0.2) },
        // Muted: the three-pole filter almost closed with a short, soft envelope.
        { "Muted Brass", "Brass", "Analog,Mellow,", "Warm,Muted,",
          "Muted brass: a dark three-pole filter with a short bump at each note, for soft backing figures.",
          withTouch (Settings { { "MasterVolume", 1 },
                                { "LayerMode", layerA },
                                { "ControlsPoly", 10 },
                                { "FilterRev", rev3 },
                                { "Osc2Sawtooth", 1 },
                                { "Osc2KeyboardTracking", 1 },
                                { "Osc2Fine", 0.05 },
                                { "MixerNoiseLevel", 0 },
                                { "FilterCutoff", 0.52 },
                                { "FilterResonance", 0.2 },
                                { "FilterEnvAmount", 0.25 },
                                { "FilterDecay", 0.56 },
                                { "FilterSustain", 0.3 },
                                { "FilterKeyboard", 0.6 },
                                { "AmplifierAttack", 0.42 },
                                { "AmplifierRelease", 0.48 },
                                { "LayerVolume", 0.908 } }
                         + reverb (On::a, 0.45, 0.4, 0.18) + glue (On::a, -20, 1),
                     0.4, 0.1) },

        //== Strings =======================================================================================
        // Pizzicato: no sustain, a short bright pluck, a hall around it.
        { "Pizzicato Strings", "Strings", "Orchestral,Plucked,", "Dark,Short,",
          "Plucked section strings: short decays of detuned sawtooths in a hall.",
          withTouch (Settings { { "MasterVolume", 0.832 },
                                { "LayerMode", layerA },
                                { "ControlsPoly", 10 },
                                { "Osc2Sawtooth", 1 },
                                { "Osc2KeyboardTracking", 1 },
                                { "Osc2Fine", 0.08 },
                                { "MixerNoiseLevel", 0 },
                                { "FilterCutoff", 0.6 },
                                { "FilterEnvAmount", 0.3 },
                                { "FilterDecay", 0.5 },
                                { "FilterSustain", 0 },
                                { "FilterKeyboard", 0.5 },
                                { "AmplifierDecay", 0.6 },
                                { "AmplifierSustain", 0 },
                                { "AmplifierRelease", 0.5 },
                                { "LayerVolume", 1 } }
                         + reverb (On::a, 0.7, 0.55, 0.3) + glue (On::a, -26, 8),
                     0.85, 0.2) },
        // Solo cello: legato mono with a delayed vibrato and a bow noise that follows pressure.
        { "Cello Legato", "Strings", "Solo,Mono,", "Warm,Expressive,",
          "A solo low string: legato slides, a bowed attack, vibrato that blooms as the note holds.",
          withTouch (Settings { { "MasterVolume", 0.944 },     { "LayerMode", layerA },      { "ControlsPolyMode", legato },
                                { "ControlsGlide", 0.48 },     { "OctaveTranspose", -1 },    { "Osc2Sawtooth", 1 },
                                { "Osc2KeyboardTracking", 1 }, { "Osc2Fine", 0.04 },         { "MixerNoiseLevel", 0.08 },
                                { "FilterCutoff", 0.6 },       { "FilterResonance", 0.2 },   { "FilterKeyboard", 0.6 },
                                { "FilterEnvAmount", 0.15 },   { "FilterAttack", 0.5 },      { "FilterSustain", 0.6 },
                                { "AmplifierAttack", 0.5 },    { "AmplifierRelease", 0.52 }, { "Osc1FreqXlfoAmnt", 0.003 },
                                { "Osc1FreqXlfoRate", 0.34 },  { "Osc1FreqXlfoInt", 0.62 },  { "Osc2FreqXlfoAmnt", 0.003 },
                                { "Osc2FreqXlfoRate", 0.34 },  { "Osc2FreqXlfoInt", 0.62 },  { "PDAFilterCutoff", 0.2 },
                                { "LayerVolume", 1 } }
                         + reverb (On::a, 0.6, 0.5, 0.22) + glue (On::a, -18, 3),
                     0.3, 0.1) },
        // A steel pan: the partials an octave and a fifth up, struck and band-limited.
        { "Steel Drum", "Percussion", "Mallet,Caribbean,", "Warm,Metallic,",
          "A steel pan: a triangle with a square an octave and a fifth above, band-passed, with a bright ping at the stroke.",
          withTouch (Settings { { "MasterVolume", 1 },          { "LayerMode", layerA },      { "ControlsPoly", 8 },
                                { "Osc1Sawtooth", 0 },          { "Osc1Square", 1 },          { "Osc1PulseWidth", 0.4 },
                                { "Osc1Freq", semitones (19) }, { "Osc2Triangle", 1 },        { "Osc2KeyboardTracking", 1 },
                                { "MixerOsc1Level", 0.3 },      { "MixerOsc2Level", 1.0 },    { "MixerNoiseLevel", 0 },
                                { "FilterCutoff", 0.74 },       { "FilterKeyboard", 0.8 },    { "FilterEnvAmount", 0.3 },
                                { "FilterDecay", 0.45 },        { "FilterSustain", 0 },       { "AmplifierDecay", 0.62 },
                                { "AmplifierSustain", 0 },      { "AmplifierRelease", 0.55 }, { "LayerVolume", 1 } }
                         + reverb (On::a, 0.45, 0.4, 0.15) + glue (On::a, -20, 0),
                     0.75, 0.15) },
        // Tremolo strings: the tremolo effect fast and deep, as the section's bowing.
        { "Tremolo Strings", "Strings", "Orchestral,Cinematic,", "Warm,Tense,",
          "Fast bowed tremolo from the tremolo effect on a string section: tension under a scene.",
          Settings { { "MasterVolume", 0.749 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 8 },
                     { "Osc2Sawtooth", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Fine", 0.07 },
                     { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.76 },
                     { "FilterKeyboard", 0.5 },
                     { "AmplifierAttack", 0.44 },
                     { "AmplifierRelease", 0.6 },
                     { "LayerVolume", 0.7 } }
              + slot1 (tremolo, On::a) + Settings { { "TremoloDepth", 0.6 }, { "TremoloRate", 0.82 }, { "TremoloWaveform", 1 } }
              + reverb (On::a, 0.7, 0.6, 0.3) },

        //== Choirs and formants ===========================================================================
        // A vowel is two fixed resonances that do not follow the key. Each layer sounds one "aah" formant:
        // layer A's resonant low-pass peaks near 750 Hz; layer B's near 1.2 kHz, with the high-pass filter
        // effect on B alone taking away what lies under it, so a dip stays between the two peaks.
        { "Vocal Aah", "Choir", "Vocal,Ensemble,", "Warm,Breathy,",
          "An \"aah\" choir: bright pulses and breath noise through two vowel formants (about 750 Hz and 1.2 kHz), one "
          "per layer, with a soft attack.",
          Settings { { "MasterVolume", 0.83 },
                     { "LayerMode", stack },
                     { "ControlsPoly", 8 },
                     { "FilterRev", rev3 },
                     { "Osc1Sawtooth", 0 },
                     { "Osc1Square", 1 },
                     { "Osc1PulseWidth", 0.3 },
                     { "Osc2Sawtooth", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Fine", 0.1 },
                     { "MixerNoiseLevel", 0.2 },
                     { "FilterResonance", 0.6 },
                     { "FilterKeyboard", 0 },
                     { "L1FilterCutoff", 0.61 },
                     { "L2FilterCutoff", 0.675 },
                     { "AmplifierAttack", 0.47 },
                     { "AmplifierRelease", 0.62 },
                     { "ControlsVintage", 0.2 },
                     { "LayerVolume", 0.8 } }
              + slot1 (filterFx, On::b)
              + Settings { { "FilterFxMode", highPass }, { "FilterFxCutoff", 0.41 }, { "FilterFxResonance", 0.35 } }
              + slot2 (chorus, On::both) + chorusSettings (0.6, 0.4, 3) + reverb (On::both, 0.8, 0.7, 0.35) },
        // "Ooh" the same way: layer A's formant near 390 Hz, layer B's near 800 Hz over the high-pass at 600 Hz;
        // a soft pulse and a triangle under a little noise, in a large hall.
        { "Dark Ooh Choir", "Choir", "Vocal,Cinematic,", "Dark,Round,",
          "An \"ooh\" choir: a soft pulse, triangles and a little noise through two vowel formants (about 390 and 800 "
          "Hz), one per layer, in a large hall.",
          Settings { { "MasterVolume", 0.45 },
                     { "LayerMode", stack },
                     { "ControlsPoly", 10 },
                     { "FilterRev", rev3 },
                     { "Osc1Sawtooth", 0 },
                     { "Osc1Square", 1 },
                     { "Osc1PulseWidth", 0.4 },
                     { "Osc2Triangle", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Fine", 0.08 },
                     { "MixerOsc1Level", 0.5 },
                     { "MixerNoiseLevel", 0.12 },
                     { "FilterResonance", 0.6 },
                     { "FilterKeyboard", 0 },
                     { "L1FilterCutoff", 0.52 },
                     { "L2FilterCutoff", 0.625 },
                     { "AmplifierAttack", 0.43 },
                     { "AmplifierRelease", 0.66 },
                     { "LayerVolume", 0.9 } }
              + slot1 (filterFx, On::b)
              + Settings { { "FilterFxMode", highPass }, { "FilterFxCutoff", 0.3 }, { "FilterFxResonance", 0.5 } }
              + reverb (On::both, 0.9, 0.8, 0.4) },
        // Both formants move: the two layer cutoffs and the high-pass under layer B ride X-Mod LFOs of one
        // period (3.2 s), triangles retriggered by every note and phase-locked across the voices, so the whole
        // chord opens from "ah" (about 700 Hz and 1.2 kHz) down to "oo" (about 390 and 800 Hz) and back.
        { "Talking Formant", "Choir", "Vocal,Evolving,", "Warm,Talking,",
          "A sawtooth whose two vowel formants glide from \"ah\" to \"oo\" and back every 3.2 s, restarting with "
          "each note: a synth that talks.",
          Settings { { "MasterVolume", 0.815 },
                     { "LayerMode", stack },
                     { "ControlsPoly", 8 },
                     { "FilterRev", rev3 },
                     { "Osc2Sawtooth", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Fine", 0.05 },
                     { "MixerNoiseLevel", 0 },
                     { "FilterResonance", 0.6 },
                     { "FilterKeyboard", 0 },
                     { "L1FilterCutoff", 0.565 },
                     { "L2FilterCutoff", 0.6475 },
                     { "L1FilterCutoffXlfoAmnt", 0.045 },
                     { "L2FilterCutoffXlfoAmnt", 0.0275 },
                     { "FilterCutoffXlfoShp", xTriangle },
                     { "FilterCutoffXlfoRate", 0.62 },
                     { "FilterCutoffXlfoRtrg", 1 },
                     { "FilterCutoffXlfoPhsLck", 1 },
                     { "AmplifierAttack", 0.38 },
                     { "AmplifierRelease", 0.6 },
                     { "LayerVolume", 0.8 } }
              + slot1 (filterFx, On::b)
              + Settings { { "FilterFxMode", highPass },
                           { "FilterFxCutoff", 0.355 },
                           { "FilterFxResonance", 0.35 },
                           { "FilterFxCutoffXlfoAmnt", 0.055 },
                           { "FilterFxCutoffXlfoRate", 0.62 },
                           { "FilterFxCutoffXlfoShp", xTriangle },
                           { "FilterFxCutoffXlfoRtrg", 1 } }
              + reverb (On::both, 0.6, 0.5, 0.25) },
        // An "oh" the same way as Vocal Aah, its formants lower and closer (about 520 and 900 Hz); a triangle an
        // octave up in each voice sings above it, the voices swell in and a long reverb makes the space.
        { "Cathedral Choir", "Choir", "Vocal,Layered,", "Warm,Spacious,",
          "An \"oh\" choir with voices an octave above it, swelling in: two vowel formants (about 520 and 900 Hz), one "
          "per layer, widened by the chorus in a long reverb: a sacred space.",
          Settings { { "MasterVolume", 0.83 },
                     { "LayerMode", stack },
                     { "ControlsPoly", 8 },
                     { "FilterRev", rev3 },
                     { "Osc2Triangle", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Freq", semitones (12) },
                     { "Osc2Fine", 0.07 },
                     { "MixerNoiseLevel", 0.1 },
                     { "FilterResonance", 0.6 },
                     { "FilterKeyboard", 0 },
                     { "L1FilterCutoff", 0.555 },
                     { "L2FilterCutoff", 0.64 },
                     { "AmplifierAttack", 0.53 },
                     { "AmplifierRelease", 0.68 },
                     { "LayerVolume", 0.5 } }
              + slot1 (filterFx, On::b)
              + Settings { { "FilterFxMode", highPass }, { "FilterFxCutoff", 0.38 }, { "FilterFxResonance", 1 } }
              + slot2 (chorus, On::both) + chorusSettings (0.5, 0.35, 3) + reverb (On::both, 0.95, 0.85, 0.45)
              + Settings { { "ReverbPredelay", 0.04 } } },
        // Mostly breath: noise through the "ah" of Vocal Aah (each layer one formant) over a faint triangle, so
        // the whisper keeps its vowel. Resonant noise peaks high for its loudness, so the level comes from a
        // long release (the tails) more than from the master, keeping sixteen held voices under -1 dBFS.
        { "Whisper Choir", "Choir", "Vocal,Airy,", "Warm,Breathy,",
          "Breath noise through two vowel formants (about 750 Hz and 1.2 kHz), one per layer, over a faint pitched "
          "core: voices whispering \"ah\".",
          Settings { { "MasterVolume", 0.966 },
                     { "LayerMode", stack },
                     { "ControlsPoly", 8 },
                     { "FilterRev", rev3 },
                     { "Osc1Sawtooth", 0 },
                     { "Osc2Triangle", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "MixerOsc1Level", 0 },
                     { "MixerOsc2Level", 0.5 },
                     { "MixerNoiseLevel", 0.7 },
                     { "FilterResonance", 0.6 },
                     { "FilterKeyboard", 0 },
                     { "L1FilterCutoff", 0.61 },
                     { "L2FilterCutoff", 0.675 },
                     { "AmplifierAttack", 0.56 },
                     { "AmplifierRelease", 0.7 },
                     { "LayerVolume", 0.8 } }
              + slot1 (filterFx, On::b)
              + Settings { { "FilterFxMode", highPass }, { "FilterFxCutoff", 0.41 }, { "FilterFxResonance", 0.35 } }
              + slot2 (chorus, On::both) + chorusSettings (0.6, 0.4, 3) + reverb (On::both, 0.8, 0.7, 0.35) },
    };
}
} // namespace torvane::factory
