#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kelvra::vorn
{
/** Row orders of the browser's list trees, each for juce::ValueTree::sort: negative when the first row
    goes before the second, positive when after, 0 when the two are equivalent. Every order ends in the
    natural, case-blind order of the rows' "ListData" texts. */
struct ListboxSorter
{
    /** A to Z; an "ALL" row goes first. */
    struct AtoZ
    {
        static int compareElements (const juce::ValueTree& first, const juce::ValueTree& second);
    };

    /** Z to A; an "ALL" row still goes first. */
    struct ZtoA
    {
        static int compareElements (const juce::ValueTree& first, const juce::ValueTree& second);
    };

    /** Favourites first, then A to Z. */
    struct Fav
    {
        static int compareElements (const juce::ValueTree& first, const juce::ValueTree& second);
    };

    /** Alpha-marked rows first, by ascending mark, then the others A to Z. */
    struct Alpha
    {
        static int compareElements (const juce::ValueTree& first, const juce::ValueTree& second);
    };

    /** Rows with a factory order ("colOrder") first, in that order, then the others A to Z. */
    struct Collection
    {
        static int compareElements (const juce::ValueTree& first, const juce::ValueTree& second);
    };
};
} // namespace kelvra::vorn
