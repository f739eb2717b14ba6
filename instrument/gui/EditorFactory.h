#pragma once

namespace torvane
{
/** Makes every PluginProcessor hand out the instrument's editor. Called once at start by whatever shows
    an editor (the stand-alone application, GUI tests); the headless library cannot name the editor. */
void installEditor();
} // namespace torvane
