/*
 * Holds three sources together: a hand-written list of the pictures the controls need, the skin
 * catalogue, and the picture archive. The first test checks the list against the catalogue; the
 * archive tests then take paths and sizes from the catalogue and the keyboard layout, read the
 * pictures out of the archive and measure them. The archive fixture opens the file once for the
 * suite and turns a path into bytes, and bytes into an image. The remaining tests pin the
 * keyboard's note geometry with fixed numbers and check that the main panel's controls lie within
 * it and name known artwork.
 */
#include <KV_Shared_Lib/CPT/kvlCPTFile.h>
#include <KV_Shared_Lib/CPT/kvlCPTFileInput.h>
#include <KV_Shared_Lib/CPT/kvlImageDecoder.h>
#include <constants/KeyboardLayout.h>
#include <constants/PanelLayout.h>
#include <constants/SkinCatalogue.h>
#include <support/ScopedTestHome.h>
#include <utils/Paths.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace skin = torvane::constants::skin;
namespace keyboard = torvane::constants::keyboard;

namespace
{
/** The artwork the controls and panels load, with the frames they count (states, positions or values). */
struct Required
{
    const char* path;
    // Compared with getNumStates(), not with the numFrames that gives the height of the picture.
    int frames;
    bool pressed;
};

// The check runs one way: every row must be in the catalogue, but a catalogue image missing from
// this list fails nothing here. A control that needs a new picture needs a new row.
const Required requiredImages[] {
    { "sliders/knob-black-left.png", 127, false },
    { "sliders/knob-black-centre.png", 127, false },
    { "sliders/knob-black-right.png", 127, false },
    { "sliders/knob-silver.png", 127, false },
    { "sliders/knob-white.png", 127, false },
    { "sliders/knob-white-no-markers.png", 127, false },
    { "sliders/keyboard-split-thumb.png", 1, false },
    { "misc/wheel-pitch.png", 127, false },
    { "misc/wheel-mod.png", 127, false },
    { "dropdowns/mod-vel-dest.png", 7, false },
    { "dropdowns/mod-rel-vel-dest.png", 7, false },
    { "dropdowns/mod-aft-dest.png", 9, false },
    { "dropdowns/mod-press-dest.png", 7, false },
    { "dropdowns/mode.png", 5, false },
    { "dropdowns/chorus-mode.png", 4, false },
    { "dropdowns/distortion-type.png", 4, false },
    { "dropdowns/filter-mode.png", 4, false },
    { "dropdowns/phaser-poles.png", 2, false },
    { "dropdowns/reverb-preset.png", 5, false },
    { "dropdowns/tremolo-shape.png", 5, false },
    { "displays/polyphony.png", 10, false },
    { "displays/polyphony-layerb.png", 10, false },
    { "displays/pitch-bend-range.png", 25, false },
    { "displays/pitch-bend-range-layerb.png", 25, false },
    { "buttons/two-led-two-states-black.png", 2, true },
    { "buttons/two-led-three-states-black.png", 3, true },
    { "buttons/two-led-three-states-on-white.png", 3, true },
    { "buttons/two-led-white.png", 4, true },
    { "misc/octave-leds.png", 5, false },
    { "misc/octave-leds-layerb.png", 5, false },
    { "buttons/layer-display.png", 2, false },
    { "buttons/copy-a-to-b.png", 2, false },
    { "buttons/copy-b-to-a.png", 2, false },
    { "buttons/copy.png", 2, false },
    { "buttons/paste.png", 2, false },
    { "buttons/clear.png", 2, false },
    { "buttons/menu.png", 2, false },
    { "buttons/arrow-up.png", 2, false },
    { "buttons/arrow-down.png", 2, false },
    { "buttons/arrow-left.png", 2, false },
    { "buttons/arrow-right.png", 2, false },
    { "buttons/both.png", 2, false },
    { "buttons/one-led-black.png", 2, true },
    { "buttons/one-led-black-b.png", 2, true },
    { "buttons/one-led-white.png", 2, true },
    { "buttons/one-led-white-b.png", 2, true },
    { "buttons/arp-chord-enable.png", 2, false },
    { "buttons/arp-chord-enable-b.png", 2, false },
    { "buttons/velocity.png", 2, false },
    { "buttons/release-velocity.png", 2, false },
    { "buttons/timbre.png", 2, false },
    { "buttons/pressure.png", 2, false },
    { "buttons/sync.png", 2, false },
    { "buttons/sample-and-hold.png", 2, false },
    { "buttons/layer-a.png", 2, false },
    { "buttons/layer-b.png", 2, false },
    { "buttons/solo.png", 2, false },
    { "buttons/control.png", 2, false },
    { "buttons/arp.png", 2, false },
    { "buttons/chord.png", 2, false },
    { "buttons/layer.png", 2, false },
    { "buttons/small-layer-a.png", 2, false },
    { "buttons/small-layer-b.png", 2, false },
    { "buttons/lock.png", 2, false },
    { "buttons/lock-square.png", 2, false },
    { "buttons/sync-square.png", 2, false },
    { "buttons/loop.png", 2, false },
    { "buttons/crossfeed.png", 2, false },
    { "buttons/link.png", 2, false },
    { "buttons/retrigger.png", 2, false },
    { "buttons/qcomp.png", 2, false },
    { "misc/led.png", 2, false },
    { "misc/led-b.png", 2, false },
    { "buttons/xlfo-sine.png", 3, false },
    { "buttons/xlfo-triangle.png", 3, false },
    { "buttons/xlfo-ramp-up.png", 3, false },
    { "buttons/xlfo-ramp-down.png", 3, false },
    { "buttons/xlfo-square.png", 3, false },
    { "buttons/xlfo-unipolar-squ.png", 3, false },
    { "buttons/xlfo-noise.png", 3, false },
    { "buttons/xlfo-rnd-sine.png", 3, false },
    { "buttons/xlfo-left-arrow.png", 2, false },
    { "buttons/xlfo-right-arrow.png", 2, false },
    { "icons/rise-arrow.png", 1, false },
    { "icons/fall-arrow.png", 1, false },
    { "misc/xlfo-grid.png", 1, false },
    { "misc/binding-line.png", 1, false },
    { "backgrounds/main.png", 1, false },
    { "backgrounds/main-extended.png", 1, false },
    { "backgrounds/extended-panel.png", 1, false },
    { "backgrounds/extended-panel-separator.png", 1, false },
    { "backgrounds/xmod-panel.png", 1, false },
    { "backgrounds/fx-panel.png", 1, false },
    { "backgrounds/fx-delay-reverb-panel.png", 1, false },
    { "backgrounds/arp-chord.png", 1, false },
    { "backgrounds/sample-and-hold.png", 1, false },
    { "backgrounds/layers-glass.png", 1, false },
};

/** The archive the build made, opened once for the whole suite. */
class SkinArchiveTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        home = std::make_unique<torvane::test::ScopedTestHome>();
        const juce::File file (torvane::utils::paths::getPathToImagesCPT());
        // A failure here returns before the archive is created, and SetUp then fails each test.
        ASSERT_TRUE (file.existsAsFile()) << "the build draws the archive to " << file.getFullPathName();
        archive = std::make_unique<kelvra::kvl::CPTFile> (file.getFullPathName(), home->getFolder());
    }

    // A fatal failure in SetUp stops the test body from running, so no test reads through a null
    // archive.
    void SetUp() override { ASSERT_NE (archive, nullptr); }

    static void TearDownTestSuite()
    {
        // Reverse order of creation: the archive was given the home's folder, so it goes before
        // the home does.
        archive.reset();
        home.reset();
    }

    // Returns the whole entry as bytes, or an empty block if the archive gives no stream for the
    // path. The block is sized from the stream first, then filled in one read; the stream is freed
    // on return.
    static juce::MemoryBlock read (const juce::String& path)
    {
        std::unique_ptr<kelvra::kvl::Input> input (archive->CreateInputStreamForPath (path));
        if (input == nullptr)
            return {};
        juce::MemoryBlock data (input->GetSize());
        input->Read (static_cast<uint8_t*> (data.getData()), input->GetSize());
        return data;
    }

    // Static like read(), so the captureless solidAt lambda below can call it without a fixture
    // object. Nothing is cached here: each call reads and decodes again.
    static juce::Image readImage (const juce::String& path)
    {
        const auto data = read (path);
        return kelvra::kvl::decodeImage (data.getData(), data.getSize(), path);
    }

    static inline std::unique_ptr<torvane::test::ScopedTestHome> home;
    static inline std::unique_ptr<kelvra::kvl::CPTFile> archive;
};
} // namespace

TEST (SkinCatalogue, NamesEveryImageTheControlsLoadWithTheirFrameCounts)
{
    for (const auto& required : requiredImages)
    {
        SCOPED_TRACE (required.path);
        const auto* image = skin::find (required.path);
        // Fatal because the lines below dereference the pointer; the first missing image ends the
        // test, while wrong counts are all reported.
        ASSERT_NE (image, nullptr);
        EXPECT_EQ (image->getNumStates(), required.frames);
        EXPECT_EQ (image->hasPressedFrames, required.pressed);
    }

    // The toggles with layer-B artwork have their "-b" images.
    for (const auto* path : { "buttons/one-led-black.png", "buttons/one-led-white.png", "buttons/arp-chord-enable.png" })
        EXPECT_NE (skin::find (skin::getLayerBPath (path)), nullptr) << path;
    // The suffix goes before the extension, the stem keeps its case and the extension comes out in
    // lower case.
    EXPECT_EQ (skin::getLayerBPath ("buttons/LOCK.PNG"), "buttons/LOCK-b.png");

    std::set<juce::String> paths;
    for (const auto& image : skin::getImages())
        EXPECT_TRUE (paths.insert (image.path).second) << "twice: " << image.path;
}

TEST_F (SkinArchiveTest, HoldsEveryCatalogueImageAtItsFrameSizeAndCount)
{
    for (const auto& entry : skin::getImages())
    {
        SCOPED_TRACE (entry.path);
        const auto image = readImage (entry.path);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), entry.frameWidth);
        // Frames are stacked from top to bottom: the picture is one frame wide, and 4 frames of 20
        // pixels need a height of 80.
        EXPECT_EQ (image.getHeight(), entry.frameHeight * entry.numFrames);
    }

    // The copies the editor reads must not collide: one entry, one copy file.
    std::set<juce::String> copyNames;
    for (const auto& entry : archive->getEntries())
    {
        if (! entry.isFolder)
        {
            EXPECT_TRUE (copyNames.insert (kelvra::kvl::CPTFile::getCopyName (entry.name)).second) << entry.name;
        }
    }
}

TEST_F (SkinArchiveTest, HoldsTheKeyboardLayoutAndEveryKeyPicture)
{
    // A missing entry reads as empty text, which parseXML turns into null, so one check covers
    // both an absent and a malformed layout.
    const auto config = juce::parseXML (read (skin::keyboardConfigPath).toString());
    ASSERT_NE (config, nullptr);
    // With the lookups by name below, an equal count means that the layout holds no surplus keys.
    EXPECT_EQ (config->getNumChildElements(), keyboard::numKeys);

    int whiteKeys = 0;
    for (int note = keyboard::firstNote; note <= keyboard::lastNote; ++note)
    {
        SCOPED_TRACE (note);
        whiteKeys += keyboard::isBlack (note) ? 0 : 1;
        // Elements are numbered by key, not by MIDI note; the assets inside them count from 0.
        const auto* key = config->getChildByName ("Key_" + juce::String (keyboard::getKeyNumber (note)));
        ASSERT_NE (key, nullptr);
        ASSERT_EQ (key->getNumChildElements(), keyboard::getNumAssets (note));

        for (int asset = 0; asset < keyboard::getNumAssets (note); ++asset)
        {
            const auto* element = key->getChildByName ("Asset_" + juce::String (asset));
            ASSERT_NE (element, nullptr);
            const auto image = readImage (keyboard::getAssetPath (note, asset));
            ASSERT_TRUE (image.isValid());
            // An attribute that is absent reads as 0, which no valid image matches, so it fails
            // here as well.
            EXPECT_EQ (image.getWidth(), element->getIntAttribute ("width"));
            EXPECT_EQ (image.getHeight(), element->getIntAttribute ("height"));
        }
    }
    // Five octaves of 7 white keys plus one more: 5 * 7 + 1 = 36.
    EXPECT_EQ (whiteKeys, 36);

    for (const auto* path : { skin::layerASymbolPath, skin::layerBSymbolPath })
        EXPECT_NE (juce::parseXML (read (path).toString()), nullptr) << path;
}

TEST_F (SkinArchiveTest, WhiteKeyPicturesLeaveTheBlackKeysToThemselves)
{
    // The keyboard finds the key under the mouse by the solid pixels of each key's first picture, lowest
    // note first: a white key solid under a black key would steal its clicks.
    constexpr int solidAlpha = 3;
    const auto solidAt = [] (int note, juce::Point<int> point)
    {
        // The point is in keyboard coordinates. The bounds place the picture there, and
        // subtracting their corner gives the pixel inside the picture; outside them the key counts
        // as not solid.
        const auto bounds = keyboard::getAssetBounds (note);
        if (! bounds.contains (point))
            return false;
        const auto image = readImage (keyboard::getAssetPath (note, 0));
        return image.getPixelAt (point.x - bounds.getX(), point.y - bounds.getY()).getAlpha() >= solidAlpha;
    };

    for (int note = keyboard::firstNote; note <= keyboard::lastNote; ++note)
    {
        SCOPED_TRACE (note);
        const auto span = keyboard::getKeySpan (note);
        // The probe is the middle of the key's span, at one height for black keys and a lower one
        // for white. For note 37, with a span from about 37.95 to 77.37, it is (58, 150).
        const juce::Point<int> centre { juce::roundToInt (span.getStart() + span.getLength() * 0.5f),
                                        keyboard::isBlack (note) ? 150 : 380 };
        EXPECT_TRUE (solidAt (note, centre));
        if (keyboard::isBlack (note))
        {
            // The semitone neighbours of a black key are both white, and both must be see-through
            // at the point where the black key is hit.
            EXPECT_FALSE (solidAt (note - 1, centre));
            EXPECT_FALSE (solidAt (note + 1, centre));
        }
    }
}

TEST (KeyboardLayout, FollowsTheKeyboardComponentsNoteGeometry)
{
    // Notes 36 to 59 contain 14 white keys, so 862.4 means 61.6 per white key when note 36 starts
    // at 0. Black key 37 is about 39.424 wide, 0.64 of that.
    EXPECT_FLOAT_EQ (keyboard::getKeySpan (60).getStart(), 862.4f);
    EXPECT_NEAR (keyboard::getKeySpan (37).getStart(), 37.94556f, 1.0e-4);
    EXPECT_NEAR (keyboard::getKeySpan (37).getEnd(), 77.36955f, 1.0e-4);
    EXPECT_LE (keyboard::getAssetBounds (96).getRight(), keyboard::width);
    // Note 47 is key 12, which fits numbering from 1 at note 36.
    EXPECT_EQ (keyboard::getAssetPath (47, 3), "keyboard/12_3.png");
    EXPECT_EQ (keyboard::getNumAssets (36), 4);
    EXPECT_EQ (keyboard::getNumAssets (96), 4);
    // The number of pictures differs by key, even among white ones, so loops over assets have to
    // ask for each note.
    EXPECT_EQ (keyboard::getNumAssets (60), 8);
    EXPECT_EQ (keyboard::getNumAssets (61), 2);
}

TEST (PanelLayout, EveryControlSitsInsideTheMainPanelWithItsArtwork)
{
    const juce::Rectangle<int> mainPanel { 0, 0, torvane::constants::layout::mainPanelWidth,
                                           torvane::constants::layout::mainPanelHeight };
    for (const auto& control : torvane::constants::layout::getMainControls())
    {
        SCOPED_TRACE (control.name);
        if (control.imagePath.isNotEmpty())
        {
            EXPECT_NE (skin::find (control.imagePath), nullptr);
        }
        // The whole rectangle has to fit, not just its corner; touching the panel's edge is
        // allowed.
        EXPECT_TRUE (mainPanel.contains (torvane::constants::layout::getBounds (control)));
    }
}
