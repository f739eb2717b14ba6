// libFuzzer harness of the binary value-tree reader, without the zlib layer so the fuzzer reaches the
// structure directly (properties, libraries, collections and controller layouts share it). Inputs may be
// size-scaling recipes (FuzzScaling.h) up to the properties file's inflated cap.
#include "FuzzScaling.h"

#include <KV_Shared_Lib/utils/KV_BoundedRead.h>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    namespace bounded = kelvra::bounded;
    const auto limits = bounded::limitsOf (bounded::FileKind::properties);
    const auto input = torvane::fuzz::expand (data, size, limits.contentBytes);
    bool damaged = false;
    const auto tree = bounded::parseValueTree (input.data(), input.size(), limits, damaged);
    if (tree.isValid())
        tree.createXml();
    return 0;
}
