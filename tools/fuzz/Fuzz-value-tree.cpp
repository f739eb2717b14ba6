// libFuzzer harness of the binary value-tree reader, without the zlib layer so the fuzzer reaches the
// structure directly (properties, libraries, collections and controller layouts share it).
#include <KV_Shared_Lib/utils/KV_BoundedRead.h>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    namespace bounded = kelvra::bounded;
    bool damaged = false;
    const auto tree = bounded::parseValueTree (data, size, bounded::limitsOf (bounded::FileKind::properties).treeNodes, damaged);
    if (tree.isValid())
        tree.createXml();
    return 0;
}
