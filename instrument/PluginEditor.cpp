/*
 * Shows the plug-in window and turns its size and keys into scaling, Alt state and notes. A change
 * of ExtendedMode in the user settings leads to showExtendedView, which sizes the window from the
 * stored scale; that resize reaches resized, which scales the content and writes the scale back.
 * The constructor starts this path by re-sending the stored settings once it listens to them.
 * Computer keys take a separate route: ComputerKeys follows the top-level component and drives the
 * keyboard from there.
 */
#include "PluginEditor.h"

#include <LayerSynth.h>
#include <PluginProcessor.h>
#include <constants/Settings.h>
#include <gui/utils/Assets.h>

#include <KV_Shared_Lib/gui/KV_WorkArea.h>

#include <cmath>

PluginEditor::Limits PluginEditor::computeLimits (std::optional<juce::Rectangle<int>> displayArea, bool isReaper,
                                                  float designHeight)
{
    // Without a display the limits stay at 5200 wide and twice the design height, which is 2446
    // for the normal view.
    auto maxWidth = static_cast<float> (maximumWidth);
    auto maxHeight = 2.0f * designHeight;
    if (displayArea.has_value())
    {
        const auto share = isReaper ? 0.92f : 0.97f;
        // Both maxima are cut to whole pixels: a 1920 x 1080 area outside REAPER gives 1862.4 x
        // 1047.6, hence 1862 x 1047.
        maxWidth = static_cast<float> (static_cast<int> (
            juce::jmin (static_cast<float> (displayArea->getWidth()) * share, static_cast<float> (maximumWidth))));
        maxHeight = juce::jmin (static_cast<float> (displayArea->getHeight()) * share, maxHeight);
    }
    return { minimumWidth, minimumHeight, static_cast<int> (maxWidth), static_cast<int> (maxHeight) };
}

double PluginEditor::sanitiseScale (const juce::var& stored)
{
    const auto scale = static_cast<double> (stored);
    // NaN fails every comparison and would pass through jlimit unchanged. An infinity is clamped
    // like any other number, and a missing property reads as 0 and becomes 0.25.
    if (std::isnan (scale))
        return defaultScale;
    return juce::jlimit (minimumScale, maximumScale, scale);
}

PluginEditor::PluginEditor (PluginProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      processor (processorToUse),
      content (processorToUse)
{
    processor.userSettings.getTree().addListener (this);

    addAndMakeVisible (content);
    addAndMakeVisible (cornerResizer);
    setWantsKeyboardFocus (true);
    setAltKeyDown (juce::ModifierKeys::getCurrentModifiersRealtime().isAltDown());
    setLookAndFeel (&lookAndFeel);
    setResizable (false, false);

    // The replay below sends every instance setting as a change, and a reverb preset change would
    // load the preset over the current reverb values. The guard must enclose the whole replay.
    for (auto* layer : { processor.synthA.get(), processor.synthB.get() })
        if (layer != nullptr)
            layer->setIgnoreReverbPresetChange (true);

    // Every layered control just built hears the edited layer.
    processor.parameters.activeLayerManager.resendSelectedLayer();

    // Every listener, this editor included, starts from the stored settings.
    for (auto* tree : { &processor.userSettings.getTree(), &processor.instanceSettings.getTree() })
        for (int i = 0; i < tree->getNumProperties(); ++i)
            tree->sendPropertyChangeMessage (tree->getPropertyName (i));

    for (auto* layer : { processor.synthA.get(), processor.synthB.get() })
        if (layer != nullptr)
            layer->setIgnoreReverbPresetChange (false);
}

PluginEditor::~PluginEditor()
{
    // The window, the settings tree and the parameters can outlive the editor, so each
    // registration is undone and Alt is released here. The look-and-feel is detached because that
    // member is destroyed before the content that uses it.
    computerKeys.listenTo (nullptr);
    processor.userSettings.getTree().removeListener (this);
    setAltKeyDown (false);
    setLookAndFeel (nullptr);
}

void PluginEditor::showExtendedView (bool extended)
{
    content.getBackground().setImagePath (extended ? "backgrounds/main-extended.png" : "backgrounds/main.png");
    content.getExtensionPanel().setVisible (extended);

    const auto designHeight = extended ? extendedDesignHeight : normalDesignHeight;
    auto& settings = processor.userSettings.getTree();
    // Read before setSize, because resized overwrites the stored scale with the one the new width
    // gives.
    const auto scale = sanitiseScale (settings[torvane::UserSettings::ScaleFactor]);
    settings.setProperty (torvane::UserSettings::ScaleFactor, scale, nullptr); // a damaged value is replaced

    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio (static_cast<double> (designWidth) / static_cast<double> (designHeight));

    std::optional<juce::Rectangle<int>> displayArea;
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        displayArea = kelvra::gui::workArea::usableArea (*display);
    const auto limits = computeLimits (displayArea, juce::PluginHostType().isReaper(), designHeight);

    // Fractions are dropped: a scale of 0.5 gives 1300 x 611 in the normal view and 1300 x 753 in
    // the extended one.
    setSize (static_cast<int> (static_cast<float> (designWidth) * static_cast<float> (scale)),
             static_cast<int> (designHeight * static_cast<float> (scale)));
    // The content keeps design-canvas units whatever the window size; only its transform shrinks
    // or enlarges it.
    content.setSize (designWidth, static_cast<int> (designHeight));
    setResizeLimits (limits.minimumWidth, limits.minimumHeight, limits.maximumWidth, limits.maximumHeight);
}

void PluginEditor::parentHierarchyChanged()
{
    // The top-level component changes when the editor is put into or taken out of a window, so the
    // key listener moves with it.
    computerKeys.listenTo (getTopLevelComponent());
    if (isShowing() || isOnDesktop())
        grabKeyboardFocus();
}

void PluginEditor::paint (juce::Graphics& g)
{
    // Runs after this whole paint, the children's included.
    if (! painted)
        juce::MessageManager::callAsync ([] { torvane::utils::assets::rememberStartImages(); });
    // Limits the request above to this editor's first paint. Its lambda captures nothing, so it
    // may still run after the editor is gone.
    painted = true;

    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

bool PluginEditor::keyStateChanged (bool)
{
    setAltKeyDown (juce::ModifierKeys::getCurrentModifiersRealtime().isAltDown());
    // Returning false lets the event travel on to the top-level component, where ComputerKeys
    // needs it.
    return false;
}

void PluginEditor::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    setAltKeyDown (modifiers.isAltDown());
    juce::AudioProcessorEditor::modifierKeysChanged (modifiers);
}

void PluginEditor::focusGained (FocusChangeType)
{
    setAltKeyDown (juce::ModifierKeys::getCurrentModifiersRealtime().isAltDown());
}

void PluginEditor::focusLost (FocusChangeType)
{
    // An Alt release is not reported here while the focus is elsewhere, so the state is dropped
    // now and read afresh in focusGained.
    setAltKeyDown (false);
}

void PluginEditor::resized()
{
    // Width alone sets the scale: 1300 / 2600 = 0.5, which makes the corner 16 pixels. The width
    // limits 650 and 5200 match the scale limits 0.25 and 2.0.
    const auto scale = static_cast<float> (getWidth()) / static_cast<float> (designWidth);
    const auto corner = static_cast<int> (static_cast<float> (cornerSize) * scale);
    cornerResizer.setBounds (getWidth() - corner, getHeight() - corner, corner, corner);

    const auto transform = juce::AffineTransform::scale (scale);
    content.setTransform (transform);
    content.getPatchBrowser().transformChanged (transform);
    content.getMainPanel().layers.getLayerBrowser().transformChanged (transform);

    processor.userSettings.getTree().setProperty (torvane::UserSettings::ScaleFactor, static_cast<double> (scale), nullptr);
}

void PluginEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The ScaleFactor writes of resized and showExtendedView arrive here too. Reacting to them
    // would make sizing call itself.
    if (property == torvane::UserSettings::ExtendedMode)
        showExtendedView (static_cast<bool> (tree[property]));
}

void PluginEditor::setAltKeyDown (bool isDown)
{
    processor.parameters.offsetEditManager.setAltKeyDown (isDown);
}

bool PluginEditor::isTextFieldEditing()
{
    return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr;
}

//======================================================================================================
PluginEditor::ComputerKeys::ComputerKeys (torvane::components::Keyboard& keyboardToPlay) : keyboard (keyboardToPlay)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

PluginEditor::ComputerKeys::~ComputerKeys()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    listenTo (nullptr);
}

void PluginEditor::ComputerKeys::listenTo (juce::Component* topLevel)
{
    if (listened.getComponent() == topLevel)
        return;
    // The safe pointer turns null when the window is deleted first, so a listener is removed only
    // from a component that still exists.
    if (listened != nullptr)
        listened->removeKeyListener (this);
    listened = topLevel;
    if (topLevel != nullptr)
        topLevel->addKeyListener (this);
}

bool PluginEditor::ComputerKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Starts no note itself: true only claims the key so that it goes no further. The note comes
    // from keyStateChanged.
    return ! isTextFieldEditing() && keyboard.isNoteKey (key);
}

bool PluginEditor::ComputerKeys::keyStateChanged (bool, juce::Component*)
{
    // A text field takes its own key-downs; what reaches here meanwhile is another key's event, which must
    // not start the note of a letter being typed.
    return keyboard.updateComputerKeyNotes (! isTextFieldEditing());
}

void PluginEditor::ComputerKeys::globalFocusChanged (juce::Component*)
{
    // Focus moving between controls of the same window keeps held notes. Once it leaves, key
    // releases no longer arrive and the notes would hang.
    if (listened == nullptr || ! listened->hasKeyboardFocus (true))
        keyboard.releaseComputerKeyNotes();
}
