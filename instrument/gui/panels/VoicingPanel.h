#pragma once

#include <gui/components/IncButton.h>
#include <gui/components/SegmentDisplay.h>
#include <gui/components/Slider.h>
#include <gui/components/ToggleButton.h>
#include <parameters/ActiveLayerManager.h>

#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>

namespace torvane::panels
{
/** Glide, portamento or glissando, the polyphony display, the poly modes, unison and detune. The
    polyphony display is dimmed while it has no effect: in a mono mode with unison off. */
class VoicingPanel : public juce::Component, public ActiveLayerManager::LayerListener
{
public:
    explicit VoicingPanel (Parameters& parameters);
    ~VoicingPanel() override;

    void resized() override;
    void onLayerChanged (int layer) override;

    /** Follows the edited layer's poly mode and unison; delivers both at once. */
    void attachParameterListeners();

    bool isPolyphonyDisabled() const noexcept { return polyMode != 0 && ! unison; }

private:
    void updatePolyphonyDisplay();

    Parameters& parameters;

public:
    components::Slider glide;
    components::IncButton portamentoGlissando;
    components::SegmentDisplay polyphony;
    components::ToggleButton polyModePoly;
    components::ToggleButton polyModeMono;
    components::ToggleButton polyModeLegato;
    components::ToggleButton unisonSwitch;
    components::Slider detune;

private:
    int polyMode = 0;
    bool unison = false;
    kelvra::AsyncAudioParameterListener polyModeListener;
    kelvra::AsyncAudioParameterListener unisonListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoicingPanel)
};
} // namespace torvane::panels
