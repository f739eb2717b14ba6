#pragma once

// The shared library's keys come first: the trees are built from them.
#include <KV_Shared_Lib/utils/KV_GuiSettingsKeys.h>
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <juce_data_structures/juce_data_structures.h>

namespace torvane
{
/** The per-user settings tree "userSettings", kept in the properties file.

    Constructing one creates the tree with every setting at its default. The owner (the processor) keeps
    the one object and hands out references; readers and listeners work on getTree(). Besides the keys
    below it holds kelvra::vorn::PatchBrowserStateNodes::VORNFontSize, kelvra::gui::TooltipHandlerStateNodes::TimeoutLength
    and kelvra::gui::AudioMidiSettingsWindowStateNodes::ActiveMIDIChannel. */
class UserSettings
{
public:
    inline static const juce::Identifier StateNode { "userSettings" };

    inline static const juce::Identifier ExtendedMode { "extendedMode" };
    inline static const juce::Identifier ScaleFactor { "scaleFactor" };
    inline static const juce::Identifier EnableMpeByDefault { "enableMpeByDefault" };
    /** false: normal allocation, true: round robin. */
    inline static const juce::Identifier VoiceAllocationMode { "voiceAllocationMode" };

    UserSettings();

    juce::ValueTree& getTree() noexcept { return tree; }
    const juce::ValueTree& getTree() const noexcept { return tree; }

private:
    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE (UserSettings)
};

/** The per-instance view state "instanceSettings", saved in the host state.

    Constructing one creates the tree with every setting at its default; used like UserSettings. Besides
    the keys below it holds kelvra::vorn::PatchBrowserStateNodes::BrowserVisible. */
class InstanceSettings
{
public:
    inline static const juce::Identifier StateNode { "instanceSettings" };

    inline static const juce::Identifier LfoSampleAndHoldVisible { "lfoSampleAndHoldVisible" };
    /** Global tuning reference in Hz. */
    inline static const juce::Identifier ReferenceToneTuning { "referenceToneTuning" };
    inline static const juce::Identifier PerformanceView { "performanceView" };
    inline static const juce::Identifier VelocityTab { "velocityTab" };
    inline static const juce::Identifier AftertouchTab { "aftertouchTab" };
    inline static const juce::Identifier KeyboardSideTab { "keyboardSideTab" };
    /** 0 none, 1 layer A, 2 layer B. */
    inline static const juce::Identifier SoloedLayer { "soloedLayer" };
    inline static const juce::Identifier PitchBendLock { "pitchBendLock" };
    /** Locks of effect slot 1, effect slot 2, the delay and the reverb. */
    inline static const juce::Identifier LockFx1 { "lockFx1" };
    inline static const juce::Identifier LockFx2 { "lockFx2" };
    inline static const juce::Identifier LockFx3 { "lockFx3" };
    inline static const juce::Identifier LockFx4 { "lockFx4" };
    /** Base ID of the parameter whose X-Mod the X-Mod editor shows. */
    inline static const juce::Identifier SelectedXmodParamId { "selectedXmodParamId" };
    inline static const juce::Identifier PressureRise { "pressureRise" };
    inline static const juce::Identifier PressureFall { "pressureFall" };
    inline static const juce::Identifier EnableMpe { "enableMpe" };
    inline static const juce::Identifier ReverbPreset { "reverbPreset" };
    inline static const juce::Identifier LayerAEdited { "layerAEdited" };
    inline static const juce::Identifier LayerBEdited { "layerBEdited" };

    InstanceSettings();

    juce::ValueTree& getTree() noexcept { return tree; }
    const juce::ValueTree& getTree() const noexcept { return tree; }

private:
    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE (InstanceSettings)
};
} // namespace torvane
