/*
 * Renders the plugin's editor to an image without a host. A new processor first receives the
 * settings and parameters from the options, then the editor is created on it and put into the
 * requested state, such as an open browser, an alert or learn mode. The message loop runs after
 * each of these two phases, because some changes arrive asynchronously; the code therefore belongs
 * on JUCE's message thread. An optional text listing of the visible components is taken from the
 * same state as the picture.
 */
#include "EditorSnapshot.h"

#include "Gallery.h"

#include <PluginEditor.h>
#include <PluginProcessor.h>
#include <constants/ParameterIds.h>
#include <gui/EditorFactory.h>

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <midi/MidiCCManager.h>

#include <stdexcept>

namespace torvane::snapshot
{
namespace
{
    // Spent twice per picture: before the editor is created and before it is drawn.
    constexpr int settleMilliseconds = 300;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // Never returns, so code after a failed check can rely on the condition, as setParameter does
    // with its pointer.
    [[noreturn]] void fail (const juce::String& message)
    {
        throw std::invalid_argument (message.toStdString());
    }

    // Asks the processor's own parameter collection first, then searches the full host list by ID.
    // Gives null when neither knows the ID.
    juce::RangedAudioParameter* findParameter (PluginProcessor& processor, const juce::String& id)
    {
        if (auto* parameter = processor.parameters.get (id))
            return parameter;

        for (auto* candidate : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::RangedAudioParameter*> (candidate); withId != nullptr && withId->paramID == id)
                return withId;

        return nullptr;
    }

    void setParameter (PluginProcessor& processor, const juce::String& id, const juce::String& text)
    {
        auto* parameter = findParameter (processor, id);
        if (parameter == nullptr)
            fail ("--set names no parameter '" + id + "'");

        const auto& range = parameter->getNormalisableRange();
        const auto value = text.getFloatValue();
        // getFloatValue turns unreadable text into 0, which could lie within the range, so the
        // characters are checked as well: "abc" is refused even where 0 is allowed. Empty text
        // needs its own test because containsOnly accepts it. Both range ends are valid.
        if (! text.trim().containsOnly ("-+.0123456789eE") || text.trim().isEmpty() || value < range.start || value > range.end)
            fail ("--set " + id + " takes a number from " + juce::String (range.start) + " to " + juce::String (range.end)
                  + ", not '" + text + "'");

        // The text is in the parameter's own units, while the host call takes 0 to 1: in a linear
        // range from 0 to 10, "2.5" is sent as 0.25.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** The text as the stored value's type, or as the type it reads as when the key is new. */
    juce::var toSettingValue (const juce::var& current, const juce::String& text)
    {
        // Any other text counts as false, so "yes" switches a stored boolean off.
        if (current.isBool())
            return text == "1" || text.equalsIgnoreCase ("true");
        if (current.isInt() || current.isInt64())
            return text.getIntValue();
        if (current.isDouble())
            return text.getDoubleValue();
        // A void value means that the key is not stored yet, and the type is then read from the
        // text below.
        if (! current.isVoid())
            return text;

        if (text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("false"))
            return text.equalsIgnoreCase ("true");
        // Whole numbers are tested before decimals, since "12" would pass both tests: "12" becomes
        // an int, "1.5" a double. A new key given "1" therefore holds the int 1, not true.
        if (text.containsOnly ("-0123456789") && text.isNotEmpty())
            return text.getIntValue();
        // The digit test keeps words such as "e" as text.
        if (text.containsOnly ("-.0123456789eE") && text.containsAnyOf ("0123456789"))
            return text.getDoubleValue();
        return text;
    }

    // A key already in the user settings is changed there; every other key, known or new, goes to
    // the instance settings.
    void applySetting (PluginProcessor& processor, const juce::String& key, const juce::String& text)
    {
        const juce::Identifier id (key);
        auto& user = processor.userSettings.getTree();
        auto& tree = user.hasProperty (id) ? user : processor.instanceSettings.getTree();
        tree.setProperty (id, toSettingValue (tree[id], text), nullptr);
    }

    /** Opens the shown browser's mode as the user would: the header's save button, the library's
        collection-menu button or the bottom bar's "Prog Change"; load is the mode a fresh browser opens in. */
    void openBrowserMode (PluginEditor& editor, const juce::String& mode)
    {
        auto& content = editor.getContent();
        auto& browser = content.getPatchBrowser();
        // Any other mode, "load" included, leaves the browser as it is.
        if (mode == "save")
            content.getFrame().header.saveClicked ({});
        else if (mode == "directories")
            browser.library.collectionMenuButton.onClick();
        else if (mode == "progchange")
            browser.bottomBar.progChangeButton.onClick();
    }

    // Lists parents before their children, one "name x y width height" line each. The starting
    // component itself is not listed.
    void writeLayout (juce::Component& canvas, juce::Component& component, std::ostream& out)
    {
        for (auto* child : component.getChildren())
        {
            // Skips the whole subtree, as children of a hidden component are not drawn either.
            if (! child->isVisible())
                continue;

            // Positions are relative to the canvas, not the parent: without transforms, a child at
            // 10, 5 in a panel at 100, 50 is listed at 110, 55.
            const auto bounds = canvas.getLocalArea (child, child->getLocalBounds());
            const auto place = " " + juce::String (bounds.getX()) + " " + juce::String (bounds.getY()) + " "
                + juce::String (bounds.getWidth()) + " " + juce::String (bounds.getHeight());
            if (child->getName().isNotEmpty())
                out << (child->getName() + place).toStdString() << '\n';
            // A component with both a name and a layoutName gets two lines; one with neither is
            // still searched for named children.
            if (const auto layoutName = child->getProperties()["layoutName"].toString(); layoutName.isNotEmpty())
                out << ("layout:" + layoutName + place).toStdString() << '\n';

            writeLayout (canvas, *child, out);
        }
    }
} // namespace

juce::Image paintEditor (const EditorOptions& options, std::ostream* layout)
{
    torvane::installEditor();
    PluginProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    auto& user = processor.userSettings.getTree();
    // Options left unset keep the value the processor started with.
    if (options.extended.has_value())
        user.setProperty (torvane::UserSettings::ExtendedMode, *options.extended, nullptr);
    if (options.scale.has_value())
        user.setProperty (torvane::UserSettings::ScaleFactor, *options.scale, nullptr);
    if (options.browser)
        processor.instanceSettings.getTree().setProperty (kelvra::vorn::PatchBrowserStateNodes::BrowserVisible, true, nullptr);
    if (options.browserFont.has_value())
        user.setProperty (kelvra::vorn::PatchBrowserStateNodes::VORNFontSize, *options.browserFont, nullptr);
    if (options.layerB)
        setParameter (processor, torvane::parameter::ids::global::SelectedLayer, "2");

    // Free settings follow the dedicated options, so they win when both name the same key;
    // likewise a parameter given by ID overrides the layer chosen above.
    for (const auto& key : options.settings.getAllKeys())
        applySetting (processor, key, options.settings[key]);
    for (const auto& id : options.parameters.getAllKeys())
        setParameter (processor, id, options.parameters[id]);
    // Layer and parameter listeners are asynchronous: let them land before the editor reads them.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (settleMilliseconds);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* instrumentEditor = dynamic_cast<PluginEditor*> (editor.get());
    if (instrumentEditor == nullptr)
        throw std::runtime_error ("the processor made no instrument editor");

    if (options.learn && processor.midiCCManager != nullptr)
        processor.midiCCManager->setLearnMode (true);
    if (options.layerBrowser)
    {
        // As a click on the edited layer's name display opens it.
        auto& layers = instrumentEditor->getContent().getMainPanel().layers;
        auto& display = options.layerB ? layers.layerDisplayB : layers.layerDisplayA;
        // triggerClick only posts the click; the message loop below carries it out.
        display.displayButton.triggerClick();
    }
    if (options.browserMode.isNotEmpty())
        openBrowserMode (*instrumentEditor, options.browserMode);
    if (options.alert.isNotEmpty())
        openSampleAlert (instrumentEditor->getContent().getAlertManager(), options.alert);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (settleMilliseconds);

    // Measured after the loop has run, so the listing matches the picture. Coordinates are
    // relative to the editor's content component.
    if (layout != nullptr)
        writeLayout (instrumentEditor->getContent(), instrumentEditor->getContent(), *layout);

    // At scale 1 the image has one pixel per unit of the editor's size.
    auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    if (options.learn && processor.midiCCManager != nullptr)
        processor.midiCCManager->setLearnMode (false);
    // The editor refers to the processor and must go first. The image holds its own pixels and
    // outlives both.
    editor.reset();
    return image;
}
} // namespace torvane::snapshot
