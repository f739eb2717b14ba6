#pragma once

#include <juce_core/juce_core.h>

namespace torvane::test
{
/** What a team tool printed (stdout and stderr together) and its exit status. */
struct ToolResult
{
    juce::String output;
    int exitCode = -1;
};

/** Runs a built tool with the given arguments and waits for it; exitCode stays -1 when it could not start
    or did not finish in time. */
inline ToolResult runTool (const juce::String& path, const juce::StringArray& arguments, int timeoutMilliseconds = 60000)
{
    juce::StringArray command { path };
    command.addArray (arguments);

    juce::ChildProcess process;
    if (! process.start (command))
        return {};

    ToolResult result;
    result.output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish (timeoutMilliseconds))
        result.exitCode = static_cast<int> (process.getExitCode());
    return result;
}
} // namespace torvane::test
