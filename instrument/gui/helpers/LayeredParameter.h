#pragma once

#include <parameters/ActiveLayerManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace torvane
{
class Parameters;
}

namespace kelvra::gui
{
class MidiMappable_GUI_Base;
}

namespace torvane::helpers
{
/** Binds a control to a base parameter ID and re-binds it to the edited layer's copy whenever the edited
    layer changes. Global and effect IDs stay bound; the layer callback runs for every ID. */
class LayeredParameter : public ActiveLayerManager::LayerListener
{
public:
    LayeredParameter (const juce::String& baseId, Parameters* parametersToUse);
    ~LayeredParameter() override;

    void onLayerChanged (int layer) override;
    /** Re-targets the control to another base ID. */
    virtual void setAttachment (const juce::String& baseId);
    /** Looks the parameter up for the edited layer and binds the control to it. */
    virtual void updateAttachment() = 0;

    /** Whether the base ID names a per-layer parameter. */
    bool isLayered() const;

    std::function<void()> layerChangedCallback;
    juce::String paramId;
    Parameters* parameters = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (LayeredParameter)
};

/** What every control that follows the edited layer does once it is bound: takes the name of the edited
    layer's copy of `baseId`, becomes mappable (when `learnable`), and carries MIDI learn's focus over when
    it was on the copy of the layer edited before. */
void followEditedLayer (juce::Component& control, kelvra::gui::MidiMappable_GUI_Base& mappable, Parameters& parameters,
                        const juce::String& baseId, bool learnable = true);
} // namespace torvane::helpers
