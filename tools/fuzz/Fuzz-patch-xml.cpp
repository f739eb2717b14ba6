// libFuzzer harness of the patch reader (patch files, the layer browser, the audio setup in the settings):
// the bounded XML check in front of JUCE's parser, then the value tree every caller makes of it.
#include <KV_Shared_Lib/utils/KV_BoundedRead.h>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    if (const auto xml = kelvra::bounded::parseXml (reinterpret_cast<const char*> (data), size))
        juce::ValueTree::fromXml (*xml);
    return 0;
}
