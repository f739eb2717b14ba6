#include "Button.h"

#include <gui/utils/Assets.h>
#include <midi/MidiCCManager.h>
#include <parameters/Parameters.h>

#include <map>

namespace torvane::components
{
namespace
{
    constexpr const char* buttonImages[Button::numTypes] = {
        "buttons/layer-display.png",
        "buttons/copy-a-to-b.png",
        "buttons/copy-b-to-a.png",
        "buttons/copy.png",
        "buttons/paste.png",
        "buttons/clear.png",
        "buttons/menu.png",
        "buttons/arrow-up.png",
        "buttons/arrow-down.png",
        "buttons/arrow-left.png",
        "buttons/arrow-right.png",
        "buttons/both.png",
        "",
    };

    /** Which button holds the special handler of an ID in a mapping. The mapping outlives every editor,
        whose buttons come and go; a button removes the handler only while it is still its own, so a
        button of a reopened editor keeps the one it took over. Message thread only. */
    using HandlerKey = std::pair<const kelvra::MidiCCManager*, juce::String>;
    std::map<HandlerKey, const Button*>& handlerOwners()
    {
        static std::map<HandlerKey, const Button*> owners;
        return owners;
    }
} // namespace

juce::String Button::getImagePath (int type)
{
    return juce::isPositiveAndBelow (type, numTypes) ? juce::String (buttonImages[type]) : juce::String();
}

Button::Button (const juce::String& id, int type, Parameters* parametersToUse)
    : juce::Button (id),
      MidiMappableGuiBase (static_cast<juce::Component&> (*this)),
      LayeredParameter (id, parametersToUse),
      filmStrip (*this, utils::assets::getImage (getImagePath (type)), numFrames, false)
{
    // A click must not take the keys from the editor, which reads the held Alt key and plays notes.
    setWantsKeyboardFocus (false);
    setSize (filmStrip.getFrameWidth(), filmStrip.getFrameHeight());
    updateAttachment();
}

Button::~Button()
{
    releaseSpecialHandler();
    buttonAttachment.reset();
}

void Button::updateAttachment()
{
    if (parameters == nullptr || paramId.isEmpty())
        return;

    auto* parameter = parameters->get (paramId, 0);
    if (parameter == nullptr)
        return;

    // The toggle state mirrors the parameter without a click notification: restoring the parameter
    // (a patch load, an undo) must not run the click action.
    buttonAttachment.reset();
    boundParameter = parameter;
    buttonAttachment = std::make_unique<juce::ParameterAttachment> (
        *parameter, [this] (float value) { setToggleState (value >= 0.5f, juce::dontSendNotification); },
        parameters->mainState != nullptr ? parameters->mainState->undoManager : nullptr);
    buttonAttachment->sendInitialUpdate();

    helpers::followEditedLayer (*this, *this, *parameters, paramId, isLearnableParameterId (paramId));

    auto* manager = parameters->midiCCManager.get();
    releaseSpecialHandler();
    if (manager != nullptr && parameters->internalState != nullptr
        && parameters->internalState->getParameter (paramId) != nullptr)
        takeSpecialHandler (*manager);
}

void Button::takeSpecialHandler (kelvra::MidiCCManager& manager)
{
    // Replaces whatever handler the ID has: a button of a closed editor may have left one.
    manager.removeSpecialHandler (paramId);

    const juce::Component::SafePointer<Button> button (this);
    manager.registerSpecialHandler (paramId,
                                    [button] (float)
                                    {
                                        if (button != nullptr)
                                            button->triggerClick();
                                    });

    handlerManager = &manager;
    handlerId = paramId;
    handlerOwners()[{ handlerManager, handlerId }] = this;
}

void Button::releaseSpecialHandler()
{
    if (handlerManager == nullptr)
        return;

    auto& owners = handlerOwners();
    if (const auto found = owners.find ({ handlerManager, handlerId }); found != owners.end() && found->second == this)
    {
        handlerManager->removeSpecialHandler (handlerId);
        owners.erase (found);
    }

    handlerManager = nullptr;
    handlerId.clear();
}

void Button::clicked()
{
    // A click does not flip the toggle state, so an on/off parameter receives nothing here; the click
    // action does the button's work.
    if (buttonAttachment != nullptr)
        buttonAttachment->setValueAsCompleteGesture (getToggleState() ? 1.0f : 0.0f);
}

void Button::setShowsToggleState (bool shouldShow)
{
    if (showsToggleState == shouldShow)
        return;

    showsToggleState = shouldShow;
    repaint();
}

void Button::paintButton (juce::Graphics& g, bool, bool)
{
    filmStrip.useOwnValue = showsToggleState;
    filmStrip.ownValue = getToggleState() ? 1.0f : 0.0f;
    filmStrip.paint (g);
}

void Button::paintOverChildren (juce::Graphics& g)
{
    if (isLearning())
        drawMidiCCNumber (g, getLocalBounds().toFloat(), static_cast<float> (getHeight()));
}
} // namespace torvane::components
