#pragma once

#include "KV_VORN_SearchBar.h"

namespace kelvra::vorn
{
/** The caption bar above every browser list; above a searched list it also
 * carries the search bar. */
class ListHeader : public GUI_Base, public juce::Component
{
public:
    explicit ListHeader (const juce::String& title);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::String title;
    /** Set by the owner of a searched list: the search bar then gets a size and
   * the title moves left. */
    bool hasSearchBar = false;
    SearchBar searchBar;
};
} // namespace kelvra::vorn
