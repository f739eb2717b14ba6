#include <support/RunTool.h>
#include <support/ScopedTestHome.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <set>

#ifdef TORVANE_SNAPSHOT_PATH

TEST (TorvaneSnapshot, TheGalleryIsWrittenAsAPngOfThePrintedSize)
{
    torvane::test::ScopedTestHome home;
    const auto out = home.getFolder().getChildFile ("sheet/gallery.png");

    const auto result = torvane::test::runTool (TORVANE_SNAPSHOT_PATH, { "--gallery", "--out", out.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto image = juce::ImageFileFormat::loadFrom (out);
    ASSERT_TRUE (image.isValid());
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

    for (const auto& arguments :
         { juce::StringArray { "--gallery" }, juce::StringArray { "--out", out, "--bogus" },
           juce::StringArray { "--out", out, "--scale", "3" }, juce::StringArray { "--out", out, "--scale", "0.1" },
           juce::StringArray { "--out", out, "--view", "wide" }, juce::StringArray { "--out", out, "--layer", "C" },
           juce::StringArray { "--out", out, "--alert", "modal" }, juce::StringArray { "--out", out, "--scale" },
           juce::StringArray { "--out", out, "--standalone" },
           juce::StringArray { "--out", home.getFolder().getChildFile ("x.jpg").getFullPathName(), "--gallery" } })
    {
        const auto result = torvane::test::runTool (TORVANE_SNAPSHOT_PATH, arguments);
        EXPECT_NE (result.exitCode, 0) << arguments.joinIntoString (" ");
        EXPECT_EQ (juce::StringArray::fromLines (result.output.trim()).size(), 1) << result.output;
        EXPECT_TRUE (result.output.startsWith ("torvane-snapshot: ")) << result.output;
    }
}

TEST (TorvaneSnapshot, TheEditorOptionsSayTheEditorIsNotBuiltYet)
{
    torvane::test::ScopedTestHome home;
    const auto out = home.getFolder().getChildFile ("editor.png");

    const auto result = torvane::test::runTool (TORVANE_SNAPSHOT_PATH,
                                                { "--out", out.getFullPathName(), "--view", "extended", "--scale", "0.5" });
    EXPECT_NE (result.exitCode, 0);
    EXPECT_TRUE (result.output.contains ("editor is not built yet")) << result.output;
    EXPECT_FALSE (out.exists());
}

#endif
