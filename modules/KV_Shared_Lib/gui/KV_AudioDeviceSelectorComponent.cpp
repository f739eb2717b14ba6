/*
 * Shows and edits the setup of a juce::AudioDeviceManager: device type, devices, channels, sample
 * rate, buffer size and MIDI ports. The manager holds the real state, and the controls are
 * refilled from it by updateAllControls, on its change messages and, in the selector, once a
 * second as well. User input goes the other way: a handler copies the manager's setup, changes one
 * part and hands it back. The selector owns one settings panel per chosen device type and replaces
 * it when the type changes. Layout runs downwards through a tall column whose used part becomes
 * the component's height, and the panel needs the selector as its parent for this.
 */
#include "KV_AudioDeviceSelectorComponent.h"

#include <cmath>

namespace kelvra::gui
{
namespace
{
    constexpr int maxListRowHeight = 22;
    // Deliberately taller than the controls need: rows are cut off the top of such a column, and
    // the y that remains at the end is the height used.
    constexpr int layoutHeight = 3000;
    constexpr int firstRowY = 15;
    constexpr int selectorTimerMilliseconds = 1000;
    constexpr int meterTimerMilliseconds = 50;
    // Smaller sizes that a device offers are left out of the buffer size box.
    constexpr int smallestBufferSize = 64;
    constexpr double fallbackSampleRate = 48000.0;
    constexpr int numMidiChannels = 16;
    // The stereo pair conversion covers 2 x 128 = 256 channels; bits above that are neither read
    // nor written.
    constexpr int maxChannelPairs = 128;
    constexpr float columnStart = 0.5f;
    constexpr float columnWidth = 0.45f;

    juce::Rectangle<int> layoutColumn (const juce::Component& component, int top)
    {
        // The controls start at half the width and the left half stays free for their labels. A
        // component 600 wide gives a column at x = 300 that is 270 wide.
        return { component.proportionOfWidth (columnStart), top, component.proportionOfWidth (columnWidth), layoutHeight };
    }

    /** Turns an entry on or off within the limits: turning one on at the maximum first frees the lowest
        entry when the new one lies above it, else the highest. */
    void flipWithLimits (juce::BigInteger& entries, int index, int minimum, int maximum)
    {
        // Turning an entry off is refused silently once only `minimum` entries are on. For turning
        // on with a maximum of 2: with 0 and 1 on, adding 3 clears 0 and leaves {1, 3}; with 2 and
        // 3 on, adding 0 clears 3 and leaves {0, 2}.
        const auto numOn = entries.countNumberOfSetBits();
        if (entries[index])
        {
            if (numOn > minimum)
                entries.setBit (index, false);
            return;
        }

        // Without the second test an empty set would be searched for a bit to clear when the
        // maximum is 0.
        if (numOn >= maximum && numOn > 0)
        {
            const auto lowest = entries.findNextSetBit (0);
            entries.setBit (index > lowest ? lowest : entries.getHighestBit(), false);
        }
        entries.setBit (index, true);
    }

    void paintTickRow (juce::ListBox& list, juce::Graphics& g, juce::StringRef text, int width, int height, bool on)
    {
        // A row 22 high gets a box of 16.5 at x = 5.5, so it ends at x = 22. That is why the lists
        // treat a click with x below the row height as a click on the tick box. The text starts 5
        // further right, at 27.
        const auto tickSize = 0.75f * static_cast<float> (height);
        list.getLookAndFeel().drawTickBox (g, list, static_cast<float> (height) - tickSize,
                                           (static_cast<float> (height) - tickSize) * 0.5f, tickSize, tickSize, on, true, true,
                                           false);
        drawTextLayout (g, list, text, { height + 5, 0, width - height - 5, height }, on);
    }

    void paintNoItemsText (juce::ListBox& list, juce::Graphics& g, const juce::String& message)
    {
        // The message is centred in the upper half of the list, with a font half a row high.
        g.setColour (juce::Colours::grey);
        g.setFont (0.5f * static_cast<float> (list.getRowHeight()));
        g.drawText (message, 0, 0, list.getWidth(), list.getHeight() / 2, juce::Justification::centred, true);
    }

    AudioDeviceSelectorComponent::MidiInputLister& midiInputLister()
    {
        // One function shared by all selectors in the process. It is created on first use, so no
        // order of static initialisation matters, and returned by reference so that
        // setMidiInputLister can replace it.
        static AudioDeviceSelectorComponent::MidiInputLister lister;
        return lister;
    }
} // namespace

juce::String getNoDeviceString()
{
    // The entry shown for "no device" in the device boxes and the MIDI output box; there it
    // carries the id -1, never a device's id.
    return "<< " + TRANS ("none") + " >>";
}

void drawTextLayout (juce::Graphics& g, juce::Component& owner, juce::StringRef text, const juce::Rectangle<int>& bounds,
                     bool enabled)
{
    // An inactive row keeps its colour at 60 % of the opacity. The font is 60 % of the row height,
    // so a row of 22 gets 13.2, and long names stay on one line because wrapping is off.
    const auto colour = owner.findColour (juce::ListBox::textColourId).withMultipliedAlpha (enabled ? 1.0f : 0.6f);

    juce::AttributedString string;
    string.setJustification (juce::Justification::centredLeft);
    string.setWordWrap (juce::AttributedString::none);
    string.append (text, juce::Font (static_cast<float> (bounds.getHeight()) * 0.6f), colour);

    juce::TextLayout layout;
    layout.createLayout (string, static_cast<float> (bounds.getWidth()), static_cast<float> (bounds.getHeight()));
    layout.draw (g, bounds.toFloat());
}

//======================================================================================================
SimpleDeviceManagerInputLevelMeter::SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& managerToUse)
    : manager (managerToUse),
      inputLevelGetter (managerToUse.getInputLevelGetter())
{
    // 50 ms means about 20 level checks a second; a repaint happens only when the level has moved
    // far enough.
    startTimer (meterTimerMilliseconds);
}

void SimpleDeviceManagerInputLevelMeter::timerCallback()
{
    if (! isShowing())
    {
        // Forgetting the level while hidden means that the first audible level after the meter
        // shows again counts as a change and is drawn.
        level = 0.0f;
        return;
    }

    const auto newLevel = static_cast<float> (inputLevelGetter->getCurrentLevel());
    // Changes of up to 0.005 are ignored, which spares repaints during silence and steady signals.
    if (std::abs (level - newLevel) > 0.005f)
    {
        level = newLevel;
        repaint();
    }
}

void SimpleDeviceManagerInputLevelMeter::paint (juce::Graphics& g)
{
    // This is the cube root of the level, which makes quiet input visible: 0.001 is drawn as 0.1
    // and 0.125 as 0.5. For silence the logarithm is minus infinity and the exponential turns that
    // back into 0.
    getLookAndFeel().drawLevelMeter (g, getWidth(), getHeight(), static_cast<float> (std::exp (std::log (level) / 3.0)));
}

//======================================================================================================
AudioDeviceSettingsPanel::ChannelSelectorListBox::ChannelSelectorListBox (const AudioDeviceSetupDetails& setupDetails,
                                                                          BoxType boxType, const juce::String& noItemsText)
    : juce::ListBox ({}, nullptr),
      setup (setupDetails),
      type (boxType),
      noItemsMessage (noItemsText)
{
    // The names are loaded before the list becomes its own model, so the first query for the row
    // count already has its answer. The base class gets a null model because this object is not
    // yet complete at that point.
    refresh();
    setModel (this);
    setOutlineThickness (1);
}

juce::String AudioDeviceSettingsPanel::ChannelSelectorListBox::getNameForChannelPair (const juce::String& first,
                                                                                      const juce::String& second)
{
    // Finds the longest beginning that both names share, ignoring case, so that the second name
    // can be shortened. "Input 1" and "Input 2" share "Input " and become "Input 1 + 2"; "Left"
    // and "Right" share nothing and become "Left + Right".
    juce::String common;
    for (int length = 0; length < first.length(); ++length)
        if (first.substring (0, length).equalsIgnoreCase (second.substring (0, length)))
            common = first.substring (0, length);

    while (common.isNotEmpty() && ! juce::CharacterFunctions::isWhitespace (common.getLastCharacter()))
        common = common.dropLastCharacters (1);

    return first.trim() + " + " + second.substring (common.length()).trim();
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::refresh()
{
    // Without an open device the list stays empty, and paintOverChildren then shows the no-items
    // text.
    items.clear();

    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        const auto names = type == audioInputType ? device->getInputChannelNames() : device->getOutputChannelNames();
        if (setup.useStereoPairs)
        {
            // With an odd number of channels the last one gets a row of its own: five channels
            // make three rows.
            for (int i = 0; i < names.size(); i += 2)
                items.add (i + 1 < names.size() ? getNameForChannelPair (names[i], names[i + 1]) : names[i].trim());
        }
        else
        {
            items = names;
        }
    }

    updateContent();
    repaint();
}

bool AudioDeviceSettingsPanel::ChannelSelectorListBox::isRowActive (int row) const
{
    // Read from the manager on each call, so the ticks cannot drift from the real setup. In stereo
    // mode row 2 stands for channels 4 and 5, and one of them being on is enough for a tick.
    const auto config = setup.manager->getAudioDeviceSetup();
    const auto& channels = type == audioInputType ? config.inputChannels : config.outputChannels;
    if (setup.useStereoPairs)
        return channels[row * 2] || channels[row * 2 + 1];
    return channels[row];
}

// The list's opaque viewport covers its own paint, so the no-items text goes over the children.
void AudioDeviceSettingsPanel::ChannelSelectorListBox::paintOverChildren (juce::Graphics& g)
{
    juce::ListBox::paintOverChildren (g);
    if (items.isEmpty())
        paintNoItemsText (*this, g, noItemsMessage);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    // A ListBox may ask for rows beyond the last item to fill its visible area.
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    g.fillAll (findColour (juce::ListBox::backgroundColourId));
    paintTickRow (*this, g, items[row], width, height, isRowActive (row));
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // A click beside the tick box only selects the row; double-click and Return toggle it wherever
    // the pointer is.
    selectRow (row);
    if (e.x < getRowHeight())
        flipEnablement (row);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    flipEnablement (row);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::returnKeyPressed (int row)
{
    flipEnablement (row);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::flipEnablement (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    // A copy is changed and then applied as a whole, so the manager never sees a half-edited
    // channel set.
    auto config = setup.manager->getAudioDeviceSetup();
    auto& channels = type == audioInputType ? config.inputChannels : config.outputChannels;
    const auto minimum = type == audioInputType ? setup.minNumInputChannels : setup.minNumOutputChannels;
    const auto maximum = type == audioInputType ? setup.maxNumInputChannels : setup.maxNumOutputChannels;

    if (setup.useStereoPairs)
    {
        // The channels are folded into one bit per pair so that the same limit rule can work on
        // rows. The limits are halved, rounding down: a maximum of 2 channels allows one pair, so
        // ticking row 1 while row 0 is on moves the choice from channels 0 and 1 to channels 2 and
        // 3.
        juce::BigInteger pairs;
        for (int pair = 0; pair < maxChannelPairs; ++pair)
            if (channels[pair * 2] || channels[pair * 2 + 1])
                pairs.setBit (pair);

        flipWithLimits (pairs, row, minimum / 2, maximum / 2);

        // Both bits of every pair are written back, so a pair that had just one channel on comes
        // out with both on, or both off if it was cleared.
        for (int pair = 0; pair < maxChannelPairs; ++pair)
        {
            channels.setBit (pair * 2, pairs[pair]);
            channels.setBit (pair * 2 + 1, pairs[pair]);
        }
    }
    else
    {
        flipWithLimits (channels, row, minimum, maximum);
    }

    // While the default flag is set, the manager picks the channels itself and would override the
    // choice made here.
    if (type == audioInputType)
        config.useDefaultInputChannels = false;
    else
        config.useDefaultOutputChannels = false;

    // `true` marks this as the user's own choice, which the manager remembers in its saved state.
    setup.manager->setAudioDeviceSetup (config, true);
}

//======================================================================================================
AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& deviceType,
                                                    const AudioDeviceSetupDetails& setupDetails,
                                                    bool hideAdvancedOptionsWithButton)
    : type (deviceType),
      setup (setupDetails)
{
    if (hideAdvancedOptionsWithButton)
    {
        showAdvancedSettingsButton = std::make_unique<juce::TextButton> (TRANS ("Show advanced settings..."));
        addAndMakeVisible (*showAdvancedSettingsButton);
        showAdvancedSettingsButton->setClickingTogglesState (true);
        showAdvancedSettingsButton->onClick = [this]
        {
            showAdvancedSettingsButton->setButtonText ((showAdvancedSettingsButton->getToggleState() ? "Hide " : "Show ")
                                                       + juce::String ("advanced settings..."));
            // The new layout pass shows or hides the sample rate and buffer size boxes and changes
            // the panel's height to match.
            resized();
        };
    }

    // A device type has to be scanned before it can be asked for device names, which
    // addNamesToDeviceBox does. The other controls are not built here: the selector calls
    // updateAllControls once the panel is its child.
    type.scanForDevices();
    setup.manager->addChangeListener (this);
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    setup.manager->removeChangeListener (this);
}

void AudioDeviceSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}

void AudioDeviceSettingsPanel::resized()
{
    // The item height comes from the selector, so a panel outside one is not laid out at all.
    auto* selector = findParentComponentOfClass<AudioDeviceSelectorComponent>();
    if (selector == nullptr)
        return;

    const auto h = selector->getItemHeight();
    const auto space = h / 4;
    auto r = layoutColumn (*this, 0);

    if (outputDeviceDropDown != nullptr)
    {
        auto row = r.removeFromTop (h);
        if (testButton != nullptr)
        {
            testButton->changeWidthToFitText (h);
            // The button is as wide as its text but never wider than the column, and the device
            // box takes what is left of the row.
            testButton->setBounds (row.removeFromRight (juce::jmin (testButton->getWidth(), r.getWidth())));
            row.removeFromRight (space);
        }
        outputDeviceDropDown->setBounds (row);
        r.removeFromTop (space);
    }

    if (inputDeviceDropDown != nullptr)
    {
        auto row = r.removeFromTop (h);
        // Matching the test button's width lines up the right ends of the output and input boxes.
        // Without that button the meter takes a sixth of the row.
        inputLevelMeter->setBounds (row.removeFromRight (testButton != nullptr ? testButton->getWidth() : row.getWidth() / 6));
        row.removeFromRight (space);
        inputDeviceDropDown->setBounds (row);
        r.removeFromTop (space);
    }

    const auto placeChannelList = [&] (ChannelSelectorListBox* list, juce::Label* label)
    {
        if (list == nullptr)
            return;
        // A list shows at least two rows and otherwise as many as it has, up to what fits into 100
        // pixels. With rows of 22 that is 100 / 22 = 4: one channel gives two rows, three give
        // three, and eight give four, which makes 4 x 22 + 2 = 90 pixels with an outline of 1.
        const auto rowHeight = juce::jmin (maxListRowHeight, h);
        list->setRowHeight (rowHeight);
        const auto rows = juce::jlimit (2, juce::jmax (2, list->getNumRows()), 100 / rowHeight);
        list->setBounds (r.removeFromTop (rowHeight * rows + 2 * list->getOutlineThickness()));
        // The label fills the space left of the column and is centred on the list's height.
        if (label != nullptr)
            label->setBounds (0, list->getBounds().getCentreY() - h / 2, r.getX(), h);
        r.removeFromTop (space);
    };
    placeChannelList (outputChanList.get(), outputChanLabel.get());
    placeChannelList (inputChanList.get(), inputChanLabel.get());

    r.removeFromTop (space * 2);

    // The button takes a row only when both boxes it controls exist, which needs an open device.
    if (showAdvancedSettingsButton != nullptr && sampleRateDropDown != nullptr && bufferSizeDropDown != nullptr)
    {
        showAdvancedSettingsButton->setBounds (r.removeFromTop (h));
        r.removeFromTop (space);
        showAdvancedSettingsButton->changeWidthToFitText();
    }

    // Without the button there is nothing to unfold, so the advanced boxes stay visible. Hidden
    // boxes take no space.
    const auto advancedVisible = showAdvancedSettingsButton == nullptr || showAdvancedSettingsButton->getToggleState();
    for (auto* box : { sampleRateDropDown.get(), bufferSizeDropDown.get() })
    {
        if (box == nullptr)
            continue;
        box->setVisible (advancedVisible);
        if (advancedVisible)
        {
            box->setBounds (r.removeFromTop (h));
            r.removeFromTop (space);
        }
    }

    r.removeFromTop (space);

    if (showUIButton != nullptr || resetDeviceButton != nullptr)
    {
        auto row = r.removeFromTop (h);
        for (auto* button : { showUIButton.get(), resetDeviceButton.get() })
        {
            if (button == nullptr)
                continue;
            button->setVisible (advancedVisible);
            button->changeWidthToFitText (h);
            button->setBounds (row.removeFromLeft (juce::jmin (button->getWidth(), row.getWidth())));
            row.removeFromLeft (space);
        }
        r.removeFromTop (space);
    }

    // Changing the size calls resized again, but the positions depend on the width alone, so the
    // second pass finds the same height and the calls end.
    setSize (getWidth(), r.getY());
}

void AudioDeviceSettingsPanel::updateAllControls()
{
    // The device boxes are updated even without an open device, since they are the way to open
    // one. The channel lists, sample rate and buffer size need a device and go when it closes.
    updateOutputsComboBox();
    updateInputsComboBox();
    updateControlPanelButton();
    updateResetButton();

    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        const auto updateList = [this, device] (std::unique_ptr<ChannelSelectorListBox>& list,
                                                std::unique_ptr<juce::Label>& label, ChannelSelectorListBox::BoxType boxType)
        {
            const auto isInput = boxType == ChannelSelectorListBox::audioInputType;
            const auto maximum = isInput ? setup.maxNumInputChannels : setup.maxNumOutputChannels;
            const auto minimum = isInput ? setup.minNumInputChannels : setup.minNumOutputChannels;
            const auto names = isInput ? device->getInputChannelNames() : device->getOutputChannelNames();
            // A list is shown only where there is something to choose: with a minimum of 2, a
            // device with just 2 channels gets none, since both must stay on.
            if (maximum > 0 && minimum < names.size())
            {
                // An existing list is kept and only refreshed, so its scroll position and
                // selection are not thrown away at each update.
                if (list == nullptr)
                {
                    list = std::make_unique<ChannelSelectorListBox> (setup, boxType,
                                                                     isInput ? TRANS ("(no audio input channels found)")
                                                                             : TRANS ("(no audio output channels found)"));
                    addAndMakeVisible (*list);
                    label = std::make_unique<juce::Label> (
                        juce::String(), isInput ? TRANS ("Active input channels:") : TRANS ("Active output channels:"));
                    label->setJustificationType (juce::Justification::centredRight);
                    addAndMakeVisible (*label);
                }
                list->refresh();
            }
            else
            {
                label.reset();
                list.reset();
            }
        };
        updateList (outputChanList, outputChanLabel, ChannelSelectorListBox::audioOutputType);
        updateList (inputChanList, inputChanLabel, ChannelSelectorListBox::audioInputType);

        updateSampleRateComboBox (*device);
        updateBufferSizeComboBox (*device);
    }
    else
    {
        inputChanLabel.reset();
        outputChanLabel.reset();
        inputChanList.reset();
        outputChanList.reset();
        sampleRateLabel.reset();
        bufferSizeLabel.reset();
        sampleRateDropDown.reset();
        bufferSizeDropDown.reset();

        // Puts the boxes on their "none" entry without a notification, which would otherwise run
        // updateConfig and apply a new setup.
        for (auto* box : { outputDeviceDropDown.get(), inputDeviceDropDown.get() })
            if (box != nullptr)
                box->setSelectedId (-1, juce::dontSendNotification);
    }

    // Lets controls that were just created take up the current look and feel before they are
    // measured and placed.
    sendLookAndFeelChange();
    resized();

    int bottom = 0;
    for (auto* child : getChildren())
        bottom = juce::jmax (bottom, child->getBottom());
    setSize (getWidth(), bottom + 4);
}

void AudioDeviceSettingsPanel::addNamesToDeviceBox (juce::ComboBox& box, bool isInputs)
{
    box.clear (juce::dontSendNotification);
    const auto names = type.getDeviceNames (isInputs);
    // Ids are the device index plus one because a ComboBox uses 0 for "nothing selected": two
    // devices get 1 and 2, and the "none" entry gets -1.
    for (int i = 0; i < names.size(); ++i)
        box.addItem (names[i], i + 1);
    box.addItem (getNoDeviceString(), -1);
    box.setSelectedId (-1, juce::dontSendNotification);
}

void AudioDeviceSettingsPanel::showCorrectDeviceName (juce::ComboBox* box, bool isInput)
{
    if (box == nullptr)
        return;

    // The manager's open device decides, not the last click, so a failed change is put right in
    // the box. An index of -1 is already the id of the "none" entry; index 0 becomes id 1.
    const auto index = type.getIndexOfDevice (setup.manager->getCurrentAudioDevice(), isInput);
    box->setSelectedId (index < 0 ? index : index + 1, juce::dontSendNotification);

    // A test tone needs an open output device, so the output side alone switches this button.
    if (testButton != nullptr && ! isInput)
        testButton->setEnabled (index >= 0);
}

void AudioDeviceSettingsPanel::updateOutputsComboBox()
{
    // A type whose devices handle both directions keeps this box even without outputs, because it
    // is then the only device box; its label reads "Device:" instead of "Output:".
    if (setup.maxNumOutputChannels <= 0 && type.hasSeparateInputsAndOutputs())
        return;

    if (outputDeviceDropDown == nullptr)
    {
        outputDeviceDropDown = std::make_unique<juce::ComboBox>();
        outputDeviceDropDown->onChange = [this] { updateConfig (true, false, false, false); };
        addAndMakeVisible (*outputDeviceDropDown);

        outputDeviceLabel = std::make_unique<juce::Label> (
            juce::String(), type.hasSeparateInputsAndOutputs() ? TRANS ("Output:") : TRANS ("Device:"));
        outputDeviceLabel->attachToComponent (outputDeviceDropDown.get(), true);

        if (setup.maxNumOutputChannels > 0)
        {
            testButton = std::make_unique<juce::TextButton> (TRANS ("Test"), TRANS ("Plays a test tone"));
            addAndMakeVisible (*testButton);
            testButton->onClick = [this] { setup.manager->playTestSound(); };
        }
    }

    // Refilled on each update, so devices that have come or gone since the last one are reflected
    // in the box.
    addNamesToDeviceBox (*outputDeviceDropDown, false);
    showCorrectDeviceName (outputDeviceDropDown.get(), false);
}

void AudioDeviceSettingsPanel::updateInputsComboBox()
{
    // With a type that does not separate the directions the output box names the device for both,
    // so no input box is made.
    if (setup.maxNumInputChannels <= 0 || ! type.hasSeparateInputsAndOutputs())
        return;

    if (inputDeviceDropDown == nullptr)
    {
        inputDeviceDropDown = std::make_unique<juce::ComboBox>();
        inputDeviceDropDown->onChange = [this] { updateConfig (false, true, false, false); };
        addAndMakeVisible (*inputDeviceDropDown);

        inputDeviceLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Input:"));
        inputDeviceLabel->attachToComponent (inputDeviceDropDown.get(), true);

        inputLevelMeter = std::make_unique<SimpleDeviceManagerInputLevelMeter> (*setup.manager);
        addAndMakeVisible (*inputLevelMeter);
    }

    addNamesToDeviceBox (*inputDeviceDropDown, true);
    showCorrectDeviceName (inputDeviceDropDown.get(), true);
}

void AudioDeviceSettingsPanel::updateControlPanelButton()
{
    // Rebuilt on each update, unlike the reset button below, which is kept while the device still
    // has a control panel. The new button has no bounds until the resized call at the end.
    showUIButton.reset();
    auto* device = setup.manager->getCurrentAudioDevice();
    if (device != nullptr && device->hasControlPanel())
    {
        showUIButton =
            std::make_unique<juce::TextButton> (TRANS ("Control Panel"), TRANS ("Opens the device's own control panel"));
        addAndMakeVisible (*showUIButton);
        showUIButton->onClick = [this] { showDeviceControlPanel(); };
    }
    resized();
}

void AudioDeviceSettingsPanel::updateResetButton()
{
    auto* device = setup.manager->getCurrentAudioDevice();
    // Resetting is offered only beside a control panel, since changes made there are what may call
    // for it.
    if (device == nullptr || ! device->hasControlPanel())
    {
        resetDeviceButton.reset();
        return;
    }

    if (resetDeviceButton == nullptr)
    {
        resetDeviceButton = std::make_unique<juce::TextButton> (
            TRANS ("Reset Device"),
            TRANS ("Resets the audio interface - sometimes needed after changing a device's properties in its custom "
                   "control panel"));
        addAndMakeVisible (*resetDeviceButton);
        resetDeviceButton->onClick = [this] { resetDevice(); };
    }
    resized();
}

void AudioDeviceSettingsPanel::updateSampleRateComboBox (juce::AudioIODevice& device)
{
    if (sampleRateDropDown == nullptr)
    {
        sampleRateDropDown = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*sampleRateDropDown);
        sampleRateLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Sample rate:"));
        sampleRateLabel->attachToComponent (sampleRateDropDown.get(), true);
    }
    else
    {
        sampleRateDropDown->clear();
        sampleRateDropDown->onChange = nullptr;
    }

    for (auto rate : device.getAvailableSampleRates())
    {
        // The rounded rate is both the text and the id: 44100.0 becomes "44100 Hz" with id 44100,
        // from which updateConfig reads the rate straight back.
        const auto rounded = juce::roundToInt (rate);
        sampleRateDropDown->addItem (juce::String (rounded) + " Hz", rounded);
    }

    // Selected silently, and the handler is attached only afterwards, so filling the box does not
    // itself ask for a new setup.
    sampleRateDropDown->setSelectedId (juce::roundToInt (device.getCurrentSampleRate()), juce::dontSendNotification);
    sampleRateDropDown->onChange = [this] { updateConfig (false, false, true, false); };
}

void AudioDeviceSettingsPanel::updateBufferSizeComboBox (juce::AudioIODevice& device)
{
    if (bufferSizeDropDown == nullptr)
    {
        bufferSizeDropDown = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*bufferSizeDropDown);
        bufferSizeLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Audio buffer size:"));
        bufferSizeLabel->attachToComponent (bufferSizeDropDown.get(), true);
    }
    else
    {
        bufferSizeDropDown->clear();
        bufferSizeDropDown->onChange = nullptr;
    }

    // A device that reports no rate would lead to a division by zero in the millisecond texts, so
    // a usual rate stands in for it.
    auto rate = device.getCurrentSampleRate();
    if (rate == 0.0)
        rate = fallbackSampleRate;

    // The size is also the item's id. At 48000 Hz, 512 samples last 512 x 1000 / 48000 = 10.7 ms,
    // shown as "512 samples (10.7 ms)".
    for (auto size : device.getAvailableBufferSizes())
        if (size >= smallestBufferSize)
            bufferSizeDropDown->addItem (juce::String (size) + " samples (" + juce::String (size * 1000.0 / rate, 1) + " ms)",
                                         size);

    bufferSizeDropDown->setSelectedId (device.getCurrentBufferSizeSamples(), juce::dontSendNotification);
    bufferSizeDropDown->onChange = [this] { updateConfig (false, false, false, true); };
}

void AudioDeviceSettingsPanel::updateConfig (bool updateOutputDevice, bool updateInputDevice, bool updateSampleRate,
                                             bool updateBufferSize)
{
    // Starts from the current setup, so everything the user did not touch keeps its value. Callers
    // set one flag; if several were set, the device flags would win over the sample rate and that
    // over the buffer size.
    auto config = setup.manager->getAudioDeviceSetup();
    juce::String error;

    if (updateOutputDevice || updateInputDevice)
    {
        // The "none" entry has a negative id and must become an empty name, which tells the
        // manager to open no device; its visible text is not a device name.
        if (outputDeviceDropDown != nullptr)
            config.outputDeviceName =
                outputDeviceDropDown->getSelectedId() < 0 ? juce::String() : outputDeviceDropDown->getText();
        if (inputDeviceDropDown != nullptr)
            config.inputDeviceName = inputDeviceDropDown->getSelectedId() < 0 ? juce::String() : inputDeviceDropDown->getText();
        // Such a type opens one device for both directions, so the names have to agree.
        if (! type.hasSeparateInputsAndOutputs())
            config.inputDeviceName = config.outputDeviceName;

        // The side that changed goes back to its default channels, because the old selection was
        // made for the previous device's channel layout.
        if (updateInputDevice)
            config.useDefaultInputChannels = true;
        else
            config.useDefaultOutputChannels = true;

        error = setup.manager->setAudioDeviceSetup (config, true);

        // Opening may have failed or ended in another device, so both boxes are set to what is
        // really open.
        showCorrectDeviceName (inputDeviceDropDown.get(), true);
        showCorrectDeviceName (outputDeviceDropDown.get(), false);
        updateControlPanelButton();
        resized();
    }
    else if (updateSampleRate)
    {
        // An id of 0 means that no item is selected, and then there is no rate to apply.
        if (sampleRateDropDown->getSelectedId() > 0)
        {
            config.sampleRate = sampleRateDropDown->getSelectedId();
            error = setup.manager->setAudioDeviceSetup (config, true);
        }
    }
    else if (updateBufferSize)
    {
        if (bufferSizeDropDown->getSelectedId() > 0)
        {
            config.bufferSize = bufferSizeDropDown->getSelectedId();
            error = setup.manager->setAudioDeviceSetup (config, true);
        }
    }

    // An empty string is the manager's sign of success. The message box is asynchronous, so this
    // call returns before the user has closed it.
    if (error.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                TRANS ("Error when trying to open audio device!"), error);
}

void AudioDeviceSettingsPanel::showDeviceControlPanel()
{
    auto* device = setup.manager->getCurrentAudioDevice();
    if (device == nullptr)
        return;

    // Keeps the rest of the application from taking input while the device's own panel is up.
    juce::Component modalWindow;
    modalWindow.setOpaque (true);
    modalWindow.addToDesktop (0);
    modalWindow.enterModalState();

    // True means that the device has to be opened again for the new settings to count. `device` is
    // not used after this, because closing it makes the manager delete it.
    if (device->showControlPanel())
    {
        setup.manager->closeAudioDevice();
        setup.manager->restartLastAudioDevice();
        getTopLevelComponent()->toFront (true);
    }
}

void AudioDeviceSettingsPanel::resetDevice()
{
    // Closing first makes the driver start afresh; the restart then uses the last setup, so the
    // user's choices survive.
    setup.manager->closeAudioDevice();
    setup.manager->restartLastAudioDevice();
}

//======================================================================================================
AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::MidiInputSelectorComponentListBox (
    juce::AudioDeviceManager& manager, const juce::String& noItemsText)
    : juce::ListBox ({}, nullptr),
      deviceManager (manager),
      noItemsMessage (noItemsText)
{
    // As in the channel list, the items are loaded before the list becomes its own model.
    updateDevices();
    setModel (this);
    setOutlineThickness (1);
}

void AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::updateDevices()
{
    items = getMidiInputs();
}

void AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::paintOverChildren (juce::Graphics& g)
{
    juce::ListBox::paintOverChildren (g);
    if (items.isEmpty())
        paintNoItemsText (*this, g, noItemsMessage);
}

void AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::paintListBoxItem (int row, juce::Graphics& g, int width,
                                                                                        int height, bool rowIsSelected)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    // Here the selected row is tinted, unlike in the channel list, which ignores the selection
    // when it paints.
    if (rowIsSelected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

    const auto& item = items.getReference (row);
    // The tick is asked from the manager by identifier rather than name, since two ports can have
    // the same name.
    paintTickRow (*this, g, item.name, width, height, deviceManager.isMidiInputDeviceEnabled (item.identifier));
}

void AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);
    if (e.x < getRowHeight())
        flipEnablement (row);
}

void AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    flipEnablement (row);
}

void AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::returnKeyPressed (int row)
{
    flipEnablement (row);
}

void AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::flipEnablement (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    // Copied out before the manager is called, so the value does not depend on an item list that
    // an update may replace.
    const auto identifier = items[row].identifier;
    deviceManager.setMidiInputDeviceEnabled (identifier, ! deviceManager.isMidiInputDeviceEnabled (identifier));
}

//======================================================================================================
void AudioDeviceSelectorComponent::setMidiInputLister (MidiInputLister lister)
{
    // Affects every selector, at the latest with its next one-second update. An empty function
    // brings back the system's own list.
    midiInputLister() = std::move (lister);
}

juce::Array<juce::MidiDeviceInfo> AudioDeviceSelectorComponent::getMidiInputs()
{
    return midiInputLister() ? midiInputLister()() : juce::MidiInput::getAvailableDevices();
}

AudioDeviceSelectorComponent::AudioDeviceSelectorComponent (juce::AudioDeviceManager& manager, int minInputs, int maxInputs,
                                                            int minOutputs, int maxOutputs, bool showMidiInputOptions,
                                                            bool showMidiOutputSelector, bool showStereoPairs,
                                                            bool hideAdvancedWithButton)
    : deviceManager (manager),
      minOutputChannels (minOutputs),
      maxOutputChannels (maxOutputs),
      minInputChannels (minInputs),
      maxInputChannels (maxInputs),
      showChannelsAsStereoPairs (showStereoPairs),
      hideAdvancedOptionsWithButton (hideAdvancedWithButton)
{
    const auto& types = deviceManager.getAvailableDeviceTypes();
    // With a single device type there is nothing to choose, so no box is made; updateAllControls
    // then falls back to the first type.
    if (types.size() > 1)
    {
        deviceTypeDropDown = std::make_unique<juce::ComboBox>();
        for (int i = 0; i < types.size(); ++i)
            deviceTypeDropDown->addItem (types.getUnchecked (i)->getTypeName(), i + 1);
        addAndMakeVisible (*deviceTypeDropDown);
        deviceTypeDropDown->onChange = [this] { updateDeviceType(); };

        deviceTypeDropDownLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Audio device type:"));
        deviceTypeDropDownLabel->setJustificationType (juce::Justification::centredRight);
        deviceTypeDropDownLabel->attachToComponent (deviceTypeDropDown.get(), true);
    }

    if (showMidiInputOptions)
    {
        midiInputsList =
            std::make_unique<MidiInputSelectorComponentListBox> (deviceManager, "(" + TRANS ("No MIDI inputs available") + ")");
        addAndMakeVisible (*midiInputsList);

        midiInputsLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Active MIDI inputs:"));
        midiInputsLabel->setJustificationType (juce::Justification::topRight);
        midiInputsLabel->attachToComponent (midiInputsList.get(), true);
    }

    // This box is only filled and placed here. The id is the channel plus one, as 1 stands for
    // "ALL": channel 1 has id 2 and channel 16 has id 17.
    midiChannelSelector = std::make_shared<juce::ComboBox>();
    addAndMakeVisible (*midiChannelSelector);
    midiChannelSelector->addItem ("ALL", 1);
    for (int channel = 1; channel <= numMidiChannels; ++channel)
        midiChannelSelector->addItem (juce::String (channel), channel + 1);
    midiChannelSelector->setSelectedId (1, juce::dontSendNotification);
    midiChannelLabel = std::make_unique<juce::Label> (juce::String(), "Active MIDI channel");
    midiChannelLabel->setJustificationType (juce::Justification::centredRight);
    midiChannelLabel->attachToComponent (midiChannelSelector.get(), true);

    if (showMidiOutputSelector)
    {
        midiOutputSelector = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*midiOutputSelector);
        midiOutputSelector->onChange = [this] { updateMidiOutput(); };
        midiOutputLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("MIDI Output:"));
        midiOutputLabel->attachToComponent (midiOutputSelector.get(), true);
    }

    // All optional controls exist or are null by now, as updateAllControls expects. The timer
    // comes last and repeats that update every second, which picks up MIDI ports that appear
    // without a change message.
    deviceManager.addChangeListener (this);
    updateAllControls();
    startTimer (selectorTimerMilliseconds);
}

AudioDeviceSelectorComponent::~AudioDeviceSelectorComponent()
{
    // The manager can outlive the selector and must not call it afterwards. Letting go of the look
    // and feel keeps it from being referenced during the rest of the destruction.
    deviceManager.removeChangeListener (this);
    setLookAndFeel (nullptr);
}

void AudioDeviceSelectorComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}

void AudioDeviceSelectorComponent::timerCallback()
{
    updateAllControls();
}

void AudioDeviceSelectorComponent::updateDeviceType()
{
    const auto& types = deviceManager.getAvailableDeviceTypes();
    // Ids are index plus one, and with nothing selected the index is -1, for which the array
    // returns null.
    if (auto* type = types[deviceTypeDropDown->getSelectedId() - 1])
    {
        // The panel refers to the old type and listens to the manager, so it goes before the
        // switch; updateAllControls then finds no panel and builds one for the new type.
        audioDeviceSettingsComp.reset();
        deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
        updateAllControls();
    }
}

void AudioDeviceSelectorComponent::updateMidiOutput()
{
    // The "none" entry has id -1 and gives index -2. That is outside the list, so an empty
    // identifier is set, which means no MIDI output.
    const auto index = midiOutputSelector->getSelectedId() - 1;
    deviceManager.setDefaultMidiOutputDevice (
        juce::isPositiveAndBelow (index, currentMidiOutputs.size()) ? currentMidiOutputs[index].identifier : juce::String());
}

void AudioDeviceSelectorComponent::updateAllControls()
{
    // Setting the text also selects the item with that text, and the lookup of the type further
    // down relies on the selected id.
    if (deviceTypeDropDown != nullptr)
        deviceTypeDropDown->setText (deviceManager.getCurrentAudioDeviceType(), juce::dontSendNotification);

    // The panel is replaced only for another device type; otherwise it is left alone, since this
    // method runs every second and a rebuild would close open menus.
    if (audioDeviceSettingsComp == nullptr || audioDeviceSettingsCompType != deviceManager.getCurrentAudioDeviceType())
    {
        audioDeviceSettingsCompType = deviceManager.getCurrentAudioDeviceType();
        audioDeviceSettingsComp.reset();

        // Without the type box the first type is the only candidate, and if there is none at all
        // the array returns null and no panel is made.
        const auto index = deviceTypeDropDown != nullptr ? deviceTypeDropDown->getSelectedId() - 1 : 0;
        if (auto* type = deviceManager.getAvailableDeviceTypes()[index])
        {
            const AudioDeviceSetupDetails details { &deviceManager,    minInputChannels,  maxInputChannels,
                                                    minOutputChannels, maxOutputChannels, showChannelsAsStereoPairs };
            auto panel = std::make_unique<AudioDeviceSettingsPanel> (*type, details, hideAdvancedOptionsWithButton);
            auto* panelPointer = panel.get();
            audioDeviceSettingsComp = std::move (panel);
            // The panel must be a child before it is updated, because its layout looks for the
            // selector among its parents to get the item height.
            addAndMakeVisible (*panelPointer);
            panelPointer->updateAllControls();
        }
    }

    if (midiInputsList != nullptr)
    {
        midiInputsList->updateDevices();
        midiInputsList->updateContent();
        midiInputsList->repaint();
    }

    if (midiOutputSelector != nullptr)
    {
        // Refilled together with `currentMidiOutputs`: item id i + 1 always belongs to entry i,
        // which is how updateMidiOutput finds the identifier.
        midiOutputSelector->clear();
        currentMidiOutputs = juce::MidiOutput::getAvailableDevices();
        midiOutputSelector->addItem (getNoDeviceString(), -1);
        midiOutputSelector->addSeparator();
        const auto defaultOutput = deviceManager.getDefaultMidiOutputIdentifier();
        for (int i = 0; i < currentMidiOutputs.size(); ++i)
        {
            midiOutputSelector->addItem (currentMidiOutputs[i].name, i + 1);
            // Shows the manager's default output without a notification, so that an update does
            // not set the output again.
            if (defaultOutput.isNotEmpty() && currentMidiOutputs[i].identifier == defaultOutput)
                midiOutputSelector->setSelectedId (i + 1, juce::dontSendNotification);
        }
    }

    resized();
}

void AudioDeviceSelectorComponent::resized()
{
    const auto space = itemHeight / 4;
    auto r = layoutColumn (*this, firstRowY);

    if (deviceTypeDropDown != nullptr)
    {
        deviceTypeDropDown->setBounds (r.removeFromTop (itemHeight));
        r.removeFromTop (space * 3);
    }

    if (audioDeviceSettingsComp != nullptr)
    {
        // The panel works out its own height in resized, so that has to run before the height is
        // read here. It then gets the full width rather than the column, because it splits itself
        // in the same proportions and so lines up with the boxes around it.
        audioDeviceSettingsComp->resized();
        audioDeviceSettingsComp->setBounds (
            r.removeFromTop (audioDeviceSettingsComp->getHeight()).withX (0).withWidth (getWidth()));
        r.removeFromTop (space);
    }

    if (midiInputsList != nullptr)
    {
        const auto rowHeight = juce::jmin (maxListRowHeight, itemHeight);
        midiInputsList->setRowHeight (rowHeight);
        const auto outline = midiInputsList->getOutlineThickness();
        // The list is limited to eight items' height and to what leaves a gap and one more row
        // below it, but never drops below two rows. With an item height of 24, rows of 22 and an
        // outline of 1, three ports take 3 x 22 + 2 = 68 pixels, at most 192, at least 46.
        const auto available = juce::jmin (itemHeight * 8, getHeight() - r.getY() - space - itemHeight);
        const auto listHeight = juce::jmax (2 * (rowHeight + outline),
                                            juce::jmin (rowHeight * midiInputsList->getNumRows() + 2 * outline, available));
        midiInputsList->setBounds (r.removeFromTop (listHeight));
        r.removeFromTop (space);

        // The page may take the box out of the selector; a hidden box takes no row.
        if (midiChannelSelector->isVisible())
            midiChannelSelector->setBounds (r.removeFromTop (itemHeight));
    }

    if (midiOutputSelector != nullptr)
        midiOutputSelector->setBounds (r.removeFromTop (itemHeight));

    // Leaves one empty row below the last control, then takes the used part of the column as the
    // selector's height, so that a parent which scrolls it can see its full extent.
    r.removeFromTop (itemHeight);
    setSize (getWidth(), r.getY());
}
} // namespace kelvra::gui
