#include <support/VirtualScreen.h>

// Before any test touches JUCE, so components can go on the virtual screen's desktop.
[[maybe_unused]] static const bool virtualScreenPrepared = (torvane::test::prepareVirtualScreen(), true);
