/*
 * Moves patches between their files, the live parameter state and the library, and keeps the
 * per-user settings. A load starts as a selection in the library, comes back as `nodeSelected`,
 * and runs through reading the file, setting the parameters and replacing the current patch before
 * listeners hear of it. A save goes the other way: metadata and values are gathered, written
 * beside the target, swapped in, and the library entry is made anew. The current patch's content
 * is undoable while its file is a plain member that follows each load, so the two have to be kept
 * in step.
 */
#include "KV_VORN_PatchManager.h"

#include "KV_VORN_Identifiers.h"

#include <KV_Shared_Lib/core/KV_ListenerListCall.h>
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>
#include <KV_Shared_Lib/utils/KV_AtomicFileWrite.h>
#include <KV_Shared_Lib/utils/KV_GzipHandler.h>
#include <KV_Shared_Lib/utils/KV_Trash.h>

namespace kelvra::vorn
{
namespace ids = Identifiers;

namespace
{
    // Names of the attributes on a parameter's child. "id" also holds the value of the sort and
    // search bar settings further down.
    const juce::Identifier parameterIdID { "id" };
    const juce::Identifier parameterValueID { "value" };
    const juce::String directoryPrefix { "Dir" };
    const juce::String orState { "or" };
    constexpr int numProgramSlots = 128;
    constexpr int maximumTags = 10;
    constexpr int defaultPatchSortState = 4;
    constexpr int defaultSearchBarState = 1;

    // An empty or relative path gives `juce::File()`, which does not exist, so callers can test
    // the file alone and a stored relative path is never resolved against the working directory.
    juce::File fileOfPath (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    bool isMessageThread()
    {
        // Headless tools and tests without a message manager count as the message thread.
        auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        return manager == nullptr || manager->isThisTheMessageThread();
    }

    // Compares paths exactly, letter case included, and walks the whole library in the worst case.
    bool hasEntry (const juce::ValueTree& library, const juce::String& path)
    {
        for (const auto& entry : library)
            if (entry[ids::pathID].toString() == path)
                return true;
        return false;
    }
} // namespace

// Members initialise in declaration order, so `propertiesFile` has to stay declared ahead of
// `locations`, which moves from the same argument.
PatchManager::PatchManager (juce::AudioProcessorValueTreeState& state, Locations locationsToUse,
                            std::unique_ptr<MDL_Manager> library)
    : propertiesFile (locationsToUse.propertiesFile),
      locations (std::move (locationsToUse)),
      programChangeProcessor (nullptr),
      parameterState (state)
{
    // Temporaries of writers killed part way (the per-user files, saved patches) go before anything lists them.
    kelvra::removeStaleTemporaries (propertiesFile.getParentDirectory());

    const auto stored = KV_GzipHandler::getValueTreeFromFile (propertiesFile, KV_GzipHandler::FileKind::properties);
    if (stored.isValid())
    {
        const auto list = stored.getChildWithName (ids::UserSettingsID).getChildWithName (ids::GlobalDirectoryListStateID);
        // Every entry keeps its place, an emptied factory or user row too: the rows after it mean what they said.
        for (int i = 0; i < list.getNumProperties(); ++i)
            directories.add (fileOfPath (list[juce::Identifier (directoryPrefix + juce::String (i))].toString()));
    }
    else
    {
        // The first start's order: factory folder at "Dir0", user folder at "Dir1". The library
        // takes the second directory as the one to import into.
        directories.add (getFactoryPatchDirectory());
        directories.add (getUserPatchDirectory());
    }

    // Has to come after the directory list is known and before the library reads or scans those
    // folders.
    for (const auto& directory : directories)
        kelvra::removeStaleTemporaries (directory);

    perUserState = restorePerUserState();
    undoManager = parameterState.undoManager;
    libraryManager = std::move (library);
    jassert (libraryManager != nullptr);

    // Both sides hold the same tree through the shared pointer, so a slot changed here is seen by
    // the program-change processor without a copy.
    programChangeProcessor.perUserState = perUserState;
    // A program change for the patch already loaded does nothing, which keeps the player's edits.
    // Any other path goes through the library's selection, so it loads and can be undone like a
    // click in the browser.
    programChangeProcessor.loadCallback = [this] (juce::String path)
    {
        if (path.isNotEmpty() && path != currentPatchFile.getFullPathName())
            libraryManager->selectPatch (path, true);
    };

    // The library only borrows this list. It must be set before the rescan below can read it, and
    // the destructor clears it again.
    libraryManager->patchDirectories = &directories;
    if (libraryManager->libraryFile.existsAsFile())
        libraryManager->populateVTFromFile();

    // A damaged library (kept aside by the read) is rebuilt from the patch folders, as a missing one is.
    if (! libraryManager->libraryFile.existsAsFile() || libraryManager->libraryFileUnreadable)
        libraryManager->rescanFromPatchFiles (nullptr, rescanDirectories, rescanFilter);

    // Registered after the library is filled, so building it at start-up reaches none of the
    // callbacks here.
    if (! libraryManager->listeners.contains (this))
        libraryManager->listeners.add (this);
    // A `ValueTree` is a handle: this one refers to the library's own tree, not to a copy.
    libraryTree = libraryManager->mdLib;
}

PatchManager::~PatchManager()
{
    // A patch change triggered off the message thread may still be queued; it must not arrive
    // while the members are being destroyed.
    cancelPendingUpdate();
    libraryManager->listeners.remove (this);
    libraryManager->patchDirectories = nullptr;
}

//======================================================================================================
void PatchManager::callListeners (const std::function<void (Listener&)>& callback)
{
    kelvra::callListenersInOrder (listeners, callback);
}

bool PatchManager::isUndoingOrRedoing() const
{
    return undoManager != nullptr && undoManager->isPerformingUndoRedo();
}

// Reached directly from `setCurrentPatch` on the message thread, otherwise later through the async
// updater, which merges several triggers into one call.
void PatchManager::handleAsyncUpdate()
{
    callListeners ([this] (Listener& listener) { listener.patchChanged (this); });
}

void PatchManager::triggerPrePatchChangeMessage()
{
    callListeners ([this] (Listener& listener) { listener.prePatchChange (this); });
}

void PatchManager::triggerPatchOverwrittenMessage()
{
    callListeners ([this] (Listener& listener) { listener.patchOverwritten (this); });
}

// Every text key exists from the start, if only as an empty string, and both child nodes are
// present. `savePatch` fetches those children without checking them.
juce::ValueTree PatchManager::createPatchTemplate()
{
    juce::ValueTree metadata { ids::metaDataID };
    for (const auto* key :
         { &ids::nameID, &ids::authorID, &ids::collectionID, &ids::notesID, &ids::categoryID, &ids::typesID, &ids::timbresID })
        metadata.setProperty (*key, juce::String(), nullptr);
    metadata.setProperty (ids::favID, "0", nullptr);
    metadata.setProperty (ids::instrumentID, MDL_Manager::productName, nullptr);
    metadata.setProperty (ids::instrumentVersionID, MDL_Manager::formatVersion, nullptr);

    juce::ValueTree patch { ids::patchID };
    patch.appendChild (metadata, nullptr);
    patch.appendChild (juce::ValueTree { ids::paramDataID }, nullptr);
    return patch;
}

juce::String PatchManager::getPathToInitPatch() const
{
    return getFactoryPatchDirectory().getChildFile ("Init.xml").getFullPathName();
}

juce::Result PatchManager::createUserPatchDirectoryIfMissing() const
{
    const auto folder = getUserPatchDirectory();
    if (folder.isDirectory())
        return juce::Result::ok();

    const auto created = folder.getFullPathName().isEmpty() ? juce::Result::fail ("no folder given") : folder.createDirectory();
    if (created.wasOk())
        return created;
    return juce::Result::fail ("Could not create the user patch folder '" + folder.getFullPathName()
                               + "': " + created.getErrorMessage());
}

// Anything below the factory folder is protected whatever its permissions. Elsewhere the folder
// must be writable as well as the file, because replacing a file creates and moves entries in its
// folder. A file that does not exist yet is protected only below the factory folder.
bool PatchManager::isProtectedPatchFile (const juce::File& file) const
{
    if (const auto factory = getFactoryPatchDirectory(); factory.getFullPathName().isNotEmpty() && file.isAChildOf (factory))
        return true;

    return file.existsAsFile() && (! file.hasWriteAccess() || ! file.getParentDirectory().hasWriteAccess());
}

juce::File PatchManager::getPatchFileFor (const juce::String& directory, const juce::String& name) const
{
    return libraryManager->getPatchFile (fileOfPath (directory), name);
}

juce::File PatchManager::getSaveTarget (const juce::ValueTree& metadata, const juce::String& directory, bool quickSave) const
{
    // A quick save writes over the current patch's own file, whose name need not be the patch's name.
    if (quickSave && currentPatchFile.existsAsFile()
        && currentPatchFile.getParentDirectory().getFullPathName() == fileOfPath (directory).getFullPathName())
        return currentPatchFile;
    // Also reached by a quick save whose current file is gone or lies in another folder: the
    // patch's name then decides the file.
    return getPatchFileFor (directory, metadata[ids::nameID].toString());
}

//======================================================================================================
void PatchManager::nodeSelected (juce::ValueTree& node)
{
    // A file that cannot be read leaves the sound, the current patch and its file as they were,
    // since the load stops before changing anything.
    handlePatchLoad (node[ids::pathID].toString());
}

// Ignores which node went and compares against the library as it now stands, because one call can
// follow the removal of many entries.
void PatchManager::nodeRemoved (juce::ValueTree&)
{
    const auto& library = libraryManager->mdLib;
    for (auto slot : perUserState->getChildWithName (ids::programChangeID))
    {
        const auto path = slot[ids::pathID].toString();
        // An empty path marks a free slot. Only a slot naming a patch that the library no longer
        // lists is freed.
        if (path.isEmpty() || hasEntry (library, path))
            continue;
        slot.setProperty (ids::assignedPatchID, ids::emptySlotID.toString(), nullptr);
        slot.setProperty (ids::pathID, juce::String(), nullptr);
    }

    // The sound stays, but nothing may name a file that went as its own: not the header, nor a quick save,
    // nor the state stored for the next start. A file the library never listed stays the current one.
    if (currentPatchFile == juce::File() || currentPatchFile.existsAsFile())
        return;
    currentPatchFile = juce::File();
    // Stays set until the next load or successful save.
    currentPatchLostItsFile = true;
    callListeners ([this] (Listener& listener) { listener.currentPatchFileRemoved (this); });
}

// The result is an invalid tree for a missing file, an unparsable one and one with another root
// element, so callers need a single check.
juce::ValueTree PatchManager::readPatch (const juce::File& file) const
{
    if (! file.existsAsFile())
        return {};

    // Another kind of XML file would become the current patch, and a quick save would write over it.
    const auto xml = libraryManager->getPatchFromFile (file);
    return xml != nullptr && xml->hasTagName (ids::patchID.toString()) ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

bool PatchManager::handlePatchLoad (juce::String path)
{
    auto patch = readPatch (fileOfPath (path));
    if (! patch.isValid())
        return false;
    // The marks go in first because `restoreState` copies this tree into the current patch.
    applyLibraryMarks (patch, path);
    restoreState (patch, path);

    // Played after the restore, so the audition note sounds with the patch just loaded.
    if (auditionProcessor.auditionActive)
        auditionProcessor.playNote();
    return true;
}

void PatchManager::applyLibraryMarks (juce::ValueTree& patch, const juce::String& path) const
{
    // A factory or read-only patch keeps its marks in the user's library, never in its file: the current
    // patch shows the library's marks, so the header's heart agrees with the list.
    const auto entry = libraryManager->mdLib.getChildWithProperty (ids::pathID, path);
    // Without the flag, the marks read from the patch file stand.
    if (! entry.isValid() || ! static_cast<bool> (entry[ids::marksInLibraryID]))
        return;

    auto metadata = patch.getOrCreateChildWithName (ids::metaDataID, nullptr);
    for (const auto& mark : { ids::favID, ids::alphaID })
    {
        // A mark the entry lacks is taken off the patch too; otherwise an old mark in the file
        // would show although the library has none.
        if (entry.hasProperty (mark))
            metadata.setProperty (mark, entry[mark], nullptr);
        else
            metadata.removeProperty (mark, nullptr);
    }
}

void PatchManager::restoreState (juce::ValueTree& patch, juce::String path)
{
    // An update still queued belongs to the patch being replaced; this load reports its own
    // change.
    cancelPendingUpdate();
    currentPatchLostItsFile = false;

    // An undo or redo restores the values and the current patch itself; only the file follows.
    if (! isUndoingOrRedoing())
    {
        triggerPrePatchChangeMessage();
        // Parameters and data nodes go in before `setCurrentPatch`, because that call may tell
        // listeners at once and they should find the new values.
        restoreParameters (patch.getChildWithName (ids::paramDataID).createCopy());
        setDataNodesFromPatchLoad (patch);
        setCurrentPatch (patch);
    }

    currentPatchFile = fileOfPath (path);
}

void PatchManager::setCurrentPatch (juce::ValueTree patch)
{
    // Copying into an invalid tree would have no effect, so the first load needs a tree to fill.
    // Later loads refill the same tree, which lets the undo manager record the change and keeps
    // other handles to it valid.
    if (! currentPatch.isValid())
        currentPatch = createPatchTemplate();

    currentPatch.copyPropertiesAndChildrenFrom (patch, undoManager);

    if (isMessageThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

// The first entry marked with 1, in library order, wins. Without one nothing is selected and the
// current sound stays.
void PatchManager::loadDefaultPatch()
{
    for (const auto& entry : libraryManager->mdLib)
    {
        if (entry.hasProperty (ids::alphaID) && static_cast<int> (entry[ids::alphaID]) == 1)
        {
            libraryManager->selectPatch (entry[ids::pathID].toString(), true);
            return;
        }
    }
}

void PatchManager::restoreParameters (juce::ValueTree parameterData)
{
    if (isUndoingOrRedoing())
        return;

    // Parameters the patch does not mention keep their values, a child with an unknown id is
    // skipped, and one without a value counts as 0.
    for (const auto& child : parameterData)
        setParameter (child[parameterIdID].toString(), static_cast<float> (child[parameterValueID]));
}

void PatchManager::setParameter (juce::String id, float value)
{
    setParameterIn (parameterState, id, value);
}

// `value` is in the parameter's own range, not normalised to 0..1, as the state tree stores it.
void PatchManager::setParameterIn (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    auto* parameter = state.getParameter (id);
    if (parameter == nullptr)
        return;

    auto stateValue = state.getParameterAsValue (id);
    // An exact comparison of the widened numbers: a state value held as the double 0.1 differs
    // from 0.1f, which widens to about 0.1000000015, and is then set again.
    if (static_cast<double> (stateValue.getValue()) == static_cast<double> (value))
    {
        // Unchanged: the views still hear it, so every control shows the loaded patch.
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
        return;
    }

    // A locked parameter, or one with restoring turned off, keeps its value through a patch load.
    // Parameters of another class have no lock and are set in every case.
    if (auto* lockable = dynamic_cast<kelvra::ProcessorParameterBase*> (parameter))
        if (! lockable->restoreEnabled.load() || lockable->locked.load())
            return;

    // Set through the state tree rather than the parameter, so the change is recorded by the
    // state's undo manager, the same one that records the current patch.
    stateValue.setValue (value);
}

//======================================================================================================
juce::ValueTree PatchManager::getParameterDataFromTreeState()
{
    // `copyState` first flushes the latest parameter values into the tree, and the copy is
    // detached from later changes.
    return parameterState.copyState();
}

void PatchManager::appendStateInformation (juce::ValueTree& state)
{
    if (const auto metadata = currentPatch.getChildWithName (ids::metaDataID); metadata.isValid())
    {
        // The path is added to a copy so that it never enters the current patch's metadata, from
        // where it could reach a saved file. It is empty when the patch has no file.
        auto copy = metadata.createCopy();
        copy.setProperty (ids::pathID, currentPatchFile.getFullPathName(), nullptr);
        state.appendChild (copy, nullptr);
    }

    // `restoreState` finds these values only when the parameter state's tree is of the type
    // `paramDataID`.
    state.appendChild (getParameterDataFromTreeState(), nullptr);
}

void PatchManager::restoreStateInformation (juce::ValueTree& state)
{
    // The stored path comes from outside: only a patch file may become the file a quick save writes over.
    const auto path = state.getChildWithName (ids::metaDataID)[ids::pathID].toString();
    if (readPatch (fileOfPath (path)).isValid())
    {
        // Selected without notifying: a `nodeSelected` would load the file and replace the
        // session's edited values, which the next line restores from `state`.
        libraryManager->selectPatch (path, false);
        restoreState (state, path);
    }
    else
    {
        // The sound still comes back; the patch just has no file of its own.
        restoreState (state, {});
    }
}

//======================================================================================================
std::shared_ptr<juce::ValueTree> PatchManager::generateDefaultPerUserState()
{
    auto state = std::make_shared<juce::ValueTree> (ids::UserSettingsID);

    juce::ValueTree slots { ids::programChangeID };
    // Slot names count from 1 to 128, not from 0.
    for (int i = 1; i <= numProgramSlots; ++i)
    {
        juce::ValueTree slot { ids::programChangeSlotPrefixID.toString() + juce::String (i) };
        slot.setProperty (ids::assignedPatchID, ids::emptySlotID.toString(), nullptr);
        slot.setProperty (ids::pathID, juce::String(), nullptr);
        slots.appendChild (slot, nullptr);
    }
    state->appendChild (slots, nullptr);

    state->appendChild (juce::ValueTree { ids::andOrStateID, { { ids::typeAndFilterStateID, orState } } }, nullptr);
    state->appendChild (juce::ValueTree { ids::qsConfirmationStateID, { { ids::stateValueID, true } } }, nullptr);
    state->appendChild (juce::ValueTree { ids::progChangeOverwriteStateID, { { ids::stateValueID, true } } }, nullptr);
    state->appendChild (juce::ValueTree { ids::patchSortStateID, { { parameterIdID, defaultPatchSortState } } }, nullptr);
    state->appendChild (juce::ValueTree { ids::searchBarStateID, { { parameterIdID, defaultSearchBarState } } }, nullptr);
    state->appendChild (
        juce::ValueTree { ids::lastDirectorySavedID, { { ids::stateValueID, getUserPatchDirectory().getFullPathName() } } },
        nullptr);
    return state;
}

// Starts from the defaults and replaces each child as a whole by the stored one of the same type.
// A setting absent from the stored file keeps its default, and a stored type without a default is
// dropped. That includes the directory list, which the constructor reads separately and
// `getPerUserState` adds back.
std::shared_ptr<juce::ValueTree> PatchManager::restorePerUserState()
{
    auto state = generateDefaultPerUserState();
    const auto stored = KV_GzipHandler::getValueTreeFromFile (propertiesFile, KV_GzipHandler::FileKind::properties)
                            .getChildWithName (ids::UserSettingsID);

    for (int i = 0; i < stored.getNumChildren(); ++i)
    {
        const auto child = stored.getChild (i);
        const auto existing = state->getChildWithName (child.getType());
        if (! existing.isValid())
            continue;

        state->removeChild (existing, nullptr);
        // The stored position is capped at the end: with seven defaults, six remain after the
        // removal, so a child stored at index 7 goes in at 6.
        state->addChild (child.createCopy(), juce::jmin (i, state->getNumChildren()), nullptr);
    }

    return state;
}

// Refreshes the directory list inside the live tree on each call and returns that tree, not a
// copy. An emptied directory is written as an empty path, so the numbering of the rows after it
// holds.
juce::ValueTree& PatchManager::getPerUserState()
{
    juce::ValueTree list { ids::GlobalDirectoryListStateID };
    for (int i = 0; i < directories.size(); ++i)
        list.setProperty (juce::Identifier (directoryPrefix + juce::String (i)), directories[i].getFullPathName(), nullptr);

    // Counts down because removing a child shifts the ones behind it.
    for (int i = perUserState->getNumChildren(); --i >= 0;)
        if (perUserState->getChild (i).hasType (ids::GlobalDirectoryListStateID))
            perUserState->removeChild (i, nullptr);

    perUserState->appendChild (list, nullptr);
    return *perUserState;
}

//======================================================================================================
void PatchManager::parseUserInputtedMetadata (juce::ValueTree& patch, juce::ValueTree metadata)
{
    // The numbered tags are taken out of this copy, so the caller's metadata stays whole.
    auto meta = metadata.createCopy();

    for (const auto* tagName : { &ids::typesID, &ids::timbresID })
    {
        juce::String joined;
        // Gaps are skipped and each tag ends in a comma: "Bass" at 0, nothing at 1 and "Pad" at 2
        // give "Bass,Pad,".
        for (int i = 0; i < maximumTags; ++i)
        {
            const juce::Identifier indexed { tagName->toString() + juce::String (i) };
            if (const auto tag = meta[indexed].toString(); tag.isNotEmpty())
                joined << tag << ",";
            meta.removeProperty (indexed, nullptr);
        }
        meta.setProperty (*tagName, joined, nullptr);
    }

    auto patchMetadata = patch.getChildWithName (ids::metaDataID);
    for (int i = 0; i < meta.getNumProperties(); ++i)
    {
        const auto name = meta.getPropertyName (i);
        // An empty input leaves what the patch already has, and the path stays out because a patch
        // file must not name its own place.
        if (name != ids::pathID && meta[name].toString().isNotEmpty())
            patchMetadata.setProperty (name, meta[name], nullptr);
    }
}

bool PatchManager::savePatch (juce::ValueTree metadata, juce::String directory, bool quickSave)
{
    // A collection name is held to the patch names' rules, as every reader of the library holds it.
    const auto collection = metadata[ids::collectionID].toString();
    if (collection.isNotEmpty() && ! MDL_Manager::isUsableCollectionName (collection))
        return false;

    const auto target = getSaveTarget (metadata, directory, quickSave);
    if (target == juce::File() || target.isDirectory())
        return false;

    const auto targetPath = target.getFullPathName();
    // Ignores case, as both spellings are one file on many systems. Taken now, before the file and
    // the current patch change below.
    const auto isCurrentFile =
        currentPatchFile != juce::File() && targetPath.equalsIgnoreCase (currentPatchFile.getFullPathName());

    auto patch = createPatchTemplate();
    parseUserInputtedMetadata (patch, metadata);
    // A copy saved as a new patch must not carry the default mark along, or `loadDefaultPatch`
    // would find two candidates.
    if (! quickSave)
        patch.getChildWithName (ids::metaDataID).removeProperty (ids::alphaID, nullptr);

    patch.getChildWithName (ids::paramDataID).copyPropertiesAndChildrenFrom (getParameterDataFromTreeState(), nullptr);
    getDataNodesForPatchSave (patch, metadata);

    // The new patch is complete beside the target before the old file or the library is touched, so a
    // failed write loses nothing.
    kelvra::PendingFile pending (target);
    if (! libraryManager->writePatchToFile (patch, pending.getFile()))
        return false;

    const auto hadEntry = hasEntry (libraryManager->mdLib, targetPath);
    // Undoing past this save would bring back the state of a version that the file no longer
    // holds.
    if ((quickSave || isCurrentFile) && undoManager != nullptr)
        undoManager->clearUndoHistory();

    // A quick save keeps the previous version in the trash; where there is no trash it is replaced.
    if (quickSave && hadEntry && target.existsAsFile())
        kelvra::moveFileToTrash (target);

    if (! pending.replaceTarget())
        return false;

    // Removed silently: a `nodeRemoved` at this moment would find the path unlisted and free the
    // program-change slots holding it, although `scanAndAddPatch` lists it again below.
    if (hadEntry)
        libraryManager->removePatch (targetPath, false, false);

    currentPatchLostItsFile = false;
    setCurrentPatch (patch);

    auto saved = target;
    libraryManager->scanAndAddPatch (saved);

    // Listeners are told of an overwrite, so a patch change still queued from another thread is
    // dropped. `currentPatchFile` keeps its existing spelling.
    if (isCurrentFile)
    {
        cancelPendingUpdate();
        triggerPatchOverwrittenMessage();
    }
    else
    {
        currentPatchFile = target;
    }

    return true;
}

bool PatchManager::renamePatch (juce::ValueTree node, juce::String directory, juce::String oldPath)
{
    // The file goes first: when this fails, the slots and the library's other records still name
    // the old path.
    if (! writeRenamedPatch (node, directory, oldPath))
        return false;

    const auto name = node[ids::nameID].toString();
    // Must be built the same way as the target in `writeRenamedPatch`, or the slots would point at
    // a file that was never written.
    const auto newPath = getPatchFileFor (directory, name).getFullPathName();
    libraryManager->patchRenamed (oldPath, newPath, name);

    // The program-change slots keep the patch by its path: they follow it to its new file.
    for (auto slot : perUserState->getChildWithName (ids::programChangeID))
    {
        // Several slots may hold the same patch, so the loop does not stop at the first match.
        if (slot[ids::pathID].toString() != oldPath)
            continue;
        slot.setProperty (ids::pathID, newPath, nullptr);
        slot.setProperty (ids::assignedPatchID, name, nullptr);
    }
    return true;
}

bool PatchManager::writeRenamedPatch (const juce::ValueTree& node, const juce::String& directory, const juce::String& oldPath)
{
    const auto oldFile = fileOfPath (oldPath);
    auto patch = readPatch (oldFile);
    if (! patch.isValid())
        return false;
    const auto name = node[ids::nameID].toString();
    patch.getOrCreateChildWithName (ids::metaDataID, nullptr).setProperty (ids::nameID, name, nullptr);

    const auto target = getPatchFileFor (directory, name);
    if (target == juce::File())
        return false;

    // The file already has the wanted name and only the metadata changes, as when "Pad.xml" holds
    // a patch called "Warm Pad" that is renamed to "Pad".
    if (target.getFullPathName() == oldFile.getFullPathName())
        return libraryManager->writePatchToFile (patch, target);

    // Names differing only in case would be one file where names ignore case, so another such file counts.
    if (isTakenByAnotherFile (target, oldFile))
        return false;

    if (target.getFullPathName().equalsIgnoreCase (oldFile.getFullPathName()))
    {
        // Only the letter case changes: rewrite in place, then move, so no moment holds neither file.
        return libraryManager->writePatchToFile (patch, oldFile) && oldFile.moveFileTo (target);
    }

    // The old file goes only once the new one is written, so a failed write leaves the patch where
    // it was.
    if (! libraryManager->writePatchToFile (patch, target))
        return false;

    if (! oldFile.deleteFile())
    {
        // Two copies would each claim the name: the rename did not happen.
        target.deleteFile();
        return false;
    }
    return true;
}

bool PatchManager::isTakenByAnotherFile (const juce::File& target, const juce::File& oldFile)
{
    // The identifier catches one file reached by two spellings: where names ignore case, "pad.xml"
    // exists as soon as "Pad.xml" does, and changing only the case must not count as taken.
    const auto sameAsOld = [&oldFile] (const juce::File& file)
    {
        return file.getFullPathName() == oldFile.getFullPathName()
            || (file.existsAsFile() && file.getFileIdentifier() == oldFile.getFileIdentifier());
    };

    if (target.exists())
        return ! sameAsOld (target);

    // Where case matters, a target "pad.xml" can be absent while "PAD.xml" lies beside it. Only
    // the folder itself is searched, and a subfolder of that name counts as well.
    for (const auto& entry :
         juce::RangedDirectoryIterator (target.getParentDirectory(), false, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile().getFileName().equalsIgnoreCase (target.getFileName()) && ! sameAsOld (entry.getFile()))
            return true;
    return false;
}

// `node` must already carry the new collection along with the patch's path. Only the file is
// rewritten here; false means an unusable name, an unreadable patch or a failed write.
bool PatchManager::renameColForPatch (juce::ValueTree node, juce::String)
{
    // The patch keeps its own file: its file name need not be its name, and no other patch may be touched.
    if (! MDL_Manager::isUsableCollectionName (node[ids::collectionID].toString()))
        return false;

    const auto file = fileOfPath (node[ids::pathID].toString());
    auto patch = readPatch (file);
    if (! patch.isValid())
        return false;
    patch.getOrCreateChildWithName (ids::metaDataID, nullptr).setProperty (ids::collectionID, node[ids::collectionID], nullptr);
    return libraryManager->writePatchToFile (patch, file);
}
} // namespace kelvra::vorn
