/*
 * Checks the desktop services and their scripted test double against real files in a temporary
 * home folder. The reveal and start-folder cases compare the command or path that static helpers
 * work out, so no file manager or dialog has to open. The trash case does move a file, and reads
 * the result both from the return value and from the disk. The last case queues answers in the
 * fake, makes requests, then runs the message loop until the callbacks have delivered them.
 */
#include <KV_Shared_Lib/vorn/views/KV_VORN_PlatformServices.h>
#include <gui/support/FakePlatformServices.h>
#include <support/MessagePump.h>
#include <support/ScopedTestHome.h>

#include <gtest/gtest.h>

using kelvra::vorn::DesktopPlatformServices;

// The folder reaches the file manager as one argument, never through a shell, whatever its name.
TEST (DesktopPlatformServices, RevealsTheFolderAsOneArgument)
{
    torvane::test::ScopedTestHome home;
    // A shell would expand the $( ) and the backticks, split at the semicolon and strip the
    // quotes. Passed as a single argument, the name has to come through unchanged.
    const auto folder = home.getFolder().getChildFile ("$(touch pwned); \"x\" `y`");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Warm Pad.xml");
    ASSERT_TRUE (file.replaceWithText ("<patch/>"));

    // A folder is shown itself, while a file is shown through its parent, so both calls must give
    // the same two entries: the program and the folder's full path.
    EXPECT_EQ (DesktopPlatformServices::revealCommand (folder),
               juce::StringArray (juce::String ("xdg-open"), folder.getFullPathName()));
    EXPECT_EQ (DesktopPlatformServices::revealCommand (file),
               juce::StringArray (juce::String ("xdg-open"), folder.getFullPathName()));

    DesktopPlatformServices services;
    EXPECT_FALSE (services.reveal (folder.getChildFile ("gone"))) << "nothing to show";
}

TEST (DesktopPlatformServices, AMissingStartFolderBecomesHome)
{
    torvane::test::ScopedTestHome home;
    const auto homeFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Desktop is deliberately not created, unlike Patches below, so it stands for a start folder
    // that has gone missing.
    const auto desktop = home.getFolder().getChildFile ("Desktop");

    const auto patches = home.getFolder().getChildFile ("Patches");
    ASSERT_TRUE (patches.createDirectory());

    EXPECT_EQ (DesktopPlatformServices::existingStartFolder (desktop), homeFolder);
    EXPECT_EQ (DesktopPlatformServices::existingStartFolder ({}), homeFolder);
    EXPECT_EQ (DesktopPlatformServices::existingStartFolder (patches), patches);
    // Only the missing parent is replaced and the file name is kept: Desktop/Pads.kvtnCol becomes
    // Pads.kvtnCol directly in the home folder.
    EXPECT_EQ (DesktopPlatformServices::existingStartFile (desktop.getChildFile ("Pads.kvtnCol")),
               homeFolder.getChildFile ("Pads.kvtnCol"));
    EXPECT_EQ (DesktopPlatformServices::existingStartFile (patches.getChildFile ("Pads.kvtnCol")),
               patches.getChildFile ("Pads.kvtnCol"))
        << "a file still to be written, in a folder that exists";
}

TEST (DesktopPlatformServices, MovesToTheTrashAndReportsAFailedMove)
{
    torvane::test::ScopedTestHome home;
    const auto file = home.getFolder().getChildFile ("Old.xml");
    ASSERT_TRUE (file.replaceWithText ("<patch/>"));

    DesktopPlatformServices services;
    EXPECT_TRUE (services.moveToTrash (file));
    EXPECT_FALSE (file.exists());
    // The first call already took the file away, so the same path now has nothing to move and must
    // report false.
    EXPECT_FALSE (services.moveToTrash (file));
}

// The browser tests' stand-in: answers choosers from its script, asynchronously, and cancels when it runs out.
TEST (FakePlatformServices, AnswersChoosersFromItsScript)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    torvane::test::FakePlatformServices services;
    const juce::File chosen ("/tmp/Pads.kvtnCol");
    services.scriptedFiles.push_back (chosen);

    juce::Array<juce::File> answers;
    // Two choosers share a script of one file: the save request takes it, and the folder request
    // finds the script empty and receives a default juce::File, which means cancelled.
    services.chooseFileToSave ("Export", {}, "*.kvtnCol", [&] (const juce::File& file) { answers.add (file); });
    services.chooseFolder ("Save Location", {}, [&] (const juce::File& file) { answers.add (file); });
    EXPECT_TRUE (answers.isEmpty()) << "answers come later, as a dialog's would";

    // The callbacks hold answers by reference, so both must have run before the test leaves this
    // scope.
    ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return answers.size() == 2; }));
    EXPECT_EQ (answers[0], chosen);
    EXPECT_EQ (answers[1], juce::File()) << "cancelled";
    ASSERT_EQ (services.requests.size(), 2u);
    EXPECT_EQ (services.requests[0].patterns, "*.kvtnCol");
}
