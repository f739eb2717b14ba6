#pragma once

#include <gui/lookandfeel/Global.h>
#include <gui/panels/PluginPanel.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

class PluginProcessor;

/** The instrument's editor. The content is laid out once on the 2600-point design canvas and scaled by one
    transform to the window width; the view and the scale live in the per-user settings. */
class PluginEditor : public juce::AudioProcessorEditor, public juce::ValueTree::Listener, public juce::DragAndDropContainer
{
public:
    static constexpr int designWidth = 2600;
    static constexpr float normalDesignHeight = 1223.0f;
    static constexpr float extendedDesignHeight = 1506.0f;
    static constexpr int cornerSize = 32;
    static constexpr int minimumWidth = 650;
    static constexpr int minimumHeight = 305;
    static constexpr int maximumWidth = 5200;
    static constexpr double minimumScale = 0.25;
    static constexpr double maximumScale = 2.0;
    static constexpr double defaultScale = 0.5;

    struct Limits
    {
        int minimumWidth, minimumHeight, maximumWidth, maximumHeight;
    };

    /** The resize limits for the usable display area (none without a display), under REAPER or not. */
    static Limits computeLimits (std::optional<juce::Rectangle<int>> displayArea, bool isReaper, float designHeight);

    /** A stored scale made usable: non-finite values fall back to the default, others are clamped. */
    static double sanitiseScale (const juce::var& stored);

    explicit PluginEditor (PluginProcessor& processor);
    ~PluginEditor() override;

    void showExtendedView (bool extended);

    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyStateChanged (bool isKeyDown) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    torvane::panels::PluginPanel& getContent() noexcept { return content; }
    juce::ResizableCornerComponent& getCornerResizer() noexcept { return cornerResizer; }

private:
    void setAltKeyDown (bool isDown);
    /** True while a text field holds the focus: the computer keys leave its letters alone. */
    static bool isTextFieldEditing();

    /** Plays the keyboard from the computer keys whichever component of the window holds the focus (the
        window itself included): it listens to the keys of the window's top-level component, which every key
        event reaches that no control took on its way up. A text field with the focus starts no note; a
        key's release always ends its note, and all of them end once the window has lost the focus. */
    class ComputerKeys : private juce::KeyListener, private juce::FocusChangeListener
    {
    public:
        explicit ComputerKeys (torvane::components::Keyboard& keyboard);
        ~ComputerKeys() override;

        /** Listens to this component's keys from now on (the editor's top-level component). */
        void listenTo (juce::Component* topLevel);

    private:
        bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
        bool keyStateChanged (bool isKeyDown, juce::Component* origin) override;
        void globalFocusChanged (juce::Component* focused) override;

        torvane::components::Keyboard& keyboard;
        juce::Component::SafePointer<juce::Component> listened;
    };

    PluginProcessor& processor;
    torvane::panels::PluginPanel content;
    juce::ResizableCornerComponent cornerResizer { this, getConstrainer() };
    torvane::lookandfeel::Global lookAndFeel;
    ComputerKeys computerKeys { content.getMainPanel().keyboard };
    bool painted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
