#pragma once

#include "FactorySounds.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace torvane::factory
{
using Settings = std::vector<std::pair<const char*, double>>;

/** Settings applied in order, so a later value of the same ID wins. */
inline Settings operator+ (Settings first, const Settings& second)
{
    first.insert (first.end(), second.begin(), second.end());
    return first;
}

/** Oscillator pitch knobs: 48 semitone steps across the travel, no offset in the middle. */
constexpr double semitones (double offset)
{
    return 0.5 + offset / 48.0;
}

/** X-Mod amounts move a knob's normalised travel: a pitch knob by 48 semitones end to end. */
constexpr double pitchSweep (double offsetSemitones)
{
    return offsetSemitones / 48.0;
}

// Effect slot choices.
constexpr double chorus = 1, phaser = 2, distortion = 3, filterFx = 4, tremolo = 5, compressor = 6;
// Layer modes.
constexpr double layerA = 0, layerB = 1, stack = 2, split = 3, alternate = 4;
// Polyphony modes.
constexpr double poly = 0, mono = 1, legato = 2;
// Arpeggiator rates and modes.
constexpr double quarter = 6, eighthDotted = 7, eighth = 9, sixteenthDotted = 10, eighthTriplet = 11, sixteenth = 12;
constexpr double arpUp = 0, arpDown = 1, arpUpDown = 2, arpRandom = 3;
// Chord generator chords.
constexpr double chordMajor = 0, chordMinor = 1, chordSus4 = 3, chordMajor7 = 8, chordMinor7 = 9, chordMinor9 = 14,
                 chordOctave = 17;
// Filter models.
constexpr double rev12 = 0, rev3 = 1;
// X-Mod LFO shapes.
constexpr double xSine = 0, xTriangle = 1, xRampUp = 2, xRampDown = 3, xSquare = 4, xRandom = 7;
// Filter effect modes and distortion types.
constexpr double lowPass = 0, bandPass = 1, highPass = 2;
constexpr double softClip = 0, hardClip = 1, exponential = 2;

// The sounds beyond the original set, by family.
std::vector<Sound> bassAndLeadSounds();
std::vector<Sound> keysAndPluckSounds();
std::vector<Sound> ensembleSounds();
std::vector<Sound> rhythmAndEffectSounds();

/** Which layers an effect position sounds on. */
enum class On
{
    a,
    b,
    both
};

inline Settings enable (const char* idA, const char* idB, On layers)
{
    Settings settings;
    if (layers != On::b)
        settings.push_back ({ idA, 1 });
    if (layers != On::a)
        settings.push_back ({ idB, 1 });
    return settings;
}

/** The first or second effect slot holding an effect, on the given layers. */
inline Settings slot1 (double effect, On layers)
{
    return enable ("FxSlot1EnableA", "FxSlot1EnableB", layers) + Settings { { "FxSlot1", effect } };
}

inline Settings slot2 (double effect, On layers)
{
    return enable ("FxSlot2EnableA", "FxSlot2EnableB", layers) + Settings { { "FxSlot2", effect } };
}

inline Settings reverb (On layers, double size, double decay, double level)
{
    return enable ("FxReverbEnableA", "FxReverbEnableB", layers)
        + Settings { { "ReverbSize", size }, { "ReverbDecay", decay }, { "ReverbLevel", level } };
}

/** A delay in quarter notes of the tempo. */
inline Settings syncedDelay (On layers, double left, double right, double feedback, double level)
{
    return enable ("FxDelayEnableA", "FxDelayEnableB", layers)
        + Settings { { "DelaySync", 1 },
                     { "DelayTimeL", left },
                     { "DelayTimeR", right },
                     { "DelayFb", feedback },
                     { "DelayLevel", level } };
}

/** A delay in seconds. */
inline Settings delay (On layers, double left, double right, double feedback, double level)
{
    return enable ("FxDelayEnableA", "FxDelayEnableB", layers)
        + Settings { { "DelayTimeL", left }, { "DelayTimeR", right }, { "DelayFb", feedback }, { "DelayLevel", level } };
}

/** The compressor in the second slot as a bus glue: a fast attack holds down the peaks of struck notes and
    chords, the make-up gain brings the sound to the factory level. */
inline Settings glue (On layers, double thresholdDecibels, double makeupDecibels)
{
    return slot2 (compressor, layers) + Settings { { "CompressorMix", 1 },       { "CompressorThreshold", thresholdDecibels },
                                                   { "CompressorRatio", 4 },     { "CompressorAttack", 2 },
                                                   { "CompressorRelease", 120 }, { "CompressorGain", makeupDecibels } };
}

/** Touch: harder playing is louder and brighter. Velocity takes the share `level` of each sounding layer's
    volume, so velocity 127 plays at the layer volume the sound sets (the engine clamps volume plus velocity
    amount to 1: the sum stays at the volume) and velocity 40 about 1 - 0.69 * level of it. Velocity also opens
    the cutoff by `cutoff` at 127; the cutoff is lowered by its share at velocity 100, so the sound keeps its
    colour on the factory phrase. Applies to the layers `layers` names, on top of the settings given; `gain`
    raises the layers' volume where the master volume has no room left (at most to full volume). */
inline Settings withTouch (Settings settings, double level, double cutoff, On layers = On::both, double gain = 1.0)
{
    constexpr double defaultVolume = 0.501187; // -6 dB
    constexpr double defaultCutoff = 1.0;
    constexpr double phraseVelocity = 100.0 / 127.0;

    // The last value each layer sets wins, as when the settings are applied.
    const auto lastValue = [&settings] (const char* baseId, const char* layeredId, double fallback)
    {
        auto value = fallback;
        for (const auto& [id, v] : settings)
            if (juce::String (id) == baseId || juce::String (id) == layeredId)
                value = v;
        return value;
    };

    Settings touch;
    for (const auto layer : { On::a, On::b })
    {
        if (layers != On::both && layers != layer)
            continue;
        const auto a = layer == On::a;
        const auto volume =
            std::min (1.0, gain * lastValue ("LayerVolume", a ? "L1LayerVolume" : "L2LayerVolume", defaultVolume));
        const auto baseCutoff = lastValue ("FilterCutoff", a ? "L1FilterCutoff" : "L2FilterCutoff", defaultCutoff);
        touch.push_back ({ a ? "L1LayerVolume" : "L2LayerVolume", volume * (1.0 - level) });
        touch.push_back ({ a ? "L1VDAAmp" : "L2VDAAmp", volume * level });
        if (cutoff != 0.0)
        {
            touch.push_back ({ a ? "L1FilterCutoff" : "L2FilterCutoff", std::max (0.0, baseCutoff - cutoff * phraseVelocity) });
            touch.push_back ({ a ? "L1VDAmFilterCutoff" : "L2VDAmFilterCutoff", cutoff });
        }
    }
    return settings + touch;
}

inline Settings chorusSettings (double depth, double mix, double mode = 1)
{
    return { { "ChorusDpth", depth }, { "ChorusMix", mix }, { "ChorusMode", mode } };
}
} // namespace torvane::factory
