// libFuzzer harness of the patch reader (patch files, the layer browser, the audio setup in the settings):
// the bounded XML check in front of JUCE's parser, then the value tree every caller makes of it. Inputs may
// be size-scaling recipes (FuzzScaling.h) up to the patch's size cap.
#include "FuzzScaling.h"

#include <KV_Shared_Lib/utils/KV_BoundedRead.h>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    namespace bounded = kelvra::bounded;
    const auto kind = bounded::FileKind::patch;
    const auto input = torvane::fuzz::expand (data, size, static_cast<size_t> (bounded::limitsOf (kind).fileBytes));
    if (const auto xml = bounded::parseXml (reinterpret_cast<const char*> (input.data()), input.size(), kind))
        juce::ValueTree::fromXml (*xml);
    return 0;
}
