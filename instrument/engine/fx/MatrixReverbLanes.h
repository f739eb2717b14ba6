// The tank's eight lines side by side, one per vector lane. Included once per instruction set, inside a
// namespace that defines Lanes (eight floats and the few operations below); every step is the one-by-one
// arithmetic of SimpleDelay::processFrame and the matrix, lane by lane, so the samples match to the bit.

inline void processTank (SimpleDelay* lines, float* lastOutputs, MatrixReverb8x8::FirstLineFilter& filter,
                         const MatrixReverb8x8::Block& block) noexcept
{
    using Vec = Lanes::Vec;
    constexpr int numLines = MatrixReverb8x8::numLines;
    constexpr int longestRun = 64;

    alignas (32) float base[numLines], sign[numLines], columns[numLines][numLines];
    auto shortestBase = std::numeric_limits<float>::infinity();

    for (int k = 0; k < numLines; ++k)
    {
        base[k] = lineSeconds[k] * block.stretch;
        sign[k] = lineSign (k);

        if (! (base[k] >= shortestBase))
            shortestBase = base[k]; // a stretch that is not a number spoils the bound and so the runs

        for (int j = 0; j < numLines; ++j)
            columns[j][k] = hadamard[static_cast<size_t> (k)][static_cast<size_t> (j)];
    }

    const auto baseSeconds = Lanes::load (base), signs = Lanes::load (sign);
    const auto rate = Lanes::splat (lines[0].secondsToSamples);
    const auto longest = Lanes::splat (static_cast<float> (lines[0].maximumDelaySamples));
    const auto ringSize = Lanes::splat (static_cast<float> (lines[0].size));
    const auto ringLength = lines[0].size;
    float* rings[numLines];

    for (int k = 0; k < numLines; ++k)
        rings[k] = lines[k].buffer.get();

    auto writeIndex = lines[0].writeIndex;
    auto lineZeroOutput = lines[0].lastOutput;

    // Locals, as the compiler cannot tell the writes into the rings from these.
    const auto* const input = block.input;
    const auto* const feedback = block.feedback;
    const auto* const modulation = block.modulation;
    auto* const output = block.output;
    const auto offset = block.offset;
    const auto numSamples = block.numSamples;

    // The matrix of the last outputs, summed in the one-by-one order, into the lines' next slot.
    const auto feedBack = [&] (int i, bool settled)
    {
        auto sum = Lanes::zero();

        for (int j = 0; j < numLines; ++j)
            sum = sum + Lanes::load (columns[j]) * Lanes::splat (lastOutputs[j]);

        alignas (32) float inputs[numLines];
        Lanes::store (inputs, sum * Lanes::splat (feedback[i]) + Lanes::splat (input[i]));

        // Away from the ring's ends no line has a guard copy to write: one store each.
        if (settled && writeIndex >= SimpleDelay::guardAfter && writeIndex != ringLength - 1)
        {
            for (int k = 0; k < numLines; ++k)
                rings[k][SimpleDelay::guardBefore + writeIndex] = inputs[k];

            return;
        }

        for (int k = 0; k < numLines; ++k)
        {
            if (settled)
            {
                writeSlot (rings[k], ringLength, writeIndex, inputs[k]);
            }
            else
            {
                // Until every slot has been written since a reset, each line keeps its own count of them.
                lines[k].writeIndex = writeIndex;
                lines[k].write (inputs[k]);
            }
        }
    };

    // The eight reads of sample i, the head at the given slot.
    const auto read = [&] (int i, int head, bool settled)
    {
        const auto samples = (baseSeconds + signs * Lanes::splat (offset + modulation[i])) * rate;
        const auto position =
            Lanes::wrapNegative (Lanes::splat (static_cast<float> (head)) - Lanes::clamp (samples, longest), ringSize);
        alignas (32) std::int32_t taps[numLines];
        alignas (16) float unsettledRows[numLines][4];
        const float* rows[numLines];
        const auto fraction = Lanes::truncate (position, taps);

        for (int k = 0; k < numLines; ++k)
        {
            if (settled)
            {
                rows[k] = rings[k] + taps[k];
            }
            else
            {
                lines[k].neighbours (taps[k], unsettledRows[k]);
                rows[k] = unsettledRows[k];
            }
        }

        Vec x[4], out;
        Lanes::transpose (rows, x);
        hermite (x[0], x[1], x[2], x[3], fraction, out);
        return out;
    };

    const auto finish = [&] (int i, Vec out)
    {
        lineZeroOutput = Lanes::first (out);
        const auto filtered = filter.process (lineZeroOutput);
        Lanes::store (lastOutputs, Lanes::withFirst (out, filtered));
        output[i] = MatrixReverb8x8::outputGain * filtered;
    };

    // Every read of this block lies at least this many samples back. A run of samples shorter than that
    // reads no slot that the run itself writes, so all its reads may go first, side by side, and its
    // feedback after, which leaves only the short chain of line 0's filter from sample to sample.
    auto widestModulation = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto m = std::abs (modulation[i]);

        if (! (m <= widestModulation))
            widestModulation = m; // a value that is not a number spoils the bound and so the runs
    }

    const auto nearest = std::min ((shortestBase - std::abs (offset) - widestModulation) * lines[0].secondsToSamples,
                                   static_cast<float> (lines[0].maximumDelaySamples));
    // Room for the four neighbours and for rounding.
    constexpr float margin = 4.0f;
    const auto run =
        nearest > margin + 1.0f ? static_cast<int> (std::min (nearest - margin, static_cast<float> (longestRun))) : 0;

    for (int i = 0; i < numSamples;)
    {
        if (run > 0 && lines[0].history.isSettled())
        {
            const auto length = std::min (run, numSamples - i);
            Vec outs[longestRun];

            for (int n = 0; n < length; ++n)
            {
                const auto head = writeIndex + n;
                outs[n] = read (i + n, head >= ringLength ? head - ringLength : head, true);
            }

            for (int n = 0; n < length; ++n, ++i)
            {
                feedBack (i, true);
                finish (i, outs[n]);

                if (++writeIndex >= ringLength)
                    writeIndex = 0;
            }
        }
        else
        {
            const auto settled = lines[0].history.isSettled();
            feedBack (i, settled);
            finish (i, read (i, writeIndex, settled));

            if (++writeIndex >= ringLength)
                writeIndex = 0;

            ++i;
        }
    }

    for (int k = 0; k < numLines; ++k)
    {
        lines[k].writeIndex = writeIndex;
        lines[k].lastOutput = k == 0 ? lineZeroOutput : lastOutputs[k];
    }
}
