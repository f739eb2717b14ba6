/*
 * Checks the row order of the list boxes, first one comparison at a time and then by sorting whole
 * trees. Rows are small ValueTrees carrying a text and, where a rule needs it, a favourite, alpha
 * or collection-order property. A table runs the comparators on pairs, often from both sides,
 * because a sort relies on answers that agree when the arguments are swapped. The later tests pass
 * the sorters to ValueTree::sort, where a contradictory order would show up as misplaced rows or
 * worse.
 */
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <KV_Shared_Lib/vorn/KV_VORN_ListboxSorter.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
namespace ids = kelvra::vorn::Identifiers;
using kelvra::vorn::ListboxSorter;

using Comparator = std::function<int (const juce::ValueTree&, const juce::ValueTree&)>;

// Builds a list row. The optional properties are set after the text, so an entry keyed ListDataID
// among them would replace it.
juce::ValueTree row (const juce::String& text, const juce::NamedValueSet& properties = {})
{
    juce::ValueTree tree (ids::PatchLibraryListItemID);
    tree.setProperty (ids::ListDataID, text, nullptr);
    for (const auto& property : properties)
        tree.setProperty (property.name, property.value, nullptr);
    return tree;
}

// Wraps one key and value as a set, which keeps the table rows below on one line.
juce::NamedValueSet with (const juce::Identifier& key, const juce::var& value)
{
    juce::NamedValueSet set;
    set.set (key, value);
    return set;
}

// A comparator may return any positive or negative number, so only its sign is compared: -7
// becomes -1, 0 stays 0 and 12 becomes 1.
int signOf (int value)
{
    return (value > 0) - (value < 0);
}

// One pair of rows and the expected answer: -1 puts first ahead of second, 1 puts it behind, and 0
// makes the two equivalent.
struct ComparisonCase
{
    const char* what;
    Comparator compare;
    juce::ValueTree first;
    juce::ValueTree second;
    int expectedSign;
};

template <typename Sorter>
juce::StringArray sortedTexts (juce::ValueTree list)
{
    Sorter sorter;
    // A ValueTree is a handle to shared data, so although list is passed by value, this reorders
    // the caller's tree as well. The last argument keeps equivalent rows in their previous order.
    list.sort (sorter, nullptr, true);
    juce::StringArray texts;
    for (const auto& child : list)
        texts.add (child[ids::ListDataID].toString());
    return texts;
}
} // namespace

TEST (ListboxSorter, ComparesRowsAsTheListsNeed)
{
    // compareElements is called without a sorter object, so the comparators can be stored under
    // one function type and listed side by side in the table.
    const Comparator aToZ = ListboxSorter::AtoZ::compareElements;
    const Comparator zToA = ListboxSorter::ZtoA::compareElements;
    const Comparator fav = ListboxSorter::Fav::compareElements;
    const Comparator alpha = ListboxSorter::Alpha::compareElements;
    const Comparator collection = ListboxSorter::Collection::compareElements;
    const auto favourite = with (ids::favID, "1");
    // An explicit "0" is a different case from a row with no favourite property at all; the table
    // has a row for each.
    const auto notFavourite = with (ids::favID, "0");

    const std::vector<ComparisonCase> cases {
        { "digits by value", aToZ, row ("x9"), row ("x10"), -1 },
        { "digits by value, reversed", zToA, row ("x9"), row ("x10"), 1 },
        { "case blind", aToZ, row ("Bass"), row ("bASS"), 0 },
        { "case blind, reversed", zToA, row ("Bass"), row ("bASS"), 0 },
        { "ALL first", aToZ, row ("ALL"), row ("Aa"), -1 },
        { "ALL first from the right", aToZ, row ("Aa"), row ("ALL"), 1 },
        { "ALL first under Z to A", zToA, row ("ALL"), row ("Zz"), -1 },
        { "ALL first from the right under Z to A", zToA, row ("Zz"), row ("ALL"), 1 },
        { "ALL only when exact", aToZ, row ("all"), row ("b"), -1 },
        // A patch may be named "ALL": two such rows must be equivalent, or the sort's ordering breaks.
        { "two ALL rows", aToZ, row ("ALL"), row ("ALL"), 0 },
        { "two ALL rows, reversed", zToA, row ("ALL"), row ("ALL"), 0 },
        { "favourite first", fav, row ("Zz", favourite), row ("Aa", notFavourite), -1 },
        { "favourite first from the right", fav, row ("Aa", notFavourite), row ("Zz", favourite), 1 },
        { "favourite before unmarked", fav, row ("Zz", favourite), row ("Aa"), -1 },
        { "two favourites by name", fav, row ("b", favourite), row ("a", favourite), 1 },
        { "no special ALL under Fav", fav, row ("ALL"), row ("a"), 1 },
        { "no special ALL under Fav, other side", fav, row ("b", favourite), row ("ALL"), -1 },
        { "alpha ascending", alpha, row ("z", with (ids::alphaID, 1)), row ("a", with (ids::alphaID, 2)), -1 },
        { "alpha descending", alpha, row ("a", with (ids::alphaID, 3)), row ("z", with (ids::alphaID, 2)), 1 },
        { "equal alpha values", alpha, row ("a", with (ids::alphaID, 2)), row ("b", with (ids::alphaID, 2)), 1 },
        { "equal alpha values, other side", alpha, row ("b", with (ids::alphaID, 2)), row ("a", with (ids::alphaID, 2)), 1 },
        { "marked before unmarked", alpha, row ("z", with (ids::alphaID, 9)), row ("a"), -1 },
        { "unmarked after marked", alpha, row ("a"), row ("z", with (ids::alphaID, 9)), 1 },
        { "unmarked by name", alpha, row ("b"), row ("a"), 1 },
        { "incomparable alpha", alpha, row ("a", with (ids::alphaID, juce::var (juce::Array<juce::var> { 1 }))),
          row ("b", with (ids::alphaID, 5)), 1 },
        { "factory order", collection, row ("z", with (ids::colOrderID, 0)), row ("a", with (ids::colOrderID, 1)), -1 },
        { "factory order, other side", collection, row ("a", with (ids::colOrderID, 1)), row ("z", with (ids::colOrderID, 0)),
          1 },
        { "factory before user", collection, row ("z", with (ids::colOrderID, 4)), row ("a"), -1 },
        { "user after factory", collection, row ("a"), row ("z", with (ids::colOrderID, 4)), 1 },
        { "user collections by name", collection, row ("x10"), row ("x9"), 1 },
        { "no ALL rule for collections", collection, row ("ALL"), row ("a"), 1 },
    };

    // The text in what goes into the message, since the loop gives all cases the same source line.
    for (const auto& c : cases)
        EXPECT_EQ (signOf (c.compare (c.first, c.second)), c.expectedSign) << c.what;
}

TEST (ListboxSorter, SortsListTreesWithTheirFixedRowsFirst)
{
    juce::ValueTree list (ids::CollectionVT_ID);
    for (const auto* text : { "x10", "beta", "ALL", "Alpha", "x9" })
        list.appendChild (row (text), nullptr);

    // Digits count by value, so x9 comes before x10; plain text order would reverse them because
    // '1' sorts before '9'.
    EXPECT_EQ (sortedTexts<ListboxSorter::AtoZ> (list), juce::StringArray ({ "ALL", "Alpha", "beta", "x9", "x10" }));
    // The tree still has the A to Z order from the line above. "ALL" keeps the top place while the
    // other four rows are reversed.
    EXPECT_EQ (sortedTexts<ListboxSorter::ZtoA> (list), juce::StringArray ({ "ALL", "x10", "x9", "beta", "Alpha" }));

    juce::ValueTree patches (ids::PatchVT_ID);
    patches.appendChild (row ("c"), nullptr);
    patches.appendChild (row ("b", with (ids::alphaID, 2)), nullptr);
    patches.appendChild (row ("a"), nullptr);
    patches.appendChild (row ("d", with (ids::alphaID, 1)), nullptr);
    // The marked rows come first by rising alpha, d with 1 and b with 2, followed by the unmarked
    // a and c by name.
    EXPECT_EQ (sortedTexts<ListboxSorter::Alpha> (patches), juce::StringArray ({ "d", "b", "a", "c" }));
}

// Many rows named "ALL" among others: an inconsistent order here let the unguarded sort run past the array
// (watch it under AddressSanitizer).
TEST (ListboxSorter, SortsManyRowsNamedAllSafely)
{
    // Covers both ways a ValueTree can sort: with and without keeping the order of equivalent
    // rows.
    for (const auto retainOrder : { false, true })
    {
        juce::ValueTree list (ids::PatchVT_ID);
        // Created inside the loop with a fixed seed, so both rounds sort the same rows.
        juce::Random random (7);
        // About a third of the 2000 rows are named "ALL". The others draw from 500 names, x0 to
        // x499, so they repeat as well and give the sort many equivalent pairs.
        for (int i = 0; i < 2000; ++i)
            list.appendChild (row (random.nextInt (3) == 0 ? juce::String ("ALL") : "x" + juce::String (random.nextInt (500))),
                              nullptr);

        ListboxSorter::AtoZ aToZ;
        list.sort (aToZ, nullptr, retainOrder);
        ListboxSorter::ZtoA zToA;
        // Starts from the A to Z result, so this sort gets a list with its "ALL" rows already in
        // front and has to leave them there while it turns the rest around.
        list.sort (zToA, nullptr, retainOrder);

        ASSERT_EQ (list.getNumChildren(), 2000);
        // Turns true at the first row that is not "ALL" and stays true. In the order ALL, x5, ALL
        // the third row would therefore fail the check.
        auto seenOther = false;
        for (const auto& child : list)
        {
            const auto isAll = child[ids::ListDataID].toString() == "ALL";
            EXPECT_FALSE (isAll && seenOther) << "an ALL row after another row";
            seenOther = seenOther || ! isAll;
        }
    }
}
