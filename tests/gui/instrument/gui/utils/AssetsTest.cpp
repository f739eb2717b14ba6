#include <PluginEditor.h>
#include <PluginProcessor.h>
#include <gui/utils/Assets.h>
#include <support/ScopedTestHome.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace assets = torvane::utils::assets;

TEST (Assets, AnEmptyPathGivesANullImage)
{
    EXPECT_FALSE (assets::getImage ({}).isValid());
}

TEST (Assets, ReadsTheBuildTreesArchive)
{
    // The tests run from the build tree, whose archive the build drew; copies go to the test's own cache.
    torvane::test::ScopedTestHome home;

    const auto menu = assets::getImage ("buttons/menu.png");
    ASSERT_TRUE (menu.isValid());
    EXPECT_EQ (menu.getWidth(), 28);
    EXPECT_EQ (menu.getHeight(), 2 * 26);
    EXPECT_TRUE (assets::getImage ("buttons/menu.png") == menu);
    EXPECT_FALSE (assets::getImage ("buttons/no-such-button.png").isValid());

    const auto config = assets::getFile ("keyboard/config.xml");
    EXPECT_TRUE (config.isAChildOf (home.getFolder().getChildFile ("cache/Kelvra/Torvane")));
    EXPECT_NE (juce::parseXML (config), nullptr);

    // The layer symbols are SVG documents that the layer displays turn into drawables.
    for (const auto* path : { "misc/layer-a.svg", "misc/layer-b.svg" })
        EXPECT_NE (juce::Drawable::createFromImageFile (assets::getFile (path)), nullptr) << path;
}

TEST (Assets, TheNextStartPrefetchesWhatTheFirstPaintDrew)
{
    torvane::test::ScopedTestHome home;
    const auto list = home.getFolder().getChildFile ("cache/Kelvra/Torvane/start-images.txt");

    // A damaged list is no list: the fresh installation's own is taken, which names the large images.
    list.create();
    list.replaceWithText (juce::String::repeatedString ("x\n", 2000));
    assets::prefetchStartImages();

    const auto background = assets::getImage ("backgrounds/main-extended.png");
    const auto menu = assets::getImage ("buttons/menu.png");
    const auto knob = assets::getImage ("sliders/knob-silver.png");
    ASSERT_TRUE (background.isValid() && menu.isValid() && knob.isValid());
    background.getPixelAt (0, 0);
    menu.getPixelAt (0, 0);

    // The knob was prefetched but not drawn, so it is not what a start draws.
    assets::rememberStartImages();
    juce::StringArray remembered;
    list.readLines (remembered);
    remembered.sort (false);
    EXPECT_EQ (remembered.joinIntoString (" "), "backgrounds/main-extended.png buttons/menu.png");

    // Once a run: later decodes do not change the list.
    knob.getPixelAt (0, 0);
    assets::rememberStartImages();
    EXPECT_TRUE (list.loadFileAsString().contains ("buttons/menu.png"));
    EXPECT_FALSE (list.loadFileAsString().contains ("knob"));
}

TEST (Assets, AFreshInstallationPrefetchesWhatItsFirstPaintDraws)
{
    // A stale list leaves images for the first paint to decode on the message thread, or decodes some for nothing.
    torvane::test::ScopedTestHome home;
    {
        PluginProcessor processor;
        PluginEditor editor (processor);
        editor.createComponentSnapshot (editor.getLocalBounds());
    }
    assets::rememberStartImages();

    juce::StringArray drawn;
    home.getFolder().getChildFile ("cache/Kelvra/Torvane/start-images.txt").readLines (drawn);
    drawn.removeEmptyStrings();
    drawn.sort (false);
    auto prefetched = assets::getDefaultStartImages();
    prefetched.sort (false);
    EXPECT_EQ (drawn.joinIntoString ("\n"), prefetched.joinIntoString ("\n"));
}
