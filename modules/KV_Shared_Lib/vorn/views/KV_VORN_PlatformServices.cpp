/*
 * Carries out a browser's requests to the desktop: asynchronous file choosers, opening a folder
 * through xdg-open and moving items to the trash. The three choose methods correct the start
 * location, pick the chooser flags and hand over to launch, which keeps the chooser in a member
 * and passes the result to the caller's callback. Showing a folder starts a child process that is
 * held in a list until a later request finds it finished.
 */
#include "KV_VORN_PlatformServices.h"

#include <KV_Shared_Lib/utils/KV_Trash.h>

namespace kelvra::vorn
{
DesktopPlatformServices::DesktopPlatformServices() = default;
DesktopPlatformServices::~DesktopPlatformServices() = default;

juce::File DesktopPlatformServices::existingStartFolder (const juce::File& requested)
{
    return requested.isDirectory() ? requested : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File DesktopPlatformServices::existingStartFile (const juce::File& requested)
{
    // An empty file or a missing parent folder falls through to home, keeping the file name:
    // "/gone/Lead.x" becomes Lead.x in the home folder.
    if (requested != juce::File() && requested.getParentDirectory().isDirectory())
        return requested;
    return existingStartFolder ({}).getChildFile (requested.getFileName());
}

void DesktopPlatformServices::launch (const juce::String& title, const juce::File& start, const juce::String& patterns, int flags,
                                      ChooserCallback callback)
{
    // launchAsync returns before the user has answered, so the chooser lives in a member; a new
    // request replaces the one before it.
    chooser = std::make_unique<juce::FileChooser> (title, start, patterns);
    chooser->launchAsync (
        flags,
        [weakAlive = std::weak_ptr<bool> (alive), callback = std::move (callback)] (const juce::FileChooser& done)
        {
            // The weak pointer expires with this object, so an answer that arrives later is
            // dropped.
            if (weakAlive.expired() || ! callback)
                return;
            callback (done.getResult());
        });
}

void DesktopPlatformServices::chooseFileToOpen (const juce::String& title, const juce::File& startFolder,
                                                const juce::String& patterns, ChooserCallback callback)
{
    launch (title, existingStartFolder (startFolder), patterns,
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, std::move (callback));
}

void DesktopPlatformServices::chooseFileToSave (const juce::String& title, const juce::File& startFile,
                                                const juce::String& patterns, ChooserCallback callback)
{
    launch (title, existingStartFile (startFile), patterns,
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                | juce::FileBrowserComponent::warnAboutOverwriting,
            std::move (callback));
}

void DesktopPlatformServices::chooseFolder (const juce::String& title, const juce::File& startFolder, ChooserCallback callback)
{
    launch (title, existingStartFolder (startFolder), {},
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories, std::move (callback));
}

juce::StringArray DesktopPlatformServices::revealCommand (const juce::File& fileOrFolder)
{
    const auto folder = fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory();
    return { "xdg-open", folder.getFullPathName() };
}

bool DesktopPlatformServices::reveal (const juce::File& fileOrFolder)
{
    // JUCE's File::revealToUser runs the path through "sh -c", where a folder named "$(...)" would run a
    // command; the argument list goes to the program as it is.
    if (! fileOrFolder.exists())
        return false;

    // Finished processes are dropped here, on the next request, rather than at the moment they
    // exit.
    revealers.erase (
        std::remove_if (revealers.begin(), revealers.end(), [] (const auto& process) { return ! process->isRunning(); }),
        revealers.end());

    auto process = std::make_unique<juce::ChildProcess>();
    // Stream flags of 0 leave the child's output uncaptured, as nothing here reads it.
    if (! process->start (revealCommand (fileOrFolder), 0))
        return false;
    revealers.push_back (std::move (process));
    return true;
}

bool DesktopPlatformServices::moveToTrash (const juce::File& fileOrFolder)
{
    return moveFileToTrash (fileOrFolder);
}
} // namespace kelvra::vorn
