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
    const char* types; // comma-separated tags
    const char* timbres; // comma-separated tags
    const char* notes;
    std::vector<std::pair<const char*, double>> settings;
    bool isStartupPatch = false;
};

/** The factory set, the init patch first. */
const std::vector<Sound>& getFactorySounds();
} // namespace torvane::factory
