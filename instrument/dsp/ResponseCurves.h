#pragma once

#include "CCLookupBase.h"

namespace torvane::dsp
{
/** Measured knob-to-time curves of the filter envelopes (seconds). */
extern const CCLookupBase vcf_riseLookup;
extern const CCLookupBase vcf_fallLookup;

/** Measured knob-to-time curves of the amplifier envelope (seconds). */
extern const CCLookupBase vca_riseLookup;
extern const CCLookupBase vca_fallLookup;

/** Layer LFO rate: knob position 0..127 to hertz. */
extern const CCLookupBase lfoRateDenormLookup;

/** Layer LFO rate back from hertz to a knob position 0..1: the inverse of lfoRateDenormLookup up to
    position 120, where the forward curve turns flat. */
extern const InvertedCCLookupBase lfoRateNormLookup;
} // namespace torvane::dsp
