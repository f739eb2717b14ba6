/*
 * Relays a layer parameter to listeners: binding creates an asynchronous listener whose callback
 * stores the new layer before telling them, and a resend attaches the same parameter again to
 * repeat the notification.
 */
#include <parameters/ActiveLayerManager.h>

#include <KV_Shared_Lib/core/KV_ListenerListCall.h>

namespace torvane
{
void ActiveLayerManager::bindLayerParameter (juce::RangedAudioParameter* layerParameter)
{
    // Runs before the null test, so binding null also stops following the old parameter.
    unbindLayerParameter();

    if (layerParameter == nullptr)
        return;

    layerParameterListener = std::make_unique<AsyncAudioParameterListener>();
    layerParameterListener->attachToValueTreeParameter (layerParameter, [this] (float layerValue) { layerChanged (layerValue); });
}

void ActiveLayerManager::unbindLayerParameter()
{
    layerParameterListener.reset();
}

void ActiveLayerManager::resendSelectedLayer()
{
    if (layerParameterListener != nullptr)
        layerParameterListener->swapAttachedParameter (layerParameterListener->getParameter());
}

void ActiveLayerManager::layerChanged (float layerValue)
{
    // No comparison with the previous layer: a repeated notification notifies again.
    previousLayer = selectedLayer.load();
    // Going from 1 to 2 leaves previousLayer at 1; a repeated 2 then sets both to 2.
    selectedLayer = static_cast<int> (layerValue);
    kelvra::callListenersInOrder (layerListeners,
                                  [layer = selectedLayer.load()] (LayerListener& listener) { listener.onLayerChanged (layer); });
}
} // namespace torvane
