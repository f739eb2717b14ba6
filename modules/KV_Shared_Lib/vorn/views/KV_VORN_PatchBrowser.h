#pragma once

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

namespace kelvra::vorn
{
/** The whole patch-browser panel over its five exchangeable views. */
template <typename Library, typename BottomBar, typename MetadataDisplay, typename DirectoryMenu, typename SaveMenu>
class PatchBrowser
{
public:
    using StateNodes = PatchBrowserStateNodes;
};
} // namespace kelvra::vorn
