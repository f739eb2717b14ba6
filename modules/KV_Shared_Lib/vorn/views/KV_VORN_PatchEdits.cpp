/*
 * Supplies the texts, lookups and file edits from which the patch browser builds its saves and
 * renames. The functions keep no state of their own: library, preferences and files come in as
 * arguments. Outcomes go back as values, such as a FileEdit, an empty string or the list of
 * rewritten paths, and the caller decides what to tell the user. editPatchFile and
 * rewriteCollection lead to writes on disk, while the functions for preferences and marks change
 * only the tree they are given.
 */
#include "KV_VORN_PatchEdits.h"

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <set>

namespace kelvra::vorn::PatchEdits
{
namespace ids = Identifiers;

namespace
{
}

juce::String duplicateMessage (const juce::String& name, const juce::String& collection)
{
    return "A patch with name '" + name + "' already exists in the Collection '" + collection + "'.\nPlease choose another name";
}

juce::String existingFileMessage (const juce::File& file)
{
    return "A file named '" + file.getFileName() + "' already exists in this folder.\nPlease choose another name";
}

juce::String ownDuplicateMessage (const juce::String& keyName)
{
    return "This patch already exists. To overwrite a patch, please " + keyName + "-click on the save button/icon to Quick Save";
}

juce::String nameMismatchMessage (const juce::String& currentName, const juce::String& newName, const juce::String& keyName)
{
    // An empty name is shown as a space, so that the quotes do not close up on nothing.
    return "Could not overwrite file.\nThe current patch '" + currentName + "' does not match '"
        + (newName.isEmpty() ? juce::String (" ") : newName) + "'"
        + "\nIf you want to create a new patch, press Save without the " + keyName + " key.";
}

// With nothing imported the title is a warning, even if duplicates were the only reason. Both
// other counts appear as soon as one is above zero: 3, 0 and 2 give 3 imported, 0 invalid and 2
// duplicate patches.
std::pair<juce::String, juce::String> importSummary (int imported, int invalid, int duplicate)
{
    auto title = imported < 1 ? warningTitle : successTitle;
    juce::String message =
        imported < 1 ? juce::String ("No valid patches found.\n") : "Imported " + juce::String (imported) + " patches.\n";
    if (invalid > 0 || duplicate > 0)
        message << invalid << " invalid patches found.\n"
                << duplicate << " duplicate patches found.\nInvalid and Duplicate patches have not been imported.";
    return { title, message };
}

Duplicate findDuplicate (const MDL_Manager& library, const juce::ValueTree& metadata, const juce::File& currentFile)
{
    // The search works on a copy, so the caller's tree stays untouched even if the lookup adjusts
    // its argument. Name and collection are read from that copy afterwards and so match what was
    // searched for.
    auto copy = metadata.createCopy();
    Duplicate duplicate;
    duplicate.node = library.findDuplicatePatch (copy);
    duplicate.name = copy[ids::nameID].toString();
    duplicate.collection = copy[ids::collectionID].toString();
    // Has a meaning only with a valid node: without a match the path is empty and differs from
    // that of a saved file.
    duplicate.foreign = duplicate.node[ids::pathID].toString() != currentFile.getFullPathName();
    return duplicate;
}

juce::String nameForCopy (const MDL_Manager& library, const juce::String& name, const juce::String& collection,
                          const juce::File& folder)
{
    // The names taken in the collection, read once: the search stays linear in the library's size.
    std::set<juce::String> taken;
    for (const auto& entry : library.mdLib)
        if (entry[ids::collectionID].toString() == collection)
            taken.insert (entry[ids::nameID].toString());

    // Counting starts at 2, as the original is the first. A candidate must be free twice, among
    // the collection's entries and as a file in the folder, since a file there may belong to
    // another collection or be unlisted. If every number is taken, the result is empty.
    for (int number = 2; number <= maximumCopyNumber; ++number)
    {
        const auto candidate = name + " " + juce::String (number);
        if (taken.count (candidate) == 0 && ! library.getPatchFile (folder, candidate).exists())
            return candidate;
    }
    return {};
}

// A missing setting counts as yes, so the question appears until stopAskingBeforeQuickSave has
// stored false.
bool asksBeforeQuickSave (const juce::ValueTree& perUserState)
{
    const auto confirmation = perUserState.getChildWithName (ids::qsConfirmationStateID);
    return ! confirmation.hasProperty (ids::stateValueID) || static_cast<bool> (confirmation[ids::stateValueID]);
}

void stopAskingBeforeQuickSave (juce::ValueTree& perUserState)
{
    perUserState.getOrCreateChildWithName (ids::qsConfirmationStateID, nullptr).setProperty (ids::stateValueID, false, nullptr);
}

void rememberSaveLocation (juce::ValueTree& perUserState, const juce::String& path)
{
    perUserState.getOrCreateChildWithName (ids::lastDirectorySavedID, nullptr).setProperty (ids::stateValueID, path, nullptr);
}

void showCloseAlert (const SharedPointerHandle<gui::AlertManager>& alerts, const juce::String& title, const juce::String& message,
                     std::function<void()> onClose)
{
    // Without an alert manager the message is dropped and onClose is not called.
    if (! alerts)
        return;

    alerts->createAndShowAlertWithButtons (title, message,
                                           [onClose = std::move (onClose)] (gui::AlertWithButtons*, juce::TextButton* button)
                                           {
                                               // onClose is optional, and calling an empty
                                               // std::function would throw.
                                               if (button != nullptr && onClose)
                                                   onClose();
                                           },
                                           { closeButton });
}

// Takes the typed name out of newPath. Removing the old folder, rather than cutting at the last
// slash, keeps a slash that was typed: '/P/A/B.ext' with the old folder '/P/' gives 'A/B', so the
// caller's name check sees all of it.
juce::String renamedPatchName (const juce::String& newPath, const juce::String& oldPath, const juce::String& extension)
{
    const auto folder = oldPath.upToLastOccurrenceOf ("/", true, false);
    auto name =
        newPath.startsWith (folder) ? newPath.substring (folder.length()) : newPath.fromLastOccurrenceOf ("/", false, false);
    const auto suffix = "." + extension;
    return name.endsWithIgnoreCase (suffix) ? name.dropLastCharacters (suffix.length()) : name;
}

bool isInsideAnyDirectory (const juce::File& folder, const juce::Array<juce::File>& directories)
{
    const auto path = folder.getFullPathName();
    for (const auto& directory : directories)
    {
        const auto known = directory.getFullPathName();
        if (known.isEmpty())
            continue;
        // isAChildOf is false for the folder itself, so equality is tested separately.
        if (path.equalsIgnoreCase (known) || folder.isAChildOf (directory))
            return true;
    }
    return false;
}

// Reads the whole patch, lets edit change its metadata child and writes everything back. The edit
// runs only after the file has been read and found writable, and a missing metadata child is
// created for it.
FileEdit editPatchFile (const MDL_Manager& library, const juce::File& file, const std::function<void (juce::ValueTree)>& edit)
{
    if (! file.existsAsFile())
        return FileEdit::missing;

    const auto xml = library.getPatchFromFile (file);
    if (xml == nullptr)
        return FileEdit::unreadable;

    auto patch = juce::ValueTree::fromXml (*xml);
    if (! patch.isValid())
        return FileEdit::unreadable;

    // A read-only patch (a factory patch installed for all users) stays as it is, though its folder would let
    // the atomic writer replace it.
    if (! file.hasWriteAccess())
        return FileEdit::unwritable;

    edit (patch.getOrCreateChildWithName (ids::metaDataID, nullptr));
    return library.writePatchToFile (patch, file) ? FileEdit::written : FileEdit::unwritable;
}

// The path must name both a file on disk and a library entry. It is tested for being absolute
// first, because juce::File expects that.
bool isListedPatchFile (const MDL_Manager& library, const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile()
        && library.mdLib.getChildWithProperty (ids::pathID, path).isValid();
}

void restoreMarks (const juce::ValueTree& library, juce::ValueTree node, juce::ValueTree::Listener* excluded)
{
    const auto stored = library.getChildWithProperty (ids::pathID, node[ids::pathID]);
    // There is nothing to restore from if the library does not know the path, or if node is the
    // library's own entry.
    if (! stored.isValid() || stored == node)
        return;

    for (const auto* key : { &ids::favID, &ids::alphaID })
    {
        if (stored.hasProperty (*key) && node[*key] != stored[*key])
            node.setPropertyExcludingListener (excluded, *key, stored[*key], nullptr);
        else if (! stored.hasProperty (*key) && node.hasProperty (*key))
            node.removeProperty (*key, nullptr);
    }
}

juce::StringArray pathsInCollection (const juce::ValueTree& library, const juce::String& collection)
{
    juce::StringArray paths;
    for (const auto& node : library)
        if (node[ids::collectionID].toString() == collection)
            paths.add (node[ids::pathID].toString());
    return paths;
}

// One protected patch is enough, because a collection is renamed as a whole.
bool holdsProtectedPatch (const PatchManager& patchManager, const juce::ValueTree& library, const juce::String& collection)
{
    for (const auto& path : pathsInCollection (library, collection))
        if (juce::File::isAbsolutePath (path) && patchManager.isProtectedPatchFile (juce::File (path)))
            return true;
    return false;
}

// Works from copied strings and returns the paths it managed to rewrite. A file that fails is left
// out and the loop goes on.
juce::StringArray rewriteCollection (PatchManager& patchManager, const juce::StringArray& paths, const juce::String& newName,
                                     TaskProgress* progress)
{
    juce::StringArray rewritten;
    for (int i = 0; i < paths.size(); ++i)
    {
        // A detached node: the library's own nodes are the message thread's.
        const juce::ValueTree node { ids::MdlChildID, { { ids::pathID, paths[i] }, { ids::collectionID, newName } } };
        if (patchManager.renameColForPatch (node, paths[i].upToLastOccurrenceOf ("/", false, false)))
            rewritten.add (paths[i]);

        if (progress != nullptr)
        {
            // Asked after the path has been recorded, so a stop does not lose a file that was
            // already rewritten.
            if (progress->shouldExit())
                break;
            // Counts finished files: after the second of four the progress is 0.5, after the last
            // 1.0. An empty list never gets to this division.
            progress->setProgress (static_cast<double> (i + 1) / static_cast<double> (paths.size()));
        }
    }
    return rewritten;
}
} // namespace kelvra::vorn::PatchEdits
