#include "LayerLadders.h"

#include <algorithm>

namespace torvane::synth
{
namespace
{
    /** One pass over both layers' runs of a model where they can share it, else each layer's own. */
    template <typename RunType, size_t capacity>
    bool runModel (std::array<RunType, capacity>& joined, const RunType* first, int numFirst, float firstDc,
                   const RunType* second, int numSecond, float secondDc, bool sameStretch, int numSamples,
                   int secondNumSamples) noexcept
    {
        // A ladder's DC blocker is part of its run: lanes of one pass share the coefficient.
        const auto canJoin = sameStretch && numFirst > 0 && numSecond > 0 && firstDc == secondDc
            && static_cast<size_t> (numFirst + numSecond) <= capacity;

        if (canJoin)
        {
            std::copy (first, first + numFirst, joined.begin());
            std::copy (second, second + numSecond, joined.begin() + numFirst);
            dsp::lanes::processSideBySide (joined.data(), numFirst + numSecond, numSamples, firstDc);
            return true;
        }

        dsp::lanes::processSideBySide (first, numFirst, numSamples, firstDc);
        dsp::lanes::processSideBySide (second, numSecond, secondNumSamples, secondDc);
        return false;
    }
} // namespace

void LadderWork::runAlone() const noexcept
{
    // A silent layer's sub-block asks nothing of the lanes.
    if (numRev12 > 0)
        dsp::lanes::processSideBySide (rev12Runs, numRev12, numSamples, rev12Dc);

    if (numRev3 > 0)
        dsp::lanes::processSideBySide (rev3Runs, numRev3, numSamples, rev3Dc);
}

void LayerLadders::run (const LadderWork& first, const LadderWork& second) noexcept
{
    const auto sameStretch = first.startSample == second.startSample && first.numSamples == second.numSamples;

    const auto rev12Together = runModel (rev12Runs, first.rev12Runs, first.numRev12, first.rev12Dc, second.rev12Runs,
                                         second.numRev12, second.rev12Dc, sameStretch, first.numSamples, second.numSamples);
    const auto rev3Together = runModel (rev3Runs, first.rev3Runs, first.numRev3, first.rev3Dc, second.rev3Runs, second.numRev3,
                                        second.rev3Dc, sameStretch, first.numSamples, second.numSamples);

    if (rev12Together || rev3Together)
        passesTogether.fetch_add (1, std::memory_order_relaxed);
}
} // namespace torvane::synth
