/*
 * Tests the readers that parse XML, JUCE's binary ValueTree form, gzip data and host state under
 * fixed limits on size, depth, nodes and names. Crafted files from the source tree must be
 * refused, while inputs built here sit exactly at a limit or one step over it, which shows both
 * that the limit holds and that it is not too strict. In the later part an abstract shape of nodes
 * and names is turned into XML or binary bytes and passed to a table of readers, so that one set
 * of cases covers them all. Files, pipes and folders made by the tests live in the fixture's
 * temporary home.
 */
#include <support/ScopedTestHome.h>

#include <KV_Shared_Lib/utils/KV_BoundedRead.h>
#include <KV_Shared_Lib/utils/KV_GzipHandler.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace bounded = kelvra::bounded;
using bounded::FileKind;
using bounded::ReadStatus;

/** The crafted files that once hung, crashed or exhausted a reader; each must now be refused. */
juce::Array<juce::File> hostileFixtures (const char* kind)
{
    // The fixtures are read from the source tree through a path set when the tests are compiled,
    // so they need not be copied beside the test program.
    const auto folder =
        juce::File (TORVANE_SOURCE_DIR).getChildFile ("tests/modules/KV_Shared_Lib/utils/hostile").getChildFile (kind);
    auto files = folder.findChildFiles (juce::File::findFiles, false);
    // The order of a folder listing depends on the file system. Sorting keeps it stable, which
    // matters to the test that takes just the first fixture.
    files.sort();
    return files;
}

juce::MemoryBlock load (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// The uncompressed form, as JUCE itself writes it. The overload for a Shape further down produces
// the same layout by hand.
juce::MemoryBlock binaryOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return stream.getMemoryBlock();
}

// The root counts as the first level, so three levels are a root, a child and a grandchild, and
// one level is the root alone.
juce::ValueTree nestedTree (int levels)
{
    juce::ValueTree root ("level");
    auto current = root;
    for (int i = 1; i < levels; ++i)
    {
        juce::ValueTree child ("level");
        current.appendChild (child, nullptr);
        // A ValueTree is a handle to shared data, so moving current down leaves root pointing at
        // the top of the same growing chain.
        current = child;
    }
    return root;
}

// Opens all the elements before closing them, so the nesting depth equals levels. Building it by
// loops keeps the helper itself free of recursion at 30,000 levels.
std::string nestedXml (int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text;
}

// GoogleTest builds a new fixture for each test, so the files one test leaves in its home are not
// seen by the next.
struct BoundedReadTest : ::testing::Test
{
    torvane::test::ScopedTestHome home;
};
} // namespace

TEST_F (BoundedReadTest, EveryCraftedXmlFileIsRefused)
{
    const auto files = hostileFixtures ("xml");
    // A wrong path or an emptied folder would give no files, and the loop below would then pass
    // without checking anything.
    ASSERT_GE (files.size(), 10);
    for (const auto& file : files)
    {
        // The variant that drops the PARAM elements must refuse the file as well, so that leaving
        // elements out does not become a way past the checks.
        EXPECT_EQ (bounded::readXmlFileWithout (file, FileKind::patch, "PARAM"), nullptr) << file.getFileName();
        ReadStatus status;
        EXPECT_EQ (bounded::readXmlFile (file, FileKind::patch, status), nullptr) << file.getFileName();
        EXPECT_EQ (status, ReadStatus::damaged) << file.getFileName();
    }
}

TEST_F (BoundedReadTest, XmlIsAcceptedUpToItsDepthCapWithCommentsDeclarationAndReferences)
{
    // One document gathers what a valid file may contain: a byte order mark, a declaration,
    // Windows line ends, a comment, both kinds of quotes, named and numeric references and a
    // character data section.
    const std::string patch = "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- saved -->\r\n"
                              "<patch>\r\n  <metadata name=\"Caf\xc3\xa9 &amp; &#x263A; &lt;1&gt;\" notes='a &quot;b&quot;'/>\r\n"
                              "  <![CDATA[<raw>]]>text &#65;\r\n</patch>\r\n";
    const auto xml = bounded::parseXml (patch.data(), patch.size());
    ASSERT_NE (xml, nullptr);
    // The raw bytes of the accented letter must pass through unchanged, while the reference to
    // 263A must turn into the three UTF-8 bytes e2 98 ba.
    EXPECT_EQ (xml->getChildByName ("metadata")->getStringAttribute ("name"),
               juce::String::fromUTF8 ("Caf\xc3\xa9 & \xe2\x98\xba <1>"));

    // The pair pins the limit from both sides: exactly maximumDepth levels are read and one more
    // is refused.
    const auto atCap = nestedXml (bounded::maximumDepth);
    EXPECT_NE (bounded::parseXml (atCap.data(), atCap.size()), nullptr);
    const auto overCap = nestedXml (bounded::maximumDepth + 1);
    EXPECT_EQ (bounded::parseXml (overCap.data(), overCap.size()), nullptr);

    // 30,000 levels overflowed JUCE's recursive parser.
    const auto deep = nestedXml (30000);
    EXPECT_EQ (bounded::parseXml (deep.data(), deep.size()), nullptr);
}

TEST (BoundedXmlOutline, OnlyEmptyElementsOfTheTagAreRemoved)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // In the second case the slash and bracket inside the quoted value must not end the element
    // early. In the third the element is removed below the root and its parent stays, although it
    // is now empty. In the last the root itself goes and just the declaration is left.
    const Case cases[] = {
        { "<p><PARAM id=\"a\" value=\"1\"/><x/><PARAM\tid='b'/></p>", "<p><x/></p>" },
        { "<p><PARAM id=\"a/>b\" value=\"&lt;PARAM/&gt;\"/></p>", "<p></p>" },
        { "<p><l id=\"1\"><PARAM id=\"a\"/></l></p>", "<p><l id=\"1\"></l></p>" },
        // Another name that starts the same, an element with content, comments and character data stay.
        { "<p><PARAMS/><PARAM>1</PARAM></p>", "<p><PARAMS/><PARAM>1</PARAM></p>" },
        { "<p><!-- <PARAM/> --><![CDATA[<PARAM/>]]></p>", "<p><!-- <PARAM/> --><![CDATA[<PARAM/>]]></p>" },
        { "<?xml version=\"1.0\"?><PARAM/>", "<?xml version=\"1.0\"?>" },
    };
    for (const auto& c : cases)
    {
        // The outline is taken from text that has passed the check, so a faulty case ends the test
        // here instead of giving a misleading result below.
        ASSERT_TRUE (bounded::isSafeXml (c.text, std::strlen (c.text))) << c.text;
        EXPECT_EQ (bounded::removeEmptyElements (c.text, std::strlen (c.text), "PARAM"), c.expected) << c.text;
    }
}

TEST (BoundedUtf8, EveryByteCountsWhereverItStandsInARunOfAscii)
{
    // Long runs of ASCII are checked a word at a time: a bad byte must be found at every offset in and
    // after such a run, and a good sequence must not end the run's check early.
    struct Case
    {
        // A std::string carries its own length, which the case of a single null byte needs: as a
        // plain C string it would be empty and therefore valid.
        std::string inner;
        bool valid;
    };
    const Case cases[] = {
        { "", true },
        { "\xc3\xa9", true }, // é
        { "\xe2\x82\xac", true }, // €
        { "\xf0\x9f\x8e\xb9", true }, // a keyboard
        { std::string (1, '\0'), false },
        { "\x80", false }, // a lone continuation byte
        { "\xc3", false }, // cut short
        { "\xc0\xaf", false }, // overlong
        { "\xed\xa0\x80", false }, // a surrogate
        { "\xf4\x90\x80\x80", false }, // above U+10FFFF
        { "\xff", false },
        { "\x7f", true },
    };
    for (const auto& c : cases)
        for (std::size_t before = 0; before <= 17; ++before)
            for (std::size_t after : { 0, 1, 7, 8, 9, 16 })
            {
                const auto text = std::string (before, 'a') + c.inner + std::string (after, 'b');
                // The bytes are printed in hex because the invalid ones could not be shown as
                // text.
                EXPECT_EQ (bounded::isValidUtf8 (text.data(), text.size()), c.valid)
                    << juce::String::toHexString (c.inner.data(), static_cast<int> (c.inner.size())) << " after " << before
                    << " before " << after;
            }
}

TEST_F (BoundedReadTest, EveryCraftedHostStateIsRefused)
{
    const auto files = hostileFixtures ("hoststate");
    ASSERT_GE (files.size(), 5);
    for (const auto& file : files)
    {
        const auto data = load (file);
        EXPECT_EQ (bounded::parseXmlBlock (data.getData(), data.getSize()), nullptr) << file.getFileName();
    }
}

TEST_F (BoundedReadTest, AHostStateBlockReadsAsJuceWroteIt)
{
    juce::XmlElement state ("state");
    state.createNewChildElement ("instanceSettings")->setAttribute ("soloedLayer", 2);
    juce::MemoryBlock block;
    // JUCE writes a 32-bit marker, a 32-bit length and then the text, so the length that is
    // overwritten further down starts at byte 4.
    juce::AudioProcessor::copyXmlToBinary (state, block);

    const auto xml = bounded::parseXmlBlock (block.getData(), block.getSize());
    ASSERT_NE (xml, nullptr);
    // False means that the order of the attributes has to match too.
    EXPECT_TRUE (xml->isEquivalentTo (&state, false));

    // A length past the block's end takes what is there, as JUCE's reader does.
    *reinterpret_cast<juce::uint32*> (static_cast<char*> (block.getData()) + 4) = 100000;
    EXPECT_NE (bounded::parseXmlBlock (block.getData(), block.getSize()), nullptr);
}

TEST_F (BoundedReadTest, EveryCraftedValueTreeFileIsRefusedQuickly)
{
    const auto files = hostileFixtures ("valuetree");
    ASSERT_GE (files.size(), 10);
    for (const auto& file : files)
    {
        ReadStatus status;
        const auto tree = KV_GzipHandler::getValueTreeFromFile (file, FileKind::controllerLayout, status);
        EXPECT_FALSE (tree.isValid()) << file.getFileName();
        EXPECT_EQ (status, ReadStatus::damaged) << file.getFileName();
        // Refusing a controller layout must leave the file in place, unlike the per-user kinds
        // tested further down.
        EXPECT_TRUE (file.existsAsFile()) << "a file the user chose is never moved: " << file.getFileName();
    }
}

TEST_F (BoundedReadTest, TheBinaryFormReadsBackEveryValueKindAsJuceWroteIt)
{
    juce::ValueTree tree ("root");
    tree.setProperty ("text", juce::String::fromUTF8 ("caf\xc3\xa9"), nullptr);
    tree.setProperty ("int", -42, nullptr);
    // The cast comes before the shift, since 1 << 40 does not fit an int. The value needs more
    // than 32 bits, so it cannot survive a reader that treats it as a plain int.
    tree.setProperty ("int64", (juce::int64) 1 << 40, nullptr);
    tree.setProperty ("double", 0.125, nullptr);
    tree.setProperty ("true", true, nullptr);
    tree.setProperty ("false", false, nullptr);
    tree.setProperty ("binary", juce::MemoryBlock ("\0\1\2", 3), nullptr);
    // Holds an int, a string and a further array with a double, so the reader has to recurse
    // through values as well as through nodes.
    tree.setProperty ("array", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0 } }, nullptr);
    tree.setProperty ("void", juce::var(), nullptr);
    tree.appendChild (juce::ValueTree ("child").setProperty ("x", 1, nullptr), nullptr);
    // Hung below the root, maximumDepth - 1 levels put the deepest node exactly at maximumDepth,
    // which must still be read.
    tree.appendChild (nestedTree (bounded::maximumDepth - 1), nullptr);

    const auto data = binaryOf (tree);
    // Starts as true, so the check below shows that a good read clears the flag and does not
    // merely leave it alone.
    bool damaged = true;
    const auto read = bounded::parseValueTree (data.getData(), data.getSize(), 1000, damaged);
    EXPECT_FALSE (damaged);
    ASSERT_TRUE (read.isValid());
    EXPECT_TRUE (read.isEquivalentTo (tree));
    // JUCE compares numbers by value across their types, so equality alone would not show that the
    // kind of a value was kept.
    EXPECT_TRUE (read["int64"].isInt64());
    EXPECT_TRUE (read["binary"].isBinaryData());

    // JUCE's form of an invalid tree is no damage.
    const auto invalid = binaryOf (juce::ValueTree());
    EXPECT_FALSE (bounded::parseValueTree (invalid.getData(), invalid.getSize(), 1000, damaged).isValid());
    EXPECT_FALSE (damaged);

    // One level more than the cap, one node more than allowed, and every cut of the data are refused.
    const auto tooDeep = binaryOf (nestedTree (bounded::maximumDepth + 1));
    EXPECT_FALSE (bounded::parseValueTree (tooDeep.getData(), tooDeep.getSize(), 1000, damaged).isValid());
    EXPECT_TRUE (damaged);
    // The same data was read with 1000 nodes allowed, so the node limit of 3 is what refuses it
    // here.
    EXPECT_FALSE (bounded::parseValueTree (data.getData(), data.getSize(), 3, damaged).isValid());
    EXPECT_TRUE (damaged);
    // Counts are written ahead of what they count and strings end in a null byte, so a shorter
    // prefix lacks something it has promised. The loop stops one byte short of the full data,
    // which is valid.
    for (size_t cut = 1; cut < data.getSize(); ++cut)
    {
        bounded::parseValueTree (data.getData(), cut, 1000, damaged);
        EXPECT_TRUE (damaged) << cut;
    }
}

TEST_F (BoundedReadTest, InflatingStopsAtTheKindsCap)
{
    // 40 MB of zeros compress to a few kilobytes; the properties file holds at most 32 MB.
    juce::MemoryOutputStream compressed;
    {
        // The compressor writes its last bytes when it is destroyed, so the inner block must close
        // before the compressed data is used.
        juce::GZIPCompressorOutputStream zip (compressed, -1, 0);
        const juce::HeapBlock<char> zeros (1 << 20, true);
        for (int i = 0; i < 40; ++i)
            zip.write (zeros.get(), 1 << 20);
    }
    // The input is far below any 32 MB limit, so a refusal below can come from the inflated size
    // alone.
    EXPECT_LT (compressed.getDataSize(), (size_t) 100000);
    EXPECT_FALSE (
        bounded::inflate (compressed.getData(), compressed.getDataSize(), bounded::limitsOf (FileKind::properties).contentBytes)
            .has_value());
    // With 41 MB allowed the same 40 MB inflate, which shows that the data is sound and that the
    // cap caused the refusal above.
    EXPECT_TRUE (bounded::inflate (compressed.getData(), compressed.getDataSize(), 41 << 20).has_value());
}

TEST_F (BoundedReadTest, PipesFoldersAndOversizedFilesAreNeverRead)
{
    const auto pipe = home.getFolder().getChildFile ("props.kelvra");
    // Without a real pipe at this path the checks below would meet a missing file and test
    // something else.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    ReadStatus status;
    // Opening the pipe for reading would wait for a writer forever.
    EXPECT_FALSE (bounded::readRegularFile (pipe, 1024, status).has_value());
    EXPECT_EQ (status, ReadStatus::notRegularFile);
    // The XML reader must turn the pipe away too; without that the test would hang here instead of
    // failing.
    EXPECT_EQ (bounded::readXmlFile (pipe, FileKind::patch, status), nullptr);

    EXPECT_FALSE (bounded::readRegularFile (home.getFolder(), 1024, status).has_value());
    EXPECT_EQ (status, ReadStatus::notRegularFile);
    // A device that delivers zeros without end, so a reader that waits for the end of the file
    // would not return.
    EXPECT_FALSE (bounded::readRegularFile (juce::File ("/dev/zero"), 1024, status).has_value());
    EXPECT_EQ (status, ReadStatus::notRegularFile);
    EXPECT_FALSE (bounded::readRegularFile (home.getFolder().getChildFile ("none"), 1024, status).has_value());
    EXPECT_EQ (status, ReadStatus::missing);

    // A sparse file larger than the patch cap costs no disk and must not be loaded.
    const auto large = home.getFolder().getChildFile ("large.xml");
    // The file has to exist first, because truncate resizes a file but does not create one.
    ASSERT_TRUE (large.create());
    ASSERT_EQ (::truncate (large.getFullPathName().toRawUTF8(), bounded::limitsOf (FileKind::patch).fileBytes + 1), 0);
    EXPECT_EQ (bounded::readXmlFile (large, FileKind::patch, status), nullptr);
    EXPECT_EQ (status, ReadStatus::tooLarge);

    const auto small = home.getFolder().getChildFile ("small.xml");
    ASSERT_TRUE (small.replaceWithText ("<patch/>"));
    // The text is exactly 8 bytes long, so the limit is inclusive: 8 reads it and 7, one byte
    // less, refuses it as too large.
    const auto content = bounded::readRegularFile (small, 8, status);
    ASSERT_TRUE (content.has_value());
    EXPECT_EQ (content->toString(), "<patch/>");
    EXPECT_FALSE (bounded::readRegularFile (small, 7, status).has_value());
    EXPECT_EQ (status, ReadStatus::tooLarge);
}

TEST_F (BoundedReadTest, ADamagedPerUserFileIsKeptBesideAndAUserChosenOneIsNot)
{
    const auto folder = home.getFolder();
    const auto damagedFixture = hostileFixtures ("valuetree")[0];

    struct Case
    {
        FileKind kind;
        const char* name;
        bool keptAside;
    };
    // The properties and the library are moved aside when damaged, while a collection and a
    // controller layout stay where they are. The names differ, so one case cannot disturb another.
    for (const auto& item :
         { Case { FileKind::properties, "props.kelvra", true }, Case { FileKind::library, "VORN_md_lib.kelvra", true },
           Case { FileKind::collection, "Travel.cpt2", false }, Case { FileKind::controllerLayout, "Mine.kvcc", false } })
    {
        const auto file = folder.getChildFile (item.name);
        const auto aside = folder.getChildFile (juce::String (item.name) + ".damaged");
        ASSERT_TRUE (damagedFixture.copyFileTo (file));
        // With an older copy already in place, the test also shows that moving a damaged file
        // aside replaces that copy and does not fail on the taken name.
        ASSERT_TRUE (aside.replaceWithText ("an older damaged copy"));

        EXPECT_FALSE (KV_GzipHandler::getValueTreeFromFile (file, item.kind).isValid()) << item.name;
        // For a file moved aside the original is gone and the text beside it has changed. For the
        // others the original is still there and the older copy is untouched.
        EXPECT_EQ (file.existsAsFile(), ! item.keptAside) << item.name;
        EXPECT_EQ (aside.loadFileAsString() != "an older damaged copy", item.keptAside) << item.name;
    }

    // A pipe in the place of the properties file is moved away too, so later saves can replace it.
    const auto props = folder.getChildFile ("props.kelvra");
    // The path must be free, because mkfifo fails when something already exists there.
    props.deleteFile();
    ASSERT_EQ (::mkfifo (props.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (KV_GzipHandler::getValueTreeFromFile (props, FileKind::properties).isValid());
    EXPECT_FALSE (props.exists());

    // A missing file is no damage.
    props.getSiblingFile ("props.kelvra.damaged").deleteFile();
    EXPECT_FALSE (KV_GzipHandler::getValueTreeFromFile (props, FileKind::properties).isValid());
    EXPECT_FALSE (props.getSiblingFile ("props.kelvra.damaged").exists());
}

TEST_F (BoundedReadTest, RandomBytesAndMutationsOfAValidTreeNeverCrash)
{
    juce::ValueTree tree ("MIDICC");
    for (int i = 0; i < 20; ++i)
        tree.appendChild (
            juce::ValueTree ("CC" + juce::String (i)).setProperty ("param", "cutoff", nullptr).setProperty ("n", i, nullptr),
            nullptr);
    const auto valid = binaryOf (tree);

    // The fixed seed repeats the same changes on every run, so a crash can be reproduced.
    juce::Random random (48);
    for (int round = 0; round < 2000; ++round)
    {
        auto data = valid;
        // Gives 1 to 8 rounds: with flips at 3 the body runs for 2, 1 and 0. A round may hit the
        // same byte again or write the value it already had.
        for (int flips = random.nextInt (8) + 1; --flips >= 0;)
            data[(size_t) random.nextInt ((int) data.getSize())] = (char) random.nextInt (256);
        bool damaged = false;
        // The result is ignored because changed data can still be a valid tree. What counts is
        // that the call returns.
        bounded::parseValueTree (data.getData(), data.getSize(), 10000, damaged);

        const auto text = tree.toXmlString();
        // The size leaves out the terminating null, so the parser gets bytes with no end mark and
        // has to keep to the length it is given.
        auto bytes = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
        for (int flips = random.nextInt (4) + 1; --flips >= 0;)
            bytes[(size_t) random.nextInt ((int) bytes.getSize())] = (char) random.nextInt (256);
        bounded::parseXml (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }
}

//======================================================================================================
// Names: the framework interns every name in one shared sorted pool and finds a property by walking its
// node, so a file's distinct names, a node's names and the sum of their squares are capped per kind.
namespace
{
/** A file's nodes: a root "r" holding children "c", each node with its property names. */
using Shape = std::vector<std::vector<std::string>>;

// The same index gives the same name everywhere, so shapes repeat names by repeating indices.
std::string nameOf (std::size_t index)
{
    return "n" + std::to_string (index);
}

/** `nodes` nodes (the root among them) each holding `names` names, from `first` on, fresh or the same
    ones in each node. */
Shape shapeOf (std::size_t nodes, std::size_t names, bool fresh, std::size_t first = 0)
{
    // Two nodes with two fresh names each hold n0, n1 and n2, n3. When the names are not fresh,
    // both hold n0 and n1.
    Shape shape (nodes);
    std::size_t next = first;
    for (auto& node : shape)
    {
        // Going back to first in each node keeps the number of distinct names at one node's worth,
        // however many nodes there are.
        if (! fresh)
            next = first;
        for (std::size_t i = 0; i < names; ++i)
            node.push_back (nameOf (next++));
    }
    return shape;
}

/** JUCE's binary form written byte by byte: building a tree of a million names through JUCE would take the
    very minutes the caps prevent. */
juce::MemoryBlock binaryOf (const Shape& shape)
{
    // A node is its type, its number of properties, the names with their values, its number of
    // children and then those children. The shape needs at least one node, as its first entry
    // becomes the root.
    juce::MemoryOutputStream out;
    const auto writeNode = [&] (const char* type, const std::vector<std::string>& names, int children)
    {
        // The extra byte is the terminating null, by which the reader finds the end of the string.
        out.write (type, std::strlen (type) + 1);
        out.writeCompressedInt (static_cast<int> (names.size()));
        for (const auto& name : names)
        {
            out.write (name.c_str(), name.size() + 1);
            out.writeCompressedInt (0); // an empty value
        }
        out.writeCompressedInt (children);
    };
    // The root announces its children before they are written, so the count must match the loop
    // below or the data would be damaged.
    writeNode ("r", shape.front(), static_cast<int> (shape.size()) - 1);
    for (std::size_t i = 1; i < shape.size(); ++i)
        writeNode ("c", shape[i], 0);
    return out.getMemoryBlock();
}

// Gives the same nodes as the binary form, with each name as an attribute that has an empty value.
// The children close themselves and the root is closed at the end, so the depth is two at most.
std::string xmlOf (const Shape& shape)
{
    std::string text;
    const auto writeNode = [&] (const char* type, const std::vector<std::string>& names, bool closes)
    {
        text += "<";
        text += type;
        for (const auto& name : names)
            text += " " + name + "=\"\"";
        text += closes ? "/>" : ">";
    };
    writeNode ("r", shape.front(), false);
    for (std::size_t i = 1; i < shape.size(); ++i)
        writeNode ("c", shape[i], true);
    return text + "</r>";
}

/** One reader of the instrument, given a file's shape; true when it reads the file. */
struct NamedReader
{
    const char* name;
    FileKind kind;
    // Takes both forms so that all the readers share one signature. isXml tells the caller which
    // of the two to fill; the other may stay empty.
    std::function<bool (const juce::File& folder, const std::string& xml, const juce::MemoryBlock& tree)> read;
    bool isXml;
};

bool readsTreeFile (const juce::File& file, FileKind kind, const juce::MemoryBlock& tree)
{
    // The tree is compressed at the fastest level, and the inner block ends the stream so that the
    // file gets complete data.
    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zip (compressed, 1, 0);
        zip.write (tree.getData(), tree.getSize());
    }
    file.replaceWithData (compressed.getData(), compressed.getDataSize());
    ReadStatus status;
    const auto read = KV_GzipHandler::getValueTreeFromFile (file, kind, status).isValid();
    // A valid tree and an ok status have to agree, so each case run through this helper also
    // checks the reported status.
    EXPECT_EQ (read, status == ReadStatus::ok);
    return read;
}

bool readsXmlFile (const juce::File& file, FileKind kind, const std::string& xml)
{
    file.replaceWithData (xml.data(), xml.size());
    return bounded::readXmlFile (file, kind) != nullptr;
}

// Built on the first call and kept, so the callers can hold references to its entries.
const std::vector<NamedReader>& namedReaders()
{
    static const std::vector<NamedReader> readers {
        { "properties", FileKind::properties,
          [] (const juce::File& folder, const std::string&, const juce::MemoryBlock& tree)
          { return readsTreeFile (folder.getChildFile ("props.kelvra"), FileKind::properties, tree); },
          false },
        { "controller layout", FileKind::controllerLayout,
          [] (const juce::File& folder, const std::string&, const juce::MemoryBlock& tree)
          { return readsTreeFile (folder.getChildFile ("Live.kvcc"), FileKind::controllerLayout, tree); },
          false },
        { "library", FileKind::library,
          [] (const juce::File& folder, const std::string&, const juce::MemoryBlock& tree)
          { return readsTreeFile (folder.getChildFile ("VORN_md_lib.kelvra"), FileKind::library, tree); },
          false },
        { "patch", FileKind::patch,
          [] (const juce::File& folder, const std::string& xml, const juce::MemoryBlock&)
          { return readsXmlFile (folder.getChildFile ("Patch.xml"), FileKind::patch, xml); },
          true },
        { "host state", FileKind::hostState,
          [] (const juce::File&, const std::string& xml, const juce::MemoryBlock&)
          {
              // Lays the block out by hand as a marker, a length and the text. The length counts
              // the null byte at the end, which c_str supplies.
              juce::MemoryOutputStream block;
              block.writeInt (0x21324356);
              block.writeInt (static_cast<int> (xml.size() + 1));
              block.write (xml.c_str(), xml.size() + 1);
              return bounded::parseXmlBlock (block.getData(), block.getDataSize()) != nullptr;
          },
          true },
        { "settings", FileKind::settings,
          [] (const juce::File& folder, const std::string& xml, const juce::MemoryBlock&)
          { return readsXmlFile (folder.getChildFile ("Torvane.settings"), FileKind::settings, xml); },
          true },
    };
    return readers;
}

// Builds just the form this reader takes, since the shapes can be very large.
bool reads (const NamedReader& reader, const juce::File& folder, const Shape& shape)
{
    return reader.isXml ? reader.read (folder, xmlOf (shape), {}) : reader.read (folder, {}, binaryOf (shape));
}
} // namespace

TEST_F (BoundedReadTest, EveryReaderTakesNamesUpToItsKindsCapsAndRefusesOneMore)
{
    for (const auto& reader : namedReaders())
    {
        const auto limits = bounded::limitsOf (reader.kind);
        const auto perNode = limits.namesPerNode;
        // Finding a repeat means comparing each name with those before it: 4 names take 0 + 1 + 2
        // + 3 = 6 comparisons, which is 4 * 3 / 2. The cap on names must be at least 2, or the
        // next line would divide by zero.
        const auto nodeComparisons = perNode * (perNode - 1) / 2;
        // The division rounds down, so this many full nodes fit and one more does not. With a
        // limit of 20 and 6 comparisons a node, 3 nodes need 18 and 4 need 24.
        const auto fullNodes = limits.nameComparisons / nodeComparisons;
        ASSERT_GE (fullNodes, 2u) << "a file holds more than one node of the most names";
        // Two names are the types "r" and "c"; the properties fill nodes of 1000 fresh names.
        const auto spread = [] (std::size_t distinct)
        {
            Shape shape;
            // Stops two names short because the types take two. For 2502 distinct names it makes
            // 2500, in nodes of 1000, 1000 and 500.
            for (std::size_t i = 0; i + 2 < distinct; ++i)
            {
                if (i % 1000 == 0)
                    shape.emplace_back();
                shape.back().push_back (nameOf (i));
            }
            return shape;
        };

        struct Case
        {
            const char* what;
            Shape shape;
            bool read;
        };
        // The cases around the comparison cap and the node over its cap repeat their names, which
        // keeps the distinct names few, so that limit is not the one being tested.
        const Case cases[] = {
            { "a node at the cap", shapeOf (2, perNode, true), true },
            { "a node over the cap", shapeOf (2, perNode + 1, false), false },
            { "a name twice in a node", Shape { { "a", "b", "a" } }, false },
            { "distinct names at the cap", spread (limits.distinctNames), true },
            { "distinct names over the cap", spread (limits.distinctNames + 1), false },
            { "full nodes at the comparison cap", shapeOf (fullNodes, perNode, false), true },
            { "one full node more", shapeOf (fullNodes + 1, perNode, false), false },
        };
        for (const auto& c : cases)
            EXPECT_EQ (reads (reader, home.getFolder(), c.shape), c.read) << reader.name << ": " << c.what;
    }
}

TEST_F (BoundedReadTest, XmlTakesElementsAndTextsUpToItsNodeCap)
{
    for (const auto kind : { FileKind::patch, FileKind::hostState, FileKind::settings })
    {
        // The halved cases below rely on this cap being even; with an odd cap, the first shape
        // meant to be refused would fit exactly.
        const auto cap = bounded::limitsOf (kind).treeNodes;
        // JUCE makes an element of each element, each character data section and each text that is not all
        // blanks (a comment does not end a text).
        const auto documentOf = [] (std::size_t nodes, const std::string& node)
        {
            std::string text = "<r>";
            // Starts at 1 because the root is a node as well, so nodes is the full count when each
            // piece adds one.
            for (std::size_t i = 1; i < nodes; ++i)
                text += node;
            return text + "</r>";
        };
        struct Case
        {
            std::string text;
            bool read;
        };
        // An element with text counts twice. For a cap of 10, cap / 2 gives 1 + 4 * 2 = 9 nodes
        // and is read, while cap / 2 + 1 gives 1 + 5 * 2 = 11 and is refused. With blank text the
        // same count of elements gives just 6.
        const Case cases[] = {
            { documentOf (cap, "<c/>"), true },
            { documentOf (cap + 1, "<c/>"), false },
            { documentOf (cap + 1, "<c> </c>"), false },
            { documentOf (cap + 1, "<![CDATA[]]>"), false },
            { documentOf (cap / 2, "<c>x</c>"), true },
            { documentOf (cap / 2 + 1, "<c>x</c>"), false },
            { documentOf (cap / 2 + 1, "<c>&amp;<!---->&#65;</c>"), false },
            { documentOf (cap / 2 + 1, "<c>  \n</c>"), true },
        };
        // The message shows the first 40 characters, since the documents grow with the cap.
        for (const auto& c : cases)
            EXPECT_EQ (bounded::isSafeXml (c.text.data(), c.text.size(), kind), c.read) << c.text.substr (0, 40);
    }
}

// A file's cost grows with its size, not with its square: sixteen times the names take at most a few times
// sixteen times as long, whichever reader and shape (before the caps, a million names took minutes).
TEST_F (BoundedReadTest, EveryReadersWorkGrowsLinearlyWithItsNames)
{
    using Clock = std::chrono::steady_clock;
    const auto bestOfThree = [&] (const NamedReader& reader, const Shape& shape)
    {
        // The input is built before the clock starts. The timed call still includes writing the
        // file and, for trees, compressing it.
        const auto xml = reader.isXml ? xmlOf (shape) : std::string();
        const auto tree = reader.isXml ? juce::MemoryBlock() : binaryOf (shape);
        auto best = Clock::duration::max();
        // Other work on the machine can only add time, so the shortest of three runs is the
        // nearest to the real cost.
        for (int round = 0; round < 3; ++round)
        {
            const auto start = Clock::now();
            // The result is not checked: a shape over a cap is refused, and that refusal must be
            // quick as well.
            reader.read (home.getFolder(), xml, tree);
            best = std::min (best, Clock::now() - start);
        }
        return std::chrono::duration<double> (best).count();
    };

    // 8192 names against 131072, which in nodes of 64 are 128 nodes against 2048.
    constexpr std::size_t small = 1 << 13;
    constexpr std::size_t factor = 16;
    for (const auto& reader : namedReaders())
    {
        struct Case
        {
            const char* what;
            std::function<Shape (std::size_t)> shapeOfNames;
        };
        // The shapes load one long node, many distinct names and many repeated names in turn,
        // since each could hide its own quadratic cost.
        const Case cases[] = {
            { "distinct names in one node", [] (std::size_t names) { return shapeOf (1, names, true); } },
            { "distinct names in nodes of 64", [] (std::size_t names) { return shapeOf (names / 64, 64, true); } },
            { "the same 64 names in every node", [] (std::size_t names) { return shapeOf (names / 64, 64, false); } },
        };
        for (const auto& c : cases)
        {
            const auto smallTime = bestOfThree (reader, c.shapeOfNames (small));
            const auto largeTime = bestOfThree (reader, c.shapeOfNames (small * factor));
            // Allows 64 times the small run plus a millisecond, which absorbs noise when the small
            // run is very short. Quadratic work would take about 256 times as long, so it fails
            // clearly.
            EXPECT_LT (largeTime, 4.0 * factor * smallTime + 0.001) << reader.name << ": " << c.what;
        }
    }
}
