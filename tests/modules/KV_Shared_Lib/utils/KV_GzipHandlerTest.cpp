/*
 * Writes juce::ValueTree objects to disk through KV_GzipHandler, reads them back and checks what
 * survives, what is refused and how a failure shows. The fixture hands the tests one path below a
 * test home, and a test usually writes, reads the same path again and compares with
 * isEquivalentTo. A failed read shows as an invalid tree, or as a null pointer when XML is asked
 * for, while a failed write returns false. The later tests make the write itself fail and then
 * look at what is left on disk.
 */
#include <support/ScopedTestHome.h>

#include <KV_Shared_Lib/utils/KV_AtomicFileWrite.h>
#include <KV_Shared_Lib/utils/KV_GzipHandler.h>

#include <gtest/gtest.h>

namespace
{
// Holds one property for each of five value types, plus children two levels deep, so a single
// comparison covers types, nesting and order. The two direct children have different type names,
// which lets a test tell a swapped order from the right one.
juce::ValueTree makeTypedTree()
{
    juce::ValueTree tree ("props");
    tree.setProperty ("text", "hello", nullptr);
    tree.setProperty ("int", 42, nullptr);
    tree.setProperty ("bool", true, nullptr);
    tree.setProperty ("double", 0.125, nullptr);
    // The cast binds before the shift, so the shift runs in 64 bits and gives 1099511627776. That
    // value does not fit in 32 bits, so a narrowed copy could not compare equal.
    tree.setProperty ("int64", (juce::int64) 1 << 40, nullptr);

    juce::ValueTree first ("first");
    first.setProperty ("x", -3, nullptr);
    first.appendChild (juce::ValueTree ("grandchild"), nullptr);
    tree.appendChild (first, nullptr);
    tree.appendChild (juce::ValueTree ("second"), nullptr);
    return tree;
}

struct GzipHandlerTest : ::testing::Test
{
    torvane::test::ScopedTestHome home;
    // Built from home, so it must stay declared after it: members are initialised in declaration
    // order. Nothing here creates the "store" folder.
    juce::File file = home.getFolder().getChildFile ("store/props.kelvra");
};
} // namespace

TEST_F (GzipHandlerTest, RoundTripKeepsTypesPropertiesAndChildOrder)
{
    const auto tree = makeTypedTree();
    ASSERT_TRUE (KV_GzipHandler::writeValueTreeToFile (tree, file)); // also creates the missing folder

    const auto read = KV_GzipHandler::getValueTreeFromFile (file);
    ASSERT_TRUE (read.isValid());
    EXPECT_TRUE (read.isEquivalentTo (tree));
    // The type checks are needed beside isEquivalentTo because juce::var compares numbers across
    // types: an int 42 that came back as an int64 42 would still count as equal.
    EXPECT_TRUE (read["int"].isInt());
    EXPECT_TRUE (read["bool"].isBool());
    EXPECT_TRUE (read["double"].isDouble());
    EXPECT_TRUE (read["int64"].isInt64());
    EXPECT_EQ (read.getChild (0).getType().toString(), "first");
    EXPECT_EQ (read.getChild (1).getType().toString(), "second");

    const auto xml = KV_GzipHandler::getXmlFromFile (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("props"));
}

TEST_F (GzipHandlerTest, TheFileIsABareZlibStream)
{
    ASSERT_TRUE (KV_GzipHandler::writeValueTreeToFile (makeTypedTree(), file));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_GE (bytes.getSize(), 2u);
    EXPECT_EQ ((unsigned char) bytes[0], 0x78); // zlib header, deflate with a 32 KiB window
    // The zlib header rule: the first two bytes, read as one big-endian number, are a multiple of
    // 31. For example 0x78 0x9C is 30876, which is 31 * 996.
    EXPECT_EQ ((((unsigned char) bytes[0]) * 256 + (unsigned char) bytes[1]) % 31, 0);
}

TEST_F (GzipHandlerTest, ASmallTreeOverALargeOneLeavesOnlyTheSmallOne)
{
    auto large = makeTypedTree();
    // Makes the first file clearly longer than the second. A juce::FileOutputStream opened on an
    // existing file starts at its end, so a writer that did not replace the old content would
    // leave the large tree in front, and the read below would return that one.
    for (int i = 0; i < 200; ++i)
        large.appendChild (juce::ValueTree ("filler").setProperty ("n", juce::String::repeatedString ("x", 100), nullptr),
                           nullptr);
    ASSERT_TRUE (KV_GzipHandler::writeValueTreeToFile (large, file));

    const juce::ValueTree small ("small");
    ASSERT_TRUE (KV_GzipHandler::writeValueTreeToFile (small, file));
    EXPECT_TRUE (KV_GzipHandler::getValueTreeFromFile (file).isEquivalentTo (small));
}

TEST_F (GzipHandlerTest, ForeignOrMissingDataReadsAsInvalid)
{
    file.getParentDirectory().createDirectory();
    const auto tree = makeTypedTree();

    // Plain XML of the same tree.
    ASSERT_TRUE (file.replaceWithText (tree.toXmlString()));
    EXPECT_FALSE (KV_GzipHandler::getValueTreeFromFile (file).isValid());

    // The same binary tree in a gzip container (with its gzip header) is not this format either.
    {
        // The stream appends to an existing file, so the XML from the step above has to go first
        // or it would stand before the gzip header.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        // Window bits of 31 are 15 for a 32 KiB window plus 16, which asks zlib for a gzip
        // wrapper; -1 is the default compression level. The block matters too: zip is destroyed
        // before stream, so its last bytes are flushed into a file that is still open.
        juce::GZIPCompressorOutputStream zip (stream, -1, 31);
        tree.writeToStream (zip);
    }
    EXPECT_FALSE (KV_GzipHandler::getValueTreeFromFile (file).isValid());

    ASSERT_TRUE (file.replaceWithText (""));
    EXPECT_FALSE (KV_GzipHandler::getValueTreeFromFile (file).isValid());

    EXPECT_FALSE (KV_GzipHandler::getValueTreeFromFile (home.getFolder().getChildFile ("missing")).isValid());
    EXPECT_EQ (KV_GzipHandler::getXmlFromFile (home.getFolder().getChildFile ("missing")), nullptr);
    EXPECT_FALSE (KV_GzipHandler::getValueTreeFromFile (home.getFolder()).isValid());

    // Random bytes must not crash the reader.
    juce::Random random (7);
    for (int round = 0; round < 20; ++round)
    {
        // nextInt (4096) gives 0 to 4095, so the block holds 1 to 4096 bytes and noise[0] below
        // exists in each round. The fixed seed repeats the same bytes on every run.
        juce::MemoryBlock noise ((size_t) random.nextInt (4096) + 1);
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        // Even rounds start with the usual zlib first byte, so the reader cannot turn them down on
        // that byte alone. The result is ignored, since the point is that the call returns.
        if (round % 2 == 0)
            noise[0] = (char) 0x78;
        ASSERT_TRUE (file.replaceWithData (noise.getData(), noise.getSize()));
        KV_GzipHandler::getValueTreeFromFile (file);
    }
}

TEST_F (GzipHandlerTest, AnInvalidTreeReadsBackInvalid)
{
    // Writing an invalid tree counts as a success and creates a file; the invalid state shows up
    // again on reading.
    ASSERT_TRUE (KV_GzipHandler::writeValueTreeToFile (juce::ValueTree(), file));
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_FALSE (KV_GzipHandler::getValueTreeFromFile (file).isValid());
}

TEST_F (GzipHandlerTest, WritingToAFolderWritesNothing)
{
    const auto folder = home.getFolder().getChildFile ("folder");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_FALSE (KV_GzipHandler::writeValueTreeToFile (makeTypedTree(), folder));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (GzipHandlerTest, AFailedWriteLeavesTheOldFileIntactAndIsReported)
{
    const auto tree = makeTypedTree();
    ASSERT_TRUE (KV_GzipHandler::writeValueTreeToFile (tree, file));

    // A writer that gives up half way (as a full disk would).
    const auto written = kelvra::writeFileAtomically (file,
                                                      [] (juce::OutputStream& stream)
                                                      {
                                                          // Some bytes are already written when the callback
                                                          // returns false, so the old content survives only if
                                                          // they did not go straight into the target file.
                                                          stream.writeString ("half a file");
                                                          return false;
                                                      });
    EXPECT_FALSE (written);
    EXPECT_TRUE (KV_GzipHandler::getValueTreeFromFile (file).isEquivalentTo (tree));
    // No temporary sibling is left behind.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

TEST_F (GzipHandlerTest, AParentThatIsAFileFailsTheWrite)
{
    const auto blocker = home.getFolder().getChildFile ("blocker");
    // A regular file stands where the parent folder would have to be, so that folder cannot be
    // created. The text is compared afterwards to show that the blocker was not replaced.
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    EXPECT_FALSE (KV_GzipHandler::writeValueTreeToFile (makeTypedTree(), blocker.getChildFile ("props.kelvra")));
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
}
