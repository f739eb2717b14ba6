#include "Rev12VcfEnv.h"

#include <dsp/ResponseCurves.h>

namespace torvane::dsp
{
const AnalogEnvelope::Model Rev12VcfEnv::model { { idle, attackLinear, attackExponential, decayLinear, decayExponential, sustain,
                                                   releaseLinear, noStage, fastFade },
                                                 0.60271132f, // attack overshoot
                                                 0.39728865f, // decay overshoot
                                                 0.39728865f, // release overshoot
                                                 0.649f, // attack threshold
                                                 0.127f, // attack linear fraction
                                                 0.22f, // decay threshold factor
                                                 0.381f, // decay linear fraction
                                                 0.0f, // the release has no exponential part
                                                 0.381f, // release linear fraction
                                                 &vcf_riseLookup,
                                                 &vcf_fallLookup,
                                                 Vintage::filterEnvelopeDepth,
                                                 true };
} // namespace torvane::dsp
