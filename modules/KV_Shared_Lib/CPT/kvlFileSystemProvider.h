#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace kelvra::kvl
{
class Input;

/** A read-only file system addressed by relative paths such as "buttons/menu.png". */
class FileSystemProvider
{
public:
    virtual ~FileSystemProvider() = default;

    virtual bool IsPathFolder (const juce::String& path) = 0;
    virtual bool PathExists (const juce::String& path) = 0;
    virtual void GetPathChildren (const juce::String& path, std::vector<juce::String>& children) = 0;

    /** A new reader of the entry, owned by the caller; null when there is no such entry. */
    virtual Input* CreateInputStreamForPath (const juce::String& path) = 0;

    /** The entry as a plain file on disk; an empty file when it cannot be had. */
    virtual juce::File GetJuceFileForPath (const juce::String& path) = 0;
};
} // namespace kelvra::kvl
