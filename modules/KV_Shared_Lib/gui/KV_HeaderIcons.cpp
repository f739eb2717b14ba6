/*
 * Finds image data built into the program by resource name; the Icon points to it without copying.
 */
#include "KV_HeaderIcons.h"

#include <BinaryData.h>

namespace kelvra::gui
{
Icon icons::named (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    if (data == nullptr || size <= 0)
        return {};
    return { data, static_cast<size_t> (size) };
}
} // namespace kelvra::gui
