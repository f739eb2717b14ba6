#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kelvra::vorn
{
/** The settings through which a patch browser's owner drives it. Kept outside the browser template so
    that every instantiation shares the one pair of identifiers; the template names it `StateNodes`. */
struct PatchBrowserStateNodes
{
    /** Per-instance setting ("instanceSettings"): the browser is shown. */
    inline static const juce::Identifier BrowserVisible { "isBrowserVisible" };
    /** Per-user setting ("userSettings"): the browser's font-scale choice. */
    inline static const juce::Identifier VORNFontSize { "vornFontSize" };
};

/** The whole patch-browser panel over its five exchangeable views. */
template <typename Library, typename BottomBar, typename MetadataDisplay, typename DirectoryMenu, typename SaveMenu>
class PatchBrowser
{
public:
    using StateNodes = PatchBrowserStateNodes;
};
} // namespace kelvra::vorn
