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
    for (auto* xmodded : xmoddedParameters)
    {
        if (dynamic_cast<XmoddedParameterPoly*> (xmodded) != nullptr)
        {
            const auto layer = parseLayeredParamId (xmodded->getParameterID()).first;

            if (layer == Enums::A)
                xmodded->connectToSynthVoices (layerA);
            else if (layer == Enums::B)
                xmodded->connectToSynthVoices (layerB);
        }
        else
        {
            xmodded->connectToSynthVoices (layerA);
            xmodded->connectToSynthVoices (layerB);
        }
    }
}
} // namespace torvane
