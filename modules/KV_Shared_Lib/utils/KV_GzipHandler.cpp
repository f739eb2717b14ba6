/*
 * Compresses a value tree on its way into the atomic file writer, and leaves reading to the
 * bounded reader. The reading calls funnel into one: the XML form uses the overload without a
 * status, which uses the one with it, so a failed read is handled in a single place.
 */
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
                                            // In JUCE, flushing this stream also finishes the zlib
                                            // data, so nothing may be written to it afterwards.
                                            zipStream.flush();
                                            return true;
                                        });
}

juce::ValueTree KV_GzipHandler::getValueTreeFromFile (const juce::File& file, FileKind kind)
{
    kelvra::bounded::ReadStatus status;
    return getValueTreeFromFile (file, kind, status);
}

juce::ValueTree KV_GzipHandler::getValueTreeFromFile (const juce::File& file, FileKind kind, kelvra::bounded::ReadStatus& status)
{
    auto tree = kelvra::bounded::readValueTreeFile (file, kind, status);
    // Runs after every read, a good one included; the status tells it what happened.
    kelvra::bounded::handleFailedRead (file, kind, status);
    return tree;
}

std::unique_ptr<juce::XmlElement> KV_GzipHandler::getXmlFromFile (const juce::File& file, FileKind kind)
{
    const auto tree = getValueTreeFromFile (file, kind);
    return tree.isValid() ? tree.createXml() : nullptr;
}
