/*
 * Checks that setGlobalPosition() takes a point in the main panel's space and turns it into the
 * parent's own, however deeply the component is nested.
 */
#include <gui/helpers/GlobalPosition.h>
#include <gui/helpers/TopLevel.h>

#include <gtest/gtest.h>

namespace torvane::test
{
namespace
{
    // Has a fixed size, so the bounds checks also show that placing moves a component without
    // resizing it.
    struct Placed : juce::Component, helpers::GlobalPosition<Placed>
    {
        Placed() { setSize (10, 8); }
    };

    TEST (GlobalPosition, PlacesInTheMainPanelsSpaceWhateverTheSubPanel)
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        helpers::TopLevel main;
        juce::Component outer, inner;
        Placed direct, nested, loose;
        main.addAndMakeVisible (outer);
        outer.addAndMakeVisible (inner);
        main.addAndMakeVisible (direct);
        inner.addAndMakeVisible (nested);

        outer.setBounds (100, 50, 400, 300);
        inner.setBounds (10, 5, 200, 200);

        direct.setGlobalPosition (130, 70);
        EXPECT_EQ (direct.getBounds(), juce::Rectangle<int> (130, 70, 10, 8));

        // The parents' offsets are taken off: 130 - 100 - 10 = 20 and 70 - 50 - 5 = 15.
        nested.setGlobalPosition (130, 70);
        EXPECT_EQ (nested.getBounds(), juce::Rectangle<int> (20, 15, 10, 8));

        // Without a main panel above it, the point is used as it is.
        loose.setGlobalPosition (130, 70);
        EXPECT_EQ (loose.getPosition(), juce::Point<int> (130, 70));
    }
} // namespace
} // namespace torvane::test
