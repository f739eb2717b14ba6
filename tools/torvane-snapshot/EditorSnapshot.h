#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <ostream>

namespace torvane::snapshot
{
/** What the editor snapshot shows. Unset view and scale keep the editor's own defaults. */
struct EditorOptions
{
    std::optional<bool> extended;
    std::optional<double> scale;
    bool browser = false;
    juce::String browserMode; // "", "load", "save", "directories" or "progchange"; implies browser
    std::optional<int> browserFont; // "vornFontSize", 0 to 5
    bool layerB = false;
    bool layerBrowser = false; // the layer browser open on the edited layer
    bool learn = false;
    juce::String alert; // "", "buttons", "textbox" or "thread"
    juce::StringPairArray parameters; // layered or global ID -> real value
    juce::StringPairArray settings; // setting key -> value
};

/** Builds the processor and its editor as a host would, applies the options and paints the editor at its
    window size. With `layout`, writes one line per shown named component of the content, `name x y w h` in
    canvas points (the name is everything before the last four numbers); a component a panel placed from
    the main panel's layout table adds a second line, `layout:<table name> x y w h`. Throws on an unknown
    parameter or a value outside its range. */
juce::Image paintEditor (const EditorOptions& options, std::ostream* layout);
} // namespace torvane::snapshot
