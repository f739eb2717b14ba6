#pragma once

#include "KV_VORN_IconButton.h"
#include "KV_VORN_TextBar.h"
#include "KV_VORN_TransformablePopup.h"

namespace kelvra::vorn
{
/** The search field above a searched list: a text bar of 15 characters with a
   clear button and a menu of what to search (1 names, 2 authors, 3 notes). It
   only reports the choice; its owner stores it. */
class SearchBar : public TextBar
{
public:
    enum SearchOption
    {
        searchNames = 1,
        searchAuthors = 2,
        searchNotes = 3
    };
    static constexpr int maximumSearchCharacters = 15;

    SearchBar();

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Gets the id chosen in the option menu, 0 when it was dismissed. */
    std::function<void (int)> onSearchOptionChanged;
    IconButton clearButton;
    IconButton optionsButton;
    TransformablePopup optionsPopup { this };
};
} // namespace kelvra::vorn
