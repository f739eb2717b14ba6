// libFuzzer harness of the image archive ("data.cpt5"): the input is the archive, opened as the editor
// opens it, every folder listed, every entry read through its stream and decoded as an image, and a few
// copied to the entry cache as the editor's file-based readers do.
#include "FuzzScaling.h"

#include <KV_Shared_Lib/CPT/kvlCPTFile.h>
#include <KV_Shared_Lib/CPT/kvlException.h>
#include <KV_Shared_Lib/CPT/kvlImageDecoder.h>
#include <KV_Shared_Lib/CPT/kvlInput.h>

#include <memory>
#include <vector>

#include <unistd.h>

namespace
{
// The shipped archive is a few megabytes; an entry is read whole, as the image handler does.
constexpr std::size_t maximumArchiveBytes = 64 << 20;
constexpr int copiedEntries = 4;
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    static const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("torvane-fuzz-cpt-" + juce::String (::getpid()));
    const auto archive = folder.getChildFile ("data.cpt5");
    const auto cache = folder.getChildFile ("cache");
    folder.createDirectory();

    const auto input = torvane::fuzz::expand (data, size, maximumArchiveBytes);
    archive.replaceWithData (input.data(), input.size());

    try
    {
        kelvra::kvl::CPTFile images (archive.getFullPathName(), cache);
        int copies = 0;
        for (const auto& entry : images.getEntries())
        {
            if (entry.isFolder)
            {
                std::vector<juce::String> children;
                images.GetPathChildren (entry.name, children);
                continue;
            }

            std::unique_ptr<kelvra::kvl::Input> stream (images.CreateInputStreamForPath (entry.name));
            if (stream == nullptr)
                continue;
            juce::MemoryBlock bytes (stream->GetSize());
            stream->Read (static_cast<juce::uint8*> (bytes.getData()), static_cast<juce::uint32> (bytes.getSize()));
            kelvra::kvl::decodeImage (bytes.getData(), bytes.getSize(), entry.name);

            if (copies++ < copiedEntries && kelvra::kvl::CPTFile::isSafeEntryName (entry.name))
                images.GetJuceFileForPath (entry.name);
        }
    }
    catch (const kelvra::kvl::Exception&)
    {
    }

    folder.deleteRecursively();
    return 0;
}
