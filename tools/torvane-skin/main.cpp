// torvane-skin: draws every image of the instrument's skin and packs them, with the keyboard layout and the
// layer symbols, into the image archive.
//   torvane-skin ARCHIVE [--png-dir FOLDER]
//   torvane-skin --logos FOLDER      (the maker's logos that the editor compiles in, as PNG files)

#include "Backgrounds.h"
#include "Logos.h"
#include "SkinPainter.h"

#include <KV_Shared_Lib/CPT/kvlCPTWriter.h>
#include <constants/KeyboardLayout.h>
#include <constants/SkinCatalogue.h>

#include <iostream>

namespace
{
// Encodes in memory, so the same bytes can go into the archive and into a folder on disk.
juce::MemoryBlock toPng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// Returns the exit code, so callers can report and leave in one statement.
int fail (const juce::String& message)
{
    std::cerr << "torvane-skin: " << message << std::endl;
    return 1;
}

// Stops at the first folder or file that cannot be written; logos written before that stay on
// disk.
int writeLogos (const juce::File& folder)
{
    if (! folder.createDirectory())
        return fail ("cannot create " + folder.getFullPathName());

    for (const auto& logo : torvane::skin::getLogos())
    {
        const auto data = toPng (torvane::skin::paintLogo (logo));
        const auto file = folder.getChildFile (logo.fileName);
        if (! file.replaceWithData (data.getData(), data.getSize()))
            return fail ("cannot write " + file.getFullPathName());
    }

    std::cout << "wrote " << torvane::skin::getLogos().size() << " logos into " << folder.getFullPathName() << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // The count includes the program name, so the flag and its folder make three.
    if (argc == 3 && juce::String (argv[1]) == "--logos")
        return writeLogos (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[2])));

    // Only a lone archive path (2) or a path with flag and folder (4) gets past here, which makes
    // argv[3] valid below whenever the count is 4.
    if (argc != 2 && ! (argc == 4 && juce::String (argv[2]) == "--png-dir"))
        return fail ("usage: torvane-skin ARCHIVE [--png-dir FOLDER] | torvane-skin --logos FOLDER");

    // Relative paths resolve against the working directory; getChildFile takes an absolute path as
    // it is.
    const auto archive = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    // An empty File stands for no folder given, and the add lambda tests for it.
    const auto pngFolder =
        argc == 4 ? juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[3])) : juce::File();

    kelvra::kvl::CPTWriter writer;
    writer.setInformation ("Torvane skin");

    // Every archive entry passes through here, so the folder, when given, mirrors the archive's
    // paths, the XML and SVG texts included. The disk copy has to come first, because the data is
    // moved into the writer afterwards.
    const auto add = [&] (const juce::String& path, juce::MemoryBlock data)
    {
        if (pngFolder != juce::File())
        {
            const auto file = pngFolder.getChildFile (path);
            file.getParentDirectory().createDirectory();
            file.replaceWithData (data.getData(), data.getSize());
        }
        return writer.addFile (path, std::move (data));
    };

    for (const auto& image : torvane::constants::skin::getImages())
    {
        // The path prefix alone picks the painter, so a new background must be catalogued under
        // "backgrounds/".
        const auto picture =
            image.path.startsWith ("backgrounds/") ? torvane::skin::paintBackground (image) : torvane::skin::paintImage (image);
        if (auto result = add (image.path, toPng (picture)); result.failed())
            return fail (result.getErrorMessage());
    }

    namespace keyboard = torvane::constants::keyboard;
    // Both end notes are included, and the number of pictures is asked for each note because it
    // can differ between keys.
    for (int note = keyboard::firstNote; note <= keyboard::lastNote; ++note)
        for (int asset = 0; asset < keyboard::getNumAssets (note); ++asset)
            if (auto result = add (keyboard::getAssetPath (note, asset), toPng (torvane::skin::paintKeyboardKey (note, asset)));
                result.failed())
                return fail (result.getErrorMessage());

    const auto addText = [&] (const char* path, const juce::String& text)
    {
        // sizeInBytes counts the terminating zero, so one byte is dropped: "abc" measures 4 and is
        // stored as 3.
        const auto utf8 = text.toUTF8();
        return add (path, juce::MemoryBlock (utf8.getAddress(), utf8.sizeInBytes() - 1));
    };

    // The list is built before the loop starts, so all three texts are added before the first
    // result is looked at.
    for (auto result : { addText (torvane::constants::skin::keyboardConfigPath, keyboard::createConfigXml()),
                         addText (torvane::constants::skin::layerASymbolPath, torvane::skin::makeLayerSymbolSvg (false)),
                         addText (torvane::constants::skin::layerBSymbolPath, torvane::skin::makeLayerSymbolSvg (true)) })
        if (result.failed())
            return fail (result.getErrorMessage());

    if (! archive.getParentDirectory().createDirectory())
        return fail ("cannot create " + archive.getParentDirectory().getFullPathName());
    // The archive's path reaches the writer only here, so a failure while painting or adding
    // returns before that file is touched.
    if (auto result = writer.write (archive); result.failed())
        return fail (result.getErrorMessage());

    std::cout << "wrote " << writer.getNumFiles() << " files into " << archive.getFullPathName() << std::endl;
    return 0;
}
