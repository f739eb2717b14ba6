/*
 * Checks which frame of a film strip is drawn for the state of its owner: a slider's value, a
 * button's toggle state, or the strip's own value for other components. Each source frame carries
 * its index in the red channel, so painting the strip and reading one pixel tells which frame was
 * shown.
 */
#include <gui/components/FilmStrip.h>
#include <gui/components/Image.h>

#include <gtest/gtest.h>

namespace torvane::test
{
namespace
{
    using components::FilmStrip;

    /** A vertical strip of `frames` frames, each filled with a colour whose red channel is its index. */
    juce::Image numberedStrip (int frames, int width = 4, int height = 3)
    {
        juce::Image image (juce::Image::ARGB, width, height * frames, true);
        for (int i = 0; i < frames; ++i)
            image.clear ({ 0, i * height, width, height }, juce::Colour ((juce::uint8) i, 0, 0));
        return image;
    }

    // Paints into a cleared image of the strip's size. Pixel (1, 1) lies inside the frame, and its
    // red value is the source index.
    int drawnFrame (FilmStrip& strip)
    {
        juce::Image target (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);
        juce::Graphics g (target);
        strip.paint (g);
        return target.getPixelAt (1, 1).getRed();
    }

    struct FilmStripTest : ::testing::Test
    {
        // JUCE components need the library's GUI side running, so it is started before each test
        // body and shut down after it.
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
    };

    TEST_F (FilmStripTest, A127FrameStripFollowsTheSlider)
    {
        juce::Slider slider;
        slider.setRange (0.0, 1.0);
        FilmStrip strip (slider, numberedStrip (127), 127);
        EXPECT_EQ (strip.getWidth(), 4);
        EXPECT_EQ (strip.getHeight(), 3);

        // 127 frames have the indices 0 to 126, so 0.5 gives 0.5 * 126 = 63.
        for (const auto& [value, frame] : { std::pair { 0.0, 0 }, { 0.5, 63 }, { 1.0, 126 } })
        {
            slider.setValue (value);
            EXPECT_EQ (drawnFrame (strip), frame) << value;
        }

        strip.reversed = true;
        slider.setValue (0.0);
        EXPECT_EQ (drawnFrame (strip), 126);
    }

    TEST_F (FilmStripTest, PressedFramesAreSplitOnceAndShownWhileTheOwnerIsHeld)
    {
        juce::ToggleButton toggle;
        // 2 N source frames, alternating normal and pressed.
        FilmStrip strip (toggle, numberedStrip (4), 2, true);
        // The four source frames of height 3 become two strips of two frames, each 2 * 3 = 6 high.
        EXPECT_EQ (strip.getNumFrames(), 2);
        EXPECT_EQ (strip.image.getHeight(), 6);
        EXPECT_EQ (strip.pressedImage.getHeight(), 6);

        // Index i shows source frame 2i, or 2i + 1 pressed.
        EXPECT_EQ (drawnFrame (strip), 0);
        toggle.setToggleState (true, juce::dontSendNotification);
        EXPECT_EQ (drawnFrame (strip), 2);

        // Row 1 lies in the first pressed frame, source frame 1; row 4 lies in the second, source
        // frame 3.
        EXPECT_EQ (strip.pressedImage.getPixelAt (1, 1).getRed(), 1);
        EXPECT_EQ (strip.pressedImage.getPixelAt (1, 4).getRed(), 3);
    }

    TEST_F (FilmStripTest, OtherOwnersShowTheOwnValueAndAMissingImageIsEmpty)
    {
        juce::Component plain;
        FilmStrip strip (plain, numberedStrip (5), 5);
        // The last of five frames: 1.0 * (5 - 1) = 4.
        strip.ownValue = 1.0f;
        EXPECT_EQ (drawnFrame (strip), 4);

        FilmStrip empty (plain, {}, 127);
        EXPECT_EQ (empty.getWidth(), 0);
        EXPECT_EQ (empty.getHeight(), 0);

        components::Image missing ("no/such/image.png");
        EXPECT_EQ (missing.getWidth(), 0);
        EXPECT_EQ (missing.getHeight(), 0);
    }
} // namespace
} // namespace torvane::test
