/*
 * Builds new user and instance settings and compares their value trees, property by property, with
 * written-out tables of keys, types and defaults. Each table row pairs an identifier constant with
 * its literal key, so changing a constant's text, a default or the order of the properties fails a
 * test. expectTree walks the tree and the table side by side and leaves the type question to
 * hasKind. A last test writes to one settings object and checks that another one keeps its
 * default.
 */
#include <constants/Settings.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
enum class Kind
{
    Int,
    Bool,
    Double,
    String
};

struct PropertyCase
{
    // A reference, so the identifier must outlive the row; the tables bind it to constants, not to
    // temporaries.
    const juce::Identifier& constant;
    const char* key;
    Kind kind;
    juce::var defaultValue;
};

bool hasKind (const juce::var& value, Kind kind)
{
    // The tests are exact, with no conversion: an int 0 is not a bool and an int 1 is not a
    // double, though juce::var would convert either on request.
    switch (kind)
    {
        case Kind::Int: return value.isInt();
        case Kind::Bool: return value.isBool();
        case Kind::Double: return value.isDouble();
        case Kind::String: return value.isString();
    }
    return false;
}

// The tree must hold exactly these properties, in this order, with these types and defaults.
void expectTree (const juce::ValueTree& tree, const char* type, const std::vector<PropertyCase>& properties)
{
    EXPECT_EQ (tree.getType().toString(), type);
    EXPECT_EQ (tree.getNumChildren(), 0);
    // Fatal, because the loop below indexes the tree by table position and needs equal lengths. It
    // ends only this helper; the calling test would carry on.
    ASSERT_EQ (tree.getNumProperties(), static_cast<int> (properties.size()));

    for (size_t i = 0; i < properties.size(); ++i)
    {
        const auto& expected = properties[i];
        SCOPED_TRACE (expected.key);

        EXPECT_EQ (expected.constant.toString(), expected.key);
        // Looking the name up by index pins the order, which a lookup by name alone would miss.
        EXPECT_EQ (tree.getPropertyName (static_cast<int> (i)), expected.constant);

        const auto& value = tree[expected.constant];
        EXPECT_TRUE (hasKind (value, expected.kind));
        // A plain comparison could let a value of another type pass, such as int 0 for false, so
        // the type takes part here too.
        EXPECT_TRUE (value.equalsWithSameType (expected.defaultValue)) << value.toString();
    }
}
} // namespace

TEST (Settings, FreshUserSettingsHoldTheSevenDefaults)
{
    using torvane::UserSettings;
    const UserSettings settings;

    expectTree (settings.getTree(), "userSettings",
                {
                    { kelvra::vorn::PatchBrowserStateNodes::VORNFontSize, "vornFontSize", Kind::Int, 1 },
                    { kelvra::gui::TooltipHandlerStateNodes::TimeoutLength, "TimeoutLength", Kind::Int, 1 },
                    { UserSettings::ExtendedMode, "extendedMode", Kind::Bool, true },
                    { UserSettings::ScaleFactor, "scaleFactor", Kind::Double, 0.5 },
                    { UserSettings::EnableMpeByDefault, "enableMpeByDefault", Kind::Bool, false },
                    { UserSettings::VoiceAllocationMode, "voiceAllocationMode", Kind::Bool, false },
                    { kelvra::gui::AudioMidiSettingsWindowStateNodes::ActiveMIDIChannel, "activeMidiChannel", Kind::Int, 0 },
                });
}

TEST (Settings, FreshInstanceSettingsHoldTheTwentyDefaults)
{
    using torvane::InstanceSettings;
    const InstanceSettings settings;

    // The pressure times were single-precision values; the stored double is the widened float.
    constexpr double widenedPressureDefault = 0.009999999776482582;
    // 0.01f widened to double is not the double 0.01, so a table row of 0.01 would fail the exact
    // comparison. The assertion ties the long literal to the float at compile time.
    static_assert (static_cast<double> (0.01f) == widenedPressureDefault);

    expectTree (settings.getTree(), "instanceSettings",
                {
                    { kelvra::vorn::PatchBrowserStateNodes::BrowserVisible, "isBrowserVisible", Kind::Bool, false },
                    { InstanceSettings::LfoSampleAndHoldVisible, "lfoSampleAndHoldVisible", Kind::Bool, false },
                    { InstanceSettings::ReferenceToneTuning, "referenceToneTuning", Kind::Double, 440.0 },
                    { InstanceSettings::PerformanceView, "performanceView", Kind::Int, 0 },
                    { InstanceSettings::VelocityTab, "velocityTab", Kind::Int, 0 },
                    { InstanceSettings::AftertouchTab, "aftertouchTab", Kind::Int, 0 },
                    { InstanceSettings::KeyboardSideTab, "keyboardSideTab", Kind::Int, 0 },
                    { InstanceSettings::SoloedLayer, "soloedLayer", Kind::Int, 0 },
                    { InstanceSettings::PitchBendLock, "pitchBendLock", Kind::Bool, false },
                    { InstanceSettings::LockFx1, "lockFx1", Kind::Bool, false },
                    { InstanceSettings::LockFx2, "lockFx2", Kind::Bool, false },
                    { InstanceSettings::LockFx3, "lockFx3", Kind::Bool, false },
                    { InstanceSettings::LockFx4, "lockFx4", Kind::Bool, false },
                    { InstanceSettings::SelectedXmodParamId, "selectedXmodParamId", Kind::String, "Osc1Freq" },
                    { InstanceSettings::PressureRise, "pressureRise", Kind::Double, widenedPressureDefault },
                    { InstanceSettings::PressureFall, "pressureFall", Kind::Double, widenedPressureDefault },
                    { InstanceSettings::EnableMpe, "enableMpe", Kind::Bool, false },
                    { InstanceSettings::ReverbPreset, "reverbPreset", Kind::Int, 0 },
                    { InstanceSettings::LayerAEdited, "layerAEdited", Kind::Bool, false },
                    { InstanceSettings::LayerBEdited, "layerBEdited", Kind::Bool, false },
                });
}

TEST (Settings, EachInstanceOwnsItsOwnTree)
{
    // Two instruments in one host must not share their view state.
    torvane::InstanceSettings first;
    const torvane::InstanceSettings second;

    first.getTree().setProperty (torvane::InstanceSettings::SoloedLayer, 2, nullptr);

    // ValueTree compares the node it refers to, not the contents, so this checks for two separate
    // nodes. The next line then shows that the 2 written to the first has not reached the second.
    EXPECT_NE (first.getTree(), second.getTree());
    EXPECT_EQ (static_cast<int> (second.getTree()[torvane::InstanceSettings::SoloedLayer]), 0);
}
