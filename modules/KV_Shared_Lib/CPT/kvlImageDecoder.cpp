/*
 * Decodes PNG data through libpng into JUCE images, either at once or when the pixels are first
 * needed. decodePng reads the header, creates an image to match and has the rows written straight
 * into it; a Decoding object carries the input, the results and the error text between these
 * steps. decodeImageOnDemand reads just the header and keeps the encoded bytes in an
 * OnDemandPixelData, which later calls decodePng itself. Data that does not look like PNG goes to
 * JUCE's own loaders.
 */
#include "kvlImageDecoder.h"

#include <png.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <vector>

namespace kelvra::kvl
{
namespace
{
    constexpr png_uint_32 maximumSide = 1u << 16;
    constexpr size_t messageCapacity = 200;

    struct MemorySource
    {
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        size_t position = 0;
    };

    /** What one decode leaves behind; owned outside the functions that set the jump targets, so nothing in
        it is an automatic object changed between setjmp and longjmp. */
    struct Decoding
    {
        MemorySource source;
        char message[messageCapacity] {};
        png_uint_32 width = 0;
        png_uint_32 height = 0;
        bool hasAlpha = false;
        std::vector<png_bytep> rows;
    };

    void readFromMemory (png_structp png, png_bytep destination, size_t length)
    {
        auto& source = *static_cast<MemorySource*> (png_get_io_ptr (png));
        // Comparing with the remaining bytes avoids an addition that could wrap, since position
        // never exceeds size. png_error does not return, so the copy below runs only when enough
        // bytes are left.
        if (length > source.size - source.position)
            png_error (png, "the image ends early");

        std::memcpy (destination, source.bytes + source.position, length);
        source.position += length;
    }

    // libpng requires its error handler not to return. The text is copied into the Decoding first,
    // cut to fit its buffer, because the jump abandons the frames in between.
    [[noreturn]] void onError (png_structp png, png_const_charp message)
    {
        auto& decoding = *static_cast<Decoding*> (png_get_error_ptr (png));
        std::snprintf (decoding.message, sizeof (decoding.message), "%s", message != nullptr ? message : "unknown error");
        png_longjmp (png, 1);
    }

    // Warnings are dropped, so an image that merely raises warnings still decodes.
    void onWarning (png_structp, png_const_charp)
    {
    }

    /** Reads the header and sets the conversion to JUCE's pixel layout; false after any error libpng raises.
        The jump target is set here and stays valid for as long as libpng runs. */
    bool readHeader (png_structp png, png_infop info, Decoding& decoding)
    {
        // An error in any later libpng call of this function resumes here with a non-zero value.
        // The function keeps no automatic objects with destructors, which the jump would skip.
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;

        png_set_read_fn (png, &decoding.source, readFromMemory);
        png_set_user_limits (png, maximumSide, maximumSide);
        png_read_info (png, info);

        png_uint_32 width = 0, height = 0;
        int bitDepth = 0, colourType = 0;
        png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
        // The sides are widened before multiplying: 65536 by 65536 is 2^32, which would wrap to 0
        // in 32 bits.
        if (size_t (width) * size_t (height) > maximumPixels)
            png_error (png, "the image is too large");

        // Palette, grey and RGB images can carry transparency in a tRNS chunk although their
        // colour type has no alpha bit.
        const auto hasTransparency = png_get_valid (png, info, PNG_INFO_tRNS) != 0;
        decoding.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;

        // Everything becomes 8-bit, in the byte order of JUCE's pixels (B, G, R and, with alpha, A), so the
        // rows are decoded straight into the image.
        if (bitDepth == 16)
            png_set_strip_16 (png);
        // Expansion turns palette indices into colours, widens small grey samples to 8 bits and
        // turns tRNS data into an alpha channel.
        if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8 || hasTransparency)
            png_set_expand (png);
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb (png);
        png_set_bgr (png);
        if (decoding.hasAlpha)
            png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
        else
            png_set_strip_alpha (png);
        // Must come before the info update. The returned pass count is not needed, because
        // png_read_image runs all the passes itself.
        png_set_interlace_handling (png);
        png_read_update_info (png, info);

        const auto pixelBytes = size_t (decoding.hasAlpha ? sizeof (juce::PixelARGB) : sizeof (juce::PixelRGB));
        // The rows are later written directly into the image, so a longer row would overrun its
        // line. A width of 100 must give exactly 400 bytes with alpha or 300 without.
        if (png_get_rowbytes (png, info) != size_t (width) * pixelBytes)
            png_error (png, "unexpected row layout");

        decoding.width = width;
        decoding.height = height;
        return true;
    }

    /** Decodes the rows `decoding.rows` points at; false after any error libpng raises. */
    bool readRows (png_structp png, Decoding& decoding)
    {
        // A jump target is usable only while the function that set it is active, so the one from
        // readHeader cannot serve here.
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;

        png_read_image (png, decoding.rows.data());
        png_read_end (png, nullptr); // checks the chunks up to IEND
        return true;
    }
} // namespace

// This loose test only chooses the decoder. Data that passes it but lacks the full signature is
// rejected by decodePng and does not fall back to JUCE.
bool looksLikePng (const void* data, size_t numBytes) noexcept
{
    // JUCE's PNG format claims any bytes with "PNG" at offset 1.
    const auto* bytes = static_cast<const char*> (data);
    return numBytes >= 4 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
}

juce::Image decodePng (const void* data, size_t numBytes, juce::String& error)
{
    Decoding decoding;
    decoding.source = { static_cast<const uint8_t*> (data), numBytes, 0 };

    // The length is tested first because the signature check reads 8 bytes.
    if (numBytes < 8 || png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) != 0)
    {
        error = "not a PNG signature";
        return {};
    }

    // libpng keeps the address of the Decoding for its error handler, so that object must outlive
    // the png structure.
    auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, &decoding, onError, onWarning);
    auto* info = png != nullptr ? png_create_info_struct (png) : nullptr;
    if (info == nullptr)
    {
        // Reached with png null or with only the info structure missing; the destroy call copes
        // with both.
        png_destroy_read_struct (&png, nullptr, nullptr);
        error = "out of memory";
        return {};
    }

    juce::Image image;
    bool decoded = false;
    // Creating the image or the row table can run out of memory. Catching that here lets control
    // reach the destroy call below, which frees libpng's structures on success and failure alike.
    try
    {
        if (readHeader (png, info, decoding))
        {
            // Not cleared: every pixel is written by the decoder.
            image = juce::Image (decoding.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, int (decoding.width),
                                 int (decoding.height), false);
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            decoding.rows.resize (decoding.height);
            // Each row gets its own pointer, so lines of the image may be padded beyond the pixel
            // bytes. The pointers are used while the BitmapData is still alive.
            for (int y = 0; y < int (decoding.height); ++y)
                decoding.rows[size_t (y)] = pixels.getLinePointer (y);
            decoded = readRows (png, decoding);

            // PNG stores colours independent of alpha, while JUCE's ARGB pixels hold them
            // multiplied by it: red 200 at alpha 128 becomes 100.
            if (decoded && decoding.hasAlpha)
                for (int y = 0; y < pixels.height; ++y)
                {
                    auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
                    for (int x = 0; x < pixels.width; ++x)
                        pixel[x].premultiply();
                }
        }
    }
    catch (const std::bad_alloc&)
    {
        std::snprintf (decoding.message, sizeof (decoding.message), "out of memory");
        decoded = false;
    }
    png_destroy_read_struct (&png, &info, nullptr);

    if (! decoded)
    {
        error = decoding.message;
        return {};
    }

    image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());
    return image;
}

namespace
{
    /** The header alone, through the same checks and conversions `decodePng` applies. */
    bool readPngInfo (const void* data, size_t numBytes, int& width, int& height, bool& hasAlpha, juce::String& error)
    {
        Decoding decoding;
        decoding.source = { static_cast<const uint8_t*> (data), numBytes, 0 };

        if (numBytes < 8 || png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) != 0)
        {
            error = "not a PNG signature";
            return false;
        }

        auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, &decoding, onError, onWarning);
        auto* info = png != nullptr ? png_create_info_struct (png) : nullptr;
        if (info == nullptr)
        {
            png_destroy_read_struct (&png, nullptr, nullptr);
            error = "out of memory";
            return false;
        }

        // The structures are freed before the result is looked at, so both outcomes release them;
        // the error text lives in the Decoding and survives.
        const auto read = readHeader (png, info, decoding);
        png_destroy_read_struct (&png, &info, nullptr);
        if (! read)
        {
            error = decoding.message;
            return false;
        }

        width = int (decoding.width);
        height = int (decoding.height);
        hasAlpha = decoding.hasAlpha;
        return true;
    }

    // Pixel data that knows its size and format from the header and decodes on first access.
    // Drawing, cloning and bitmap access go through used(), which also reports the first use, and
    // used() relies on decoded() for the pixels. The real image is held inside, and the calls are
    // forwarded to it.
    class OnDemandPixelData final : public juce::ImagePixelData
    {
    public:
        OnDemandPixelData (juce::Image::PixelFormat format, int w, int h, juce::MemoryBlock bytesToDecode, juce::String nameToUse,
                           UseListener listener)
            : juce::ImagePixelData (format, w, h),
              bytes (std::move (bytesToDecode)),
              name (std::move (nameToUse)),
              onFirstUse (std::move (listener))
        {
            // The same property decodePng sets, available here before any pixel is decoded.
            userData.set ("originalImageHadAlpha", format == juce::Image::ARGB);
        }

        std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
        {
            return used().getPixelData()->createLowLevelContext();
        }

        // The copy is made from the decoded image, so it holds real pixels and does not call
        // onFirstUse itself.
        Ptr clone() override { return used().getPixelData()->clone(); }

        std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

        void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                                   juce::Image::BitmapData::ReadWriteMode mode) override
        {
            used().getPixelData()->initialiseBitmapData (bitmap, x, y, mode);
        }

        // Bypasses used(), so decoding ahead of time does not count as a use and the listener
        // still fires at the first real access.
        void decodeNow() { decoded(); }

    private:
        const juce::Image& used()
        {
            const auto& image = decoded();
            // The exchange lets exactly one thread see false, so the listener runs once even when
            // several threads arrive together. It runs after decoded() has released the lock.
            if (! wasUsed.exchange (true) && onFirstUse)
                onFirstUse (name);
            return image;
        }

        const juce::Image& decoded()
        {
            // Once decoded the image never changes again, so only the decoding itself is guarded: a thread
            // that needs the pixels while another decodes them waits for that decode.
            if (isDecoded.load (std::memory_order_acquire))
                return image;

            const std::lock_guard<std::mutex> lock (decoding);
            // Checked again under the lock: a thread that waited for another's decode finds the
            // image set and skips the work.
            if (image.isNull())
            {
                juce::String error;
                image = decodePng (bytes.getData(), bytes.getSize(), error);
                if (image.isNull())
                    std::cerr << "Ignoring the damaged image " << name << ": " << error << std::endl;

                // Whatever came out must have the size and format announced, which callers laid out with.
                if (image.isNull() || image.getWidth() != width || image.getHeight() != height)
                    image = juce::Image (pixelFormat, width, height, true, juce::SoftwareImageType());
                else if (image.getFormat() != pixelFormat)
                    image = image.convertedToFormat (pixelFormat);

                // The encoded bytes are no longer needed, as the image is now non-null whatever
                // happened. A damaged one has become a cleared image of the announced size, so the
                // decode is not retried.
                bytes.reset();
                // Stored last, with release order, so a thread that reads true in the unlocked
                // check above also sees the finished image.
                isDecoded.store (true, std::memory_order_release);
            }
            return image;
        }

        juce::MemoryBlock bytes;
        juce::String name;
        UseListener onFirstUse;
        juce::Image image;
        std::mutex decoding;
        // A separate flag is needed because the image member itself must not be read outside the
        // lock while another thread may be assigning it.
        std::atomic<bool> isDecoded { false };
        std::atomic<bool> wasUsed { false };
    };
} // namespace

juce::Image decodeImageOnDemand (juce::MemoryBlock bytes, const juce::String& name, UseListener onFirstUse)
{
    // Other formats are decoded immediately, and onFirstUse is not called for them.
    if (! looksLikePng (bytes.getData(), bytes.getSize()))
        return decodeImage (bytes.getData(), bytes.getSize(), name);

    int width = 0, height = 0;
    bool hasAlpha = false;
    juce::String error;
    // A broken header is found here and gives a null image. Damage further into the data shows
    // only when the pixels are decoded, and then yields a cleared image instead.
    if (! readPngInfo (bytes.getData(), bytes.getSize(), width, height, hasAlpha, error) || width <= 0 || height <= 0)
    {
        std::cerr << "Ignoring the damaged image " << name << ": " << (error.isNotEmpty() ? error : "empty image") << std::endl;
        return {};
    }

    return juce::Image (juce::ImagePixelData::Ptr (new OnDemandPixelData (
        hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, std::move (bytes), name, std::move (onFirstUse))));
}

void decodeNow (const juce::Image& image)
{
    // The cast gives null for images of another kind, which are left alone.
    if (auto* onDemand = dynamic_cast<OnDemandPixelData*> (image.getPixelData()))
        onDemand->decodeNow();
}

// Returns a null image on failure; the name serves only the message for damaged PNG data.
juce::Image decodeImage (const void* data, size_t numBytes, const juce::String& name)
{
    if (! looksLikePng (data, numBytes))
        return juce::ImageFileFormat::loadFrom (data, numBytes);

    juce::String error;
    auto image = decodePng (data, numBytes, error);
    if (image.isNull())
        std::cerr << "Ignoring the damaged image " << name << ": " << error << std::endl;
    return image;
}
} // namespace kelvra::kvl
