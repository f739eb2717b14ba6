#include "Paths.h"

#include <cstdlib>

namespace torvane::utils::paths
{
juce::File getPluginPropertiesFile()
{
    // Stand-in until the full set of paths is in place: $XDG_CONFIG_HOME (else ~/.config)/Kelvra/Torvane.
    const auto* configHome = std::getenv ("XDG_CONFIG_HOME");
    const auto base = (configHome != nullptr && juce::File::isAbsolutePath (configHome))
                          ? juce::File (configHome)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");

    return base.getChildFile ("Kelvra").getChildFile ("Torvane").getChildFile ("props.kelvra");
}
} // namespace torvane::utils::paths
