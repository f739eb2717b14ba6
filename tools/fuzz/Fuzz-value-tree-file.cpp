// libFuzzer harness of a whole compressed value-tree file: inflating under the properties file's cap, then
// the binary reader. (The size-scaling recipes go to the value-tree harness: a recipe here would only make
// zlib streams of repeated bytes.)
#include <KV_Shared_Lib/utils/KV_BoundedRead.h>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    namespace bounded = kelvra::bounded;
    const auto limits = bounded::limitsOf (bounded::FileKind::properties);
    if (const auto content = bounded::inflate (data, size, limits.contentBytes))
    {
        bool damaged = false;
        bounded::parseValueTree (content->getData(), content->getSize(), limits, damaged);
    }
    return 0;
}
