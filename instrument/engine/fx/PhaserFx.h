/*
 * Gives the phaser's rate mapping its range and beat-division types.
 */
#pragma once

#include <dsp/RateRanges.h>

namespace torvane::dsp
{
class PhaserFx
{
public:
    using Range = PhaserRange;
    using PhaserBeatDivisions = dsp::PhaserBeatDivisions;
};
} // namespace torvane::dsp
