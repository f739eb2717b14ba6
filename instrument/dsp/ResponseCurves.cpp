/*
 * Holds the measured response curves as constant tables: four envelope time curves and the layer
 * LFO rate in both directions. Each list has 33 values, matched by index to ccCurveKnobPositions,
 * so a value added, dropped or moved shifts the curve against the knob. Reads between two measured
 * positions are interpolated linearly.
 */
#include "ResponseCurves.h"

namespace torvane::dsp
{
// Position 63 gives 0.19 s and 67 gives 0.28 s, so 65 reads about 0.235 s. The last two values are
// equal, as in the other curves here, which keeps the time flat from 120 to 127.
const CCLookupBase vcf_riseLookup ({ 0.001f, 0.007f, 0.008f, 0.009f, 0.01f,  0.013f, 0.015f, 0.017f, 0.02f, 0.025f, 0.037f,
                                     0.043f, 0.046f, 0.07f,  0.1f,   0.155f, 0.19f,  0.28f,  0.4f,   0.58f, 1.2f,   2.2f,
                                     2.9f,   3.3f,   3.6f,   4.6f,   6.5f,   9.3f,   13.5f,  19.5f,  26.0f, 27.0f,  27.0f });

const CCLookupBase vcf_fallLookup ({ 0.001f, 0.001f, 0.001f, 0.002f, 0.002f, 0.003f, 0.003f, 0.007f, 0.009f, 0.012f, 0.017f,
                                     0.025f, 0.04f,  0.05f,  0.08f,  0.12f,  0.18f,  0.29f,  0.42f,  0.6f,   1.25f,  2.35f,
                                     3.1f,   3.5f,   3.9f,   4.9f,   7.0f,   10.0f,  15.0f,  23.0f,  29.0f,  30.0f,  30.0f });

const CCLookupBase vca_riseLookup ({ 0.001f, 0.001f, 0.002f, 0.003f, 0.004f, 0.005f, 0.008f, 0.009f, 0.011f, 0.016f, 0.02f,
                                     0.03f,  0.046f, 0.07f,  0.08f,  0.175f, 0.19f,  0.28f,  0.46f,  0.65f,  1.3f,   2.45f,
                                     3.25f,  3.6f,   4.05f,  5.0f,   7.2f,   10.15f, 15.0f,  21.22f, 28.5f,  29.0f,  29.0f });

const CCLookupBase vca_fallLookup ({ 0.001f, 0.001f, 0.002f, 0.003f, 0.004f, 0.005f, 0.006f, 0.007f, 0.009f, 0.012f, 0.018f,
                                     0.024f, 0.036f, 0.06f,  0.08f,  0.12f,  0.15f,  0.24f,  0.32f,  0.457f, 0.9f,   1.8f,
                                     2.5f,   2.9f,   3.2f,   4.0f,   5.7f,   8.0f,   12.0f,  17.0f,  23.0f,  23.5f,  23.5f });

// Any edit here must be repeated in lfoRateNormLookup, and the rates must keep ascending for that
// inverse to work. Position 85 lies between 4.0 and 5.2 Hz and reads about 4.6 Hz; the inverse
// turns 4.6 Hz back into 85/127, about 0.669.
const CCLookupBase lfoRateDenormLookup ({ 0.04762f, 0.0625f, 0.077f, 0.0875f, 0.1f,   0.143f, 0.167f, 0.208f, 0.278f,
                                          0.357f,   0.455f,  0.485f, 0.602f,  0.758f, 0.98f,  1.136f, 1.471f, 1.786f,
                                          2.273f,   2.55f,   3.2f,   4.0f,    5.2f,   6.0f,   7.4f,   9.25f,  10.8f,
                                          13.1f,    16.0f,   20.4f,  25.0f,   28.0f,  28.0f });

// The forward curve's own rates, so that a rate typed back lands on the knob position that shows it.
const InvertedCCLookupBase lfoRateNormLookup ({ 0.04762f, 0.0625f, 0.077f, 0.0875f, 0.1f,   0.143f, 0.167f, 0.208f, 0.278f,
                                                0.357f,   0.455f,  0.485f, 0.602f,  0.758f, 0.98f,  1.136f, 1.471f, 1.786f,
                                                2.273f,   2.55f,   3.2f,   4.0f,    5.2f,   6.0f,   7.4f,   9.25f,  10.8f,
                                                13.1f,    16.0f,   20.4f,  25.0f,   28.0f,  28.0f });
} // namespace torvane::dsp
