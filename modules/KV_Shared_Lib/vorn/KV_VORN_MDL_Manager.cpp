/*
 * Keeps the in-memory patch library, one entry per patch file, and moves it between a stored
 * library file, the patch folders and collection files. At start the stored library is read and
 * entries whose files are gone are dropped; a rescan rebuilds the library from the patch files and
 * carries over marks that live only in the library. Selection is itself a property of an entry, so
 * setting it to true is what makes the listeners load a patch. Rescans and imports can run on a
 * task's thread: file work happens there, while access to the live library is handed to the
 * message thread through callOnMessageThread. An import writes patch files and leaves the live
 * library as it is, so the new patches are listed by a later rescan.
 */
#include "KV_VORN_MDL_Manager.h"

#include <algorithm>

#include "KV_VORN_Identifiers.h"

#include <KV_Shared_Lib/core/KV_ListenerListCall.h>
#include <KV_Shared_Lib/utils/KV_AtomicFileWrite.h>
#include <KV_Shared_Lib/utils/KV_BoundedRead.h>
#include <KV_Shared_Lib/utils/KV_FolderWalk.h>
#include <KV_Shared_Lib/utils/KV_GzipHandler.h>
#include <KV_Shared_Lib/utils/KV_Trash.h>

#include <juce_events/juce_events.h>

namespace kelvra::vorn
{
namespace ids = Identifiers;

namespace
{
    // These two keys sit on the root of a collection file, not in a patch's metadata.
    const juce::Identifier collectionNameID { "name" };
    const juce::Identifier collectionInstrumentID { "instrument" };
    /** A parameter value's element in a patch (the parameter state's own tag). */
    const char* const parameterTag = "PARAM";

    // Linear search that gives the first match, or an invalid tree when there is none. The
    // returned tree refers to the library's own node, so setting a property on it changes the
    // library.
    juce::ValueTree findEntry (const juce::ValueTree& library, const juce::Identifier& key, const juce::var& value)
    {
        for (const auto& entry : library)
            if (entry[key] == value)
                return entry;
        return {};
    }

    // Two patches are duplicates when both name and collection match; their paths play no part.
    // "Pad" in collection "A" and "Pad" in collection "B" can stand side by side.
    juce::ValueTree findDuplicateIn (const juce::ValueTree& library, const juce::ValueTree& metadata)
    {
        for (const auto& entry : library)
            if (entry[ids::nameID] == metadata[ids::nameID] && entry[ids::collectionID] == metadata[ids::collectionID])
                return entry;
        return {};
    }

    /** The patch files below an existing folder: cycle-safe, shallowest first. */
    juce::Array<juce::File> listPatchFiles (const juce::File& folder, const juce::String& wildcard)
    {
        return kelvra::findFilesBelow (folder, wildcard);
    }
} // namespace

// The library starts empty until populateVTFromFile or a rescan fills it. Registering as a
// listener on its own tree is what turns a changed selection property into a nodeSelected call.
MDL_Manager::MDL_Manager (juce::UndoManager* undoManagerToUse, juce::File libraryFileToUse)
    : undoManager (undoManagerToUse),
      mdLib (ids::MetadataLibraryID),
      libraryFile (std::move (libraryFileToUse))
{
    mdLib.addListener (this);
}

MDL_Manager::~MDL_Manager()
{
    mdLib.removeListener (this);
}

//======================================================================================================
bool MDL_Manager::isSelectionProperty (const juce::Identifier& property) const
{
    return property == ids::selectedID;
}

// Undo arrives here too: undoing a selectPatch step sets the earlier entry's selection back to
// true, which loads that patch again.
void MDL_Manager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only a selection turning true loads; a favourite or alpha mark, a rename or a tag edit must not.
    if (isSelectionProperty (property) && static_cast<bool> (tree[property]))
        kelvra::callListenersInOrder (listeners, [&tree] (Listener& listener) { listener.nodeSelected (tree); });
}

// The selection is stripped from a deep copy, because removing it from the live tree would clear
// the user's current selection and notify everyone listening to the tree.
bool MDL_Manager::writeToFile()
{
    auto copy = mdLib.createCopy();
    for (auto entry : copy)
        entry.removeProperty (ids::selectedID, nullptr);

    return KV_GzipHandler::writeValueTreeToFile (copy, libraryFile);
}

void MDL_Manager::populateVTFromFile()
{
    mdLib.removeAllChildren (nullptr);

    kelvra::bounded::ReadStatus status;
    const auto stored = KV_GzipHandler::getValueTreeFromFile (libraryFile, KV_GzipHandler::FileKind::library, status);
    // A missing file is a normal first start and does not count as unreadable; any other failure
    // does, and the flag stays up until a rescan has written a new library file.
    libraryFileUnreadable = status != kelvra::bounded::ReadStatus::ok && status != kelvra::bounded::ReadStatus::missing;
    if (stored.isValid())
        mdLib.copyPropertiesAndChildrenFrom (stored, nullptr);

    dropEntriesWithoutFiles (stored);

    // The file is rewritten only when entries were dropped, so a start with nothing to correct
    // leaves it untouched.
    if (droppedEntryCount > 0)
    {
        writeToFile();
        droppedEntryCount = 0;
    }
}

// Walks the tree read from disk while removing from the live library, since removing children from
// the tree being iterated would upset the loop. If two stored entries share one dead path, each
// pass removes one live match and the count reaches 2.
void MDL_Manager::dropEntriesWithoutFiles (const juce::ValueTree& stored)
{
    for (const auto& entry : stored)
    {
        const auto path = entry[ids::pathID].toString();
        if (namesExistingFile (path))
            continue;

        if (auto live = findEntry (mdLib, ids::pathID, path); live.isValid())
            mdLib.removeChild (live, nullptr);
        ++droppedEntryCount;
    }
}

// The absolute-path test comes first because juce::File must not be built from a relative path. An
// empty path fails it as well.
bool MDL_Manager::namesExistingFile (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

//======================================================================================================
MDL_Manager::RescanResult MDL_Manager::scanPatchDirectories (TaskProgress* progress, juce::Array<juce::File>& files,
                                                             std::function<bool (juce::File)>& skip) const
{
    RescanResult result { juce::ValueTree (ids::MetadataLibraryID), {}, {}, {}, {} };
    if (patchDirectories == nullptr)
        return result;

    // Each folder is listed once: the listings give the progress's total and then the files to read.
    std::vector<juce::Array<juce::File>> listings;
    double total = 0.0;
    for (const auto& directory : *patchDirectories)
    {
        // A folder that is absent is neither listed nor counted in the total.
        if (! directory.isDirectory())
            continue;
        listings.push_back (listPatchFiles (directory, patchFileWildcard));
        total += static_cast<double> (listings.back().size());
    }

    double handled = 0.0;
    bool cancelled = false;

    for (auto& listing : listings)
    {
        // The caller's array receives the listing of the folder being read, so afterwards it holds
        // the files of the last folder reached, not of all folders.
        files = std::move (listing);

        for (const auto& file : files)
        {
            if (progress != nullptr)
            {
                // The break leaves only the inner loop, so the flag must stay set: the next
                // folder's first file then breaks at once without asking the task again. What was
                // collected up to that point is still returned.
                cancelled = cancelled || progress->shouldExit();
                if (cancelled)
                    break;

                if (handled < total)
                    handled += 1.0;
                // The total is at least 1 here, since a file is being handled. With folders of 3
                // and 1 files the progress runs 0.25, 0.5, 0.75, 1.0; skipped and rejected files
                // advance it too.
                progress->setProgress (handled / total);
            }

            if (skip && skip (file))
            {
                result.skipped.push_back (file);
                continue;
            }

            // Files that are not readable XML, or have another root tag, are passed over without
            // being reported as invalid.
            const auto xml = getPatchOutlineFromFile (file);
            if (xml == nullptr || ! xml->hasTagName (ids::patchID.toString()))
                continue;

            auto patch = juce::ValueTree::fromXml (*xml);
            auto metadata = patch.getChildWithName (ids::metaDataID);
            if (! metadata.isValid())
                continue;

            // The outline drops the parameter values but must keep their "parameter_data" parent,
            // because this test rejects a patch without that child.
            if (testForInvalidPatch (patch, file))
            {
                result.invalid.push_back (file);
                continue;
            }

            // The first file found wins, so the order of the folders and of their listings decides
            // which of two equal patches is listed and which is reported.
            if (findDuplicateIn (result.library, metadata).isValid())
            {
                result.duplicates.push_back (file);
                continue;
            }

            // A patch of another instrument is left out silently; it is sound data that belongs
            // elsewhere, not an invalid file.
            if (metadata[ids::instrumentID].toString() != productName)
                continue;

            // Both lists grow together, so child n of the library and entry n of the patches
            // describe the same file. Outside format 1 these patches come from the outline and
            // carry no parameter values.
            result.library.appendChild (parsePatchMetadata (patch, file.getFullPathName()), nullptr);
            result.patches.push_back (patch);
        }
    }

    return result;
}

// The marks must be copied first, because replaceChildren empties the old library they are read
// from. It changes the live tree, so rescanFromPatchFiles runs it through callOnMessageThread.
void MDL_Manager::adoptRescan (RescanResult& result)
{
    keepLibraryMarks (mdLib, result.library, { ids::pathID }, { ids::favID, ids::alphaID });
    replaceChildren (mdLib, result.library);
    invalidPatchFiles = std::move (result.invalid);
    skippedPatchFiles = std::move (result.skipped);
    duplicatePatchFiles = std::move (result.duplicates);
}

// Carries marks from the old library to the rescanned one, for entries flagged as keeping their
// marks there. An old and a new entry belong together when all the given keys are equal;
// adoptRescan uses the path alone. Unflagged entries take their marks from the patch file just
// read.
void MDL_Manager::keepLibraryMarks (const juce::ValueTree& previous, juce::ValueTree& rescanned,
                                    const juce::Array<juce::Identifier>& keys, const juce::Array<juce::Identifier>& marks)
{
    for (const auto& kept : previous)
    {
        if (! static_cast<bool> (kept[ids::marksInLibraryID]))
            continue;

        for (auto entry : rescanned)
        {
            if (! std::all_of (keys.begin(), keys.end(), [&] (const auto& key) { return entry[key] == kept[key]; }))
                continue;

            // An absent mark is carried over as well. If the user cleared the favourite of a
            // factory patch whose file still says favourite, the old entry has no such property,
            // and removing it here keeps the file's value from coming back.
            for (const auto& mark : marks)
            {
                if (kept.hasProperty (mark))
                    entry.setProperty (mark, kept[mark], nullptr);
                else
                    entry.removeProperty (mark, nullptr);
            }
            // The flag is set anew because the rescanned entry was built from the patch file;
            // without it the next rescan would lose the marks.
            entry.setProperty (ids::marksInLibraryID, true, nullptr);
            break;
        }
    }
}

// Moves the nodes instead of copying them, leaving the source empty. A ValueTree node can have one
// parent only, so each child is detached before it is appended; taking index 0 each time keeps the
// order.
void MDL_Manager::replaceChildren (juce::ValueTree& target, juce::ValueTree& source)
{
    target.removeAllChildren (nullptr);
    while (source.getNumChildren() > 0)
    {
        auto child = source.getChild (0);
        source.removeChild (0, nullptr);
        target.appendChild (child, nullptr);
    }
}

// Runs the function on the message thread and returns once it has finished, or returns false if it
// will not run at all. On the message thread itself, or where no message manager exists, it runs
// directly, since waiting for one's own thread would never end.
bool MDL_Manager::callOnMessageThread (const std::function<void()>& function, const TaskProgress* progress)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        function();
        return true;
    }

    // Blocking, so the task has finished with the library before its alert reports completion. A task
    // asked to stop takes back a call the message thread has not begun: the message thread may be the one
    // waiting for the task to end, as when the editor closes during a rescan.
    struct Call
    {
        enum class Stage
        {
            pending,
            running,
            withdrawn
        };
        juce::CriticalSection lock;
        Stage stage = Stage::pending;
        juce::WaitableEvent finished;
    };
    // Shared ownership, because after a withdrawal the caller returns while the posted lambda is
    // still queued. That lambda later needs a living Call to read the stage from.
    auto call = std::make_shared<Call>();

    const auto posted = juce::MessageManager::callAsync (
        [call, &function]
        {
            {
                // The stage is decided under the lock but the function runs outside it, so the
                // waiting thread can look at the stage meanwhile. Once withdrawn, the function
                // reference may dangle, and the early return keeps it from being touched.
                const juce::ScopedLock guard (call->lock);
                if (call->stage == Call::Stage::withdrawn)
                    return;
                call->stage = Call::Stage::running;
            }
            function();
            call->finished.signal();
        });
    if (! posted)
        return false;

    static constexpr int stopPollMilliseconds = 20;
    // Wakes every 20 ms to see whether the task was asked to stop. Without a progress object there
    // is nobody to ask, and the wait lasts until the function has run.
    while (! call->finished.wait (stopPollMilliseconds))
    {
        if (progress == nullptr || ! progress->shouldExit())
            continue;

        const juce::ScopedLock guard (call->lock);
        // A call already running cannot be withdrawn: it works on the caller's local variables, so
        // the loop goes on waiting until it signals.
        if (call->stage == Call::Stage::pending)
        {
            call->stage = Call::Stage::withdrawn;
            return false;
        }
    }
    return true;
}

void MDL_Manager::rescanFromPatchFiles (TaskProgress* progress, juce::Array<juce::File>& files,
                                        std::function<bool (juce::File)>& skip)
{
    // Reading the files is the slow part and stays on the calling thread, on a tree of its own. If
    // the call below is withdrawn, the result is discarded and both the library and its file stay
    // as they were.
    auto result = scanPatchDirectories (progress, files, skip);
    callOnMessageThread (
        [&]
        {
            adoptRescan (result);
            libraryWriteFailed = ! writeToFile();
            // An unreadable library file stops being one once a good write has replaced it; if the
            // write fails, the flag keeps its value.
            libraryFileUnreadable = libraryFileUnreadable && libraryWriteFailed;
        },
        progress);
}

void MDL_Manager::patchRenamed (const juce::String&, const juce::String&, const juce::String&)
{
}

// Entries are matched by path, not by their old collection name, so patches outside the list keep
// theirs. The change is not undoable and is not written to the library file here.
void MDL_Manager::collectionRenamed (const juce::StringArray& paths, const juce::String& collection)
{
    for (auto entry : mdLib)
        if (paths.contains (entry[ids::pathID].toString()))
            entry.setProperty (ids::collectionID, collection, nullptr);
}

void MDL_Manager::scanAndAddPatch (juce::File& file)
{
    const auto xml = getPatchFromFile (file);
    if (xml == nullptr || ! xml->hasTagName (ids::patchID.toString()))
        return;

    const auto patch = juce::ValueTree::fromXml (*xml);
    if (! patch.getChildWithName (ids::metaDataID).isValid())
        return;

    auto entry = parsePatchMetadata (patch, file.getFullPathName());
    // Appending bypasses the undo manager, so earlier undo steps are dropped instead of being
    // replayed against a library that has changed since.
    if (undoManager != nullptr)
        undoManager->clearUndoHistory();

    // The order matters: selectPatch looks the entry up by its path, so it must be in the library
    // first, and listeners hear of the new node before they are told it is selected.
    mdLib.appendChild (entry, nullptr);
    kelvra::callListenersInOrder (listeners, [&entry] (Listener& listener) { listener.nodeAdded (entry); });
    selectPatch (entry[ids::pathID].toString(), true);
}

// Makes the entry with this path the selected one, as one undo step that leads back to the
// previous entry. An unknown path changes nothing, not even the current selection.
void MDL_Manager::selectPatch (juce::String path, bool notify)
{
    auto target = findEntry (mdLib, ids::pathID, path);
    if (! target.isValid())
        return;

    auto previous = findEntry (mdLib, ids::selectedID, true);

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    // Clearing comes before setting, which also makes reselecting the same patch work: its
    // property goes from true to false to true, and the second change notifies. Setting true over
    // true would be no change and load nothing.
    if (previous.isValid())
        previous.setProperty (ids::selectedID, false, undoManager);

    if (notify)
        target.setProperty (ids::selectedID, true, undoManager);
    else
        target.setPropertyExcludingListener (this, ids::selectedID, true, undoManager);
}

bool MDL_Manager::removePatch (juce::String path, bool notify, bool moveToTrash)
{
    if (undoManager != nullptr)
        undoManager->clearUndoHistory();

    auto entry = findEntry (mdLib, ids::pathID, path);
    // Returns true when there is nothing to remove. An entry whose file is already gone also stays
    // in the library here; the next start or rescan drops it.
    if (! entry.isValid() || ! namesExistingFile (path))
        return true;

    // The file goes first: if it cannot be moved to the trash, the entry stays, so the library
    // does not lose a patch that still exists.
    if (moveToTrash && ! kelvra::moveFileToTrash (juce::File (path)))
        return false;

    // The local tree keeps the node alive after its removal, so listeners can still read its path
    // and name.
    mdLib.removeChild (entry, nullptr);
    if (notify)
        triggerNodeRemovedMessage (entry);
    return true;
}

// Removes several patches with a single notification at the end. A file that cannot be trashed
// keeps its entry and turns the result false, but the remaining paths are still handled.
bool MDL_Manager::removePatchArray (juce::Array<juce::String> paths, bool notify, bool moveToTrash)
{
    if (undoManager != nullptr)
        undoManager->clearUndoHistory();

    bool allRemoved = true;
    for (const auto& path : paths)
    {
        auto entry = findEntry (mdLib, ids::pathID, path);
        if (! entry.isValid() || ! namesExistingFile (path))
            continue;

        if (moveToTrash && ! kelvra::moveFileToTrash (juce::File (path)))
        {
            allRemoved = false;
            continue;
        }
        mdLib.removeChild (entry, nullptr);
    }

    if (notify)
    {
        // Looked up after the removals, so the tree is normally invalid when the last patch was
        // removed and valid when it stayed. Listeners must accept both.
        auto last = paths.isEmpty() ? juce::ValueTree() : findEntry (mdLib, ids::pathID, paths.getLast());
        triggerNodeRemovedMessage (last);
    }
    return allRemoved;
}

bool MDL_Manager::deleteCollection (juce::String collection)
{
    // The paths are gathered before anything is removed, because removePatchArray changes the tree
    // this loop walks.
    juce::Array<juce::String> paths;
    for (const auto& entry : mdLib)
        if (entry[ids::collectionID].toString() == collection)
            paths.add (entry[ids::pathID].toString());

    return removePatchArray (paths, true, true);
}

void MDL_Manager::triggerNodeRemovedMessage (juce::ValueTree& entry)
{
    kelvra::callListenersInOrder (listeners, [&entry] (Listener& listener) { listener.nodeRemoved (entry); });
}

//======================================================================================================
int MDL_Manager::importCollectionFile (TaskProgress* progress, juce::File file, int& imported, int& invalid, int& duplicates)
{
    // A refusal also asks the task to exit, so it ends without further work; the returned flag
    // tells the caller why.
    auto fail = [progress] (ErrorFlag flag)
    {
        if (progress != nullptr)
            progress->requestExit();
        return static_cast<int> (flag);
    };

    // Reset for each run. The three counters passed in are only ever incremented, so the caller
    // must set their starting values.
    importWriteFailures = 0;
    const auto collection = KV_GzipHandler::getValueTreeFromFile (file, KV_GzipHandler::FileKind::collection);
    if (! collection.hasType (FileID))
        return fail (unreadableFile);

    if (collection[collectionInstrumentID].toString() != productName)
        return fail (otherInstrument);

    // The live library belongs to the message thread; the import works on a snapshot of it.
    juce::ValueTree library;
    if (! callOnMessageThread ([this, &library] { library = mdLib.createCopy(); }, progress))
        return importDone;

    // A collection is not merged into one of the same name: a single library entry in that
    // collection refuses the whole file.
    if (findEntry (library, ids::collectionID, collection[collectionNameID]).isValid())
        return fail (collectionExists);

    // The user folder a fresh install has not made yet is made now; one the user removed from the list is not.
    const auto userFolder = patchDirectories != nullptr && patchDirectories->size() >= 2 ? (*patchDirectories)[1] : juce::File();
    // The user folder is the second in the list. With fewer than two folders the path is empty,
    // and that test must come before any attempt to create it.
    if (userFolder.getFullPathName().isEmpty() || ! (userFolder.isDirectory() || userFolder.createDirectory().wasOk()))
        return fail (noUserDirectory);

    const auto folder = (*patchDirectories)[1];
    const auto numChildren = collection.getNumChildren();
    int handled = 0;

    for (auto child : collection)
    {
        if (progress != nullptr)
        {
            if (progress->shouldExit())
                break;
            progress->setProgress (static_cast<double> (++handled) / static_cast<double> (numChildren));
        }

        // A child that is no patch of this instrument would be written, counted, and never listed.
        if (testForInvalidPatch (child, juce::File()) || ! child.hasType (ids::patchID)
            || child.getChildWithName (ids::metaDataID)[ids::instrumentID].toString() != productName)
        {
            ++invalid;
            continue;
        }

        const auto metadata = child.getChildWithName (ids::metaDataID);
        // The snapshot does not grow during the import. A patch that appears twice in the same
        // collection file is caught further down, where its target already exists.
        if (findDuplicateIn (library, metadata).isValid())
        {
            ++duplicates;
            continue;
        }

        const auto target = getPatchFile (folder, metadata[ids::nameID].toString());
        // An empty file means the name cannot serve as a file name, for example one holding a
        // slash or starting with a dot.
        if (target == juce::File())
        {
            ++invalid;
            continue;
        }

        // Never write over a patch already there (another collection's patch of the same name).
        if (target.exists())
        {
            ++duplicates;
            continue;
        }

        // The patch is written beside its target and checked there: the writer takes any tree verbatim (a
        // property named "a b"), which no reader may take back. Only a patch a rescan would list and a load
        // would read takes the target's name; the pending file of any other goes with it.
        kelvra::PendingFile pending (target);
        // A failed write counts twice, as invalid and as a write failure, so a disk problem can be
        // told apart from a patch that is bad in itself.
        if (! writePatchToFile (child, pending.getFile()))
        {
            ++invalid;
            ++importWriteFailures;
            continue;
        }

        if (! readsBackAs (pending.getFile(), metadata))
        {
            ++invalid;
            continue;
        }

        if (pending.replaceTarget())
        {
            ++imported;
        }
        else
        {
            ++invalid;
            ++importWriteFailures;
        }
    }

    // A stopped import ends here too, with the counts reached so far; files already written stay.
    return importDone;
}

// Checks a written patch as a reader will later see it. An empty file is passed to
// testForInvalidPatch, which skips its check on the file itself.
bool MDL_Manager::readsBackAs (const juce::File& file, const juce::ValueTree& metadata) const
{
    // Both readers: the rescan's lists the patch, the whole one loads it.
    for (const auto& xml : { getPatchOutlineFromFile (file), getPatchFromFile (file) })
    {
        if (xml == nullptr || ! xml->hasTagName (ids::patchID.toString()))
            return false;

        auto patch = juce::ValueTree::fromXml (*xml);
        const auto readMetadata = patch.getChildWithName (ids::metaDataID);
        if (testForInvalidPatch (patch, juce::File()) || readMetadata[ids::instrumentID].toString() != productName)
            return false;

        // Listed under another name or collection, it would not be the patch the collection holds.
        for (const auto& key : { ids::nameID, ids::collectionID })
            if (readMetadata[key].toString() != metadata[key].toString())
                return false;
    }
    return true;
}

// The collection takes its name from the chosen file, so "Pads" plus an extension gives the
// collection "Pads". Paths that cannot be read are left out, and the result reports only whether
// the file was written.
bool MDL_Manager::writeExportFile (juce::File file)
{
    juce::ValueTree collection (FileID);
    collection.setProperty (collectionNameID, file.getFileNameWithoutExtension(), nullptr);
    collection.setProperty (collectionInstrumentID, productName, nullptr);

    for (const auto& path : exportPaths)
    {
        if (! juce::File::isAbsolutePath (path))
            continue;

        if (const auto xml = getPatchFromFile (juce::File (path)))
            collection.appendChild (juce::ValueTree::fromXml (*xml), nullptr);
    }

    return KV_GzipHandler::writeValueTreeToFile (collection, file);
}

//======================================================================================================
std::unique_ptr<juce::XmlElement> MDL_Manager::getPatchFromFile (juce::File file) const
{
    if (patchFileFormat == 1)
        return KV_GzipHandler::getXmlFromFile (file, KV_GzipHandler::FileKind::patch);

    // Bounded: a pipe or device is never opened, a hostile document never reaches JUCE's parser.
    return kelvra::bounded::readXmlFile (file, kelvra::bounded::FileKind::patch);
}

std::unique_ptr<juce::XmlElement> MDL_Manager::getPatchOutlineFromFile (juce::File file) const
{
    // Format 1 has no outline reader, so the whole patch comes back; callers must not count on the
    // parameter values being absent.
    if (patchFileFormat == 1)
        return getPatchFromFile (file);

    // The parameter values are nearly all of a patch's text and of its parsing, and a rescan (which a fresh
    // installation's first start waits for) never reads them.
    return kelvra::bounded::readXmlFileWithout (file, kelvra::bounded::FileKind::patch, parameterTag);
}

bool MDL_Manager::writePatchToFile (juce::ValueTree patch, juce::File file) const
{
    if (patchFileFormat == 1)
        return KV_GzipHandler::writeValueTreeToFile (patch, file);

    const auto xml = patch.createXml();
    if (xml == nullptr)
        return false;

    return kelvra::writeFileAtomically (file,
                                        [&xml] (juce::OutputStream& stream)
                                        {
                                            xml->writeTo (stream);
                                            return true;
                                        });
}

juce::String MDL_Manager::getPatchFileExtension() const
{
    return patchFileFormat == 1 ? "kelvra" : "xml";
}

juce::File MDL_Manager::getPatchFile (const juce::File& folder, const juce::String& name) const
{
    if (! isUsablePatchName (name) || folder == juce::File())
        return {};

    // The extension is appended instead of replaced, so a dot in the name survives: "Lead 1.5"
    // becomes "Lead 1.5.xml", or "Lead 1.5.kelvra" in format 1.
    return folder.getChildFile (name + "." + getPatchFileExtension());
}

//======================================================================================================
bool MDL_Manager::testForInvalidPatch (juce::ValueTree& patch, juce::File file)
{
    // Returns true for a bad patch. Apart from the collection name, only the presence of the
    // properties is tested, so an empty author or empty notes pass.
    if (! patch.isValid())
        return true;

    const auto metadata = patch.getChildWithName (ids::metaDataID);
    if (! metadata.isValid() || ! patch.getChildWithName (ids::paramDataID).isValid())
        return true;

    for (const auto& key : { ids::nameID, ids::authorID, ids::collectionID })
        if (! metadata.hasProperty (key))
            return true;

    // A collection becomes a list row, a line of the library tool and an exported file's name.
    if (! isUsableCollectionName (metadata[ids::collectionID].toString()))
        return true;

    for (const auto& key : { ids::notesID, ids::categoryID, ids::favID, ids::instrumentID, ids::typesID, ids::timbresID })
        if (! metadata.hasProperty (key))
            return true;

    // An empty juce::File means that there is no file to check, as for a patch inside a
    // collection; a named file must exist.
    return file.getFileName().isNotEmpty() && ! file.existsAsFile();
}

juce::ValueTree MDL_Manager::findDuplicatePatch (juce::ValueTree& metadata) const
{
    return findDuplicateIn (mdLib, metadata);
}

// Builds a library entry from the patch's metadata and its path, without the parameter data. The
// lists of types and timbres become numbered properties, one for each tag.
juce::ValueTree MDL_Manager::parsePatchMetadata (juce::ValueTree patch, juce::String path)
{
    juce::ValueTree entry (ids::MdlChildID);
    const auto metadata = patch.getChildWithName (ids::metaDataID);
    entry.copyPropertiesAndChildrenFrom (metadata, nullptr);
    entry.setProperty (ids::pathID, path, nullptr);

    convertList (entry, metadata[ids::timbresID].toString(), ids::timbresID);
    convertList (entry, metadata[ids::typesID].toString(), ids::typesID);
    return entry;
}

// Turns a comma-separated list into numbered properties. For "types", the text "Bass, ,Lead,,Pad"
// gives types0 = Bass, types2 = Lead and types3 = Pad: the blank piece uses up number 1, the empty
// one uses none. Numbers can therefore have gaps, and a reader must not stop at the first missing
// one.
void MDL_Manager::convertList (juce::ValueTree& entry, juce::String list, juce::Identifier tagName)
{
    list = list.trim();

    // Split at every comma; empty pieces are no tag and take no number, blank ones keep theirs unused.
    int position = 0;
    int start = 0;
    while (start <= list.length())
    {
        auto end = list.indexOfChar (start, ',');
        if (end < 0)
            end = list.length();

        const auto piece = list.substring (start, end);
        if (piece.isNotEmpty())
        {
            if (const auto tag = piece.trim(); tag.isNotEmpty())
                entry.setProperty (tagName.toString() + juce::String (position), tag, nullptr);
            ++position;
        }
        start = end + 1;
    }

    // The unsplit list goes last, so the entry holds the tags in one form only.
    entry.removeProperty (tagName, nullptr);
}

// Checks characters only; an empty name passes, which is why isUsablePatchName adds its own tests.
bool MDL_Manager::validatePatchNameString (juce::String name)
{
    // Control characters are no part of a file name on Windows, nor of a name anyone can see.
    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return false;

    return ! name.containsAnyOf ("\\/:*?\"<>|");
}

// A leading dot is refused because it would hide the file on Unix-like systems, and it also rules
// out "." and "..". A dot further in is fine, as in "Lead 1.5".
bool MDL_Manager::isUsablePatchName (const juce::String& name)
{
    // A name of blanks only would be a file that seems to have no name.
    return name.trim().isNotEmpty() && ! name.startsWithChar ('.') && validatePatchNameString (name);
}
bool MDL_Manager::isUsableCollectionName (const juce::String& name)
{
    return isUsablePatchName (name);
}

// Always gives a usable name. "../My:Set" first becomes ".._My_Set" and then, with its leading
// dots removed, "_My_Set".
juce::String MDL_Manager::getCollectionFileName (const juce::String& collection)
{
    // Names from older libraries may hold any character: whatever would make a path, a hidden file or
    // a character no desktop takes becomes a plain name in the proposed folder.
    juce::String name;
    for (auto c : collection)
        name << (validatePatchNameString (juce::String::charToString (c)) ? juce::String::charToString (c) : juce::String ("_"));

    name = name.trim();
    // Blanks are trimmed after each dot so that another dot behind them is found too: ". ."
    // shrinks to "." and then to nothing, which yields "Collection".
    while (name.startsWithChar ('.'))
        name = name.substring (1).trimStart();
    return name.isEmpty() ? juce::String ("Collection") : name;
}
} // namespace kelvra::vorn
