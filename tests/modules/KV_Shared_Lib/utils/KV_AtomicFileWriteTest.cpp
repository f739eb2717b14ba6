/*
 * Checks that a file is replaced as a whole or not at all. The writer fills a temporary next to
 * the target and renames it over the target once the content is complete, so a failed write must
 * leave the old file untouched and no temporary behind. The tests provoke failure with a file size
 * limit, a pipe and a link to a device, and then look at both the target and the number of entries
 * in the folder. Clean-up of temporaries left by earlier writers is covered as well.
 */
#include <support/ScopedFileSizeLimit.h>
#include <support/ScopedTestHome.h>

#include <KV_Shared_Lib/utils/KV_AtomicFileWrite.h>
#include <KV_Shared_Lib/utils/KV_GzipHandler.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
/** A tree that compresses badly, so its file is as large as its content. */
juce::ValueTree noiseTree (int bytes, int seed)
{
    juce::MemoryBlock noise ((size_t) bytes);
    // The same size and seed give the same bytes, so a test can build an equal tree again for
    // comparison instead of keeping the first.
    juce::Random (seed).fillBitsRandomly (noise.getData(), noise.getSize());
    return juce::ValueTree ("collection").setProperty ("noise", noise, nullptr);
}

int countFiles (const juce::File& folder)
{
    // Hidden entries are counted too, which matters because the temporaries' names start with a
    // dot.
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");
}

struct AtomicFileWriteTest : ::testing::Test
{
    torvane::test::ScopedTestHome home;
    juce::File folder = home.getFolder().getChildFile ("store");
};
} // namespace

TEST_F (AtomicFileWriteTest, AFullDiskFailsTheWriteAndLeavesTheGoodFileAsItWas)
{
    const auto file = folder.getChildFile ("Travel.cpt2");
    const auto good = noiseTree (22000, 1);
    ASSERT_TRUE (KV_GzipHandler::writeValueTreeToFile (good, file));
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    // 8 KB left: the stream's status never shows a short write, the count does.
    {
        // The limit holds for this scope only. 22000 bytes of noise stay well above 8192 after
        // gzip, and the plain 9000 bytes exceed it as well, so both writes break off part way.
        const torvane::test::ScopedFileSizeLimit fullDisk (8192);
        EXPECT_FALSE (KV_GzipHandler::writeValueTreeToFile (noiseTree (22000, 2), file));
        EXPECT_FALSE (kelvra::writeFileAtomically (
            folder.getChildFile ("new.xml"), [] (juce::OutputStream& stream) { return stream.writeRepeatedByte ('x', 9000); }));
    }

    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    // The old content is compared byte by byte, so even a rewrite of an equal tree with other
    // bytes would be noticed.
    EXPECT_EQ (after, before);
    EXPECT_EQ (countFiles (folder), 1) << "no temporary and no partial new file is left";

    // With room again the same write goes through.
    EXPECT_TRUE (KV_GzipHandler::writeValueTreeToFile (noiseTree (22000, 2), file));
    EXPECT_TRUE (KV_GzipHandler::getValueTreeFromFile (file).isEquivalentTo (noiseTree (22000, 2)));
}

TEST_F (AtomicFileWriteTest, NeverRenamesOverAPipeOrADevice)
{
    // mkfifo does not create missing folders, so the folder has to exist first.
    ASSERT_TRUE (folder.createDirectory());
    const auto pipe = folder.getChildFile ("props.kelvra");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (KV_GzipHandler::writeValueTreeToFile (juce::ValueTree ("props"), pipe));

    // The struct keyword is needed because stat is also the name of the function called below.
    struct stat info
    {
    };
    ASSERT_EQ (::stat (pipe.getFullPathName().toRawUTF8(), &info), 0);
    // A rename would have put a regular file in the pipe's place, so the type is checked and not
    // merely that something exists.
    EXPECT_TRUE (S_ISFIFO (info.st_mode));

    // A link to a device is a device as far as the writer is concerned.
    const auto link = folder.getChildFile ("Torvane.settings");
    ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (link, false));
    EXPECT_FALSE (kelvra::writeFileAtomically (
        link, [] (juce::OutputStream& stream) { return stream.writeText ("x", false, false, nullptr); }));
    EXPECT_TRUE (link.isSymbolicLink());
    // Just the pipe and the link: neither refused write left a temporary.
    EXPECT_EQ (countFiles (folder), 2);
}

TEST_F (AtomicFileWriteTest, ANameAsLongAsTheFileSystemAllowsIsWritten)
{
    // 250 bytes of name plus ".xml": JUCE's hidden temporary for it would pass 255 bytes.
    const auto name = juce::String::repeatedString ("p", 250) + ".xml";
    // The name is 254 bytes long, so there is no room to build the temporary's name by adding to
    // it.
    const auto file = folder.getChildFile (name);
    ASSERT_TRUE (kelvra::writeFileAtomically (
        file, [] (juce::OutputStream& stream) { return stream.writeText ("<patch/>", false, false, nullptr); }));
    EXPECT_EQ (file.loadFileAsString(), "<patch/>");

    kelvra::PendingFile pending (file);
    // The temporary's name stays short however long the target's is, and the leading dot hides it
    // from ordinary listings.
    EXPECT_LT (pending.getFile().getFileName().length(), 40);
    EXPECT_TRUE (pending.getFile().getFileName().startsWithChar ('.'));
}

TEST_F (AtomicFileWriteTest, AStalePendingFileIsRemovedAndAFreshOneKept)
{
    ASSERT_TRUE (folder.createDirectory());
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

    const auto makeFile = [this] (const juce::String& name, juce::Time modified)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText ("x");
        // Set after the content, because writing would move the time back to now.
        file.setLastModificationTime (modified);
        return file;
    };

    const auto stale = makeFile (".torvane-tmp-00112233aabbccdd", old);
    const auto staleFromJuce = makeFile (".Mine_temp1a2b3c4d.kvcc", old);
    const auto fresh = makeFile (".torvane-tmp-0123456789abcdef", juce::Time::getCurrentTime());
    const auto layout = makeFile ("Mine.kvcc", old);
    const auto hidden = makeFile (".hidden", old);

    // A file must both be old and have the name of a temporary to be removed. Two of the five
    // qualify: fresh is too new, layout has an ordinary name, and hidden has the dot but not the
    // pattern.
    EXPECT_EQ (kelvra::removeStaleTemporaries (folder), 2);
    EXPECT_FALSE (stale.exists());
    EXPECT_FALSE (staleFromJuce.exists());
    EXPECT_TRUE (fresh.exists()) << "it may belong to a writer still running";
    EXPECT_TRUE (layout.exists());
    EXPECT_TRUE (hidden.exists());
}

TEST_F (AtomicFileWriteTest, APendingFileReplacesTheTargetOnlyWhenAskedAndIsRemovedOtherwise)
{
    const auto file = folder.getChildFile ("Init.xml");
    ASSERT_TRUE (kelvra::writeFileAtomically (
        file, [] (juce::OutputStream& stream) { return stream.writeText ("old", false, false, nullptr); }));

    {
        kelvra::PendingFile pending (file);
        ASSERT_TRUE (pending.write ([] (juce::OutputStream& stream) { return stream.writeText ("new", false, false, nullptr); }));
        // write fills the temporary alone, so the target still reads "old". Leaving the scope
        // without replaceTarget then discards the new content.
        EXPECT_EQ (file.loadFileAsString(), "old");
    }
    EXPECT_EQ (countFiles (folder), 1);

    kelvra::PendingFile pending (file);
    ASSERT_TRUE (pending.write ([] (juce::OutputStream& stream) { return stream.writeText ("new", false, false, nullptr); }));
    ASSERT_TRUE (pending.replaceTarget());
    EXPECT_EQ (file.loadFileAsString(), "new");
    // The temporary has become the target, so one file remains even while pending is still alive.
    EXPECT_EQ (countFiles (folder), 1);
}
