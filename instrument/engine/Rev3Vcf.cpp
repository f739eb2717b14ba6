/*
 * Turns cutoff and resonance into one set of ladder coefficients per base sample, then closes the
 * block once the ladder has run over them. The character tables are expanded once into a shared
 * array indexed by whole hertz, so the per-sample loop only reads an entry and does a little
 * arithmetic. beginBlock fills the sets and records each sample's cutoff, and updateGains then
 * turns those cutoffs into stage gains in a separate vectorised pass. Calls must run in the order
 * beginBlock, ladder, endBlock, because the ladder run reads the block pointer that beginBlock
 * sets and endBlock clears.
 */
#include "Rev3Vcf.h"

#include "FastTanh.h"
#include "PrewarpGain.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace torvane::dsp
{
namespace
{
    // Breakpoints shared by the four character tables below. Each table lists ten values, matched
    // to these by place, so adding or moving a breakpoint means revising all four.
    std::vector<FrequencyLookup::Position> rev3Positions()
    {
        return { 0, 27, 237, 583, 1494, 3176, 6333, 11262, 19365, 20000 };
    }

    const Rev3Vcf::LookupBase& compensationTable()
    {
        static const Rev3Vcf::LookupBase table (
            { 0.159f, 0.159f, 0.159f, 0.159f, 0.159f, 0.069f, 0.069f, 0.123f, 0.063f, 0.063f });
        return table;
    }

    const Rev3Vcf::LookupBase& feedbackTable()
    {
        static const Rev3Vcf::LookupBase table ({ 0.91f, 0.91f, 0.91f, 0.924f, 0.994f, 0.944f, 0.907f, 0.738f, 0.633f, 0.633f });
        return table;
    }

    const Rev3Vcf::LookupBase& asymmetryTable()
    {
        static const Rev3Vcf::LookupBase table ({ 0.006f, 0.006f, 0.006f, 0.006f, 0.006f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f });
        return table;
    }

    const Rev3Vcf::LookupBase& driveTable()
    {
        static const Rev3Vcf::LookupBase table (
            { 1.131f, 1.131f, 1.131f, 1.131f, 1.556f, 1.556f, 1.556f, 1.556f, 1.556f, 1.556f });
        return table;
    }

    /** The character tables at one whole-hertz cutoff index, with the drive's inverse and the asymmetry's
        two factors. */
    struct Character
    {
        // The inverse and the two factors are stored so that the sample loop needs no division or
        // sum for them. An asymmetry of 0.006 gives the pair 1.006 and 0.994.
        float feedback, compensation, drive, inverseDrive, asymmetryUp, asymmetryDown;
    };

    /** The character at every index the cutoff can take; each entry the tables' very value at its index. */
    const std::vector<Character>& characterAt()
    {
        // Built on the first call, which also builds the four tables it reads; later calls return
        // the same array to every instance.
        static const auto table = FrequencyLookup::atEveryPosition<Character> (
            [] (FrequencyLookup::Position i)
            {
                const auto drive = driveTable() (i);
                const auto asymmetry = asymmetryTable() (i);
                return Character { feedbackTable() (i), compensationTable() (i), drive,
                                   1.0f / drive,        1.0f + asymmetry,        1.0f - asymmetry };
            });
        return table;
    }

    const LookupTable<float, float>& resonanceCurve()
    {
        static const LookupTable<float, float> curve ({ 0.0f, 0.29f, 0.609f, 0.82f, 0.93f, 1.0f, 1.0f },
                                                      { 0.0f, 0.25f, 0.5f, 0.62f, 0.75f, levelTravelTop, 1.0f }, 0.0f, 1.0f);
        return curve;
    }

#if TORVANE_PREWARP_AVX
    /** The stage gains of two sets at a time, each half of the vector with the four-lane path's operations on
        one set (the divider, which the two divisions a set wait on, takes eight lanes as fast as four). Returns
        how many sets it did. */
    [[gnu::target ("avx")]] int gainsInPairs (const float* factors, const float* cutoffs, lanes::Rev3Coefficients* sets,
                                              int numSets, float oversampledRate, float maximumStageFrequency) noexcept
    {
        // The same four stage factors go into both halves, so lanes 0 to 3 serve set n and lanes 4
        // to 7 serve set n + 1.
        const auto factorPair = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (factors));
        int n = 0;

        // An odd last set is left to the caller: with numSets 5 this fills sets 0 to 3 and returns
        // 4, and updateGains finishes set 4.
        for (; n + 2 <= numSets; n += 2)
        {
            const auto cutoffPair =
                _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_set1_ps (cutoffs[n])), _mm_set1_ps (cutoffs[n + 1]), 1);
            const auto ratio = _mm256_div_ps (_mm256_mul_ps (factorPair, cutoffPair), _mm256_set1_ps (oversampledRate));
            const auto argument = _mm256_mul_ps (_mm256_set1_ps (juce::MathConstants<float>::pi),
                                                 _mm256_min_ps (ratio, _mm256_set1_ps (maximumStageFrequency)));
            const auto gains = prewarp::fastGain (argument);
            _mm_storeu_ps (sets[n].a.data(), _mm256_castps256_ps128 (gains));
            _mm_storeu_ps (sets[n + 1].a.data(), _mm256_extractf128_ps (gains, 1));
        }

        return n;
    }
#endif
} // namespace

Rev3Vcf::LookupBase::LookupBase (std::vector<float> values) : FrequencyLookup (std::move (values), rev3Positions())
{
}

const VcfBase::Constants Rev3Vcf::constants { rev3CutoffLaw.topHz, rev3CutoffLaw.octaves, 6.318408f, 27.0f, 0.62f };

Rev3Vcf::Rev3Vcf() : VcfBase (constants, filterEnvelope)
{
    // Builds the function-local tables here, at construction, so that the first block or resonance
    // change doesn't pay for their allocation and filling.
    characterAt();
    resonanceCurve();
}

float Rev3Vcf::resonanceCurveAt (float control) noexcept
{
    return resonanceCurve() (control);
}

void Rev3Vcf::prepareLadder()
{
    // The upper limit handed to the cutoff path in beginBlock; it has to follow each change of
    // sample rate.
    halfSampleRate = 0.5f * sampleRate;
    // One entry per base sample of the largest block. beginBlock refuses a range that ends beyond
    // maxBlockSize, which keeps its writes inside these vectors.
    coefficients.assign (static_cast<size_t> (maxBlockSize), {});
    cutoffs.assign (static_cast<size_t> (maxBlockSize), 0.0f);
    clearState();
}

void Rev3Vcf::setResonanceControl (float control) noexcept
{
    // Stores the curve's output, not the control, so getResonance returns the curved value.
    // beginBlock reads it once, so a change takes effect from the next block.
    resonance = resonanceCurveAt (control);
}

void Rev3Vcf::zeroLadder() noexcept
{
    ladder = {};
}

void Rev3Vcf::updateGains (int numSets) noexcept
{
    // Every stage's argument stays at or below pi / 8, within the fast gain's range at any rate.
    const auto oversampledRate = static_cast<float> (oversamplingFactor) * sampleRate;
    int n = 0;

#if TORVANE_PREWARP_AVX
    // The AVX routine may run only where the processor has it, hence the run-time test. The loop
    // below carries on from the n it returns, or does every set when it is skipped.
    if (prewarp::hasEightLanes)
        n = gainsInPairs (stageFrequencyFactors.data(), cutoffs.data(), coefficients.data(), numSets, oversampledRate,
                          maximumStageFrequency);
#endif

    for (; n < numSets; ++n)
    {
        const auto cutoffValue = cutoffs[static_cast<size_t> (n)];
        auto& a = coefficients[static_cast<size_t> (n)].a;
#if TORVANE_PREWARP_SSE2
        // The four stages side by side, each with the scalar path's operations.
        const auto ratio = _mm_div_ps (_mm_mul_ps (_mm_loadu_ps (stageFrequencyFactors.data()), _mm_set1_ps (cutoffValue)),
                                       _mm_set1_ps (oversampledRate));
        const auto argument =
            _mm_mul_ps (_mm_set1_ps (juce::MathConstants<float>::pi), _mm_min_ps (ratio, _mm_set1_ps (maximumStageFrequency)));
        _mm_storeu_ps (a.data(), prewarp::fastGain (argument));
#else
        // At 44100 Hz the oversampled rate is 176400, so a 22050 Hz cutoff gives the 1.02 stage
        // 22491 / 176400 = 0.1275, which is held to 0.125; the 0.98 stage keeps 0.1225.
        for (size_t stage = 0; stage < a.size(); ++stage)
            a[stage] = prewarp::fastGain (
                juce::MathConstants<float>::pi
                * std::min (maximumStageFrequency, stageFrequencyFactors[stage] * cutoffValue / oversampledRate));
#endif
    }
}

bool Rev3Vcf::beginBlock (float* mix, int startSample, int numSamples) noexcept
{
    // Cleared before the checks, so after a refused block endBlock finds null and leaves the state
    // alone.
    blockSamples = nullptr;
    heldFrom = std::numeric_limits<int>::max();

    if (numSamples < 1 || envelopeBuffer == nullptr || startSample < 0 || startSample + numSamples > maxBlockSize)
        return false;

    currentQCompGain = updateQCompGain (resonance);
    const auto baseTarget = computeBaseCutoffTarget();
    blockSamples = mix + startSample;

    const auto inputsHold = beginCutoffBlock();
    // Read after updateQCompGain, which may set the gain moving. A resting gain is fetched once
    // for the whole block; a moving one advances by a step per sample inside the loop.
    const auto qCompMoves = qCompGain.isSmoothing();
    auto qComp = qCompMoves ? currentQCompGain : qCompGain.getNextValue();

    auto index = cutoffIndex;
    const auto* character = characterAt().data();
    const auto curved = resonance;
    auto* sets = coefficients.data();
    auto* sampleCutoffs = cutoffs.data();

    const auto settledAt =
        runCutoffPath (startSample, numSamples, baseTarget, halfSampleRate, inputsHold,
                       [&] (int n, float sampleCutoff) noexcept
                       {
                           // Drops the fraction, so 1494.7 reads entry 1494. The stage gains still
                           // use the unrounded cutoff, stored separately below.
                           index = static_cast<unsigned long> (juce::jlimit (1.0f, maximumCutoffIndex, sampleCutoff));

                           if (qCompMoves)
                               qComp = qCompGain.getNextValue();

                           // Every term is taken each sample: the arithmetic costs less than the branches
                           // on a moved index, which the predictor misses.
                           const auto& at = character[std::min (index, FrequencyLookup::maximumPosition)];
                           // At entry 1494 with full resonance, b is 0.994: k becomes 4.97, and
                           // the drive of 1.556 is divided by 1 - 0.994 * 0.159 = 0.842, giving
                           // about 1.848. More resonance thus also raises the input drive.
                           const auto b = at.feedback * curved;

                           auto& c = sets[n];
                           c.k = 0.0f + maximumFeedback * juce::jlimit (0.0f, 1.0f, b); // 0 to maximumFeedback, linear
                           c.inverseDrive = at.inverseDrive;
                           c.asymmetryUp = at.asymmetryUp;
                           c.asymmetryDown = at.asymmetryDown;
                           c.inputGainLevel = inputLevel * qComp;
                           c.inputGainDrive = at.drive * (1.0f / (1.0f - b * at.compensation));
                           sampleCutoffs[n] = sampleCutoff;
                           return true;
                       });

    // The loop worked on local copies; writing them back lets the next block continue from the
    // last index and gain.
    cutoffIndex = index;
    currentQCompGain = qComp;

    // Must follow the loop, since the gains are computed from the cutoffs it stored.
    updateGains (settleCoefficients (settledAt, numSamples));
    return true;
}

void Rev3Vcf::endBlock() noexcept
{
    if (blockSamples == nullptr)
        return;

    // Decaying state would otherwise shrink into denormal values, which are slow to compute with,
    // and carry them into the next block.
    flushTinySharedState();

    for (auto& state : ladder.s)
        flushTiny (state);

    flushTiny (ladder.dcInput);
    flushTiny (ladder.dcOutput);
    blockSamples = nullptr;
    // The ladder now holds signal, so the model no longer counts as zeroed.
    cleared = false;
}

void Rev3Vcf::process (float* mix, int startSample, int numSamples) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    if (! beginBlock (mix, startSample, numSamples))
        return;

    // Runs this voice alone, reading and writing the samples in place, between the same two calls
    // that a side-by-side run uses.
    lanes::processScalar (getLadderRun(), numSamples, dcCoefficient);
    endBlock();
}
} // namespace torvane::dsp
