/*
 * Prepares, for every sample of a block, the coefficients of a resonant ladder filter, then has
 * the lane code run the ladder over the mix. beginBlock follows the cutoff path and writes drive,
 * bias, asymmetry and levels into one set per sample, while the prewarp arguments go into a
 * separate array that updateGains turns into gains in one pass. endBlock must follow once the
 * ladder has run, to clean up the state and close the block. Values smoothed across samples are
 * carried in members from one block to the next.
 */
#include "Rev12Vcf.h"

#include "FastTanh.h"
#include "PrewarpGain.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <KV_Shared_Lib/dsp/kvlMath.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace torvane::dsp
{
namespace
{
    const FrequencyLookup& driveTable()
    {
        // Values come first, then the cutoff positions they belong to. The end values are
        // repeated, which keeps the drive flat at both ends of the range.
        static const FrequencyLookup table (
            { 0.0703f, 0.0703f, 0.0703f, 0.0703f, 0.0839f, 0.1533f, 0.1533f, 0.2975f, 0.4652f, 0.652f, 0.652f },
            { 0, 20, 109, 196, 387, 1000, 1969, 3961, 9913, 17249, 20000 });
        return table;
    }

    std::vector<FrequencyLookup::Position> characterPositions()
    {
        return { 0, 20, 123, 396, 750, 1904, 3830, 5687, 9414, 16336, 20000 };
    }

    const FrequencyLookup& biasTable()
    {
        static const FrequencyLookup table ({ 0.0f, 0.0f, 0.0f, 0.0f, 0.2965f, 0.167f, 0.34f, 0.26f, 0.26f, 0.37f, 0.37f },
                                            characterPositions());
        return table;
    }

    const FrequencyLookup& asymmetryTable()
    {
        static const FrequencyLookup table (
            { 0.0003f, 0.0003f, 0.0003f, 0.0003f, 0.0004f, 0.001f, 0.003f, 0.002f, 0.001f, 0.0f, 0.0f }, characterPositions());
        return table;
    }

    /** The character tables at one whole-hertz cutoff index, with the asymmetry's two factors. */
    struct Character
    {
        float drive, bias, asymmetryUp, asymmetryDown;
    };

    /** The character at every index the cutoff can take; each entry the tables' very value at its index. */
    const std::vector<Character>& characterAt()
    {
        // Evaluates the three tables once for each index, so the sample loop does a single array
        // read instead of three lookups.
        static const auto table = FrequencyLookup::atEveryPosition<Character> (
            [] (FrequencyLookup::Position i)
            {
                const auto asymmetry = asymmetryTable() (i);
                return Character { driveTable() (i), biasTable() (i), 1.0f + asymmetry, 1.0f - asymmetry };
            });
        return table;
    }

    const LookupTable<float, float>& resonanceCurve()
    {
        // Maps the control to the feedback amount k: 0.5 gives 1.76, the peak of 2.1252 lies at
        // 0.75, and from levelTravelTop upwards it stays at 2.1.
        static const LookupTable<float, float> curve ({ 0.0f, 0.9592f, 1.76f, 2.056f, 2.1252f, 2.1f, 2.1f },
                                                      { 0.0f, 0.25f, 0.5f, 0.64f, 0.75f, levelTravelTop, 1.0f }, 0.0f, 1.0f);
        return curve;
    }

    /** x^12 with intPow's products in its order, inline for the ramp's every sample. */
    inline float twelfthPower (float x) noexcept
    {
        const auto cube = x * x * x;
        const auto sixth = cube * cube;
        return sixth * sixth;
    }
    constexpr float minimumLadderGain = 0.15f;
    constexpr float minimumFeedbackShare = 0.1f;
    constexpr float feedbackOffset = 0.9f;
} // namespace

const VcfBase::Constants Rev12Vcf::constants { rev12CutoffLaw.topHz, rev12CutoffLaw.octaves, 6.7553196f, 20.0f, 0.64f };

Rev12Vcf::Rev12Vcf() : VcfBase (constants, filterEnvelope)
{
    // Build the shared tables with the first model, not on the audio thread.
    characterAt();
    resonanceCurve();
}

float Rev12Vcf::resonanceCurveAt (float control) noexcept
{
    return resonanceCurve() (control);
}

void Rev12Vcf::prepareLadder()
{
    oversampledPeriod = 1.0f / (oversamplingFactor * sampleRate);
    coefficients.assign (static_cast<size_t> (maxBlockSize), {});
    gains.assign (static_cast<size_t> (maxBlockSize), 0.0f);
    // The argument grows with the cutoff, so testing it at the maximum cutoff settles for every
    // sample whether the approximation's range is kept. Otherwise updateGains uses std::tan.
    fastGains = juce::MathConstants<float>::twoPi * maximumCutoff * oversampledPeriod <= prewarp::fastLimit;
    // No k from the curve is negative, so the first sample is bound to compute the drive dip anew.
    cachedK = -1.0f;

    // The ramp takes its new length but starts settled on the old target, so preparing causes no
    // resonance sweep.
    const auto target = resonanceRamp.getTargetValue();
    resonanceRamp.reset (static_cast<int> (std::floor (sampleRate * resonanceRampTime)));
    resonanceRamp.setCurrentAndTargetValue (target);

    // The drive glides up from zero after preparing, which is why beginBlock guards its inverse.
    smoothedDrive = 0.0f;
    driveCoefficient = baseCutoffCoefficient;
}

void Rev12Vcf::setResonanceControl (float control) noexcept
{
    resonanceControl = control;
    // Only k is ramped; the input and output levels follow the control itself from the next block.
    resonanceRamp.setTargetValue (resonanceCurveAt (control));
}

void Rev12Vcf::zeroLadder() noexcept
{
    ladder = {};
}

void Rev12Vcf::updateGains (int numSets) noexcept
{
    // gains holds each set's prewarp argument; every set's gain is taken side by side.
    auto* values = gains.data();

    if (fastGains)
        prewarp::fastGains (values, values, numSets);
    else
        for (int n = 0; n < numSets; ++n)
            values[n] = prewarp::exactGain (values[n]);

    // The feedback's share of the resonance is taken again only where k moved: it mostly holds for the block,
    // and its division cost more than the rest of the set.
    auto lastK = std::numeric_limits<float>::quiet_NaN(), share = 0.0f;

    for (int n = 0; n < numSets; ++n)
    {
        auto& c = coefficients[static_cast<size_t> (n)];

        if (! (c.k == lastK))
        {
            lastK = c.k;
            share = std::max (c.k / maximumResonance, minimumFeedbackShare);
        }

        c.g = values[n];
        // Both floors keep the term up at low cutoff and resonance: with g = 0.02, 4g is 0.08 and
        // is raised to 0.15, and at the smallest share of 0.1 h becomes 1.15 * 0.1 + 0.9 = 1.015.
        c.h = (std::max (4.0f * c.g, minimumLadderGain) + 1.0f) * share + feedbackOffset;
    }
}

bool Rev12Vcf::beginBlock (float* mix, int startSample, int numSamples) noexcept
{
    // Cleared before the checks, so endBlock after a refused block does nothing.
    blockSamples = nullptr;
    heldFrom = std::numeric_limits<int>::max();

    if (numSamples < 1 || envelopeBuffer == nullptr || startSample < 0 || startSample + numSamples > maxBlockSize)
        return false;

    currentQCompGain = updateQCompGain (resonanceControl);
    const auto baseTarget = computeBaseCutoffTarget();
    blockSamples = mix + startSample;

    const auto inputsHold = beginCutoffBlock();

    // What the resonance control gives holds for the block; the ramp and the Q compensation mostly do too.
    const auto r = resonanceControl;
    // The input level dips in the middle of the resonance travel: the factor is 1 at r = 0 and r =
    // 1 but 0.6 at r = 0.5. The output gain falls steadily from 1 to 0.5.
    const auto inputShapingLevel = (0.6f + 0.4f * (2.0f * r - 1.0f) * (2.0f * r - 1.0f)) * inputLevel;
    const auto outputGain = 1.0f - 0.5f * r;
    const auto rampMoves = resonanceRamp.isSmoothing();
    const auto qCompMoves = qCompGain.isSmoothing();
    auto qComp = qCompMoves ? currentQCompGain : qCompGain.getNextValue();
    auto k = resonanceRamp.getTargetValue();

    // The costly terms' last inputs, in locals for the loop.
    auto index = cutoffIndex;
    const auto* character = characterAt().data();
    auto lastK = cachedK, driveDip = cachedDriveDip;
    auto drive = smoothedDrive;
    auto previousDrive = std::numeric_limits<float>::quiet_NaN();
    const auto period = oversampledPeriod, coefficient = driveCoefficient;
    auto* sets = coefficients.data();
    auto* arguments = gains.data();

    const auto settledAt = runCutoffPath (startSample, numSamples, baseTarget, maximumCutoff, inputsHold,
                                          [&] (int n, float sampleCutoff) noexcept
                                          {
                                              // The cutoff is cut to whole hertz and kept at 1 or
                                              // more; the upper end is limited where the table is
                                              // read.
                                              index = std::max (1ul, static_cast<unsigned long> (sampleCutoff));

                                              if (qCompMoves)
                                                  qComp = qCompGain.getNextValue();

                                              if (rampMoves)
                                                  k = resonanceRamp.getNextValue();

                                              if (k != lastK)
                                              {
                                                  lastK = k;
                                                  // The twelfth power confines the dip to the top of
                                                  // the range: at half of maximumResonance the factor
                                                  // is about 0.9999, at nine tenths about 0.86, and at
                                                  // the maximum 0.5.
                                                  driveDip = 1.0f - 0.5f * twelfthPower (k / maximumResonance);
                                              }

                                              const auto& at = character[std::min (index, FrequencyLookup::maximumPosition)];

                                              const auto driveTarget = driveDip * at.drive;

                                              // One-pole smoothing that stops once the target is
                                              // near enough, so the drive then holds exactly the
                                              // same value.
                                              if (! kelvra::approximatelyEqual (driveTarget, drive))
                                                  drive += (driveTarget - drive) * coefficient;

                                              // Taken every sample: a division costs less than the branch on whether the drive moved.
                                              const auto inverseDrive = drive > 0.0f ? 1.0f / drive : 0.0f;

                                              auto& c = sets[n];
                                              c.drive = drive;
                                              c.inverseDrive = inverseDrive;
                                              c.bias = at.bias;
                                              c.asymmetryUp = at.asymmetryUp;
                                              c.asymmetryDown = at.asymmetryDown;
                                              c.outputGain = outputGain;
                                              c.k = k;
                                              c.inputGain = inputShapingLevel * qComp;
                                              arguments[n] = juce::MathConstants<float>::twoPi * sampleCutoff * period;

                                              // Exact comparison works because the drive stops
                                              // moving altogether. The NaN start means the block's
                                              // first sample never counts as still.
                                              const auto still = drive == previousDrive && ! resonanceRamp.isSmoothing();
                                              previousDrive = drive;
                                              return still;
                                          });

    // Written back so that the next block continues from here without a step.
    cutoffIndex = index;
    cachedK = lastK;
    cachedDriveDip = driveDip;
    smoothedDrive = drive;
    currentQCompGain = qComp;

    // Has to come after the cutoff path, since gains holds arguments until this call. Only the
    // number of sets returned by settleCoefficients is converted.
    updateGains (settleCoefficients (settledAt, numSamples));
    return true;
}

void Rev12Vcf::endBlock() noexcept
{
    if (blockSamples == nullptr)
        return;

    flushTinySharedState();

    // Decaying feedback state can linger at tiny values, which are slow to compute with, so they
    // are flushed between blocks.
    for (auto* value : { &ladder.s1, &ladder.s2, &ladder.s3, &ladder.s4, &ladder.dcInput, &ladder.dcOutput })
        flushTiny (*value);

    blockSamples = nullptr;
    cleared = false;
}

void Rev12Vcf::process (float* mix, int startSample, int numSamples) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    // A refused block leaves the mix as it was.
    if (! beginBlock (mix, startSample, numSamples))
        return;

    lanes::processScalar (getLadderRun(), numSamples, dcCoefficient);
    endBlock();
}
} // namespace torvane::dsp
