/*
 * Opens the real editor on a headless processor and compares its main panel with the layout table,
 * with fixed rectangles and with the background image. Rectangles are in the main panel's own
 * unscaled space, which begins 72 below the top of the editor's canvas. The snapshot test works at
 * half scale, so it finds a panel point (x, y) at (x / 2, (y + 72) / 2) in the picture. The tests
 * share a walk over the showing components, which gives both the placed controls and the area they
 * cover.
 */
#include <PluginEditor.h>
#include <PluginProcessor.h>
#include <constants/PanelLayout.h>
#include <constants/Settings.h>
#include <gui/utils/Assets.h>
#include <support/HeadlessProcessor.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
namespace layout = torvane::constants::layout;
using torvane::panels::MainPanel;

struct MainPanelTest : public ::testing::Test
{
    // Both settings are written before the editor is made, so it opens in the normal view at half
    // scale whatever values were there before.
    MainPanelTest()
    {
        instrument->userSettings.getTree().setProperty (torvane::UserSettings::ExtendedMode, false, nullptr);
        instrument->userSettings.getTree().setProperty (torvane::UserSettings::ScaleFactor, 0.5, nullptr);
        editor = std::make_unique<PluginEditor> (*instrument);
    }

    MainPanel& mainPanel() { return editor->getContent().getMainPanel(); }

    /** Every showing component below the main panel, with its bounds in the main panel's space. */
    std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> showingDescendants()
    {
        // The walk is held in a std::function because it calls itself. Parents come before their
        // children in the result.
        std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> found;
        std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                // Skipping a hidden child skips everything below it too, so each component found
                // is visible all the way up to the main panel.
                if (! child->isVisible())
                    continue;
                // A child's bounds are relative to its parent, so they are converted from the
                // parent's space, however deep the nesting.
                found.emplace_back (child, mainPanel().getLocalArea (&parent, child->getBounds()));
                visit (*child);
            }
        };
        visit (mainPanel());
        return found;
    }

    // Declared before the editor, which refers to it: members are destroyed in reverse order, so
    // the editor goes first.
    torvane::test::HeadlessProcessor instrument { 48000.0 };
    std::unique_ptr<PluginEditor> editor;
};

/** A component's bounds in the main panel's space. */
juce::Rectangle<int> inPanel (MainPanel& panel, juce::Component& component)
{
    // The component needs a parent: JUCE reads an area with a null source component as screen
    // coordinates.
    return panel.getLocalArea (component.getParentComponent(), component.getBounds());
}

// Shown only while layer B is edited: each shares its place with a button of layer A's row.
bool isForLayerBOnly (const layout::Control& control)
{
    // The match is on the table's name text, so these strings must change together with the
    // entries.
    return control.name == "solo B" || control.name == "copy B to A";
}
} // namespace

TEST_F (MainPanelTest, PlacesEveryShownControlOfTheLayoutTable)
{
    const auto placed = showingDescendants();

    // An entry is matched by its rectangle alone: position and size must both be exact, but which
    // component has them is not checked.
    for (const auto& control : layout::getMainControls())
    {
        // The walk leaves hidden components out, so controls that are not showing in this state
        // cannot be looked for.
        if (control.startsHidden || isForLayerBOnly (control))
            continue;

        const auto expected = layout::getBounds (control);
        const auto match =
            std::find_if (placed.begin(), placed.end(), [&] (const auto& entry) { return entry.second == expected; });
        EXPECT_NE (match, placed.end()) << control.name << " at " << expected.toString();
    }
}

TEST_F (MainPanelTest, PlacesTheSectionsAndTheKeyboardAtTheirPoints)
{
    auto& panel = mainPanel();
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 72, layout::mainPanelWidth, layout::mainPanelHeight));

    const std::pair<juce::Component*, juce::Rectangle<int>> sections[] = {
        { &panel.polyMod, layout::sections::polyMod },     { &panel.lfo, layout::sections::lfo },
        { &panel.wheelMod, layout::sections::wheelMod },   { &panel.osc1, layout::sections::osc1 },
        { &panel.osc2, layout::sections::osc2 },           { &panel.mixer, layout::sections::mixer },
        { &panel.filter, layout::sections::filter },       { &panel.modulation, layout::sections::modulation },
        { &panel.amplifier, layout::sections::amplifier }, { &panel.voicing, layout::sections::voicing },
        { &panel.layers, layout::sections::layers },       { &panel.keyboardSide, layout::sections::keyboardSide },
    };
    // These bounds are relative to each section's parent and are compared without conversion.
    for (const auto& [section, bounds] : sections)
        EXPECT_EQ (section->getBounds(), bounds) << bounds.toString();

    EXPECT_EQ (panel.keyboard.getBounds(), juce::Rectangle<int> (352, 698, 2223, 413));
    // The strip's height follows the thumb, so it is read from the component. It must be above
    // zero, or an empty strip would pass the next check.
    const auto thumbHeight = panel.keyboardSplit.thumb.getHeight();
    EXPECT_GT (thumbHeight, 0);
    // The strip rests on the keyboard's top edge, ending at 698, and reaches 10 past it on both
    // sides: 352 - 10 = 342 and 2223 + 20 = 2243.
    EXPECT_EQ (panel.keyboardSplit.getBounds(), juce::Rectangle<int> (342, 698 - thumbHeight, 2243, thumbHeight));
}

TEST_F (MainPanelTest, NormalViewShowsTheBackgroundAroundTheControls)
{
    // At this size the editor draws at half scale, which the expected picture and the pixel
    // lookups depend on.
    editor->setSize (1300, 611);
    const auto shot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (shot.getWidth(), 1300);
    ASSERT_EQ (shot.getHeight(), 611);

    // The picture is kept for viewing only if the variable names a folder; the checks do not
    // depend on it.
    if (const auto* folder = std::getenv ("TORVANE_TEST_TMP"))
    {
        const auto file = juce::File (folder).getChildFile ("main-panel-normal.png");
        file.getParentDirectory().createDirectory();
        // A juce::FileOutputStream appends to a file that exists, so the earlier picture has to go
        // first.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (shot, stream);
    }

    // The background as the editor draws it at half scale.
    const auto background = torvane::utils::assets::getImage ("backgrounds/main.png");
    ASSERT_TRUE (background.isValid());
    juce::Image expected (juce::Image::ARGB, 1300, 611, true);
    {
        // The graphics context ends with this block, so its drawing is finished before any pixel
        // is read.
        juce::Graphics g (expected);
        // The scale also applies to the offset in the next call: the 72 becomes 36 rows in the
        // picture.
        g.addTransform (juce::AffineTransform::scale (0.5f));
        g.drawImageAt (background, 0, 72);
    }

    // Everything but the sections' frames draws over the background.
    auto& panel = mainPanel();
    const juce::Component* frames[] = { &panel.polyMod,   &panel.lfo,     &panel.wheelMod, &panel.osc1,
                                        &panel.osc2,      &panel.mixer,   &panel.filter,   &panel.modulation,
                                        &panel.amplifier, &panel.voicing, &panel.layers,   &panel.keyboardSide };
    // Sections, tab groups and tabs span wide areas in which the background still shows. Counting
    // them as cover would leave out most of what is to be compared. Their children are listed
    // separately and still count.
    const auto isFrame = [&] (juce::Component* component)
    {
        return std::find (std::begin (frames), std::end (frames), component) != std::end (frames)
            || dynamic_cast<juce::TabbedComponent*> (component) != nullptr
            || dynamic_cast<torvane::panels::ModulationPanel::ModulationTab*> (component) != nullptr;
    };
    juce::RectangleList<int> covered;
    for (const auto& [component, bounds] : showingDescendants())
        if (! isFrame (component))
            covered.add (bounds);

    // Panel units, so 4 is every second pixel of the half-size picture in both directions.
    constexpr int step = 4;
    constexpr int tolerance = 24;
    int compared = 0, differing = 0;
    for (int y = 0; y < layout::mainPanelHeight; y += step)
        for (int x = 0; x < layout::mainPanelWidth; x += step)
        {
            if (covered.containsPoint ({ x, y }))
                continue;
            // Panel point (100, 200), for example, is pixel (50, 136) in both pictures.
            const auto wanted = expected.getPixelAt (x / 2, (y + 72) / 2);
            const auto actual = shot.getPixelAt (x / 2, (y + 72) / 2);
            ++compared;
            const auto close = std::abs (wanted.getRed() - actual.getRed()) <= tolerance
                && std::abs (wanted.getGreen() - actual.getGreen()) <= tolerance
                && std::abs (wanted.getBlue() - actual.getBlue()) <= tolerance;
            differing += close ? 0 : 1;
        }

    // If the controls covered nearly everything, the share below would mean little, so a minimum
    // number of samples is required first.
    ASSERT_GT (compared, 10000);
    // Fewer than one in a hundred may differ, by integer division: of 10050 samples, 99 may differ
    // and 100 may not.
    EXPECT_LT (differing, compared / 100) << differing << " of " << compared;
}

TEST_F (MainPanelTest, SidePanelPagesStayOnTheirCardClearOfThePanelsOwnControlsAndLegends)
{
    auto& panel = mainPanel();
    auto& side = panel.keyboardSide;
    juce::Component* ownControls[] = { &side.controlTab,     &side.arpTab,         &side.chordTab,
                                       &side.lowerPitchBend, &side.upperPitchBend, &side.pitchBendLockButton,
                                       &side.octaveLeds,     &side.panMode,        &side.panSpread };
    const auto background = torvane::utils::assets::getImage ("backgrounds/main.png");
    ASSERT_TRUE (background.isValid());

    for (int tab = 0; tab <= 2; ++tab)
    {
        // The page is fetched anew after each change of the setting, since each tab has its own
        // content component.
        instrument->instanceSettings.getTree().setProperty (torvane::InstanceSettings::KeyboardSideTab, tab, nullptr);
        auto* page = side.pages.getCurrentContentComponent();
        ASSERT_NE (page, nullptr);
        // The first page has no card. With a null card the exceptions for it below exclude
        // nothing, and the card checks are skipped.
        juce::Component* card = tab == 1 ? &side.arp.getBackground() : tab == 2 ? &side.chords.getBackground() : nullptr;
        ASSERT_TRUE (page->isVisible()) << tab;

        std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> controls;
        for (auto* child : page->getChildren())
            if (child->isVisible())
                controls.emplace_back (child, inPanel (panel, *child));

        for (const auto& [control, bounds] : controls)
        {
            for (auto* own : ownControls)
                EXPECT_FALSE (bounds.intersects (inPanel (panel, *own)))
                    << "page " << tab << ": " << control->getName() << " " << bounds.toString() << " under " << own->getName()
                    << " " << inPanel (panel, *own).toString();

            // Comparing the pointers takes each pair once and never a control with itself. The
            // card is left out because the others are meant to lie on it.
            for (const auto& [other, otherBounds] : controls)
                if (control < other && control != card && other != card)
                {
                    EXPECT_FALSE (bounds.intersects (otherBounds))
                        << "page " << tab << ": " << control->getName() << " " << bounds.toString() << " and " << other->getName()
                        << " " << otherBounds.toString();
                }
        }

        if (tab == 0)
            continue;

        // The card behind the page's controls holds them all, and hides no legend of the panel's own controls
        // (drawn light into the panel's background right under them).
        const auto cardBounds = inPanel (panel, *card);
        // A rectangle contains itself, so the card needs no exception here if it is among the
        // page's children.
        for (const auto& [control, bounds] : controls)
            EXPECT_TRUE (cardBounds.contains (bounds)) << "page " << tab << ": " << control->getName() << " " << bounds.toString()
                                                       << " off the card " << cardBounds.toString();

        int lightPixels = 0;
        for (auto* own : std::initializer_list<juce::Component*> { &side.lowerPitchBend, &side.upperPitchBend, &side.octaveLeds,
                                                                   &side.panMode })
        {
            // The band is the 20 rows directly under the control: one that ends at 150 gives rows
            // 150 to 169.
            const auto legendBand = inPanel (panel, *own).withY (inPanel (panel, *own).getBottom()).withHeight (20);
            // A legend can be wider than its control, so the band is stretched across the whole
            // panel and then cut to the card. If the card does not reach those rows, the result is
            // empty and the loops do not run.
            const auto hidden = cardBounds.getIntersection (legendBand.withX (0).withWidth (layout::mainPanelWidth));
            for (int y = hidden.getY(); y < hidden.getBottom(); ++y)
                for (int x = hidden.getX(); x < hidden.getRight(); ++x)
                    lightPixels += background.getPixelAt (x, y).getPerceivedBrightness() > 0.5f ? 1 : 0;
        }
        EXPECT_EQ (lightPixels, 0) << "page " << tab << ": the card " << cardBounds.toString() << " hides a legend";
    }
}
