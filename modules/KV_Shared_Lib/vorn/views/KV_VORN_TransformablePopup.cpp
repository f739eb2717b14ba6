/*
 * Opens a popup menu through an exchangeable presenter and passes the chosen id back to the
 * caller. A showing stores the callback, updates the ticks and borrows the owner's look and feel,
 * then hands the presenter a result handler that ends the borrowing. The presenter is shared by
 * all popups, while ticks, item height and callback belong to each one.
 */
#include "KV_VORN_TransformablePopup.h"

#include "KV_VORN_GUI_Base.h"
#include "KV_VORN_LookAndFeel.h"

namespace kelvra::vorn
{
namespace
{
    constexpr float designItemHeight = 50.0f;

    struct JucePresenter final : TransformablePopup::Presenter
    {
        void show (TransformablePopup& popup, const juce::PopupMenu::Options& options,
                   TransformablePopup::ResultCallback onResult) override
        {
            popup.showMenuAsync (options, std::move (onResult));
        }
    };

    JucePresenter jucePresenter;
    // Not owned: a presenter put in place must live until it is replaced, since even a popup's
    // destructor calls it.
    TransformablePopup::Presenter* currentPresenter = &jucePresenter;
} // namespace

TransformablePopup::TransformablePopup (juce::Component* ownerComponent) : owner (ownerComponent)
{
}

TransformablePopup::~TransformablePopup()
{
    setLookAndFeel (nullptr);
    currentPresenter->popupDeleted (*this);
}

void TransformablePopup::setPresenter (Presenter* presenter)
{
    currentPresenter = presenter != nullptr ? presenter : &jucePresenter;
}

void TransformablePopup::tickItems()
{
    if (tickedItemId <= 0)
        return;

    auto hasItem = false;
    for (MenuItemIterator it (*this, true); it.next();)
        hasItem = hasItem || ! it.getItem().isSeparator;
    if (! hasItem)
        return;

    for (MenuItemIterator it (*this, true); it.next();)
    {
        auto& item = it.getItem();
        // Entries with id 0, such as separators, are left alone; with tickedItemId 2, item 2 gains
        // the tick and items 1 and 3 lose theirs.
        if (item.itemID != 0)
            item.isTicked = item.itemID == tickedItemId;
    }
}

juce::PopupMenu::Options TransformablePopup::getOptions() const
{
    return juce::PopupMenu::Options().withStandardItemHeight (juce::roundToInt (standardItemHeight));
}

void TransformablePopup::transformChanged (const juce::AffineTransform& transform)
{
    // A transform that scales by 1.5 gives 50 * 1.5 = 75, and a browser scale of 2 then makes it
    // 150.
    auto height = juce::Point<float> (designItemHeight, designItemHeight).transformedBy (transform).y;
    if (auto* view = dynamic_cast<GUI_Base*> (owner); view != nullptr && view->browserLookAndFeel != nullptr)
        height *= view->browserLookAndFeel->scale;
    standardItemHeight = height;
}

void TransformablePopup::showPopupMenu (ResultCallback newCallback)
{
    callback = std::move (newCallback);
    tickItems();
    setLookAndFeel (owner != nullptr ? &owner->getLookAndFeel() : nullptr);

    // The menu keeps its own copy of the items, so it may answer after this popup is gone; the look and feel
    // is released before the caller runs, since the caller may show the menu again.
    resultHandler = [this, weakAlive = std::weak_ptr<bool> (alive)] (int result)
    {
        if (weakAlive.expired())
            return;
        setLookAndFeel (nullptr);
        // Runs a copy, because the handler may call showPopupMenu again, which would overwrite the
        // stored callback while it is still running.
        if (auto handler = callback)
            handler (result);
    };

    currentPresenter->show (*this, getOptions(), resultHandler);
}
} // namespace kelvra::vorn
