#include "KV_HeaderIcons.h"

namespace kelvra::gui
{
Icon icons::named (const char*)
{
    return {};
}

std::unique_ptr<juce::LookAndFeel> makeHeaderLookAndFeel()
{
    return std::make_unique<juce::LookAndFeel_V4>();
}
} // namespace kelvra::gui
