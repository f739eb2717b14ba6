#pragma once

#include <juce_core/juce_core.h>

namespace torvane::test
{
/** Presses or releases the key of a character in a desktop window through the X server, as typing does:
    JUCE then also knows the key is held (KeyPress::isKeyCurrentlyDown). `window` is the peer's native
    handle. False when there is no X display to send to. */
bool sendX11Key (void* window, juce::juce_wchar character, bool press);
} // namespace torvane::test
