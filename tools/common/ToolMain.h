#pragma once

#include <juce_events/juce_events.h>

#include <exception>
#include <iostream>

namespace torvane::tools
{
/** A team tool's entry: its arguments as strings, JUCE initialised for the run, and any error thrown
    turned into one line on stderr and exit status 1. */
template <typename Run>
int runToolMain (const char* toolName, int argc, char* argv[], Run&& run)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        return run (args);
    }
    catch (const std::exception& error)
    {
        std::cerr << toolName << ": " << error.what() << std::endl;
    }
    return 1;
}
} // namespace torvane::tools
