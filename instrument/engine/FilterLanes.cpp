#include "FilterLanes.h"

#include "FastTanh.h"

#include <algorithm>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define TORVANE_FILTER_LANES_SSE2 1
#else
    #define TORVANE_FILTER_LANES_SSE2 0
#endif

namespace torvane::dsp::lanes
{
float processRev12 (Rev12State& state, const Rev12Coefficients& c, float x, float dcCoefficient) noexcept
{
    const auto u = fastTanh (x * c.inputGain * c.drive);
    const auto f = fastTanh (c.k * state.s4);
    const auto d = u - f;

    state.s1 = fastTanh (state.s1 + c.g * (c.h * d - state.s1));
    state.s2 = fastTanh (state.s2 + c.g * (state.s1 - state.s2));
    state.s3 = fastTanh (state.s3 + c.g * (state.s2 - state.s3));

    const auto v = state.s4 + c.g * (state.s3 - state.s4);
    state.s4 = v > 0.0f ? fastTanh (v * c.asymmetryUp) : fastTanh (v * c.asymmetryDown);

    const auto o = fastTanh (state.s4 * c.inverseDrive + c.bias) - c.bias;
    const auto y = o - state.dcInput + dcCoefficient * state.dcOutput;
    state.dcInput = o;
    state.dcOutput = y;
    return y * c.outputGain;
}

float processRev3 (Rev3State& state, const Rev3Coefficients& c, float x, float dcCoefficient) noexcept
{
    auto& s = state.s;
    const auto u = fastTanh (x * c.inputGainLevel * c.inputGainDrive);
    const auto d = u - fastTanh (c.k * s[3]);

    // Zero-delay one-pole cascade: each stage's output feeds the next within the same sample.
    const auto w1 = c.a[0] * (d - s[0]);
    const auto y1 = s[0] + w1;
    const auto w2 = c.a[1] * (y1 - s[1]);
    const auto y2 = s[1] + w2;
    const auto w3 = c.a[2] * (y2 - s[2]);
    const auto y3 = s[2] + w3;
    const auto w4 = c.a[3] * (y3 - s[3]);
    const auto y4 = s[3] + w4;
    s[0] = y1 + w1;
    s[1] = y2 + w2;
    s[2] = y3 + w3;
    s[3] = y4 + w4;

    auto o = y4 * c.inverseDrive;
    o = o > 0.0f ? fastTanh (o * c.asymmetryUp) : fastTanh (o * c.asymmetryDown);

    const auto y = o - state.dcInput + dcCoefficient * state.dcOutput;
    state.dcInput = o;
    state.dcOutput = y;
    return y;
}

void processScalar (const Rev12Run& run, int numBaseSamples, float dcCoefficient) noexcept
{
    for (int n = 0; n < numBaseSamples; ++n)
        for (int j = 0; j < oversampling; ++j)
        {
            auto& x = run.samples[n * oversampling + j];
            x = processRev12 (*run.state, run.coefficients[n], x, dcCoefficient);
        }
}

void processScalar (const Rev3Run& run, int numBaseSamples, float dcCoefficient) noexcept
{
    for (int n = 0; n < numBaseSamples; ++n)
        for (int j = 0; j < oversampling; ++j)
        {
            auto& x = run.samples[n * oversampling + j];
            x = processRev3 (*run.state, run.coefficients[n], x, dcCoefficient);
        }
}

#if TORVANE_FILTER_LANES_SSE2
namespace
{
    using Vec = __m128;

    inline Vec add (Vec a, Vec b) noexcept
    {
        return _mm_add_ps (a, b);
    }
    inline Vec sub (Vec a, Vec b) noexcept
    {
        return _mm_sub_ps (a, b);
    }
    inline Vec mul (Vec a, Vec b) noexcept
    {
        return _mm_mul_ps (a, b);
    }
    inline Vec splat (float x) noexcept
    {
        return _mm_set1_ps (x);
    }

    /** fastTanh in four lanes: the same clamp, polynomials and division in the same order. */
    inline Vec tanh4 (Vec x) noexcept
    {
        const auto limit = splat (7.90531110763549805f);
        const auto xc = _mm_min_ps (_mm_max_ps (x, _mm_sub_ps (_mm_setzero_ps(), limit)), limit);
        const auto x2 = mul (xc, xc);

        auto p = splat (-2.76076847742355e-16f);
        p = add (mul (p, x2), splat (2.00018790482477e-13f));
        p = add (mul (p, x2), splat (-8.60467152213735e-11f));
        p = add (mul (p, x2), splat (5.12229709037114e-08f));
        p = add (mul (p, x2), splat (1.48572235717979e-05f));
        p = add (mul (p, x2), splat (6.37261928875436e-04f));
        p = add (mul (p, x2), splat (4.89352455891786e-03f));

        auto q = splat (1.19825839466702e-06f);
        q = add (mul (q, x2), splat (1.18534705686654e-04f));
        q = add (mul (q, x2), splat (2.26843463243900e-03f));
        q = add (mul (q, x2), splat (4.89352518554385e-03f));

        return _mm_div_ps (mul (xc, p), q);
    }

    /** v x up where v > 0, else v x down. */
    inline Vec asymmetric (Vec v, Vec up, Vec down) noexcept
    {
        const auto positive = _mm_cmpgt_ps (v, _mm_setzero_ps());
        return mul (v, _mm_or_ps (_mm_and_ps (positive, up), _mm_andnot_ps (positive, down)));
    }

    /** The runs padded to four lanes: a missing lane repeats lane 0's input into a state of its own and
        writes nothing back. */
    template <typename RunType>
    struct LaneSet
    {
        LaneSet (const RunType* runs, int numRuns) noexcept : count (numRuns)
        {
            for (int lane = 0; lane < width; ++lane)
            {
                run[lane] = runs[lane < numRuns ? lane : 0];

                if (lane >= numRuns)
                {
                    spare[lane] = *runs[0].state;
                    run[lane].state = &spare[lane];
                }
            }
        }

        template <typename Member>
        Vec gather (int n, Member member) const noexcept
        {
            return _mm_setr_ps (run[0].coefficients[n].*member, run[1].coefficients[n].*member, run[2].coefficients[n].*member,
                                run[3].coefficients[n].*member);
        }

        /** The four oversampled samples of base sample n, one vector per oversampled sample. */
        void load (int n, Vec (&x)[oversampling]) const noexcept
        {
            for (int lane = 0; lane < width; ++lane)
                x[lane] = _mm_loadu_ps (run[lane].samples + n * oversampling);

            _MM_TRANSPOSE4_PS (x[0], x[1], x[2], x[3]);
        }

        void store (int n, Vec (&y)[oversampling]) const noexcept
        {
            _MM_TRANSPOSE4_PS (y[0], y[1], y[2], y[3]);

            for (int lane = 0; lane < count; ++lane)
                _mm_storeu_ps (run[lane].samples + n * oversampling, y[lane]);
        }

        RunType run[width];
        typename std::remove_pointer_t<decltype (RunType::state)> spare[width] {};
        int count;
    };

} // namespace

void processSideBySide (const Rev12Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
{
    if (numRuns < 1)
        return;

    const LaneSet<Rev12Run> set (runs, std::min (numRuns, width));
    const auto& r = set.run;

    auto s1 = _mm_setr_ps (r[0].state->s1, r[1].state->s1, r[2].state->s1, r[3].state->s1);
    auto s2 = _mm_setr_ps (r[0].state->s2, r[1].state->s2, r[2].state->s2, r[3].state->s2);
    auto s3 = _mm_setr_ps (r[0].state->s3, r[1].state->s3, r[2].state->s3, r[3].state->s3);
    auto s4 = _mm_setr_ps (r[0].state->s4, r[1].state->s4, r[2].state->s4, r[3].state->s4);
    auto dcIn = _mm_setr_ps (r[0].state->dcInput, r[1].state->dcInput, r[2].state->dcInput, r[3].state->dcInput);
    auto dcOut = _mm_setr_ps (r[0].state->dcOutput, r[1].state->dcOutput, r[2].state->dcOutput, r[3].state->dcOutput);
    const auto dc = splat (dcCoefficient);

    for (int n = 0; n < numBaseSamples; ++n)
    {
        const auto inputGain = set.gather (n, &Rev12Coefficients::inputGain);
        const auto drive = set.gather (n, &Rev12Coefficients::drive);
        const auto k = set.gather (n, &Rev12Coefficients::k);
        const auto g = set.gather (n, &Rev12Coefficients::g);
        const auto h = set.gather (n, &Rev12Coefficients::h);
        const auto up = set.gather (n, &Rev12Coefficients::asymmetryUp);
        const auto down = set.gather (n, &Rev12Coefficients::asymmetryDown);
        const auto inverseDrive = set.gather (n, &Rev12Coefficients::inverseDrive);
        const auto bias = set.gather (n, &Rev12Coefficients::bias);
        const auto outputGain = set.gather (n, &Rev12Coefficients::outputGain);

        Vec x[oversampling];
        set.load (n, x);

        for (auto& sample : x)
        {
            const auto u = tanh4 (mul (mul (sample, inputGain), drive));
            const auto f = tanh4 (mul (k, s4));
            const auto d = sub (u, f);

            s1 = tanh4 (add (s1, mul (g, sub (mul (h, d), s1))));
            s2 = tanh4 (add (s2, mul (g, sub (s1, s2))));
            s3 = tanh4 (add (s3, mul (g, sub (s2, s3))));

            const auto v = add (s4, mul (g, sub (s3, s4)));
            s4 = tanh4 (asymmetric (v, up, down));

            const auto o = sub (tanh4 (add (mul (s4, inverseDrive), bias)), bias);
            const auto y = add (sub (o, dcIn), mul (dc, dcOut));
            dcIn = o;
            dcOut = y;
            sample = mul (y, outputGain);
        }

        set.store (n, x);
    }

    alignas (16) float values[6][width];
    _mm_store_ps (values[0], s1);
    _mm_store_ps (values[1], s2);
    _mm_store_ps (values[2], s3);
    _mm_store_ps (values[3], s4);
    _mm_store_ps (values[4], dcIn);
    _mm_store_ps (values[5], dcOut);

    for (int lane = 0; lane < set.count; ++lane)
        *r[lane].state = { values[0][lane], values[1][lane], values[2][lane], values[3][lane], values[4][lane], values[5][lane] };
}

void processSideBySide (const Rev3Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
{
    if (numRuns < 1)
        return;

    const LaneSet<Rev3Run> set (runs, std::min (numRuns, width));
    const auto& r = set.run;

    Vec s[4];
    for (size_t i = 0; i < 4; ++i)
        s[i] = _mm_setr_ps (r[0].state->s[i], r[1].state->s[i], r[2].state->s[i], r[3].state->s[i]);

    auto dcIn = _mm_setr_ps (r[0].state->dcInput, r[1].state->dcInput, r[2].state->dcInput, r[3].state->dcInput);
    auto dcOut = _mm_setr_ps (r[0].state->dcOutput, r[1].state->dcOutput, r[2].state->dcOutput, r[3].state->dcOutput);
    const auto dc = splat (dcCoefficient);

    for (int n = 0; n < numBaseSamples; ++n)
    {
        Vec a[4];
        for (int i = 0; i < 4; ++i)
            a[i] = _mm_setr_ps (r[0].coefficients[n].a[(size_t) i], r[1].coefficients[n].a[(size_t) i],
                                r[2].coefficients[n].a[(size_t) i], r[3].coefficients[n].a[(size_t) i]);

        const auto k = set.gather (n, &Rev3Coefficients::k);
        const auto level = set.gather (n, &Rev3Coefficients::inputGainLevel);
        const auto drive = set.gather (n, &Rev3Coefficients::inputGainDrive);
        const auto inverseDrive = set.gather (n, &Rev3Coefficients::inverseDrive);
        const auto up = set.gather (n, &Rev3Coefficients::asymmetryUp);
        const auto down = set.gather (n, &Rev3Coefficients::asymmetryDown);

        Vec x[oversampling];
        set.load (n, x);

        for (auto& sample : x)
        {
            const auto u = tanh4 (mul (mul (sample, level), drive));
            const auto d = sub (u, tanh4 (mul (k, s[3])));

            const auto w1 = mul (a[0], sub (d, s[0]));
            const auto y1 = add (s[0], w1);
            const auto w2 = mul (a[1], sub (y1, s[1]));
            const auto y2 = add (s[1], w2);
            const auto w3 = mul (a[2], sub (y2, s[2]));
            const auto y3 = add (s[2], w3);
            const auto w4 = mul (a[3], sub (y3, s[3]));
            const auto y4 = add (s[3], w4);
            s[0] = add (y1, w1);
            s[1] = add (y2, w2);
            s[2] = add (y3, w3);
            s[3] = add (y4, w4);

            const auto o = tanh4 (asymmetric (mul (y4, inverseDrive), up, down));
            const auto y = add (sub (o, dcIn), mul (dc, dcOut));
            dcIn = o;
            dcOut = y;
            sample = y;
        }

        set.store (n, x);
    }

    alignas (16) float values[6][width];
    for (size_t i = 0; i < 4; ++i)
        _mm_store_ps (values[i], s[i]);
    _mm_store_ps (values[4], dcIn);
    _mm_store_ps (values[5], dcOut);

    for (int lane = 0; lane < set.count; ++lane)
        *r[lane].state = { { values[0][lane], values[1][lane], values[2][lane], values[3][lane] },
                           values[4][lane],
                           values[5][lane] };
}

bool hasSimdLanes() noexcept
{
    return true;
}

#else

void processSideBySide (const Rev12Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
{
    for (int i = 0; i < numRuns; ++i)
        processScalar (runs[i], numBaseSamples, dcCoefficient);
}

void processSideBySide (const Rev3Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
{
    for (int i = 0; i < numRuns; ++i)
        processScalar (runs[i], numBaseSamples, dcCoefficient);
}

bool hasSimdLanes() noexcept
{
    return false;
}

#endif
} // namespace torvane::dsp::lanes
