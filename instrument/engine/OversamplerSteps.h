// The per-sample steps of the 4x oversampler, written once over a vector type. Oversampler.cpp includes
// this file for plain floats and FilterLanes.cpp once per instruction set, each time inside a namespace
// that defines `Ops` (the vector type `Vec` and its add, sub, mul and splat), so each copy is compiled for
// its own set. Hence no include guard. The section order and arithmetic are those of JUCE's polyphase
// half-band stages.

/** A cascade of first-order allpass sections, in JUCE's form: y = a x + s; s = x - a y. */
template <int first, int count>
inline Ops::Vec halfBandChain (const float* alpha, Ops::Vec* s, Ops::Vec x) noexcept
{
    for (int i = first; i < first + count; ++i)
    {
        const auto a = Ops::splat (alpha[i]);
        const auto y = Ops::add (Ops::mul (a, x), s[i]);
        s[i] = Ops::sub (x, Ops::mul (a, y));
        x = y;
    }

    return x;
}

/** One base sample up to four: each stage's direct path gives the even output, its delayed path the odd. */
inline void halfBandUp (const float* alpha, Ops::Vec* s, Ops::Vec x, Ops::Vec (&out)[Oversampler::factor]) noexcept
{
    using O = Oversampler;
    const auto a0 = halfBandChain<O::up0, O::up0Direct> (alpha, s, x);
    const auto a1 = halfBandChain<O::up0 + O::up0Direct, O::up0Delayed> (alpha, s, x);
    out[0] = halfBandChain<O::up1, O::up1Direct> (alpha, s, a0);
    out[1] = halfBandChain<O::up1 + O::up1Direct, O::up1Delayed> (alpha, s, a0);
    out[2] = halfBandChain<O::up1, O::up1Direct> (alpha, s, a1);
    out[3] = halfBandChain<O::up1 + O::up1Direct, O::up1Delayed> (alpha, s, a1);
}

/** Four oversampled samples down to one: each stage averages its direct path's output with the delayed
    path's output of the previous pair. */
inline Ops::Vec halfBandDown (const float* alpha, Ops::Vec* s, const Ops::Vec (&y)[Oversampler::factor]) noexcept
{
    using O = Oversampler;
    const auto half = Ops::splat (0.5f);
    const auto c0 = Ops::mul (Ops::add (s[O::delay1], halfBandChain<O::down1, O::down1Direct> (alpha, s, y[0])), half);
    s[O::delay1] = halfBandChain<O::down1 + O::down1Direct, O::down1Delayed> (alpha, s, y[1]);
    const auto c1 = Ops::mul (Ops::add (s[O::delay1], halfBandChain<O::down1, O::down1Direct> (alpha, s, y[2])), half);
    s[O::delay1] = halfBandChain<O::down1 + O::down1Direct, O::down1Delayed> (alpha, s, y[3]);

    const auto result = Ops::mul (Ops::add (s[O::delay0], halfBandChain<O::down0, O::down0Direct> (alpha, s, c0)), half);
    s[O::delay0] = halfBandChain<O::down0 + O::down0Direct, O::down0Delayed> (alpha, s, c1);
    return result;
}
