#pragma once

#include <KV_Shared_Lib/midi/KV_MidiCCManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvra::gui
{
/** MIDI learn for a control: mixed into the control's class, built inside its constructor.

    The control is known to the mapping by its component name. While learn mode is on a transparent
    overlay covers the control: a click on it makes the control the learn target, a double-click removes
    its assignment. The control paints the controller-number badge from its own paint while learning. */
class MidiMappable_GUI_Base : public juce::ComponentListener, public kelvra::MidiCCManager::Listener
{
public:
    /** Takes the clicks of the control while learn mode is on; paints nothing. */
    class Overlay : public juce::Component
    {
    public:
        explicit Overlay (MidiMappable_GUI_Base& owner);

        void mouseDoubleClick (const juce::MouseEvent&) override;
        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;

    private:
        MidiMappable_GUI_Base* owner;
    };

    static constexpr float defaultBadgeOpacity = 0.5f;
    static constexpr float minimumFontHeight = 0.1f;
    static constexpr float fontHeightStep = 0.1f;

    explicit MidiMappable_GUI_Base (juce::Component& control);
    ~MidiMappable_GUI_Base() override;

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    /** Registers with the mapping (once) and reads the control's controller number. */
    virtual void setMidiCCManager (kelvra::MidiCCManager& manager);
    /** Removes the control's assignment, as an undo step of the mapping. */
    virtual void removeMapping();
    /** The badge: the controller number, or "--", on a grey field, blue while the control is the target. */
    virtual void drawMidiCCNumber (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight);

    void onLearnModeChange (bool learning) override;
    void onFocussedParamChange (juce::String id) override;
    void onMappingChanged (juce::String id, int ccNumber) override;
    void onMappingCreated (juce::String id, int ccNumber) override;
    void onMappingRemoved (juce::String id) override;

    int getMidiCCNumber() const noexcept { return midiCCNumber; }
    bool isHighlighted() const noexcept { return highlighted; }
    kelvra::MidiCCManager* getMidiCCManager() const noexcept { return midiCCManager; }
    Overlay& getLearnOverlay() noexcept { return overlay; }
    bool isLearning() const noexcept { return midiCCManager != nullptr && midiCCManager->isLearning(); }

    /** The badge's text: the controller number, or "--" when unmapped. */
    juce::String getBadgeText() const;
    /** The largest height from `startHeight` down, in steps of 0.1, at which `text` fits `width`; stops at
        0.1, where a narrower area can no longer be met. */
    static float fitFontHeight (const juce::String& text, float width, float startHeight);

    /** The badge with the given field and text colours; the field takes the badge opacity as alpha. */
    void drawBadge (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight, juce::Colour field, juce::Colour text);
    juce::uint8 getBadgeAlpha() const noexcept;
    float getBadgeOpacity() const noexcept { return badgeOpacity; }

protected:
    int midiCCNumber = -1;
    juce::Component& control;
    kelvra::MidiCCManager* midiCCManager = nullptr;
    Overlay overlay;
    bool highlighted = false;
    float badgeOpacity = defaultBadgeOpacity;

private:
    juce::String getControlName() const { return control.getName(); }

    JUCE_DECLARE_NON_COPYABLE (MidiMappable_GUI_Base)
};
} // namespace kelvra::gui
