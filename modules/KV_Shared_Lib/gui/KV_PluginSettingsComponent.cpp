/*
 * Builds the settings dialogue: a column of drop-downs, an audio and MIDI section where a device
 * host is found, and a frame with logo, version and manual button. Each drop-down reads its index
 * from the shared settings tree when it is made and writes it back when changed. The page computes
 * the height it needs from its rows and the device section. A standalone run puts the page in a
 * scrolling viewport at that height, while a plug-in gives it the space the dialogue has. Layout
 * runs from the outside in, as the content height is right only once the device section has been
 * sized.
 */
#include "KV_PluginSettingsComponent.h"

#include "BinaryData.h"

#include <KV_Shared_Lib/gui/KV_AudioMidiSettingsWindow.h>
#include <KV_Shared_Lib/gui/KV_GlobalStyleSheet.h>

namespace kelvra::gui
{
namespace
{
    constexpr int dialogueMargin = 24;
    constexpr int headerHeight = 100;
    // Measured from the dialogue's top edge, while headerHeight is measured inside the margin. The
    // header thus ends at 24 + 100 = 124 and the content starts at 110 + 24 = 134, ten pixels
    // lower.
    constexpr int headerStripHeight = 110;
    constexpr int settingsRowHeight = 24;
    constexpr int viewPadding = 12;
    constexpr int pageGap = 24;
    constexpr float oswaldHeight = 24.0f;

    const juce::String productName { "Torvane" };
    const juce::String productVersion { "1.0" };
    // Compiled in here only: the dialogue opens no other address.
    const juce::URL manualUrl { "https://www.kelvra.com/user-manuals/Torvane" };

    PluginSettingsDialogue::UrlLauncher& urlLauncher()
    {
        // Created on first use and shared by every dialogue in the process. It stays empty until
        // setUrlLauncher fills it.
        static PluginSettingsDialogue::UrlLauncher launcher;
        return launcher;
    }
} // namespace

bool isRunningStandalone()
{
    // Asks for both the standalone wrapper type and a process that was started as a JUCE
    // application. The dialogue's constructor and resized both rely on this answer to agree on
    // whether the viewport is in use.
    return juce::PluginHostType::jucePlugInClientCurrentWrapperType == juce::AudioProcessor::wrapperType_Standalone
        && juce::JUCEApplicationBase::createInstance != nullptr;
}

//======================================================================================================
void PluginSettingsComponent::DropdownOption::init (PluginSettingsComponent& parent, juce::StringArray options,
                                                    juce::String labelText, juce::Identifier property)
{
    id = property;
    parent.addAndMakeVisible (comboBox);
    // Item IDs start at 1 because a combo box uses 0 for no selection. The tree stores the index,
    // so the first option is saved as 0.
    comboBox.addItemList (options, 1);
    comboBox.setJustificationType (juce::Justification::centredLeft);

    label.setText (labelText + ":", juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredRight);
    // The label becomes a sibling of the box and follows it on its left. Each drop-down thus adds
    // two children to the parent, a count getContentHeight relies on.
    label.attachToComponent (&comboBox, true);

    auto& tree = *parent.settingsTree;
    selectedIndex = static_cast<int> (tree.getProperty (id, 0));
    // Set without notification, so opening the dialogue writes nothing. A missing property selects
    // the first option; an index beyond the list selects none.
    comboBox.setSelectedItemIndex (selectedIndex, juce::dontSendNotification);

    // Captures this object's address, so a DropdownOption must not move after init. Holding it by
    // unique_ptr keeps the address when the vector grows.
    comboBox.onChange = [this, &parent]
    {
        const auto index = comboBox.getSelectedItemIndex();
        parent.settingsTree->setProperty (id, index, nullptr);
        selectedIndex = index;
    };
}

PluginSettingsComponent::PluginSettingsComponent (std::shared_ptr<juce::ValueTree> tree, int rowHeightToUse)
    : settingsTree (std::move (tree)),
      rowHeight (rowHeightToUse)
{
}

PluginSettingsComponent::~PluginSettingsComponent()
{
    setLookAndFeel (nullptr);
    // Matches the registration made by PluginSettingsWindow. The tree is shared and may live on
    // after this component.
    if (settingsTree != nullptr)
        settingsTree->removeListener (this);
    // Unhooks the labels from their boxes before the pairs are destroyed.
    for (auto& dropdown : dropdowns)
        dropdown->label.attachToComponent (nullptr, false);
}

void PluginSettingsComponent::resized()
{
    // Boxes start at the middle and leave five percent free on the right; the left half is for the
    // labels.
    const auto x = proportionOfWidth (0.5f);
    const auto width = proportionOfWidth (0.45f);
    int y = 0;
    auto remaining = getHeight();

    for (auto& dropdown : dropdowns)
    {
        // A full row is followed by a gap of half a row, so rows of 24 start at 0, 36 and 72. When
        // space runs out the rest shrinks: a height of 50 leaves the second box 50 - 36 = 14.
        const auto height = juce::jmin (rowHeight, remaining);
        dropdown->comboBox.setBounds (x, y, width, height);
        y += height;
        remaining -= height;
        const auto gap = juce::jmin (rowHeight / 2, remaining);
        y += gap;
        remaining -= gap;
    }
}

//======================================================================================================
PluginSettingsWindow::PluginSettingsWindow (std::shared_ptr<juce::ValueTree> tree,
                                            std::vector<PluginSettingsComponent::Setting> settings,
                                            juce::AudioProcessor* processorToUse)
    : processor (processorToUse),
      settingsComponent (tree, settingsRowHeight),
      settingsTree (tree)
{
    for (auto& setting : settings)
    {
        auto dropdown = std::make_unique<PluginSettingsComponent::DropdownOption>();
        dropdown->init (settingsComponent, setting.options, setting.label, setting.id);
        settingsComponent.dropdowns.push_back (std::move (dropdown));
    }
    settingsTree->addListener (&settingsComponent);
    addAndMakeVisible (settingsComponent);

    auto* host = AudioMidiSettingsWindow::findDeviceHost();
    // Without a device host the page consists of the rows alone; audioMidiSettings stays null,
    // which the other methods test.
    if (host == nullptr)
        return;

    audioMidiSettings = std::make_unique<AudioMidiSettingsWindow> (*host, processor);
    settingsTree->addListener (audioMidiSettings.get());
    auto& selector = audioMidiSettings->deviceSelector;

    using StateNodes = AudioMidiSettingsWindow::StateNodes;
    if (settingsTree->hasProperty (StateNodes::ActiveMIDIChannel))
    {
        // The channel box belongs to the device section, but this page takes over its handler, and
        // the destructor has to take it back.
        midiChannelBox = selector.midiChannelSelector;
        const auto stored = settingsTree->getProperty (StateNodes::ActiveMIDIChannel);
        const auto index = AudioMidiSettingsWindow::channelItemIndex (stored);
        // A stored channel outside 0 to 16 shows "ALL" and is stored as 0, as the processor reads it.
        if (index != static_cast<int> (stored) || ! (stored.isInt() || stored.isInt64()))
            settingsTree->setPropertyExcludingListener (audioMidiSettings.get(), StateNodes::ActiveMIDIChannel, index, nullptr);
        // The asynchronous notice is delivered after this constructor has returned, so it already
        // meets the handler set below.
        midiChannelBox->setSelectedItemIndex (index, juce::sendNotificationAsync);
        midiChannelBox->onChange = [this]
        {
            // The item index is the stored channel value. The device section is left out of the
            // notification, as the change comes from its own box.
            settingsTree->setPropertyExcludingListener (audioMidiSettings.get(), StateNodes::ActiveMIDIChannel,
                                                        midiChannelBox->getSelectedItemIndex(), nullptr);
        };
    }
    else
    {
        // Without a stored channel property there is nothing to bind, so box and label are taken
        // off the page.
        selector.removeChildComponent (selector.midiChannelSelector.get());
        selector.removeChildComponent (selector.midiChannelLabel.get());
    }

    addAndMakeVisible (*audioMidiSettings);
}

PluginSettingsWindow::~PluginSettingsWindow()
{
    settingsComponent.setLookAndFeel (nullptr);
    if (audioMidiSettings != nullptr)
    {
        // The handler captures this page and must not be called once the page is gone.
        if (midiChannelBox != nullptr)
            midiChannelBox->onChange = nullptr;
        audioMidiSettings->setLookAndFeel (nullptr);
        // Unregister first, then destroy: the shared tree would otherwise keep a pointer to a
        // deleted listener.
        settingsTree->removeListener (audioMidiSettings.get());
        audioMidiSettings.reset();
    }
}

int PluginSettingsWindow::getContentHeight() const
{
    // Box and label make two children per setting. Adding any other child to settingsComponent
    // would upset this count.
    const auto rows = settingsComponent.getNumChildComponents() / 2;
    const auto pageHeight = audioMidiSettings != nullptr ? audioMidiSettings->getHeight() : 0;
    // Three rows under a device section of 300 give 3 * 36 + 300 + 12 = 420. The rows start at 300
    // + 24 = 324 and get 96, just what three boxes and two gaps need: the last half-row gap and
    // viewPadding together make up pageGap. Changing one of these values alone can clip the last
    // row.
    return rows * (settingsComponent.rowHeight + settingsComponent.rowHeight / 2) + pageHeight + viewPadding;
}

void PluginSettingsWindow::resized()
{
    if (audioMidiSettings == nullptr)
    {
        settingsComponent.setBounds (getLocalBounds());
        return;
    }

    {
        // The two calls below change the section's bounds and so call childBoundsChanged; the
        // guard makes it ignore them.
        const juce::ScopedValueSetter<bool> guard (layingOut, true);
        // Gives the section its width before its recommended height is asked for. The height of 50
        // is replaced on the next line.
        audioMidiSettings->setBounds (0, 0, getWidth(), 50);
        audioMidiSettings->setSize (getWidth(), audioMidiSettings->getRecommendedHeight());
    }
    placeSettingsRows();
}

void PluginSettingsWindow::childBoundsChanged (juce::Component* child)
{
    if (layingOut || child == nullptr || child != audioMidiSettings.get())
        return;

    // The device section changes height with the device type: the rows move with it, and the page takes
    // the height that shows them all, so the dialogue's viewport scrolls to the last one.
    placeSettingsRows();
    // The new size runs resized, which lays the section out under the guard, so the call does not
    // come back here.
    if (getHeight() != getContentHeight())
        setSize (getWidth(), getContentHeight());
}

void PluginSettingsWindow::placeSettingsRows()
{
    const auto top = audioMidiSettings->getBottom() + pageGap;
    // With no settings the content height ends above top, hence the lower limit of 0.
    settingsComponent.setBounds (0, top, getWidth(), juce::jmax (0, getContentHeight() - top));
}

//======================================================================================================
PluginSettingsDialogue::DialogLF::DialogLF() = default;

juce::Font PluginSettingsDialogue::DialogLF::getOswaldFont()
{
    return juce::Font ("Oswald", oswaldHeight, juce::Font::plain);
}

juce::Font PluginSettingsDialogue::DialogLF::getTextButtonFont (juce::TextButton&, int)
{
    return getOswaldFont();
}

juce::Font PluginSettingsDialogue::DialogLF::getPopupMenuFont()
{
    // Changes the typeface but keeps JUCE's default height.
    return juce::Font ("Sintony", juce::Font().getHeight(), juce::Font::plain);
}

juce::Font PluginSettingsDialogue::DialogLF::getComboBoxFont (juce::ComboBox& box)
{
    // The text height follows the box, so a squeezed row also gets smaller text.
    return getOswaldFont().withHeight (static_cast<float> (box.getHeight()));
}

juce::Font PluginSettingsDialogue::DialogLF::getLabelFont (juce::Label&)
{
    return getOswaldFont();
}

//======================================================================================================
const juce::URL& PluginSettingsDialogue::getManualUrl()
{
    return manualUrl;
}

void PluginSettingsDialogue::setUrlLauncher (UrlLauncher launcher)
{
    // Applies to dialogues already open as well. An empty launcher brings back the default
    // browser.
    urlLauncher() = std::move (launcher);
}

PluginSettingsDialogue::PluginSettingsDialogue (std::shared_ptr<juce::ValueTree> tree,
                                                std::vector<PluginSettingsComponent::Setting> settings,
                                                juce::AudioProcessor* processor)
    : settingsWindow (std::move (tree), std::move (settings), processor)
{
    setLookAndFeel (&dialogLookAndFeel);
    // May be null if the data cannot be read as an image; paint then leaves the logo out.
    logo = juce::Drawable::createFromImageData (BinaryData::KVsettings_png, BinaryData::KVsettings_pngSize);
    dialogLookAndFeel.setColour (juce::ScrollBar::thumbColourId, GlobalStyleSheet::Orange);

    versionLabel.setJustificationType (juce::Justification::topRight);
    // Reads, for example, "Torvane (VST3) - v1.0".
    versionLabel.setText (
        productName + " ("
            + juce::AudioProcessor::getWrapperTypeDescription (juce::PluginHostType::jucePlugInClientCurrentWrapperType) + ") - v"
            + productVersion,
        juce::dontSendNotification);
    addAndMakeVisible (versionLabel);

    manualButton.setButtonText ("Manual");
    // Looks the launcher up at the click, not when the dialogue is built.
    manualButton.onClick = []
    {
        if (urlLauncher())
            urlLauncher() (manualUrl);
        else
            manualUrl.launchInDefaultBrowser();
    };
    addAndMakeVisible (manualButton);

    addAndMakeVisible (settingsWindow);

    if (isRunningStandalone())
    {
        viewport.setScrollBarsShown (true, false, false, false);
        // Moves the page from the dialogue into the viewport. The false leaves ownership here,
        // since the page is a member and must not be deleted by the viewport.
        viewport.setViewedComponent (&settingsWindow, false);
        addAndMakeVisible (viewport);
    }
}

PluginSettingsDialogue::~PluginSettingsDialogue()
{
    // The look is a member and is destroyed before the Component base that points to it.
    setLookAndFeel (nullptr);
}

void PluginSettingsDialogue::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    // The frame is an orange shape with a smaller grey one on top. At a width of 800 the visible
    // rim is 4 pixels wide.
    const auto border = 0.005f * width;

    g.setColour (GlobalStyleSheet::Orange);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), border);
    g.setColour (GlobalStyleSheet::DarkGrey);
    g.fillRoundedRectangle (border, border, width - 2.0f * border, height - 2.0f * border, 2.0f * border);

    if (logo != nullptr)
    {
        const juce::Rectangle<float> area (
            static_cast<float> (dialogueMargin), static_cast<float> (dialogueMargin),
            0.2f * static_cast<float> (juce::jmax (0, getWidth() - 2 * dialogueMargin)),
            static_cast<float> (juce::jmin (juce::jmax (0, getHeight() - 2 * dialogueMargin), headerHeight)));
        logo->drawWithin (g, area, juce::RectanglePlacement::xMid | juce::RectanglePlacement::yTop, 1.0f);
    }
}

void PluginSettingsDialogue::resized()
{
    const auto inner = getLocalBounds().reduced (dialogueMargin);
    const auto header = inner.withHeight (juce::jmin (inner.getHeight(), headerHeight));
    // The right part takes 65 percent of the header. A header of 752 by 100 gives it 488: the
    // version gets the top 30, and the button gets 40 percent of the remaining 70, so 28 high and
    // 122 wide at the right edge.
    auto right =
        header.withTrimmedLeft (header.getWidth() - juce::jmin (header.getWidth(), static_cast<int> (0.65 * header.getWidth())));
    const auto rightWidth = right.getWidth();
    versionLabel.setBounds (right.removeFromTop (static_cast<int> (0.3 * header.getHeight())));
    manualButton.setBounds (
        right.removeFromTop (static_cast<int> (0.4 * right.getHeight())).removeFromRight (static_cast<int> (0.25 * rightWidth)));

    contentArea = getLocalBounds().withTrimmedTop (juce::jmin (getHeight(), headerStripHeight)).reduced (dialogueMargin);

    if (isRunningStandalone())
    {
        viewport.setBounds (contentArea);
        // A first pass at the final width and no height makes the page size its device section, so
        // getContentHeight on the next line counts the section's real height.
        settingsWindow.setBounds (contentArea.getX(), contentArea.getY(), contentArea.getWidth(), 0);
        settingsWindow.setSize (contentArea.getWidth(), settingsWindow.getContentHeight());
        // The page's bounds now count inside the viewport, so this undoes the offset set above and
        // scrolls to the top.
        viewport.setViewPosition (0, 0);
    }
    else
    {
        settingsWindow.setBounds (contentArea);
    }
}
} // namespace kelvra::gui
