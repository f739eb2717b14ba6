#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace torvane::skin
{
/** One of the maker's wordmarks that the editor compiles in (not part of the image archive). */
struct Logo
{
    const char* fileName;
    int width;
    int height;
    juce::Colour lettering;
};

/** The alerts' white logo (aspect quotient 2), the header's grey one and the settings dialogue's. */
const std::vector<Logo>& getLogos();

/** The wordmark "kelvra" in `lettering` with an orange full stop, centred on a transparent ground. */
juce::Image paintLogo (const Logo& logo);
} // namespace torvane::skin
