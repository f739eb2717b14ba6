#include "Settings.h"

namespace torvane
{
namespace
{
    // The pressure settings were stored from single-precision values; keep the widened float.
    constexpr double defaultPressureTime = static_cast<double> (0.01f);
    constexpr double defaultReferenceTuningHz = 440.0;
    constexpr double defaultScaleFactor = 0.5;
    // Base ID of the oscillator-1 frequency, which has no parameter-ID constant.
    constexpr const char* defaultXmodParameterId = "Osc1Freq";
} // namespace

// Properties are created in this order; a property keeps its type until a writer stores another.
UserSettings::UserSettings()
    : tree (StateNode,
            { { kelvra::vorn::PatchBrowserStateNodes::VORNFontSize, 1 },
              { kelvra::gui::TooltipHandlerStateNodes::TimeoutLength, 1 },
              { ExtendedMode, true },
              { ScaleFactor, defaultScaleFactor },
              { EnableMpeByDefault, false },
              { VoiceAllocationMode, false },
              { kelvra::gui::AudioMidiSettingsWindowStateNodes::ActiveMIDIChannel, 0 } })
{
}

InstanceSettings::InstanceSettings()
    : tree (StateNode,
            { { kelvra::vorn::PatchBrowserStateNodes::BrowserVisible, false },
              { LfoSampleAndHoldVisible, false },
              { ReferenceToneTuning, defaultReferenceTuningHz },
              { PerformanceView, 0 },
              { VelocityTab, 0 },
              { AftertouchTab, 0 },
              { KeyboardSideTab, 0 },
              { SoloedLayer, 0 },
              { PitchBendLock, false },
              { LockFx1, false },
              { LockFx2, false },
              { LockFx3, false },
              { LockFx4, false },
              { SelectedXmodParamId, juce::String (defaultXmodParameterId) },
              { PressureRise, defaultPressureTime },
              { PressureFall, defaultPressureTime },
              { EnableMpe, false },
              { ReverbPreset, 0 },
              { LayerAEdited, false },
              { LayerBEdited, false } })
{
}
} // namespace torvane
