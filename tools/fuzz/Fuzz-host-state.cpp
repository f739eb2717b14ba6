// libFuzzer harness of the host-state reader: the "VC2!" block a host hands back. Inputs may be
// size-scaling recipes (FuzzScaling.h) up to the block's size cap.
#include "FuzzScaling.h"

#include <KV_Shared_Lib/utils/KV_BoundedRead.h>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    namespace bounded = kelvra::bounded;
    const auto input =
        torvane::fuzz::expand (data, size, static_cast<size_t> (bounded::limitsOf (bounded::FileKind::hostState).fileBytes));
    if (const auto xml = bounded::parseXmlBlock (input.data(), input.size()))
        juce::ValueTree::fromXml (*xml);
    return 0;
}
