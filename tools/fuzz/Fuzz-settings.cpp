// libFuzzer harness of the stand-alone settings file: the input is the file, read as the application
// reads it at start-up (a damaged one is kept aside, so both names are removed after each run). Inputs may
// be size-scaling recipes (FuzzScaling.h) up to the settings file's size cap.
#include "FuzzScaling.h"

#include <KV_Shared_Lib/utils/KV_BoundedRead.h>
#include <KV_Shared_Lib/utils/KV_SettingsFile.h>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("torvane-fuzz-" + juce::String (::getpid()) + ".settings");
    namespace bounded = kelvra::bounded;
    const auto input =
        torvane::fuzz::expand (data, size, static_cast<size_t> (bounded::limitsOf (bounded::FileKind::settings).fileBytes));
    file.replaceWithData (input.data(), input.size());
    {
        const kelvra::SettingsFile settings (file, 0);
        settings.getValue ("audioSetup");
    }
    file.deleteFile();
    file.getSiblingFile (file.getFileName() + ".damaged").deleteFile();
    return 0;
}
