// The side-by-side ladder kernels, written once over a vector type. FilterLanes.cpp includes this file
// once per instruction set, each time inside a namespace that defines `Ops` (the vector type, its lane
// count and its operations), so each copy is compiled for its own set. Hence no include guard.

using Vec = Ops::Vec;

inline Vec add (Vec a, Vec b) noexcept
{
    return Ops::add (a, b);
}
inline Vec sub (Vec a, Vec b) noexcept
{
    return Ops::sub (a, b);
}
inline Vec mul (Vec a, Vec b) noexcept
{
    return Ops::mul (a, b);
}
inline Vec splat (float x) noexcept
{
    return Ops::splat (x);
}

/** fastTanhRatio in every lane: the same products and sums in the same order, then the division. */
inline Vec tanhRatioLanes (Vec x) noexcept
{
    using namespace fastTanhFit;
    const auto x2 = mul (x, x);
    const auto x4 = mul (x2, x2);
    const auto xp = add (add (x, mul (mul (splat (a1), x), x2)), mul (mul (splat (a2), x), x4));
    const auto q = add (add (splat (1.0f), mul (splat (b1), x2)), mul (splat (b2), x4));
    return Ops::div (xp, q);
}

/** fastTanh in every lane. Lanes beyond the saturation point take the held value at the end, off the chain
    of dependent steps the ladder waits on. */
inline Vec tanhLanes (Vec x) noexcept
{
    return Ops::saturate (x, tanhRatioLanes (x), splat (fastTanhSaturatedAbove), splat (fastTanhSaturated));
}

/** ScaledTanh's constants in every lane, built with its products in its order. */
struct ScaledLanes
{
    Vec n0, n1, n2, d1, d2, limit, top;

    static ScaledLanes of (Vec a, Vec c) noexcept
    {
        using namespace fastTanhFit;
        const auto aa = mul (a, a);
        const auto ca = mul (c, a);
        const auto ca3 = mul (ca, aa);
        const auto minusA = mul (a, splat (-1.0f));
        const auto magnitude = Ops::selectPositive (minusA, minusA, a);
        const auto top = mul (c, splat (fastTanhSaturated));

        return { ca,
                 mul (ca3, splat (a1)),
                 mul (mul (ca3, aa), splat (a2)),
                 mul (aa, splat (b1)),
                 mul (mul (aa, aa), splat (b2)),
                 Ops::selectPositive (magnitude, Ops::div (splat (fastTanhSaturatedAbove), magnitude),
                                      splat (std::numeric_limits<float>::infinity())),
                 Ops::selectPositive (minusA, mul (top, splat (-1.0f)), top) };
    }
};

/** ScaledTanh::ratio in every lane. */
inline Vec tanhRatioLanes (const ScaledLanes& s, Vec x) noexcept
{
    const auto x2 = mul (x, x);
    const auto x4 = mul (x2, x2);
    const auto xp = add (add (mul (s.n0, x), mul (mul (s.n1, x), x2)), mul (mul (s.n2, x), x4));
    const auto q = add (add (splat (1.0f), mul (s.d1, x2)), mul (s.d2, x4));
    return Ops::div (xp, q);
}

/** ScaledTanh in every lane. */
inline Vec tanhLanes (const ScaledLanes& s, Vec x) noexcept
{
    return Ops::saturate (x, tanhRatioLanes (s, x), s.limit, s.top);
}

/** v x up where v > 0, else v x down: both products at once, then the choice. */
inline Vec asymmetric (Vec v, Vec up, Vec down) noexcept
{
    return Ops::selectPositive (v, mul (v, up), mul (v, down));
}

/** Up to maximumVectors vectors of runs side by side: lane l of vector v is run Ops::size x v + l. A
    missing lane repeats run 0 and writes nothing back. The independent vectors let each step of the
    ladder's chain run for all of them while the previous one's latency passes. */
template <typename RunType, int numVectors>
struct LaneSet
{
    static constexpr int numLanes = numVectors * Ops::size;
    using HalfBand = Vec[numVectors][Oversampler::numStateValues];

    LaneSet (const RunType* runs, int numRuns) noexcept : count (numRuns)
    {
        for (int lane = 0; lane < numLanes; ++lane)
            run[lane] = runs[lane < numRuns ? lane : 0];

        for (int v = 0; v < numVectors; ++v)
        {
            heldFrom[v] = 0;

            for (int lane = 0; lane < Ops::size; ++lane)
                heldFrom[v] = std::max (heldFrom[v], run[v * Ops::size + lane].heldFrom);
        }
    }

    /** Whether any lane takes new coefficients at base sample n; until then the vectors gathered last hold. */
    bool coefficientsMove (int n) const noexcept
    {
        for (int v = 0; v < numVectors; ++v)
            if (n <= heldFrom[v])
                return true;

        return false;
    }

    template <typename Value>
    Vec gatherLanes (int v, Value value) const noexcept
    {
        alignas (64) float values[Ops::size];

        for (int lane = 0; lane < Ops::size; ++lane)
            values[lane] = value (run[v * Ops::size + lane]);

        return Ops::load (values);
    }

    /** Every coefficient of base sample n into the vectors whose lanes move there, member m into out[m].
        Each lane's set is read once and transposed through a table, rather than each member gathered
        lane by lane with its own lookup. */
    template <int numMembers>
    void gatherAll (int n, Vec (&out)[numMembers][numVectors]) const noexcept
    {
        using Coefficients = std::remove_reference_t<decltype (run[0].coefficientsAt (0))>;
        static_assert (sizeof (Coefficients) == numMembers * sizeof (float));

        for (int v = 0; v < numVectors; ++v)
        {
            if (n > heldFrom[v])
                continue;

            alignas (64) float table[numMembers][Ops::size];

            // Member by member from the run's own memory: a copy of the whole set to the stack first would
            // have each member's load wait on a wider store it cannot be forwarded from.
            for (int lane = 0; lane < Ops::size; ++lane)
            {
                const auto* values = reinterpret_cast<const char*> (&run[v * Ops::size + lane].coefficientsAt (n));

                for (int m = 0; m < numMembers; ++m)
                    std::memcpy (&table[m][lane], values + m * sizeof (float), sizeof (float));
            }

            for (int m = 0; m < numMembers; ++m)
                out[m][v] = Ops::load (table[m]);
        }
    }

    template <typename Member>
    void gatherState (Member member, Vec (&out)[numVectors]) const noexcept
    {
        for (int v = 0; v < numVectors; ++v)
            out[v] = gatherLanes (v, [&] (const RunType& r) { return r.state->*member; });
    }

    void gatherOversamplers (HalfBand& out) const noexcept
    {
        for (int v = 0; v < numVectors; ++v)
            for (int i = 0; i < Oversampler::numStateValues; ++i)
                out[v][i] = gatherLanes (v, [i] (const RunType& r) { return r.oversampler->values[i]; });
    }

    /** Base sample n of every lane's input. */
    void load (int n, Vec (&x)[numVectors]) const noexcept
    {
        for (int v = 0; v < numVectors; ++v)
            x[v] = gatherLanes (v, [n] (const RunType& r) { return r.input[n]; });
    }

    void store (int n, const Vec (&y)[numVectors]) const noexcept
    {
        alignas (64) float values[numLanes];

        for (int v = 0; v < numVectors; ++v)
            Ops::store (values + v * Ops::size, y[v]);

        for (int lane = 0; lane < count; ++lane)
            run[lane].output[n] = values[lane];
    }

    /** Writes the lanes of one state member back to the runs that have a voice. */
    template <typename Value>
    void scatter (const Vec (&in)[numVectors], Value&& value) const noexcept
    {
        alignas (64) float values[numLanes];

        for (int v = 0; v < numVectors; ++v)
            Ops::store (values + v * Ops::size, in[v]);

        for (int lane = 0; lane < count; ++lane)
            value (*run[lane].state) = values[lane];
    }

    /** The oversamplers' states back to the runs that have a voice, flushed as at the end of a block
        (Oversampler::snapToZero, in every lane at once). */
    void scatterOversamplers (const HalfBand& in) const noexcept
    {
        alignas (64) float values[Oversampler::numStateValues][numLanes];
        const auto tiny = splat (Oversampler::snapLimit);

        for (int i = 0; i < Oversampler::numStateValues; ++i)
            for (int v = 0; v < numVectors; ++v)
                Ops::store (values[i] + v * Ops::size, i < Oversampler::numSections ? Ops::snap (in[v][i], tiny) : in[v][i]);

        for (int lane = 0; lane < count; ++lane)
        {
            auto& state = *run[lane].oversampler;

            for (int i = 0; i < Oversampler::numStateValues; ++i)
                state.values[i] = values[i][lane];
        }
    }

    RunType run[numLanes];
    int heldFrom[numVectors];
    int count;
};

// Every step below runs for each vector in turn, so the vectors' chains overlap.
#define TORVANE_EACH(statement)          \
    for (int v = 0; v < numVectors; ++v) \
    {                                    \
        statement;                       \
    }

template <int numVectors>
void runRev12 (const Rev12Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
{
    const LaneSet<Rev12Run, numVectors> set (runs, numRuns);

    Vec s1[numVectors], s2[numVectors], s3[numVectors], s4[numVectors], dcIn[numVectors], dcOut[numVectors];
    set.gatherState (&Rev12State::s1, s1);
    set.gatherState (&Rev12State::s2, s2);
    set.gatherState (&Rev12State::s3, s3);
    set.gatherState (&Rev12State::s4, s4);
    set.gatherState (&Rev12State::dcInput, dcIn);
    set.gatherState (&Rev12State::dcOutput, dcOut);
    const auto dc = splat (dcCoefficient);
    Vec halfBand[numVectors][Oversampler::numStateValues];
    set.gatherOversamplers (halfBand);
    const auto* alpha = Oversampler::coefficients().data();

    // The coefficients in their struct's order, so one transposed gather fills them all.
    Vec coefficients[sizeof (Rev12Coefficients) / sizeof (float)][numVectors] {};
#define TORVANE_COEFFICIENT(name, member) auto& name = coefficients[offsetof (Rev12Coefficients, member) / sizeof (float)]
    TORVANE_COEFFICIENT (inputGain, inputGain);
    TORVANE_COEFFICIENT (drive, drive);
    TORVANE_COEFFICIENT (k, k);
    TORVANE_COEFFICIENT (g, g);
    TORVANE_COEFFICIENT (h, h);
    TORVANE_COEFFICIENT (up, asymmetryUp);
    TORVANE_COEFFICIENT (down, asymmetryDown);
    TORVANE_COEFFICIENT (inverseDrive, inverseDrive);
    TORVANE_COEFFICIENT (bias, bias);
    TORVANE_COEFFICIENT (outputGain, outputGain);
#undef TORVANE_COEFFICIENT
    Vec keep[numVectors] {};
    ScaledLanes feedback[numVectors] {}, driven[numVectors] {};

    for (int n = 0; n < numBaseSamples; ++n)
    {
        if (set.coefficientsMove (n))
        {
            set.gatherAll (n, coefficients);

            TORVANE_EACH ({
                const auto gh = mul (g[v], h[v]);
                keep[v] = sub (splat (1.0f), g[v]);
                feedback[v] = ScaledLanes::of (k[v], gh);
                driven[v] = ScaledLanes::of (mul (inputGain[v], drive[v]), gh);
            })
        }

        Vec input[numVectors], x[numVectors][oversampling];
        set.load (n, input);
        TORVANE_EACH (halfBandUp (alpha, halfBand[v], input[v], x[v]))

        for (int j = 0; j < oversampling; ++j)
        {
            Vec o[numVectors];
            Vec f[numVectors], fed[numVectors];
            // The feedback and stages 2 to 4 need no hold beyond the fitted range (see processRev12).
            TORVANE_EACH (f[v] = tanhRatioLanes (feedback[v], s4[v]))
            TORVANE_EACH (fed[v] = add (mul (keep[v], s1[v]), tanhLanes (driven[v], x[v][j])))
            TORVANE_EACH (s1[v] = tanhLanes (sub (fed[v], f[v])))
            TORVANE_EACH (s2[v] = tanhRatioLanes (add (mul (keep[v], s2[v]), mul (g[v], s1[v]))))
            TORVANE_EACH (s3[v] = tanhRatioLanes (add (mul (keep[v], s3[v]), mul (g[v], s2[v]))))
            TORVANE_EACH (s4[v] = tanhRatioLanes (asymmetric (add (mul (keep[v], s4[v]), mul (g[v], s3[v])), up[v], down[v])))
            TORVANE_EACH (o[v] = sub (tanhLanes (add (mul (s4[v], inverseDrive[v]), bias[v])), bias[v]))
            TORVANE_EACH ({
                const auto y = add (sub (o[v], dcIn[v]), mul (dc, dcOut[v]));
                dcIn[v] = o[v];
                dcOut[v] = y;
                x[v][j] = mul (y, outputGain[v]);
            })
        }

        Vec output[numVectors];
        TORVANE_EACH (output[v] = halfBandDown (alpha, halfBand[v], x[v]))
        set.store (n, output);
    }

    set.scatter (s1, [] (Rev12State& s) -> float& { return s.s1; });
    set.scatter (s2, [] (Rev12State& s) -> float& { return s.s2; });
    set.scatter (s3, [] (Rev12State& s) -> float& { return s.s3; });
    set.scatter (s4, [] (Rev12State& s) -> float& { return s.s4; });
    set.scatter (dcIn, [] (Rev12State& s) -> float& { return s.dcInput; });
    set.scatter (dcOut, [] (Rev12State& s) -> float& { return s.dcOutput; });
    set.scatterOversamplers (halfBand);
}

template <int numVectors>
void runRev3 (const Rev3Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
{
    const LaneSet<Rev3Run, numVectors> set (runs, numRuns);

    Vec s[4][numVectors], dcIn[numVectors], dcOut[numVectors];
    for (size_t i = 0; i < 4; ++i)
        for (int v = 0; v < numVectors; ++v)
            s[i][v] = set.gatherLanes (v, [i] (const Rev3Run& r) { return r.state->s[i]; });

    set.gatherState (&Rev3State::dcInput, dcIn);
    set.gatherState (&Rev3State::dcOutput, dcOut);
    const auto dc = splat (dcCoefficient);
    Vec halfBand[numVectors][Oversampler::numStateValues];
    set.gatherOversamplers (halfBand);
    const auto* alpha = Oversampler::coefficients().data();

    Vec coefficients[sizeof (Rev3Coefficients) / sizeof (float)][numVectors] {};
#define TORVANE_COEFFICIENT(name, member) auto& name = coefficients[offsetof (Rev3Coefficients, member) / sizeof (float)]
    Vec (*const a)[numVectors] = coefficients + offsetof (Rev3Coefficients, a) / sizeof (float);
    TORVANE_COEFFICIENT (k, k);
    TORVANE_COEFFICIENT (level, inputGainLevel);
    TORVANE_COEFFICIENT (drive, inputGainDrive);
    TORVANE_COEFFICIENT (inverseDrive, inverseDrive);
    TORVANE_COEFFICIENT (up, asymmetryUp);
    TORVANE_COEFFICIENT (down, asymmetryDown);
#undef TORVANE_COEFFICIENT
    Vec keep[4][numVectors] {}, twice[numVectors] {}, keepTwice[numVectors] {};
    ScaledLanes feedback[numVectors] {}, driven[numVectors] {};

    for (int n = 0; n < numBaseSamples; ++n)
    {
        if (set.coefficientsMove (n))
        {
            set.gatherAll (n, coefficients);

            TORVANE_EACH ({
                for (size_t i = 0; i < 4; ++i)
                    keep[i][v] = sub (splat (1.0f), a[i][v]);

                twice[v] = add (a[3][v], a[3][v]);
                keepTwice[v] = sub (splat (1.0f), twice[v]);
                feedback[v] = ScaledLanes::of (k[v], a[0][v]);
                driven[v] = ScaledLanes::of (mul (level[v], drive[v]), a[0][v]);
            })
        }

        Vec input[numVectors], x[numVectors][oversampling];
        set.load (n, input);
        TORVANE_EACH (halfBandUp (alpha, halfBand[v], input[v], x[v]))

        Vec u[numVectors][oversampling];
        for (int j = 0; j < oversampling; ++j)
            TORVANE_EACH (u[v][j] = tanhLanes (driven[v], x[v][j]))

        for (int j = 0; j < oversampling; ++j)
        {
            Vec f[numVectors], y4[numVectors], o[numVectors];
            TORVANE_EACH (f[v] = tanhLanes (feedback[v], s[3][v]))
            TORVANE_EACH ({
                // Zero-delay one-pole cascade, each stage as (1 - a) s + a in (see processRev3).
                const auto y1 = sub (add (mul (keep[0][v], s[0][v]), u[v][j]), f[v]);
                const auto y2 = add (mul (keep[1][v], s[1][v]), mul (a[1][v], y1));
                const auto y3 = add (mul (keep[2][v], s[2][v]), mul (a[2][v], y2));
                y4[v] = add (mul (keep[3][v], s[3][v]), mul (a[3][v], y3));
                s[0][v] = sub (add (y1, y1), s[0][v]);
                s[1][v] = sub (add (y2, y2), s[1][v]);
                s[2][v] = sub (add (y3, y3), s[2][v]);
                s[3][v] = add (mul (keepTwice[v], s[3][v]), mul (twice[v], y3));
            })
            TORVANE_EACH (o[v] = tanhLanes (asymmetric (mul (y4[v], inverseDrive[v]), up[v], down[v])))
            TORVANE_EACH ({
                const auto y = add (sub (o[v], dcIn[v]), mul (dc, dcOut[v]));
                dcIn[v] = o[v];
                dcOut[v] = y;
                x[v][j] = y;
            })
        }

        Vec output[numVectors];
        TORVANE_EACH (output[v] = halfBandDown (alpha, halfBand[v], x[v]))
        set.store (n, output);
    }

    for (size_t i = 0; i < 4; ++i)
        set.scatter (s[i], [i] (Rev3State& state) -> float& { return state.s[i]; });

    set.scatter (dcIn, [] (Rev3State& state) -> float& { return state.dcInput; });
    set.scatter (dcOut, [] (Rev3State& state) -> float& { return state.dcOutput; });
    set.scatterOversamplers (halfBand);
}

#undef TORVANE_EACH

/** Runs the runs in passes of at most maximumVectors vectors, each pass with as few vectors as it needs;
    kernel (vectors, runs, count) takes the vector count as a std::integral_constant. */
template <typename RunType, typename Kernel>
void inGroups (const RunType* runs, int numRuns, Kernel&& kernel) noexcept
{
    static_assert (maximumVectors >= 1 && maximumVectors <= 4);
    constexpr int mostPerPass = maximumVectors * Ops::size;

    for (int first = 0; first < numRuns; first += mostPerPass)
    {
        const auto group = std::min (mostPerPass, numRuns - first);

        switch ((group + Ops::size - 1) / Ops::size)
        {
            case 1: kernel (std::integral_constant<int, 1> {}, runs + first, group); break;
            case 2: kernel (std::integral_constant<int, std::min (2, maximumVectors)> {}, runs + first, group); break;
            case 3: kernel (std::integral_constant<int, std::min (3, maximumVectors)> {}, runs + first, group); break;
            default: kernel (std::integral_constant<int, maximumVectors> {}, runs + first, group); break;
        }
    }
}

void processRev12 (const Rev12Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
{
    inGroups (runs, numRuns,
              [&] (auto vectors, const Rev12Run* group, int count)
              { runRev12<decltype (vectors)::value> (group, count, numBaseSamples, dcCoefficient); });
}

void processRev3 (const Rev3Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
{
    inGroups (runs, numRuns,
              [&] (auto vectors, const Rev3Run* group, int count)
              { runRev3<decltype (vectors)::value> (group, count, numBaseSamples, dcCoefficient); });
}
