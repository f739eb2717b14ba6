/*
 * Draws the top bar and turns its clicks into commands for a patch browser. Whether the browser is
 * open is held in the BrowserVisible property of the instance settings tree: clicks write the
 * property, and valueTreePropertyChanged then shows or hides the browser and lights the matching
 * button. The same callback follows the current patch's favourite mark and the font size. Both
 * settings trees must be set before setPatchBrowser, which reads the stored visibility and font
 * size. The trees and the patch manager are plain pointers that must outlive the bar, as its
 * destructor unregisters from them.
 */
#pragma once

#include "KV_DrawableButton.h"
#include "KV_GlobalStyleSheet.h"
#include "KV_HeaderComponent_LookAndFeel.h"
#include "KV_HeaderIcons.h"

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <KV_Shared_Lib/vorn/KV_VORN_PatchManager.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

namespace kelvra::gui
{
/** The bar across the top of an instrument's editor: logo, the patch browser's browse and save buttons,
    the current patch's favourite mark, the preset display, previous and next patch, and settings.

    The browser type provides: showing and hiding as a component, `showLoadMenu(bool)`, `showSaveMenu()`,
    `isSaveMenuVisible()`, `doQuickSave()`, `loadInitPatch()`, `setPatchFavState(bool, juce::ValueTree)`,
    `setFontSize(float)`, `getPatchList()` with `selectPrev(bool)` and `selectNext(bool)`, and its bottom
    bar's `getCloseButton()` and `getInitPatchButton()`. */
template <typename PresetDisplay, typename PatchBrowser>
class PluginHeaderComponent : public juce::Component,
                              public juce::ValueTree::Listener,
                              public kelvra::vorn::PatchManager::Listener
{
public:
    // Fixed unit in pixels for the columns that do not grow with the bar: the logo column takes
    // 1.2 * 150 = 180, an arrow button 0.2 * 150 = 30.
    static constexpr int baseSize = 150;
    static constexpr int margin = 12;
    static constexpr int gapAfterFavourite = 10;
    static constexpr int gapBetweenArrows = 10;

    /** The display is built on the parameter state and the patch manager (which may be null). */
    PluginHeaderComponent (juce::AudioProcessorValueTreeState& state, kelvra::vorn::PatchManager* displayPatchManager)
        : parameterState (state),
          lookAndFeel (std::make_unique<HeaderComponent_LookAndFeel>()),
          settingsButton (makeIconButton (icons::settings())),
          browseButton (makeIconButton (icons::browse())),
          saveButton (makeIconButton (icons::save())),
          favouriteButton (icons::heartFilled().data, icons::heartFilled().size, GlobalStyleSheet::OffWhite,
                           icons::heartOutline().data, icons::heartOutline().size, GlobalStyleSheet::OffWhite),
          presetDisplay (new PresetDisplay (state, displayPatchManager)),
          previousButton (makeIconButton (icons::upFilled())),
          nextButton (makeIconButton (icons::downFilled()))
    {
        // The children inherit this look from the bar. The bar holds it by plain pointer, so the
        // destructor has to clear it before the member is destroyed.
        setLookAndFeel (lookAndFeel.get());

        const auto logoData = icons::logo();
        // Without logo data the image component stays empty but still takes its column in the
        // layout.
        if (logoData.data != nullptr)
            logo.setImage (juce::ImageCache::getFromMemory (logoData.data, static_cast<int> (logoData.size)),
                           juce::RectanglePlacement::xLeft);

        addAndMakeVisible (logo);
        addAndMakeVisible (*settingsButton);
        addAndMakeVisible (*presetDisplay);
        settingsButton->setTooltip ("Settings");

        // With true the bar also hears the mouse events of its nested children. mouseDown needs
        // that to notice sliders, mouseUp to notice clicks on the preset display.
        addMouseListener (this, true);
    }

    ~PluginHeaderComponent() override
    {
        // Must come before the members go: lookAndFeel is destroyed ahead of the Component base,
        // which would otherwise still point to it.
        setLookAndFeel (nullptr);
        if (patchManager != nullptr)
        {
            patchManager->removeListener (this);
            // ValueTree listeners belong to the handle they were added to, not to the shared data.
            // The removal therefore goes through the manager's own handle, the one setPatchManager
            // registered on; a copy of the tree would leave the bar registered.
            currentPatchTree().removeListener (this);
        }
        if (instanceSettings != nullptr)
            instanceSettings->removeListener (this);
        if (userSettings != nullptr)
            userSettings->removeListener (this);
    }

    // Keeps the pointer and listens on that very ValueTree object. With null the browser's
    // visibility can be neither read nor stored, so the buttons cannot open or close it.
    virtual void setPerInstanceSettings (juce::ValueTree* tree)
    {
        instanceSettings = tree;
        if (tree != nullptr)
            tree->addListener (this);
    }

    // The font size already stored in this tree is applied by setPatchBrowser; after that, only a
    // change of the property reaches the browser.
    virtual void setUserSettings (juce::ValueTree* tree)
    {
        userSettings = tree;
        if (tree != nullptr)
            tree->addListener (this);
    }

    /** Follows the current patch's favourite mark and binds the favourite button to the browser. */
    void setPatchManager (kelvra::vorn::PatchManager* manager)
    {
        patchManager = manager;
        if (manager == nullptr)
            return;

        // Removing first lets the same manager be passed twice without a second registration.
        manager->removeListener (this);
        manager->addListener (this);
        currentPatchTree().addListener (this);
        favouriteButton.onClick = [this] { favouriteClicked(); };
        // Sets the heart for the patch that is already loaded, as no notification will come for
        // it.
        patchChanged (manager);
    }

    /** Connects the buttons that drive the browser; until then they are not shown. */
    void setPatchBrowser (PatchBrowser* browserToUse)
    {
        browser = browserToUse;
        if (browser == nullptr)
            return;

        // Restores the stored state directly, since no property changes here. Without instance
        // settings, or without the property, the browser starts hidden.
        browser->setVisible (isBrowserVisibleSetting());

        browseButton->onClick = [this] { browseClicked(); };
        browseButton->setTooltip ("Browse");
        addAndMakeVisible (*browseButton);
        // The modifier keys are read at the moment of the click, because onClick passes no event
        // along.
        saveButton->onClick = [this] { saveClicked (juce::ModifierKeys::getCurrentModifiersRealtime()); };
        saveButton->setTooltip ("Save");
        addAndMakeVisible (*saveButton);

        addAndMakeVisible (favouriteButton);
        favouriteButton.setToggleable (true);
        // The button flips its own state before onClick runs, so favouriteClicked reads the state
        // the user has just asked for.
        favouriteButton.setClickingTogglesState (true);

        previousButton->setName (kelvra::vorn::PatchManager::StateNodes::PrevPatch.toString());
        // The lambda reads the browser member when clicked rather than keeping a copy of the
        // pointer from this call.
        previousButton->onClick = [this] { browser->getPatchList().selectPrev (false); };
        addAndMakeVisible (*previousButton);
        nextButton->setName (kelvra::vorn::PatchManager::StateNodes::NextPatch.toString());
        nextButton->onClick = [this] { browser->getPatchList().selectNext (false); };
        addAndMakeVisible (*nextButton);

        // Goes through the setting instead of hiding the browser directly, so the browse and save
        // buttons lose their highlight too.
        browser->getCloseButton().onClick = [this] { setBrowserVisibleSetting (false); };
        browser->getInitPatchButton().onClick = [this]
        {
            // A false result leaves the browser open.
            if (browser->loadInitPatch())
                setBrowserVisibleSetting (false);
        };

        if (userSettings != nullptr)
            browser->setFontSize (fontScaleFor (userSettings->getProperty (kelvra::vorn::PatchBrowserStateNodes::VORNFontSize)));

        resized();
    }

    void patchChanged (kelvra::vorn::PatchManager* manager) override
    {
        if (manager == nullptr)
            return;
        // A patch without a metadata child yields an invalid tree, whose properties read as void
        // and so as false: the heart is then shown as off.
        const auto metadata = manager->getCurrentPatch().getChildWithName (kelvra::vorn::Identifiers::metaDataID);
        // Sent without notification, otherwise showing a patch's mark could count as a click and
        // write the mark back.
        favouriteButton.setToggleState (static_cast<bool> (metadata[kelvra::vorn::Identifiers::favID]),
                                        juce::dontSendNotification);
        favouriteButton.setEnabled (! manager->hasCurrentPatchLostItsFile());
    }

    /** A patch without its file has no library entry to mark: the heart rests until a patch has one. */
    void currentPatchFileRemoved (kelvra::vorn::PatchManager*) override { favouriteButton.setEnabled (false); }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        // One callback serves the patch tree and both settings trees, so the property tells them
        // apart. A ValueTree reports changes in its children too, which is how a mark set in the
        // metadata child gets here; the type check keeps out the same property on other nodes.
        if (tree.hasType (kelvra::vorn::Identifiers::metaDataID) && property == kelvra::vorn::Identifiers::favID)
        {
            favouriteButton.setToggleState (static_cast<bool> (tree[property]), juce::dontSendNotification);
            return;
        }

        if (property == kelvra::vorn::PatchBrowserStateNodes::BrowserVisible && browser != nullptr)
        {
            const auto visible = static_cast<bool> (tree[property]);
            browser->setVisible (visible);
            // At most one of the two buttons is lit: browse for an open load page, save for an
            // open save page, neither when the browser is hidden. For this reason the page has to
            // be chosen before the visibility is written.
            browseButton->setToggleState (visible && ! browser->isSaveMenuVisible(), juce::dontSendNotification);
            saveButton->setToggleState (visible && browser->isSaveMenuVisible(), juce::dontSendNotification);
            return;
        }

        if (property == kelvra::vorn::PatchBrowserStateNodes::VORNFontSize && browser != nullptr)
            browser->setFontSize (fontScaleFor (tree[property]));
    }

    //==================================================================================================
    /** Browse: from the save page to the load page, else opens or closes the browser on its load page. */
    void browseClicked()
    {
        if (browser == nullptr)
            return;

        if (browser->isVisible() && browser->isSaveMenuVisible())
        {
            // The browser stays open, so BrowserVisible keeps its value and no callback would
            // fire. The highlight is therefore refreshed by hand.
            browser->showLoadMenu (false);
            refreshBrowserToggles();
            return;
        }

        // The page is set first because the write below updates the highlights at once from
        // isSaveMenuVisible. From a hidden browser this leads to an open load page with browse
        // lit; from an open load page it leads to a closed browser.
        browser->showLoadMenu (false);
        setBrowserVisibleSetting (! browser->isVisible());
    }

    /** Save: with the command key (Ctrl on Linux) a quick save; else the save page, or closes the browser. */
    void saveClicked (juce::ModifierKeys modifiers)
    {
        if (browser == nullptr)
            return;

        // A quick save leaves the browser's visibility setting and the button highlights
        // untouched.
        if (modifiers.isCommandDown())
        {
            browser->doQuickSave();
            return;
        }

        // Open on the load page: switch to the save page without closing, then refresh the
        // highlights as in browseClicked.
        if (browser->isVisible() && ! browser->isSaveMenuVisible())
        {
            browser->showSaveMenu();
            refreshBrowserToggles();
            return;
        }

        // Reached when the browser is hidden, which opens it on the save page, or when the save
        // page is already open, which closes it.
        browser->showSaveMenu();
        setBrowserVisibleSetting (! browser->isVisible());
    }

    //==================================================================================================
    void mouseDown (const juce::MouseEvent& e) override
    {
        // A slider counts when its component name is a parameter ID of the state; other sliders
        // are ignored. Renaming such a slider would cut it off from the display.
        if (auto* slider = dynamic_cast<juce::Slider*> (e.originalComponent))
            if (parameterState.getParameter (slider->getName()) != nullptr)
                presetDisplay->sliderClicked (slider);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (browser == nullptr)
            return;

        // The event may come from a child of the display, with coordinates of that child, so it is
        // converted to the bar's own before being compared with the bounds.
        const auto event = e.getEventRelativeTo (this);
        const auto displayBounds = presetDisplay->getBounds();
        // Press and release must both lie in the display, so a drag that merely ends there does
        // not count. A value being edited or a running display timer also blocks the click;
        // otherwise it acts like the browse button.
        if (displayBounds.contains (event.getPosition()) && displayBounds.contains (event.getMouseDownPosition())
            && ! presetDisplay->isEditingValue() && ! presetDisplay->isTimerRunning())
            browseClicked();
    }

    void paint (juce::Graphics& g) override
    {
        const auto w = static_cast<float> (getWidth());
        const auto h = static_cast<float> (getHeight());
        g.fillAll (juce::Colour (0xff333335));

        juce::ColourGradient gradient (GlobalStyleSheet::LightGrey, 2.0f, 5.0f, GlobalStyleSheet::DarkGrey, 2.0f, h - 5.0f,
                                       false);
        // The gradient runs from top to bottom, and this extra stop sits at 60 percent of the way.
        gradient.addColour (0.6, juce::Colour (0xff333334));
        g.setGradientFill (gradient);
        g.fillRect (1.0f, 4.0f, w - 2.0f, h - 8.0f);

        // The rounded panel reaches from the heart to the next arrow with 15 pixels to spare on
        // both sides. With the heart at 330 and the arrow ending at 696 it starts at 315 and is
        // 396 wide. The min and max keep its width at 30 or more when a narrow bar makes the two
        // overlap.
        const auto favouriteLeft = favouriteButton.getX();
        const auto nextRight = nextButton->getRight();
        const auto display = presetDisplay->getBounds();
        g.setColour (GlobalStyleSheet::LightestGrey);
        g.fillRoundedRectangle (
            static_cast<float> (juce::jmin (favouriteLeft, nextRight) - 15), static_cast<float> (display.getY()),
            static_cast<float> (juce::jmax (nextRight - favouriteLeft, 0) + 30), static_cast<float> (display.getHeight()), 9.0f);
    }

    void resized() override
    {
        const auto w = getWidth();
        const auto h = getHeight();
        // Button columns and the top inset follow the height: a height of 73 gives s = 58 and t =
        // 11.
        const auto s = roundHalfEven (0.8 * h);
        const auto t = roundHalfEven (0.15 * h);

        const auto displayWidth = roundHalfEven (0.25 * w);
        const auto displayHeight = roundHalfEven (0.6 * h);
        // Centres the display in whole pixels. In a bar of 1000 by 73 it measures 250 by 44 and
        // sits at x = 500 - 124 = 376, y = 36 - 21 = 15.
        presetDisplay->setBounds (w / 2 - (displayWidth - 1) / 2, h / 2 - (displayHeight - 1) / 2, displayWidth, displayHeight);
        const auto display = presetDisplay->getBounds();

        const auto areaHeight = juce::jmax (h - 2 * t, 0);
        // The free space on either side of the display. The calls below cut columns off these
        // areas in turn, so their order decides the positions, and a call whose result is dropped
        // leaves a gap.
        leftArea = { 2 * margin, t, juce::jmax (display.getX() - 2 * margin, 0), areaHeight };
        const auto rightStart = juce::jmin (display.getRight(), w - margin);
        rightArea = { rightStart, t, juce::jmax (w - margin - rightStart, 0), areaHeight };

        auto logoColumn = takeLeft (leftArea, roundHalfEven (1.2 * baseSize));
        logo.setBounds (logoColumn.withY (logoColumn.getY() + 5).withHeight (juce::jmax (logoColumn.getHeight() - 10, 0)));
        favouriteButton.setBounds (takeRight (leftArea, s).reduced (margin, 0));
        takeRight (leftArea, gapAfterFavourite);
        browseButton->setBounds (takeRight (leftArea, s).reduced (margin, 7));

        previousButton->setBounds (takeLeft (rightArea, roundHalfEven (0.2 * baseSize)));
        takeLeft (rightArea, gapBetweenArrows);
        nextButton->setBounds (takeLeft (rightArea, roundHalfEven (0.2 * baseSize)));
        takeLeft (rightArea, margin + 10);
        saveButton->setBounds (takeLeft (rightArea, s).reduced (margin, 0));
        settingsButton->setBounds (takeRight (rightArea, s).reduced (margin, 0));
    }

    PresetDisplay& getPresetDisplay() noexcept { return *presetDisplay; }
    DrawableButton& getSettingsButton() noexcept { return *settingsButton; }
    DrawableButton& getBrowseButton() noexcept { return *browseButton; }
    DrawableButton& getSaveButton() noexcept { return *saveButton; }
    DrawableButton& getFavouriteButton() noexcept { return favouriteButton; }
    DrawableButton& getPreviousButton() noexcept { return *previousButton; }
    DrawableButton& getNextButton() noexcept { return *nextButton; }
    juce::ImageComponent& getLogo() noexcept { return logo; }
    PatchBrowser* getPatchBrowser() const noexcept { return browser; }

protected:
    // Halves go to the even neighbour under the default rounding mode: 2.5 gives 2, 3.5 gives 4.
    static int roundHalfEven (double value) { return static_cast<int> (std::nearbyint (value)); }

    static juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int amount) { return bars::takeLeft (area, amount); }
    static juce::Rectangle<int> takeRight (juce::Rectangle<int>& area, int amount) { return bars::takeRight (area, amount); }

    static std::unique_ptr<DrawableButton> makeIconButton (const Icon& icon) { return bars::makeIconButton (icon); }

    // Turns a stored choice into a factor in steps of a tenth: 0 gives 1.0, 3 gives 1.3. A missing
    // property reads as 0 and so as normal size.
    static float fontScaleFor (const juce::var& choice) { return static_cast<float> (static_cast<int> (choice)) * 0.1f + 1.0f; }

    bool isBrowserVisibleSetting() const
    {
        return instanceSettings != nullptr
            && static_cast<bool> (instanceSettings->getProperty (kelvra::vorn::PatchBrowserStateNodes::BrowserVisible));
    }

    void setBrowserVisibleSetting (bool visible)
    {
        // The listener call happens inside setProperty, so browser and buttons are up to date on
        // return. Writing the value already stored triggers nothing. No undo manager is passed, so
        // the change cannot be undone.
        if (instanceSettings != nullptr)
            instanceSettings->setProperty (kelvra::vorn::PatchBrowserStateNodes::BrowserVisible, visible, nullptr);
    }

    // Replays the property callback with the current value, for page switches that leave the
    // visibility as it is.
    void refreshBrowserToggles()
    {
        if (instanceSettings != nullptr)
            valueTreePropertyChanged (*instanceSettings, kelvra::vorn::PatchBrowserStateNodes::BrowserVisible);
    }

    void favouriteClicked()
    {
        if (browser == nullptr || patchManager == nullptr)
            return;

        const auto current = patchManager->getCurrentPatchFile().getFullPathName();
        // The library entry is found by the full path of the current file. If there is none, the
        // browser receives an invalid tree.
        const auto entry =
            patchManager->getLibraryManager().mdLib.getChildWithProperty (kelvra::vorn::Identifiers::pathID, current);
        browser->setPatchFavState (favouriteButton.getToggleState(), entry);
    }

    /** The patch manager's own handle of the current patch, which stays valid across patch loads. */
    juce::ValueTree& currentPatchTree() const { return const_cast<juce::ValueTree&> (patchManager->getCurrentPatch()); }

    juce::AudioProcessorValueTreeState& parameterState;
    juce::ValueTree* instanceSettings = nullptr;
    juce::ValueTree* userSettings = nullptr;
    // Declared ahead of the buttons and the display, so it is destroyed after them.
    std::unique_ptr<HeaderComponent_LookAndFeel> lookAndFeel;
    std::unique_ptr<DrawableButton> settingsButton;
    juce::ImageComponent logo;
    PatchBrowser* browser = nullptr;
    std::unique_ptr<DrawableButton> browseButton;
    std::unique_ptr<DrawableButton> saveButton;
    DrawableButton favouriteButton;
    std::unique_ptr<PresetDisplay> presetDisplay;
    kelvra::vorn::PatchManager* patchManager = nullptr;
    std::unique_ptr<DrawableButton> previousButton;
    std::unique_ptr<DrawableButton> nextButton;
    juce::Rectangle<int> leftArea;
    juce::Rectangle<int> rightArea;

private:
    JUCE_DECLARE_NON_COPYABLE (PluginHeaderComponent)
};
} // namespace kelvra::gui
