/*
 * Checks the archive reader against archives packed by the test writer, both plain and enciphered,
 * and against ones damaged on purpose. The fixture's tests run once for each form: they pack a
 * fixed set of entries, open the result and compare streams, folder listings and the copies made
 * on disk. The format tests mostly patch bytes of a written archive and expect either an exact
 * exception or reads that stay in bounds. An archive has to be finished on disk before a reader is
 * constructed, because the constructor already checks it and throws.
 */
#include "CPTTestArchives.h"

#include <KV_Shared_Lib/CPT/kvlCPTFile.h>
#include <KV_Shared_Lib/CPT/kvlCPTFileInput.h>
#include <KV_Shared_Lib/CPT/kvlException.h>
#include <support/ScopedTestHome.h>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using kelvra::kvl::CPTFile;
using kelvra::kvl::CPTWriter;
using torvane::test::patchAt;
using torvane::test::patchBytes;
using torvane::test::patternData;
using torvane::test::textData;

namespace
{
constexpr int formatFailureCode = -64444;
constexpr int openFailureCode = -69999;
constexpr size_t multiBlockSize = 10000; // spans three 4096-byte blocks

// The buffer has one spare byte so that an empty entry still gives a real pointer to read into. It
// is then cut to the count Read returns, so a short read yields a smaller block and fails the
// caller's comparison. The path must name a file entry, since an unknown one gives a null stream.
juce::MemoryBlock readAll (CPTFile& archive, const juce::String& path)
{
    std::unique_ptr<kelvra::kvl::Input> input (archive.CreateInputStreamForPath (path));
    juce::MemoryBlock data (input->GetSize() + 1);
    data.setSize (input->Read (static_cast<uint8_t*> (data.getData()), input->GetSize()));
    return data;
}

/** Opens an archive and returns the exception it throws, or nothing. */
std::optional<kelvra::kvl::Exception> openingFailure (const juce::File& file)
{
    // Only the archive's own exception type is caught; another type escapes and fails the test.
    // The exception is returned as a copy, which outlives the handler.
    try
    {
        CPTFile archive (file.getFullPathName());
        return std::nullopt;
    }
    catch (const kelvra::kvl::Exception& e)
    {
        return e;
    }
}

// The parameter says whether the archive is enciphered, so each TEST_P below has to hold for both
// forms with the same expectations.
class CPTFileTest : public ::testing::TestWithParam<bool>
{
protected:
    // Packs entries chosen for their edges: one spanning blocks, one empty, one several folders
    // deep and a folder without files. Values of menuText with equal length give archives of equal
    // size, which the test of a replaced archive relies on.
    CPTWriter makeWriter (const char* menuText = "menu") const
    {
        CPTWriter writer;
        writer.setInformation ("Torvane skin");
        EXPECT_TRUE (writer.addFile ("sliders/knob-black-centre.png", patternData (multiBlockSize)).wasOk());
        EXPECT_TRUE (writer.addFile ("buttons/menu.png", textData (menuText)).wasOk());
        EXPECT_TRUE (writer.addFile ("buttons/empty.png", {}).wasOk());
        EXPECT_TRUE (writer.addFile ("keyboard/deep/nest/config.xml", textData ("<keyboard/>\nsecond line\n")).wasOk());
        EXPECT_TRUE (writer.addFile ("misc/exact.bin", patternData (512, 7)).wasOk()); // a multiple of 256
        EXPECT_TRUE (writer.addFolder ("icons").wasOk());
        // The seed can be set after the entries, as here, or before them, as the format tests do.
        if (GetParam())
            writer.setEncipherment (0xC0FFEEu);
        return writer;
    }

    juce::File makeArchive (const juce::String& name = "data.cpt5") const
    {
        return torvane::test::writeArchive (makeWriter(), home.getFolder().getChildFile (name));
    }

    // Separate from the archive's own folder, so that counting files here counts copies only.
    juce::File cacheFolder() const { return home.getFolder().getChildFile ("copies"); }

    // Googletest builds a new fixture object for each test and parameter value, so each gets its
    // own home.
    torvane::test::ScopedTestHome home;
};
} // namespace

TEST_P (CPTFileTest, ReadsWhatTheWriterPacked)
{
    const auto file = makeArchive();
    CPTFile archive (file.getFullPathName(), cacheFolder());

    EXPECT_EQ (archive.isEnciphered(), GetParam());
    EXPECT_FLOAT_EQ (archive.getVersion(), 5.0f);
    EXPECT_EQ (archive.getInformation(), "Torvane skin");

    EXPECT_TRUE (archive.IsPathFolder ("keyboard/deep/nest"));
    EXPECT_TRUE (archive.IsPathFolder ("icons"));
    EXPECT_FALSE (archive.IsPathFolder ("buttons/menu.png"));
    EXPECT_TRUE (archive.PathExists ("buttons/menu.png"));
    EXPECT_FALSE (archive.PathExists ("Buttons/menu.png")); // names compare case-sensitively
    // An unknown name is reported by a null stream, not by an exception.
    EXPECT_EQ (archive.CreateInputStreamForPath ("nothing.png"), nullptr);

    EXPECT_EQ (readAll (archive, "sliders/knob-black-centre.png"), patternData (multiBlockSize));
    EXPECT_EQ (readAll (archive, "buttons/menu.png"), textData ("menu"));
    // Unlike the unknown name above, an empty entry does have a stream, of size 0.
    EXPECT_EQ (readAll (archive, "buttons/empty.png").getSize(), 0u);
    EXPECT_EQ (readAll (archive, "misc/exact.bin"), patternData (512, 7));

    std::vector<juce::String> children;
    archive.GetPathChildren ("buttons", children);
    // Children come back as full archive paths in the order they were packed; sorted by name,
    // empty.png would come first.
    EXPECT_EQ (children, (std::vector<juce::String> { "buttons/menu.png", "buttons/empty.png" }));
    // Emptied so that the last check sees only what the next two calls add.
    children.clear();
    archive.GetPathChildren ("buttons/menu.png", children); // a file has no children
    archive.GetPathChildren ("nowhere", children);
    EXPECT_TRUE (children.empty());
}

TEST_P (CPTFileTest, CopiesEntriesOnceIntoAPrivateFolderKeyedByTheArchive)
{
    const auto file = makeArchive();
    CPTFile archive (file.getFullPathName(), cacheFolder());

    const auto copy = archive.GetJuceFileForPath ("buttons/menu.png");
    // The copy keeps the entry's folder, while .png gives way to .kelvra.
    EXPECT_EQ (copy, archive.getCopyFolder().getChildFile ("buttons/menu.kelvra"));
    EXPECT_TRUE (copy.isAChildOf (cacheFolder()));
    EXPECT_EQ (copy.loadFileAsString(), "menu");

    struct stat status
    {
    };
    // An ASSERT, because the mode checked next means nothing if stat failed.
    ASSERT_EQ (::stat (archive.getCopyFolder().getFullPathName().toRawUTF8(), &status), 0);
    // The mask drops the file type bits; 0700 gives access to the owner alone.
    EXPECT_EQ (status.st_mode & 0777, 0700u);

    // A copy made once is reused, not rewritten.
    copy.replaceWithText ("changed");
    EXPECT_EQ (archive.GetJuceFileForPath ("buttons/menu.png"), copy);
    EXPECT_EQ (copy.loadFileAsString(), "changed");

    juce::MemoryBlock copied;
    archive.GetJuceFileForPath ("sliders/knob-black-centre.png").loadFileAsData (copied);
    EXPECT_EQ (copied, patternData (multiBlockSize));
    // loadFileAsData appends to the block it is given, so the previous file's bytes have to go
    // first.
    copied.reset();
    archive.GetJuceFileForPath ("misc/exact.bin").loadFileAsData (copied);
    EXPECT_EQ (copied, patternData (512, 7));

    const auto empty = archive.GetJuceFileForPath ("buttons/empty.png");
    // An empty entry must give a real file of no bytes, as opposed to the File() returned for an
    // unknown name below.
    EXPECT_TRUE (empty.existsAsFile());
    EXPECT_EQ (empty.getSize(), 0);

    // Unknown names and folders give an empty file and create nothing.
    const auto before = cacheFolder().findChildFiles (juce::File::findFiles, true).size();
    EXPECT_EQ (archive.GetJuceFileForPath ("buttons/none.png"), juce::File());
    EXPECT_EQ (archive.GetJuceFileForPath ("icons"), juce::File());
    EXPECT_EQ (cacheFolder().findChildFiles (juce::File::findFiles, true).size(), before);
    EXPECT_TRUE (cacheFolder().findChildFiles (juce::File::findFiles, true, "*.part-*").isEmpty());
}

// Both archives use the same path, so the path alone can't tell their copies apart. The entry name
// is the same too, so the differing copies must lie in different folders.
TEST_P (CPTFileTest, ARegeneratedArchiveNeverServesStaleCopies)
{
    const auto file = makeArchive();
    juce::File firstCopy;
    {
        CPTFile archive (file.getFullPathName(), cacheFolder());
        firstCopy = archive.GetJuceFileForPath ("buttons/menu.png");
        EXPECT_EQ (firstCopy.loadFileAsString(), "menu");
    }

    CPTWriter writer;
    ASSERT_TRUE (writer.addFile ("buttons/menu.png", textData ("a new menu image")).wasOk());
    torvane::test::writeArchive (writer, file);
    // Ten seconds ahead, so that the time differs from the first archive's even if both were
    // written within one tick of the file system's clock.
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10));

    CPTFile archive (file.getFullPathName(), cacheFolder());
    const auto secondCopy = archive.GetJuceFileForPath ("buttons/menu.png");
    EXPECT_NE (secondCopy, firstCopy);
    EXPECT_EQ (secondCopy.loadFileAsString(), "a new menu image");
}

// Path, size and modification time all match the old archive's, so copies keyed by these alone
// would still read "menu". The key has to reflect something more of the archive.
TEST_P (CPTFileTest, AnArchiveReplacedByOneOfTheSameSizeAndTimeServesItsOwnCopies)
{
    const auto file = makeArchive();
    const auto time = file.getLastModificationTime();
    {
        CPTFile archive (file.getFullPathName(), cacheFolder());
        EXPECT_EQ (archive.GetJuceFileForPath ("buttons/menu.png").loadFileAsString(), "menu");
    }

    // One entry's bytes differ; size and time stay, as after cp -p or a package install.
    const auto sizeBefore = file.getSize();
    ASSERT_TRUE (file.deleteFile());
    torvane::test::writeArchive (makeWriter ("MENU"), file);
    // Set after writing, since the write itself moves the time.
    ASSERT_TRUE (file.setLastModificationTime (time));
    // If the sizes differed, the size alone could tell the archives apart and the test would prove
    // nothing more.
    ASSERT_EQ (file.getSize(), sizeBefore);

    CPTFile archive (file.getFullPathName(), cacheFolder());
    EXPECT_EQ (archive.GetJuceFileForPath ("buttons/menu.png").loadFileAsString(), "MENU");
}

// The constructor with one argument picks the cache folder itself, which has to resolve to a place
// inside the test home.
TEST_P (CPTFileTest, TheDefaultCacheFolderIsTheUsersCache)
{
    const auto file = makeArchive();
    CPTFile archive (file.getFullPathName());
    EXPECT_TRUE (archive.GetJuceFileForPath ("buttons/menu.png").isAChildOf (home.getFolder().getChildFile ("cache")));
}

// Runs each test above twice. The lambda supplies the suffix of the test's name, as in
// ReadsWhatTheWriterPacked/Plain for false.
INSTANTIATE_TEST_SUITE_P (PlainAndEnciphered, CPTFileTest, ::testing::Bool(),
                          [] (const auto& info) { return info.param ? "Enciphered" : "Plain"; });

// Looks at the raw file instead of going through the reader: byte 0 is the flag, bytes 1 to 4 are
// the seed, and the table and the data must not be legible.
TEST (CPTFileFormat, AnEncipheredArchiveKeepsBlockZeroPlainAndHidesTheRest)
{
    torvane::test::ScopedTestHome home;
    CPTWriter writer;
    writer.setEncipherment (0x01020304u);
    ASSERT_TRUE (writer.addFile ("misc/plain-text.txt", textData ("visible only when deciphered")).wasOk());
    const auto file = torvane::test::writeArchive (writer, home.getFolder().getChildFile ("e.cpt5"));

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto* data = static_cast<const uint8_t*> (bytes.getData());
    EXPECT_EQ (data[0], 1);
    // The seed is stored low byte first: 0x01020304 lies in the file as 04 03 02 01.
    EXPECT_EQ (data[1] | (data[2] << 8) | (data[3] << 16) | (data[4] << 24), 0x01020304);
    // findBytes returns -1 when there is no match.
    EXPECT_EQ (torvane::test::findBytes (bytes, "IDX!"), -1);
    EXPECT_EQ (torvane::test::findBytes (bytes, "visible"), -1);
    // An enciphered archive consists of whole blocks of 4096 bytes.
    EXPECT_EQ (bytes.getSize() % 4096, 0u);

    // A flag other than 1 means plain, whatever the seed bytes hold.
    CPTWriter plainWriter;
    ASSERT_TRUE (plainWriter.addFile ("a.txt", textData ("x")).wasOk());
    const auto plain = torvane::test::writeArchive (plainWriter, home.getFolder().getChildFile ("p.cpt5"));
    patchAt (plain, 0, { 2, 0xAA, 0xBB, 0xCC, 0xDD });
    CPTFile archive (plain.getFullPathName(), home.getFolder());
    // The seed bytes were overwritten as well, so a reader that used them would not find the
    // entry.
    EXPECT_FALSE (archive.isEnciphered());
    EXPECT_TRUE (archive.PathExists ("a.txt"));
}

// Each case packs a fresh sound archive, damages one spot and checks the exception's message, code
// and origin. The patched offsets depend on the layout given below, so a longer entry name or an
// information text would shift them.
TEST (CPTFileFormat, EveryFailureIsThrownWithItsMessageAndCode)
{
    torvane::test::ScopedTestHome home;
    const auto folder = home.getFolder();

    // One plain archive: an empty "INFO" chunk puts "IDX!" at 4116 and the one entry "f.bin" at 4128:
    // kind (2), name length (4), name (5), data offset at 4139, data size at 4143.
    const auto makeOne = [&] (const juce::String& name)
    {
        CPTWriter writer;
        writer.addFile ("f.bin", patternData (100));
        return torvane::test::writeArchive (writer, folder.getChildFile (name));
    };

    struct Case
    {
        // Also serves as the archive's file name and picks out the truncatedTable case in the
        // loop.
        const char* name;
        // Runs on the finished archive before it is opened.
        std::function<void (const juce::File&)> damage;
        const char* message;
        int code;
    };

    const std::vector<Case> cases {
        { "missing", [] (const juce::File& f) { f.deleteFile(); }, "Couldn't open file", openFailureCode },
        { "folder",
          [] (const juce::File& f)
          {
              // A folder does exist at the path but can't be read as a file, so it counts as a
              // failure to open and not as a bad format.
              f.deleteFile();
              f.createDirectory();
          },
          "Couldn't open file", openFailureCode },
        { "empty",
          [] (const juce::File& f)
          {
              // create makes sure that a file of no bytes is there; with no file at all the case
              // would end in the open failure code.
              f.replaceWithText ("");
              f.create();
          },
          "Not a valid CPT file", formatFailureCode },
        { "badMagic",
          [] (const juce::File& f) {
              // The magic number stands at 4096, right after block zero.
              patchAt (f, 4096, { 0xFF, 0x04, 0x0B, 0xF1 });
          },
          "Not a valid CPT file", formatFailureCode },
        { "version501",
          [] (const juce::File& f) {
              // The version is two 16-bit numbers, low byte first: 5 and 1 give 5 + 1 x 0.01 =
              // 5.01, one step above the accepted 5.0.
              patchAt (f, 4100, { 5, 0, 1, 0 });
          },
          "Wrong Version of CPT File", formatFailureCode },
        { "version499",
          [] (const juce::File& f) {
              // 4 + 99 x 0.01 = 4.99, one step below 5.0.
              patchAt (f, 4100, { 4, 0, 99, 0 });
          },
          "Wrong Version of CPT File", formatFailureCode },
        { "version6",
          [] (const juce::File& f) {
              patchAt (f, 4100, { 6, 0, 0, 0 });
          },
          "Wrong Version of CPT File", formatFailureCode },
        { "noInfo",
          [] (const juce::File& f) {
              // Only the tag's last letter changes, so a comparison of fewer than four letters
              // would let it pass.
              patchAt (f, 4108, { 'I', 'N', 'F', 'X' });
          },
          "Invalid CPT File", formatFailureCode },
        { "noIndex",
          [] (const juce::File& f) {
              patchAt (f, 4116, { 'I', 'D', 'X', '?' });
          },
          "Invalid CPT File", formatFailureCode },
        { "truncatedTable", [] (const juce::File&) {}, "Invalid CPT File", formatFailureCode },
        { "hugeInfo",
          [] (const juce::File& f) {
              // A text length of 0x7FFFFFFF = 2147483647, the largest signed 32-bit value; adding
              // an offset to it in that type would overflow.
              patchAt (f, 4112, { 0xFF, 0xFF, 0xFF, 0x7F });
          },
          "Invalid CPT File", formatFailureCode },
        { "hugeCount",
          [] (const juce::File& f) {
              // An entry count of 4294967295, or -1 if read as signed, for a table with one entry.
              // Both readings have to end in the format exception.
              patchAt (f, 4124, { 0xFF, 0xFF, 0xFF, 0xFF });
          },
          "Invalid CPT File", formatFailureCode },
        { "entryPastEnd",
          [] (const juce::File& f) {
              // 0x03E8 claims 1000 bytes for an entry of 100, so the start is still valid and only
              // the end lies outside the file.
              patchAt (f, 4143, { 0xE8, 0x03, 0, 0 });
          },
          "Invalid CPT File", formatFailureCode },
        { "offsetPastEnd",
          [] (const juce::File& f) {
              // Here the start itself is outside: 65536, in an archive with only 100 bytes of
              // data.
              patchAt (f, 4139, { 0, 0, 1, 0 });
          },
          "Invalid CPT File", formatFailureCode },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto file = makeOne (juce::String (c.name) + ".cpt5");
        if (juce::String (c.name) == "truncatedTable")
        {
            // FileOutputStream opens an existing file without clearing it, and truncate cuts at
            // the current position. The name starts at 4134, so one of its five letters remains.
            juce::FileOutputStream out (file);
            out.setPosition (4135); // inside the entry's name
            out.truncate();
        }
        else
        {
            c.damage (file);
        }

        const auto failure = openingFailure (file);
        ASSERT_TRUE (failure.has_value());
        EXPECT_EQ (failure->message, c.message);
        EXPECT_EQ (failure->code, c.code);
        // The origin is a path without its extension. The line number shifts with edits, so only
        // its being set is checked.
        EXPECT_EQ (failure->sourceFile, "modules/KV_Shared_Lib/CPT/kvlCPTFile");
        EXPECT_GT (failure->line, 0);
    }

    // A failed opening leaves no file open behind it.
    const auto countOpenFiles = [] { return juce::File ("/proc/self/fd").getNumberOfChildFiles (juce::File::findFiles); };
    // Made and damaged before the first count, so that the two counts can differ only by what the
    // openings leave behind.
    const auto invalid = makeOne ("leak.cpt5");
    patchAt (invalid, 4096, { 0 });
    const auto openBefore = countOpenFiles();
    // One descriptor left open per attempt would raise the count by 20.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE (openingFailure (invalid).has_value());
    EXPECT_EQ (countOpenFiles(), openBefore);

    // The version sum 4 + 100 x 0.01 is 5.0 in single precision and passes.
    const auto file = makeOne ("version4100.cpt5");
    patchAt (file, 4100, { 4, 0, 100, 0 });
    EXPECT_FALSE (openingFailure (file).has_value());
}

// The writer rejects such names, so each archive is packed under a harmless name that is then
// overwritten in the file.
TEST (CPTFileFormat, HostileEntryNamesAreNeverCopiedOutsideTheCacheFolder)
{
    torvane::test::ScopedTestHome home;
    const juce::StringArray hostile { "../escape.png", "/tmp/abs.png", "a\\back.png", "a//empty.png", "a/./dot.png" };
    // Must be at least as long as the longest name above: its 22 letters cover the 13 of
    // "../escape.png".
    const juce::String placeholderStem = "placeholderplaceholder";

    for (const auto& name : hostile)
    {
        SCOPED_TRACE (name);
        // The overwrite leaves the stored name length alone, so both names need the same length:
        // "../escape.png" replaces "placeholderpl".
        const auto placeholder = placeholderStem.substring (0, name.length());
        CPTWriter writer;
        ASSERT_TRUE (writer.addFile (placeholder, textData ("payload")).wasOk());
        EXPECT_TRUE (writer.addFile (name, {}).failed()); // the writer refuses them outright

        const auto file = torvane::test::writeArchive (writer, home.getFolder().getChildFile ("hostile.cpt5"));
        ASSERT_TRUE (patchBytes (file, placeholder, name));

        const auto cache = home.getFolder().getChildFile ("cache-of-" + juce::String (name.hashCode()));
        CPTFile archive (file.getFullPathName(), cache);
        // The name can still be looked up in the archive; only the copy to disk is refused, with
        // an empty File.
        EXPECT_TRUE (archive.PathExists (name));
        EXPECT_EQ (archive.GetJuceFileForPath (name), juce::File());
        // Searches the whole test home and not just the cache, so a copy that climbed out through
        // ../ would be found too.
        EXPECT_TRUE (home.getFolder().findChildFiles (juce::File::findFiles, true, "*.kelvra").isEmpty());
    }

    EXPECT_TRUE (CPTFile::isSafeEntryName ("keyboard/key-c-down.png"));
    EXPECT_FALSE (CPTFile::isSafeEntryName (""));
    // The closing slash leaves an empty last part, refused like the empty middle part of
    // "a//empty.png".
    EXPECT_FALSE (CPTFile::isSafeEntryName ("trailing/"));
    EXPECT_FALSE (CPTFile::isSafeEntryName (".."));
}

// Only a dot after the last slash starts an extension. Cutting "v1.2/image" at its last dot would
// give "v1.kelvra" and lose the folder.
TEST (CPTFileFormat, CopyNamesDropOnlyTheFileExtension)
{
    EXPECT_EQ (CPTFile::getCopyName ("buttons/menu.png"), "buttons/menu.kelvra");
    EXPECT_EQ (CPTFile::getCopyName ("keyboard/config"), "keyboard/config.kelvra");
    EXPECT_EQ (CPTFile::getCopyName ("v1.2/image"), "v1.2/image.kelvra");
}

TEST (CPTFileFormat, TextsDecodeAsAsciiUtf8OrLatin1)
{
    torvane::test::ScopedTestHome home;
    const auto utf8Name = juce::String::fromUTF8 ("misc/caf\xc3\xa9.png");

    CPTWriter writer;
    // The literal is split before the e because a hex escape takes in all hex digits that follow
    // it, and e is one.
    writer.setInformation (juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f"
                                                   "e"));
    ASSERT_TRUE (writer.addFile (utf8Name, textData ("x")).wasOk());
    ASSERT_TRUE (writer.addFile ("misc/latinX.png", textData ("y")).wasOk());
    const auto file = torvane::test::writeArchive (writer, home.getFolder().getChildFile ("t.cpt5"));

    {
        CPTFile archive (file.getFullPathName(), home.getFolder());
        EXPECT_EQ (archive.getInformation(),
                   juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f"
                                           "e"));
        EXPECT_TRUE (archive.PathExists (utf8Name));
    }

    // A lone 0xE9 byte is not UTF-8: the name reads as Latin-1, the information text as nothing.
    patchAt (file, 4116, { 0xFF });
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto at = torvane::test::findBytes (bytes, "latinX");
    ASSERT_GT (at, 0);
    // The X is five bytes into the match. In UTF-8, 0xE9 opens a sequence of three bytes, which
    // the dot after it can't continue; in Latin-1 it is a letter of its own. One byte replaces one
    // byte, so the stored name length still fits.
    patchAt (file, size_t (at) + 5, { 0xE9 });

    CPTFile archive (file.getFullPathName(), home.getFolder());
    // The text's first letter, at 4116, is now 0xFF, a byte that no UTF-8 text contains.
    EXPECT_TRUE (archive.getInformation().isEmpty());
    EXPECT_TRUE (archive.PathExists (juce::String ("misc/latin") + juce::String::charToString (0xE9) + ".png"));
}

TEST (CPTFileFormat, DamagedArchivesFailCleanlyOrReadWithinTheirBounds)
{
    // Every prefix of an archive's table region, and random bytes written into it, either fail to open
    // with an archive exception or open and read each entry without going past it.
    torvane::test::ScopedTestHome home;
    CPTWriter writer;
    ASSERT_TRUE (writer.addFile ("a/one.bin", patternData (300)).wasOk());
    ASSERT_TRUE (writer.addFile ("a/b/two.bin", patternData (5000, 3)).wasOk());
    const auto good = torvane::test::writeArchive (writer, home.getFolder().getChildFile ("good.cpt5"));
    juce::MemoryBlock original;
    good.loadFileAsData (original);

    // Writes the bytes to a file, opens it and reads each entry. The archive's own exception is an
    // accepted result; a crash, another exception type or an entry reaching past the end is not.
    const auto exercise = [&home] (const juce::MemoryBlock& bytes)
    {
        const auto file = home.getFolder().getChildFile ("damaged.cpt5");
        file.replaceWithData (bytes.getData(), bytes.getSize());
        // replaceWithData deletes the file when given no bytes, so the prefix of length 0 needs it
        // created again.
        if (bytes.getSize() == 0)
            file.create();
        try
        {
            CPTFile archive (file.getFullPathName(), home.getFolder());
            for (const auto& entry : archive.getEntries())
            {
                EXPECT_LE (entry.dataOffset + entry.dataSize, bytes.getSize());
                // The contents are dropped, since damage may change them; what counts is that the
                // read comes to an end.
                readAll (archive, entry.name);
            }
        }
        catch (const kelvra::kvl::Exception&)
        {
        }
    };

    // Steps of 512 lead exactly to 4096; from there each third length is tried, up to 200 bytes
    // into the table.
    constexpr size_t tableStart = 4096, prefixStep = 3;
    for (size_t length = 0; length < juce::jmin (original.getSize(), tableStart + 200);
         length += length < tableStart ? 512 : prefixStep)
        exercise (juce::MemoryBlock (original.getData(), length));

    // A fixed seed gives the same damage in each run, so a failure can be repeated.
    juce::Random random (0x5EED);
    constexpr int numCorruptions = 300;
    for (int i = 0; i < numCorruptions; ++i)
    {
        // Starts from the sound bytes again, so at most one byte differs; the drawn value may
        // equal the old one. Offsets run from 4096 to 4195.
        auto bytes = original;
        const auto offset = tableStart + size_t (random.nextInt (100));
        static_cast<uint8_t*> (bytes.getData())[offset] = uint8_t (random.nextInt (256));
        exercise (bytes);
    }
}

// 1234 is 0x04D2, stored with D2 at offset 1, so D3 there makes the seed 1235. The flag still says
// enciphered, and the reader deciphers the magic number with the wrong seed; hence the same
// message as for an altered one.
TEST (CPTFileFormat, AWrongSeedReadsAsAnInvalidArchive)
{
    torvane::test::ScopedTestHome home;
    CPTWriter writer;
    writer.setEncipherment (1234);
    ASSERT_TRUE (writer.addFile ("a.bin", patternData (10)).wasOk());
    const auto file = torvane::test::writeArchive (writer, home.getFolder().getChildFile ("seed.cpt5"));
    patchAt (file, 1, { 0xD3 });

    const auto failure = openingFailure (file);
    ASSERT_TRUE (failure.has_value());
    EXPECT_EQ (failure->message, "Not a valid CPT file");
}
