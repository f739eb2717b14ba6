/*
 * Reads entries of a CPT archive through the Input interface, once from a plain and once from an
 * enciphered archive, with the same results expected. SetUp writes three entries to a file in a
 * temporary home and opens it as a CPTFile, from which each test creates its own reader. The tests
 * check positions and the end of an entry, lines, numbers and the exceptions thrown.
 */
#include "CPTTestArchives.h"

#include <KV_Shared_Lib/CPT/kvlCPTFile.h>
#include <KV_Shared_Lib/CPT/kvlCPTFileInput.h>
#include <KV_Shared_Lib/CPT/kvlException.h>
#include <support/ScopedTestHome.h>

#include <gtest/gtest.h>

#include <memory>

using kelvra::kvl::Input;

namespace
{
class CPTFileInputTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        kelvra::kvl::CPTWriter writer;
        writer.addFile ("lines.txt", torvane::test::textData ("first\nsecond line\n"));
        writer.addFile ("numbers.bin", juce::MemoryBlock ("\x12\x34\xFF\xFE\x01\x02\x03\x04", 8));
        writer.addFile ("big.bin", torvane::test::patternData (9000));
        if (GetParam())
            writer.setEncipherment (77);
        archive = std::make_unique<kelvra::kvl::CPTFile> (
            torvane::test::writeArchive (writer, home.getFolder().getChildFile ("i.cpt5")).getFullPathName(), home.getFolder());
    }

    std::unique_ptr<Input> open (const char* path) { return std::unique_ptr<Input> (archive->CreateInputStreamForPath (path)); }

    // Declared before the archive, so the folder is removed only after the archive object is gone.
    torvane::test::ScopedTestHome home;
    std::unique_ptr<kelvra::kvl::CPTFile> archive;
};
} // namespace

TEST_P (CPTFileInputTest, ReadStopsAtTheEntryEnd)
{
    auto input = open ("big.bin");
    EXPECT_EQ (input->GetSize(), 9000u);

    std::vector<uint8_t> buffer (10000);
    input->Seek (8000, Input::POS::start);
    // Just 1000 of the 9000 bytes remain after offset 8000, so the read is cut short there instead
    // of running on into the archive.
    EXPECT_EQ (input->Read (buffer.data(), 5000), 1000u);
    EXPECT_TRUE (input->Eof());
    EXPECT_EQ (input->Read (buffer.data(), 10), 0u);

    const auto expected = torvane::test::patternData (9000);
    EXPECT_EQ (std::memcmp (buffer.data(), static_cast<const uint8_t*> (expected.getData()) + 8000, 1000), 0);

    // Seeks: from the end, relative, and an unknown origin that changes nothing.
    input->Seek (100, Input::POS::end);
    // From the end, the offset counts backwards: 9000 - 100 = 8900.
    EXPECT_EQ (input->CurPos(), 8900u);
    input->Seek (50, Input::POS::current);
    EXPECT_EQ (input->CurPos(), 8950u);
    input->Seek (1, static_cast<Input::POS> (7));
    EXPECT_EQ (input->CurPos(), 8950u);

    input->Close();
    EXPECT_EQ (input->CurPos(), 0u);
    // Closing a second time must do no harm.
    input->Close();
}

TEST_P (CPTFileInputTest, ReadsLinesAndBigEndianNumbers)
{
    auto lines = open ("lines.txt");
    uint8_t buffer[32] {};
    // The result is the buffer size less one for the terminator, not the length of the line; the
    // newline is kept in the text.
    EXPECT_EQ (lines->ReadLine (buffer, sizeof (buffer)), 31u);
    EXPECT_STREQ (reinterpret_cast<char*> (buffer), "first\n");

    uint8_t small[5] {};
    EXPECT_EQ (lines->ReadLine (small, sizeof (small)), 4u);
    EXPECT_STREQ (reinterpret_cast<char*> (small), "seco");

    auto numbers = open ("numbers.bin");
    // The first byte is the most significant whichever order is asked for: 12 34 gives 0x1234 even
    // with little.
    EXPECT_EQ (numbers->ReadShort (Input::ENDIANNESS::little), 0x1234);
    EXPECT_EQ (numbers->ReadShort (Input::ENDIANNESS::big), -2); // 0xFFFE, signed
    EXPECT_EQ (numbers->ReadLong (Input::ENDIANNESS::little), 0x01020304u);
    EXPECT_TRUE (numbers->Eof());
    // Past the end a byte reads as 0 and nothing is thrown.
    EXPECT_EQ (numbers->ReadByte(), 0);
}

TEST_P (CPTFileInputTest, ReadFloatIsUnimplemented)
{
    auto input = open ("numbers.bin");
    try
    {
        input->ReadFloat (Input::ENDIANNESS::big);
        FAIL() << "ReadFloat returned";
    }
    catch (const kelvra::kvl::Exception& e)
    {
        EXPECT_EQ (e.message, "Unimplemented");
        EXPECT_EQ (e.code, -64444);
        EXPECT_EQ (e.sourceFile, "modules/KV_Shared_Lib/CPT/kvlCPTFileInput");
    }
}

TEST_P (CPTFileInputTest, AnArchiveGoneBeforeTheReaderOpensIsReported)
{
    // The archive object exists since SetUp, so the exception must come from creating the reader.
    home.getFolder().getChildFile ("i.cpt5").deleteFile();
    try
    {
        open ("big.bin");
        FAIL() << "no exception";
    }
    catch (const kelvra::kvl::Exception& e)
    {
        EXPECT_EQ (e.message, "Couldn't open file");
        EXPECT_EQ (e.code, -69999);
    }
}

// Runs each TEST_P with GetParam() false and then true, which SetUp turns into the encipherment
// choice.
INSTANTIATE_TEST_SUITE_P (PlainAndEnciphered, CPTFileInputTest, ::testing::Bool(),
                          [] (const auto& info) { return info.param ? "Enciphered" : "Plain"; });
