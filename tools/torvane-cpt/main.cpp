// torvane-cpt: packs a folder into a CPT image archive, lists one, or extracts one.
// One-line results; a one-line message and a non-zero exit on bad input.

#include "ContactSheet.h"

#include <KV_Shared_Lib/CPT/kvlCPTFile.h>
#include <KV_Shared_Lib/CPT/kvlCPTFileInput.h>
#include <KV_Shared_Lib/CPT/kvlCPTWriter.h>
#include <KV_Shared_Lib/CPT/kvlException.h>

#include <iostream>
#include <memory>

namespace
{
constexpr int exitFailure = 1;
// For a command line that cannot be understood, as opposed to a command that was understood but
// failed.
constexpr int exitUsage = 2;

constexpr const char* usage = "usage: torvane-cpt pack FOLDER ARCHIVE [--encipher SEED] [--info TEXT]"
                              " | list ARCHIVE | extract ARCHIVE FOLDER | contact-sheet ARCHIVE OUT.png";

// Hands the code back so that a caller can report and leave in one return statement.
int failWith (const juce::String& message, int code = exitFailure)
{
    std::cerr << "torvane-cpt: " << message << std::endl;
    return code;
}

// getChildFile returns an absolute argument unchanged, so both relative and absolute paths work.
juce::File fileFromArgument (const juce::String& argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
}

/** Reads an archive or says why not; the CPT exception's text becomes the message. */
std::unique_ptr<kelvra::kvl::CPTFile> openArchive (const juce::String& argument, juce::String& error)
{
    // Each path that returns null fills in error first, so callers can print it without a further
    // check.
    const auto file = fileFromArgument (argument);
    if (! file.existsAsFile())
    {
        error = "no archive at " + file.getFullPathName();
        return nullptr;
    }

    try
    {
        return std::make_unique<kelvra::kvl::CPTFile> (file.getFullPathName());
    }
    catch (const kelvra::kvl::Exception& e)
    {
        error = file.getFullPathName() + ": " + e.message;
        return nullptr;
    }
}

int pack (const juce::StringArray& args)
{
    // args[0] is the command itself, so the folder and the archive are args[1] and args[2] and
    // options begin at 3.
    if (args.size() < 3)
        return failWith (usage, exitUsage);

    kelvra::kvl::CPTWriter writer;
    for (int i = 3; i < args.size(); ++i)
    {
        // A seed that is missing or has a non-digit falls through to the unknown option message.
        // The cast keeps the low 32 bits, so 4294967297 becomes 1.
        if (args[i] == "--encipher" && i + 1 < args.size() && args[i + 1].containsOnly ("0123456789"))
            writer.setEncipherment (uint32_t (args[++i].getLargeIntValue()));
        else if (args[i] == "--info" && i + 1 < args.size())
            writer.setInformation (args[++i]);
        else
            return failWith ("unknown option " + args[i], exitUsage);
    }

    const auto folder = fileFromArgument (args[1]);
    const auto archive = fileFromArgument (args[2]);
    // Options are parsed before this, so a bad one stops the command before the folder is read or
    // the archive written.
    if (auto result = writer.addFolderContents (folder); result.failed())
        return failWith (result.getErrorMessage());
    if (auto result = writer.write (archive); result.failed())
        return failWith (result.getErrorMessage());

    // Entries count folders too: 12 entries with 9 files print 3 folders.
    std::cout << "packed " << writer.getNumFiles() << " files, " << writer.getNumEntries() - writer.getNumFiles()
              << " folders into " << archive.getFullPathName() << std::endl;
    return 0;
}

int list (const juce::StringArray& args)
{
    if (args.size() != 2)
        return failWith (usage, exitUsage);

    juce::String error;
    const auto archive = openArchive (args[1], error);
    if (archive == nullptr)
        return failWith (error);

    for (const auto& entry : archive->getEntries())
        std::cout << (entry.isFolder ? "folder " : "file   ") << entry.name
                  << (entry.isFolder ? juce::String() : " " + juce::String (entry.dataSize)) << "\n";
    std::cout << archive->getEntries().size() << " entries" << std::endl;
    return 0;
}

// Writes the entries in archive order and stops at the first failure; what was written before it
// stays on disk.
int extract (const juce::StringArray& args)
{
    if (args.size() != 3)
        return failWith (usage, exitUsage);

    juce::String error;
    const auto archive = openArchive (args[1], error);
    if (archive == nullptr)
        return failWith (error);

    const auto destination = fileFromArgument (args[2]);
    int numFiles = 0;

    try
    {
        for (const auto& entry : archive->getEntries())
        {
            // Checked before the name becomes a path, because getChildFile follows .. and accepts
            // absolute paths, which could lead outside the destination.
            if (! kelvra::kvl::CPTFile::isSafeEntryName (entry.name))
                return failWith ("unsafe entry name: " + entry.name);

            const auto target = destination.getChildFile (entry.name);
            if (entry.isFolder)
            {
                if (! target.createDirectory())
                    return failWith ("cannot create " + target.getFullPathName());
                continue;
            }

            std::unique_ptr<kelvra::kvl::Input> input (archive->CreateInputStreamForPath (entry.name));
            // The extra byte keeps the allocation above zero for an empty entry.
            juce::HeapBlock<uint8_t> data (entry.dataSize + 1);
            // The steps run left to right and stop at the first that fails: read the whole entry,
            // make the parent folder, since the archive need not list it first, then write. An
            // empty entry is created by hand because replaceWithData with zero bytes deletes the
            // file instead.
            if (input->Read (data.get(), entry.dataSize) != entry.dataSize || ! target.getParentDirectory().createDirectory()
                || ! (entry.dataSize == 0 ? target.deleteFile() && target.create().wasOk()
                                          : target.replaceWithData (data.get(), entry.dataSize)))
                return failWith ("cannot extract " + entry.name);
            ++numFiles;
        }
    }
    catch (const kelvra::kvl::Exception& e)
    {
        return failWith (e.message);
    }

    std::cout << "extracted " << numFiles << " files into " << destination.getFullPathName() << std::endl;
    return 0;
}
int contactSheet (const juce::StringArray& args)
{
    if (args.size() != 3)
        return failWith (usage, exitUsage);

    juce::String error;
    const auto archive = openArchive (args[1], error);
    if (archive == nullptr)
        return failWith (error);

    const auto output = fileFromArgument (args[2]);
    try
    {
        const auto sheet = torvane::tools::makeContactSheet (*archive);
        juce::MemoryOutputStream png;
        // The PNG is encoded in memory first, so a failed encoding leaves an existing output file
        // untouched.
        if (! juce::PNGImageFormat().writeImageToStream (sheet, png)
            || ! output.replaceWithData (png.getData(), png.getDataSize()))
            return failWith ("cannot write " + output.getFullPathName());

        std::cout << "drew " << sheet.getWidth() << " x " << sheet.getHeight() << " contact sheet into "
                  << output.getFullPathName() << std::endl;
    }
    catch (const kelvra::kvl::Exception& e)
    {
        // Archive errors can still arise after opening, since images are read through the archive
        // while the sheet is being drawn.
        return failWith (e.message);
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    // Starts at 1 to leave out the program name, which the commands' argument counts do not
    // include.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.isEmpty())
        return failWith (usage, exitUsage);

    const auto command = args[0];
    if (command == "pack")
        return pack (args);
    if (command == "list")
        return list (args);
    if (command == "extract")
        return extract (args);
    if (command == "contact-sheet")
        return contactSheet (args);

    return failWith ("unknown command " + command + "; " + usage, exitUsage);
}
