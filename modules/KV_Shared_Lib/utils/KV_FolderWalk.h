#pragma once

#include <juce_core/juce_core.h>

namespace kelvra
{
/** The files at any depth below `root` whose names match `wildcard` (patterns separated by ';' or ',', as
    JUCE's iterators take them); hidden files and folders are left out. Every recursive listing of patch
    folders goes through here.

    Cycle-safe: a folder is known by its device and inode, and each is entered once however many links lead
    to it, so a symbolic link to "." or to a parent adds nothing (JUCE's iterators follow such links until
    the path is too long, and two of them multiply the work past any end). Breadth-first, so a file reached
    along several paths (a linked folder, a link to the file) is listed once, at its shortest path; within a
    folder names come in sorted order, so the result does not depend on the file system's listing order.
    The work is linear in the folders and files there are, whatever the links. */
juce::Array<juce::File> findFilesBelow (const juce::File& root, const juce::String& wildcard);
} // namespace kelvra
