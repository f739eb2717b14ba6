#pragma once

namespace torvane::dsp
{
/** Laws that turn a control's 0..1 travel into sound, read by the engine and by the knobs' value texts. */

/** Most controls that become levels or amounts (mixer levels, pulse widths, envelope sustain and amount,
    poly-mod, LFO amount and source mix) are scaled by 127/120 and clamped to 0..1, so the top 7/127 of
    the travel already gives the maximum. */
constexpr float levelTravelScale = 127.0f / 120.0f;
/** The travel at which a scaled control reaches its maximum. */
constexpr float levelTravelTop = 120.0f / 127.0f;

/** A filter model's cutoff law: the base cutoff at control c is topHz x 2^(octaves x (c - 1)) for c up to
    levelTravelTop, and stays there above it. */
struct CutoffLaw
{
    float topHz;
    float octaves;
};

constexpr CutoffLaw rev12CutoffLaw { 12735.0f, 10.474f };
constexpr CutoffLaw rev3CutoffLaw { 13300.0f, 10.566f };
} // namespace torvane::dsp
