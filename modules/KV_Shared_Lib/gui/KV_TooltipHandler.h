#pragma once

#include <KV_Shared_Lib/utils/KV_GuiSettingsKeys.h>

namespace kelvra::gui
{
/** Shows value tips of parameters and settings; one per editor. */
class TooltipHandler
{
public:
    inline static const juce::Identifier& TimeoutLength = TooltipHandlerStateNodes::TimeoutLength;
};
} // namespace kelvra::gui
