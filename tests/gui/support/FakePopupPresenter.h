#pragma once

#include <KV_Shared_Lib/vorn/views/KV_VORN_TransformablePopup.h>

namespace torvane::test
{
/** Opens no menu: while alive, every browser popup that would open is recorded here, and a test chooses
    one of its items by text as a click would. */
class FakePopupPresenter final : public kelvra::vorn::TransformablePopup::Presenter
{
public:
    FakePopupPresenter() { kelvra::vorn::TransformablePopup::setPresenter (this); }
    ~FakePopupPresenter() override { kelvra::vorn::TransformablePopup::setPresenter (nullptr); }

    void show (kelvra::vorn::TransformablePopup& popup, const juce::PopupMenu::Options& options,
               kelvra::vorn::TransformablePopup::ResultCallback onResult) override
    {
        shown = &popup;
        shownOptions = options;
        pending = std::move (onResult);
        ++showCount;
    }

    void popupDeleted (kelvra::vorn::TransformablePopup& popup) override
    {
        if (shown == &popup)
            shown = nullptr;
    }

    bool isOpen() const { return pending != nullptr; }

    /** The item of the open menu (submenus included) with this text, or null. */
    juce::PopupMenu::Item* findItem (const juce::String& text) const
    {
        if (shown == nullptr)
            return nullptr;
        for (juce::PopupMenu::MenuItemIterator it (*shown, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();
        return nullptr;
    }

    /** Chooses the item with this text as a click would: its action, then the menu's result. False when
        no open menu has such an enabled item. */
    bool choose (const juce::String& text)
    {
        auto* item = findItem (text);
        if (item == nullptr || ! item->isEnabled || ! isOpen())
            return false;
        const auto action = item->action;
        const auto id = item->itemID;
        if (action)
            action();
        finish (id);
        return true;
    }

    /** Closes the open menu without a choice. */
    void dismiss() { finish (0); }

    kelvra::vorn::TransformablePopup* shown = nullptr;
    juce::PopupMenu::Options shownOptions;
    int showCount = 0;

private:
    void finish (int result)
    {
        auto handler = std::move (pending);
        pending = nullptr;
        if (handler)
            handler (result);
    }

    kelvra::vorn::TransformablePopup::ResultCallback pending;
};
} // namespace torvane::test
