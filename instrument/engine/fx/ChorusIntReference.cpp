/*
 * A modulated-delay stereo chorus working on twice-oversampled interleaved frames, where n counts
 * samples at the host rate and so covers 2n frames. High-passed input goes into a ring written
 * downwards, and two or four taps, swept by mirrored triangle LFOs, read it back with cubic
 * interpolation; the mode decides how taps and output high-passes are combined with the dry
 * signal. Process splits the work at the end of a mix ramp and into short sections, and
 * ProcessBlock picks a single-loop kernel or a three-pass path. The setters depend on the sample
 * rate, so SetSampleRate comes before them. Exact zeros in the filters and a run of silent writes
 * tell when SkipSilence may replace Process.
 */
#include "ChorusIntReference.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define TORVANE_CHORUS_SSE2 1
#else
    #define TORVANE_CHORUS_SSE2 0
#endif

namespace
{
/** Four high-passes side by side (the two inputs' and the two outputs'), each lane with HighPass::process's
    operations, roundings and double sums. */
template <typename HighPass>
struct HighPassQuad
{
    // Loads the four filters' states and coefficients into lanes. Until the destructor stores them
    // back, the filters' own y1 and y2 are out of date in the SSE2 build, so nothing else may
    // process or flush them meanwhile.
    explicit HighPassQuad (HighPass* const (&sources)[4]) noexcept : filters (sources)
    {
#if TORVANE_CHORUS_SSE2
        const auto gather = [&] (auto member)
        { return _mm_setr_ps (sources[0]->*member, sources[1]->*member, sources[2]->*member, sources[3]->*member); };
        y1 = gather (&HighPass::y1);
        y2 = gather (&HighPass::y2);
        a1 = gather (&HighPass::a1);
        b0 = gather (&HighPass::b0);
        const auto a2 = gather (&HighPass::a2);
        // Widened to double, two lanes to a register, because the feedback sum is taken in double
        // and rounded to float once at the end.
        a2Low = _mm_cvtps_pd (a2);
        a2High = _mm_cvtps_pd (_mm_movehl_ps (a2, a2));
#endif
    }

    // Writes the lanes' states back to the filters. The plain build has nothing to store, since
    // there the filters themselves are processed.
    ~HighPassQuad()
    {
#if TORVANE_CHORUS_SSE2
        alignas (16) float first[4], second[4];
        _mm_store_ps (first, y1);
        _mm_store_ps (second, y2);

        for (int lane = 0; lane < 4; ++lane)
        {
            filters[lane]->y1 = first[lane];
            filters[lane]->y2 = second[lane];
        }
#endif
    }

    HighPassQuad (const HighPassQuad&) = delete;
    HighPassQuad& operator= (const HighPassQuad&) = delete;

    void process (float x0, float x1, float x2, float x3, float (&y)[4]) noexcept
    {
#if TORVANE_CHORUS_SSE2
        const auto x = _mm_setr_ps (x0, x1, x2, x3);
        // These two products are rounded to float before they are widened; only the a2 product is
        // formed in double. Merging them into the double sum would change the rounding.
        const auto feedback = _mm_mul_ps (a1, y1);
        const auto input = _mm_mul_ps (b0, x);
        const auto sum = [] (__m128 f, __m128d a2, __m128 older, __m128 in)
        { return _mm_add_pd (_mm_sub_pd (_mm_cvtps_pd (f), _mm_mul_pd (a2, _mm_cvtps_pd (older))), _mm_cvtps_pd (in)); };
        const auto low = sum (feedback, a2Low, y2, input);
        const auto high = sum (_mm_movehl_ps (feedback, feedback), a2High, _mm_movehl_ps (y2, y2), _mm_movehl_ps (input, input));
        const auto next = _mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high));
        const auto flush = _mm_set1_ps (ChorusIntReference::stateFlush);
        // The output is the second difference of the state, next - 2 * y1 + y2, which removes DC.
        // Adding and then subtracting the flush constant rounds very small results to zero, so
        // silence reaches the ring as exact zeros.
        const auto result =
            _mm_sub_ps (_mm_add_ps (_mm_add_ps (_mm_sub_ps (next, _mm_mul_ps (_mm_set1_ps (2.0f), y1)), y2), flush), flush);
        // The older state must be taken before y1 is overwritten.
        y2 = y1;
        y1 = next;
        _mm_storeu_ps (y, result);
#else
        y[0] = filters[0]->process (x0);
        y[1] = filters[1]->process (x1);
        y[2] = filters[2]->process (x2);
        y[3] = filters[3]->process (x3);
#endif
    }

private:
    // A reference to the caller's array of pointers, which must outlive the quad because the
    // destructor still reads it.
    HighPass* const (&filters)[4];
#if TORVANE_CHORUS_SSE2
    __m128 y1, y2, a1, b0;
    __m128d a2Low, a2High;
#endif
};

/** readTap's interpolation of the taps, times the gain, with its operations: four taps side by side in
    vector lanes, two (too few to pay for the lanes' shuffles) one by one. */
template <int taps>
[[gnu::always_inline]] inline void interpolateTaps (const float (&y)[4][4], const float (&t)[4], float gain,
                                                    float (&wet)[4]) noexcept
{
#if TORVANE_CHORUS_SSE2
    if constexpr (taps == 4)
    {
        // Built from the scalars rather than loaded, so no load waits on the four stores before it.
        const auto row = [&y] (int c) { return _mm_setr_ps (y[c][0], y[c][1], y[c][2], y[c][3]); };
        const auto y0 = row (0), y1 = row (1), y2 = row (2), y3 = row (3);
        const auto fraction = _mm_setr_ps (t[0], t[1], t[2], t[3]);
        // A cubic through the two middle points: t = 0 gives y1 and t = 1 gives y2, while y0 and
        // y3 shape the slopes. For the points 0, 0, 1, 1 and t = 0.5, c1 is 0.5, c3 is -1 and c2
        // is 1.5, which gives 0.5.
        const auto c1 = _mm_mul_ps (_mm_set1_ps (0.5f), _mm_sub_ps (y2, y0));
        const auto c3 = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.5f), _mm_sub_ps (y1, y2)),
                                    _mm_mul_ps (_mm_set1_ps (0.5f), _mm_sub_ps (y3, y0)));
        const auto c2 = _mm_add_ps (_mm_sub_ps (c1, c3), _mm_sub_ps (y0, y1));
        const auto value = _mm_add_ps (
            y1, _mm_mul_ps (fraction, _mm_add_ps (c1, _mm_mul_ps (fraction, _mm_add_ps (c2, _mm_mul_ps (fraction, c3))))));
        _mm_storeu_ps (wet, _mm_mul_ps (value, _mm_set1_ps (gain)));
        return;
    }
#endif

    // Runs for two taps, and for four where SSE2 is absent. The operations and their order match
    // the lanes above, so the results round alike.
    for (int tap = 0; tap < taps; ++tap)
    {
        const auto c1 = 0.5f * (y[2][tap] - y[0][tap]);
        const auto c3 = 1.5f * (y[1][tap] - y[2][tap]) + 0.5f * (y[3][tap] - y[0][tap]);
        const auto c2 = c1 - c3 + (y[0][tap] - y[1][tap]);
        wet[tap] = (y[1][tap] + t[tap] * (c1 + t[tap] * (c2 + t[tap] * c3))) * gain;
    }
}

constexpr float twoPi = 6.2831853f;
constexpr float pi = 3.1415927f;
constexpr int ringChannels = 2;
// Right comes first in a ring frame, the reverse of the input and output frames, where the left
// sample has the even index.
constexpr int ringRight = 0;
constexpr int ringLeft = 1;
constexpr float percent = 0.01f;
} // namespace

ChorusIntReference::ChorusIntReference() : ring (std::make_unique<float[]> (ringFrames * ringChannels + 8))
{
    Resume();
}

//======================================================================================================
void ChorusIntReference::HighPass::tune (float frequency, float q, float rate) noexcept
{
    // The extra half relates the frequency to the doubled rate the filter runs at: 180 Hz at 48000
    // gives 0.001875. The poles have radius exp (-pi * e / q), whose square is a2, so a positive
    // frequency and q keep the filter stable.
    const auto e = frequency * 0.5f / rate;
    a1 = 2.0f * std::cos (twoPi * e) * std::exp (-pi * e / q);
    a2 = std::exp (-twoPi * e / q);
    b0 = 1.0f;
}

// Both states must be small at once, because one of them can pass near zero while the filter still
// rings. isSilent() compares them with exact zero, which this makes reachable.
void ChorusIntReference::HighPass::flush() noexcept
{
    // The flush below leaves a tail too small to matter circling in the filter for ever; once it is that
    // small it is silence, and the chorus may rest.
    if (std::abs (y1) < restLimit && std::abs (y2) < restLimit)
    {
        y1 = y2 = 0.0f;
        return;
    }

    y1 = (y1 + stateFlush) - stateFlush;
    y2 = (y2 + stateFlush) - stateFlush;
}

//======================================================================================================
void ChorusIntReference::SetSampleRate (float newSampleRate)
{
    // The depth and the LFO rate are stored already scaled by the old rate, and a mix ramp keeps
    // its old steps, so SetDepth, SetRate and SetMix have to be called again afterwards.
    sampleRate = newSampleRate;
    // At least one sample, so the division below has no zero divisor.
    rampLength = std::max (1, static_cast<int> (rampSeconds * sampleRate));
    rampStep = 1.0f / static_cast<float> (rampLength);
    // Also recomputes the centre, which the smoothers below take as their starting point.
    SetCutoffs();

    // Mode 4's smoothed taps start where the taps are instead of gliding in from no delay.
    for (auto& smoother : smoothers)
    {
        smoother.coefficient = 1.0f - std::exp (-twoPi * smootherHz / sampleRate);
        smoother.state = static_cast<float> (centre);
    }
}

// Returns to a dry, silent state. The tap positions, slopes and filter coefficients are kept. The
// wet gain stays at 0 until SetMix starts a ramp.
void ChorusIntReference::Resume()
{
    writeIndex = 1;
    // Forgetting the history is what silences the ring: its samples are left in place, but holds()
    // decides whether a tap may see them.
    history.clear();

    for (auto* filter : { &outputHighPassA, &outputHighPassB, &inputHighPassLeft, &inputHighPassRight })
        filter->clear();

    lowPassLeft.state = lowPassRight.state = 0.0f;
    wetGain = wetStep = 0.0f;
    dryGain = 1.0f;
    dryStep = 0.0f;
    blend = blendStep = 0.0f;
    rampCountdown = 0;

    // What the ring held reads as silence until written again.
    silentRun = silentRunNeeded;
}

void ChorusIntReference::SetDepth (float value)
{
    // Milliseconds become frames at the doubled rate: at 48000 one millisecond is 96 frames.
    depth = (depthSpanMs * value + depthFloorMs) * 2.0f * sampleRate / 1000.0f;
    // Bounds and accumulators are fixed-point frame counts with 16 fractional bits. The
    // subtraction below is unsigned, so the span must not exceed the centre.
    const auto span = static_cast<std::uint64_t> (depth * fixedOne);
    upperBound = centre + span;
    lowerBound = centre - span;
    updateSlopes();
}

void ChorusIntReference::SetRate (float hertz)
{
    // One cycle crosses the depth four times at depth * rate per frame, which takes 4 / rate
    // frames. For 0.5 Hz at 48000 that is 192000 frames, or two seconds at 96000 frames a second.
    rate = 2.0f * hertz / sampleRate;
    updateSlopes();
}

// Recomputes the speed of both triangles but keeps their direction, so turning a knob does not
// make a tap jump back. With a right slope of -500 and a new speed of 800, right becomes -800 and
// left 800. The left tap mirrors the right one.
void ChorusIntReference::updateSlopes()
{
    const auto s1 = static_cast<std::int64_t> (depth * rate * fixedOne);
    const auto s2 = static_cast<std::int64_t> (static_cast<double> (rate) * secondLfoRatio * depth * fixedOne);

    slopes[T1R] = slopes[T1R] >= 0 ? s1 : -s1;
    slopes[T1L] = -slopes[T1R];
    slopes[T2R] = slopes[T2R] >= 0 ? s2 : -s2;
    slopes[T2L] = -slopes[T2R];
}

// Selects the filter frequencies and gains for a mode; the routing itself is chosen in
// ProcessBlock. SetCutoffs at the end also puts the taps back at the centre, so a mode change
// restarts the sweep from there, while the filters keep their states.
void ChorusIntReference::SetMode (int newMode)
{
    mode = newMode;
    const auto dark = newMode >= 3;
    inputHighPassHz = dark ? 45.0f : 180.0f;
    lowPassHz = dark ? 750.0f : 3000.0f;
    inputQ = 0.5f;
    outputQ = 0.5f;
    centreDelay = centreDelayMs;
    outputHighPassHz = newMode == 4 ? 560.0f : 280.0f;
    // Enters the output in mode 1 alone; the other modes subtract the filtered taps at full level.
    crossGain = dark ? 0.5f : 0.21f;
    SetCutoffs();
}

void ChorusIntReference::SetMix (float value)
{
    // The mix is cut down to whole percents: 0.555 becomes 55.
    const auto p = static_cast<int> (100.0f * value);
    mix = p;
    const auto d = static_cast<float> (p) * percent;
    // Each step is the distance from the present value divided by the ramp length, so a change
    // made during a ramp continues from where the gains are. A mix of 0.5 aims at wet 0.25 and dry
    // 0.75, which add up to 1; the low-pass blend grows with the square of the mix.
    blendStep = (d * d * blendScale - blend) * rampStep;
    wetStep = (d / 2.0f - wetGain) * rampStep;
    dryStep = (1.0f - d / 2.0f - dryGain) * rampStep;
    rampCountdown = rampLength;
    active = true;
}

void ChorusIntReference::SetDelay()
{
    // The fraction of a frame is dropped before the shift: 264.6 frames become 264, stored as 264
    // * 65536.
    centre = static_cast<std::uint64_t> (static_cast<std::int64_t> (centreDelay * 2.0f * sampleRate / 1000.0f)) << 16;

    // Both taps of each pair restart at the same point, which keeps them mirror images about the
    // centre while their slopes are opposite.
    for (auto& accumulator : accumulators)
        accumulator = centre;
}

void ChorusIntReference::SetCutoffs()
{
    SetDelay();
    inputHighPassLeft.tune (inputHighPassHz, inputQ, sampleRate);
    inputHighPassRight.tune (inputHighPassHz, inputQ, sampleRate);
    outputHighPassA.tune (outputHighPassHz, outputQ, sampleRate);
    outputHighPassB.tune (outputHighPassHz, outputQ, sampleRate);
    // The half again stands for the doubled rate. At 3000 Hz and 48000 the coefficient is about
    // 0.178.
    lowPassLeft.coefficient = lowPassRight.coefficient = 1.0f - std::exp (-twoPi * 0.5f * lowPassHz / sampleRate);
}

//======================================================================================================
void ChorusIntReference::Process (const float* in, float* out, long n)
{
    // Remembered because processing moves writeIndex; wroteSilence() needs the place where this
    // call began writing.
    const auto firstFrame = writeIndex;
    const auto runBefore = silentRun;
    silentRun = 0;

    for (auto* filter : { &outputHighPassA, &outputHighPassB, &inputHighPassLeft, &inputHighPassRight })
        filter->flush();

    // The same treatment as the high-passes' flush, so the low-passes also reach exact zero.
    for (auto* lowPass : { &lowPassLeft, &lowPassRight })
        lowPass->state = std::abs (lowPass->state) < restLimit ? 0.0f : (lowPass->state + stateFlush) - stateFlush;

    if (rampCountdown <= 0)
    {
        ProcessSection (in, out, n);
    }
    else if (n < rampCountdown)
    {
        // The ramp outlasts this call, so the steps stay in force and only the countdown moves.
        ProcessSection (in, out, n);
        rampCountdown -= static_cast<int> (n);
    }
    else
    {
        // Splits the call where the ramp ends, so the gains stop at their targets instead of
        // running past them. With 100 samples left and n = 256, the first 100 are processed with
        // the steps and the other 156 without, starting 400 floats into the arrays. If n equals
        // the countdown, the second section is empty.
        const auto first = static_cast<long> (rampCountdown);
        ProcessSection (in, out, first);
        blendStep = wetStep = dryStep = 0.0f;
        ClearModMixDelta();
        ProcessSection (in + 4 * first, out + 4 * first, n - first);
        rampCountdown = 0;

        // A mix of 0 clears the flag only once the fade has been played out.
        if (mix == 0)
            active = false;
    }

    // Silence written during a mix ramp counts too: the ramp sets the output's gains, not what the ring holds.
    silentRun = wroteSilence (firstFrame, n) ? std::min (silentRunNeeded, runBefore + n) : 0;
}

void ChorusIntReference::ProcessSection (const float* in, float* out, long n)
{
    // Besides limiting how much of the scratch arrays is used, the section length sets how often
    // the LFOs are checked for a turn, so SkipSilence has to cut its time in the same way.
    while (n > maximumSection)
    {
        ProcessBlock (in, out, maximumSection);
        in += 4 * maximumSection;
        out += 4 * maximumSection;
        n -= maximumSection;
    }

    if (n > 0)
        ProcessBlock (in, out, n);
}

// Reverses a triangle whose rising tap has passed the upper bound. Checking one bound is enough,
// since the other tap of the pair is then at the mirrored low end. The check comes at the end of a
// block, so a tap may overshoot by up to one block's travel. After the swap the other tap is the
// rising one, so an overshoot does not cause a second turn.
void ChorusIntReference::turnTriangles() noexcept
{
    // Mode 1 uses the first pair alone; the second pair does not move and must not be turned.
    for (int lfo = 0; lfo < (mode == 1 ? 1 : 2); ++lfo)
    {
        const auto right = 2 * lfo;
        const auto rising = slopes[right] > 0 ? right : right + 1;

        if (accumulators[rising] > upperBound)
            std::swap (slopes[right], slopes[right + 1]);
    }
}

bool ChorusIntReference::wroteSilence (std::uint16_t firstFrame, long n) const noexcept
{
    if (n > silentRunNeeded)
        n = silentRunNeeded;

    for (long m = 0; m < 2 * n; ++m)
    {
        // Two frames a sample, going down from the first one written. The cast wraps the index:
        // from frame 1 the order is 1, 0, 65535.
        const auto* frame = ring.get() + static_cast<size_t> (static_cast<std::uint16_t> (firstFrame - m)) * ringChannels;

        if (frame[ringLeft] != 0.0f || frame[ringRight] != 0.0f)
            return false;
    }

    return true;
}

// Silence needs three things together: enough silent writes behind the taps, no mix ramp still
// running, and every filter state at exact zero. If one is missing, skipping Process could drop a
// tail or freeze a fade.
bool ChorusIntReference::isSilent() const noexcept
{
    const auto empty = [] (const HighPass& filter) { return filter.y1 == 0.0f && filter.y2 == 0.0f; };

    return silentRun >= silentRunNeeded && rampCountdown <= 0 && empty (outputHighPassA) && empty (outputHighPassB)
        && empty (inputHighPassLeft) && empty (inputHighPassRight) && lowPassLeft.state == 0.0f && lowPassRight.state == 0.0f;
}

void ChorusIntReference::SkipSilence (long n)
{
    // Process's sections, and in each what ProcessBlock does to the taps: the same steps in the same order.
    while (n > 0)
    {
        // Cut as ProcessSection does it, so that the triangles turn at the same moments as they
        // would with audio.
        const auto section = std::min (n, static_cast<long> (maximumSection));
        n -= section;

        if (mode > 24)
            continue;

        const auto taps = mode == 1 ? 2 : numTaps;
        const auto smoothed = mode == 4;

        for (int tap = 0; tap < taps; ++tap)
        {
            auto accumulator = accumulators[tap];
            auto smoother = smoothers[tap];
            const auto slope = slopes[tap];

            // Two LFO steps a sample, one for each oversampled frame.
            for (long m = 0; m < 2 * section; ++m)
            {
                // The smoother sees the position before the slope is added, as in ProcessBlock.
                // The reverse order would leave the mode 4 taps slightly elsewhere when sound
                // returns.
                if (smoothed)
                    smoother.state += (static_cast<float> (accumulator) - smoother.state) * smoother.coefficient;

                accumulator = static_cast<std::uint64_t> (static_cast<std::int64_t> (accumulator) + slope);
            }

            accumulators[tap] = accumulator;
            smoothers[tap] = smoother;
        }

        wetGain += wetStep * static_cast<float> (section);
        turnTriangles();
    }
}

inline bool ChorusIntReference::holds (std::uint16_t frame) const noexcept
{
    // Mirrored, the frames are written upwards as the history counts them.
    constexpr int top = ringFrames - 1;
    return history.holds (top - frame, top - writeIndex);
}

// Reads one ring channel at a fixed-point position. Writing runs downwards, so a higher frame is
// an older one, and adding an offset to the writing position is a delay. From frame 100 with an
// offset of 250.5 frames, the first neighbour is frame 350 and t is 0.5, so the result lies
// between frames 351 and 352. With settled true the caller vouches that the history needs no
// check.
inline float ChorusIntReference::readTap (int channel, std::uint64_t position, bool settled) const noexcept
{
    const auto frame = static_cast<std::uint16_t> (position >> 16);
    const auto t = static_cast<float> (position & 0xFFFF) * static_cast<float> (1.0 / fixedOne);
    const auto at = [this, channel, settled] (std::uint16_t f)
    { return settled || holds (f) ? ring[static_cast<size_t> (f) * ringChannels + static_cast<size_t> (channel)] : 0.0f; };

    const auto y0 = at (frame);
    const auto y1 = at (static_cast<std::uint16_t> (frame + 1));
    const auto y2 = at (static_cast<std::uint16_t> (frame + 2));
    const auto y3 = at (static_cast<std::uint16_t> (frame + 3));

    const auto c1 = 0.5f * (y2 - y0);
    const auto c3 = 1.5f * (y1 - y2) + 0.5f * (y3 - y0);
    const auto c2 = c1 - c3 + (y0 - y1);
    return y1 + t * (c1 + t * (c2 + t * c3));
}

// Tells whether each tap, throughout the next n samples, reads only frames written before the step
// it is on. That is the condition for processFused to match the three-pass path, which writes its
// whole input first.
bool ChorusIntReference::tapsReadBehind (long n) const noexcept
{
    const auto taps = mode == 1 ? 2 : numTaps;
    auto lowest = std::numeric_limits<double>::infinity(), highest = -lowest;

    for (int tap = 0; tap < taps; ++tap)
    {
        const auto start = static_cast<double> (accumulators[tap]);
        // The motion within a block is linear, so its two ends bound it.
        const auto end = start + static_cast<double> (slopes[tap]) * static_cast<double> (2 * n);
        lowest = std::min ({ lowest, start, end });
        highest = std::max ({ highest, start, end });

        // The smoothed taps follow the accumulators from where they are.
        if (mode == 4)
        {
            lowest = std::min (lowest, static_cast<double> (smoothers[tap].state));
            highest = std::max (highest, static_cast<double> (smoothers[tap].state));
        }
    }

    // A read spans four frames; the margins cover the smoother's rounding.
    constexpr double margin = 2.0 * fixedOne;
    // The first test keeps reads at least two frames behind the writing position; the second keeps
    // the oldest read from wrapping round onto frames of this block. For n = 32 the highest offset
    // must stay more than 70 frames below the ring's size. A position that wrapped below zero
    // converts to a huge value and fails here.
    return lowest >= margin && highest + margin + fixedOne * static_cast<double> (4 + 2 * n) < fixedOne * ringFrames;
}

// ProcessBlock's three passes in one loop, valid only when tapsReadBehind (n) holds. Layout 0 is
// mode 1, layout 1 is mode 3 and layout 2 serves the rest; smoothed belongs to mode 4, and settled
// drops the history check from each read. Changes to the sound must be made here and in
// ProcessBlock alike.
template <int layout, bool smoothed, bool settled>
void ChorusIntReference::processFused (const float* in, float* out, long n) noexcept
{
    constexpr int taps = layout == 0 ? 2 : numTaps;
    const auto firstFrame = writeIndex;

    // The reads' checks look at the history as the whole block leaves it, as ProcessBlock's do.
    writeIndex = static_cast<std::uint16_t> (firstFrame - 2 * n);
    history.wrote (static_cast<int> (2 * n));

    auto lowLeft = lowPassLeft, lowRight = lowPassRight;
    std::uint64_t accumulator[numTaps];
    Smoother smoother[numTaps];
    std::int64_t slope[numTaps];

    for (int tap = 0; tap < numTaps; ++tap)
    {
        accumulator[tap] = accumulators[tap];
        smoother[tap] = smoothers[tap];
        slope[tap] = slopes[tap];
    }

    auto* const frames = ring.get();
    auto index = firstFrame;
    auto gain = wetGain;
    // Each tap's four neighbours and fraction; the lanes of taps not in use hold silence.
    float points[4][numTaps] {}, fractions[numTaps] {};

    {
        // The lane order fixes the meaning of filtered: 0 and 1 go to the ring, 2 and 3 to the
        // outputs. The enclosing braces matter too, since the quad stores the filter states when
        // it goes out of scope.
        HighPass* const highPasses[4] = { &inputHighPassLeft, &inputHighPassRight, &outputHighPassA, &outputHighPassB };
        HighPassQuad<HighPass> quad (highPasses);

        for (long k = 0; k < n; ++k)
        {
            for (int j = 0; j < 2; ++j)
            {
                const auto m = 2 * k + j;

                // The taps read frames written before this step's, and are interpolated side by side.
                const auto framePosition = static_cast<std::uint64_t> (static_cast<std::uint16_t> (firstFrame - m)) << 16;

                for (int tap = 0; tap < taps; ++tap)
                {
                    const auto channel = (tap == T1R || tap == T2R) ? ringRight : ringLeft;
                    auto offset = accumulator[tap];

                    if constexpr (smoothed)
                    {
                        smoother[tap].state +=
                            (static_cast<float> (accumulator[tap]) - smoother[tap].state) * smoother[tap].coefficient;
                        // The half rounds to the nearest fixed-point unit instead of cutting down.
                        offset = static_cast<std::uint64_t> (smoother[tap].state + 0.5f);
                    }

                    const auto position = framePosition + offset;
                    const auto frame = static_cast<std::uint16_t> (position >> 16);
                    fractions[tap] = static_cast<float> (position & 0xFFFF) * static_cast<float> (1.0 / fixedOne);

                    for (int c = 0; c < 4; ++c)
                    {
                        // Neighbours wrap at 16 bits: from frame 65534 they are 65534, 65535, 0
                        // and 1.
                        const auto f = static_cast<std::uint16_t> (frame + c);
                        points[c][tap] = settled || holds (f) ? frames[static_cast<size_t> (f) * ringChannels + channel] : 0.0f;
                    }

                    accumulator[tap] = static_cast<std::uint64_t> (static_cast<std::int64_t> (accumulator[tap]) + slope[tap]);
                }

                float wet[numTaps];
                interpolateTaps<taps> (points, fractions, gain, wet);

                const auto inLeft = in[2 * m];
                const auto inRight = in[2 * m + 1];
                const auto dryLeft = (inLeft + blend * lowLeft.process (inLeft)) * dryGain;
                const auto dryRight = (inRight + blend * lowRight.process (inRight)) * dryGain;

                // Lanes: the ring's left and right, then the outputs' A and B.
                float filtered[4];

                if constexpr (layout == 0)
                    quad.process (inLeft, inRight, wet[T1L], wet[T1R], filtered);
                else if constexpr (layout == 1)
                    quad.process (inLeft, inRight, wet[T2R], wet[T1R], filtered);
                else
                    quad.process (inLeft, inRight, wet[T1L], wet[T1R], filtered);

                // Stored after the taps were read, which is why the taps must stay behind the
                // writing position.
                auto* frame = frames + static_cast<size_t> (index) * ringChannels;
                frame[ringLeft] = filtered[0];
                frame[ringRight] = filtered[1];
                --index;

                float left, right;

                if constexpr (layout == 0)
                {
                    left = dryLeft + wet[T1R] - crossGain * filtered[2];
                    right = dryRight + wet[T1L] - crossGain * filtered[3];
                }
                else if constexpr (layout == 1)
                {
                    left = dryLeft + wet[T1R] + wet[T1L] - filtered[2];
                    right = dryRight + wet[T2R] + wet[T2L] - filtered[3];
                }
                else
                {
                    left = dryLeft + wet[T1R] + wet[T2R] - filtered[2];
                    right = dryRight + wet[T1L] + wet[T2L] - filtered[3];
                }

                out[2 * m] = left;
                out[2 * m + 1] = right;
            }

            // Gains move once a sample, so both of its oversampled frames share the same values.
            dryGain += dryStep;
            blend += blendStep;
            gain += wetStep;
        }
    }

    lowPassLeft = lowLeft;
    lowPassRight = lowRight;

    // Only the taps in use are stored; in layout 0 the second pair stays where it was.
    for (int tap = 0; tap < taps; ++tap)
    {
        accumulators[tap] = accumulator[tap];
        smoothers[tap] = smoother[tap];
    }

    // Added as one product, as in ProcessBlock and SkipSilence, not copied from the stepped gain,
    // whose repeated additions may round differently.
    wetGain += wetStep * static_cast<float> (n);
    turnTriangles();
}

// Processes one section of at most maximumSection samples. The single loop is taken when the taps
// stay behind the writing position; otherwise the input is written first, then each tap is read
// over the whole block, then the outputs are formed.
void ChorusIntReference::ProcessBlock (const float* in, float* out, long n)
{
    // Such modes leave the output array, the ring and the LFOs untouched, and SkipSilence keeps to
    // the same limit.
    if (mode > 24)
        return;

    if (tapsReadBehind (n))
    {
        // Settled as the block will leave the history: a read of this block's frames needs no check.
        auto after = history;
        // Tried on a copy, because the kernel itself records the writes in the real history.
        after.wrote (static_cast<int> (2 * n));
        const auto settled = after.isSettled();
        const auto run = [&] (auto kernel) { (this->*kernel) (in, out, n); };

        if (mode == 1)
            run (settled ? &ChorusIntReference::processFused<0, false, true>
                         : &ChorusIntReference::processFused<0, false, false>);
        else if (mode == 3)
            run (settled ? &ChorusIntReference::processFused<1, false, true>
                         : &ChorusIntReference::processFused<1, false, false>);
        else if (mode == 4)
            run (settled ? &ChorusIntReference::processFused<2, true, true> : &ChorusIntReference::processFused<2, true, false>);
        else
            run (settled ? &ChorusIntReference::processFused<2, false, true>
                         : &ChorusIntReference::processFused<2, false, false>);

        return;
    }

    const auto firstFrame = writeIndex;

    // Input stage: the dry path with its low-pass blend, and the high-passed input into the ring. The
    // filters work on local copies, so their states stay in registers.
    {
        auto lowLeft = lowPassLeft, lowRight = lowPassRight;
        auto highLeft = inputHighPassLeft, highRight = inputHighPassRight;
        auto* const frames = ring.get();
        auto index = writeIndex;

        for (long k = 0; k < n; ++k)
        {
            for (int j = 0; j < 2; ++j)
            {
                const auto m = 2 * k + j;
                const auto left = in[2 * m];
                const auto right = in[2 * m + 1];

                dryScratch[2 * m] = (left + blend * lowLeft.process (left)) * dryGain;
                dryScratch[2 * m + 1] = (right + blend * lowRight.process (right)) * dryGain;

                auto* frame = frames + static_cast<size_t> (index) * ringChannels;
                frame[ringLeft] = highLeft.process (left);
                frame[ringRight] = highRight.process (right);
                --index;
            }

            dryGain += dryStep;
            blend += blendStep;
        }

        lowPassLeft = lowLeft;
        lowPassRight = lowRight;
        inputHighPassLeft = highLeft;
        inputHighPassRight = highRight;
        // Published before the taps run, so their reads can reach frames of this very block and
        // are checked against the history that includes them.
        writeIndex = index;
        history.wrote (static_cast<int> (2 * n));
    }

    const auto settled = history.isSettled();

    // Taps.
    const auto taps = mode == 1 ? 2 : numTaps;
    const auto smoothed = mode == 4;

    for (int tap = 0; tap < taps; ++tap)
    {
        const auto channel = (tap == T1R || tap == T2R) ? ringRight : ringLeft;
        auto accumulator = accumulators[tap];
        auto smoother = smoothers[tap];
        const auto slope = slopes[tap];
        // Every tap replays the same gain ramp from the block's start; the member moves on once,
        // after the last tap.
        auto gain = wetGain;

        for (long k = 0; k < n; ++k)
        {
            for (int j = 0; j < 2; ++j)
            {
                const auto m = 2 * k + j;
                auto offset = accumulator;

                if (smoothed)
                {
                    smoother.state += (static_cast<float> (accumulator) - smoother.state) * smoother.coefficient;
                    offset = static_cast<std::uint64_t> (smoother.state + 0.5f);
                }

                const auto framePosition = static_cast<std::uint64_t> (static_cast<std::uint16_t> (firstFrame - m)) << 16;
                // Eight scratch floats a sample: four taps for each of two frames. Sample 3,
                // second frame, tap 2 lands at 24 + 4 + 2 = 30.
                wetScratch[8 * k + 4 * j + tap] = readTap (channel, framePosition + offset, settled) * gain;
                accumulator = static_cast<std::uint64_t> (static_cast<std::int64_t> (accumulator) + slope);
            }

            gain += wetStep;
        }

        accumulators[tap] = accumulator;
        smoothers[tap] = smoother;
    }

    wetGain += wetStep * static_cast<float> (n);

    // Must follow the storing of the accumulators, which it compares with the bound.
    turnTriangles();

    // Output.
    auto highA = outputHighPassA, highB = outputHighPassB;

    for (long m = 0; m < 2 * n; ++m)
    {
        // Finds the slot the taps were stored in: frame 7 is sample 3, second half, and starts at
        // 28.
        const auto k = m / 2;
        const auto j = m % 2;
        const auto* wet = wetScratch + 8 * k + 4 * j;
        const auto dryLeft = dryScratch[2 * m];
        const auto dryRight = dryScratch[2 * m + 1];
        float left, right;

        if (mode == 1)
        {
            // Each side gets the tap of the other ring channel directly and its own channel's tap
            // high-passed and subtracted, which widens the image.
            left = dryLeft + wet[T1R] - crossGain * highA.process (wet[T1L]);
            right = dryRight + wet[T1L] - crossGain * highB.process (wet[T1R]);
        }
        else if (mode == 3)
        {
            // Here each side adds two taps that move in opposite directions, and the subtracted
            // signals both come from right-channel taps.
            left = dryLeft + wet[T1R] + wet[T1L] - highA.process (wet[T2R]);
            right = dryRight + wet[T2R] + wet[T2L] - highB.process (wet[T1R]);
        }
        else
        {
            // Each side adds one tap from each LFO, both from the opposite ring channel, and
            // subtracts the first LFO's tap of its own channel.
            left = dryLeft + wet[T1R] + wet[T2R] - highA.process (wet[T1L]);
            right = dryRight + wet[T1L] + wet[T2L] - highB.process (wet[T1R]);
        }

        out[2 * m] = left;
        out[2 * m + 1] = right;
    }

    outputHighPassA = highA;
    outputHighPassB = highB;
}
