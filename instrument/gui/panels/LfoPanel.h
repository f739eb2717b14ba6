#pragma once

#include <engine/LFO.h>

namespace torvane::panels
{
class LfoPanel
{
public:
    /** Positions of the synced rate knob: taken from the engine's own list so the two always agree. */
    inline static const int NumBeatDivisions = dsp::LFO::Range::BeatDivisions().size();
};
} // namespace torvane::panels
