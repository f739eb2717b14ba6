/*
 * Reads XML and binary value trees from files or memory under size, depth, node and name limits
 * chosen by the kind of file. For XML, isSafeXml scans the bytes without building anything and
 * only then does JUCE's parser run; for trees, the bytes of a file are inflated under a second cap
 * and TreeReader builds the result while it checks. NameCounter serves both routes. ReadStatus
 * carries the reason for a failure, from which handleFailedRead decides whether the file is moved
 * aside. Nothing is kept between calls.
 */
#include "KV_BoundedRead.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace kelvra::bounded
{
namespace
{
    constexpr juce::int64 kilobyte = 1024;
    constexpr juce::int64 megabyte = 1024 * kilobyte;

    // Far above anything the instrument writes (a patch is about 120 KB in 2,500 elements of 30 names, a
    // library entry under 1 KB in 30 names), far below what would hurt the machine. A node may hold a few
    // thousand names; a file a few of those nodes, or a great many small ones.
    constexpr std::size_t namesPerNode = 4096;
    constexpr std::size_t distinctNames = 16384;
    // A node of n properties costs n * (n - 1) / 2 comparisons, so a full one of 4096 costs
    // 8386560: three such nodes fit into this cap and a fourth does not, while the larger cap
    // holds thirty.
    constexpr std::size_t fewComparisons = 32'000'000;
    constexpr std::size_t manyComparisons = 256'000'000;

    // The true or false in each row is keepDamaged, which lets handleFailedRead move an unusable
    // file aside. A row whose second value is 0 has no allowance for inflated content, so
    // readValueTreeFile cannot succeed for that kind.
    constexpr Limits patchLimits { 16 * megabyte, 64 * megabyte, 250'000,       false,
                                   250'000,       namesPerNode,  distinctNames, fewComparisons };
    constexpr Limits hostStateLimits { 16 * megabyte, 0, 250'000, false, 250'000, namesPerNode, distinctNames, fewComparisons };
    constexpr Limits settingsLimits { 16 * megabyte, 0, 250'000, true, 250'000, namesPerNode, distinctNames, fewComparisons };
    constexpr Limits propertiesLimits { 4 * megabyte, 32 * megabyte, 200'000,       true,
                                        500'000,      namesPerNode,  distinctNames, fewComparisons };
    constexpr Limits libraryLimits { 64 * megabyte, 256 * megabyte, 2'000'000,     true,
                                     64'000'000,    namesPerNode,   distinctNames, manyComparisons };
    constexpr Limits collectionLimits { 256 * megabyte, 512 * megabyte, 8'000'000,     false,
                                        64'000'000,     namesPerNode,   distinctNames, manyComparisons };
    constexpr Limits controllerLayoutLimits { 4 * megabyte, 32 * megabyte, 200'000,       false,
                                              500'000,      namesPerNode,  distinctNames, fewComparisons };
    constexpr Limits anyTreeLimits { 256 * megabyte, 512 * megabyte, 8'000'000,     false,
                                     64'000'000,     namesPerNode,   distinctNames, manyComparisons };

    const char* const damagedSuffix = ".damaged";

    bool isXmlSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    // A text that would run past the end is a mismatch, so callers may test close to the end
    // without a check of their own.
    bool startsWith (const char* data, std::size_t size, std::size_t position, const char* text) noexcept
    {
        const auto length = std::strlen (text);
        return position + length <= size && std::memcmp (data + position, text, length) == 0;
    }

    /** The position after the next `terminator` from `position`, or `size + 1` when there is none. */
    std::size_t skipPast (const char* data, std::size_t size, std::size_t position, const char* terminator) noexcept
    {
        const auto length = std::strlen (terminator);
        for (auto i = position; i + length <= size; ++i)
            if (std::memcmp (data + i, terminator, length) == 0)
                return i + length;
        // Callers test for a result above size, because a terminator that ends the data gives
        // exactly size and is a success.
        return size + 1;
    }

    // Holds for the Unicode code points except zero and the surrogates. JUCE strings are
    // zero-terminated, so a zero would end the text early.
    bool isReferenceableCharacter (juce::int64 value) noexcept
    {
        return value > 0 && value <= 0x10ffff && ! (value >= 0xd800 && value <= 0xdfff);
    }

    /** Checks one reference starting at '&'; moves `position` past its ';'. */
    bool skipReference (const char* data, std::size_t size, std::size_t& position) noexcept
    {
        const auto end = skipPast (data, size, position, ";");
        if (end > size)
            return false;

        // The end lies after the ';' and the position is still at the '&', so both are taken off:
        // a five-byte reference at 0 has its end at 5 and a name of 3 bytes. When the ';' found
        // belongs to something further on, the name takes in the text between and fails the tests
        // below.
        const std::string name (data + position + 1, end - position - 2);
        position = end;

        for (const auto* predefined : { "lt", "gt", "amp", "quot", "apos" })
            if (name == predefined)
                return true;

        // Ten characters with the '#' leave at most nine decimal or eight hex digits, so the value
        // stays far inside 64 bits.
        if (name.size() < 2 || name[0] != '#' || name.size() > 10)
            return false;

        // Only a lowercase 'x' marks hex, as in XML; an uppercase one is left among the digits and
        // fails there.
        const bool hex = name[1] == 'x';
        const auto digits = name.substr (hex ? 2 : 1);
        if (digits.empty())
            return false;

        juce::int64 value = 0;
        for (auto c : digits)
        {
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return false;
            // The hex digits 41 give 4 * 16 + 1 = 65, the letter A.
            value = value * (hex ? 16 : 10) + digit;
        }
        return isReferenceableCharacter (value);
    }

    /** A byte a tag's or attribute's name may hold: neither a blank, nor markup, nor the zero byte. A table,
        as a rescan asks it of every byte of every tag of every patch. */
    constexpr auto nameBytes = []
    {
        // Entry 0 stays false from the initialisation. Bytes from 128 up stay true, so a name in
        // multi-byte UTF-8 is one unbroken run.
        std::array<bool, 256> table {};
        for (int c = 1; c < 256; ++c)
            table[static_cast<std::size_t> (c)] = true;
        for (const auto c : { ' ', '\t', '\r', '\n', '<', '>', '/', '=', '"', '\'', '&', '?', '!' })
            table[static_cast<unsigned char> (c)] = false;
        return table;
    }();

    bool isNameByte (char c) noexcept
    {
        return nameBytes[static_cast<unsigned char> (c)];
    }

    /** Keeps a file's names within its kind's caps, before any is interned: the framework keeps every name
        in one shared pool (an insertion into a sorted array each) and finds a property by walking its node.
        Linear in the names' bytes. */
    class NameCounter
    {
    public:
        explicit NameCounter (const Limits& limitsToUse) : limits (limitsToUse) {}

        /** A node (element) of the given type (tag) begins; false when the type is one name too many. */
        bool startNode (std::string_view type)
        {
            // Numbering starts at 1 because a fresh entry's 0 means that no node has held the name
            // as a property. All properties of a node must be added before the next node starts,
            // since this also restarts the count per node.
            ++node;
            propertiesOfNode = 0;
            return remember (type, false);
        }

        /** A property (attribute) of the current node; false when a cap is passed or the node has it already. */
        bool addProperty (std::string_view name)
        {
            if (propertiesOfNode >= limits.namesPerNode || ++properties > limits.properties)
                return false;
            // Adding a property walks the ones already there, so five properties cost 0 + 1 + 2 +
            // 3 + 4 = 10.
            comparisons += propertiesOfNode;
            if (comparisons > limits.nameComparisons)
                return false;
            ++propertiesOfNode;
            return remember (name, true);
        }

    private:
        bool remember (std::string_view name, bool property)
        {
            // An existing entry is left as it is, so only a name new to the data can grow the map
            // and meet the cap. Types and property names share the map.
            const auto [entry, added] = lastNodeOf.try_emplace (name, 0);
            if (added && lastNodeOf.size() > limits.distinctNames)
                return false;
            // A type may repeat freely and leaves the entry's number alone, so a node may also
            // have a property named like its own type.
            if (! property)
                return true;
            // The name was last a property of this very node, so it is a duplicate; the same name
            // in another node has a different number.
            if (entry->second == node)
                return false;
            entry->second = node;
            return true;
        }

        // Held by reference, so the caller's limits must outlive the counter, just as the scanned
        // bytes must outlive the views used as keys below.
        const Limits& limits;
        /** Each name, with the last node (counted from 1) that held it as a property. */
        std::unordered_map<std::string_view, std::size_t> lastNodeOf;
        std::size_t node = 0;
        // Starts again at each node, while the two sums below run over the whole input.
        std::size_t propertiesOfNode = 0;
        std::size_t properties = 0;
        std::size_t comparisons = 0;
    };

    /** Skips a start tag's name and attributes from just after '<'; tells whether it closed itself. Every
        run of name bytes outside the values counts with `names` (when given): JUCE interns no more. */
    bool skipStartTag (const char* data, std::size_t size, std::size_t& position, bool& selfClosing, NameCounter* names)
    {
        // The name must follow the opening bracket at once; a blank or a closing bracket there is
        // refused.
        if (position >= size || ! isNameByte (data[position]))
            return false;
        const auto tagStart = position;
        while (position < size && isNameByte (data[position]))
            ++position;
        if (names != nullptr && ! names->startNode ({ data + tagStart, position - tagStart }))
            return false;

        while (position < size)
        {
            const auto c = data[position];
            // A name counts whether or not a value follows it, so the caps hold for malformed tags
            // too.
            if (isNameByte (c))
            {
                const auto nameStart = position;
                while (position < size && isNameByte (data[position]))
                    ++position;
                if (names != nullptr && ! names->addProperty ({ data + nameStart, position - nameStart }))
                    return false;
                continue;
            }
            if (c == '>')
            {
                ++position;
                selfClosing = false;
                return true;
            }
            if (c == '/')
            {
                // Outside a quoted value a slash is accepted only as the first half of the
                // self-closing end.
                if (position + 1 >= size || data[position + 1] != '>')
                    return false;
                position += 2;
                selfClosing = true;
                return true;
            }
            // A value ends at the same kind of quote that opened it, so the other kind, or a
            // closing bracket, may stand inside.
            if (c == '"' || c == '\'')
            {
                ++position;
                while (position < size && data[position] != c)
                {
                    // XML forbids this character in a value. Refusing it also stops the scan from
                    // running through later markup after an unclosed quote.
                    if (data[position] == '<')
                        return false;
                    if (data[position] == '&')
                    {
                        if (! skipReference (data, size, position))
                            return false;
                        // skipReference has already moved past the ';', so no further step is due.
                        continue;
                    }
                    ++position;
                }
                if (position >= size)
                    return false;
                ++position;
                continue;
            }
            if (c == '<' || c == '&')
                return false;
            // Blanks and '=' are passed over without a check of their order; the grammar of
            // attributes is left to JUCE's parser.
            ++position;
        }
        return false;
    }

    //==================================================================================================
    /** Reads JUCE's binary value-tree form from memory; every read checks the bytes left first. */
    class TreeReader
    {
    public:
        TreeReader (const juce::uint8* dataToRead, std::size_t sizeToRead, const Limits& limits)
            : data (dataToRead),
              size (sizeToRead),
              maximumNodes (limits.treeNodes),
              names (limits)
        {
        }

        /** The root; `damaged` is set when anything did not fit. */
        juce::ValueTree readRoot (bool& damaged)
        {
            juce::String type;
            std::string_view raw;
            if (! readString (type, raw))
            {
                damaged = true;
                return {};
            }

            // JUCE writes an invalid tree as an empty type and two zero counts.
            if (type.isEmpty())
                return {};

            if (! names.startNode (raw))
            {
                damaged = true;
                return {};
            }

            juce::ValueTree tree { juce::Identifier (type) };
            if (! readBody (tree, 1))
            {
                damaged = true;
                return {};
            }
            return tree;
        }

    private:
        // Cannot wrap, as position never passes size: each read compares its length with this
        // before it moves on.
        std::size_t left() const noexcept { return size - position; }

        // Reads a zero-terminated UTF-8 string and moves on only when it succeeds. `raw` views the
        // same bytes in the source, so a name can be counted without a copy, and it stays valid as
        // long as the source does.
        bool readString (juce::String& result, std::string_view& raw)
        {
            const auto* start = data + position;
            const auto* end = static_cast<const juce::uint8*> (std::memchr (start, 0, left()));
            if (end == nullptr)
                return false;

            const auto length = static_cast<std::size_t> (end - start);
            if (! isValidUtf8 (reinterpret_cast<const char*> (start), length))
                return false;

            raw = { reinterpret_cast<const char*> (start), length };
            result = juce::String::fromUTF8 (reinterpret_cast<const char*> (start), static_cast<int> (length));
            position += length + 1;
            return true;
        }

        // Reads a size byte, whose low seven bits tell how many bytes follow and whose top bit is
        // the sign, and then the magnitude with its lowest byte first. The bytes 02 2C 01 give
        // 0x12C = 300, 82 2C 01 give -300, and a lone 00 is zero.
        bool readCompressedInt (int& result)
        {
            if (left() < 1)
                return false;
            const auto sizeByte = data[position++];
            if (sizeByte == 0)
            {
                result = 0;
                return true;
            }

            const auto numBytes = static_cast<std::size_t> (sizeByte & 0x7f);
            if (numBytes > 4 || left() < numBytes)
                return false;

            juce::uint32 value = 0;
            for (std::size_t i = 0; i < numBytes; ++i)
                value |= static_cast<juce::uint32> (data[position + i]) << (8 * i);
            position += numBytes;

            // The magnitude must fit a positive int, so the negation below cannot overflow. The
            // lowest int, whose magnitude is one more, is refused.
            if (value > static_cast<juce::uint32> (std::numeric_limits<int>::max()))
                return false;
            result = (sizeByte & 0x80) != 0 ? -static_cast<int> (value) : static_cast<int> (value);
            return true;
        }

        /** A count that cannot be negative, each item taking at least `bytesPerItem` of what is left. */
        bool readCount (int& count, std::size_t bytesPerItem)
        {
            // Refuses a huge count before its loop starts: ten properties of at least 3 bytes need
            // 30, and with 29 left 29 / 3 = 9 is too few.
            return readCompressedInt (count) && count >= 0 && static_cast<std::size_t> (count) <= left() / bytesPerItem;
        }

        // Counts array elements as well as tree nodes, since readVar calls it for each element.
        bool takeNode() { return ++nodes <= maximumNodes; }

        // Fills a tree whose type the caller has read, first with properties and then, by
        // recursion, with children. The root has depth 1, and the depth is tested before anything
        // is read, which bounds the stack. After a failure the tree may be part filled; readRoot
        // discards it.
        bool readBody (juce::ValueTree& tree, int depth)
        {
            if (depth > maximumDepth || ! takeNode())
                return false;

            // A property is at least a one-letter name, its terminator and a value's size byte.
            int numProperties = 0;
            if (! readCount (numProperties, 3))
                return false;

            for (int i = 0; i < numProperties; ++i)
            {
                juce::String name;
                std::string_view raw;
                juce::var value;
                // The name is counted before the Identifier below puts it into the shared pool,
                // and an empty name is refused because an Identifier needs text.
                if (! readString (name, raw) || name.isEmpty() || ! names.addProperty (raw) || ! readVar (value, depth))
                    return false;
                tree.setProperty (juce::Identifier (name), value, nullptr);
            }

            // A child is at least a one-letter type, its terminator and two counts.
            int numChildren = 0;
            if (! readCount (numChildren, 4))
                return false;

            for (int i = 0; i < numChildren; ++i)
            {
                juce::String type;
                std::string_view raw;
                if (! readString (type, raw) || type.isEmpty() || ! names.startNode (raw))
                    return false;

                juce::ValueTree child { juce::Identifier (type) };
                if (! readBody (child, depth + 1))
                    return false;
                // A child is attached only once it is complete.
                tree.appendChild (child, nullptr);
            }
            return true;
        }

        bool readFixed (void* destination, std::size_t numBytes)
        {
            if (left() < numBytes)
                return false;
            std::memcpy (destination, data + position, numBytes);
            position += numBytes;
            return true;
        }

        // Reads one value: a compressed byte count, a kind byte and then the payload, which is one
        // byte shorter than the count. A count of zero is a void value without a kind byte.
        bool readVar (juce::var& value, int depth)
        {
            int numBytes = 0;
            if (! readCompressedInt (numBytes) || numBytes < 0 || static_cast<std::size_t> (numBytes) > left())
                return false;
            if (numBytes == 0)
            {
                value = juce::var();
                return true;
            }

            const auto end = position + static_cast<std::size_t> (numBytes);
            const auto marker = data[position++];
            // The int 7 is stored as 01 05 01 07 00 00 00: a count of 5 in one byte, kind 1 and a
            // payload of 4.
            const auto payload = static_cast<std::size_t> (numBytes) - 1;

            switch (marker)
            {
                case 1: // int, little-endian
                {
                    if (payload != 4)
                        return false;
                    value = static_cast<int> (juce::ByteOrder::littleEndianInt (data + position));
                    break;
                }
                case 2: value = true; break;
                case 3: value = false; break;
                case 4: // double
                {
                    if (payload != 8)
                        return false;
                    const auto bits = juce::ByteOrder::littleEndianInt64 (data + position);
                    double number;
                    // Copying the bits turns them into a double without breaking the aliasing
                    // rules.
                    std::memcpy (&number, &bits, sizeof (number));
                    value = number;
                    break;
                }
                case 5: // string with its terminator
                {
                    const auto* start = reinterpret_cast<const char*> (data + position);
                    const auto* zero = static_cast<const char*> (std::memchr (start, 0, payload));
                    // Text stops at the first zero inside the payload; without one the whole
                    // payload is text, and the search cannot stray into the next value.
                    const auto length = zero != nullptr ? static_cast<std::size_t> (zero - start) : payload;
                    if (! isValidUtf8 (start, length))
                        return false;
                    value = juce::String::fromUTF8 (start, static_cast<int> (length));
                    break;
                }
                case 6: // int64
                {
                    if (payload != 8)
                        return false;
                    value = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (data + position));
                    break;
                }
                case 7: // array: a count, then the elements, all inside this value's bytes
                {
                    // Arrays may hold arrays, which recurse through this method, so they count
                    // towards the same depth cap as nodes.
                    if (depth + 1 > maximumDepth)
                        return false;

                    // Lowering `size` makes the nested checks measure against this array's bytes
                    // instead of all the data. It has to be restored on success and failure alike,
                    // hence the `fits` flag in place of an early return.
                    const auto savedSize = size;
                    size = end;
                    int count = 0;
                    bool fits = readCount (count, 1);
                    juce::Array<juce::var> elements;
                    for (int i = 0; fits && i < count; ++i)
                    {
                        juce::var element;
                        fits = takeNode() && readVar (element, depth + 1);
                        elements.add (element);
                    }
                    size = savedSize;
                    if (! fits)
                        return false;
                    value = elements;
                    break;
                }
                case 8: value = juce::MemoryBlock (data + position, payload); break;
                case 9: value = juce::var::undefined(); break;
                default: value = juce::var(); break; // unknown kinds are skipped, as JUCE does
            }

            // True, false and undefined consist of the kind byte alone, so a payload here
            // contradicts the count.
            if ((marker == 2 || marker == 3 || marker == 9) && payload != 0)
                return false;

            // Skips what the case left unread, such as bytes after a string's zero or the payload
            // of an unknown kind, so the next item starts in the right place.
            position = end;
            return true;
        }

        // Not owned: the bytes must stay in place while the reader is used.
        const juce::uint8* data;
        // The end of the bytes that may be read now; while an array is read it is the end of that
        // array.
        std::size_t size;
        std::size_t position = 0;
        std::size_t maximumNodes;
        std::size_t nodes = 0;
        NameCounter names;
    };
} // namespace

// The kind without a row of its own breaks out to the final return, which also serves a value
// outside the enumeration.
Limits limitsOf (FileKind kind) noexcept
{
    switch (kind)
    {
        case FileKind::patch: return patchLimits;
        case FileKind::hostState: return hostStateLimits;
        case FileKind::settings: return settingsLimits;
        case FileKind::properties: return propertiesLimits;
        case FileKind::library: return libraryLimits;
        case FileKind::collection: return collectionLimits;
        case FileKind::controllerLayout: return controllerLayoutLimits;
        case FileKind::anyValueTree: break;
    }
    return anyTreeLimits;
}

// Reads a whole regular file of at most `maximumBytes` and sets `status` on each way out. An empty
// file is a success and gives an empty block, which is not the same as no block.
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maximumBytes, ReadStatus& status)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
    {
        status = ReadStatus::missing;
        return std::nullopt;
    }

    // Looked at before opening: opening a pipe for reading waits for a writer.
    struct stat info
    {
    };
    if (::stat (path.toRawUTF8(), &info) != 0)
    {
        // Only a path that does not exist counts as missing. A refused permission or an I/O error
        // is reported as damaged.
        status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::missing : ReadStatus::damaged;
        return std::nullopt;
    }
    if (! S_ISREG (info.st_mode))
    {
        status = ReadStatus::notRegularFile;
        return std::nullopt;
    }
    // Saves opening a file that is already too large; the cap is applied again to the bytes really
    // read.
    if (info.st_size > maximumBytes)
    {
        status = ReadStatus::tooLarge;
        return std::nullopt;
    }

    // Non-blocking, and checked again once open, in case the path was swapped for a pipe in between.
    const auto descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
    {
        status = ReadStatus::damaged;
        return std::nullopt;
    }

    // Closes the descriptor on every return from here on.
    const auto closeDescriptor = juce::ScopeGuard { [descriptor] { ::close (descriptor); } };
    if (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        status = ReadStatus::notRegularFile;
        return std::nullopt;
    }

    // The file may grow while it is read: one byte more than the cap tells that it is too large.
    juce::MemoryBlock content;
    std::size_t filled = 0;
    const auto capacity = static_cast<std::size_t> (maximumBytes) + 1;
    // The extra byte lets a file that has not grown finish without a second allocation: 100 bytes
    // fill 100 of 101, and the next read returns 0.
    content.setSize (juce::jmin (capacity, static_cast<std::size_t> (info.st_size) + 1));

    for (;;)
    {
        if (filled == content.getSize())
        {
            // A full buffer at this size holds one byte more than the cap, which the test after
            // the loop reports as too large.
            if (content.getSize() >= capacity)
                break;
            // A full buffer of 101 bytes grows to 101 * 2 + 4096 = 4298, or to the capacity if
            // that is less.
            content.setSize (juce::jmin (capacity, content.getSize() * 2 + 4096));
        }

        const auto got = ::read (descriptor, static_cast<char*> (content.getData()) + filled, content.getSize() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            status = ReadStatus::damaged;
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t> (got);
    }

    if (filled > static_cast<std::size_t> (maximumBytes))
    {
        status = ReadStatus::tooLarge;
        return std::nullopt;
    }

    content.setSize (filled);
    status = ReadStatus::ok;
    return content;
}

// Accepts strict UTF-8 without a zero byte: each code point in its shortest form, no surrogates
// and nothing above 10FFFF. The loop takes eight ASCII bytes at a time where it can, otherwise
// decodes one character and tries the fast path again. An empty text is valid.
bool isValidUtf8 (const char* text, std::size_t size) noexcept
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text);
    std::size_t i = 0;
    while (i < size)
    {
        // Eight bytes at a time through text that is all ASCII without a zero byte, as patches nearly are.
        constexpr std::uint64_t ones = 0x0101010101010101u;
        constexpr std::uint64_t highBits = 0x8080808080808080u;
        while (i + sizeof (std::uint64_t) <= size)
        {
            std::uint64_t word;
            std::memcpy (&word, bytes + i, sizeof (word));
            // A flagged byte ends up with its top bit set: bytes from 80 up have it in `word`, and
            // a zero byte gets it from the subtraction, as 00 - 01 gives FF. The byte 41 gives 40
            // & BE = 00 and passes. The borrow may also flag a 01 next to a zero, which is
            // harmless because the code below decides byte by byte.
            if (((word | ((word - ones) & ~word)) & highBits) != 0)
                break;
            i += sizeof (word);
        }
        if (i >= size)
            break;

        const auto lead = bytes[i];
        if (lead == 0)
            return false;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t extra = 0;
        juce::uint32 codePoint = 0;
        // The high bits of the lead byte tell how many bytes follow, and its remaining bits begin
        // the code point. `smallest` is the lowest value that needs a sequence of that length.
        juce::uint32 smallest = 0;
        if ((lead & 0xe0) == 0xc0)
        {
            extra = 1;
            codePoint = lead & 0x1fu;
            smallest = 0x80;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            extra = 2;
            codePoint = lead & 0x0fu;
            smallest = 0x800;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            extra = 3;
            codePoint = lead & 0x07u;
            smallest = 0x10000;
        }
        else
        {
            // A continuation byte without a lead, or a byte from F8 up.
            return false;
        }

        // The character takes extra + 1 bytes, so with two bytes left a lead that wants two more
        // fails.
        if (size - i <= extra)
            return false;

        for (std::size_t k = 1; k <= extra; ++k)
        {
            const auto next = bytes[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            // Each further byte adds six bits: E2 82 AC gives 2, then 82 and then 20AC.
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        // The pair C0 AF decodes to 2F, below the 80 where two-byte forms begin, so it is refused
        // as an overlong form.
        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

// Walks the markup with a few counters and no tree, and accepts one root element whose nesting,
// nodes and names stay within the limits of the kind. It must run before the parser, which would
// otherwise spend the memory and time these limits are there to bound.
bool isSafeXml (const char* data, std::size_t size, FileKind kind)
{
    if (data == nullptr || ! isValidUtf8 (data, size))
        return false;

    std::size_t position = 0;
    // The mark is skipped because its bytes are not blanks and would be refused as text outside
    // the root.
    if (startsWith (data, size, 0, "\xef\xbb\xbf"))
        position = 3;

    const auto limits = limitsOf (kind);
    NameCounter names (limits);
    // Elements, character data and text that is not all blanks: JUCE makes an element of each. A comment
    // does not end a text (JUCE joins the two sides).
    std::size_t nodes = 0;
    bool inText = false;
    const auto takeNode = [&] { return ++nodes <= limits.treeNodes; };

    int depth = 0;
    bool rootSeen = false;
    bool rootClosed = false;

    while (position < size)
    {
        const auto c = data[position];

        if (c != '<')
        {
            if (c == '&')
            {
                // A reference is text, so it must stand inside the root. It takes a node only when
                // no text is running: a letter, a reference and another letter make one node.
                if (depth == 0 || ! skipReference (data, size, position))
                    return false;
                if (! inText && ! takeNode())
                    return false;
                inText = true;
                continue;
            }
            // Outside the root element only blanks may stand; inside it, text runs to the next markup.
            if (depth == 0 && ! isXmlSpace (c))
                return false;
            const auto start = position;
            ++position;
            // Outside the root one blank is taken at a time, each tested above; inside it the
            // whole run goes at once.
            if (depth > 0)
                while (position < size && data[position] != '<' && data[position] != '&')
                    ++position;
            if (depth > 0 && ! inText)
            {
                // A run of blanks takes no node and leaves `inText` false, so that a later run
                // with real text is still counted.
                for (auto i = start; i < position; ++i)
                {
                    if (! isXmlSpace (data[i]))
                    {
                        if (! takeNode())
                            return false;
                        inText = true;
                        break;
                    }
                }
            }
            continue;
        }

        if (startsWith (data, size, position, "<!--"))
        {
            // The search starts behind the four opening characters, so their dashes cannot serve
            // as part of the end.
            position = skipPast (data, size, position + 4, "-->");
            if (position > size)
                return false;
            continue;
        }

        if (startsWith (data, size, position, "<![CDATA["))
        {
            if (depth == 0 || ! takeNode())
                return false;
            // Text behind the section begins a new node: text, section and text again count as
            // three.
            inText = false;
            position = skipPast (data, size, position + 9, "]]>");
            if (position > size)
                return false;
            continue;
        }

        // DOCTYPE and every other declaration: they bring entities and external files.
        if (startsWith (data, size, position, "<!"))
            return false;

        if (startsWith (data, size, position, "<?"))
        {
            // JUCE's parser loops on an instruction among an element's content; before the root it skips them.
            if (rootSeen)
                return false;
            position = skipPast (data, size, position + 2, "?>");
            if (position > size)
                return false;
            continue;
        }

        if (startsWith (data, size, position, "</"))
        {
            inText = false;
            if (depth == 0)
                return false;
            // The name in a closing tag is not compared with the opening one; the depth alone
            // pairs them.
            position = skipPast (data, size, position + 2, ">");
            if (position > size)
                return false;
            if (--depth == 0)
                rootClosed = true;
            continue;
        }

        // Only blanks and comments may follow the root, so a second element is refused.
        if (rootClosed)
            return false;

        ++position;
        bool selfClosing = false;
        inText = false;
        // The element takes its node before its names are read. On success the position is just
        // behind the tag's closing bracket.
        if (! takeNode() || ! skipStartTag (data, size, position, selfClosing, &names))
            return false;

        rootSeen = true;
        if (selfClosing)
        {
            // A self-closing root is complete at once and never raises the depth.
            if (depth == 0)
                rootClosed = true;
            continue;
        }
        // JUCE's parser recurses into nested elements, so the depth cap bounds the stack it needs.
        if (++depth > maximumDepth)
            return false;
    }

    // Refuses data without an element and data that ends while one is still open.
    return rootSeen && rootClosed && depth == 0;
}

// The parser sees only data that isSafeXml has accepted. The result is null when that check fails
// and also when the parser itself gives up.
std::unique_ptr<juce::XmlElement> parseXml (const char* data, std::size_t size, FileKind kind)
{
    if (! isSafeXml (data, size, kind))
        return nullptr;

    // JUCE skips a byte-order mark only when it reads a stream itself.
    if (startsWith (data, size, 0, "\xef\xbb\xbf"))
    {
        data += 3;
        size -= 3;
    }

    juce::XmlDocument document (juce::String::fromUTF8 (data, static_cast<int> (size)));
    // The argument asks for the whole tree instead of the root element alone.
    return document.getDocumentElement (false);
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, FileKind kind)
{
    const auto* utf8 = text.toRawUTF8();
    return parseXml (utf8, std::strlen (utf8), kind);
}

// Unpacks the block layout that JUCE's AudioProcessor uses for XML state: a magic number, the
// length of the text, both with the lowest byte first, and then the text. Any mismatch in the
// header gives null.
std::unique_ptr<juce::XmlElement> parseXmlBlock (const void* data, std::size_t size)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"
    constexpr std::size_t headerBytes = 8;

    if (data == nullptr || size <= headerBytes || static_cast<juce::int64> (size) > hostStateLimits.fileBytes)
        return nullptr;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return nullptr;

    const auto length = static_cast<std::size_t> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length == 0)
        return nullptr;

    const auto* text = reinterpret_cast<const char*> (bytes + headerBytes);
    // A length beyond the block is cut to what is there, and the text ends at its first zero: a
    // block of 108 bytes that claims 500 offers at most 100.
    auto available = juce::jmin (length, size - headerBytes);
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, available)))
        available = static_cast<std::size_t> (zero - text);
    return parseXml (text, available, FileKind::hostState);
}

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file, FileKind kind, ReadStatus& status)
{
    const auto content = readRegularFile (file, limitsOf (kind).fileBytes, status);
    if (! content.has_value())
        return nullptr;

    auto xml = parseXml (static_cast<const char*> (content->getData()), content->getSize(), kind);
    // The file itself was read, so the status is still ok and has to be changed when the content
    // is of no use. An empty file ends here too.
    if (xml == nullptr)
        status = ReadStatus::damaged;
    return xml;
}

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file, FileKind kind)
{
    ReadStatus status;
    return readXmlFile (file, kind, status);
}

// Copies the text without the self-closing elements named `tag`, along with their attributes. An
// element written with separate start and end tags stays, as do mentions inside comments and CDATA
// sections. `position` is the place of the scan, and `copied` is the end of what has been settled
// as kept or dropped.
std::string removeEmptyElements (const char* data, std::size_t size, const char* tag)
{
    const auto tagLength = std::strlen (tag);
    std::string kept;
    std::size_t copied = 0;
    std::size_t position = 0;

    // An unclosed section makes skipPast return size + 1, which ends the loop.
    while (position < size)
    {
        const auto* next = static_cast<const char*> (std::memchr (data + position, '<', size - position));
        if (next == nullptr)
            break;

        const auto start = static_cast<std::size_t> (next - data);
        if (startsWith (data, size, start, "<!--"))
            position = skipPast (data, size, start + 4, "-->");
        else if (startsWith (data, size, start, "<![CDATA["))
            position = skipPast (data, size, start + 9, "]]>");
        else if (startsWith (data, size, start, "<?"))
            position = skipPast (data, size, start + 2, "?>");
        else if (startsWith (data, size, start, "</"))
            position = skipPast (data, size, start + 2, ">");
        else
        {
            position = start + 1;
            bool selfClosing = false;
            if (! skipStartTag (data, size, position, selfClosing, nullptr))
                break;

            // The byte behind the match must not continue the name, so "row" does not match
            // "rows". It lies within the data because skipStartTag has already found the tag's end
            // at or behind it.
            const auto named = startsWith (data, size, start + 1, tag) && ! isNameByte (data[start + 1 + tagLength]);
            if (named && selfClosing)
            {
                // For an element at bytes 3 to 6, bytes 0 to 2 are appended and `copied` becomes
                // 7, where the next kept piece begins.
                kept.append (data + copied, start - copied);
                copied = position;
            }
        }
    }

    // Also keeps the rest as it stands when the loop stopped at a tag it could not read.
    if (copied < size)
        kept.append (data + copied, size - copied);
    return kept;
}

std::unique_ptr<juce::XmlElement> readXmlFileWithout (const juce::File& file, FileKind kind, const char* emptyTag)
{
    ReadStatus status;
    const auto content = readRegularFile (file, limitsOf (kind).fileBytes, status);
    if (! content.has_value())
        return nullptr;

    const auto* data = static_cast<const char*> (content->getData());
    // The check comes before the removal, which relies on closed tags, and parseXml repeats it on
    // the shortened text. Elements about to be dropped therefore still count towards the limits of
    // the kind.
    if (! isSafeXml (data, content->getSize(), kind))
        return nullptr;

    const auto rest = removeEmptyElements (data, content->getSize(), emptyTag);
    return parseXml (rest.data(), rest.size(), kind);
}

// An invalid tree comes back in two cases, told apart by `damaged`: false when the data holds an
// invalid tree, true when the data could not be read. Bytes behind the root are not looked at.
juce::ValueTree parseValueTree (const void* data, std::size_t size, const Limits& limits, bool& damaged)
{
    damaged = false;
    if (data == nullptr)
    {
        damaged = true;
        return {};
    }
    TreeReader reader (static_cast<const juce::uint8*> (data), size, limits);
    return reader.readRoot (damaged);
}

juce::ValueTree parseValueTree (const void* data, std::size_t size, std::size_t maximumNodes, bool& damaged)
{
    // Takes the general limits and changes only the node cap. The local copy lives until the
    // reader that refers to it is done.
    auto limits = anyTreeLimits;
    limits.treeNodes = maximumNodes;
    return parseValueTree (data, size, limits, damaged);
}

// Unpacks zlib data piece by piece and returns nothing once the output would pass the cap, so a
// small input that expands enormously is stopped on the way.
std::optional<juce::MemoryBlock> inflate (const void* data, std::size_t size, std::size_t maximumBytes)
{
    // The input is read in place without a copy, and the false in the next line keeps the
    // decompressor from deleting this local stream.
    juce::MemoryInputStream compressed (data, size, false);
    juce::GZIPDecompressorInputStream stream (&compressed, false, juce::GZIPDecompressorInputStream::zlibFormat);

    juce::MemoryOutputStream content;
    constexpr int chunk = 65536;
    juce::HeapBlock<char> buffer (chunk);

    for (;;)
    {
        const auto got = stream.read (buffer.get(), chunk);
        // The end of the data and a failed read both end the loop, so whatever was unpacked until
        // then is returned and the caller has to judge it.
        if (got <= 0)
            break;
        if (content.getDataSize() + static_cast<std::size_t> (got) > maximumBytes)
            return std::nullopt;
        content.write (buffer.get(), static_cast<std::size_t> (got));
    }

    return content.getMemoryBlock();
}

// Reads, inflates and parses in turn, with a cap on the bytes before and after inflation. The
// status stays ok for a file that holds an invalid tree, so a caller that needs a tree must test
// the result as well.
juce::ValueTree readValueTreeFile (const juce::File& file, FileKind kind, ReadStatus& status)
{
    const auto limits = limitsOf (kind);
    const auto compressed = readRegularFile (file, limits.fileBytes, status);
    if (! compressed.has_value())
        return {};

    const auto content = inflate (compressed->getData(), compressed->getSize(), limits.contentBytes);
    // Even an invalid tree is stored as three bytes, so no content at all means damage.
    if (! content.has_value() || content->isEmpty())
    {
        status = ReadStatus::damaged;
        return {};
    }

    bool damaged = false;
    auto tree = parseValueTree (content->getData(), content->getSize(), limits, damaged);
    if (damaged)
        status = ReadStatus::damaged;
    return tree;
}

// Renames the file to its own path plus the suffix. An earlier file of that name is replaced, so
// the latest damaged one is kept.
bool keepDamagedFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;
    const auto aside = path + damagedSuffix;
    return ::rename (path.toRawUTF8(), aside.toRawUTF8()) == 0;
}

// Moves an unusable file aside for the kinds that ask for it, so that a later save does not
// overwrite it. One that is too large or not regular is treated like a damaged one, and a failed
// rename goes unreported.
void handleFailedRead (const juce::File& file, FileKind kind, ReadStatus status)
{
    if (status == ReadStatus::ok || status == ReadStatus::missing || ! limitsOf (kind).keepDamaged)
        return;

    // A folder in the file's place is left alone; anything else would stop every later save too.
    if (status == ReadStatus::notRegularFile && file.isDirectory())
        return;

    keepDamagedFile (file);
}
} // namespace kelvra::bounded
