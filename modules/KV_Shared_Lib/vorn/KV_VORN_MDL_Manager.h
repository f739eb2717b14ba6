#pragma once

#include <KV_Shared_Lib/utils/KV_TaskProgress.h>

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelvra::vorn
{
/** The patch library: the tree "MD_LIB" with one "Patch" entry (the patch's metadata and its "path") per
    valid patch file of the patch directories, cached in the library file. Owns the selection of the current
    patch (an undoable transaction reported as `nodeSelected`), the patch file reader and writer, entry
    removal and collection files.

    Message thread, except a rescan or collection import run behind a progress alert: those build their
    results detached on the task thread and hand them to the message thread, so listeners (browser views)
    are only ever called there. */
class MDL_Manager : public juce::ValueTree::Listener
{
public:
    /** Type of the root of a collection file; an imported file whose root has another type is rejected. */
    inline static const juce::Identifier FileID { "KELVRA_COLLECTION" };
    /** The product every patch, layer and collection of this instrument names as its "instrument". */
    inline static const juce::String productName { "Torvane" };
    /** The patch format version written into every patch's metadata. */
    inline static const juce::String formatVersion { "1.0" };

    /** Results of `importCollectionFile`. */
    enum ErrorFlag
    {
        importDone = 0, ///< possibly cancelled part way: the counters tell what was done
        otherInstrument = 1,
        unreadableFile = 2,
        noUserDirectory = 3,
        collectionExists = 4,
        importMenuFailure = 6 ///< the import menu's own failure, never returned here
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void nodeSelected (juce::ValueTree&) {}
        virtual void nodeAdded (juce::ValueTree&) {}
        virtual void nodeRemoved (juce::ValueTree&) {}
    };

    MDL_Manager (juce::UndoManager* undoManager, juce::File libraryFile);
    ~MDL_Manager() override;

    //==================================================================================================
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Writes the library file (without "selected"); false when the write failed. */
    virtual bool writeToFile();
    /** Loads the library file and drops entries whose file is gone (rewriting the file when it dropped any). */
    virtual void populateVTFromFile();
    /** Rebuilds the library from the patch directories. `progress` may be null (no progress, no cancel);
        `files` receives each directory's listing in turn; a file for which `skip` returns true is not read. */
    virtual void rescanFromPatchFiles (TaskProgress* progress, juce::Array<juce::File>& files,
                                       std::function<bool (juce::File)>& skip);
    /** Adds the entry of a just saved patch file and selects it. */
    virtual void scanAndAddPatch (juce::File& file);
    /** Makes the entry with that path the selected one, as one undoable transaction; `notify` false keeps
        the selection from reaching the library's listeners. An unknown path changes nothing. */
    virtual void selectPatch (juce::String path, bool notify);
    /** Removes the entries of existing files (optionally trashing the files) and tells listeners once.
        Returns false when a file could not be moved to the trash (its entry then stays). */
    virtual bool removePatchArray (juce::Array<juce::String> paths, bool notify, bool moveToTrash);
    bool removePatch (juce::String path, bool notify, bool moveToTrash);
    /** Removes every entry of the collection and moves its files to the trash; false when a file could
        not be trashed. */
    bool deleteCollection (juce::String collection);

    /** Writes the patches of the collection file into the user patch folder (the second patch directory)
        and adds to the counters; returns an `ErrorFlag`. Never writes over an existing file: a patch whose
        file exists already counts as a duplicate; a patch whose write fails, a child that is no patch of
        this instrument, and a patch whose written file does not read back as that patch (no file is left
        for it) count as invalid. */
    virtual int importCollectionFile (TaskProgress* progress, juce::File file, int& imported, int& invalid, int& duplicates);
    /** Writes the patches of `exportPaths` as a collection file named after the file; false on failure. */
    virtual bool writeExportFile (juce::File file);

    /** A patch file was renamed: what keeps the patch by its path or name besides its library entry
        (which the renaming browser moves itself) follows it. Nothing is kept here. */
    virtual void patchRenamed (const juce::String& oldPath, const juce::String& newPath, const juce::String& newName);
    /** The patch files at `paths` were rewritten into `collection`: their entries follow. */
    virtual void collectionRenamed (const juce::StringArray& paths, const juce::String& collection);

    //==================================================================================================
    /** The patch file's root element; null when it cannot be read or parsed. */
    std::unique_ptr<juce::XmlElement> getPatchFromFile (juce::File file) const;
    /** The patch without its parameter values (each layer's and the patch's attributes and metadata stay):
        all that the library lists. Null where `getPatchFromFile` would give null, but for a file that only a
        parameter value's element would make JUCE's parser refuse. */
    std::unique_ptr<juce::XmlElement> getPatchOutlineFromFile (juce::File file) const;
    /** Writes a patch, replacing any previous file only once the new one is complete; false on failure. */
    bool writePatchToFile (juce::ValueTree patch, juce::File file) const;
    /** The file a patch of that name has in `folder`: the name plus the patch extension, whole (a name
        with dots keeps them). An invalid file (`juce::File()`) for a name that cannot be a file name. */
    juce::File getPatchFile (const juce::File& folder, const juce::String& name) const;
    /** The patch files' extension without the dot. */
    juce::String getPatchFileExtension() const;

    static bool testForInvalidPatch (juce::ValueTree& patch, juce::File file);
    juce::ValueTree findDuplicatePatch (juce::ValueTree& metadata) const;
    static juce::ValueTree parsePatchMetadata (juce::ValueTree patch, juce::String path);
    static void convertList (juce::ValueTree& entry, juce::String list, juce::Identifier tagName);
    /** False when the name holds a character no file name may hold on any desktop system (control
        characters included). */
    static bool validatePatchNameString (juce::String name);
    /** A name that may become a file in a patch folder: valid characters, not empty nor blanks only, not
        hidden (leading dot), so neither "." nor "..". */
    static bool isUsablePatchName (const juce::String& name);
    /** Collection names follow the patch names' rules, wherever they come from: typed, read from a patch
        file or from a collection file. A patch whose collection breaks them is invalid. */
    static bool isUsableCollectionName (const juce::String& name);
    /** A plain file name (no path parts, not hidden) for a collection's exported file, whatever the name holds. */
    static juce::String getCollectionFileName (const juce::String& collection);

    void triggerNodeRemovedMessage (juce::ValueTree& entry);

    //==================================================================================================
    int patchFileFormat = 0;
    juce::UndoManager* undoManager = nullptr;
    juce::Array<juce::File>* patchDirectories = nullptr;
    juce::String patchFileWildcard { "*.xml" };
    juce::ValueTree mdLib;
    juce::ListenerList<Listener> listeners;
    juce::File libraryFile;
    std::vector<juce::File> invalidPatchFiles;
    std::vector<juce::File> skippedPatchFiles;
    std::vector<juce::File> duplicatePatchFiles;
    int droppedEntryCount = 0;
    /** Set by `populateVTFromFile` when a library file was there but could not be read: a rescan rebuilds it. */
    bool libraryFileUnreadable = false;
    /** Set by a rescan when the library file could not be written. */
    bool libraryWriteFailed = false;
    /** Patches of the last collection import whose file could not be written (also counted as invalid). */
    int importWriteFailures = 0;
    juce::Array<juce::String> exportPaths;

protected:
    /** Whether the property turning true on an entry is a selection that loads (reported as `nodeSelected`). */
    virtual bool isSelectionProperty (const juce::Identifier& property) const;

    /** A rescan's result, built detached from the live library. */
    struct RescanResult
    {
        juce::ValueTree library;
        std::vector<juce::File> invalid, skipped, duplicates;
        /** Each library entry's patch as read without its parameter values (`getPatchOutlineFromFile`), in
            the library's order: what else a rescan takes from the files needs no second read. */
        std::vector<juce::ValueTree> patches;
    };

    /** Reads the patch directories into a new library tree, off the live one. */
    RescanResult scanPatchDirectories (TaskProgress* progress, juce::Array<juce::File>& files,
                                       std::function<bool (juce::File)>& skip) const;
    /** Message thread: the live library takes the rescan's entries and lists. */
    void adoptRescan (RescanResult& result);
    /** Runs `function` on the message thread and waits for it; at once when called there (or headless,
        without a message manager). Once `progress` (may be null) asks the task to stop, a call the message
        thread has not begun is dropped: false then, and `function` never runs. */
    static bool callOnMessageThread (const std::function<void()>& function, const TaskProgress* progress = nullptr);
    /** Moves every child of `source` to the end of `target`, after removing target's children; no undo. */
    static void replaceChildren (juce::ValueTree& target, juce::ValueTree& source);
    /** Gives the entries of `rescanned` the marks (`marks`) that entries of `previous` with the same
        `keys` keep in the library file (flagged with `marksInLibraryID`): a rescan reads the patch files,
        which never hold those marks. */
    static void keepLibraryMarks (const juce::ValueTree& previous, juce::ValueTree& rescanned,
                                  const juce::Array<juce::Identifier>& keys, const juce::Array<juce::Identifier>& marks);
    /** Removes the library entries whose files are gone; counts them in `droppedEntryCount`. */
    void dropEntriesWithoutFiles (const juce::ValueTree& stored);
    static bool namesExistingFile (const juce::String& path);
    /** Whether the patch file reads back, through both patch readers, as a valid patch of this instrument
        with the name and collection of `metadata`. */
    bool readsBackAs (const juce::File& file, const juce::ValueTree& metadata) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MDL_Manager)
};
} // namespace kelvra::vorn
