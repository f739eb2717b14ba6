#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelvra::vorn
{
/** The popup menu of every browser view: drawn with its owner's look and feel, its item height at the
    editor's scale, the last chosen item ticked, the choice reported asynchronously. */
class TransformablePopup : public juce::PopupMenu
{
public:
    using ResultCallback = std::function<void (int)>;

    /** Opens menus. The default shows JUCE's menu; tests put one in place that opens none. */
    struct Presenter
    {
        virtual ~Presenter() = default;
        virtual void show (TransformablePopup& popup, const juce::PopupMenu::Options& options, ResultCallback onResult) = 0;
        /** The popup is being destroyed: a menu of it that is still open must not read it any more. */
        virtual void popupDeleted (TransformablePopup&) {}
    };

    explicit TransformablePopup (juce::Component* ownerComponent = nullptr);
    ~TransformablePopup();

    /** Ticks `tickedItemId` and opens the menu; `callback` gets the chosen id, 0 when dismissed. */
    void showPopupMenu (ResultCallback callback);

    /** The item height for an editor transform: the height of 50 design points mapped by the transform,
        times the browser scale of the owner's look and feel when the owner is a browser view. */
    void transformChanged (const juce::AffineTransform& transform);

    /** The options the menu opens with. */
    juce::PopupMenu::Options getOptions() const;

    /** Replaces how menus open, for every popup; null restores JUCE's menus. */
    static void setPresenter (Presenter* presenter);

    juce::Component* owner = nullptr;
    float standardItemHeight = 0.0f;
    /** Shown ticked at the next showing; 0 or less leaves the ticks as they are. */
    int tickedItemId = 0;
    ResultCallback resultHandler;
    ResultCallback callback;

private:
    void tickItems();

    /** Lets a menu still open after this popup is gone complete without touching it. */
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace kelvra::vorn
