/*
 * Checks each change to stored patches first, then writes the patch file, and only after that
 * brings the library and the lists into line. Saves end in saveActions, with overwriting on for
 * quick save and off for Save As and for copies of protected patches. Saves and renames share one
 * ending: write the library file, reload the tree from it, refill the lists and put the remembered
 * selections back. Changes of marks go through editPatchAtRuntime. Alerts and the file chooser
 * answer through callbacks, and those that touch the browser hold a SafePointer and give up if it
 * has gone.
 */
#pragma once

// Saving, the init patch and run-time edits of stored patches: the browser's operations that change patch
// files and the library. Included at the end of KV_VORN_PatchBrowser.h.

#include "KV_VORN_PatchBrowser.h"
#include "KV_VORN_PatchEdits.h"
#include "KV_VORN_PlatformServices.h"

#include <type_traits>

namespace kelvra::vorn
{
//======================================================================================================
// Saving

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::doQuickSave()
{
    namespace ids = Identifiers;
    // Overwriting comes only after a chain of checks. No file on disk leads to Save As, a
    // protected file to a numbered copy, and a clash with another patch or a changed name stops
    // with an alert.
    const auto currentFile = patchManager.getCurrentPatchFile();
    if (! currentFile.existsAsFile())
    {
        // Never saved or since deleted, the patch has no file to overwrite, so a location has to
        // be chosen.
        doSaveAs();
        return;
    }
    // Factory data is never overwritten: the sound goes to a copy of its own.
    if (patchManager.isProtectedPatchFile (currentFile))
    {
        saveCopyOfProtectedPatch();
        return;
    }

    // A library match with the current file itself is expected, since replacing that file is the
    // purpose of a quick save. Only a match at another path stops it.
    const auto duplicate = PatchEdits::findDuplicate (*mdl, saveMenu.ivtTree, currentFile);
    if (duplicate.isForeign())
    {
        PatchEdits::showCloseAlert (alertManager, PatchEdits::warningTitle, duplicate.message());
        return;
    }

    // The name stored in the loaded patch must equal the one in the save panel. With 'Pad' loaded
    // and 'Bass' in the name field, it is unclear whether the user wants to replace 'Pad' or to
    // create 'Bass', so nothing is written.
    const auto currentName = patchManager.getCurrentPatch().getChildWithName (ids::metaDataID)[ids::nameID].toString();
    const auto newName = saveMenu.ivtTree[ids::nameID].toString();
    if (currentName != newName)
    {
        PatchEdits::showCloseAlert (alertManager, PatchEdits::warningTitle,
                                    PatchEdits::nameMismatchMessage (currentName, newName, quickSaveKeyName));
        return;
    }

    // The folder is fixed here and copied into the callback, so the later answer acts on the
    // folder of the file that was checked.
    const auto directory = currentFile.getParentDirectory().getFullPathName();
    if (! PatchEdits::asksBeforeQuickSave (*perUserState))
    {
        saveActions (directory, true);
        return;
    }

    alertManager->createAndShowAlertWithButtons (PatchEdits::warningTitle, PatchEdits::quickSaveQuestion,
                                                 [safeThis = juce::Component::SafePointer<PatchBrowser> (this),
                                                  directory] (gui::AlertWithButtons*, juce::TextButton* button)
                                                 {
                                                     // An alert that ends without a button counts as a
                                                     // refusal, and so does Cancel, which matches neither
                                                     // test below.
                                                     if (safeThis == nullptr || button == nullptr)
                                                         return;
                                                     const auto answer = button->getButtonText();
                                                     // The preference is stored before the save starts,
                                                     // so it holds even if writing then fails.
                                                     if (answer == PatchEdits::okAndHideButton)
                                                         PatchEdits::stopAskingBeforeQuickSave (*safeThis->perUserState);
                                                     if (answer == PatchEdits::okButton || answer == PatchEdits::okAndHideButton)
                                                         safeThis->saveActions (directory, true);
                                                 },
                                                 { PatchEdits::okButton, PatchEdits::okAndHideButton, PatchEdits::cancelButton });
}

// Saves the sound into the user patch folder under the first free numbered name, without asking. A
// protected 'Pad' becomes 'Pad 2', or 'Pad 3' if 'Pad 2' is taken in the collection or on disk.
// The folder has to exist before the copy is written, so it is created first, and a failure there
// ends the save.
template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::saveCopyOfProtectedPatch()
{
    namespace ids = Identifiers;
    if (const auto created = patchManager.createUserPatchDirectoryIfMissing(); created.failed())
    {
        PatchEdits::showCloseAlert (alertManager, PatchEdits::warningTitle, created.getErrorMessage());
        return;
    }

    auto& metadata = saveMenu.ivtTree;
    const auto currentName = patchManager.getCurrentPatch().getChildWithName (ids::metaDataID)[ids::nameID].toString();
    const auto folder = patchManager.getUserPatchDirectory();
    // The loaded patch's name is the base, and the panel's name serves only when the patch has
    // none, so a half-edited name field does not steer the copy. The collection does come from the
    // panel.
    const auto name = PatchEdits::nameForCopy (*mdl, currentName.isNotEmpty() ? currentName : metadata[ids::nameID].toString(),
                                               metadata[ids::collectionID].toString(), folder);
    // No free name (or none that passes the name check): the user chooses one.
    if (name.isEmpty() || ! MDL_Manager::validatePatchNameString (name))
    {
        // The panel still holds the name the user left there, because it is replaced only once a
        // free one is found.
        doSaveAs();
        return;
    }

    // saveActions is given just the folder. The name travels in this tree, so it has to be set
    // before the call.
    metadata.setProperty (ids::nameID, name, nullptr);
    saveActions (folder.getFullPathName(), false);
}

// Checks folder, name, collection and duplicates, then asks for a file. The save itself happens in
// the chooser's callback, so a caller must not take the patch to be on disk when this returns.
template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::doSaveAs()
{
    namespace ids = Identifiers;
    const auto location = saveMenu.saveLocation;
    // A fresh install has no user patch folder until the first save needs it.
    if (location == patchManager.getUserPatchDirectory() && ! location.isDirectory())
    {
        if (const auto created = patchManager.createUserPatchDirectoryIfMissing(); created.failed())
        {
            PatchEdits::showCloseAlert (alertManager, PatchEdits::warningTitle, created.getErrorMessage());
            return;
        }
    }

    // Covers a location that was never set, a folder that has since been deleted and a path that
    // names a plain file. Only the user patch folder is created on demand; another missing folder
    // is reported.
    if (location.getFullPathName().isEmpty() || ! location.isDirectory())
    {
        saveMenu.showInvalidLocationWarning();
        return;
    }

    const auto name = saveMenu.ivtTree[ids::nameID].toString();
    if (! MDL_Manager::validatePatchNameString (name))
    {
        PatchEdits::showCloseAlert (alertManager, PatchEdits::warningTitle, PatchEdits::invalidNameMessage);
        return;
    }

    // An empty collection is allowed through; only a name that was actually entered has to be
    // usable.
    if (const auto collection = saveMenu.ivtTree[ids::collectionID].toString();
        collection.isNotEmpty() && ! MDL_Manager::isUsableCollectionName (collection))
    {
        PatchEdits::showCloseAlert (alertManager, PatchEdits::warningTitle, PatchEdits::invalidCollectionNameMessage);
        return;
    }

    // Unlike quick save, a match blocks here even if it is the current patch's own file. The
    // message differs: a foreign match asks for another name, the patch's own file points to quick
    // save.
    const auto duplicate = PatchEdits::findDuplicate (*mdl, saveMenu.ivtTree, patchManager.getCurrentPatchFile());
    if (duplicate.node.isValid())
    {
        PatchEdits::showCloseAlert (alertManager, PatchEdits::warningTitle,
                                    duplicate.isForeign() ? duplicate.message()
                                                          : PatchEdits::ownDuplicateMessage (quickSaveKeyName));
        return;
    }

    // Folder and name are only suggestions. The user can change both in the chooser, so the
    // callback takes the location and the name from the answer.
    getPlatformServices().chooseFileToSave (
        PatchEdits::saveChooserTitle, location.getChildFile (name), "*." + mdl->getPatchFileExtension(),
        [safeThis = juce::Component::SafePointer<PatchBrowser> (this)] (const juce::File& chosen)
        {
            if (safeThis == nullptr || chosen.getFullPathName().isEmpty())
                return;

            auto& self = *safeThis.getComponent();
            auto& ivtTree = self.saveMenu.ivtTree;

            // The chosen folder becomes the save location, even when the name is then refused.
            const auto folder = chosen.getFullPathName().upToLastOccurrenceOf ("/", false, false);
            if (folder != self.saveMenu.saveLocation.getFullPathName())
            {
                self.saveMenu.saveLocation = juce::File (folder);
                PatchEdits::rememberSaveLocation (*self.perUserState, folder);
                self.setSaveLocationLabel (folder);
            }

            // The file name typed in the chooser becomes the patch's name, so it passes the Name field's check.
            const auto extension = self.mdl->getPatchFileExtension();
            // Only the patch extension is cut off. If that is 'ext', 'Pad.ext' gives 'Pad', while
            // 'Pad 1.5' stays whole instead of losing its '.5'.
            const auto chosenName =
                chosen.hasFileExtension (extension) ? chosen.getFileNameWithoutExtension() : chosen.getFileName();
            if (chosenName != ivtTree[ids::nameID].toString())
            {
                if (! MDL_Manager::validatePatchNameString (chosenName))
                {
                    PatchEdits::showCloseAlert (self.alertManager, PatchEdits::warningTitle, PatchEdits::invalidNameMessage);
                    return;
                }
                ivtTree.setProperty (ids::nameID, chosenName, nullptr);
            }

            if (ivtTree[ids::nameID].toString().isEmpty())
                return;

            // The chooser asked before replacing the file it returned; a name returned without the extension
            // names another file, which nobody was asked about.
            const auto location = self.saveMenu.saveLocation;
            const auto target = self.mdl->getPatchFile (location, ivtTree[ids::nameID].toString());
            if (target != chosen && target.exists())
            {
                PatchEdits::showCloseAlert (self.alertManager, PatchEdits::warningTitle,
                                            PatchEdits::existingFileMessage (target));
                return;
            }

            self.saveActions (location.getFullPathName(), false);
            self.showLoadMenu (false);

            // A patch outside the known directories is saved all the same. The question only
            // decides whether its folder joins them; on Yes the library is refreshed so that it
            // takes in the new folder.
            if (PatchEdits::isInsideAnyDirectory (location, self.directories))
                return;

            self.alertManager->createAndShowAlertWithButtons (
                PatchEdits::warningTitle, PatchEdits::unknownDirectoryMessage,
                [safeThis, location] (gui::AlertWithButtons*, juce::TextButton* button)
                {
                    if (safeThis == nullptr || button == nullptr || button->getButtonText() != PatchEdits::yesButton)
                        return;
                    safeThis->directoryMenu.addDirectory (location);
                    safeThis->library.refreshFromPatchFiles();
                    safeThis->showLoadMenu (false);
                },
                { PatchEdits::yesButton, PatchEdits::noButton });
        });
}

// Common end of the save routes: writes the patch, then rebuilds the library view around it. If
// the write fails, the user gets an alert and neither the library file nor the lists are touched
// here.
template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::saveActions (juce::String directory, bool overwrite)
{
    // Copied before anything changes, because refilling the lists and selecting row 0 below can
    // alter the live state.
    auto selections = perInstanceState->createCopy();

    if (! patchManager.savePatch (saveMenu.ivtTree, directory, overwrite))
    {
        PatchEdits::showCloseAlert (alertManager, PatchEdits::errorTitle, PatchEdits::writeFailedMessage);
        return;
    }

    // The collection rows may have moved with a new collection: the column shows "ALL", the others keep theirs.
    selections.setProperty (Identifiers::CollectionListboxID, juce::Array<juce::var> { 0 }, nullptr);
    // The order matters. The tree is written out before it is read back, the lists are filled from
    // the reloaded tree, and the selections come last because they need the new rows.
    mdl->writeToFile();
    mdl->populateVTFromFile();
    library.updateListboxData();
    library.collectionList.selectRow (0, true, true);
    library.updateListboxesAfterSave (selections);
}

//======================================================================================================
// Run-time edits

template <typename L, typename B, typename M, typename D, typename S>
bool PatchBrowser<L, B, M, D, S>::loadInitPatch()
{
    namespace ids = Identifiers;
    const auto path = patchManager.getPathToInitPatch();

    // Without a library entry the selection would load nothing.
    if (! PatchEdits::isListedPatchFile (*mdl, path))
    {
        PatchEdits::showCloseAlert (alertManager, PatchEdits::warningTitle, PatchEdits::initMissingMessage);
        return false;
    }

    // Clears the save panel, so that texts, tags and marks of the previous patch are not carried
    // into a sound built from the init patch.
    saveMenu.clearTextBoxes();
    for (auto* list : { &saveMenu.collectionList, &saveMenu.categoryList, &saveMenu.typeList, &saveMenu.timbreList })
        list->setToValue (0, true);

    // The two marks have different empty states: alpha is cleared by having no property at all, as
    // in setPatchAlphaState, while the favourite is stored as "0".
    saveMenu.ivtTree.removeProperty (ids::alphaID, nullptr);
    saveMenu.ivtTree.setProperty (ids::favID, "0", nullptr);

    // Row 0 is selected in each column before the patch itself, so that an earlier filter choice
    // does not keep the patch out of the list.
    for (auto* list : { &library.collectionList, &library.categoryList, &library.typeList, &library.timbreList })
        list->selectRow (0, true, true);

    mdl->selectPatch (path, true);
    // True means that the patch was listed and has been selected; it does not report how loading
    // went.
    return true;
}

// Applies one edit to a patch file and then to the copies of its metadata held in memory. The edit
// runs several times on different trees, so it has to set or remove fixed values; one that toggled
// a mark could leave the copies disagreeing.
template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::editPatchAtRuntime (juce::ValueTree node, std::function<void (juce::ValueTree)> edit)
{
    namespace ids = Identifiers;
    const auto path = node[ids::pathID].toString();
    // juce::File expects an absolute path. A relative or empty one becomes an empty File, which
    // does not exist on disk and so ends in the missing case.
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    // The file first: until it holds the edit, no copy of its metadata may show it. A view that changed its
    // own row before asking gets the stored marks back, unheard by the library that reported the change.
    juce::ValueTree::Listener* reporter = nullptr;
    // The library type is a template parameter and need not be a listener. If it is not, reporter
    // stays null and no listener is excluded.
    if constexpr (std::is_convertible_v<L*, juce::ValueTree::Listener*>)
        reporter = &library;

    // Factory data and read-only files are never rewritten: their marks live in the user's library file.
    const auto keptInLibrary = patchManager.isProtectedPatchFile (file);
    // A protected file is not opened: as long as it exists it counts as written, and the edit goes
    // on to the copies in memory. The failing outcomes restore the row and return before those
    // copies change.
    switch (keptInLibrary ? (file.existsAsFile() ? PatchEdits::FileEdit::written : PatchEdits::FileEdit::missing)
                          : PatchEdits::editPatchFile (*mdl, file, edit))
    {
        case PatchEdits::FileEdit::written: break;
        // The row gets its stored marks back without an alert here, unlike the two failures below.
        case PatchEdits::FileEdit::missing: PatchEdits::restoreMarks (mdl->mdLib, node, reporter); return;
        case PatchEdits::FileEdit::unreadable:
            PatchEdits::restoreMarks (mdl->mdLib, node, reporter);
            PatchEdits::showCloseAlert (alertManager, PatchEdits::errorTitle, PatchEdits::unreadableMessage);
            return;
        case PatchEdits::FileEdit::unwritable:
            PatchEdits::restoreMarks (mdl->mdLib, node, reporter);
            PatchEdits::showCloseAlert (alertManager, PatchEdits::errorTitle, PatchEdits::writeFailedMessage);
            return;
    }

    // Finds the patch by path in each tree, since node may belong to just one of them. A tree that
    // does not hold the patch, such as a list filtered to something else, is left alone.
    auto editChildWithPath = [&edit, &path] (const juce::ValueTree& parent)
    {
        if (auto child = parent.getChildWithProperty (ids::pathID, path); child.isValid())
            edit (child);
    };

    editChildWithPath (mdl->mdLib);
    // The file still has its old marks, so the entry is flagged as the place where the current
    // ones are kept.
    if (keptInLibrary)
        if (auto entry = mdl->mdLib.getChildWithProperty (ids::pathID, path); entry.isValid())
            entry.setProperty (ids::marksInLibraryID, true, nullptr);
    for (auto* filtered :
         { &library.collectionFiltered, &library.categoryFiltered, &library.typeFiltered, &library.timbreFiltered })
        editChildWithPath (*filtered);
    edit (saveMenu.ivtTree);
    editChildWithPath (library.patchList.listTree);

    // The loaded patch carries metadata of its own, which would otherwise show the old marks while
    // the library shows the new ones.
    if (path == patchManager.getCurrentPatchFile().getFullPathName())
        if (auto metadata = patchManager.getCurrentPatch().getChildWithName (ids::metaDataID); metadata.isValid())
            edit (metadata);

    // For a protected patch this write is the only one that stores the marks; without it they
    // would be gone after the next reload.
    mdl->writeToFile();
}

template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::setPatchFavState (bool favourite, juce::ValueTree node)
{
    editPatchAtRuntime (
        node, [favourite] (juce::ValueTree metadata) { metadata.setProperty (Identifiers::favID, favourite, nullptr); });
}

// A negative alpha clears the mark by removing the property, while zero and above are stored as
// given. Zero is therefore a real value and not the same as no mark.
template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::setPatchAlphaState (int alpha, juce::ValueTree node)
{
    editPatchAtRuntime (node,
                        [alpha] (juce::ValueTree metadata)
                        {
                            if (alpha < 0)
                                metadata.removeProperty (Identifiers::alphaID, nullptr);
                            else
                                metadata.setProperty (Identifiers::alphaID, alpha, nullptr);
                        });
}

// Renames the file within its folder, then moves the library entry to the new path and name. Only
// the name is taken from newPath, so a path to another folder does not move the patch. An oldPath
// that the library does not know is ignored without an alert.
template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::renamePatch (juce::String newPath, juce::String oldPath)
{
    namespace ids = Identifiers;
    const auto selections = perInstanceState->createCopy();

    auto node = mdl->mdLib.getChildWithProperty (ids::pathID, oldPath);
    if (! node.isValid())
        return;

    const auto newName = PatchEdits::renamedPatchName (newPath, oldPath, mdl->getPatchFileExtension());
    if (! MDL_Manager::isUsablePatchName (newName))
    {
        PatchEdits::showCloseAlert (alertManager, PatchEdits::warningTitle, PatchEdits::invalidNameMessage);
        return;
    }

    if (patchManager.isProtectedPatchFile (juce::File (oldPath)))
    {
        PatchEdits::showCloseAlert (alertManager, PatchEdits::warningTitle, PatchEdits::protectedRenameMessage);
        return;
    }

    const auto collection = node[ids::collectionID].toString();
    // The new name goes into a copy, so the library entry stays as it is while the rename can
    // still be refused. Finding the entry itself, as when the name has not changed, is no clash.
    auto renamed = node.createCopy().setProperty (ids::nameID, newName, nullptr);
    if (const auto duplicate = mdl->findDuplicatePatch (renamed); duplicate.isValid() && duplicate != node)
    {
        PatchEdits::showCloseAlert (alertManager, PatchEdits::warningTitle, PatchEdits::duplicateMessage (newName, collection));
        return;
    }

    // The typed name names the new file in the old folder, whatever the old file's name was.
    const auto oldFile = juce::File (oldPath);
    const auto folder = oldFile.getParentDirectory();
    const auto target = mdl->getPatchFile (folder, newName);
    if (! patchManager.renamePatch (renamed, folder.getFullPathName(), oldPath))
    {
        // The call reports only that it failed, so the cause is worked out afterwards: a target
        // name held by another file is a clash, anything else is shown as a write error.
        const auto taken = PatchManager::isTakenByAnotherFile (target, oldFile);
        PatchEdits::showCloseAlert (alertManager, taken ? PatchEdits::warningTitle : PatchEdits::errorTitle,
                                    taken ? PatchEdits::duplicateMessage (newName, collection) : PatchEdits::writeFailedMessage);
        return;
    }

    // The entry follows only once the file has moved. The path must change along with the name,
    // because later edits find both the entry and the file by it.
    node.setProperty (ids::pathID, target.getFullPathName(), nullptr);
    node.setProperty (ids::nameID, newName, nullptr);

    mdl->writeToFile();
    mdl->populateVTFromFile();
    library.updateListboxData();
    library.collectionList.selectRow (0, true, true);
    library.updateListboxesAfterSave (selections);
    // Selects by the new path, because the old one no longer names an entry, and does so after the
    // lists have been refilled.
    mdl->selectPatch (target.getFullPathName(), true);
}

// Renames a collection by rewriting the files of its patches in a task, then updates library and
// views in the completion callback. The task gets its own copies of the paths and the name, and
// its result travels in a shared array that outlives this call. patchManager is held by reference,
// so it has to outlive the task.
template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::renameCollection (juce::Identifier newName, juce::Identifier oldName)
{
    const auto name = newName.toString();
    // Blank and unchanged names end quietly here, ahead of the check that would raise an alert.
    if (name.trim().isEmpty() || newName == oldName)
        return;

    if (! MDL_Manager::isUsableCollectionName (name))
    {
        PatchEdits::showCloseAlert (alertManager, PatchEdits::warningTitle, PatchEdits::invalidCollectionNameMessage);
        return;
    }

    // Factory data is never rewritten, and half a collection renamed would split it.
    if (PatchEdits::holdsProtectedPatch (patchManager, mdl->mdLib, oldName.toString()))
    {
        PatchEdits::showCloseAlert (alertManager, PatchEdits::warningTitle, PatchEdits::protectedCollectionRenameMessage);
        return;
    }

    // These fields carry both names and the selections over to the completion callback, so they
    // have to stay unchanged until it has run.
    renameColData.newName = name;
    renameColData.oldName = oldName.toString();
    // Taken here: the task must not read trees the views listen to.
    renameColData.stateCopy = perInstanceState->createCopy();
    auto paths = PatchEdits::pathsInCollection (mdl->mdLib, renameColData.oldName);
    auto rewritten = std::make_shared<juce::StringArray>();

    alertManager->createAndShowAlertWithThread (
        PatchEdits::renamingTitle,
        [&manager = patchManager, paths, name, rewritten] (gui::AlertWithThread* alert)
        { *rewritten = PatchEdits::rewriteCollection (manager, paths, name, alert); },
        [safeThis = juce::Component::SafePointer<PatchBrowser> (this), rewritten]
        {
            if (safeThis == nullptr)
                return;
            auto& self = *safeThis.getComponent();
            namespace ids = Identifiers;

            // Only the rewritten files change collection, so a stopped rename leaves library and files agreeing.
            const auto& data = self.renameColData;
            // If the task stops after 3 of 10 files, just those 3 entries take the new name; the
            // other 7 keep the old one, as their files do.
            self.mdl->collectionRenamed (*rewritten, data.newName);
            // The loaded patch follows only if its own file was rewritten; otherwise it would name
            // a collection that its file does not.
            if (rewritten->contains (self.patchManager.getCurrentPatchFile().getFullPathName()))
                if (auto metadata = self.patchManager.getCurrentPatch().getChildWithName (ids::metaDataID); metadata.isValid())
                    metadata.setProperty (ids::collectionID, data.newName, nullptr);
            // Read before the reload, because refilling the save panel below may replace the
            // collection it shows.
            const auto panelHeldOldName = self.saveMenu.ivtTree[ids::collectionID].toString() == data.oldName;

            self.mdl->writeToFile();
            self.mdl->populateVTFromFile();
            self.library.updateListboxData();
            self.library.collectionList.selectRow (0, true, true);
            self.saveMenu.setSaveMenuVTs();

            // A save panel left on a vanished collection would save into "User": it follows the new name.
            if (panelHeldOldName && self.saveMenu.collectionList.indexOf (data.oldName) < 0)
                if (const auto row = self.saveMenu.collectionList.indexOf (data.newName); row >= 0)
                    self.saveMenu.collectionList.setToValue (row, true);

            // Selections are stored as row numbers, and the new name may stand at another row than
            // the old one, so its row is looked up again. If the name is not in the list, as can
            // happen when no file was rewritten, the remembered row stays.
            auto& state = self.renameColData.stateCopy;
            if (const auto row = self.library.collectionList.listTree.indexOf (
                    self.library.collectionList.listTree.getChildWithProperty (ids::ListDataID, self.renameColData.newName));
                row >= 0)
                state.setProperty (ids::CollectionListboxID, juce::Array<juce::var> { row }, nullptr);

            self.library.updateListboxesAfterSave (state);
            // Needs the final rows, so it runs after the lists are filled and the selections
            // restored.
            self.library.patchList.syncSelectedRowToCurrentPatch();
        });
}

// Shows the result of an import and refreshes the library from the patch files when the alert's
// button is pressed.
template <typename L, typename B, typename M, typename D, typename S>
void PatchBrowser<L, B, M, D, S>::showImportAlert (int imported, int invalid, int duplicate)
{
    const auto [title, message] = PatchEdits::importSummary (imported, invalid, duplicate);
    PatchEdits::showCloseAlert (alertManager, title, message,
                                [safeThis = juce::Component::SafePointer<PatchBrowser> (this)]
                                {
                                    if (safeThis != nullptr)
                                        safeThis->library.refreshFromPatchFiles();
                                });
}
} // namespace kelvra::vorn
