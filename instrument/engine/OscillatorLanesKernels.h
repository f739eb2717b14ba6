// The side-by-side oscillator kernels, written once over a vector type. OscillatorLanes.cpp includes this
// file once per instruction set, each time inside a namespace that defines `Ops` (the vector type, its lane
// count and its operations, and `transpose`, which turns four sample vectors into one four-sample row per
// lane), so each copy is compiled for its own set. Hence no include guard.

using Vec = Ops::Vec;

/** The scalar polyBlep in every lane: both of its branches computed and the taken one selected. The
    numerator is chosen before the division, so each lane divides exactly what the scalar path divides.
    Most samples of every lane take neither branch; then the sum is 0 without the arithmetic. */
inline Vec polyBlepLanes (Vec t, Vec dt, Vec oneMinusDt) noexcept
{
    const auto rising = Ops::less (t, dt);
    const auto falling = Ops::greater (t, oneMinusDt);

    if (! Ops::any (Ops::bitOr (rising, falling)))
        return Ops::zero();

    const auto one = Ops::splat (1.0f);
    const auto u = Ops::div (Ops::select (rising, t, Ops::sub (t, one)), dt);
    const auto uu = Ops::mul (u, u);
    const auto twoU = Ops::mul (Ops::splat (2.0f), u);
    const auto risingValue = Ops::sub (Ops::sub (twoU, uu), one);
    const auto fallingValue = Ops::add (Ops::add (uu, twoU), one);
    return Ops::select (rising, risingValue, Ops::bitAnd (falling, fallingValue));
}

inline Vec bipolarLanes (Vec p) noexcept
{
    return Ops::sub (Ops::mul (Ops::splat (2.0f), p), Ops::splat (1.0f));
}

inline Vec wrapNegativeLanes (Vec q) noexcept
{
    return Ops::select (Ops::less (q, Ops::zero()), Ops::sub (q, Ops::floor (q)), q);
}

inline Vec wrapAboveOneLanes (Vec q) noexcept
{
    const auto one = Ops::splat (1.0f);
    const auto wrapped = Ops::sub (q, Ops::floor (q));
    const auto above = Ops::select (Ops::equal (wrapped, Ops::zero()), one, wrapped);
    return Ops::select (Ops::lessEqual (q, one), q, above);
}

/** One vector of oscillators: the state the block carries on and the values it holds. */
struct OscillatorVector
{
    Vec phase, shiftedPhase, sawValue, shiftedSawValue, pulseValue, triangleValue, triangleState;
    Vec dt, oneMinusDt, width, twoWidth, level, sawSwitch, pulseSwitch, triangleGain, triangleSwitch, pulseOn;

    /** The held values the scalar path takes per sample, taken once: the same operations, the same results. */
    void holdValues() noexcept
    {
        oneMinusDt = Ops::sub (Ops::splat (1.0f), dt);
        twoWidth = Ops::mul (Ops::splat (2.0f), width);
        pulseOn = Ops::greater (pulseOn, Ops::zero());
    }

    /** One sample, as oscillatorShapes::step and the mix: the phase it starts from, the output and the
        modulation output. */
    void step (Vec& phaseBefore, Vec& output, Vec& modulation) noexcept
    {
        const auto p = phase;
        phaseBefore = p;

        const auto saw = Ops::sub (bipolarLanes (p), polyBlepLanes (p, dt, oneMinusDt));
        const auto p2 = wrapNegativeLanes (Ops::sub (p, width));
        const auto shiftedSaw = Ops::sub (bipolarLanes (p2), polyBlepLanes (p2, dt, oneMinusDt));
        const auto pulse = Ops::sub (saw, shiftedSaw);

        const auto p3 = wrapAboveOneLanes (Ops::add (p, Ops::splat (0.5f)));
        const auto square = Ops::sub (saw, Ops::sub (bipolarLanes (p3), polyBlepLanes (p3, dt, oneMinusDt)));
        const auto triangle = Ops::add (Ops::mul (square, dt), Ops::mul (oneMinusDt, triangleState));

        shiftedPhase = p2;
        sawValue = saw;
        shiftedSawValue = shiftedSaw;
        pulseValue = pulse;
        triangleValue = triangle;
        triangleState = triangle;
        phase = wrapAboveOneLanes (Ops::add (p, dt));

        const auto shapedTriangle = Ops::mul (Ops::mul (triangle, triangleGain), triangleSwitch);
        output = Ops::mul (level, Ops::add (Ops::add (Ops::mul (saw, sawSwitch), Ops::mul (pulse, pulseSwitch)), shapedTriangle));
        modulation = Ops::add (Ops::add (shapedTriangle, Ops::mul (Ops::add (saw, Ops::splat (1.0f)), sawSwitch)),
                               Ops::bitAnd (pulseOn, Ops::sub (twoWidth, pulse)));
    }
};

/** Up to maximumVectors vectors of oscillators side by side: lane l of vector v is run Ops::size x v + l.
    A missing lane repeats run 0's values into a state of its own and writes nothing. The independent
    vectors let each step of the phase's chain run for all of them while the previous one's latency
    passes. */
template <int numVectors>
struct OscillatorSet
{
    static constexpr int numLanes = numVectors * Ops::size;
    using Lanes = Vec[numVectors];

    OscillatorSet (const Run* runs, int numRuns) noexcept : count (numRuns)
    {
        for (int lane = 0; lane < numLanes; ++lane)
            run[lane] = runs[lane < numRuns ? lane : 0];
    }

    template <typename Value>
    void gather (Lanes& out, Value value) const noexcept
    {
        alignas (32) float values[numLanes];

        for (int lane = 0; lane < numLanes; ++lane)
            values[lane] = value (run[lane]);

        for (int v = 0; v < numVectors; ++v)
            out[v] = Ops::load (values + v * Ops::size);
    }

    template <typename Value>
    void scatter (const Lanes& in, Value value) const noexcept
    {
        alignas (32) float values[numLanes];

        for (int v = 0; v < numVectors; ++v)
            Ops::store (values + v * Ops::size, in[v]);

        for (int lane = 0; lane < count; ++lane)
            value (*run[lane].state) = values[lane];
    }

    /** Four samples (or the first `length` of them) of every lane, from one vector per sample, to the
        lanes' buffers at `offset`. */
    void write (const Vec (&samples)[4][numVectors], int offset, int length, float* Run::*buffer) const noexcept
    {
        for (int v = 0; v < numVectors; ++v)
        {
            __m128 rows[Ops::size];
            Ops::transpose ({ samples[0][v], samples[1][v], samples[2][v], samples[3][v] }, rows);

            for (int i = 0; i < Ops::size && v * Ops::size + i < count; ++i)
                storeRow (rows[i], run[v * Ops::size + i].*buffer + offset, length);
        }
    }

    /** As write, for the phase records: each phase beside the lane's frequency. */
    void writeRecords (const Vec (&samples)[4][numVectors], int offset, int length) const noexcept
    {
        for (int v = 0; v < numVectors; ++v)
        {
            __m128 rows[Ops::size];
            Ops::transpose ({ samples[0][v], samples[1][v], samples[2][v], samples[3][v] }, rows);

            for (int i = 0; i < Ops::size && v * Ops::size + i < count; ++i)
            {
                const auto& r = run[v * Ops::size + i];

                if (r.records == nullptr)
                    continue;

                const auto frequency = _mm_set1_ps (r.frequency);
                auto* destination = reinterpret_cast<float*> (r.records + offset);

                if (length == 4)
                {
                    _mm_storeu_ps (destination, _mm_unpacklo_ps (rows[i], frequency));
                    _mm_storeu_ps (destination + 4, _mm_unpackhi_ps (rows[i], frequency));
                }
                else
                {
                    alignas (16) float pairs[8];
                    _mm_store_ps (pairs, _mm_unpacklo_ps (rows[i], frequency));
                    _mm_store_ps (pairs + 4, _mm_unpackhi_ps (rows[i], frequency));
                    std::copy (pairs, pairs + 2 * length, destination);
                }
            }
        }
    }

    static void storeRow (__m128 row, float* destination, int length) noexcept
    {
        if (length == 4)
        {
            _mm_storeu_ps (destination, row);
            return;
        }

        alignas (16) float values[4];
        _mm_store_ps (values, row);
        std::copy (values, values + length, destination);
    }

    Run run[numLanes];
    int count;
};

template <int numVectors>
void generateSet (const Run* runs, int numRuns, int numSamples) noexcept
{
    using Set = OscillatorSet<numVectors>;
    using Samples = Vec[4][numVectors];
    const Set set (runs, numRuns);
    OscillatorVector vectors[numVectors];

    const auto gather = [&] (Vec OscillatorVector::*member, auto value)
    {
        typename Set::Lanes lanes;
        set.gather (lanes, value);

        for (int v = 0; v < numVectors; ++v)
            vectors[v].*member = lanes[v];
    };

    const auto scatter = [&] (Vec OscillatorVector::*member, float State::*field)
    {
        typename Set::Lanes lanes;

        for (int v = 0; v < numVectors; ++v)
            lanes[v] = vectors[v].*member;

        set.scatter (lanes, [field] (State& s) -> float& { return s.*field; });
    };

    gather (&OscillatorVector::phase, [] (const Run& r) { return r.state->phase; });
    gather (&OscillatorVector::shiftedPhase, [] (const Run& r) { return r.state->shiftedPhase; });
    gather (&OscillatorVector::sawValue, [] (const Run& r) { return r.state->sawValue; });
    gather (&OscillatorVector::shiftedSawValue, [] (const Run& r) { return r.state->shiftedSawValue; });
    gather (&OscillatorVector::pulseValue, [] (const Run& r) { return r.state->pulseValue; });
    gather (&OscillatorVector::triangleValue, [] (const Run& r) { return r.state->triangleValue; });
    gather (&OscillatorVector::triangleState, [] (const Run& r) { return r.state->triangleState; });
    gather (&OscillatorVector::dt, [] (const Run& r) { return r.increment; });
    gather (&OscillatorVector::width, [] (const Run& r) { return r.width; });
    gather (&OscillatorVector::level, [] (const Run& r) { return r.mix.level; });
    gather (&OscillatorVector::sawSwitch, [] (const Run& r) { return r.mix.sawSwitch; });
    gather (&OscillatorVector::pulseSwitch, [] (const Run& r) { return r.mix.pulseSwitch; });
    gather (&OscillatorVector::triangleGain, [] (const Run& r) { return r.mix.triangleGain; });
    gather (&OscillatorVector::triangleSwitch, [] (const Run& r) { return r.mix.triangleSwitch; });
    gather (&OscillatorVector::pulseOn, [] (const Run& r) { return r.mix.pulseOn ? 1.0f : 0.0f; });

    for (auto& vector : vectors)
        vector.holdValues();

    const bool anyRecords = std::any_of (set.run, set.run + set.count, [] (const Run& r) { return r.records != nullptr; });

    const auto write = [&] (const Samples& outputs, const Samples& modulations, const Samples& phases, int start, int length)
    {
        set.write (outputs, start, length, &Run::output);
        set.write (modulations, start, length, &Run::modulation);

        if (anyRecords)
            set.writeRecords (phases, start, length);
    };

    // Four samples at a time, which the lanes' buffers take as one row each.
    int start = 0;

    for (; start + 4 <= numSamples; start += 4)
    {
        Samples outputs, modulations, phases;

        for (int s = 0; s < 4; ++s)
            for (int v = 0; v < numVectors; ++v)
                vectors[v].step (phases[s][v], outputs[s][v], modulations[s][v]);

        write (outputs, modulations, phases, start, 4);
    }

    if (start < numSamples)
    {
        const auto length = numSamples - start;
        Samples outputs, modulations, phases;

        for (int s = 0; s < 4; ++s)
            for (int v = 0; v < numVectors; ++v)
            {
                if (s < length)
                    vectors[v].step (phases[s][v], outputs[s][v], modulations[s][v]);
                else
                    outputs[s][v] = modulations[s][v] = phases[s][v] = Ops::zero();
            }

        write (outputs, modulations, phases, start, length);
    }

    scatter (&OscillatorVector::phase, &State::phase);
    scatter (&OscillatorVector::shiftedPhase, &State::shiftedPhase);
    scatter (&OscillatorVector::sawValue, &State::sawValue);
    scatter (&OscillatorVector::shiftedSawValue, &State::shiftedSawValue);
    scatter (&OscillatorVector::pulseValue, &State::pulseValue);
    scatter (&OscillatorVector::triangleValue, &State::triangleValue);
    scatter (&OscillatorVector::triangleState, &State::triangleState);
}

/** numRuns oscillators in passes of up to maximumVectors vectors. */
inline void generate (const Run* runs, int numRuns, int numSamples) noexcept
{
    constexpr int perPass = maximumVectors * Ops::size;

    while (numRuns > 0)
    {
        const auto n = std::min (numRuns, perPass);
        const auto vectors = (n + Ops::size - 1) / Ops::size;

        if (vectors == 1)
            generateSet<1> (runs, n, numSamples);
        else if constexpr (maximumVectors >= 2)
        {
            if (vectors == 2)
                generateSet<2> (runs, n, numSamples);
            else if constexpr (maximumVectors >= 3)
                generateSet<3> (runs, n, numSamples);
        }

        runs += n;
        numRuns -= n;
    }
}
