#pragma once

#include <juce_core/juce_core.h>

/** The time and rate ranges of the X-Mod sources and their tempo-sync lists.

    The X-LFO and X-ADSR classes name these as their own nested types:
        Xadsr:  using Range = ranges::XadsrTime;  using XadsrRangeBeatDivisions = ranges::XadsrBeatDivisions;
        Xlfo:   struct Ranges { using Rate = ranges::XlfoRate; using Intro = ranges::XlfoIntro; };
                using XlfoRateBeatDivisions = ranges::XlfoRateBeatDivisions;
                using XlfoIntroBeatDivisions = ranges::XlfoIntroBeatDivisions; */
namespace torvane::xmod::ranges
{
/** X-ADSR stage times in beats: 0, then 1/256 up to 256. */
struct XadsrBeatDivisions : juce::Array<float>
{
    XadsrBeatDivisions()
        : juce::Array<float> (0.0f, 1.0f / 256.0f, 1.0f / 128.0f, 1.0f / 64.0f, 1.0f / 32.0f, 1.0f / 24.0f, 1.0f / 16.0f,
                              1.0f / 12.0f, 1.0f / 8.0f, 1.0f / 6.0f, 1.0f / 4.0f, 1.0f / 3.0f, 3.0f / 8.0f, 1.0f / 2.0f,
                              2.0f / 3.0f, 3.0f / 4.0f, 1.0f, 4.0f / 3.0f, 3.0f / 2.0f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 12.0f,
                              16.0f, 24.0f, 32.0f, 48.0f, 64.0f, 96.0f, 128.0f, 192.0f, 256.0f)
    {
    }
};

/** X-LFO intro times: the X-ADSR list with 1/96 after 1/128. */
struct XlfoIntroBeatDivisions : juce::Array<float>
{
    XlfoIntroBeatDivisions()
    {
        addArray (XadsrBeatDivisions());
        insert (indexOf (1.0f / 128.0f) + 1, 1.0f / 96.0f);
    }
};

/** X-LFO periods: the X-ADSR list from 1/64 on. */
struct XlfoRateBeatDivisions : juce::Array<float>
{
    XlfoRateBeatDivisions()
    {
        const XadsrBeatDivisions all;
        addArray (all, all.indexOf (1.0f / 64.0f));
    }
};

/** X-ADSR stage time: 0.0001 x 1280000^x seconds (0.1 ms to 128 s). */
struct XadsrTime
{
    static constexpr float start = 0.0001f;
    static constexpr float ratio = 1280000.0f;
    static constexpr float logRatio = 14.062397f;
    using BeatDivisions = XadsrBeatDivisions;
};

/** X-LFO intro time: the X-ADSR formula. */
struct XlfoIntro
{
    static constexpr float start = 0.0001f;
    static constexpr float ratio = 1280000.0f;
    static constexpr float logRatio = 14.062397f;
    using BeatDivisions = XlfoIntroBeatDivisions;
};

/** X-LFO period: 0.00781 x 16389.244^x seconds (0.00781 s to 128 s). */
struct XlfoRate
{
    static constexpr float start = 0.00781f;
    static constexpr float ratio = 16389.244f;
    static constexpr float logRatio = 9.70444f;
    using BeatDivisions = XlfoRateBeatDivisions;
};
} // namespace torvane::xmod::ranges
