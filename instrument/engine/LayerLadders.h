#pragma once

#include "FilterLanes.h"

#include <array>
#include <atomic>

namespace torvane::synth
{
/** The filter ladders a layer's voices wait on in the last stretch of a sub-block, once everything
    before them has run. The layer owns the runs; they stay valid until the layer finishes the block. */
struct LadderWork
{
    int startSample = 0;
    int numSamples = 0;
    const dsp::lanes::Rev12Run* rev12Runs = nullptr;
    int numRev12 = 0;
    float rev12Dc = 0.0f;
    const dsp::lanes::Rev3Run* rev3Runs = nullptr;
    int numRev3 = 0;
    float rev3Dc = 0.0f;
    /** Finishing may end a note or handle a MIDI event, and so call the voice listeners both layers
        share (the global X-Mod modulators): the other layer must then not start before this one ends. */
    bool finishMayReachListeners = false;

    bool hasRuns() const noexcept { return numRev12 + numRev3 > 0; }

    /** This layer's ladders on their own. */
    void runAlone() const noexcept;
};

/** Runs the ladders of two layers. Where both stop at the same stretch of the sub-block, each filter
    model's runs of both layers go through one side-by-side pass (the first layer's voices first), so
    their chains of dependent steps overlap; each lane is one voice on its own, so every voice gets the
    same samples as it would alone. Otherwise each layer runs alone. */
class LayerLadders
{
public:
    void run (const LadderWork& first, const LadderWork& second) noexcept;

    /** How many times both layers' ladders shared a pass, for tests and benchmarks. */
    int getPassesTogether() const noexcept { return passesTogether.load (std::memory_order_relaxed); }

private:
    static constexpr int maximumRuns = 2 * dsp::lanes::maximumRuns;

    std::array<dsp::lanes::Rev12Run, maximumRuns> rev12Runs;
    std::array<dsp::lanes::Rev3Run, maximumRuns> rev3Runs;
    std::atomic<int> passesTogether { 0 };
};
} // namespace torvane::synth
