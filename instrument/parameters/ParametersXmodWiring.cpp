// Preparing the parameter set to play and wiring its X-Mod parameters to the voices.

#include "Parameters.h"
#include "XmoddedParameter.h"

namespace torvane
{
void Parameters::prepareXmod (double sampleRate)
{
    // The queue's registry holds every parameter of both trees with an audio face.
    for (size_t i = 0; i < changeQueue->size(); ++i)
        if (auto* parameter = changeQueue->getParameter (i))
            parameter->prepare (static_cast<float> (sampleRate));

    for (auto* xmodded : xmoddedParameters)
    {
        xmodded->connectLfo (xmodded->getXmodParameters().getLfoParameters());
        xmodded->connectAdsr (xmodded->getXmodParameters().getAdsrParameters());
    }
}

void Parameters::connectXmodToSynths (const juce::Synthesiser& layerA, const juce::Synthesiser& layerB)
{
    connectXmodToLayer (layerA, Enums::A);
    connectXmodToLayer (layerB, Enums::B);
}

void Parameters::connectXmodToLayer (const juce::Synthesiser& voices, int layer)
{
    for (auto* xmodded : xmoddedParameters)
        if (dynamic_cast<XmoddedParameterPoly*> (xmodded) == nullptr
            || parseLayeredParamId (xmodded->getParameterID()).first == layer)
            xmodded->connectToSynthVoices (voices);
}
} // namespace torvane
