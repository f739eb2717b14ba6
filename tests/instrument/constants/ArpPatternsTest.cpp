#include <constants/ArpPatterns.h>
#include <engine/Arp.h>

#include <gtest/gtest.h>

#include <numeric>

TEST (ArpPatterns, TwentyFivePatternsInParameterOrder)
{
    // Pattern p (the "ArpPattern" value) is element p - 1.
    const std::vector<std::vector<int>> expected {
        { 1 },
        { 1, 0 },
        { 1, 0, 0 },
        { 1, 0, 1 },
        { 1, 1, 0 },
        { 1, 0, 0, 0 },
        { 1, 1, 0, 0 },
        { 1, 0, 0, 1 },
        { 1, 0, 1, 1 },
        { 1, 1, 0, 1 },
        { 1, 0, 0, 0, 0, 0 },
        { 1, 1, 1, 1, 1, 0 },
        { 1, 1, 1, 1, 0, 0 },
        { 1, 0, 0, 0, 1, 0 },
        { 1, 0, 1, 1, 1, 0 },
        { 1, 0, 0, 0, 0, 0, 0, 0 },
        { 1, 1, 1, 1, 1, 1, 1, 0 },
        { 1, 1, 1, 1, 1, 1, 0, 0 },
        { 1, 1, 1, 1, 0, 0, 0, 0 },
        { 1, 1, 1, 0, 1, 1, 0, 0 },
        { 1, 1, 0, 0, 1, 0, 1, 0 },
        { 1, 0, 0, 1, 0, 0, 1, 0 },
        { 1, 1, 0, 1, 1, 0, 1, 0 },
        { 1, 0, 1, 0, 1, 0, 1, 1 },
        { 1, 0, 0, 0, 1, 1, 1, 1 },
    };

    const auto& patterns = torvane::utils::mappings::arp::Patterns;
    ASSERT_EQ (patterns.size(), 25u);

    for (size_t p = 0; p < expected.size(); ++p)
        EXPECT_EQ (patterns[p], expected[p]) << "pattern " << p + 1;
}

TEST (ArpPatterns, EveryPatternStartsOnASoundingStep)
{
    for (const auto& pattern : torvane::utils::mappings::arp::Patterns)
    {
        ASSERT_FALSE (pattern.empty());
        EXPECT_EQ (pattern.front(), 1);
        EXPECT_LE (pattern.size(), 8u);
        for (const auto step : pattern)
            EXPECT_TRUE (step == 0 || step == 1);
    }
}

TEST (ArpPatterns, SoundingStepsPerCycle)
{
    const auto sounding = [] (int number)
    {
        const auto& pattern = torvane::utils::mappings::arp::Patterns[static_cast<size_t> (number - 1)];
        return std::accumulate (pattern.begin(), pattern.end(), 0);
    };

    EXPECT_EQ (sounding (1), 1); // every step
    EXPECT_EQ (sounding (16), 1); // one step in eight
    EXPECT_EQ (sounding (12), 5); // five steps, one rest
    EXPECT_EQ (torvane::utils::mappings::arp::Patterns[11].size(), 6u);
}

TEST (ArpPatterns, TheArpeggiatorStepsTheListThePatternTextsDraw)
{
    EXPECT_EQ (&torvane::midi::Arp::Patterns, &torvane::utils::mappings::arp::Patterns);
}
