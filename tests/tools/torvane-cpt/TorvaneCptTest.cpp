/*
 * Packs one intact and two spoilt PNGs into an archive, runs the built tool on it as a separate
 * process and checks that a sheet is still written and both bad entries are named. It is compiled
 * only when the tool's path is defined.
 */
#include <KV_Shared_Lib/CPT/kvlCPTWriter.h>
#include <support/RunTool.h>
#include <support/ScopedTestHome.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#ifdef TORVANE_CPT_PATH

TEST (TorvaneCpt, AContactSheetOfDamagedImagesDrawsTheRestAndNamesThem)
{
    // Mutated archives used to crash the contact sheet inside JUCE's PNG loader.
    torvane::test::ScopedTestHome home;
    juce::Image picture (juce::Image::ARGB, 30, 12, true);
    picture.clear (picture.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (picture, png);
    auto damaged = png.getMemoryBlock();
    // Offset 24 follows the 8-byte signature, chunk length and type (4 each), width and height (4
    // each). Only this copy changes.
    static_cast<uint8_t*> (damaged.getData())[24] = 0x48; // the header's bit depth; its CRC no longer matches

    kelvra::kvl::CPTWriter writer;
    writer.addFile ("buttons/sound.png", png.getMemoryBlock());
    writer.addFile ("buttons/damaged.png", damaged);
    writer.addFile ("buttons/truncated.png", juce::MemoryBlock (png.getData(), png.getDataSize() / 2));
    const auto archive = home.getFolder().getChildFile ("data.cpt5");
    ASSERT_TRUE (writer.write (archive).wasOk());
    const auto sheet = home.getFolder().getChildFile ("sheet.png");

    const auto result =
        torvane::test::runTool (TORVANE_CPT_PATH, { "contact-sheet", archive.getFullPathName(), sheet.getFullPathName() });
    // A tool that could not start or timed out leaves -1 here, so that fails too.
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("drew ")) << result.output;
    EXPECT_TRUE (result.output.contains ("buttons/damaged.png")) << result.output;
    EXPECT_TRUE (result.output.contains ("buttons/truncated.png")) << result.output;
    EXPECT_TRUE (sheet.existsAsFile());
}

#endif
