/*
 * Shows a control's value in a bubble beside it and takes typed values back. Mouse events from the
 * root's children and changed parameter IDs both lead to showTipForClient, which places the
 * bubble, fills it and makes that control the current client. Text typed into the bubble goes to
 * the current client's sendUpdate. IDs arriving off the message thread wait in a ring until drain
 * passes them to update again, this time on the message thread. The flags for a held mouse, a
 * settling tip and a loading patch decide which updates may touch the bubble.
 */
#include <KV_Shared_Lib/gui/KV_ComponentHelpers.h>
#include <KV_Shared_Lib/gui/KV_TooltipHandler.h>

#include <algorithm>
#include <cmath>

namespace kelvra::gui
{
namespace
{
    constexpr int tipOffset = 40;
    constexpr int maximumParameterTextLength = 6;
    constexpr float tipWidthScale = 1.2f;
    // The font is half the tip's height: the default height of 46 gives 23.
    constexpr float tipFontScale = 0.5f;
    constexpr float tipCornerSize = 2.0f;
    constexpr float editorHighlightAlpha = 0.3f;
    constexpr int millisecondsPerSecond = 1000;

    // Unit letters fall away; d/D (dotted) and t/T (triplet) stay for tempo divisions such as "1/8D".
    const char* const unitLetters = "abcefghijklmnopqrsuvwxyzABCEFGHIJKLMNOPQRSUVWXYZ";
    // Left out only for the number check: "1/8D" is tested as "18", but the client receives
    // "1/8D".
    const char* const divisionCharacters = "/dDtT";

    /** True when the whole text reads as one number. */
    bool isOneNumber (const juce::String& text)
    {
        // Empty text must fail here: with nothing to read, the pointer would already stand at the
        // end and pass as a number.
        if (text.isEmpty())
            return false;

        auto position = text.getCharPointer();
        // Moves the pointer past the number it reads, so anything left over, as in "12-3", makes
        // the text invalid.
        juce::CharacterFunctions::readDoubleValue (position);
        return position.isEmpty();
    }

    const juce::Identifier parameterType { "PARAM" };
    const juce::Identifier parameterIDProperty { "id" };

    // Without a state nothing is visited, so the callbacks may use parameterState unchecked.
    template <typename Function>
    void forEachParameterID (juce::AudioProcessorValueTreeState* state, Function&& function)
    {
        if (state == nullptr)
            return;

        for (const auto& child : state->state)
            if (child.hasType (parameterType))
                function (child[parameterIDProperty].toString());
    }
} // namespace

//==============================================================================
TooltipClient::TooltipClient (juce::Component* component) : tipComponent (component)
{
}

TooltipClient::~TooltipClient()
{
    // The handler removes itself from this list during the call, which ListenerList allows.
    tipListeners.call ([this] (Listener& l) { l.clientBeingDeleted (this); });
}

juce::Point<int> TooltipClient::getTipPosition()
{
    if (tipComponent == nullptr)
        return {};

    // A control of 60 by 60 puts the tip at (70, 70).
    return { tipComponent->getWidth() / 2 + tipOffset, tipComponent->getHeight() / 2 + tipOffset };
}

juce::String TooltipClient::getTipContents()
{
    // A parameter takes precedence over a tree property. The length limit is passed for the value
    // text alone; the label is added after it.
    if (tipParameter != nullptr)
        return tipParameter->getText (tipParameter->getValue(), maximumParameterTextLength) + tipParameter->getLabel();

    if (tipProperty.isValid())
    {
        const auto& value = tipTree[tipProperty];
        return tipFormatter ? tipFormatter (static_cast<float> (static_cast<double> (value))) : value.toString();
    }

    return {};
}

void TooltipClient::sendUpdate (juce::String text)
{
    if (tipParameter != nullptr)
    {
        // The text becomes a normalised value from 0 to 1. setValue alone tells no listeners, so
        // the message has to follow it.
        const auto value = tipParameter->getValueForText (text);
        tipParameter->setValue (value);
        tipParameter->sendValueChangedMessageToListeners (value);
    }
    else if (tipProperty.isValid())
    {
        // Without an undo manager the typed value is not recorded as an undoable step.
        tipTree.setProperty (tipProperty, static_cast<double> (static_cast<float> (text.getDoubleValue())), nullptr);
    }
}

juce::String TooltipClient::getTipTableKey() const
{
    return tipParameter != nullptr ? tipParameter->getParameterID() : tipKey;
}

//==============================================================================
TooltipHandler::Tip::Tip()
{
    label.setJustificationType (juce::Justification::centred);
    // One click opens the editor, and losing the focus keeps the typed text instead of discarding
    // it.
    label.setEditable (true, false, false);
    addAndMakeVisible (label);
}

TooltipHandler::Tip::~Tip() = default;

juce::TextEditor* TooltipHandler::Tip::ValueLabel::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    const auto text = findColour (juce::Label::textColourId);
    for (const int id : { int (juce::TextEditor::textColourId), int (juce::TextEditor::highlightedTextColourId),
                          int (juce::CaretComponent::caretColourId) })
        editor->setColour (id, text);
    // Selected text keeps the normal text colour, so the highlight is a faint tint of it that
    // leaves the text readable.
    editor->setColour (juce::TextEditor::highlightColourId, text.withAlpha (editorHighlightAlpha));
    // Transparent, so the bubble's own background shows through while typing.
    for (const int id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                          juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
        editor->setColour (id, juce::Colours::transparentBlack);

    // The same font and place as the value shown: centred in the label's border, which keeps it off the rim.
    editor->setIndents (0, 0);
    editor->setBorder ({});
    editor->setJustification (getJustificationType());
    editor->applyFontToAllText (getFont());
    return editor;
}

void TooltipHandler::Tip::ValueLabel::resized()
{
    // Does not call the base version, which would stretch the editor over the label's border as
    // well.
    if (auto* editor = getCurrentTextEditor())
        editor->setBounds (getBorderSize().subtractedFrom (getLocalBounds()));
}

void TooltipHandler::Tip::lookAndFeelChanged()
{
    // createEditorComponent reads this colour back from the label, so the typed text matches the
    // value shown.
    label.setColour (juce::Label::textColourId, getLookAndFeel().findColour (juce::TooltipWindow::textColourId));
}

void TooltipHandler::Tip::paint (juce::Graphics& g)
{
    // A look and feel without the interface draws no background; the label still shows.
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        methods->drawTooltipBackground (g, getLocalBounds().toFloat(), tipCornerSize);
}

void TooltipHandler::Tip::resized()
{
    label.setBounds (getLocalBounds());
}

void TooltipHandler::Tip::componentMovedOrResized (juce::Component&, bool, bool)
{
    setFontHeight (juce::roundToInt (static_cast<float> (getTipHeight()) * tipFontScale));
}

void TooltipHandler::Tip::setFontHeight (int height)
{
    label.setFont (label.getFont().withHeight (static_cast<float> (height)));
}

int TooltipHandler::Tip::getTipHeight()
{
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        return methods->getTipHeight();

    return defaultTipHeight;
}

//==============================================================================
TooltipHandler::TooltipHandler (juce::Component* rootComponent, juce::AudioProcessorValueTreeState* state)
    : root (rootComponent),
      parameterState (state),
      ringIDs (std::make_unique<juce::String[]> (static_cast<size_t> (ringCapacity)))
{
    jassert (root != nullptr);

    forEachParameterID (parameterState, [this] (const juce::String& id) { parameterState->addParameterListener (id, this); });

    root->addChildComponent (tip);
    // Listening to nested children too brings in the presses on every control below the root,
    // without the controls having to forward them.
    root->addMouseListener (this, true);
    root->addComponentListener (&tip);

    tip.getLabel().onTextChange = [this] { onTextEntered(); };
    settleTimer.callback = [this] { return settle(); };
    drainRegistration.setActive (true);

    // Far larger than the tip itself, so the constrainer keeps all of it inside the root.
    constexpr int wholeTip = 0xffffff;
    constrainer.setMinimumOnscreenAmounts (wholeTip, wholeTip, wholeTip, wholeTip);
}

TooltipHandler::~TooltipHandler()
{
    root->removeComponentListener (&tip);
    // The root outlives this handler only when it does not own it; it must not call a dead listener.
    root->removeMouseListener (this);
    tip.setLookAndFeel (nullptr);
    drainRegistration.setActive (false);
    settleTimer.stopTimer();
    stopTimer();
    removeListeners();

    // A client that outlives the handler would otherwise call it from its own destructor.
    for (auto& [key, clients] : clientTable)
        for (auto* client : clients)
            client->removeTipListener (this);
}

void TooltipHandler::registerAllClients()
{
    // Call this once the controls exist and are bound, because each is filed under the key it has
    // now. Clients with the same key share one entry; a second call would file them again.
    ComponentHelpers::callOnAllChildren<TooltipClient> (root,
                                                        [this] (TooltipClient* client)
                                                        {
                                                            if (! client->hasTipSource())
                                                                return;

                                                            client->addTipListener (this);
                                                            clientTable[client->getTipTableKey()].push_back (client);
                                                        });
}

void TooltipHandler::removeListeners()
{
    forEachParameterID (parameterState, [this] (const juce::String& id) { parameterState->removeParameterListener (id, this); });
}

void TooltipHandler::deregisterClient (TooltipClient* client)
{
    client->removeTipListener (this);

    // Every entry, not only the client's present key: a control re-bound to another parameter since it
    // registered must not stay behind as a dangling pointer.
    for (auto& [key, clients] : clientTable)
        clients.erase (std::remove (clients.begin(), clients.end(), client), clients.end());

    auto* expected = client;
    // Clears the current client only if it is this one; a tip showing another client keeps its
    // target.
    currentClient.compare_exchange_strong (expected, nullptr);
}

void TooltipHandler::clientBeingDeleted (TooltipClient* client)
{
    deregisterClient (client);
}

TooltipClient* TooltipHandler::findClient (juce::Component* component) const
{
    // A control without a parameter or valid tree counts as no client, so pressing it hides the
    // tip like a press on the background.
    auto* client = dynamic_cast<TooltipClient*> (component);
    return client != nullptr && client->hasTipSource() ? client : nullptr;
}

bool TooltipHandler::isOnTip (juce::Component* component) const
{
    // Covers the label and its open editor, so that a click to type a value does not hide the tip.
    return component == &tip || tip.isParentOf (component);
}

//==============================================================================
void TooltipHandler::mouseDown (const juce::MouseEvent& event)
{
    if (event.getNumberOfClicks() > 1)
        return;

    mouseDoubleClick (event);
}

void TooltipHandler::mouseDoubleClick (const juce::MouseEvent& event)
{
    // The listener sits on the root, so the control that was hit is the event's original
    // component.
    if (auto* client = findClient (event.originalComponent))
    {
        // Set before showing: while it stands, showTipForClient starts no settle timer and update
        // ignores parameter changes.
        mouseIsDown = true;
        showTipForClient (client);
    }
    else if (! isOnTip (event.originalComponent))
    {
        hideTip();
    }
}

void TooltipHandler::mouseDrag (const juce::MouseEvent& event)
{
    // Drags refresh the text themselves, since update passes nothing on while the mouse is down.
    if (auto* client = findClient (event.originalComponent))
        showTipForClient (client);
}

void TooltipHandler::mouseUp (const juce::MouseEvent& event)
{
    if (auto* client = findClient (event.originalComponent))
    {
        // Shown with the flag still set, so no settle period begins; the hide timer starts
        // directly below.
        showTipForClient (client);
        mouseIsDown = false;
        startHideTimer();
    }
}

//==============================================================================
void TooltipHandler::showTipForClient (TooltipClient* client)
{
    tip.setVisible (true);
    // Raised without taking the keyboard focus from the control in use.
    tip.toFront (false);

    const auto text = client->getTipContents();

    if (text.isEmpty())
        return;

    const auto position = root->getLocalPoint (client->tipComponent, client->getTipPosition());
    const auto textWidth = std::ceil (tip.getLabel().getFont().getStringWidthFloat (text));
    // A text 50 pixels wide gives a tip of 60; one of 30 would give 36 and is raised to the
    // minimum of 45.
    const auto width = juce::jmax (minimumTipWidth, juce::roundToInt (textWidth * tipWidthScale));
    constrainer.setBoundsForComponent (&tip, { position.x, position.y, width, tip.getTipHeight() }, false, false, false, false);

    // Silent, because a notification would run onTextEntered as if the user had typed the value.
    tip.getLabel().setText (text, juce::dontSendNotification);
    currentClient = client;

    // A tip shown without the mouse holds its place for 200 ms: until settle runs, update skips
    // the other clients, so parameters changing together do not make the tip jump between
    // controls. The hide timer starts after that.
    if (! mouseIsDown)
    {
        settleTimer.startTimer (settleMilliseconds);
        settling = true;
    }
}

void TooltipHandler::hideTip()
{
    tip.setVisible (false);
    stopTimer();
}

void TooltipHandler::startHideTimer()
{
    // A timeout of zero or less still gives a valid interval of 1 ms.
    if (tip.isVisible())
        startTimer (juce::jmax (1, hideTimeoutMilliseconds));
}

bool TooltipHandler::settle()
{
    startHideTimer();
    settling = false;
    return true;
}

void TooltipHandler::timerCallback()
{
    // The timer keeps running during an edit, so the tip goes at the first tick after the editor
    // has closed.
    if (! tip.getLabel().isBeingEdited())
        hideTip();
}

void TooltipHandler::onTextEntered()
{
    auto* client = currentClient.load();

    if (client == nullptr)
        return;

    // "12.5 ms" becomes "12.5", while "1/8D" stays whole.
    const auto text = tip.getLabel().getText().removeCharacters (unitLetters).trim();

    if (! isOneNumber (text.removeCharacters (divisionCharacters)))
        return;

    client->sendUpdate (text);
    // Replaces the typed text with the value as the client now reports it, unit included.
    showTipForClient (client);
    startHideTimer();
}

int TooltipHandler::hideTimeoutForSetting (const juce::var& timeoutLength)
{
    // Index 0 gives 1000 ms and index 4 gives 5000 ms.
    return static_cast<int> (timeoutLength) * millisecondsPerSecond + millisecondsPerSecond;
}

//==============================================================================
void TooltipHandler::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
}

void TooltipHandler::parameterChanged (const juce::String& parameterID, float)
{
    update (parameterID);
}

void TooltipHandler::update (juce::String parameterID)
{
    // Changes arriving now are dropped, not queued, and are not replayed later.
    if (patchLoading || mouseIsDown)
        return;

    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Real-time side: no lock, no allocation. The slot was emptied by the drain, so assigning shares the
        // ID's text and frees nothing.
        int start1, size1, start2, size2;
        ring.prepareToWrite (1, start1, size1, start2, size2);

        if (size1 + size2 == 0)
            return; // full: the queued IDs stay, this one is dropped

        ringIDs[size1 > 0 ? start1 : start2] = parameterID;
        // Must follow the assignment: from here on the drain may read the slot.
        ring.finishedWrite (1);
        return;
    }

    // find rather than the index operator, so an ID without clients adds no entry.
    const auto entry = clientTable.find (parameterID);

    if (entry == clientTable.end())
        return;

    // A copy, so that a change to the table while a tip is being shown cannot invalidate the loop.
    const auto clients = entry->second;

    for (auto* client : clients)
    {
        if (settling && client != currentClient.load())
            continue;

        // Controls that are not on screen bring up no tip. If several clients of one parameter are
        // showing, the last one keeps the tip.
        if (client->tipComponent != nullptr && client->tipComponent->isShowing())
            showTipForClient (client);
    }
}

bool TooltipHandler::drain()
{
    // Counted once: IDs queued during the loop wait for the next tick, which bounds the work done
    // in this one.
    const auto ready = ring.getNumReady();

    for (int i = 0; i < ready; ++i)
    {
        int start1, size1, start2, size2;
        ring.prepareToRead (1, start1, size1, start2, size2);
        // Moving the ID out leaves the slot empty, so the writer's next assignment there has no
        // old text to free. The slot is handed back only afterwards.
        auto parameterID = std::move (ringIDs[size1 > 0 ? start1 : start2]);
        ring.finishedRead (1);
        update (parameterID);
    }

    return false;
}

void TooltipHandler::prePatchChange (kelvra::vorn::PatchManager*)
{
    // Holds back every update until patchChanged, so a loading patch does not flash tips for the
    // parameters it sets.
    patchLoading = true;
}

void TooltipHandler::patchChanged (kelvra::vorn::PatchManager*)
{
    patchLoading = false;
}
} // namespace kelvra::gui
