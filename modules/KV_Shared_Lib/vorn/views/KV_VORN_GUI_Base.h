#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvra::vorn
{
class LookAndFeel;

/** Mix-in of every browser view: the browser's look and feel, through which a view reaches the browser's
    own drawings and metrics, and a call when it changes. The JUCE look and feel itself reaches the views
    through the component hierarchy. */
class GUI_Base
{
public:
    virtual ~GUI_Base() = default;

    /** Called after `lookAndFeel` was set: refresh row heights, fonts or repaint. */
    virtual void lookAndFeelApplied() {}

    /** Hands this base's look and feel to every direct child that is a view, and on through that child's
        own children; a child that is no view hides its whole subtree. */
    void applyLookAndFeelRecursively (juce::Component* component);

    /** Not named `lookAndFeel`: juce::Component's own member of that name would make it ambiguous in every view. */
    LookAndFeel* browserLookAndFeel = nullptr;
    /** The component whose subtree this base manages. */
    juce::Component* root = nullptr;
};
} // namespace kelvra::vorn
