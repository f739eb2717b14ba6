#pragma once

#include <KV_Shared_Lib/vorn/views/KV_VORN_PlatformServices.h>

#include <deque>

namespace torvane::test
{
/** Desktop services for browser tests: choosers answer from a script of files (an empty juce::File is a
    cancel), reveals and trash moves are recorded; nothing opens or moves. */
class FakePlatformServices final : public kelvra::vorn::PlatformServices
{
public:
    struct Request
    {
        enum class Kind
        {
            open,
            save,
            folder
        };
        Kind kind;
        juce::String title;
        juce::File start;
        juce::String patterns;
    };

    void chooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& patterns,
                           ChooserCallback callback) override
    {
        answer ({ Request::Kind::open, title, start, patterns }, std::move (callback));
    }

    void chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& patterns,
                           ChooserCallback callback) override
    {
        answer ({ Request::Kind::save, title, start, patterns }, std::move (callback));
    }

    void chooseFolder (const juce::String& title, const juce::File& start, ChooserCallback callback) override
    {
        answer ({ Request::Kind::folder, title, start, {} }, std::move (callback));
    }

    bool reveal (const juce::File& fileOrFolder) override
    {
        revealed.add (fileOrFolder);
        return revealSucceeds;
    }

    bool moveToTrash (const juce::File& fileOrFolder) override
    {
        trashed.add (fileOrFolder);
        if (trashSucceeds && trashRemovesFiles)
            fileOrFolder.deleteRecursively();
        return trashSucceeds;
    }

    /** The answers of the next choosers, in order; a chooser with no answer left is cancelled. */
    std::deque<juce::File> scriptedFiles;
    std::vector<Request> requests;
    juce::Array<juce::File> revealed;
    juce::Array<juce::File> trashed;
    bool revealSucceeds = true;
    bool trashSucceeds = true;
    /** Deletes what goes to the trash, for tests that look at the folder afterwards. */
    bool trashRemovesFiles = false;

private:
    /** Answers asynchronously, as a real chooser does. */
    void answer (Request request, ChooserCallback callback)
    {
        requests.push_back (std::move (request));
        juce::File result;
        if (! scriptedFiles.empty())
        {
            result = scriptedFiles.front();
            scriptedFiles.pop_front();
        }
        juce::MessageManager::callAsync (
            [callback = std::move (callback), result]
            {
                if (callback)
                    callback (result);
            });
    }
};
} // namespace torvane::test
