#pragma once

#include <KV_Shared_Lib/dsp/kvlMath.h>

#include <cmath>

namespace torvane::utils
{
/** Access to one beat-division list (a type derived from juce::Array<float> whose constructor fills
    the lengths in beats). One instance per list type, built on first use and read-only afterwards,
    so the audio thread and the message thread share it without a lock. */
template <typename Divisions>
struct RangeBase
{
    static const Divisions& beatDivisions()
    {
        static const Divisions divisions;
        return divisions;
    }

    /** The entry at index, or 0 for an index outside the list (negative ones included). */
    static float divisionAt (long long index) noexcept
    {
        const auto& divisions = beatDivisions();
        return static_cast<unsigned long long> (index) < static_cast<unsigned long long> (divisions.size())
            ? divisions.getUnchecked (static_cast<int> (index))
            : 0.0f;
    }

    /** Synced lookup with the index (n - 1) x rounded to nearest, halves to even. */
    static float roundedDivision (float x) noexcept
    {
        const auto product = static_cast<float> (beatDivisions().size() - 1) * x;

        if (! std::isfinite (product))
            return 0.0f;

        return divisionAt (static_cast<long long> (std::nearbyint (static_cast<double> (product))));
    }

    /** Synced lookup with the index (n - 1) x rounded down. */
    static float flooredDivision (float x) noexcept
    {
        const auto product = static_cast<float> (beatDivisions().size() - 1) * x;

        if (! std::isfinite (product))
            return 0.0f;

        return divisionAt (static_cast<long long> (std::floor (product)));
    }

    /** index / (n - 1) of the first entry exactly equal to beats, or -1 / (n - 1) when none is. */
    static float normaliseDivision (float beats) noexcept
    {
        const auto& divisions = beatDivisions();
        return static_cast<float> (divisions.indexOf (beats)) / static_cast<float> (divisions.size() - 1);
    }
};

/** Exponential free range: start x ratio^x (Range supplies start, ratio and logRatio, the fixed
    natural logarithm of the ratio). Synced values are lengths in beats from the division list. */
template <typename Range, typename Divisions>
struct RangeBaseLog : RangeBase<Divisions>
{
    static float denormalise (float x, bool synced) noexcept
    {
        if (synced)
            return RangeBase<Divisions>::roundedDivision (x);

        return Range::start * kelvra::Maths::fastPow (Range::ratio, x);
    }

    static float normalise (float value, bool synced) noexcept
    {
        if (synced)
            return RangeBase<Divisions>::normaliseDivision (value);

        if (! (value > 0.0f))
            return 0.0f;

        return kelvra::Maths::fastLog (value / Range::start) / Range::logRatio;
    }
};

/** Linear free range: offset + scale x (Range supplies offset and scale). */
template <typename Range, typename Divisions>
struct RangeBaseLinear : RangeBase<Divisions>
{
    static float denormalise (float x, bool synced) noexcept
    {
        if (synced)
            return RangeBase<Divisions>::roundedDivision (x);

        return Range::offset + Range::scale * x;
    }
};

/** Synced lengths only, with the index rounded down; its callers compute free rates themselves. */
template <typename Range, typename Divisions>
struct RangeBaseHz : RangeBase<Divisions>
{
    static float denormalise (float x, bool /*synced*/) noexcept { return RangeBase<Divisions>::flooredDivision (x); }
};
} // namespace torvane::utils
