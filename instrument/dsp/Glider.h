#pragma once

#include "LookupTable.h"

namespace torvane::synth
{
class Glider
{
public:
    /** Glide setting on the 0..127 scale to the time in seconds of a 12-semitone glide. */
    static const LookupTable<float, float> m_lookupTable;

    /** Glide time in seconds (0..5) back to the setting 0..1. */
    static const LookupTable<float, float> m_inverseLookupTable;
};
} // namespace torvane::synth
