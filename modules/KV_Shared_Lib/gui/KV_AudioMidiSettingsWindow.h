#pragma once

#include <KV_Shared_Lib/utils/KV_GuiSettingsKeys.h>

namespace kelvra::gui
{
/** The stand-alone application's audio and MIDI settings page. */
class AudioMidiSettingsWindow
{
public:
    using StateNodes = AudioMidiSettingsWindowStateNodes;
};
} // namespace kelvra::gui
