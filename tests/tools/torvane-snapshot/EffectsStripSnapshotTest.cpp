/*
 * Runs the snapshot tool with a chosen effect in slot 1 and checks, from the layout listing and
 * the PNG, that the effects panels form one gapless row with their knobs at fixed offsets.
 * Constructing a StripSnapshot does all the running and parsing; the test then only queries it
 * through place and coloursIn. At scale 1 a listed position is also a pixel position, so a
 * rectangle from the listing can index the image directly.
 */
#include <support/RunTool.h>
#include <support/ScopedTestHome.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

#ifdef TORVANE_SNAPSHOT_PATH

namespace
{
/** The editor drawn by the snapshot tool at full scale in the extended view, with its layout listing. */
struct StripSnapshot
{
    explicit StripSnapshot (juce::StringArray arguments)
    {
        const auto out = home.getFolder().getChildFile ("strip.png");
        arguments.addArray ({ "--view", "extended", "--scale", "1", "--layout", "--out", out.getFullPathName() });
        const auto result = torvane::test::runTool (TORVANE_SNAPSHOT_PATH, arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        image = juce::ImageFileFormat::loadFrom (out);

        for (const auto& line : juce::StringArray::fromLines (result.output.trim()))
        {
            const auto tokens = juce::StringArray::fromTokens (line, " ", {});
            // A name without spaces gives five tokens: name, x, y, width and height. Lines with
            // another count are skipped, among them placements whose name holds a space.
            if (tokens.size() == 5)
                places.emplace (tokens[0],
                                juce::Rectangle<int> (tokens[1].getIntValue(), tokens[2].getIntValue(), tokens[3].getIntValue(),
                                                      tokens[4].getIntValue()));
        }
    }

    juce::Rectangle<int> place (const juce::String& name) const
    {
        const auto found = places.find (name);
        // A missing name is recorded as a failure and yields an empty rectangle, so the remaining
        // checks still run. ASSERT_TRUE would not compile here, as it returns void.
        EXPECT_TRUE (found != places.end()) << name;
        return found != places.end() ? found->second : juce::Rectangle<int>();
    }

    /** How many different colours a panel's area shows, sampled. */
    int coloursIn (juce::Rectangle<int> area) const
    {
        std::set<juce::uint32> colours;
        for (int y = area.getY(); y < area.getBottom(); y += 2)
            for (int x = area.getX(); x < area.getRight(); x += 2)
                colours.insert (image.getPixelAt (x, y).getARGB());
        return (int) colours.size();
    }

    torvane::test::ScopedTestHome home;
    juce::Image image;
    // A multimap, so components that share a name do not push each other out; place returns one of
    // them.
    std::multimap<juce::String, juce::Rectangle<int>> places;
};
} // namespace

TEST (EffectsStripSnapshot, TheSlotsStandInOneRowWithTheirControls)
{
    const StripSnapshot snapshot ({ "--set", "FxSlot1=5", "--setting", "lockFx1=1" });
    ASSERT_TRUE (snapshot.image.isValid());

    const auto slot1 = snapshot.place ("layout:fxSlot1Panel");
    const auto slot2 = snapshot.place ("layout:fxSlot2Panel");
    const auto delay = snapshot.place ("layout:delayPanel");
    const auto reverb = snapshot.place ("layout:reverbPanel");
    EXPECT_EQ (slot1.getY(), 78);
    for (const auto& [left, right] : { std::pair { slot1, slot2 }, std::pair { slot2, delay }, std::pair { delay, reverb } })
    {
        EXPECT_EQ (right.getX(), left.getRight());
        EXPECT_EQ (right.getY(), 78);
    }
    // The panels touch, so this pins the end of the whole row: 2584, which leaves 16 points at the
    // right of the 2600-wide canvas.
    EXPECT_EQ (reverb.getRight(), 2600 - 16);

    // The tremolo's knobs stand at their points of slot 1.
    EXPECT_EQ (snapshot.place ("TremoloDepth").getX(), slot1.getX() + 39);
    EXPECT_EQ (snapshot.place ("TremoloPhase").getX(), slot1.getX() + 159);
    EXPECT_EQ (snapshot.place ("DelayTimeR").getX(), delay.getX() + 122 - 4);
    EXPECT_EQ (snapshot.place ("ReverbLevel").getX(), reverb.getX() + 318);

    for (const auto& area : { slot1, slot2, delay, reverb })
        EXPECT_GT (snapshot.coloursIn (area), 20) << area.toString();
}

#endif
