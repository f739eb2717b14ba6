/*
 * Takes one channel to four times its rate and back, with every stage's sections and both delays
 * in one flat state array that the up and down paths share. prepare comes first, because it sizes
 * the buffer and designs the coefficients that the per-sample calls read. For a block,
 * processSamplesUp leaves its run in the buffer and returns a view of it; changes made through
 * that view are what processSamplesDown then reads. upSample and downSample do the same work one
 * sample at a time on a state the caller passes in.
 */
#include "Oversampler.h"

#include <stdexcept>

namespace torvane::dsp
{
namespace
{
    namespace scalar
    {
        // Declared before the include below, so that the steps compile against plain floats inside
        // this namespace.
        struct Ops
        {
            using Vec = float;
            static float add (float a, float b) noexcept { return a + b; }
            static float sub (float a, float b) noexcept { return a - b; }
            static float mul (float a, float b) noexcept { return a * b; }
            static float splat (float x) noexcept { return x; }
        };

#include "OversamplerSteps.h"
    } // namespace scalar

    /** One path's coefficients, as JUCE's polyphase stage takes them from the design: the direct path's
        sections, then the delayed path's after its leading pure delay. */
    template <typename Path>
    void copyPath (const Path& path, int firstSection, int count, Oversampler::Coefficients& into, int at)
    {
        // The table's offsets are fixed at compile time, so a longer path would overwrite its
        // neighbour's slots and a shorter one would be read past its end.
        if (path.size() - firstSection != count)
            throw std::logic_error ("the half-band design has an unexpected number of sections");

        for (int i = 0; i < count; ++i)
            into[static_cast<size_t> (at + i)] = path.getObjectPointer (firstSection + i)->coefficients[0];
    }

    /** A two-times stage of JUCE's maximum quality: the first stage (next to the base rate) has half the
        transition width and 10 dB more stop-band attenuation than the second. */
    void designStage (int stage, int upAt, int upDirect, int upDelayed, int downAt, int downDirect, int downDelayed,
                      Oversampler::Coefficients& into)
    {
        using Design = juce::dsp::FilterDesign<float>;
        const auto widthScale = stage == 0 ? 0.5f : 1.0f;
        const auto up = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.10f * widthScale,
                                                                                -90.0f + 10.0f * static_cast<float> (stage));
        const auto down = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.12f * widthScale,
                                                                                  -75.0f + 10.0f * static_cast<float> (stage));

        copyPath (up.directPath, 0, upDirect, into, upAt);
        copyPath (up.delayedPath, 1, upDelayed, into, upAt + upDirect);
        copyPath (down.directPath, 0, downDirect, into, downAt);
        copyPath (down.delayedPath, 1, downDelayed, into, downAt + downDirect);
    }
} // namespace

const Oversampler::Coefficients& Oversampler::coefficients()
{
    // Built once even when threads race to the first call; if the design throws, the next call
    // tries again.
    static const Coefficients design = []
    {
        Coefficients c {};
        designStage (0, up0, up0Direct, up0Delayed, down0, down0Direct, down0Delayed, c);
        designStage (1, up1, up1Direct, up1Delayed, down1, down1Direct, down1Delayed, c);
        return c;
    }();

    return design;
}

void Oversampler::snapToZero (State& s) noexcept
{
    for (int i = 0; i < numSections; ++i)
    {
        auto& value = s.values[i];

        // Written as a negation so that NaN, which fails both comparisons, becomes 0 too: 5e-9 is
        // cleared, 2e-8 stays.
        if (! (value < -snapLimit || value > snapLimit))
            value = 0.0f;
    }
}

void Oversampler::prepare (int newFactor, unsigned long newMaxBlockSize)
{
    jassertquiet (newFactor == factor);
    // Designed here because it can throw, which the noexcept per-sample functions could not pass
    // on.
    coefficients();
    maxBlockSize = newMaxBlockSize;
    // A block size of 0 leaves the buffer empty, so isPrepared stays false.
    buffer.assign (static_cast<size_t> (maxBlockSize) * factor, 0.0f);
    reset();
}

void Oversampler::reset() noexcept
{
    // Clears the two delays as well, which snapToZero leaves alone.
    state = {};
}

void Oversampler::upSample (State& s, float x, float (&out)[factor]) noexcept
{
    scalar::halfBandUp (coefficients().data(), s.values, x, out);
}

float Oversampler::downSample (State& s, const float (&y)[factor]) noexcept
{
    return scalar::halfBandDown (coefficients().data(), s.values, y);
}

juce::dsp::AudioBlock<float> Oversampler::processSamplesUp (const float* input, size_t numSamples) noexcept
{
    jassert (numSamples <= maxBlockSize);

    for (size_t n = 0; n < numSamples; ++n)
    {
        float out[factor];
        upSample (state, input[n], out);
        // Input sample n fills slots 4n to 4n + 3, so sample 2 lands in 8 to 11.
        std::copy (out, out + factor, buffer.data() + n * factor);
    }

    snapToZero (state);
    channel[0] = buffer.data();
    // The block points into buffer without owning it, so it holds only until prepare resizes the
    // buffer, and the next up call overwrites its samples.
    return juce::dsp::AudioBlock<float> (channel, 1, numSamples * factor);
}

void Oversampler::processSamplesDown (float* output, size_t numSamples) noexcept
{
    jassert (numSamples <= maxBlockSize);

    for (size_t n = 0; n < numSamples; ++n)
    {
        const float* y = buffer.data() + n * factor;
        output[n] = downSample (state, { y[0], y[1], y[2], y[3] });
    }

    snapToZero (state);
}
} // namespace torvane::dsp
