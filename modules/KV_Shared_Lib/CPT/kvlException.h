#pragma once

#include <juce_core/juce_core.h>

namespace kelvra::kvl
{
/** The failure thrown by the archive classes: a fixed message, the source that raised it and a code.
    Thrown by value and caught by reference. */
class Exception
{
public:
    Exception (const char* messageToUse, const char* sourceFileToUse, int lineToUse, int codeToUse)
        : message (messageToUse),
          sourceFile (sourceFileToUse),
          line (lineToUse),
          code (codeToUse)
    {
    }

    virtual ~Exception() = default;

    juce::String message;
    juce::String sourceFile;
    int line = 0;
    int code = 0;
};
} // namespace kelvra::kvl
