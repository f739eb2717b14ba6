/*
 * Moves files to a trash folder below the test home and checks both halves of the result: the file
 * under "files" and its record under "info". The home is created first in each test, because the
 * trash path is expected inside it.
 */
#include <support/ScopedTestHome.h>

#include <KV_Shared_Lib/utils/KV_Trash.h>

#include <gtest/gtest.h>

TEST (Trash, MovesTheFileAndRecordsWhereItCameFrom)
{
    torvane::test::ScopedTestHome home;
    const auto folder = home.getFolder().getChildFile ("patches/My Pads");
    ASSERT_TRUE (folder.createDirectory());

    const auto first = folder.getChildFile ("Warm Pad.xml");
    ASSERT_TRUE (first.replaceWithText ("one"));
    ASSERT_TRUE (kelvra::moveFileToTrash (first));
    EXPECT_FALSE (first.exists());

    const auto trash = home.getFolder().getChildFile ("data/Trash");
    EXPECT_EQ (trash, kelvra::getUserTrashFolder());
    EXPECT_EQ (trash.getChildFile ("files/Warm Pad.xml").loadFileAsString(), "one");

    const auto info = trash.getChildFile ("info/Warm Pad.xml.trashinfo").loadFileAsString();
    EXPECT_TRUE (info.startsWith ("[Trash Info]\n"));
    // The path is stored percent-encoded, so "My Pads/Warm Pad.xml" becomes
    // "My%20Pads/Warm%20Pad.xml". The trailing newline in the expected text proves that nothing
    // follows on that line.
    EXPECT_TRUE (info.contains ("Path=" + folder.getFullPathName().replace (" ", "%20") + "/Warm%20Pad.xml\n"));
    EXPECT_TRUE (info.contains ("DeletionDate="));

    // A second file of the same name gets a free name; neither trashed file is overwritten.
    ASSERT_TRUE (first.replaceWithText ("two"));
    // The number goes before the extension, giving "Warm Pad 2.xml", and the record appends
    // ".trashinfo" to that same name, so the pair stays matched.
    ASSERT_TRUE (kelvra::moveFileToTrash (first));
    EXPECT_EQ (trash.getChildFile ("files/Warm Pad.xml").loadFileAsString(), "one");
    EXPECT_EQ (trash.getChildFile ("files/Warm Pad 2.xml").loadFileAsString(), "two");
    EXPECT_TRUE (trash.getChildFile ("info/Warm Pad 2.xml.trashinfo").existsAsFile());
}

TEST (Trash, AMissingFileIsReportedAsNotTrashed)
{
    torvane::test::ScopedTestHome home;
    EXPECT_FALSE (kelvra::moveFileToTrash (home.getFolder().getChildFile ("gone.xml")));
}
