/*
 * Checks that PNG data decodes to the same pixels as in JUCE's own loader and that damaged data
 * ends in a null image with a reason. Small helpers encode a picture and then change or cut its
 * bytes, so each test knows what is wrong with its input. decodePng hands its reason back in a
 * string, and decodeImage prints it to standard error. decodeImageOnDemand checks the header at
 * once but leaves the pixels until they are read or decodeNow runs; its tests take decodePng's
 * result as the reference.
 */
#include <KV_Shared_Lib/CPT/kvlImageDecoder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <thread>

using kelvra::kvl::decodeImage;
using kelvra::kvl::decodePng;

namespace
{
constexpr size_t bitDepthOffset = 24; // signature 8, IHDR length 4 and tag 4, width 4, height 4

juce::MemoryBlock encode (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** A small image with every alpha level and colours in every channel. */
juce::Image makeTestImage (juce::Image::PixelFormat format)
{
    juce::Image image (format, 17, 9, true);
    // With x up to 16 and y up to 8 no product leaves the byte range: red ends at 240, green at
    // 224, blue at 128. Alpha falls from 255 in the first column to 15 in the last.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour (uint8_t (x * 15), uint8_t (y * 28), uint8_t (x * y), uint8_t (255 - x * 15)));
    return image;
}

// The CRC-32 that PNG chunks carry, computed bit by bit from the low end, starting with all ones
// and complemented at the end.
uint32_t crcOf (const uint8_t* bytes, size_t numBytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < numBytes; ++i)
    {
        crc ^= bytes[i];
        // 0 - (crc & 1) is all ones if the low bit is set and 0 if not, so the polynomial is
        // applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/** Rewrites the IHDR chunk's CRC after its fields were changed, so libpng reads the changed fields. */
void fixHeaderCrc (juce::MemoryBlock& png)
{
    auto* bytes = static_cast<uint8_t*> (png.getData());
    // A chunk's CRC covers its tag and data but not its length, so the sum starts at 8 + 4 = 12
    // and takes 4 + 13 bytes. The stored CRC follows at 29.
    const auto crc = crcOf (bytes + 12, 4 + 13);
    // PNG stores numbers high byte first, so i = 0 writes the top eight bits.
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = uint8_t (crc >> (24 - 8 * i));
}

// Takes the block by value, so the caller's PNG stays whole and calls can be nested. The offset
// must lie inside the block.
juce::MemoryBlock withByte (juce::MemoryBlock png, size_t offset, uint8_t value)
{
    static_cast<uint8_t*> (png.getData())[offset] = value;
    return png;
}

// The length must not exceed the PNG's size, since that many bytes are copied.
juce::MemoryBlock truncated (const juce::MemoryBlock& png, size_t length)
{
    return juce::MemoryBlock (png.getData(), length);
}
} // namespace

TEST (ImageDecoder, SoundPngsDecodeToTheSamePixelsAsJucesLoader)
{
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        const auto png = encode (makeTestImage (format));
        juce::String error;
        const auto ours = decodePng (png.getData(), png.getSize(), error);
        juce::MemoryInputStream stream (png, false);
        const auto juces = juce::PNGImageFormat().decodeImage (stream);

        ASSERT_TRUE (ours.isValid()) << error;
        EXPECT_TRUE (error.isEmpty());
        EXPECT_EQ (ours.getFormat(), juces.getFormat());
        // An ASSERT, because the pixel loop compares like with like only if the sizes agree.
        ASSERT_EQ (ours.getBounds(), juces.getBounds());
        for (int y = 0; y < ours.getHeight(); ++y)
            for (int x = 0; x < ours.getWidth(); ++x)
                ASSERT_EQ (ours.getPixelAt (x, y), juces.getPixelAt (x, y)) << x << ", " << y;
    }
}

TEST (ImageDecoder, DamagedPngsAreRejectedWithAReason)
{
    // Each of these killed the process in JUCE's loader: it returns from libpng's error callback.
    const auto png = encode (makeTestImage (juce::Image::ARGB));
    // Width and height are stored high byte first at 16 and 20. Their low bytes keep the old 17
    // and 9, so the sizes come to 65553 and 65545.
    auto huge = withByte (withByte (png, 16, 0x00), 17, 0x01); // 65536 pixels wide
    huge = withByte (withByte (huge, 20, 0x00), 21, 0x01); // and high
    // With a matching CRC the decoder has to judge the size itself; otherwise the wrong CRC would
    // be reason enough to reject the file.
    fixHeaderCrc (huge);
    // PNG knows the bit depths 1, 2, 4, 8 and 16, but not 3.
    auto badDepth = withByte (png, bitDepthOffset, 3);
    const auto* bytes = static_cast<const uint8_t*> (png.getData());
    const auto* tag = std::search (bytes, bytes + png.getSize(), "IDAT", "IDAT" + 4);
    ASSERT_NE (tag, bytes + png.getSize());
    // The image data begins right after the four letters of the tag.
    const auto idatData = size_t (tag - bytes) + 4;
    fixHeaderCrc (badDepth);

    // The 12 bytes cut off before IEND are that whole chunk: length, tag and CRC of four bytes
    // each, and no data. The changed image byte is the third, just past the two-byte zlib header.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } cases[] {
        { "bit depth byte 0x48, header CRC now wrong", withByte (png, bitDepthOffset, 0x48) },
        { "bit depth 3 with a matching CRC", badDepth },
        { "truncated inside the image data", truncated (png, png.getSize() / 2) },
        { "truncated before IEND", truncated (png, png.getSize() - 12) },
        { "a byte of the image data changed", withByte (png, idatData + 2, uint8_t (bytes[idatData + 2] ^ 0x5A)) },
        { "\"PNG\" at offset 1 without the signature", withByte (png, 0, 0x00) },
        { "65536 x 65536 pixels", huge },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_TRUE (decodePng (c.bytes.getData(), c.bytes.getSize(), error).isNull()) << c.what;
        EXPECT_FALSE (error.isEmpty()) << c.what;
    }
}

TEST (ImageDecoder, EveryTruncationAndEveryChangedByteFailsCleanlyOrDecodes)
{
    const auto png = encode (makeTestImage (juce::Image::RGB));
    // Even a PNG that lacks only its last byte must be rejected.
    for (size_t length = 0; length < png.getSize(); ++length)
    {
        juce::String error;
        EXPECT_TRUE (decodePng (png.getData(), length, error).isNull()) << length;
    }

    // XOR with a nonzero value always changes the byte, so no round tests the sound file.
    for (size_t offset = 0; offset < png.getSize(); ++offset)
        for (const uint8_t flip : { uint8_t (0x01), uint8_t (0x48), uint8_t (0xFF) })
        {
            const auto changed = withByte (png, offset, uint8_t (static_cast<const uint8_t*> (png.getData())[offset] ^ flip));
            juce::String error;
            const auto image = decodePng (changed.getData(), changed.getSize(), error);
            // Exactly one may hold: a valid image without a message, or a null image with one.
            // Either passes, as some changes may still decode.
            EXPECT_NE (image.isValid(), error.isNotEmpty()) << offset;
        }
}

TEST (ImageDecoder, ARejectedImageIsNullWithOneLineOnStandardError)
{
    const auto damaged = withByte (encode (makeTestImage (juce::Image::ARGB)), bitDepthOffset, 0x48);

    ::testing::internal::CaptureStderr();
    const auto image = decodeImage (damaged.getData(), damaged.getSize(), "buttons/menu.png");
    // trimEnd removes the closing line break, so one found below would mean a second line.
    const auto report = juce::String (::testing::internal::GetCapturedStderr()).trimEnd();

    EXPECT_TRUE (image.isNull());
    EXPECT_TRUE (report.contains ("buttons/menu.png")) << report;
    EXPECT_FALSE (report.containsChar ('\n')) << report;

    // Other formats still go to JUCE's loaders.
    juce::MemoryOutputStream jpeg;
    juce::JPEGImageFormat().writeImageToStream (makeTestImage (juce::Image::RGB), jpeg);
    // JPEG is lossy, so the width is compared and not the pixels.
    EXPECT_EQ (decodeImage (jpeg.getData(), jpeg.getDataSize(), "photo.jpg").getWidth(), 17);
    EXPECT_TRUE (decodeImage ("not an image", 12, "text.png").isNull());
}

TEST (ImageDecoder, AnImageDecodedOnDemandIsTheDecodedImageWhereverItIsRead)
{
    using kelvra::kvl::decodeImageOnDemand;

    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        const auto png = encode (makeTestImage (format));
        juce::String error;
        const auto expected = decodePng (png.getData(), png.getSize(), error);
        ASSERT_TRUE (expected.isValid()) << error;

        // Each way in reads the pixels first: a fresh image for each.
        const auto onDemand = [&] { return decodeImageOnDemand (png, "test.png"); };
        EXPECT_EQ (onDemand().getFormat(), expected.getFormat());
        EXPECT_EQ (onDemand().getBounds(), expected.getBounds());

        // Draws the whole image and a 9 x 5 part of it at its own size. The whole covers x 3 to 19
        // and y 5 to 13, the part x 20 to 28 and y 0 to 4, so neither hides an error in the other.
        const auto drawn = [] (const juce::Image& source)
        {
            juce::Image target (juce::Image::ARGB, 40, 20, true);
            juce::Graphics g (target);
            g.drawImageAt (source, 3, 5);
            g.drawImage (source, 20, 0, 9, 5, 4, 2, 9, 5);
            return target;
        };

        // In the first row the comparison below is itself the first read; in the others the named
        // operation is given an image not yet decoded.
        const struct
        {
            const char* way;
            juce::Image image, reference;
        } ways[] {
            { "pixel read", onDemand(), expected },
            { "copy", onDemand().createCopy(), expected },
            { "clipped", onDemand().getClippedImage ({ 2, 1, 10, 6 }), expected.getClippedImage ({ 2, 1, 10, 6 }) },
            { "converted", onDemand().convertedToFormat (juce::Image::ARGB), expected.convertedToFormat (juce::Image::ARGB) },
            { "drawn", drawn (onDemand()), drawn (expected) },
        };

        for (const auto& w : ways)
        {
            ASSERT_EQ (w.image.getBounds(), w.reference.getBounds()) << w.way;
            for (int y = 0; y < w.image.getHeight(); ++y)
                for (int x = 0; x < w.image.getWidth(); ++x)
                    ASSERT_EQ (w.image.getPixelAt (x, y), w.reference.getPixelAt (x, y)) << w.way << " " << x << ", " << y;
        }

        // Drawing into it decodes it first: what was there stays under the new pixels.
        auto target = onDemand();
        {
            // The inner scope ends the Graphics object, and with it the drawing, before the pixels
            // are read.
            juce::Graphics g (target);
            g.setColour (juce::Colours::red);
            g.fillRect (0, 0, 2, 2);
        }
        EXPECT_EQ (target.getPixelAt (0, 0), juce::Colours::red);
        // The rectangle covers 0 and 1 on both axes, so this pixel lies just outside it.
        EXPECT_EQ (target.getPixelAt (2, 2), expected.getPixelAt (2, 2));
    }
}

// Damage to the header shows when the image is made, so the result is null at once. Damage to the
// body shows only when pixels are read; by then the caller holds an image with a size, so it stays
// valid and reads as transparent.
TEST (ImageDecoder, OnDemandADamagedHeaderIsNullAndADamagedBodyTransparentReportedOnceWhenRead)
{
    using kelvra::kvl::decodeImageOnDemand;
    const auto png = encode (makeTestImage (juce::Image::ARGB));

    ::testing::internal::CaptureStderr();
    const auto badHeader = decodeImageOnDemand (withByte (png, bitDepthOffset, 0x48), "buttons/header.png");
    auto report = juce::String (::testing::internal::GetCapturedStderr()).trimEnd();
    EXPECT_TRUE (badHeader.isNull());
    EXPECT_TRUE (report.contains ("buttons/header.png")) << report;
    EXPECT_FALSE (report.containsChar ('\n')) << report;

    ::testing::internal::CaptureStderr();
    // Half of the file still contains the whole header, which is enough for the size.
    const auto badBody = decodeImageOnDemand (truncated (png, png.getSize() / 2), "buttons/body.png");
    report = juce::String (::testing::internal::GetCapturedStderr());
    ASSERT_TRUE (badBody.isValid());
    EXPECT_EQ (badBody.getBounds(), juce::Rectangle<int> (17, 9));
    EXPECT_TRUE (report.isEmpty()) << report; // nothing decoded yet

    ::testing::internal::CaptureStderr();
    // All 153 pixels are read under one capture, so a report for each read would show as extra
    // lines.
    for (int y = 0; y < badBody.getHeight(); ++y)
        for (int x = 0; x < badBody.getWidth(); ++x)
            ASSERT_EQ (badBody.getPixelAt (x, y), juce::Colour()) << x << ", " << y;
    report = juce::String (::testing::internal::GetCapturedStderr()).trimEnd();
    EXPECT_TRUE (report.contains ("buttons/body.png")) << report;
    EXPECT_FALSE (report.containsChar ('\n')) << report;
}

TEST (ImageDecoder, AnImageDecodedOnAnotherThreadIsWholeForItsReaderWhichAloneCountsAsAUse)
{
    using kelvra::kvl::decodeImageOnDemand;
    const auto png = encode (makeTestImage (juce::Image::ARGB));
    juce::String error;
    const auto expected = decodePng (png.getData(), png.getSize(), error);

    for (int round = 0; round < 20; ++round)
    {
        // Atomic, because a callback made from the decoding thread would run beside this one.
        std::atomic<int> uses { 0 };
        juce::String usedName;
        const auto image = decodeImageOnDemand (png, "sliders/knob.png",
                                                [&] (const juce::String& name)
                                                {
                                                    usedName = name;
                                                    ++uses;
                                                });

        // The two race for the decode; the reader must see whole pixels either way.
        std::thread decoder ([image] { kelvra::kvl::decodeNow (image); });
        // Even rounds let the decode finish first and check that it wasn't counted; odd rounds
        // leave it racing the reads below. The thread's own juce::Image shares its pixel data with
        // this one, so both work on the same pixels.
        if (round % 2 == 0)
        {
            decoder.join();
            EXPECT_EQ (uses.load(), 0) << "decoding ahead is no use";
        }
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << ", " << y;
        // Only odd rounds still have a thread to join here. A std::thread must be joined before it
        // is destroyed, or the process ends.
        if (decoder.joinable())
            decoder.join();

        // 153 reads of one image make one use, whichever thread decoded it.
        EXPECT_EQ (uses.load(), 1);
        EXPECT_EQ (usedName, "sliders/knob.png");
    }

    // Images decoded at once have no decode to run.
    kelvra::kvl::decodeNow (expected);
    // A null image has no pixel data, and the call has to accept that as well.
    kelvra::kvl::decodeNow (juce::Image());
}
