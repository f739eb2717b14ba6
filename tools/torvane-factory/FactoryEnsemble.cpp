// Pads, brass, strings and choirs added to the original set.

#include "FactoryHelpers.h"

namespace torvane::factory
{
std::vector<Sound> ensembleSounds()
{
    return {
        //== Pads ==========================================================================================
        // Pulse-width motion from two X-Mod LFOs at unrelated rates, so the pad never repeats itself.
        { "Evolving Motion Pad", "Pad", "Analog,Evolving,Wide,", "Warm,Moving,",
          "Two pulse layers whose widths and cutoffs drift on X-Mod LFOs of unrelated periods: a pad that keeps changing.",
          Settings { { "MasterVolume", 0.766 },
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
                     { "AmplifierAttack", 0.62 },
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
          Settings { { "MasterVolume", 0.714 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 10 },
                     { "Osc2Sawtooth", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Freq", semitones (12) },
                     { "Osc2Fine", 0.06 },
                     { "MixerNoiseLevel", 0.1 },
                     { "FilterCutoff", 0.86 },
                     { "FilterKeyboard", 0.3 },
                     { "AmplifierAttack", 0.55 },
                     { "AmplifierRelease", 0.64 },
                     { "LayerVolume", 0.5 } }
              + slot1 (chorus, On::a) + chorusSettings (0.6, 0.4, 2) + syncedDelay (On::a, 0.75, 0.5, 0.3, 0.15)
              + reverb (On::a, 0.7, 0.6, 0.3) },
        // Dark and soft: three-pole filter low, slow attack, only the body of the sawtooths.
        { "Velvet Pad", "Pad", "Analog,Soft,", "Dark,Soft,",
          "A dark, soft pad on the three-pole filter with a slow swell; sits far behind a vocal.",
          Settings { { "MasterVolume", 0.989 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 10 },
                     { "FilterRev", rev3 },
                     { "Osc2Sawtooth", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Fine", 0.1 },
                     { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.55 },
                     { "FilterKeyboard", 0.5 },
                     { "AmplifierAttack", 0.62 },
                     { "AmplifierRelease", 0.68 },
                     { "ControlsVintage", 0.3 },
                     { "LayerVolume", 0.804 } }
              + slot1 (chorus, On::a) + chorusSettings (0.5, 0.4, 3) + reverb (On::a, 0.85, 0.75, 0.35) },
        // The phaser sweeping slowly through a bright chord is the motion; the envelope only swells.
        { "Phase Pad", "Pad", "Vintage,Evolving,", "Warm,Swirling,",
          "A string-machine-like pad swirled by a slow, resonant phaser.",
          Settings { { "MasterVolume", 0.601 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 10 },
                     { "Osc2Sawtooth", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Freq", semitones (12) },
                     { "Osc2Fine", 0.05 },
                     { "MixerOsc2Level", 0.5 },
                     { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.72 },
                     { "FilterKeyboard", 0.4 },
                     { "AmplifierAttack", 0.58 },
                     { "AmplifierRelease", 0.64 },
                     { "LayerVolume", 0.6 } }
              + slot1 (phaser, On::a)
              + Settings { { "PhaserDepth", 0.8 }, { "PhaserRate", 0.03 }, { "PhaserMix", 0.5 }, { "PhaserRes", 0.55 } }
              + reverb (On::a, 0.75, 0.65, 0.3) },
        // Noise-fed, barely-open filter with slow random drift on cutoff: a dark bed for film scenes.
        { "Midnight Pad", "Pad", "Cinematic,Dark,", "Dark,Hollow,",
          "Squares an octave apart behind a barely open filter that wanders at random: a dark bed for tension.",
          Settings { { "MasterVolume", 1 },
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
                     { "AmplifierAttack", 0.64 },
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
                     { "AmplifierAttack", 0.5 },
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
        // Two layers an octave apart for a full section; layer B on the three-pole filter for a rounder top.
        { "Fanfare Brass", "Brass", "Orchestral,Layered,", "Warm,Bold,",
          "A full brass section: two layers an octave apart, each with its own filter model, bright attack.",
          Settings { { "MasterVolume", 0.574 }, { "LayerMode", stack },        { "ControlsPoly", 8 },
                     { "Osc2Sawtooth", 1 },     { "Osc2KeyboardTracking", 1 }, { "Osc2Fine", 0.06 },
                     { "MixerNoiseLevel", 0 },  { "FilterCutoff", 0.62 },      { "FilterEnvAmount", 0.45 },
                     { "FilterAttack", 0.45 },  { "FilterDecay", 0.6 },        { "FilterSustain", 0.5 },
                     { "FilterKeyboard", 0.5 }, { "AmplifierAttack", 0.42 },   { "AmplifierRelease", 0.5 },
                     { "L2FilterRev", rev3 },   { "L2OctaveTranspose", 1 },    { "L1LayerVolume", 0.6 },
                     { "L2LayerVolume", 0.35 }, { "LayersPanA", -0.2 },        { "LayersPanB", 0.2 } }
              + reverb (On::both, 0.65, 0.55, 0.25) },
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
          withTouch (Settings { { "MasterVolume", 1 },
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
                                { "AmplifierDecay", 0.58 },
                                { "AmplifierSustain", 0 },
                                { "AmplifierRelease", 0.5 },
                                { "LayerVolume", 1 } }
                         + reverb (On::a, 0.7, 0.55, 0.3) + glue (On::a, -26, 8),
                     0.6, 0.15) },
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
        // The phaser over an ensemble gives the swirl of classic string machines.
        { "Phased Ensemble", "Strings", "Vintage,Ensemble,", "Warm,Swirling,",
          "Ensemble strings through chorus and a slow phaser: the late-seventies string machine sound.",
          Settings { { "MasterVolume", 0.757 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 10 },
                     { "Osc2Sawtooth", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Freq", semitones (12) },
                     { "Osc2Fine", 0.05 },
                     { "MixerOsc2Level", 0.55 },
                     { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.74 },
                     { "FilterKeyboard", 0.4 },
                     { "AmplifierAttack", 0.54 },
                     { "AmplifierRelease", 0.62 },
                     { "LayerVolume", 0.6 } }
              + slot1 (chorus, On::a) + chorusSettings (0.7, 0.5, 4) + slot2 (phaser, On::a)
              + Settings { { "PhaserDepth", 0.6 }, { "PhaserRate", 0.06 }, { "PhaserMix", 0.35 } }
              + reverb (On::a, 0.65, 0.55, 0.25) },
        // Tremolo strings: the tremolo effect fast and deep, as the section's bowing.
        { "Tremolo Strings", "Strings", "Orchestral,Cinematic,", "Dark,Tense,",
          "Fast bowed tremolo from the tremolo effect on a string section: tension under a scene.",
          Settings { { "MasterVolume", 0.802 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 10 },
                     { "Osc2Sawtooth", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Fine", 0.07 },
                     { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.66 },
                     { "FilterKeyboard", 0.5 },
                     { "AmplifierAttack", 0.5 },
                     { "AmplifierRelease", 0.6 },
                     { "LayerVolume", 0.7 } }
              + slot1 (tremolo, On::a) + Settings { { "TremoloDepth", 0.6 }, { "TremoloRate", 0.82 }, { "TremoloWaveform", 1 } }
              + reverb (On::a, 0.7, 0.6, 0.3) },

        //== Choirs and formants ===========================================================================
        // A vowel from the band-pass filter effect on a bright source, the three-pole filter rounding it.
        { "Vocal Aah", "Choir", "Vocal,Ensemble,", "Dark,Breathy,",
          "An \"aah\" choir: a band-pass formant on bright pulses with breath noise and a slow swell.",
          Settings { { "MasterVolume", 0.608 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 8 },
                     { "FilterRev", rev3 },
                     { "Osc1Sawtooth", 0 },
                     { "Osc1Square", 1 },
                     { "Osc1PulseWidth", 0.3 },
                     { "Osc2Sawtooth", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Fine", 0.1 },
                     { "MixerNoiseLevel", 0.2 },
                     { "FilterCutoff", 0.76 },
                     { "FilterKeyboard", 0.3 },
                     { "AmplifierAttack", 0.55 },
                     { "AmplifierRelease", 0.62 },
                     { "ControlsVintage", 0.2 },
                     { "LayerVolume", 0.8 } }
              + slot1 (filterFx, On::a)
              + Settings { { "FilterFxMode", bandPass }, { "FilterFxCutoff", 0.3 }, { "FilterFxResonance", 0.35 } }
              + slot2 (chorus, On::a) + chorusSettings (0.6, 0.4, 3) + reverb (On::a, 0.8, 0.7, 0.35) },
        // "Ooh": a lower, narrower formant and softer source.
        { "Dark Ooh Choir", "Choir", "Vocal,Cinematic,", "Dark,Round,",
          "An \"ooh\" choir: triangles and a little noise through a low formant, in a large hall.",
          Settings { { "MasterVolume", 0.542 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 10 },
                     { "Osc1Sawtooth", 0 },
                     { "Osc1Square", 1 },
                     { "Osc1PulseWidth", 0.4 },
                     { "Osc2Triangle", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Fine", 0.08 },
                     { "MixerOsc1Level", 0.5 },
                     { "MixerNoiseLevel", 0.12 },
                     { "FilterCutoff", 0.64 },
                     { "FilterKeyboard", 0.4 },
                     { "AmplifierAttack", 0.58 },
                     { "AmplifierRelease", 0.66 },
                     { "LayerVolume", 0.9 } }
              + slot1 (filterFx, On::a)
              + Settings { { "FilterFxMode", bandPass }, { "FilterFxCutoff", 0.18 }, { "FilterFxResonance", 0.3 } }
              + reverb (On::a, 0.9, 0.8, 0.4) },
        // The formant moves: an X-Mod LFO sweeps the band-pass between vowels while the note holds.
        { "Talking Formant", "Choir", "Vocal,Evolving,", "Dark,Talking,",
          "A sawtooth whose band-pass formant glides between vowels on a slow X-Mod LFO: a synth that talks.",
          Settings { { "MasterVolume", 0.723 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 8 },
                     { "Osc2Sawtooth", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Fine", 0.05 },
                     { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.8 },
                     { "AmplifierAttack", 0.45 },
                     { "AmplifierRelease", 0.55 },
                     { "LayerVolume", 0.8 } }
              + slot1 (filterFx, On::a)
              + Settings { { "FilterFxMode", bandPass },
                           { "FilterFxCutoff", 0.3 },
                           { "FilterFxResonance", 0.55 },
                           { "FilterFxCutoffXlfoAmnt", 0.1 },
                           { "FilterFxCutoffXlfoRate", 0.55 },
                           { "FilterFxCutoffXlfoShp", xTriangle } }
              + reverb (On::a, 0.6, 0.5, 0.25) },
        // Two choir layers an octave apart, wide, into a cathedral.
        { "Cathedral Choir", "Choir", "Vocal,Layered,", "Dark,Spacious,",
          "Two choir layers an octave apart, panned wide, in a long reverb: a sacred space.",
          Settings {
              { "MasterVolume", 0.435 },     { "LayerMode", stack },     { "ControlsPoly", 8 },        { "FilterRev", rev3 },
              { "Osc1Sawtooth", 0 },         { "Osc1Square", 1 },        { "Osc1PulseWidth", 0.35 },   { "Osc2Triangle", 1 },
              { "Osc2KeyboardTracking", 1 }, { "Osc2Fine", 0.07 },       { "MixerNoiseLevel", 0.1 },   { "FilterCutoff", 0.7 },
              { "FilterKeyboard", 0.4 },     { "AmplifierAttack", 0.6 }, { "AmplifierRelease", 0.68 }, { "L2OctaveTranspose", 1 },
              { "L2LayerVolume", 0.35 },     { "L1LayerVolume", 0.6 },   { "LayersPanA", -0.5 },       { "LayersPanB", 0.5 } }
              + slot1 (filterFx, On::both)
              + Settings { { "FilterFxMode", bandPass }, { "FilterFxCutoff", 0.26 }, { "FilterFxResonance", 0.25 } }
              + reverb (On::both, 0.95, 0.85, 0.45) + Settings { { "ReverbPredelay", 0.04 } } },
        // Mostly breath: noise shaped by the formant with a faint pitched core.
        { "Whisper Choir", "Choir", "Vocal,Airy,", "Warm,Breathy,",
          "Breath noise through a vocal formant over a faint pitched core: whispered voices.",
          Settings { { "MasterVolume", 0.659 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 8 },
                     { "Osc1Sawtooth", 0 },
                     { "Osc2Triangle", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "MixerOsc1Level", 0 },
                     { "MixerOsc2Level", 0.8 },
                     { "MixerNoiseLevel", 0.6 },
                     { "FilterCutoff", 0.82 },
                     { "FilterKeyboard", 0.5 },
                     { "AmplifierAttack", 0.56 },
                     { "AmplifierRelease", 0.64 },
                     { "LayerVolume", 0.8 } }
              + slot1 (filterFx, On::a)
              + Settings { { "FilterFxMode", bandPass }, { "FilterFxCutoff", 0.4 }, { "FilterFxResonance", 0.3 } }
              + slot2 (chorus, On::a) + chorusSettings (0.6, 0.4, 3) + reverb (On::a, 0.8, 0.7, 0.35) },
    };
}
} // namespace torvane::factory
