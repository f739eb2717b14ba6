#pragma once

#include <juce_core/juce_core.h>

namespace kelvra
{
/** The user's trash of the freedesktop.org trash layout: $XDG_DATA_HOME/Trash (else ~/.local/share/Trash). */
juce::File getUserTrashFolder();

/** Moves a file or folder into the user's trash the way file managers do: the item goes to "files/" under a
    free name and an "info/<name>.trashinfo" records where it came from, so it can be restored. Creates the
    trash folders when missing. Returns false (leaving the item where it was) when the item does not exist
    or cannot be moved there, for example from another file system. */
bool moveFileToTrash (const juce::File& item);
} // namespace kelvra
