#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace kelvra::bounded
{
/** Every stored format the instrument reads. Each has its own size cap, and the per-user state files keep a
    damaged copy beside them ("NAME.damaged") before defaults replace it. */
enum class FileKind
{
    patch,
    hostState,
    settings,
    properties,
    library,
    collection,
    controllerLayout,
    anyValueTree,
};

struct Limits
{
    /** Bytes on disk (or in the host's block). */
    juce::int64 fileBytes;
    /** Bytes of a compressed tree once inflated. */
    std::size_t contentBytes;
    /** Nodes of a value tree, or elements and text sections of an XML document, so a stream of tiny nodes
        cannot grow the heap a hundredfold. */
    std::size_t treeNodes;
    bool keepDamaged;
    /** Properties (attributes) of all nodes together: each costs the framework an interned name and a
        value, a microsecond or so. */
    std::size_t properties;
    /** Property (attribute) names of one node; one name twice in a node is refused as well. */
    std::size_t namesPerNode;
    /** Distinct names of a file, types (tags) and properties together. Each new one enters the framework's
        shared string pool by an insertion into one sorted array, so their cost grows with their square. */
    std::size_t distinctNames;
    /** Name comparisons of a file: the framework finds a node's property by walking its list, so a node of
        n properties costs n (n - 1) / 2 of them to build or copy; summed over the file's nodes. */
    std::size_t nameComparisons;
};

Limits limitsOf (FileKind kind) noexcept;

/** Elements (or value-tree levels) nested deeper than this are refused: JUCE's readers recurse per level. */
static constexpr int maximumDepth = 64;

enum class ReadStatus
{
    ok,
    /** Nothing at the path. */
    missing,
    /** A folder, pipe, device or socket: never opened for reading. */
    notRegularFile,
    tooLarge,
    /** Unreadable, or not a valid document of its kind. */
    damaged,
};

/** The whole content of a regular file of at most `maximumBytes`. A pipe or device is refused before it is
    opened, so the read can neither block nor run on without end. */
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maximumBytes, ReadStatus& status);

/** True when the text is strict UTF-8 without NUL bytes. */
bool isValidUtf8 (const char* data, std::size_t size) noexcept;

/** True when JUCE's XML parser may be given the text: valid UTF-8, one root element nested at most
    `maximumDepth` deep, no DOCTYPE or other declarations, no processing instruction but in the prolog, only
    the predefined or numeric character references, and within the kind's caps on nodes and names (no
    attribute twice in an element). Checked before JUCE sees a name, as JUCE interns every one. */
bool isSafeXml (const char* data, std::size_t size, FileKind kind = FileKind::patch);

/** The document element of the text, or null when `isSafeXml` refuses it or it does not parse. */
std::unique_ptr<juce::XmlElement> parseXml (const char* data, std::size_t size, FileKind kind = FileKind::patch);
std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, FileKind kind = FileKind::patch);

/** The XML of a host-state block as `juce::AudioProcessor::copyXmlToBinary` writes it ("VC2!", a 32-bit
    length, the text, a zero byte); null for anything else or text `parseXml` refuses. */
std::unique_ptr<juce::XmlElement> parseXmlBlock (const void* data, std::size_t size);

/** The XML document of a file of the given kind, or null (with the reason in `status`). */
std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file, FileKind kind, ReadStatus& status);
std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file, FileKind kind);

/** As `readXmlFile`, without the empty elements (`<tag .../>`) named `emptyTag`, wherever they stand outside
    comments and character data. The whole text is checked as `parseXml` checks it; only the rest is parsed,
    which is far cheaper where those elements are most of a document and the reader does not need them. */
std::unique_ptr<juce::XmlElement> readXmlFileWithout (const juce::File& file, FileKind kind, const char* emptyTag);

/** The text without the empty elements named `tag`; for text that `isSafeXml` accepted. */
std::string removeEmptyElements (const char* data, std::size_t size, const char* tag);

/** JUCE's binary value-tree form (`ValueTree::writeToStream`) read with every count checked against the
    bytes left, at most `maximumDepth` levels, and within the kind's caps on nodes and names (no property
    twice in a node), checked before a name is interned. An invalid tree when anything does not fit; an
    invalid tree also for the form of an invalid tree (an empty type). `damaged` tells them apart. */
juce::ValueTree parseValueTree (const void* data, std::size_t size, const Limits& limits, bool& damaged);
/** As above with the name caps of any value tree and at most `maximumNodes` nodes. */
juce::ValueTree parseValueTree (const void* data, std::size_t size, std::size_t maximumNodes, bool& damaged);

/** Inflates a zlib stream of at most `maximumBytes` inflated bytes; nothing when it is longer or broken. */
std::optional<juce::MemoryBlock> inflate (const void* data, std::size_t size, std::size_t maximumBytes);

/** The tree of a compressed value-tree file of the given kind (zlib stream of the binary form). */
juce::ValueTree readValueTreeFile (const juce::File& file, FileKind kind, ReadStatus& status);

/** Renames a damaged per-user file (or a pipe or device in its place) to "NAME.damaged", replacing an older
    one, so the user can still recover it once defaults have replaced it. */
bool keepDamagedFile (const juce::File& file);

/** Applies the kind's policy to a failed read: keeps the damaged file aside where the kind says so. */
void handleFailedRead (const juce::File& file, FileKind kind, ReadStatus status);
} // namespace kelvra::bounded
