#pragma once

#include <KV_Shared_Lib/midi/KV_MidiCCManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelvra::gui
{
class AlertManager;

/** A message for the user about a controller layout action: a title ("Success" or "Error") and a text,
    shown with one "Close" button. */
struct LayoutNotice
{
    juce::String title;
    juce::String message;
};

/** The footer's menu of saved controller layouts: picking one applies it; the last item imports a layout
    file into the layouts folder. Layout i has item ID i + 1, the import item the ID after the last layout. */
class CCLayoutPopupMenu : public juce::PopupMenu
{
public:
    inline static const juce::String importItemText { "Import CC map" };
    inline static const juce::String importChooserTitle { "Import CC Mapping" };

    CCLayoutPopupMenu (kelvra::MidiCCManager* manager, AlertManager* alerts);
    ~CCLayoutPopupMenu();

    /** Refills the menu from the manager's scanned layouts; the layout matching the current state is ticked. */
    void refreshAvailableLayouts();
    /** Refills and shows the menu upwards from `screenArea`, each item as high and at least as wide as it. */
    void show (juce::Component* parent, juce::Rectangle<int> screenArea, juce::LookAndFeel* lookAndFeel);

    /** What the user picked: a layout is applied as one undo step, the import item opens a file chooser. */
    void handleMenuResult (int result);
    /** The chosen file of the import chooser; an empty file (cancelled) does nothing. */
    void handleImportResult (const juce::File& file);

    int getImportItemId() const noexcept { return getNumLayouts() + 1; }

    /** Tells the user how an action went; shows an alert over the editor unless replaced. */
    std::function<void (const LayoutNotice&)> onNotice;

private:
    int getNumLayouts() const noexcept { return availableLayouts != nullptr ? availableLayouts->getNumChildren() : 0; }
    void notify (const LayoutNotice& notice);

    kelvra::MidiCCManager* manager;
    AlertManager* alerts;
    juce::ValueTree* availableLayouts;
    std::unique_ptr<juce::FileChooser> importChooser;
    /** Lets asynchronous menu and chooser results find out that the menu is gone. */
    std::shared_ptr<CCLayoutPopupMenu*> self;

    JUCE_DECLARE_NON_COPYABLE (CCLayoutPopupMenu)
};
} // namespace kelvra::gui
