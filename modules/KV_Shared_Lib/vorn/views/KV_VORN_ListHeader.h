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

    /** Where the title is drawn: the part of the header that neither the search bar nor a control the owner
     * lays over the header covers (left of the search bar, else around the centre). */
    juce::Rectangle<int> getTitleArea() const;
    /** The title's font: the browser's header font, made smaller where the title area is too narrow. */
    juce::Font getTitleFont() const;

    juce::String title;
    /** Set by the owner of a searched list: the search bar then gets a size and
   * the title moves left. */
    bool hasSearchBar = false;
    SearchBar searchBar;
};
} // namespace kelvra::vorn
