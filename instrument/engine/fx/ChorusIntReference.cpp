#include "ChorusIntReference.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float twoPi = 6.2831853f;
constexpr float pi = 3.1415927f;
constexpr int ringChannels = 2;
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
    const auto e = frequency * 0.5f / rate;
    a1 = 2.0f * std::cos (twoPi * e) * std::exp (-pi * e / q);
    a2 = std::exp (-twoPi * e / q);
    b0 = 1.0f;
}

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
    sampleRate = newSampleRate;
    rampLength = std::max (1, static_cast<int> (rampSeconds * sampleRate));
    rampStep = 1.0f / static_cast<float> (rampLength);
    SetCutoffs();

    // Mode 4's smoothed taps start where the taps are instead of gliding in from no delay.
    for (auto& smoother : smoothers)
    {
        smoother.coefficient = 1.0f - std::exp (-twoPi * smootherHz / sampleRate);
        smoother.state = static_cast<float> (centre);
    }
}

void ChorusIntReference::Resume()
{
    writeIndex = 1;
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
    depth = (depthSpanMs * value + depthFloorMs) * 2.0f * sampleRate / 1000.0f;
    const auto span = static_cast<std::uint64_t> (depth * fixedOne);
    upperBound = centre + span;
    lowerBound = centre - span;
    updateSlopes();
}

void ChorusIntReference::SetRate (float hertz)
{
    rate = 2.0f * hertz / sampleRate;
    updateSlopes();
}

void ChorusIntReference::updateSlopes()
{
    const auto s1 = static_cast<std::int64_t> (depth * rate * fixedOne);
    const auto s2 = static_cast<std::int64_t> (static_cast<double> (rate) * secondLfoRatio * depth * fixedOne);

    slopes[T1R] = slopes[T1R] >= 0 ? s1 : -s1;
    slopes[T1L] = -slopes[T1R];
    slopes[T2R] = slopes[T2R] >= 0 ? s2 : -s2;
    slopes[T2L] = -slopes[T2R];
}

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
    crossGain = dark ? 0.5f : 0.21f;
    SetCutoffs();
}

void ChorusIntReference::SetMix (float value)
{
    const auto p = static_cast<int> (100.0f * value);
    mix = p;
    const auto d = static_cast<float> (p) * percent;
    blendStep = (d * d * blendScale - blend) * rampStep;
    wetStep = (d / 2.0f - wetGain) * rampStep;
    dryStep = (1.0f - d / 2.0f - dryGain) * rampStep;
    rampCountdown = rampLength;
    active = true;
}

void ChorusIntReference::SetDelay()
{
    centre = static_cast<std::uint64_t> (static_cast<std::int64_t> (centreDelay * 2.0f * sampleRate / 1000.0f)) << 16;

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
    lowPassLeft.coefficient = lowPassRight.coefficient = 1.0f - std::exp (-twoPi * 0.5f * lowPassHz / sampleRate);
}

//======================================================================================================
void ChorusIntReference::Process (const float* in, float* out, long n)
{
    const auto firstFrame = writeIndex;
    const auto runBefore = silentRun;
    silentRun = 0;

    for (auto* filter : { &outputHighPassA, &outputHighPassB, &inputHighPassLeft, &inputHighPassRight })
        filter->flush();

    for (auto* lowPass : { &lowPassLeft, &lowPassRight })
        lowPass->state = std::abs (lowPass->state) < restLimit ? 0.0f : (lowPass->state + stateFlush) - stateFlush;

    if (rampCountdown <= 0)
    {
        ProcessSection (in, out, n);
    }
    else if (n < rampCountdown)
    {
        ProcessSection (in, out, n);
        rampCountdown -= static_cast<int> (n);
    }
    else
    {
        const auto first = static_cast<long> (rampCountdown);
        ProcessSection (in, out, first);
        blendStep = wetStep = dryStep = 0.0f;
        ClearModMixDelta();
        ProcessSection (in + 4 * first, out + 4 * first, n - first);
        rampCountdown = 0;

        if (mix == 0)
            active = false;
    }

    // Silence written during a mix ramp counts too: the ramp sets the output's gains, not what the ring holds.
    silentRun = wroteSilence (firstFrame, n) ? std::min (silentRunNeeded, runBefore + n) : 0;
}

void ChorusIntReference::ProcessSection (const float* in, float* out, long n)
{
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

void ChorusIntReference::turnTriangles() noexcept
{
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
        const auto* frame = ring.get() + static_cast<size_t> (static_cast<std::uint16_t> (firstFrame - m)) * ringChannels;

        if (frame[ringLeft] != 0.0f || frame[ringRight] != 0.0f)
            return false;
    }

    return true;
}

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

            for (long m = 0; m < 2 * section; ++m)
            {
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

void ChorusIntReference::ProcessBlock (const float* in, float* out, long n)
{
    if (mode > 24)
        return;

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
                wetScratch[8 * k + 4 * j + tap] = readTap (channel, framePosition + offset, settled) * gain;
                accumulator = static_cast<std::uint64_t> (static_cast<std::int64_t> (accumulator) + slope);
            }

            gain += wetStep;
        }

        accumulators[tap] = accumulator;
        smoothers[tap] = smoother;
    }

    wetGain += wetStep * static_cast<float> (n);

    turnTriangles();

    // Output.
    auto highA = outputHighPassA, highB = outputHighPassB;

    for (long m = 0; m < 2 * n; ++m)
    {
        const auto k = m / 2;
        const auto j = m % 2;
        const auto* wet = wetScratch + 8 * k + 4 * j;
        const auto dryLeft = dryScratch[2 * m];
        const auto dryRight = dryScratch[2 * m + 1];
        float left, right;

        if (mode == 1)
        {
            left = dryLeft + wet[T1R] - crossGain * highA.process (wet[T1L]);
            right = dryRight + wet[T1L] - crossGain * highB.process (wet[T1R]);
        }
        else if (mode == 3)
        {
            left = dryLeft + wet[T1R] + wet[T1L] - highA.process (wet[T2R]);
            right = dryRight + wet[T2R] + wet[T2L] - highB.process (wet[T1R]);
        }
        else
        {
            left = dryLeft + wet[T1R] + wet[T2R] - highA.process (wet[T1L]);
            right = dryRight + wet[T1L] + wet[T2L] - highB.process (wet[T1R]);
        }

        out[2 * m] = left;
        out[2 * m + 1] = right;
    }

    outputHighPassA = highA;
    outputHighPassB = highB;
}
