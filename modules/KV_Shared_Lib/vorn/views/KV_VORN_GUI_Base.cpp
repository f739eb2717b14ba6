/*
 * Hands the browser's look and feel pointer down the component tree, setting it on each view it
 * reaches before that view and then its children react.
 */
#include "KV_VORN_GUI_Base.h"

namespace kelvra::vorn
{
void GUI_Base::applyLookAndFeelRecursively (juce::Component* component)
{
    if (component == nullptr)
        return;

    for (auto* child : component->getChildren())
    {
        if (auto* view = dynamic_cast<GUI_Base*> (child))
        {
            view->browserLookAndFeel = browserLookAndFeel;
            view->lookAndFeelApplied();
            view->applyLookAndFeelRecursively (child);
        }
    }
}
} // namespace kelvra::vorn
