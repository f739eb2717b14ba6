// libFuzzer harness of the host-state reader: the "VC2!" block a host hands back.
#include <KV_Shared_Lib/utils/KV_BoundedRead.h>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    if (const auto xml = kelvra::bounded::parseXmlBlock (data, size))
        juce::ValueTree::fromXml (*xml);
    return 0;
}
