#pragma once

#include <KV_Shared_Lib/gui/KV_AlertManager.h>
#include <KV_Shared_Lib/utils/KV_SharedPointerHandle.h>
#include <KV_Shared_Lib/utils/KV_TaskProgress.h>
#include <KV_Shared_Lib/vorn/KV_VORN_PatchManager.h>

#include <functional>

/** The pieces of the browser's saving and run-time edits that do not depend on its views: the alert texts,
    the rewrite of one patch file's metadata and the file side of a collection rename. */
namespace kelvra::vorn::PatchEdits
{
inline const juce::String warningTitle { "WARNING" };
inline const juce::String errorTitle { "ERROR" };
inline const juce::String successTitle { "SUCCESS" };
inline const juce::String closeButton { "Close" };
inline const juce::String okButton { "OK" };
inline const juce::String okAndHideButton { "OK & Hide" };
inline const juce::String cancelButton { "Cancel" };
inline const juce::String yesButton { "Yes" };
inline const juce::String noButton { "No" };
inline const juce::String renamingTitle { "RENAMING..." };
inline const juce::String saveChooserTitle { "Save Patch" };
inline const juce::String saveLocationPrefix { "Save Location: " };

inline const juce::String invalidNameMessage { "Use of invalid character detected in patch name. Please edit your patch name." };
inline const juce::String invalidCollectionNameMessage {
    "Invalid collection name. Please do not start it with a dot or use any of \\ / : * ? \" < > | or control characters."
};
inline const juce::String writeFailedMessage { "Could not write the patch file." };
inline const juce::String protectedRenameMessage {
    "Factory and read-only patches cannot be renamed.\nSave the sound under a new name to keep your own copy."
};
inline const juce::String protectedDeleteMessage { "Factory and read-only patches cannot be deleted." };
inline const juce::String protectedCollectionRenameMessage {
    "Collections holding factory or read-only patches cannot be renamed."
};
inline const juce::String protectedCollectionDeleteMessage {
    "Collections holding factory or read-only patches cannot be deleted."
};
inline const juce::String unreadableMessage { "Could not load patch file. Please contact support." };
inline const juce::String initMissingMessage {
    "Could not find Init patch in the factory directory. Please make sure your chosen factory directory includes the "
    "Init patch. If you are unsure, please contact support."
};
inline const juce::String unknownDirectoryMessage {
    "Could not find the directory for your newly saved patch. Would you like to add this directory now?\n This "
    "process will rescan all patches."
};
inline const juce::String quickSaveQuestion {
    "This action will overwrite the currently selected patch. Do you want to continue?\nSelect OK & Hide to not show "
    "this message again when this plugin is reopened."
};

/** "A patch with name ... already exists in the Collection ...". */
juce::String duplicateMessage (const juce::String& name, const juce::String& collection);
/** Save as to a file name the chooser did not ask about (it was answered without the extension). */
juce::String existingFileMessage (const juce::File& file);
/** Save as of the current patch under its own name and collection. */
juce::String ownDuplicateMessage (const juce::String& keyName);
/** Quick save whose name in the save panel is not the current patch's; an empty new name shows as a space. */
juce::String nameMismatchMessage (const juce::String& currentName, const juce::String& newName, const juce::String& keyName);
/** Title and message of a collection import's result. */
std::pair<juce::String, juce::String> importSummary (int imported, int invalid, int duplicate);

/** A library patch with the save panel's name and collection. */
struct Duplicate
{
    juce::ValueTree node;
    juce::String name, collection;
    /** Another patch than the current patch's file. */
    bool foreign = false;

    bool isForeign() const { return node.isValid() && foreign; }
    bool isOwn() const { return node.isValid() && ! foreign; }
    juce::String message() const { return duplicateMessage (name, collection); }
};
Duplicate findDuplicate (const MDL_Manager& library, const juce::ValueTree& metadata, const juce::File& currentFile);

/** How many numbered names a copy tries before it gives up. */
inline constexpr int maximumCopyNumber = 1000;
/** The name of a copy of the patch `name` in `collection`, saved into `folder`: the first of "<name> 2",
    "<name> 3", ... that neither the library holds in that collection nor a file in the folder carries;
    empty when all up to maximumCopyNumber are taken. */
juce::String nameForCopy (const MDL_Manager& library, const juce::String& name, const juce::String& collection,
                          const juce::File& folder);

/** Whether quick save asks first (the per-user "QsConfimationState", true when absent). */
bool asksBeforeQuickSave (const juce::ValueTree& perUserState);
void stopAskingBeforeQuickSave (juce::ValueTree& perUserState);
/** Makes a folder the save location and remembers it for the user. */
void rememberSaveLocation (juce::ValueTree& perUserState, const juce::String& path);

/** Shows a one-button alert with "Close"; `onClose` runs once it was clicked. */
void showCloseAlert (const SharedPointerHandle<gui::AlertManager>& alerts, const juce::String& title, const juce::String& message,
                     std::function<void()> onClose = {});

/** The patch name a rename's new path stands for: what follows the old patch's folder, without the patch
    extension. A typed name with a slash keeps it, so the name check refuses it. */
juce::String renamedPatchName (const juce::String& newPath, const juce::String& oldPath, const juce::String& extension);

/** Whether `folder` is one of `directories` (ignoring case) or lies inside one. */
bool isInsideAnyDirectory (const juce::File& folder, const juce::Array<juce::File>& directories);

enum class FileEdit
{
    missing, ///< no such file: nothing to edit
    unreadable, ///< not a patch file that can be read
    unwritable, ///< read, but the new content could not replace it
    written
};

/** Applies `edit` to the "metadata" of the patch file and writes it back through the atomic patch writer,
    so a failed write leaves the old file whole. A file without write access is not replaced. */
FileEdit editPatchFile (const MDL_Manager& library, const juce::File& file, const std::function<void (juce::ValueTree)>& edit);

/** Whether the file exists and the library has an entry for it (a selection of it then loads it). */
bool isListedPatchFile (const MDL_Manager& library, const juce::String& path);

/** Puts the node's "favourite" and "alpha" back to what the library entry of its path holds, unheard by
    `excluded` (the view that reports mark changes), after an edit that could not be stored. */
void restoreMarks (const juce::ValueTree& library, juce::ValueTree node, juce::ValueTree::Listener* excluded);

/** The paths of the library's patches in that collection, in library order (message thread). */
juce::StringArray pathsInCollection (const juce::ValueTree& library, const juce::String& collection);

/** Whether any patch of that collection is factory data or read-only, so the collection is left as it is. */
bool holdsProtectedPatch (const PatchManager& patchManager, const juce::ValueTree& library, const juce::String& collection);

/** Rewrites each patch file of `paths` with the new collection (any thread: it reads only its arguments and
    the files). Stops early when the progress asks to; returns the paths that were rewritten. */
juce::StringArray rewriteCollection (PatchManager& patchManager, const juce::StringArray& paths, const juce::String& newName,
                                     TaskProgress* progress);
} // namespace kelvra::vorn::PatchEdits
