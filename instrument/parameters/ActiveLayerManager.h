#pragma once

#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace torvane
{
/** The layer being edited (1 = layer A, 2 = layer B). It mirrors the internal parameter
    "SelectedLayer": every change of that parameter, and nothing else, moves it, and the listeners
    re-bind their controls to the other layer's parameters. */
class ActiveLayerManager
{
public:
    class LayerListener
    {
    public:
        virtual ~LayerListener() = default;
        virtual void onLayerChanged (int layer) = 0;
    };

    /** Follows "SelectedLayer". */
    class AsyncAudioParameterListener : public kelvra::AsyncAudioParameterListener
    {
    public:
        ~AsyncAudioParameterListener() override = default;
    };

    ActiveLayerManager() = default;
    ~ActiveLayerManager() { unbindLayerParameter(); }

    /** Follows the layer parameter; the listeners hear its current value at once. Message thread. */
    void bindLayerParameter (juce::RangedAudioParameter* layerParameter);

    /** Stops following the layer parameter; the owner calls it before the parameter goes. */
    void unbindLayerParameter();

    /** Tells every listener the current layer again: at once on the message thread, else asynchronously.
        An editor calls it once its controls are built. */
    void resendSelectedLayer();

    void addLayerListener (LayerListener* listener) { layerListeners.add (listener); }
    void removeLayerListener (LayerListener* listener) { layerListeners.remove (listener); }

    /** Read from any thread; written only by the layer callback on the message thread. */
    std::atomic<int> selectedLayer { 1 };
    std::atomic<int> previousLayer { 1 };

private:
    void layerChanged (float layerValue);

    std::unique_ptr<AsyncAudioParameterListener> layerParameterListener;
    juce::ListenerList<LayerListener> layerListeners;

    JUCE_DECLARE_NON_COPYABLE (ActiveLayerManager)
};
} // namespace torvane
