#include "KV_GzipHandler.h"

#include "KV_AtomicFileWrite.h"

namespace
{
constexpr int defaultCompressionLevel = -1;
constexpr int zlibWindowBits = 0; // JUCE's zlib format: 15-bit window, no gzip header
} // namespace

bool KV_GzipHandler::writeValueTreeToFile (const juce::ValueTree& tree, const juce::File& file)
{
    return kelvra::writeFileAtomically (file,
                                        [&tree] (juce::OutputStream& stream)
                                        {
                                            juce::GZIPCompressorOutputStream zipStream (stream, defaultCompressionLevel,
                                                                                        zlibWindowBits);
                                            tree.writeToStream (zipStream);
                                            zipStream.flush();
                                            return true;
                                        });
}

juce::ValueTree KV_GzipHandler::getValueTreeFromFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    juce::FileInputStream fileStream (file);
    if (! fileStream.openedOk())
        return {};

    juce::GZIPDecompressorInputStream zipStream (&fileStream, false, juce::GZIPDecompressorInputStream::zlibFormat);
    const auto tree = juce::ValueTree::readFromStream (zipStream);
    return tree.isValid() ? tree.createCopy() : juce::ValueTree();
}

std::unique_ptr<juce::XmlElement> KV_GzipHandler::getXmlFromFile (const juce::File& file)
{
    const auto tree = getValueTreeFromFile (file);
    return tree.isValid() ? tree.createXml() : nullptr;
}
