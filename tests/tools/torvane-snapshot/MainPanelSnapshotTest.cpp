/*
 * Checks the positions the snapshot tool lists against the layout table, once for the normal and
 * once for the extended view. placedControls runs the tool and turns its "layout:" lines into a
 * map from name to rectangle; the test looks up each control and section there and compares it
 * with the table's rectangle moved down by the view's offset. The listing is in canvas points
 * whatever the image scale, so no scale is passed and none is divided out.
 */
#include <constants/PanelLayout.h>
#include <support/RunTool.h>
#include <support/ScopedTestHome.h>

#include <gtest/gtest.h>

#include <map>

#ifdef TORVANE_SNAPSHOT_PATH

namespace
{
namespace layout = torvane::constants::layout;

/** Where the snapshot tool's layout listing puts each control of the layout table. */
std::map<juce::String, juce::Rectangle<int>> placedControls (const juce::String& view)
{
    torvane::test::ScopedTestHome home;
    const auto out = home.getFolder().getChildFile ("face.png");
    const auto result =
        torvane::test::runTool (TORVANE_SNAPSHOT_PATH, { "--view", view, "--layout", "--out", out.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0) << result.output;

    std::map<juce::String, juce::Rectangle<int>> places;
    for (const auto& line : juce::StringArray::fromLines (result.output.trim()))
    {
        // Other output, such as plain component lines and the closing "png=" line, lacks this
        // prefix and is dropped.
        if (! line.startsWith ("layout:"))
            continue;
        // The name may hold spaces: the four numbers are the last tokens.
        auto tokens = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("layout:", false, false), " ", {});
        if (tokens.size() < 5)
            continue;
        // Counting from the end keeps the name out of the way: "layer mode 1977 548 w h" has six
        // tokens, so x is token 2 and the name is tokens 0 and 1.
        const juce::Rectangle<int> bounds (tokens[tokens.size() - 4].getIntValue(), tokens[tokens.size() - 3].getIntValue(),
                                           tokens[tokens.size() - 2].getIntValue(), tokens[tokens.size() - 1].getIntValue());
        tokens.removeRange (tokens.size() - 4, 4);
        // On a repeated name emplace keeps the first rectangle listed.
        places.emplace (tokens.joinIntoString (" "), bounds);
    }
    return places;
}

// The layers section and the keyboard side panel place their own controls.
bool isOwnedBySidePanels (const layout::Control& control)
{
    // Ownership is decided by the control's top left corner alone, in table coordinates, before
    // the view's offset is added.
    return layout::sections::layers.contains (control.topLeft) || layout::sections::keyboardSide.contains (control.topLeft);
}
} // namespace

TEST (MainPanelSnapshot, EveryShownControlStandsWhereTheLayoutTableSaysInBothViews)
{
    // The table's y values start below whatever stands above the panel: 72 points in the normal
    // view, 355 in the extended one, 283 more.
    for (const auto& [view, top] : { std::pair { "normal", 72 }, std::pair { "extended", 355 } })
    {
        const auto places = placedControls (view);
        for (const auto& control : layout::getMainControls())
        {
            if (control.startsHidden || isOwnedBySidePanels (control))
                continue;
            const auto found = places.find (control.name);
            // Fatal, because the next line dereferences the iterator.
            ASSERT_NE (found, places.end()) << view << ": " << control.name;
            EXPECT_EQ (found->second, layout::getBounds (control).translated (0, top)) << view << ": " << control.name;
        }

        const std::pair<const char*, juce::Rectangle<int>> sections[] {
            { "polyMod", layout::sections::polyMod },     { "lfo", layout::sections::lfo },
            { "wheelMod", layout::sections::wheelMod },   { "osc1", layout::sections::osc1 },
            { "osc2", layout::sections::osc2 },           { "mixer", layout::sections::mixer },
            { "filter", layout::sections::filter },       { "modulation", layout::sections::modulation },
            { "amplifier", layout::sections::amplifier }, { "voicing", layout::sections::voicing },
            { "layers", layout::sections::layers },
        };
        for (const auto& [name, bounds] : sections)
        {
            const auto found = places.find (name);
            ASSERT_NE (found, places.end()) << view << ": " << name;
            EXPECT_EQ (found->second, bounds.translated (0, top)) << view << ": " << name;
        }
        const auto keyboard = places.find ("keyboard");
        ASSERT_NE (keyboard, places.end());
        // Only the corner is compared; the keyboard's size is not checked here.
        EXPECT_EQ (keyboard->second.getPosition(), layout::sections::keyboard.translated (0, top));
    }
}

#endif
