#include "VcaTorvane.h"

#include <dsp/ResponseCurves.h>

namespace torvane::dsp
{
const AnalogEnvelope::Model Vca::model { { idle, noStage, attackExponential, decayLinear, decayExponential, sustain,
                                           releaseLinear, releaseExponential, fastFade },
                                         0.999954581f, // attack overshoot
                                         0.0701583773f, // decay overshoot
                                         0.0701583773f, // release overshoot
                                         0.0f, // no linear attack
                                         0.0f,
                                         0.299f, // decay threshold factor
                                         0.085f, // decay linear fraction
                                         0.299f, // release threshold factor
                                         0.085f, // release linear fraction
                                         &vca_riseLookup,
                                         &vca_fallLookup,
                                         Vintage::amplifierEnvelopeDepth,
                                         false };
} // namespace torvane::dsp
