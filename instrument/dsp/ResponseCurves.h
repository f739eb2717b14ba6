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

/** Layer LFO rate back from hertz to a knob position 0..1. Its table differs from the forward one
    at knob position 75 (2.941 Hz against 2.55 Hz), so the two disagree between positions 71 and 79. */
extern const InvertedCCLookupBase lfoRateNormLookup;
} // namespace torvane::dsp
