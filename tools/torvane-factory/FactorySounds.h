#pragma once

#include <utility>
#include <vector>

namespace torvane::factory
{
/** One factory sound: its metadata and the parameters it moves away from their defaults. An ID is a global
    ID, a per-layer base ID (both layers) or a layered ID ("L1FilterCutoff", one layer); values are in the
    parameter's own range. */
struct Sound
{
    const char* name;
    const char* category;
    const char* types; // comma-separated tags; one the timbres also name is left out when written
    /** Comma-separated tags, the first of them the brightness: the spectral centroid of the sound's held C major
        triad (C4-E4-G4, its first 1.37 s, torvane-render --seed 1) below brightDark is "Dark", from brightBright
        on "Bright", "Warm" between. */
    const char* timbres;
    const char* notes;
    std::vector<std::pair<const char*, double>> settings;
    bool isStartupPatch = false;
};

/** Centroid limits of the brightness tags, in Hz. A sawtooth triad open to the top reads about 1 kHz. */
constexpr double brightDark = 450.0;
constexpr double brightBright = 900.0;

/** Every sound but Init is trimmed to this integrated loudness on the factory phrase (the C4-E4-G4 triad held
    2 s, then C3, G3 and C5 for 0.5 s each, a 2 s tail), with at most -1 dBFS peak for eight held notes. */
constexpr double factoryLufs = -20.0;

/** The set's median integrated loudness on the fast phrase (FactoryPhrases.h: 28 short notes C2-C6 at
    velocities 40 to 127); every sound but the few that swell by design lies within 5 LU of it. */
constexpr double fastPhraseMedianLufs = -22.0;

/** The factory set, the init patch first. */
const std::vector<Sound>& getFactorySounds();
} // namespace torvane::factory
