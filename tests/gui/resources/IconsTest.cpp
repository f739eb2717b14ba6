/*
 * Checks the artwork embedded in the binary: the SVG icons and the PNG logos. Icons are fetched by
 * resource name, parsed as XML and, for the colour checks, drawn into an image whose pixels are
 * counted before and after recolouring. Logos are decoded straight from memory and compared with
 * fixed pixel sizes.
 */
#include <gui/support/Rendering.h>

#include <BinaryData.h>

#include <map>

namespace
{
// An unknown name gives an empty string. Parsing that yields no document, so a missing icon shows
// up as a null result in the calling test.
juce::String resource (const juce::String& name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

/** The editor's icons: every SVG but the application icon, which is full-colour art for the window manager. */
juce::StringArray allIcons()
{
    // Collected from the embedded resource list itself, so a newly added SVG is covered without
    // editing the test. Embedded names have an underscore where the file name has a dot.
    juce::StringArray names;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (const juce::String name (BinaryData::namedResourceList[i]); name.endsWith ("_svg") && name != "torvane_svg")
            names.add (name);
    return names;
}

/** Every element and attribute of the document: icons are plain shapes filled in black. */
void expectPlainBlackShapes (const juce::XmlElement& element, const juce::String& icon)
{
    // Elements such as text, gradients, images or a style sheet are outside this list and fail.
    // The check does not stop there, so one run reports the other problems of the icon too.
    static const juce::StringArray allowedTags { "svg", "g", "path", "rect", "circle", "ellipse", "polygon" };
    EXPECT_TRUE (allowedTags.contains (element.getTagName())) << icon << ": <" << element.getTagName() << ">";
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto name = element.getAttributeName (i);
        const auto value = element.getAttributeValue (i);
        // A style or class could set a colour that the fill and stroke check below would not see.
        EXPECT_NE (name, "style") << icon;
        EXPECT_NE (name, "class") << icon;
        if (name == "fill" || name == "stroke")
        {
            // Compared as text, so "black", "#000" and "none" all fail. A shape with no fill
            // attribute passes, since SVG fills it black by default.
            EXPECT_EQ (value, "#000000") << icon;
        }
    }
    for (auto* child : element.getChildIterator())
        expectPlainBlackShapes (*child, icon);
}
} // namespace

class IconsTest : public torvane::test::GuiTest
{
};

TEST_F (IconsTest, TheEditorsIconsHaveTheirNominalSizesAndViewBoxes)
{
    // Each value is the width, the height and then the four viewBox numbers, joined by spaces. The
    // nominal size and the viewBox may differ: "tuneoffwide_svg" is 48 wide with a viewBox 14
    // wide.
    const std::map<juce::String, juce::String> sizes {
        { "settings_svg", "48 50 0 0 48 50" },     { "browse_svg", "33 50 0 0 33 50" },
        { "save_svg", "50 43 0 0 50 43" },         { "heartfilled_svg", "50 45 0 0 50 45" },
        { "heartoutline_svg", "50 44 0 0 50 44" }, { "upfilled_svg", "50 28 0 0 50 28" },
        { "downfilled_svg", "50 28 0 0 50 28" },   { "retract_svg", "50 50 0 0 50 50" },
        { "expand_svg", "50 50 0 0 50 50" },       { "tuneon_svg", "48 50 0 0 48 50" },
        { "tuneoffwide_svg", "48 50 0 0 14 50" },  { "tempo_svg", "35 50 0 0 35 50" },
        { "undo_svg", "37 38 0 0 37 38" },         { "redo_svg", "37 38 0 0 37 38" },
    };

    for (const auto& [name, expected] : sizes)
    {
        const auto svg = juce::parseXML (resource (name));
        ASSERT_NE (svg, nullptr) << name;
        EXPECT_EQ (svg->getStringAttribute ("width") + " " + svg->getStringAttribute ("height") + " "
                       + svg->getStringAttribute ("viewBox"),
                   expected)
            << name;
    }
}

TEST_F (IconsTest, EveryIconIsPlainBlackArtThatRecoloursCompletely)
{
    const auto icons = allIcons();
    // Without a minimum, an empty list would skip the loop and pass. Fourteen is the number of
    // icons in the size table above.
    ASSERT_GE (icons.size(), 14);

    for (const auto& name : icons)
    {
        const auto svg = juce::parseXML (resource (name));
        ASSERT_NE (svg, nullptr) << name;
        expectPlainBlackShapes (*svg, name);

        auto drawable = juce::Drawable::createFromSVG (*svg);
        ASSERT_NE (drawable, nullptr) << name;

        // Both drawings use the same square and placement, so their pixel counts can be compared
        // directly.
        const auto draw = [&] (const juce::Drawable& icon)
        {
            return torvane::test::renderImage (
                100, 100,
                [&] (juce::Graphics& g) {
                    icon.drawWithin (g, { 0, 0, 100, 100 }, juce::RectanglePlacement::centred, 1.0f);
                });
        };
        const auto countWithColour = [] (const juce::Image& image, juce::Colour colour)
        {
            int count = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto pixel = image.getPixelAt (x, y);
                    // Counts fully opaque pixels of exactly this colour. Partly transparent pixels
                    // along smoothed edges are left out, so the result measures solid areas.
                    count += pixel.getAlpha() == 255 && pixel.withAlpha (1.0f) == colour ? 1 : 0;
                }
            return count;
        };

        const auto original = draw (*drawable);
        // Must be taken before the recolouring below, which changes the drawable in place. The
        // threshold of 500 is 5 % of the 100 x 100 image.
        const auto drawn = torvane::test::countDrawn (original, original.getBounds());
        EXPECT_GT (countWithColour (original, juce::Colours::black), 500) << name << " draws solid black";

        EXPECT_TRUE (drawable->replaceColour (juce::Colours::black, juce::Colours::red)) << name;
        const auto recoloured = draw (*drawable);
        // Black left over would belong to a shape that the replacement did not reach.
        EXPECT_EQ (countWithColour (recoloured, juce::Colours::black), 0) << name;
        EXPECT_GT (countWithColour (recoloured, juce::Colours::red), 500) << name;
        // Recolouring may change the colour but not the coverage, so the number of drawn pixels
        // has to stay the same.
        EXPECT_EQ (torvane::test::countDrawn (recoloured, recoloured.getBounds()), drawn) << name;
    }
}

TEST_F (IconsTest, TheTempoIconHasAnOutlinePath)
{
    auto tempo = juce::Drawable::createFromSVG (*juce::parseXML (resource ("tempo_svg")));
    ASSERT_NE (tempo, nullptr);
    const auto outline = tempo->getOutlineAsPath();
    EXPECT_FALSE (outline.isEmpty());
    // The outline has to fill the icon's 35 x 50 size, give or take one unit.
    EXPECT_NEAR (outline.getBounds().getWidth(), 35.0f, 1.0f);
    EXPECT_NEAR (outline.getBounds().getHeight(), 50.0f, 1.0f);
    // The footer fills the outline with the non-zero rule: the body's window must stay open by its winding alone.
    EXPECT_TRUE (outline.isUsingNonZeroWinding());
    EXPECT_TRUE (outline.contains (4.0f, 46.0f));
    // This point lies in the window and the one above in the solid body. Under the non-zero rule
    // the window stays open when its contour runs against the body's, +1 - 1 = 0; in the same
    // direction the sum would be 2 and the window would be filled.
    EXPECT_FALSE (outline.contains (11.0f, 30.0f));
}

TEST_F (IconsTest, TheLogosHaveTheirPixelSizes)
{
    for (const auto& [data, size, width, height] :
         { std::tuple { BinaryData::KVwhite_png, BinaryData::KVwhite_pngSize, 400, 152 },
           std::tuple { BinaryData::KVgrey_png, BinaryData::KVgrey_pngSize, 270, 102 },
           std::tuple { BinaryData::KVsettings_png, BinaryData::KVsettings_pngSize, 264, 100 } })
    {
        const auto logo = juce::ImageCache::getFromMemory (data, size);
        // Stops here on data that does not decode, since the size and pixel checks need a real
        // image.
        ASSERT_TRUE (logo.isValid());
        EXPECT_EQ (logo.getWidth(), width);
        EXPECT_EQ (logo.getHeight(), height);
        // Drawn art with a transparent ground.
        EXPECT_EQ (logo.getPixelAt (0, 0).getAlpha(), 0);
        // At least a twentieth of the area must be drawn, so a blank image of the right size
        // fails. For the 400 x 152 logo that means more than 3040 pixels.
        EXPECT_GT (torvane::test::countDrawn (logo, logo.getBounds()), width * height / 20);
    }
}
