#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kelvra
{
/** Writes a file through a temporary sibling that replaces the target only once everything was written, so
    a failed write (full disk, a writer that gives up, a crash half way) leaves the previous file intact.
    Creates missing parent folders. Returns false, leaving the target untouched, when the target is a
    folder, the temporary file cannot be written, `writeContent` returns false or the rename fails. */
bool writeFileAtomically (const juce::File& target, const std::function<bool (juce::OutputStream&)>& writeContent);
} // namespace kelvra
