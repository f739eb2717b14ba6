#include <parameters/ActiveLayerManager.h>

namespace torvane
{
void ActiveLayerManager::bindLayerParameter (juce::RangedAudioParameter* layerParameter)
{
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

// GCC mistakes the list's self-unlinking iterator for a dangling pointer.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
void ActiveLayerManager::layerChanged (float layerValue)
{
    // No comparison with the previous layer: a repeated notification notifies again.
    previousLayer = selectedLayer.load();
    selectedLayer = static_cast<int> (layerValue);
    layerListeners.call ([layer = selectedLayer.load()] (LayerListener& listener) { listener.onLayerChanged (layer); });
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
} // namespace torvane
