#include "Rev3VcfEnv.h"

#include <dsp/ResponseCurves.h>

namespace torvane::dsp
{
const AnalogEnvelope::Model Rev3VcfEnv::model { { idle, attackLinear, attackExponential, decayLinear, decayExponential, sustain,
                                                  releaseLinear, releaseExponential, fastFade },
                                                0.0951625705f, // attack overshoot
                                                0.0965634808f, // decay overshoot
                                                0.0965634808f, // release overshoot
                                                0.504f, // attack threshold
                                                0.284f, // attack linear fraction
                                                0.669f, // decay threshold factor
                                                0.586f, // decay linear fraction
                                                0.669f, // release threshold factor
                                                0.586f, // release linear fraction
                                                &vcf_riseLookup,
                                                &vcf_fallLookup,
                                                Vintage::filterEnvelopeDepth,
                                                true };
} // namespace torvane::dsp
