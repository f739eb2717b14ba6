// Keys (electric pianos, organs, clavs, mallets, bells) and plucks added to the original set.

#include "FactoryHelpers.h"

namespace torvane::factory
{
// Builds the whole list anew on each call. An entry gives the name, the category ("Keys" or
// "Pluck"), two comma-ended word lists, a sentence of description and the settings, in that order,
// so swapping two of the strings would still compile. The second word list opens with Dark, Warm
// or Bright in each entry. The settings are one chain of additions, taken left to right: the
// sound's own values first, then the effects, with an effect's extra values written right after
// the helper that places it. Keep new entries under the matching banner.
std::vector<Sound> keysAndPluckSounds()
{
    // The effects must reach the layer that plays: sounds on layerA use On::a, while Echo Pluck
    // alternates its layers and so needs On::both for delay, reverb and glue. Sounds with
    // Osc1Square on also set Osc1Sawtooth to 0, so that only the square is heard from oscillator
    // 1. A struck overtone is made by an envelope on a mixer level: Percussion Organ holds
    // MixerOsc1Level at 0, adds 0.6 and decays to a sustain of 0, leaving oscillator 2 at 1.0.
    // Plucks set both FilterSustain and AmplifierSustain to 0, so a held key dies away too.
    return {
        //== Keys ==========================================================================================
        // The tine: a triangle with a quick bright transient (filter envelope) over a slow decay; auto-pan tremolo.
        { "Suitcase Piano", "Keys", "Electric,Vintage,", "Dark,Mellow,",
          "Electric piano with a bell-like attack and a slow stereo tremolo; harder playing brings out the bark.",
          Settings { { "MasterVolume", 0.81 },       { "LayerMode", layerA },
                     { "ControlsPoly", 10 },         { "Osc1Square", 1 },
                     { "Osc1Sawtooth", 0 },          { "Osc1PulseWidth", 0.3 },
                     { "Osc1Freq", semitones (12) }, { "Osc2Triangle", 1 },
                     { "Osc2KeyboardTracking", 1 },  { "MixerOsc1Level", 0.35 },
                     { "MixerOsc2Level", 1.0 },      { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.6 },        { "FilterKeyboard", 0.7 },
                     { "FilterEnvAmount", 0.3 },     { "FilterDecay", 0.5 },
                     { "FilterSustain", 0 },         { "AmplifierDecay", 0.72 },
                     { "AmplifierSustain", 0.15 },   { "AmplifierRelease", 0.5 },
                     { "VDAFilterEnvAmount", 0.35 }, { "VDAAmp", 0.3 },
                     { "LayerVolume", 0.8 } }
              + slot1 (tremolo, On::a) + Settings { { "TremoloDepth", 0.45 }, { "TremoloRate", 0.38 }, { "TremoloPhase", 0.5 } }
              + reverb (On::a, 0.4, 0.35, 0.15) + glue (On::a, -22, 2) },
        // A brighter, reed-like electric piano: pulse waves and a phaser instead of tremolo.
        { "Reed Piano", "Keys", "Electric,Vintage,", "Warm,Reedy,",
          "A reedy electric piano: narrow pulses with a quick decay, through a slow phaser.",
          Settings {
              { "MasterVolume", 0.402 },     { "LayerMode", layerA },     { "ControlsPoly", 10 },    { "Osc1Sawtooth", 0 },
              { "Osc1Square", 1 },           { "Osc1PulseWidth", 0.2 },   { "Osc2Square", 1 },       { "Osc2PulseWidth", 0.4 },
              { "Osc2KeyboardTracking", 1 }, { "Osc2Fine", 0.03 },        { "MixerOsc1Level", 0.7 }, { "MixerOsc2Level", 0.6 },
              { "MixerNoiseLevel", 0 },      { "FilterCutoff", 0.66 },    { "FilterKeyboard", 0.6 }, { "FilterEnvAmount", 0.25 },
              { "FilterDecay", 0.55 },       { "FilterSustain", 0.2 },    { "AmplifierDecay", 0.7 }, { "AmplifierSustain", 0.25 },
              { "AmplifierRelease", 0.45 },  { "VDAmFilterCutoff", 0.3 }, { "LayerVolume", 0.7 } }
              + slot1 (phaser, On::a)
              + Settings { { "PhaserDepth", 0.5 }, { "PhaserRate", 0.1 }, { "PhaserMix", 0.35 }, { "PhaserRes", 0.3 } }
              + reverb (On::a, 0.35, 0.3, 0.12) },
        // Overdriven organ through a fast phaser standing in for a rotating speaker.
        { "Rock Organ", "Keys", "Organ,Classic,", "Dark,Gritty,",
          "Square drawbars an octave and a twelfth apart, overdriven, with a fast swirling phaser.",
          Settings { { "MasterVolume", 0.208 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 10 },
                     { "Osc1Sawtooth", 0 },
                     { "Osc1Square", 1 },
                     { "Osc1Freq", semitones (19) },
                     { "Osc2Square", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "MixerOsc1Level", 0.45 },
                     { "MixerOsc2Level", 0.9 },
                     { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.78 },
                     { "FilterKeyboard", 0.5 },
                     { "AmplifierRelease", 0.3 },
                     { "LayerVolume", 0.5 } }
              + slot1 (distortion, On::a)
              + Settings { { "DistType", softClip }, { "DistDrive", 0.4 }, { "DistMix", 0.5 }, { "DistTone", 0.45 } }
              + slot2 (phaser, On::a) + Settings { { "PhaserDepth", 0.6 }, { "PhaserRate", 0.9 }, { "PhaserMix", 0.4 } }
              + reverb (On::a, 0.4, 0.35, 0.15) },
        // A percussive click: an X-Mod envelope adds the octave-up harmonic for a moment at each key.
        { "Percussion Organ", "Keys", "Organ,Jazz,", "Dark,Clicky,",
          "Clean organ whose second harmonic strikes and fades at each key, with a gentle chorus as vibrato.",
          Settings { { "MasterVolume", 0.536 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 10 },
                     { "Osc1Sawtooth", 0 },
                     { "Osc1Square", 1 },
                     { "Osc1Freq", semitones (24) },
                     { "Osc2Triangle", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "MixerOsc1Level", 0.0 },
                     { "MixerOsc1LevelXadsrAmnt", 0.6 },
                     { "MixerOsc1LevelXadsrAtt", 0 },
                     { "MixerOsc1LevelXadsrDec", 0.6 },
                     { "MixerOsc1LevelXadsrSus", 0 },
                     { "MixerOsc2Level", 1.0 },
                     { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.8 },
                     { "FilterKeyboard", 0.5 },
                     { "AmplifierRelease", 0.3 },
                     { "LayerVolume", 0.8 } }
              + slot1 (chorus, On::a) + chorusSettings (0.5, 0.35, 3) + reverb (On::a, 0.35, 0.3, 0.12) },
        // The band-pass filter effect swept by an envelope gives the wah on every key.
        { "Wah Clav", "Keys", "Funk,Percussive,", "Warm,Nasal,",
          "A thin pulse clav whose band-pass sweeps up at each note: an auto-wah for funk rhythm parts.",
          Settings { { "MasterVolume", 0.851 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 8 },
                     { "Osc1Sawtooth", 0 },
                     { "Osc1Square", 1 },
                     { "Osc1PulseWidth", 0.15 },
                     { "MixerOsc2Level", 0 },
                     { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.8 },
                     { "FilterKeyboard", 0.5 },
                     { "AmplifierDecay", 0.6 },
                     { "AmplifierSustain", 0.35 },
                     { "AmplifierRelease", 0.35 },
                     { "LayerVolume", 1 } }
              + slot1 (filterFx, On::a)
              + Settings { { "FilterFxMode", bandPass },
                           { "FilterFxCutoff", 0.3 },
                           { "FilterFxResonance", 0.5 },
                           { "FilterFxCutoffXadsrAmnt", 0.3 },
                           { "FilterFxCutoffXadsrAtt", 0.45 },
                           { "FilterFxCutoffXadsrDec", 0.6 },
                           { "FilterFxCutoffXadsrSus", 0.2 } }
              + reverb (On::a, 0.3, 0.3, 0.1) + glue (On::a, -18, 3) },
        // Wooden bars: a triangle with its fourth harmonic struck briefly and a short natural decay.
        { "Marimba", "Keys", "Mallet,Percussive,", "Dark,Woody,",
          "Struck wooden bars: a soft triangle with a brief overtone two octaves up and a short decay.",
          Settings { { "MasterVolume", 1 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 10 },
                     { "Osc1Sawtooth", 0 },
                     { "Osc1Square", 1 },
                     { "Osc1Freq", semitones (24) },
                     { "Osc2Triangle", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "MixerOsc1Level", 0 },
                     { "MixerOsc1LevelXadsrAmnt", 0.5 },
                     { "MixerOsc1LevelXadsrDec", 0.45 },
                     { "MixerOsc1LevelXadsrSus", 0 },
                     { "MixerOsc2Level", 1.0 },
                     { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.66 },
                     { "FilterKeyboard", 0.8 },
                     { "AmplifierDecay", 0.6 },
                     { "AmplifierSustain", 0 },
                     { "AmplifierRelease", 0.6 },
                     { "VDAAmp", 0.3 },
                     { "LayerVolume", 1 } }
              + reverb (On::a, 0.35, 0.35, 0.15) + glue (On::a, -30, 7) },
        // Metal bars with a motor: long decay and the tremolo effect as the rotating discs.
        { "Vibraphone", "Keys", "Mallet,Jazz,", "Dark,Shimmer,",
          "Soft metal bars with a long ring and a motor tremolo; hold the sustain pedal for washes.",
          Settings { { "MasterVolume", 0.879 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 10 },
                     { "Osc1Sawtooth", 0 },
                     { "Osc1Square", 1 },
                     { "Osc1PulseWidth", 0.5 },
                     { "Osc1Freq", semitones (24) },
                     { "Osc2Triangle", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "MixerOsc1Level", 0.0 },
                     { "MixerOsc1LevelXadsrAmnt", 0.35 },
                     { "MixerOsc1LevelXadsrDec", 0.5 },
                     { "MixerOsc1LevelXadsrSus", 0 },
                     { "MixerOsc2Level", 1.0 },
                     { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.7 },
                     { "FilterKeyboard", 0.7 },
                     { "AmplifierDecay", 0.74 },
                     { "AmplifierSustain", 0 },
                     { "AmplifierRelease", 0.68 },
                     { "LayerVolume", 0.9 } }
              + slot1 (tremolo, On::a) + Settings { { "TremoloDepth", 0.5 }, { "TremoloRate", 0.45 } }
              + reverb (On::a, 0.5, 0.45, 0.2) + glue (On::a, -22, 2) },
        // Inharmonic bell: osc 1 tuned a minor tenth plus a few cents above, both ringing long.
        { "Tubular Bells", "Keys", "Bell,Orchestral,", "Warm,Metallic,",
          "Long-ringing bells from a square and a triangle tuned to a bell's overtones; a large hall behind.",
          Settings { { "MasterVolume", 0.435 },      { "LayerMode", layerA },      { "ControlsPoly", 10 },
                     { "Osc1Sawtooth", 0 },          { "Osc1Square", 1 },          { "Osc1PulseWidth", 0.3 },
                     { "Osc1Freq", semitones (15) }, { "Osc2Triangle", 1 },        { "Osc2KeyboardTracking", 1 },
                     { "MixerOsc1Level", 0.45 },     { "MixerOsc2Level", 1.0 },    { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.78 },       { "FilterKeyboard", 0.5 },    { "FilterEnvAmount", 0.2 },
                     { "FilterDecay", 0.65 },        { "FilterSustain", 0 },       { "AmplifierDecay", 0.78 },
                     { "AmplifierSustain", 0 },      { "AmplifierRelease", 0.72 }, { "LayerVolume", 0.8 } }
              + reverb (On::a, 0.8, 0.7, 0.3) },
        // A small comb of high partials with a fast decay: the wind-up music box.
        { "Music Box", "Keys", "Bell,Toy,", "Warm,Delicate,",
          "Tiny tines two octaves up: a short metallic ping over a triangle, with a delay for space.",
          Settings { { "MasterVolume", 0.757 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 10 },
                     { "Osc1Sawtooth", 0 },
                     { "Osc1Square", 1 },
                     { "Osc1PulseWidth", 0.12 },
                     { "Osc1Freq", semitones (24) },
                     { "Osc2Triangle", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Freq", semitones (12) },
                     { "MixerOsc1Level", 0.3 },
                     { "MixerOsc2Level", 1.0 },
                     { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.86 },
                     { "FilterKeyboard", 0.5 },
                     { "AmplifierDecay", 0.66 },
                     { "AmplifierSustain", 0 },
                     { "AmplifierRelease", 0.62 },
                     { "LayerVolume", 0.8 } }
              + syncedDelay (On::a, 0.75, 0.5, 0.3, 0.2) + reverb (On::a, 0.6, 0.5, 0.25) },

        //== Plucks ========================================================================================
        // The everyday poly pluck: the filter envelope does the plucking, no sustain.
        { "Poly Pluck", "Pluck", "Analog,Poly,", "Warm,Tight,",
          "Sawtooth pair with a snappy filter envelope and no sustain: chords and house stabs.",
          Settings { { "MasterVolume", 0.966 },
                     { "LayerMode", layerA },
                     { "ControlsPoly", 10 },
                     { "Osc2Sawtooth", 1 },
                     { "Osc2KeyboardTracking", 1 },
                     { "Osc2Fine", 0.08 },
                     { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.6 },
                     { "FilterResonance", 0.2 },
                     { "FilterEnvAmount", 0.45 },
                     { "FilterDecay", 0.53 },
                     { "FilterSustain", 0 },
                     { "FilterKeyboard", 0.5 },
                     { "AmplifierDecay", 0.62 },
                     { "AmplifierSustain", 0 },
                     { "AmplifierRelease", 0.5 },
                     { "LayerVolume", 1 } }
              + syncedDelay (On::a, 0.75, 0.5, 0.25, 0.15) + reverb (On::a, 0.45, 0.4, 0.18) + glue (On::a, -24, 6) },
        // Harp: a triangle and a soft pulse an octave up with a long, plain decay and a hall.
        { "Harp Pluck", "Pluck", "Orchestral,Plucked,", "Dark,Soft,",
          "A harp-like pluck: soft attack transient, long decay, rounded tone; glissandos ring into the reverb.",
          Settings { { "MasterVolume", 0.674 }, { "LayerMode", layerA },      { "ControlsPoly", 10 },
                     { "FilterRev", rev3 },     { "Osc1Sawtooth", 0 },        { "Osc1Square", 1 },
                     { "Osc1PulseWidth", 0.3 }, { "Osc2Triangle", 1 },        { "Osc2KeyboardTracking", 1 },
                     { "MixerOsc1Level", 0.4 }, { "MixerOsc2Level", 1.0 },    { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.62 },  { "FilterKeyboard", 0.8 },    { "FilterEnvAmount", 0.25 },
                     { "FilterDecay", 0.55 },   { "FilterSustain", 0 },       { "AmplifierDecay", 0.7 },
                     { "AmplifierSustain", 0 }, { "AmplifierRelease", 0.66 }, { "LayerVolume", 0.9 } }
              + reverb (On::a, 0.7, 0.6, 0.28) },
        // Resonant three-pole pluck with a high filter snap: glassy and clicky.
        { "Glass Pluck", "Pluck", "Digital,Plucked,", "Bright,Glassy,",
          "The three-pole filter rings at each note as its envelope snaps shut; keyboard tracking keeps it in tune.",
          Settings { { "MasterVolume", 0.944 },      { "LayerMode", layerA },      { "ControlsPoly", 10 },
                     { "FilterRev", rev3 },          { "Osc1Sawtooth", 0 },        { "Osc1Square", 1 },
                     { "Osc1PulseWidth", 0.35 },     { "Osc2Triangle", 1 },        { "Osc2KeyboardTracking", 1 },
                     { "Osc2Freq", semitones (12) }, { "MixerNoiseLevel", 0 },     { "FilterCutoff", 0.6 },
                     { "FilterResonance", 0.5 },     { "FilterEnvAmount", 0.4 },   { "FilterDecay", 0.52 },
                     { "FilterSustain", 0 },         { "FilterKeyboard", 1.0 },    { "AmplifierDecay", 0.64 },
                     { "AmplifierSustain", 0 },      { "AmplifierRelease", 0.55 }, { "LayerVolume", 1 } }
              + slot1 (chorus, On::a) + chorusSettings (0.4, 0.3) + reverb (On::a, 0.5, 0.45, 0.2) + glue (On::a, -24, 6) },
        // Alternating layers put successive notes left and right; a ping-pong delay turns them into patterns.
        { "Echo Pluck", "Pluck", "Rhythmic,Plucked,", "Warm,Spacious,",
          "A short square pluck, each new note on the other side, thrown into a dotted-eighth ping-pong delay: one note, a whole rhythm.",
          Settings {
              { "MasterVolume", 0.55 },   { "LayerMode", alternate }, { "LayersPanA", -0.5 },      { "LayersPanB", 0.5 },
              { "ControlsPoly", 8 },      { "Osc1Sawtooth", 0 },      { "Osc1Square", 1 },         { "Osc1PulseWidth", 0.4 },
              { "MixerOsc2Level", 0 },    { "MixerNoiseLevel", 0 },   { "FilterCutoff", 0.62 },    { "FilterResonance", 0.25 },
              { "FilterEnvAmount", 0.4 }, { "FilterDecay", 0.5 },     { "FilterSustain", 0 },      { "FilterKeyboard", 0.5 },
              { "AmplifierDecay", 0.63 }, { "AmplifierSustain", 0 },  { "AmplifierRelease", 0.5 }, { "LayerVolume", 1 } }
              + syncedDelay (On::both, 0.75, 0.375, 0.2, 0.2) + Settings { { "DelayXfeed", 1 }, { "DelayHp", 0.3 } }
              + reverb (On::both, 0.4, 0.35, 0.12) + glue (On::both, -24, 9) },
        // Palm-muted guitar: very short, dark and a little nasal from the pulse.
        { "Muted Pluck", "Pluck", "Percussive,Plucked,", "Warm,Muted,",
          "A dark, very short pluck for ostinatos under a mix; velocity opens the filter a little.",
          Settings {
              { "MasterVolume", 1 },     { "LayerMode", layerA },      { "ControlsPoly", 8 },       { "Osc1Sawtooth", 0 },
              { "Osc1Square", 1 },       { "Osc1PulseWidth", 0.3 },    { "Osc2Sawtooth", 1 },       { "Osc2KeyboardTracking", 1 },
              { "MixerNoiseLevel", 0 },  { "FilterCutoff", 0.52 },     { "FilterResonance", 0.15 }, { "FilterEnvAmount", 0.3 },
              { "FilterDecay", 0.48 },   { "FilterSustain", 0 },       { "FilterKeyboard", 0.6 },   { "AmplifierDecay", 0.54 },
              { "AmplifierSustain", 0 }, { "AmplifierRelease", 0.42 }, { "VDAmFilterCutoff", 0.2 }, { "LayerVolume", 1 } }
              + reverb (On::a, 0.3, 0.25, 0.1) + glue (On::a, -26, 7) },
        // Sync on a pluck gives a twangy, vowel-like attack from the filter envelope sweeping the synced pitch.
        { "Sync Pluck", "Pluck", "Analog,Sync,", "Dark,Twangy,",
          "Poly-Mod sweeps the synced oscillator's pitch with the filter envelope: a twanging, talking pluck.",
          Settings {
              { "MasterVolume", 1 },         { "LayerMode", layerA },   { "ControlsPoly", 8 },         { "Osc1Sync", 1 },
              { "Osc1Freq", semitones (5) }, { "Osc2Sawtooth", 1 },     { "Osc2KeyboardTracking", 1 }, { "MixerOsc2Level", 0.3 },
              { "MixerNoiseLevel", 0 },      { "PolyModVolume", 0.35 }, { "PolyModFreq1", 1 },         { "FilterCutoff", 0.64 },
              { "FilterEnvAmount", 0.35 },   { "FilterDecay", 0.54 },   { "FilterSustain", 0 },        { "FilterKeyboard", 0.5 },
              { "AmplifierDecay", 0.62 },    { "AmplifierSustain", 0 }, { "AmplifierRelease", 0.5 },   { "LayerVolume", 1 } }
              + syncedDelay (On::a, 0.5, 0.75, 0.25, 0.15) + reverb (On::a, 0.4, 0.35, 0.12) + glue (On::a, -24, 3)
              + slot1 (filterFx, On::a) + Settings { { "FilterFxMode", highPass }, { "FilterFxCutoff", 0 } } },
        // Unison stacks make a single pluck fat enough for big-room leads.
        { "Unison Pluck", "Pluck", "Modern,Unison,", "Warm,Wide,",
          "A detuned unison pluck, spread in stereo, for big-room melodies and chord stabs.",
          Settings { { "MasterVolume", 0.698 },      { "LayerMode", layerA },     { "ControlsPolyMode", mono },
                     { "ControlsUnison", 1 },        { "ControlsDetune", 0.3 },   { "ControlsPoly", 6 },
                     { "PanSpread", 0.7 },           { "Osc2Sawtooth", 1 },       { "Osc2KeyboardTracking", 1 },
                     { "Osc2Freq", semitones (12) }, { "MixerOsc2Level", 0.5 },   { "MixerNoiseLevel", 0 },
                     { "FilterCutoff", 0.62 },       { "FilterEnvAmount", 0.4 },  { "FilterDecay", 0.54 },
                     { "FilterSustain", 0 },         { "FilterKeyboard", 0.5 },   { "AmplifierDecay", 0.6 },
                     { "AmplifierSustain", 0 },      { "AmplifierRelease", 0.5 }, { "LayerVolume", 0.6 } }
              + syncedDelay (On::a, 0.75, 0.75, 0.3, 0.15) + reverb (On::a, 0.5, 0.45, 0.2) },
    };
}
} // namespace torvane::factory
