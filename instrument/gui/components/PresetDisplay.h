#pragma once

#include <KV_Shared_Lib/gui/KV_ParameterDisplay.h>

namespace torvane::components
{
/** The header's display of the patch name, parameter values and the quick-save message. */
class PresetDisplay : public kelvra::gui::Parameter_Display
{
public:
    using kelvra::gui::Parameter_Display::Parameter_Display;
};
} // namespace torvane::components
