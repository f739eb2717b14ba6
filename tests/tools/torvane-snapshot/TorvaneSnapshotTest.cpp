/*
 * Runs the snapshot tool as a separate process and judges it by exit code, printed text and the
 * PNG it writes. The first tests cover the gallery, the settings dialogue and refused options; the
 * later ones go through EditorSnapshot, whose take runs the tool, keeps the result for checks on
 * the text and returns the decoded image. Drawings are checked by size, sampled colours,
 * brightness or checksums and not against stored pictures, so a restyling mostly leaves the tests
 * valid, while a changed canvas size or position does not.
 */
#include <support/RunTool.h>
#include <support/ScopedTestHome.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <set>

#ifdef TORVANE_SNAPSHOT_PATH

TEST (TorvaneSnapshot, TheGalleryIsWrittenAsAPngOfThePrintedSize)
{
    torvane::test::ScopedTestHome home;
    // The test does not create the "sheet" folder, so the tool has to make the missing parent
    // itself.
    const auto out = home.getFolder().getChildFile ("sheet/gallery.png");

    const auto result = torvane::test::runTool (TORVANE_SNAPSHOT_PATH, { "--gallery", "--out", out.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto image = juce::ImageFileFormat::loadFrom (out);
    ASSERT_TRUE (image.isValid());
    // Compared as a whole, so one extra line of output fails the test. The sizes come from the
    // decoded file, which ties the printed numbers to the real image.
    EXPECT_EQ (result.output.trim(),
               "png=" + out.getFullPathName() + " width=" + juce::String (image.getWidth())
                   + " height=" + juce::String (image.getHeight()));
    EXPECT_GE (image.getWidth(), 1200);
    EXPECT_GE (image.getHeight(), 800);

    // Not a blank sheet: the drawings bring many colours.
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            colours.insert (image.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 100u);

    // The run's HOME was its own temporary folder: nothing landed in the test's.
    EXPECT_FALSE (home.getFolder().getChildFile ("config").exists());
}

TEST (TorvaneSnapshot, BothSettingsModesWriteTheDialoguesContent)
{
    torvane::test::ScopedTestHome home;
    // The second mode adds --standalone to --settings; the same flag without --settings is among
    // the refused options below.
    for (const auto& mode : { juce::StringArray { "--settings" }, juce::StringArray { "--settings", "--standalone" } })
    {
        const auto out = home.getFolder().getChildFile ("settings.png");
        auto arguments = mode;
        arguments.addArray ({ "--out", out.getFullPathName() });
        const auto result = torvane::test::runTool (TORVANE_SNAPSHOT_PATH, arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto image = juce::ImageFileFormat::loadFrom (out);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 600);
        EXPECT_EQ (image.getHeight(), 700);
        // The orange frame at the edge, dark grey inside.
        EXPECT_EQ (image.getPixelAt (1, 350).getARGB(), 0xFFFE5000u) << arguments.joinIntoString (" ");
        EXPECT_EQ (image.getPixelAt (10, 350).getARGB(), 0xFF1F201Fu);
    }
}

TEST (TorvaneSnapshot, BadOptionsExitWithOneLine)
{
    torvane::test::ScopedTestHome home;
    const auto out = home.getFolder().getChildFile ("x.png").getFullPathName();

    // Each list breaks one rule: a missing --out, an unknown option, a value outside its range or
    // choices, an option without its value, or a file name that does not end in .png. Browser
    // fonts 0 and 5 are accepted further down, so 6 probes just past the upper end and 1.5 the
    // need for a whole number.
    for (const auto& arguments :
         { juce::StringArray { "--gallery" }, juce::StringArray { "--out", out, "--bogus" },
           juce::StringArray { "--out", out, "--scale", "3" }, juce::StringArray { "--out", out, "--scale", "0.1" },
           juce::StringArray { "--out", out, "--view", "wide" }, juce::StringArray { "--out", out, "--layer", "C" },
           juce::StringArray { "--out", out, "--alert", "modal" }, juce::StringArray { "--out", out, "--scale" },
           juce::StringArray { "--out", out, "--standalone" }, juce::StringArray { "--out", out, "--browser-mode", "open" },
           juce::StringArray { "--out", out, "--browser-mode" }, juce::StringArray { "--out", out, "--browser-font", "6" },
           juce::StringArray { "--out", out, "--browser-font", "-1" },
           juce::StringArray { "--out", out, "--browser-font", "1.5" },
           juce::StringArray { "--out", out, "--browser-font", "10" },
           juce::StringArray { "--out", home.getFolder().getChildFile ("x.jpg").getFullPathName(), "--gallery" } })
    {
        const auto result = torvane::test::runTool (TORVANE_SNAPSHOT_PATH, arguments);
        EXPECT_NE (result.exitCode, 0) << arguments.joinIntoString (" ");
        // Empty output splits into no lines, so this refuses a silent failure as well as a long
        // usage text.
        EXPECT_EQ (juce::StringArray::fromLines (result.output.trim()).size(), 1) << result.output;
        EXPECT_TRUE (result.output.startsWith ("torvane-snapshot: ")) << result.output;
    }
}

namespace
{
// One temporary home shared by several runs of the tool, so a test can compare their images.
// result holds the latest run only: read it before the next take.
struct EditorSnapshot
{
    juce::Image take (juce::StringArray arguments)
    {
        const auto out = home.getFolder().getChildFile ("editor.png");
        // Each run writes to the same name. With the old file gone, a run that writes nothing
        // gives an invalid image instead of the previous picture.
        out.deleteFile();
        arguments.addArray ({ "--out", out.getFullPathName() });
        result = torvane::test::runTool (TORVANE_SNAPSHOT_PATH, arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return juce::ImageFileFormat::loadFrom (out);
    }

    torvane::test::ScopedTestHome home;
    torvane::test::ToolResult result;
};

// Averages the brightness, 0 to 1, of every pixel in the area. The area must not be empty, as its
// pixel count is the divisor.
float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getBrightness();
    return (float) (sum / (double) (area.getWidth() * area.getHeight()));
}
} // namespace

TEST (TorvaneSnapshot, TheEditorOpensAtTheViewAndScaleAsked)
{
    // Arguments for one run and the image size in pixels they must give. With no arguments the
    // editor is 1300 x 753, half of the 2600 x 1506 seen at scale 1.
    struct Case
    {
        juce::StringArray arguments;
        int width, height;
    };
    // The normal view truncates to 611, then the resize limits re-apply the aspect ratio: 1300 x 1223 / 2600
    // rounds to 612.
    EditorSnapshot snapshot;
    for (const auto& c :
         { Case { {}, 1300, 753 }, Case { { "--view", "normal" }, 1300, 612 }, Case { { "--scale", "1" }, 2600, 1506 } })
    {
        const auto image = snapshot.take (c.arguments);
        ASSERT_TRUE (image.isValid()) << c.arguments.joinIntoString (" ");
        EXPECT_EQ (image.getWidth(), c.width) << c.arguments.joinIntoString (" ");
        EXPECT_EQ (image.getHeight(), c.height) << c.arguments.joinIntoString (" ");
    }
}

TEST (TorvaneSnapshot, TheOpenBrowserDimsTheFaceAroundIt)
{
    EditorSnapshot snapshot;
    const auto plain = snapshot.take ({});
    const auto browsing = snapshot.take ({ "--browser" });
    ASSERT_TRUE (plain.isValid() && browsing.isValid());

    // Left of the browser (canvas x 0 to 130 at scale 0.5), below the header.
    const juce::Rectangle<int> face (0, 100, 60, 560);
    // The browser must take more than a fifth of the light away: a plain mean of 0.5 needs a
    // dimmed mean below 0.4. Comparing the two runs avoids fixing any absolute colour.
    EXPECT_LT (meanBrightness (browsing, face), 0.8f * meanBrightness (plain, face));
}

TEST (TorvaneSnapshot, EveryBrowserModeIsDrawnAtTheEditorsSize)
{
    EditorSnapshot snapshot;
    std::set<juce::uint32> checksums;
    for (const auto* mode : { "load", "save", "directories", "progchange" })
    {
        const auto image = snapshot.take ({ "--browser-mode", mode });
        ASSERT_TRUE (image.isValid()) << mode;
        EXPECT_EQ (image.getWidth(), 1300) << mode;
        EXPECT_EQ (image.getHeight(), 753) << mode;

        // Not blank, and each mode differs inside the browser's library area.
        std::set<juce::uint32> colours;
        juce::uint32 checksum = 0;
        for (int y = 250; y < 620; y += 2)
            for (int x = 80; x < 1220; x += 2)
            {
                const auto argb = image.getPixelAt (x, y).getARGB();
                colours.insert (argb);
                // The multiplication makes the sum depend on the order of the pixels, so the same
                // colours in other places give another value. Overflow wraps, as the type is
                // unsigned.
                checksum = checksum * 31u + argb;
            }
        EXPECT_GT (colours.size(), 20u) << mode;
        checksums.insert (checksum);
    }
    // Equal checksums collapse in the set, so two modes drawn alike would leave fewer than four.
    EXPECT_EQ (checksums.size(), 4u);
}

TEST (TorvaneSnapshot, TheLargestBrowserFontDrawsTallerRows)
{
    // Rows of the category column alternate in shade: count the shade changes down the column.
    const auto rowEdges = [] (const juce::Image& image)
    {
        int edges = 0;
        // Starts at 251 because each pixel is compared with the one above it, which makes 250 the
        // first row read.
        for (int y = 251; y < 620; ++y)
            if (image.getPixelAt (290, y) != image.getPixelAt (290, y - 1))
                ++edges;
        return edges;
    };
    EditorSnapshot snapshot;
    const auto small = snapshot.take ({ "--browser-mode", "load", "--browser-font", "0" });
    const auto large = snapshot.take ({ "--browser-mode", "load", "--browser-font", "5" });
    ASSERT_TRUE (small.isValid() && large.isValid());
    // The strip has a fixed height, so taller rows mean fewer changes: 20-pixel rows change about
    // 18 times in 370 pixels, 37-pixel rows about 10 times.
    EXPECT_GT (rowEdges (small), rowEdges (large));
}

TEST (TorvaneSnapshot, SetsParametersAndSettingsAndPrintsTheLayout)
{
    EditorSnapshot snapshot;
    const auto image = snapshot.take ({ "--set", "L2FilterCutoff=0.25", "--setting", "keyboardSideTab=1", "--layer", "B",
                                        "--learn", "--alert", "buttons", "--layout" });
    ASSERT_TRUE (image.isValid());

    auto lines = juce::StringArray::fromLines (snapshot.result.output.trim());
    // At least one layout line must come before the "png=" line, or the loop below would check
    // nothing.
    ASSERT_GT (lines.size(), 1);
    EXPECT_TRUE (lines[lines.size() - 1].startsWith ("png="));
    lines.remove (lines.size() - 1);
    for (const auto& line : lines)
    {
        auto tokens = juce::StringArray::fromTokens (line, " ", {});
        ASSERT_GE (tokens.size(), 5) << line;
        // Only the last four tokens are numbers, since a name may hold spaces. The minus sign is
        // allowed for components that start left of or above the canvas origin.
        for (int i = tokens.size() - 4; i < tokens.size(); ++i)
            EXPECT_TRUE (tokens[i].containsOnly ("-0123456789")) << line;
    }
    // The header's next-patch arrow, in canvas points.
    EXPECT_TRUE (lines.contains ("NextPreset 1666 11 30 50")) << snapshot.result.output;
}

TEST (TorvaneSnapshot, UnknownParametersAndValuesOutOfRangeAreRefused)
{
    EditorSnapshot snapshot;
    // Only the temporary home of the snapshot is used here; take would report the wanted non-zero
    // exit as a failure.
    const auto out = snapshot.home.getFolder().getChildFile ("x.png").getFullPathName();
    // In order: an unknown name, a number out of range, a value that is no number, a setting
    // without "=", and an empty name.
    for (const auto& arguments :
         { juce::StringArray { "--out", out, "--set", "Nope=1" }, juce::StringArray { "--out", out, "--set", "L1FilterCutoff=3" },
           juce::StringArray { "--out", out, "--set", "L1FilterCutoff=high" },
           juce::StringArray { "--out", out, "--setting", "novalue" }, juce::StringArray { "--out", out, "--set", "=1" } })
    {
        const auto result = torvane::test::runTool (TORVANE_SNAPSHOT_PATH, arguments);
        EXPECT_NE (result.exitCode, 0) << arguments.joinIntoString (" ");
        EXPECT_EQ (juce::StringArray::fromLines (result.output.trim()).size(), 1) << result.output;
    }
}

TEST (TorvaneSnapshot, LayersAndSidePanelStandAtTheirCanvasPoints)
{
    EditorSnapshot snapshot;
    const auto image = snapshot.take (
        { "--view", "normal", "--scale", "1", "--setting", "keyboardSideTab=1", "--set", "LayerMode=3", "--layout" });
    ASSERT_TRUE (image.isValid());

    const auto lines = juce::StringArray::fromLines (snapshot.result.output);
    // True if some line begins with the given text. The space that ends each text closes its last
    // word or number, so 548 cannot match 5480; width and height stay unchecked.
    const auto listed = [&lines] (const juce::String& start)
    {
        for (const auto& line : lines)
            if (line.startsWith (start))
                return true;
        return false;
    };
    // In the normal view the layers row at 548 lies 72 below its place in the layout table, at
    // 476.
    for (const auto* place : { "layout:layer mode 1977 548 ", "layout:split 2042 548 ", "layout:alternate 2106 548 ",
                               "layout:control tab 40 790 ", "layout:arp tab 140 790 ", "layout:chord tab 228 790 " })
        EXPECT_TRUE (listed (place)) << place << "\n" << snapshot.result.output;

    // The stored tab shows the arpeggiator page and not the chord page.
    EXPECT_TRUE (listed ("ARPEGGIO "));
    EXPECT_FALSE (listed ("CHORD "));
}

#endif
