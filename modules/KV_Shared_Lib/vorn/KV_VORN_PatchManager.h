#pragma once

#include "KV_VORN_AuditionProcessor.h"
#include "KV_VORN_MDL_Manager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace kelvra::vorn
{
/** Loads, saves, renames and restores patches: the one road from a patch file to the instrument's state
    and back. Owns the patch library, keeps the current patch and its file, the browser's per-user state,
    and tells its listeners before and after every patch change. Message thread only. */
class PatchManager : public juce::AsyncUpdater, public MDL_Manager::Listener
{
public:
    /** Component names of the header's patch-step buttons. */
    struct StateNodes
    {
        inline static const juce::Identifier PrevPatch { "PrevPatch" };
        inline static const juce::Identifier NextPatch { "NextPatch" };
    };

    /** Where the manager finds its files. */
    struct Locations
    {
        juce::File propertiesFile;
        juce::File factoryPatchFolder;
        juce::File userPatchFolder;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A patch restore starts (never during an undo or redo), before any parameter changes. */
        virtual void prePatchChange (PatchManager*) {}
        /** A patch became current. */
        virtual void patchChanged (PatchManager*) {}
        /** A save wrote over the current patch's file. */
        virtual void patchOverwritten (PatchManager*) {}
        /** The current patch's file left the library (to the trash, say); its sound stays loaded. */
        virtual void currentPatchFileRemoved (PatchManager*) {}
    };

    /** Takes ownership of the library, which has loaded its files already. */
    PatchManager (juce::AudioProcessorValueTreeState& parameterState, Locations locations, std::unique_ptr<MDL_Manager> library);
    ~PatchManager() override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    //==================================================================================================
    void handleAsyncUpdate() override;
    virtual void getDataNodesForPatchSave (juce::ValueTree&, juce::ValueTree&) {}
    virtual juce::ValueTree getParameterDataFromTreeState();
    virtual void appendStateInformation (juce::ValueTree& state);
    virtual void setDataNodesFromPatchLoad (juce::ValueTree&) {}
    virtual void restoreParameters (juce::ValueTree parameterData);
    virtual void restoreStateInformation (juce::ValueTree& state);
    /** Loads the patch file; false (nothing changed, nobody told) when it is missing or unreadable. */
    virtual bool handlePatchLoad (juce::String path);
    virtual void loadDefaultPatch();
    virtual juce::File getFactoryPatchDirectory() const { return locations.factoryPatchFolder; }
    virtual juce::File getUserPatchDirectory() const { return locations.userPatchFolder; }
    virtual juce::String getPathToInitPatch() const;
    virtual juce::StringArray getFactoryCollectionOrder() const { return {}; }
    /** Creates the user patch folder when it is missing (a fresh install has none). On failure the result
        holds one line naming the folder. */
    juce::Result createUserPatchDirectoryIfMissing() const;
    /** Whether the program must leave this patch file as it is: factory data (in the factory folder or the
        folder the directory list holds in its place), or a file or folder the user may not write. The
        marks of such a patch live in the user's library file instead. */
    bool isProtectedPatchFile (const juce::File& file) const;
    virtual std::shared_ptr<juce::ValueTree> generateDefaultPerUserState();
    virtual juce::ValueTree& getPerUserState();
    void nodeSelected (juce::ValueTree& node) override;
    /** Entries left the library: the program-change slots forget their patches, the current patch its file
        once that is gone. */
    void nodeRemoved (juce::ValueTree& node) override;
    /** Writes a patch file from the current state. The new file is complete before anything else is
        touched; false (the old file, the library and the current patch as they were) when it cannot be
        written, the name cannot be a file name or the collection breaks the patch names' rules. */
    virtual bool savePatch (juce::ValueTree metadata, juce::String directory, bool quickSave);
    virtual void setParameter (juce::String id, float value);

    //==================================================================================================
    void restoreState (juce::ValueTree& patch, juce::String path);
    void setCurrentPatch (juce::ValueTree patch);
    std::shared_ptr<juce::ValueTree> restorePerUserState();
    /** Joins the indexed tag properties and copies the non-empty metadata into the patch's metadata. */
    void parseUserInputtedMetadata (juce::ValueTree& patch, juce::ValueTree metadata);
    /** Rewrites the patch under the node's name, in `directory`. Never replaces another patch, nor takes a
        name another file there has in other letter case; the old file goes only once the new one is
        written. The program-change slots and what the library keeps by path follow the patch. False when
        nothing was renamed. */
    bool renamePatch (juce::ValueTree node, juce::String directory, juce::String oldPath);
    /** Whether another file or folder than `oldFile` has the target's name, ignoring letter case. */
    static bool isTakenByAnotherFile (const juce::File& target, const juce::File& oldFile);
    /** Rewrites the patch file at the node's "path" with the node's collection, atomically (the directory
        is not used); false when it was not written or the collection breaks the patch names' rules. Safe on
        a worker thread: touches no tree but the node. */
    bool renameColForPatch (juce::ValueTree node, juce::String directory);
    void triggerPrePatchChangeMessage();
    void triggerPatchOverwrittenMessage();

    static juce::ValueTree createPatchTemplate();

    const juce::ValueTree& getCurrentPatch() const noexcept { return currentPatch; }
    const juce::File& getCurrentPatchFile() const noexcept { return currentPatchFile; }
    /** Whether the current patch's file went away (to the trash, with its library entry) while its sound
        stayed loaded: the sound has no file until it is saved or another patch loads. */
    bool hasCurrentPatchLostItsFile() const noexcept { return currentPatchLostItsFile; }
    MDL_Manager& getLibraryManager() const noexcept { return *libraryManager; }
    juce::UndoManager* getUndoManager() const noexcept { return undoManager; }

    //==================================================================================================
    juce::File propertiesFile;
    juce::Array<juce::File> directories;
    juce::Array<juce::File> rescanDirectories;
    std::shared_ptr<juce::ValueTree> perUserState;
    /** The browsers' per-instance state "GUIProperties": empty until the first browser fills it, then
        shared by every browser over this manager, so a reopened editor finds its browser as it was. */
    std::shared_ptr<juce::ValueTree> perInstanceBrowserState;
    juce::UndoManager* undoManager = nullptr;

protected:
    /** Calls `callback` on every listener in the order they were added. */
    void callListeners (const std::function<void (Listener&)>& callback);
    bool isUndoingOrRedoing() const;
    /** The restore rule of `setParameter` against any tree state: unknown IDs are skipped, an unchanged
        value is re-sent to the views, a locked parameter keeps its value. */
    static void setParameterIn (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value);
    /** The patch file of that name in `directory` (dots in the name are kept); invalid for a name that
        cannot be a file name. */
    juce::File getPatchFileFor (const juce::String& directory, const juce::String& name) const;
    /** The file a save writes: for a quick save into the current patch's folder that patch's own file,
        else the file named after the metadata's "name" in `directory`. */
    juce::File getSaveTarget (const juce::ValueTree& metadata, const juce::String& directory, bool quickSave) const;

    Locations locations;
    std::unique_ptr<MDL_Manager> libraryManager;

    /** A patch file's tree; invalid when the file is missing, unreadable or has another root than "patch". */
    juce::ValueTree readPatch (const juce::File& file) const;
    void applyLibraryMarks (juce::ValueTree& patch, const juce::String& path) const;

public:
    AuditionProcessor auditionProcessor;
    ProgramChangeProcessor programChangeProcessor;

protected:
    juce::ListenerList<Listener> listeners;
    juce::AudioProcessorValueTreeState& parameterState;
    juce::ValueTree currentPatch;
    juce::File currentPatchFile;
    bool currentPatchLostItsFile = false;
    juce::ValueTree libraryTree;
    std::function<bool (juce::File)> rescanFilter;

private:
    /** The file side of `renamePatch`. */
    bool writeRenamedPatch (const juce::ValueTree& node, const juce::String& directory, const juce::String& oldPath);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchManager)
};
} // namespace kelvra::vorn
