#include "KV_VORN_ListboxSorter.h"

#include "KV_VORN_Identifiers.h"

namespace kelvra::vorn
{
namespace
{
    int compareNaturally (const juce::ValueTree& first, const juce::ValueTree& second)
    {
        const auto firstText = first[Identifiers::ListDataID].toString().toLowerCase();
        const auto secondText = second[Identifiers::ListDataID].toString().toLowerCase();
        return firstText.compareNatural (secondText);
    }

    bool isAllRow (const juce::ValueTree& row)
    {
        return row[Identifiers::ListDataID].toString() == Identifiers::noFilterID.toString();
    }

    /** The "ALL" row's place, or 0 when neither or both rows read "ALL": two "ALL" rows are equivalent,
        since a patch may carry that name and the sort needs a consistent order. */
    int compareAllRows (const juce::ValueTree& first, const juce::ValueTree& second)
    {
        const auto firstIsAll = isAllRow (first);
        const auto secondIsAll = isAllRow (second);
        if (firstIsAll == secondIsAll)
            return 0;
        return firstIsAll ? -1 : 1;
    }

    bool isComparable (const juce::var& value)
    {
        return ! (value.isObject() || value.isArray() || value.isBinaryData() || value.isMethod() || value.isUndefined());
    }

    /** The stored values' own order: texts as texts, anything else by number. */
    int compareValues (const juce::var& first, const juce::var& second)
    {
        if (first.isString() && second.isString())
            return first.toString().compare (second.toString());

        const auto difference = static_cast<double> (first) - static_cast<double> (second);
        return difference == 0.0 ? 0 : (difference < 0.0 ? -1 : 1);
    }

    /** Rows carrying the property go first, by ascending value; rows without it follow by name. Equal or
        incomparable values give 1 both ways, which the sort treats as equivalent. */
    int compareByMark (const juce::ValueTree& first, const juce::ValueTree& second, const juce::Identifier& mark)
    {
        const auto firstHas = first.hasProperty (mark);
        const auto secondHas = second.hasProperty (mark);

        if (! firstHas && ! secondHas)
            return compareNaturally (first, second);

        if (firstHas && secondHas)
        {
            const auto& firstValue = first[mark];
            const auto& secondValue = second[mark];
            if (isComparable (firstValue) && isComparable (secondValue) && compareValues (firstValue, secondValue) < 0)
                return -1;
            return 1;
        }

        return firstHas ? -1 : 1;
    }
} // namespace

int ListboxSorter::AtoZ::compareElements (const juce::ValueTree& first, const juce::ValueTree& second)
{
    if (isAllRow (first) || isAllRow (second))
        return compareAllRows (first, second);
    return compareNaturally (first, second);
}

int ListboxSorter::ZtoA::compareElements (const juce::ValueTree& first, const juce::ValueTree& second)
{
    if (isAllRow (first) || isAllRow (second))
        return compareAllRows (first, second);
    return compareNaturally (second, first);
}

int ListboxSorter::Fav::compareElements (const juce::ValueTree& first, const juce::ValueTree& second)
{
    const auto& firstValue = first[Identifiers::favID];
    const auto& secondValue = second[Identifiers::favID];

    if (static_cast<bool> (firstValue) == static_cast<bool> (secondValue))
        return compareNaturally (first, second);

    if (isComparable (firstValue) && isComparable (secondValue))
        return compareValues (firstValue, secondValue) > 0 ? -1 : 1;
    return 1;
}

int ListboxSorter::Alpha::compareElements (const juce::ValueTree& first, const juce::ValueTree& second)
{
    return compareByMark (first, second, Identifiers::alphaID);
}

int ListboxSorter::Collection::compareElements (const juce::ValueTree& first, const juce::ValueTree& second)
{
    return compareByMark (first, second, Identifiers::colOrderID);
}
} // namespace kelvra::vorn
