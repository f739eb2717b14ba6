#include <KV_Shared_Lib/CPT/kvlCPTWriter.h>
#include <KV_Shared_Lib/gui/KV_ImageHandler.h>
#include <support/ScopedTestHome.h>

#include <gtest/gtest.h>

using kelvra::gui::ImageHandler;

namespace
{
juce::MemoryBlock pngOf (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** The paths of the images the test has used, sorted. */
juce::String usedPaths (const ImageHandler& handler)
{
    auto paths = handler.getUsedPaths();
    paths.sort (false);
    return paths.joinIntoString (" ");
}

juce::File makeArchive (const juce::File& folder)
{
    kelvra::kvl::CPTWriter writer;
    writer.addFile ("buttons/menu.png", pngOf (40, 20, juce::Colours::red));
    writer.addFile ("keyboard/config.xml", juce::MemoryBlock ("<keyboard/>", 11));
    const auto file = folder.getChildFile ("data.cpt5");
    writer.write (file);
    return file;
}
} // namespace

TEST (ImageHandler, ReadsImagesAndFilesFromTheArchive)
{
    torvane::test::ScopedTestHome home;
    const auto archive = makeArchive (home.getFolder());
    ImageHandler handler (archive.getFullPathName(), home.getFolder().getChildFile ("cache"));

    ASSERT_FALSE (handler.isArchiveMissing());
    const auto image = handler.getImage ("buttons/menu.png");
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 40);
    EXPECT_EQ (image.getHeight(), 20);
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::red);
    EXPECT_TRUE (handler.getImage ("buttons/menu.png") == image); // served from JUCE's image cache

    // The bytes come without a plain-file copy; the copy, asked for after, holds the same.
    EXPECT_EQ (handler.readData ("keyboard/config.xml").toString(), "<keyboard/>");
    EXPECT_FALSE (home.getFolder().getChildFile ("cache").exists());
    EXPECT_EQ (handler.getFile ("keyboard/config.xml").loadFileAsString(), "<keyboard/>");
    EXPECT_FALSE (handler.getImage ("buttons/none.png").isValid());
    EXPECT_EQ (handler.getFile ("buttons/none.png"), juce::File());
    EXPECT_TRUE (handler.readData ("buttons/none.png").isEmpty());
    EXPECT_TRUE (handler.readData ("buttons").isEmpty()) << "a folder";
}

TEST (ImageHandler, AMissingArchiveGivesNullImagesAndEmptyFiles)
{
    torvane::test::ScopedTestHome home;
    for (const auto& path : { juce::String(), home.getFolder().getChildFile ("none.cpt5").getFullPathName(),
                              home.getFolder().getFullPathName(), juce::String ("relative.cpt5") })
    {
        ImageHandler handler (path);
        EXPECT_TRUE (handler.isArchiveMissing());
        EXPECT_EQ (handler.getProvider(), nullptr);
        EXPECT_FALSE (handler.getImage ("buttons/menu.png").isValid());
        EXPECT_EQ (handler.getFile ("keyboard/config.xml"), juce::File());
        EXPECT_TRUE (handler.readData ("keyboard/config.xml").isEmpty());
    }
}

TEST (ImageHandler, AnInvalidArchiveIsReportedAndTreatedAsMissing)
{
    torvane::test::ScopedTestHome home;
    const auto archive = home.getFolder().getChildFile ("data.cpt5");
    archive.replaceWithText (juce::String::repeatedString ("not an archive ", 1000));

    ::testing::internal::CaptureStderr();
    ImageHandler handler (archive.getFullPathName());
    const auto report = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE (handler.isArchiveMissing());
    EXPECT_NE (report.find ("Not a valid CPT file"), std::string::npos);
    EXPECT_NE (report.find (archive.getFullPathName().toStdString()), std::string::npos);
    EXPECT_FALSE (handler.getImage ("buttons/menu.png").isValid());
}

TEST (ImageHandler, DamagedImagesAreMissingImagesReportedOnce)
{
    // JUCE's own PNG loader crashed the process on both of these.
    torvane::test::ScopedTestHome home;
    auto damaged = pngOf (40, 20, juce::Colours::red);
    static_cast<uint8_t*> (damaged.getData())[24] = 0x48; // the header's bit depth; its CRC no longer matches
    const auto whole = pngOf (40, 20, juce::Colours::blue);
    const juce::MemoryBlock truncated (whole.getData(), whole.getSize() / 2);

    kelvra::kvl::CPTWriter writer;
    writer.addFile ("buttons/damaged.png", damaged);
    writer.addFile ("buttons/truncated.png", truncated);
    writer.addFile ("buttons/menu.png", pngOf (40, 20, juce::Colours::red));
    const auto archive = home.getFolder().getChildFile ("data.cpt5");
    writer.write (archive);
    ImageHandler handler (archive.getFullPathName(), home.getFolder().getChildFile ("cache"));

    for (const auto* path : { "buttons/damaged.png", "buttons/truncated.png" })
    {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE (handler.getImage (path).isValid()) << path;
        EXPECT_FALSE (handler.getImage (path).isValid()) << path;
        const auto report = juce::String (::testing::internal::GetCapturedStderr()).trimEnd();
        EXPECT_TRUE (report.contains (path)) << report;
        EXPECT_FALSE (report.containsChar ('\n')) << "one line, once: " << report;
    }

    EXPECT_EQ (handler.getImage ("buttons/menu.png").getPixelAt (1, 1), juce::Colours::red);
}

TEST (ImageHandler, PrefetchedImagesReachTheViewsAndOnlyTheDrawnOnesCountAsUsed)
{
    torvane::test::ScopedTestHome home;
    auto damaged = pngOf (40, 20, juce::Colours::red);
    static_cast<uint8_t*> (damaged.getData())[24] = 0x48;

    kelvra::kvl::CPTWriter writer;
    writer.addFile ("backgrounds/main.png", pngOf (300, 200, juce::Colours::red));
    writer.addFile ("sliders/knob.png", pngOf (40, 400, juce::Colours::green));
    writer.addFile ("buttons/menu.png", pngOf (40, 20, juce::Colours::blue));
    writer.addFile ("buttons/damaged.png", damaged);
    const auto archive = home.getFolder().getChildFile ("data.cpt5");
    writer.write (archive);
    ImageHandler handler (archive.getFullPathName(), home.getFolder().getChildFile ("cache"));

    ::testing::internal::CaptureStderr();
    handler.prefetch ({ "backgrounds/main.png", "sliders/knob.png", "buttons/damaged.png", "buttons/none.png" });
    // A view gets the prefetched image itself, decoded or in the making, and the cache keeps it; asking waits
    // for the prefetch's reading, which has reported the damaged entry by then.
    const auto background = handler.getImageOnDemand ("backgrounds/main.png");
    const auto report = juce::String (::testing::internal::GetCapturedStderr());
    EXPECT_TRUE (report.contains ("buttons/damaged.png")) << report;
    ASSERT_TRUE (background.isValid());
    EXPECT_EQ (background.getPixelAt (299, 199), juce::Colours::red);
    EXPECT_TRUE (handler.getImageOnDemand ("backgrounds/main.png") == background);

    // The menu was never prefetched and is not drawn yet; the knob may be decoded but no view asked for it.
    const auto menu = handler.getImageOnDemand ("buttons/menu.png");
    EXPECT_EQ (usedPaths (handler), "backgrounds/main.png");
    EXPECT_EQ (menu.getPixelAt (1, 1), juce::Colours::blue);
    EXPECT_EQ (usedPaths (handler), "backgrounds/main.png buttons/menu.png");

    // Dropped unclaimed, the knob is read again when a view asks after all; prefetching what views hold is a no-op.
    handler.dropUnclaimedPrefetches();
    handler.prefetch ({ "backgrounds/main.png", "buttons/menu.png" });
    const auto knob = handler.getImageOnDemand ("sliders/knob.png");
    EXPECT_EQ (knob.getPixelAt (39, 399), juce::Colours::green);
    EXPECT_EQ (usedPaths (handler), "backgrounds/main.png buttons/menu.png sliders/knob.png");
    EXPECT_FALSE (handler.getImageOnDemand ("buttons/damaged.png").isValid());
}

TEST (ImageHandler, EachHandlerNotesTheFirstUseOfWhatItHandsOut)
{
    // A second handler of the same archive, while the first one's decoded image is still in JUCE's cache, hands
    // out an image of its own: a first use it did not see would be missing from what it notes.
    torvane::test::ScopedTestHome home;
    const auto archive = makeArchive (home.getFolder());
    const auto cache = home.getFolder().getChildFile ("cache");
    juce::Image firstMenu;
    {
        ImageHandler first (archive.getFullPathName(), cache);
        firstMenu = first.getImageOnDemand ("buttons/menu.png");
        EXPECT_EQ (firstMenu.getPixelAt (1, 1), juce::Colours::red);
        EXPECT_EQ (usedPaths (first), "buttons/menu.png");
    }

    ImageHandler second (archive.getFullPathName(), cache);
    EXPECT_EQ (usedPaths (second), "");
    const auto menu = second.getImageOnDemand ("buttons/menu.png");
    EXPECT_EQ (menu.getPixelAt (1, 1), juce::Colours::red);
    EXPECT_EQ (usedPaths (second), "buttons/menu.png");
}
