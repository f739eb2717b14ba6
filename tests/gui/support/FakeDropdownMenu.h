#pragma once

#include <gui/components/Dropdown.h>

#include <functional>

namespace torvane::test
{
/** Opens no menu: while alive, every dropdown menu that would open is kept here, and a test chooses one
    of its items by ID as a click would, or dismisses it. */
class FakeDropdownMenu final : public components::Dropdown::MenuPresenter
{
public:
    FakeDropdownMenu() { components::Dropdown::setMenuPresenter (this); }
    ~FakeDropdownMenu() override { components::Dropdown::setMenuPresenter (nullptr); }

    void show (components::Dropdown& dropdown, juce::PopupMenu menuToShow, const juce::PopupMenu::Options& options,
               std::function<void (int)> onResult) override
    {
        owner = &dropdown;
        menu = std::move (menuToShow);
        initiallySelected = options.getInitiallySelectedItemId();
        pending = std::move (onResult);
        ++showCount;
    }

    bool isOpen() const { return pending != nullptr; }

    struct ItemState
    {
        juce::String text;
        bool enabled = false;
        bool ticked = false;
    };

    std::vector<ItemState> items() const
    {
        std::vector<ItemState> result;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            result.push_back ({ it.getItem().text, it.getItem().isEnabled, it.getItem().isTicked });
        return result;
    }

    /** Chooses the item with this ID as a click would; false when it is not there or not enabled. */
    bool choose (int itemId)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == itemId)
            {
                if (! it.getItem().isEnabled || ! isOpen())
                    return false;
                finish (itemId);
                return true;
            }
        return false;
    }

    void dismiss() { finish (0); }

    components::Dropdown* owner = nullptr;
    juce::PopupMenu menu;
    int initiallySelected = 0;
    int showCount = 0;

private:
    void finish (int result)
    {
        auto handler = std::move (pending);
        pending = nullptr;
        if (handler)
            handler (result);
    }

    std::function<void (int)> pending;
};
} // namespace torvane::test
