#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>

namespace torvane
{
class Parameters;
}

namespace kelvra::gui
{
class AlertManager;
}

namespace torvane::helpers
{
/** Copy, paste and clear of one X-Mod target's settings: its nine X-LFO sub-parameters (Phase Lock stays the
    target's own) and twelve X-ADSR sub-parameters, addressed by their ID suffixes. Pasting moves copied
    settings onto whatever target is shown then. While both layers are edited, paste and clear act on the
    other layer's copy too. Clearing with Ctrl held resets the X-Mod of every parameter after a confirmation.
    The content lives as long as the editor and is never stored. */
class XmodClipboard
{
public:
    inline static const juce::String ClearAllTitle { "Clear All X-Modulation" };
    inline static const juce::String ClearAllMessage { "Pressing Yes will clear all X-Modulation for every parameter. \n\n"
                                                       "Are you sure you want to do this?" };
    inline static const juce::String Yes { "Yes" };
    inline static const juce::String No { "No" };

    XmodClipboard (Parameters& parameters, kelvra::gui::AlertManager& alertManager);

    static juce::StringArray getXlfoIdSuffixes();
    static juce::StringArray getXadsrIdSuffixes();

    /** The sub-parameter's current real value in the edited layer, under its suffix. */
    std::pair<juce::String, float> makePair (const juce::String& suffix) const;
    /** Calls `fn` with the target's ID in the layer not being edited (the same ID when it has no layers). */
    void applyToOtherLayer (const std::function<void (const juce::String&)>& fn);

    void copy();
    void paste();
    void clear();

    /** Resets every X-Mod sub-parameter of the instrument, both layers and the effects, to its default. */
    void clearAll();

    Parameters& parameters;
    kelvra::gui::AlertManager& alertManager;
    juce::Array<std::pair<juce::String, float>> copiedValues;
    juce::String targetParamId;

private:
    void pasteOnto (const juce::String& id);
    void resetToDefault (const juce::String& id);
    void resetSubParameters (const juce::String& id);
    bool isOffsetEditing() const;
};
} // namespace torvane::helpers
