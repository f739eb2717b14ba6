/*
 * Fills a popup menu from the manager's layout tree and carries out what the user picks. Showing
 * the menu refills it first, then its result arrives asynchronously and either applies a layout or
 * opens a file chooser, whose own asynchronous result goes to the manager's import. The outcome of
 * an import ends in a notice callback. Both callbacks reach the menu through a weak reference to a
 * shared token, so they do nothing once it is destroyed.
 */
#include "KV_CCLayoutPopupMenu.h"

#include "KV_AlertManager.h"

namespace kelvra::gui
{
CCLayoutPopupMenu::CCLayoutPopupMenu (kelvra::MidiCCManager* mappingManager, AlertManager* alertManager)
    : manager (mappingManager),
      alerts (alertManager),
      availableLayouts (mappingManager != nullptr ? &mappingManager->availableLayouts : nullptr),
      self (std::make_shared<CCLayoutPopupMenu*> (this))
{
    // The lambda keeps the raw pointer, so the alert manager must outlive this callback. Without
    // one, onNotice stays empty and notify does nothing.
    if (alertManager != nullptr)
        onNotice = [alertManager] (const LayoutNotice& notice)
        { alertManager->createAndShowAlertWithButtons (notice.title, notice.message, {}, { "Close" }); };

    refreshAvailableLayouts();
}

// A callback that has already locked the token sees the null; later ones fail to lock it.
CCLayoutPopupMenu::~CCLayoutPopupMenu()
{
    *self = nullptr;
}

void CCLayoutPopupMenu::refreshAvailableLayouts()
{
    // Without a manager the menu stays empty, with no import item either.
    clear();
    if (availableLayouts == nullptr)
        return;

    for (int i = 0; i < availableLayouts->getNumChildren(); ++i)
    {
        const auto layout = availableLayouts->getChild (i);
        // IDs start at 1 because a result of 0 means the menu was dismissed.
        addItem (i + 1, layout[kelvra::MidiCCManager::StateNodes::LayoutName].toString(), true,
                 manager->isCurrentLayout (layout));
    }

    if (getNumLayouts() > 0)
        addSeparator();

    addItem (getImportItemId(), importItemText);
}

void CCLayoutPopupMenu::show (juce::Component* parent, juce::Rectangle<int> screenArea, juce::LookAndFeel* lookAndFeel)
{
    // Refilling on each show brings the ticks and the import item's ID up to date with the layout
    // tree.
    refreshAvailableLayouts();
    setLookAndFeel (lookAndFeel);

    const auto options = juce::PopupMenu::Options()
                             .withParentComponent (parent)
                             .withTargetScreenArea (screenArea)
                             .withMinimumWidth (screenArea.getWidth())
                             .withStandardItemHeight (screenArea.getHeight())
                             .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::upwards);

    showMenuAsync (options,
                   [weak = std::weak_ptr<CCLayoutPopupMenu*> (self)] (int result)
                   {
                       if (const auto menu = weak.lock(); menu != nullptr && *menu != nullptr)
                           (*menu)->handleMenuResult (result);
                   });
}

void CCLayoutPopupMenu::handleMenuResult (int result)
{
    if (result <= 0 || manager == nullptr)
        return;

    // With three layouts, results 1 to 3 apply layouts 0 to 2, and 4 goes on to the import
    // chooser.
    if (result <= getNumLayouts())
    {
        manager->applyLayout (result - 1);
        return;
    }

    // Held in a member because launchAsync returns at once and the chooser must live until its
    // callback has run.
    importChooser = std::make_unique<juce::FileChooser> (importChooserTitle,
                                                         juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
                                                         "*" + kelvra::MidiCCManager::LayoutFileExtension, true);
    importChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [weak = std::weak_ptr<CCLayoutPopupMenu*> (self)] (const juce::FileChooser& chooser)
                                {
                                    if (const auto menu = weak.lock(); menu != nullptr && *menu != nullptr)
                                        (*menu)->handleImportResult (chooser.getResult());
                                });
}

void CCLayoutPopupMenu::handleImportResult (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || manager == nullptr)
        return;

    const auto result = manager->importLayout (file);
    if (result.wasOk())
        notify ({ "Success", kelvra::MidiCCManager::Messages::imported });
    else
        notify ({ "Error", result.getErrorMessage() });
}

void CCLayoutPopupMenu::notify (const LayoutNotice& notice)
{
    if (onNotice)
        onNotice (notice);
}
} // namespace kelvra::gui
