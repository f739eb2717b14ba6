#pragma once

#include <dsp/RateRanges.h>

namespace torvane::dsp
{
class Tremolo
{
public:
    using Range = TremoloRange;
    using TremoloBeatDivisions = dsp::TremoloBeatDivisions;
};
} // namespace torvane::dsp
