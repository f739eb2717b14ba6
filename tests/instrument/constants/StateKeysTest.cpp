// Keys and names held by the classes that own them (controller mapping, macros, settings dialogue,
// parameter trees, patch browser, X-Mod panels, keyboard layout).
#include <KV_Shared_Lib/gui/KV_PluginSettingsComponent.h>
#include <KV_Shared_Lib/midi/KV_MidiCCManager.h>
#include <KV_Shared_Lib/parameters/KV_MacroManager.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_PatchBrowser.h>
#include <LibraryManager.h>
#include <gui/components/KeyboardKey.h>
#include <gui/panels/XadsrPanel.h>
#include <gui/panels/XlfoPanel.h>
#include <parameters/InternalParameters.h>
#include <parameters/Parameters.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Rows refer to the owning class's constant itself, so the test reads the same object that the
// program uses.
struct KeyCase
{
    const juce::Identifier& constant;
    const char* stored;
};

struct TextCase
{
    const juce::String& constant;
    const char* text;
};

// Fills the template parameters of PatchBrowser. Reaching its key names instantiates the class but
// not the bodies of unused member functions, so an empty type is enough.
struct AnyView
{
};
using SomePatchBrowser = kelvra::vorn::PatchBrowser<AnyView, AnyView, AnyView, AnyView, AnyView>;
} // namespace

TEST (StateKeys, EveryKeyIsTheStoredText)
{
    using MidiKeys = kelvra::MidiCCManager::StateNodes;
    using Keyboard = torvane::components::KeyboardKey::Identifiers;

    // The patch browser's two keys are spelt as in the settings trees, so both must change
    // together. Key_ and Asset_ are prefixes: the keyboard layout appends a number to form an
    // element name.
    const std::vector<KeyCase> keys {
        { MidiKeys::Instrument, "instrument" },
        { MidiKeys::LayoutName, "name" },
        { MidiKeys::MidiLearn, "learn" },
        { MidiKeys::FocussedParam, "param" },
        { MidiKeys::MidiCCNumber, "cc" },
        { MidiKeys::ParameterID, "id" },
        { MidiKeys::ModWheelSensitivity, "modWheelSensitivity" },
        { kelvra::MacroManager::StateNodes::MacroCoronas, "coronasAreVisible" },
        { kelvra::gui::PluginSettingsComponent::StateNodes::MacroAmountModifier, "macroAmountAdjustmentModifier" },
        { kelvra::gui::PluginSettingsComponent::StateNodes::SteppedVCOTuneModifier, "steppedVcoTuneModifier" },
        { SomePatchBrowser::StateNodes::BrowserVisible, "isBrowserVisible" },
        { SomePatchBrowser::StateNodes::VORNFontSize, "vornFontSize" },
        { torvane::Parameters::StateNode, "parameter_data" },
        { torvane::InternalParameters::StateNode, "internal_parameters" },
        { Keyboard::Key, "Key_" },
        { Keyboard::Asset, "Asset_" },
        { Keyboard::AssetXPosition, "x" },
        { Keyboard::AssetYPosition, "y" },
        { Keyboard::AssetWidth, "width" },
        { Keyboard::AssetHeight, "height" },
    };

    // Non-fatal, so one changed key does not hide others further down.
    for (const auto& k : keys)
        EXPECT_EQ (k.constant.toString(), k.stored);
}

TEST (StateKeys, TextsAreExact)
{
    const std::vector<TextCase> texts {
        { kelvra::MidiCCManager::LayoutFileExtension, ".kvcc" },
        { torvane::Parameters::SubgroupSeparator, " " },
        { torvane::InternalParameters::SubgroupSeparator, " > " },
        { torvane::panels::XadsrPanel::Title, "XADSR" },
        { torvane::panels::XlfoPanel::Title, "XLFO" },
        { torvane::panels::XadsrPanel::EmptyParamId, "" },
        { torvane::panels::XlfoPanel::EmptyParamId, "" },
    };

    // The quotes in the message make leading and trailing spaces visible, which matters for
    // separators such as " " and " > ".
    for (const auto& t : texts)
        EXPECT_EQ (t.constant, juce::String (t.text)) << "'" << t.constant << "'";
}

TEST (StateKeys, MainParameterTreeIsThePatchParameterChild)
{
    // The table above fixes the first constant as parameter_data, so the patch identifier is held
    // to the same text. Changing either one alone fails here.
    EXPECT_EQ (torvane::Parameters::StateNode, kelvra::vorn::Identifiers::paramDataID);
}

TEST (StateKeys, IdKeyMeansTheSameEverywhere)
{
    // Both have to read "id": the table above fixes the MIDI constant, and this comparison ties
    // the layer key to it.
    EXPECT_EQ (kelvra::MidiCCManager::StateNodes::ParameterID, torvane::LibraryManager::Identifiers::layerId);
}
