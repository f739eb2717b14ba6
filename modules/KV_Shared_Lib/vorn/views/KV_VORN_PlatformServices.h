#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelvra::vorn
{
/** Everything a browser asks of the desktop: file choosers, revealing a folder and the trash. A browser owns
    one; tests hand it a fake that answers without opening a dialog or starting a process. */
class PlatformServices
{
public:
    /** Receives the chosen file or folder, or an empty juce::File when the user cancelled. */
    using ChooserCallback = std::function<void (const juce::File&)>;

    virtual ~PlatformServices() = default;

    /** Asks for an existing file matching `patterns` (for example "*.kvtnCol"). */
    virtual void chooseFileToOpen (const juce::String& title, const juce::File& startFolder, const juce::String& patterns,
                                   ChooserCallback callback) = 0;
    /** Asks for a file to write; choosing an existing one asks whether to overwrite it. */
    virtual void chooseFileToSave (const juce::String& title, const juce::File& startFile, const juce::String& patterns,
                                   ChooserCallback callback) = 0;
    virtual void chooseFolder (const juce::String& title, const juce::File& startFolder, ChooserCallback callback) = 0;

    /** Shows a folder, or the folder holding a file, in the file manager; false when it could not start. */
    virtual bool reveal (const juce::File& fileOrFolder) = 0;
    /** Moves a file or folder to the user's trash; false when it stays where it was. */
    virtual bool moveToTrash (const juce::File& fileOrFolder) = 0;
};

/** The desktop's own services: JUCE's file choosers, "xdg-open" and the freedesktop trash. */
class DesktopPlatformServices final : public PlatformServices
{
public:
    DesktopPlatformServices();
    ~DesktopPlatformServices() override;

    void chooseFileToOpen (const juce::String& title, const juce::File& startFolder, const juce::String& patterns,
                           ChooserCallback callback) override;
    void chooseFileToSave (const juce::String& title, const juce::File& startFile, const juce::String& patterns,
                           ChooserCallback callback) override;
    void chooseFolder (const juce::String& title, const juce::File& startFolder, ChooserCallback callback) override;
    bool reveal (const juce::File& fileOrFolder) override;
    bool moveToTrash (const juce::File& fileOrFolder) override;

    /** The folder a chooser opens in: a missing one (there may be no Desktop folder) becomes home. */
    static juce::File existingStartFolder (const juce::File& requested);
    /** The file a save chooser proposes: in home when its folder is missing. */
    static juce::File existingStartFile (const juce::File& requested);
    /** The file-manager command for a file or folder: the folder as one argument, never through a shell. */
    static juce::StringArray revealCommand (const juce::File& fileOrFolder);

private:
    void launch (const juce::String& title, const juce::File& start, const juce::String& patterns, int flags,
                 ChooserCallback callback);

    std::unique_ptr<juce::FileChooser> chooser;
    /** File managers started and not yet reaped. */
    std::vector<std::unique_ptr<juce::ChildProcess>> revealers;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace kelvra::vorn
