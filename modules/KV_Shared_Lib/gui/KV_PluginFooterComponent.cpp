/*
 * Builds the bottom bar, lays it out and connects its MIDI learn buttons to the MidiCCManager. The
 * constructor sets up the knobs, the fork button and, given an undo manager, undo and redo; the
 * learn buttons join the bar in setMidiCCManager. The learn button asks the manager for a mode
 * change, and valueTreePropertyChanged shows or hides the other three when the manager's state
 * reports it. Clear and save wait for an answer that arrives later, and outcomes are reported
 * through onNotice.
 */
#include "KV_PluginFooterComponent.h"

#include "KV_AlertManager.h"
#include "KV_GlobalStyleSheet.h"
#include "KV_HeaderIcons.h"

namespace kelvra::gui
{
namespace
{
    using bars::makeIconButton;
    using bars::takeLeft;
    using bars::takeRight;

    /** A column at a fixed top and height inset, never negative. */
    juce::Rectangle<int> column (juce::Rectangle<int> taken, int top, int heightReduction, int height)
    {
        // Keeps just the x and width of the slice; the vertical placement comes from the other
        // arguments. At height 8 a reduction of 10 gives 0 instead of -2.
        return { taken.getX(), top, taken.getWidth(), juce::jmax (height - heightReduction, 0) };
    }

} // namespace

PluginFooterComponent::PluginFooterComponent (juce::AudioProcessorValueTreeState& state, bool)
    : parameterState (state),
      lookAndFeel (std::make_unique<HeaderComponent_LookAndFeel>()),
      tuningForkButton (icons::tuneOn().data, icons::tuneOn().size, GlobalStyleSheet::OffWhite, icons::tuneOffWide().data,
                        icons::tuneOffWide().size, GlobalStyleSheet::OffWhite)
{
    setLookAndFeel (lookAndFeel.get());

    for (auto* knob : { &tuningKnob, &tempoKnob })
    {
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    }
    tuningKnob.setTooltip ("Tuning");
    tempoKnob.setTooltip ("Tempo");

    // A host supplies the tempo; only the stand-alone application sets its own.
    if (juce::JUCEApplicationBase::createInstance == nullptr)
    {
        tempoKnob.setInterceptsMouseClicks (false, false);
        tempoKnob.setEnabled (false);
    }

    // Unreadable image data gives null; the icon's path then stays empty and paint draws nothing
    // for it.
    if (auto art = juce::Drawable::createFromImageData (icons::tempo().data, icons::tempo().size))
    {
        tempoIcon.setPath (art->getOutlineAsPath());
        tempoIcon.setFill (GlobalStyleSheet::OffWhite);
    }

    addAndMakeVisible (tuningKnob);
    addAndMakeVisible (tempoKnob);
    addAndMakeVisible (tuningForkButton);
    tuningForkButton.setClickingTogglesState (true);
    tuningForkButton.setToggleable (true);
    // The fork fills its button but for the edge: drawn in the button's inner half it shrank to a bar that
    // read as "!" at small scales.
    tuningForkButton.setButtonStyle (juce::DrawableButton::ImageFitted);
    // The button has already flipped when onClick runs, so this passes the new state. The call is
    // virtual and reaches a subclass's override.
    tuningForkButton.onClick = [this] { tuningForkClicked (tuningForkButton.getToggleState()); };

    // Without an undo manager the two buttons are never created, so other code must test them for
    // null. The click handlers keep the plain pointer, so the undo manager has to outlive the
    // clicks.
    if (auto* undoManager = parameterState.undoManager)
    {
        undoButton = makeIconButton (icons::undo());
        redoButton = makeIconButton (icons::redo());
        undoButton->setTooltip ("Undo");
        redoButton->setTooltip ("Redo");
        undoButton->onClick = [undoManager] { undoManager->undo(); };
        redoButton->onClick = [undoManager] { undoManager->redo(); };
        addAndMakeVisible (*undoButton);
        addAndMakeVisible (*redoButton);
    }

    // Looked up at each call, because the footer has no parent yet during construction.
    getMenuParent = [this] { return getTopLevelComponent(); };
}

PluginFooterComponent::~PluginFooterComponent()
{
    // JUCE asserts when a LookAndFeel is deleted while a component still uses it, so the footer
    // lets go of it before the member is destroyed.
    setLookAndFeel (nullptr);
    if (midiCCManager != nullptr)
        midiCCManager->state.removeListener (this);
    // The menu's notice callback holds a plain pointer to this footer, so the menu goes while the
    // other members still exist.
    layoutMenu.reset();
    fileChooser.reset();
}

void PluginFooterComponent::tuningForkClicked (bool)
{
}

void PluginFooterComponent::setMidiCCManager (kelvra::MidiCCManager* manager, AlertManager* alerts)
{
    midiCCManager = manager;
    alertManager = alerts;

    // Overwrites both callbacks when alerts are given, so a replacement has to be set after this
    // call. The lambdas keep the plain pointer, and the alert manager must stay alive as long as
    // they can run.
    if (alerts != nullptr)
    {
        onNotice = [alerts] (const LayoutNotice& notice)
        { alerts->createAndShowAlertWithButtons (notice.title, notice.message, {}, { Texts::close }); };
        onQuestion = [alerts] (const juce::String& title, const juce::String& message, const juce::StringArray& buttons,
                               std::function<void (const juce::String&)> onAnswer)
        {
            // The answer is the clicked button's component name, or an empty string when no button
            // was clicked; clearAnswered treats the empty one like a refusal.
            alerts->createAndShowAlertWithButtons (
                title, message,
                [onAnswer] (AlertWithButtons*, juce::TextButton* clicked)
                { onAnswer (clicked != nullptr ? clicked->getName() : juce::String()); },
                buttons);
        };
    }

    layoutMenu = std::make_unique<CCLayoutPopupMenu> (manager, alerts);
    // Going through notify uses whatever onNotice holds at that moment, including one set later.
    layoutMenu->onNotice = [this] (const LayoutNotice& notice) { notify (notice); };
    layoutMenu->refreshAvailableLayouts();

    learnButton.onClick = [this]
    {
        // The button toggles itself first, so its state is the mode being asked for.
        if (midiCCManager != nullptr)
            midiCCManager->setLearnMode (learnButton.getToggleState());
    };
    clearButton.onClick = [this]
    {
        // The answer can come after the footer is gone; the SafePointer is then null and nothing
        // is called. With no question callback set, the button does nothing.
        if (onQuestion)
            onQuestion (Texts::clearTitle, clearQuestion, { Texts::yes, Texts::cancel },
                        [safe = juce::Component::SafePointer<PluginFooterComponent> (this)] (const juce::String& answer)
                        {
                            if (safe != nullptr)
                                safe->clearAnswered (answer);
                        });
    };

    // Registered on the manager's own tree object, the same one the destructor removes the
    // listener from.
    if (midiCCManager != nullptr)
        midiCCManager->state.addListener (this);

    learnButton.setButtonText (Texts::learn);
    learnButton.setClickingTogglesState (true);
    learnButton.setToggleable (true);
    learnButton.setTooltip ("Assign CC");
    addAndMakeVisible (learnButton);

    const std::pair<juce::TextButton*, const char*> hidden[] = { { &clearButton, "Clear CC" },
                                                                 { &loadButton, "Load CC" },
                                                                 { &saveButton, "Save CC" } };
    // Runs parallel to the array above: both must keep the same order and length, or a button gets
    // another one's text.
    const juce::String* texts[] = { &Texts::clear, &Texts::load, &Texts::save };
    for (size_t i = 0; i < std::size (hidden); ++i)
    {
        hidden[i].first->setButtonText (*texts[i]);
        hidden[i].first->setTooltip (hidden[i].second);
        // Added hidden; valueTreePropertyChanged shows these buttons while learn mode is on.
        addChildComponent (*hidden[i].first);
    }

    saveButton.onClick = [this] { launchSaveChooser(); };
    loadButton.onClick = [this] { showLayoutMenu(); };
}

void PluginFooterComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A tree's listener also hears about its child trees, so a property of the same name deeper
    // down is rejected by comparing the tree itself.
    if (property != kelvra::MidiCCManager::StateNodes::MidiLearn || midiCCManager == nullptr || tree != midiCCManager->state)
        return;

    const auto learning = static_cast<bool> (tree[property]);
    // Sent without notification, since a click callback here would call setLearnMode again from
    // within the change it reports.
    learnButton.setToggleState (learning, juce::dontSendNotification);
    for (auto* button : { &clearButton, &loadButton, &saveButton })
        button->setVisible (learning);

    if (auto* parent = getParentComponent())
        parent->repaint();
}

//======================================================================================================
void PluginFooterComponent::notify (const LayoutNotice& notice)
{
    // An empty callback is allowed; the notice is then dropped.
    if (onNotice)
        onNotice (notice);
}

void PluginFooterComponent::clearAnswered (const juce::String& buttonText)
{
    // Matched against the button's text, so "Cancel" and the empty answer both leave the mappings
    // alone.
    if (buttonText == Texts::yes && midiCCManager != nullptr)
        midiCCManager->removeAllMappings();
}

void PluginFooterComponent::launchSaveChooser()
{
    if (midiCCManager == nullptr)
        return;

    // The chooser opens in this folder, so it is made first; if that fails the user gets the error
    // and no chooser appears.
    if (const auto made = midiCCManager->createLayoutsFolder(); made.failed())
    {
        notify ({ "Error", made.getErrorMessage() });
        return;
    }

    // Held in a member because launchAsync returns at once, and the chooser must live until its
    // callback runs.
    fileChooser = std::make_unique<juce::FileChooser> (Texts::saveChooserTitle, midiCCManager->getLayoutsFolder(),
                                                       "*" + kelvra::MidiCCManager::LayoutFileExtension, true);
    fileChooser->launchAsync (
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
            | juce::FileBrowserComponent::warnAboutOverwriting,
        [safe = juce::Component::SafePointer<PluginFooterComponent> (this)] (const juce::FileChooser& chooser)
        {
            if (safe != nullptr)
                safe->saveChosen (chooser.getResult());
        });
}

void PluginFooterComponent::saveChosen (const juce::File& file)
{
    // A cancelled chooser hands over an empty file, which ends here without a notice.
    if (file.getFullPathName().isEmpty() || midiCCManager == nullptr)
        return;

    if (const auto saved = midiCCManager->saveLayout (file); saved.failed())
        notify ({ "Error", saved.getErrorMessage() });
    else
        notify ({ "Success", kelvra::MidiCCManager::Messages::saved });
}

void PluginFooterComponent::showLayoutMenu()
{
    if (layoutMenu == nullptr)
        return;

    const auto buttons = loadButton.getBounds().getUnion (saveButton.getBounds());
    // The buttons' bounds are relative to the footer while the menu is given a screen area.
    // Rounding outwards keeps both buttons fully inside it.
    const auto screenArea = localAreaToGlobal (buttons.toFloat()).getSmallestIntegerContainer();
    layoutMenu->show (getMenuParent ? getMenuParent() : nullptr, screenArea, lookAndFeel.get());
}

//======================================================================================================
void PluginFooterComponent::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    g.fillAll (juce::Colour (0xff333335));

    juce::ColourGradient gradient (GlobalStyleSheet::LightGrey, 2.0f, 5.0f, juce::Colour (0xff333334), 2.0f, h - 5.0f, false);
    // The end colour is already reached at 80 percent: at height 40 the fade runs from y 5 to y 29
    // and stays flat down to 35.
    gradient.addColour (0.8, juce::Colour (0xff333334));
    g.setGradientFill (gradient);
    // The inset leaves the base colour visible as an edge, 1 pixel at the sides and 4 above and
    // below.
    g.fillRect (1.0f, 4.0f, w - 2.0f, h - 8.0f);

    // The icon is painted, not a child component, so it has to be left out by hand when the knob
    // is hidden or sits in another parent.
    if (tempoKnob.getParentComponent() == this && tempoKnob.isVisible())
        tempoIcon.drawWithin (g, tempoIconArea, juce::RectanglePlacement::centred, 1.0f);
}

void PluginFooterComponent::resized()
{
    layOut (nullptr);
}

void PluginFooterComponent::layOut (juce::Component* beforeLearn)
{
    const auto h = getHeight();
    auto area = getLocalBounds();

    takeLeft (area, juce::roundToInt (0.5 * h));
    // Widths follow the bar's height: at height 40 the fork gets a 40 wide slice and stands at y 5
    // with height 30.
    tuningForkButton.setBounds (column (takeLeft (area, h), 5, 10, h));
    tuningKnob.setBounds (column (takeLeft (area, 2 * h), 2, 4, h));
    takeLeft (area, h / 2);
    // Only stored here; paint draws the icon into it.
    tempoIconArea = column (takeLeft (area, h), 8, 16, h).toFloat();
    tempoKnob.setBounds (column (takeLeft (area, 2 * h), 2, 4, h));

    // The share is of the whole bar, not of what the left side leaves: 300 pixels at a width of
    // 1000.
    auto right = takeRight (area, juce::roundToInt (rightAreaShare * getWidth()));
    takeRight (right, h);
    // A missing button takes no slice, so the ones after it move right.
    if (redoButton != nullptr)
        redoButton->setBounds (column (takeRight (right, h), 9, 12, h));
    if (undoButton != nullptr)
        undoButton->setBounds (column (takeRight (right, h), 6, 12, h));

    if (beforeLearn != nullptr)
        beforeLearn->setBounds (column (takeRight (right, 2 * h), 0, 0, h));
    // Hidden buttons get their bounds too, so they are in place when learn mode shows them without
    // another layout. The array order runs from right to left.
    for (auto* button : { &learnButton, &clearButton, &loadButton, &saveButton })
        button->setBounds (column (takeRight (right, 2 * h), 0, 0, h));
}
} // namespace kelvra::gui
